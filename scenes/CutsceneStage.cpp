/*
 * Sets up one dialogue box and one time manager, then gives a trigger its own inactive camera
 * object whose director points at them. `Build` has to run first, since `Wire` only copies the
 * stage's pointers into the components it adds. `Wire` binds every name the timeline needs before
 * it creates anything, so a failed bind leaves the scene and the trigger as they were. `FindUnder`
 * turns a name or a slash path into an object by walking the given roots.
 */
#include "scenes/CutsceneStage.h"

#include <algorithm>

#include "engine/graphics/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/story/TimeManager.h"
#include "game/story/TimelineTesting.h"
#include "game/story/TriggerScene.h"
#include "game/story/timeline/CutsceneDirector.h"
#include "game/ui/SimpleDialog.h"
#include "game/ui/TypewriterSimple.h"
#include "scenes/FlowScenes.h"
#include "scenes/ui/UiKit.h"

namespace scenes {

CutsceneStage CutsceneStage::Build(engine::Transform& canvas) {
    CutsceneStage s;
    s.timeManager = engine::GameObject::Create("TimeManager")->AddComponent<game::TimeManager>();

    auto* box = UiKit().Box("CutsceneDialog", canvas, {0.5f, 0}, {0.5f, 0}, {0, 130}, {1000, 200}, Palette::kSurface);
    s.dialogWindow = &box->gameObject();
    s.speaker = UiKit::Label("CutsceneSpeaker", box->transform(), "", 30, {0, 1}, {0, 1}, {160, -30}, {280, 44});
    s.speaker->color = Palette::kAccent;
    s.speaker->alignment = engine::TextAnchor::MiddleLeft;
    s.text = UiKit::Label("CutsceneText", box->transform(), "", 34, {0, 0}, {1, 1}, {0, -18}, {-60, -70});
    s.text->alignment = engine::TextAnchor::UpperLeft;
    s.typewriter = s.text->gameObject().AddComponent<game::TypewriterSimple>();
    s.typewriter->typingSpeed = 0.04f;
    // Typed line by line by the directors; its own start would type the text once more over them.
    s.typewriter->displayText = s.text;
    s.typewriter->SetEnabled(false);
    s.dialogWindow->SetActive(false);
    return s;
}

game::CutsceneDirector* CutsceneStage::Wire(game::TriggerScene& trigger, game::Timeline timeline, const Finder& find,
                                            const std::string& place, std::string& error) const {
    // An empty `find` counts as finding nothing, because calling an empty std::function would
    // throw.
    auto bind = [&](const std::string& name, engine::Ref<engine::GameObject>& ref) {
        auto* go = find ? find(name) : nullptr;
        if (!go) {
            error = place + ": the cutscene names \"" + name + "\", which the scene does not have";
            return false;
        }
        ref = go;
        return true;
    };
    for (auto& cue : timeline.cues) {
        if (!bind(cue.object, cue.objectRef)) return nullptr;
        // Only a Hand cue has its target looked up; for other kinds `targetRef` stays as it came,
        // and a target name that matches nothing is no error.
        if (cue.kind == game::Timeline::Cue::Kind::Hand && !bind(cue.target, cue.targetRef)) return nullptr;
    }

    auto* pd = engine::GameObject::Create(trigger.gameObject().name + "CineCamera", &trigger.transform());
    pd->SetActive(false);  // shown by the trigger's start, which plays it
    auto* cam = pd->AddComponent<engine::Camera>();
    cam->clearFlags = engine::CameraClearFlags::Skybox;
    cam->depth = 10;  // after the gameplay camera, so its picture is the one on screen
    auto* dialog = pd->AddComponent<game::SimpleDialog>();
    dialog->messageWindow = dialogWindow;
    dialog->messageText = text;
    dialog->SetEnabled(false);
    auto* director = pd->AddComponent<game::CutsceneDirector>();
    // The timeline with its bound references moves into the director here, so later lines must
    // read `director->timeline` and not the parameter.
    director->timeline = std::move(timeline);
    director->cineCamera = cam;
    director->dialog = dialog;
    director->typewriter = typewriter;
    director->speakerText = speaker;
    director->timeManager = timeManager;

    auto* starter = trigger.gameObject().AddComponent<game::TimelineTesting>();
    starter->TAS = trigger.gameObject().name;
    starter->PD = pd;
    trigger.cineCamera = pd;
    trigger.disableTime = director->timeline.TriggerTime();
    return director;
}

// "Family/Father" is split into Family, Father and reversed to Father, Family, so the object's own
// name is compared first. A name without a slash gives a single part, and the first object so
// named wins wherever it stands.
engine::GameObject* CutsceneStage::FindUnder(const std::vector<engine::GameObject*>& roots, const std::string& name) {
    std::vector<std::string> path;
    for (size_t begin = 0;;) {
        const size_t slash = name.find('/', begin);
        path.push_back(name.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin));
        if (slash == std::string::npos) break;
        begin = slash + 1;
    }
    std::reverse(path.begin(), path.end());  // the object's own name first, then up through its parents
    // Each part must match the direct parent of the one before, with no level skipped; running out
    // of parents is a mismatch. The climb may pass above the given roots, so a path can name a
    // root's own parent.
    auto matches = [&path](engine::Transform* t) {
        for (const auto& part : path) {
            if (!t || t->gameObject().name != part) return false;
            t = t->parent();
        }
        return true;
    };
    std::vector<engine::Transform*> stack;
    // Pushed last to first, so that the first root is popped first; null roots are skipped.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        if (*it) stack.push_back(&(*it)->transform());
    while (!stack.empty()) {
        engine::Transform* t = stack.back();
        stack.pop_back();
        if (matches(t)) return &t->gameObject();
        // Children also go on in reverse, which keeps them in sibling order: an object is tested
        // before its children, and a whole branch before the next sibling.
        for (int i = t->childCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i));
    }
    return nullptr;
}

}  // namespace scenes
