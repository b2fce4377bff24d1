/*
 * Turns key-framed tracks into a pose. Sample brings the time into the clip by wrapping or
 * clamping, finds a track's transform by its path, has Evaluate work out the value and writes it
 * as a local position, rotation or scale. Evaluate relies on key times in ascending order, which
 * Validate checks. RecalculateLength sets the length that Sample wraps and clamps by, so it has to
 * run after the keys change.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

Vector4 Mix(Vector4 a, Vector4 b, float t) {
    return a + (b - a) * t;
}

// q and -q stand for the same rotation, so b can be negated without changing the pose it leads to.
Vector4 Nlerp(Vector4 a, Vector4 b, float t) {
    // the shorter way round
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0) b = b * -1.0f;
    Quaternion q = Quaternion::Slerp({a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w}, t);
    return {q.x, q.y, q.z, q.w};
}

size_t ValuesPerKey(const AnimationClip::Track& t) {
    return t.interpolation == AnimationClip::Interpolation::CubicSpline ? 3 : 1;
}

}  // namespace

Vector4 AnimationClip::Evaluate(const Track& track, float time) {
    const size_t keys = track.times.size();
    const size_t per = ValuesPerKey(track);
    // Too few values would send the lookups below past the end of the vector, so such a track
    // yields a default value.
    if (keys == 0 || track.values.size() < keys * per) return {};
    // A cubic key keeps its value in the middle of three: key 2 is at 2 * 3 + 1 = 7.
    auto value = [&](size_t k) { return track.values[k * per + (per == 3 ? 1 : 0)]; };
    if (time <= track.times.front()) return value(0);
    if (time >= track.times.back()) return value(keys - 1);
    // The two returns above keep hi between 1 and keys - 1. With keys at 0, 1, 1 and 2 and time 1,
    // hi is 3 and lo is 2, so the later of two equal keys wins.
    size_t hi =
        static_cast<size_t>(std::upper_bound(track.times.begin(), track.times.end(), time) - track.times.begin());
    size_t lo = hi - 1;
    float t0 = track.times[lo], t1 = track.times[hi];
    float span = t1 - t0;
    float u = span > 0 ? (time - t0) / span : 0.0f;
    const bool rotation = track.channel == Channel::Rotation;
    Vector4 out;
    switch (track.interpolation) {
        case Interpolation::Step:
            return value(lo);
        case Interpolation::Linear:
            return rotation ? Nlerp(value(lo), value(hi), u) : Mix(value(lo), value(hi), u);
        case Interpolation::CubicSpline: {
            // Hermite between the two keys, tangents scaled by the key span
            Vector4 p0 = value(lo), m0 = track.values[lo * 3 + 2] * span;
            Vector4 p1 = value(hi), m1 = track.values[hi * 3] * span;
            float u2 = u * u, u3 = u2 * u;
            out = p0 * (2 * u3 - 3 * u2 + 1) + m0 * (u3 - 2 * u2 + u) + p1 * (-2 * u3 + 3 * u2) + m1 * (u3 - u2);
            if (rotation) {
                // The Hermite sum works on the four components separately and does not keep unit
                // length.
                float len = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z + out.w * out.w);
                if (len > 1e-8f) out = out * (1.0f / len);
            }
            return out;
        }
    }
    return value(lo);
}

void AnimationClip::Sample(Transform& root, float time) const {
    if (loop && length > 0) {
        time = std::fmod(time, length);
        // fmod keeps the sign: with length 2, a time of -0.5 stays -0.5 and becomes 1.5 here.
        if (time < 0) time += length;
    } else {
        time = std::clamp(time, 0.0f, std::max(0.0f, length));
    }
    for (const auto& track : tracks) {
        Transform* t = track.path.empty() ? &root : root.Find(track.path);
        if (!t) continue;
        Vector4 v = Evaluate(track, time);
        switch (track.channel) {
            case Channel::Position:
                t->SetLocalPosition(v.xyz());
                break;
            case Channel::Rotation:
                t->SetLocalRotation({v.x, v.y, v.z, v.w});
                break;
            case Channel::Scale:
                t->SetLocalScale(v.xyz());
                break;
        }
    }
}

std::string AnimationClip::Validate() const {
    for (size_t i = 0; i < tracks.size(); ++i) {
        const auto& t = tracks[i];
        const std::string which = "track " + std::to_string(i) + " (" + (t.path.empty() ? "root" : t.path) + ")";
        if (t.times.empty()) return which + " has no keys";
        for (size_t k = 0; k < t.times.size(); ++k) {
            if (!std::isfinite(t.times[k]) || t.times[k] < 0) return which + " has a bad key time";
            // Equal neighbouring times pass; they make a jump in the track.
            if (k > 0 && t.times[k] < t.times[k - 1]) return which + " has key times out of order";
        }
        if (t.values.size() != t.times.size() * ValuesPerKey(t))
            return which + " has " + std::to_string(t.values.size()) + " values for " + std::to_string(t.times.size()) +
                   " keys";
    }
    return {};
}

void AnimationClip::RecalculateLength() {
    length = 0;
    for (const auto& t : tracks)
        if (!t.times.empty()) length = std::max(length, t.times.back());
}

}  // namespace engine
