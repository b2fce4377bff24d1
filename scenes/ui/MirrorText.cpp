/*
 * Polls the source on enabling and in each update, writing only when the text differs; an empty
 * source gives empty text, without the prefix.
 */
#include "scenes/ui/MirrorText.h"

#include "engine/scene/Reflection.h"

namespace scenes {

void MirrorText::Reflect(engine::Reflector<MirrorText>& r) {
    r.field("source", &MirrorText::source).field("prefix", &MirrorText::prefix);
}

void MirrorText::Copy() {
    auto* from = source.get();
    auto* to = GetComponent<engine::Text>();
    if (!from || !to) return;
    std::string text = from->text.empty() ? "" : prefix + from->text;
    if (to->text != text) to->text = std::move(text);
}

}  // namespace scenes
