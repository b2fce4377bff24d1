#include "game/story/timeline/Timeline.h"

#include <algorithm>

#include "engine/core/Mathf.h"

namespace game {

namespace {
// Game time a film that freezes game time leaves to its trigger: the step ends a moment after the film. It is more
// than the frame that slips through when the pause panel resumes mid-film, so such a resume cannot end the step.
constexpr float kAfterFrozenFilm = 0.25f;
}  // namespace

CameraPose Timeline::Shot::pose() const {
    CameraPose p;
    p.position = position;
    const engine::Vector3 forward = lookAt - position;
    p.rotation =
        forward.sqrMagnitude() > 1e-12f ? engine::Quaternion::LookRotation(forward) : engine::Quaternion::identity();
    p.fieldOfView = fieldOfView;
    return p;
}

float Timeline::TriggerTime() const {
    return pauseGame ? kAfterFrozenFilm : length;
}

float Timeline::Ease(float s) {
    s = engine::Mathf::Clamp01(s);
    return s * s * (3.0f - 2.0f * s);
}

CameraPose Timeline::Blend(const CameraPose& a, const CameraPose& b, float w) {
    CameraPose p;
    p.position = engine::Vector3::LerpUnclamped(a.position, b.position, w);
    p.rotation = engine::Quaternion::Slerp(a.rotation, b.rotation, w);
    p.fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * w;
    return p;
}

CameraPose Timeline::CameraAt(float t, const CameraPose& start, const CameraPose& gameplay) const {
    if (t >= length) return gameplay;
    CameraPose pose = start;
    // The last shot that has begun, eased in from the one before it.
    for (size_t i = 0; i < shots.size() && shots[i].at <= t; ++i) {
        const Shot& s = shots[i];
        const CameraPose from = i == 0 ? start : shots[i - 1].pose();
        pose = s.blend > 0 && t < s.at + s.blend ? Blend(from, s.pose(), Ease((t - s.at) / s.blend)) : s.pose();
    }
    const float back = length - returnBlend;
    if (returnBlend > 0 && t > back) pose = Blend(pose, gameplay, Ease((t - back) / returnBlend));
    return pose;
}

int Timeline::LineAt(float t) const {
    for (size_t i = 0; i < lines.size(); ++i)
        if (t >= lines[i].at && t < lines[i].at + lines[i].duration) return static_cast<int>(i);
    return -1;
}

}  // namespace game
