#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/AnimationClip.h"
#include "game/ui/ClipPlayer.h"
#include "game/ui/DialogMessage.h"

namespace game {

// A scripted run of speech messages in a message window, with a portrait per speaker. It plays once, from its
// first tick until the last message is passed or it is skipped.
class SimpleDialog : public engine::Component {
    DV_COMPONENT(SimpleDialog)
public:
    engine::Ref<engine::GameObject> messageWindow;
    engine::Ref<engine::Image> messageCharacter;
    engine::Ref<engine::Text> messageText;
    engine::Ref<engine::GameObject> backgroundPanel;
    engine::Ref<engine::Button> nextButton;
    std::shared_ptr<AnimationClip> defaultAnimation;
    std::shared_ptr<AnimationClip> invertedAnimation;
    int lineLengthLimit = 0;  // characters per line; 0 or less: no breaking
    bool pauseGame = false;   // time scale 0 while the dialog runs
    std::vector<DialogMessage> messages;
    std::vector<std::shared_ptr<engine::Sprite>> characters;
    int currentMessage = -1;       // -1 before the first; messages.size() once over
    float timeToNextMessage = 0;   // game time at which the shown message advances by itself
    engine::Ref<ClipPlayer> anim;  // the window's clip player, if it has one

    void Start() override;
    void Update() override;

    void NextMessage();
    void GoToMessage(int id);
    void SkipDialog();

    bool over() const { return currentMessage >= static_cast<int>(messages.size()); }

    // A hard wrap every `limit` characters, words split if need be; "<br>" becomes a line break first.
    static std::string PrepareText(std::string text, int limit);

    static void Reflect(engine::Reflector<SimpleDialog>& r);

private:
    void ShowWindow(bool on);
    bool started_ = false;
    int shownCount_ = 0;  // messages shown so far, to notice a start action that moved the dialog
};

}  // namespace game
