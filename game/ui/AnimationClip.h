#pragma once
#include <memory>
#include <string>

namespace game {

// A window animation by name and length; the renderer poses the window from the name and the play time.
struct AnimationClip {
    std::string name;
    float length = 1.0f;  // seconds
    static std::shared_ptr<AnimationClip> Create(const std::string& name, float length = 1.0f) {
        auto c = std::make_shared<AnimationClip>();
        c->name = name;
        c->length = length;
        return c;
    }
};

}  // namespace game
