/*
 * Assigning stores the new text before the owner hears of the old one; assigning an equal text
 * does nothing.
 */
#include "engine/scene/TagName.h"

#include <ostream>
#include <utility>

#include "engine/scene/GameObject.h"

namespace engine {

TagName& TagName::operator=(std::string value) {
    if (value == value_) return *this;
    std::string old = std::exchange(value_, std::move(value));
    owner_.TagChanged(old);
    return *this;
}

std::ostream& operator<<(std::ostream& os, const TagName& t) {
    return os << t.str();
}

}  // namespace engine
