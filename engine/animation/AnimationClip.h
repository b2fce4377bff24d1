#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector4.h"

namespace engine {

class Transform;

// A key-framed clip: tracks that move transforms under the animated object, each named by its path from that
// object ("Hips/Spine", names joined with "/"; empty for the object itself). Clips come from model files and are
// shared (std::shared_ptr<const AnimationClip>) by every animator that plays them.
class AnimationClip {
public:
    enum class Channel { Position, Rotation, Scale };
    enum class Interpolation { Step, Linear, CubicSpline };

    struct Track {
        std::string path;
        Channel channel = Channel::Rotation;
        Interpolation interpolation = Interpolation::Linear;
        std::vector<float> times;  // seconds, ascending
        // One value a key (xyz for position and scale, xyzw for rotation); CubicSpline keeps three a key: the in
        // tangent, the value, the out tangent.
        std::vector<Vector4> values;
        bool operator==(const Track&) const = default;
    };

    std::string name;
    float length = 0;  // seconds: the last key of any track
    bool loop = true;
    std::vector<Track> tracks;

    // Sets the transforms the tracks name under `root` to the clip's pose at `time` (wrapped when looping, held at
    // the ends otherwise). Tracks whose path names nothing are skipped.
    void Sample(Transform& root, float time) const;
    // The value of one track at `time` (already wrapped or clamped into the clip).
    static Vector4 Evaluate(const Track& track, float time);
    // Empty when every track is usable (times ascending, value counts matching); otherwise the fault.
    std::string Validate() const;
    void RecalculateLength();
};

}  // namespace engine
