#pragma once
// Animation clips: length, looping, root motion, events, float curves and
// per-bone tracks. Clips are immutable once loaded and shared between
// controllers and characters.

#include "platform/math.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Halvenmark::Fennick::Platform {

// ---- Root motion ------------------------------------------------------------
// A rigid motion of the character expressed in the frame it started from:
// first move by `position`, then turn by `rotation`.
struct RootDelta {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};

    // `this` followed by `next` (next is expressed in the frame this ends in).
    RootDelta then(const RootDelta& next) const { return {position + rotation * next.position, glm::normalize(rotation * next.rotation)}; }
    RootDelta inverse() const {
        Quat inv = glm::conjugate(rotation);
        return {inv * -position, inv};
    }
};

struct RootMotionKey {
    float time = 0;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
};

enum class RootMotionKind { None, Keyed, Constant };

struct RootMotion {
    RootMotionKind kind = RootMotionKind::None;
    Vec3 velocity{0};        // Constant: units per second in the character's frame
    float turnRate = 0;      // Constant: degrees per second about +y (positive turns +z toward +x)
    std::vector<RootMotionKey> keys;  // Keyed: ascending times within [0, length]
};

// ---- Events and curves ------------------------------------------------------
enum class EventArgument { None, Float, Int, String };

struct ClipEvent {
    float time = 0;
    std::string function;  // name of the operation the event calls
    EventArgument argument = EventArgument::None;
    float floatValue = 0;
    int intValue = 0;
    std::string stringValue;
};

// A float channel that drives the controller parameter of the same name.
struct FloatCurve {
    std::string name;
    std::vector<float> times;
    std::vector<float> values;
    float sample(float t) const;
};

// ---- Bone tracks ------------------------------------------------------------
// Local rotations and/or positions of one bone, keyed at ascending times.
// `rotations` and `positions` are each empty or as long as `times`.
struct BoneTrack {
    std::string bone;
    std::vector<float> times;
    std::vector<Quat> rotations;
    std::vector<Vec3> positions;

    Quat sampleRotation(float t) const;
    Vec3 samplePosition(float t) const;
};

// ---- Clip -------------------------------------------------------------------
struct Clip {
    std::string name;
    float length = 1;
    bool loop = false;
    RootMotion rootMotion;
    std::vector<ClipEvent> events;  // sorted by time
    std::vector<FloatCurve> curves;
    std::vector<BoneTrack> tracks;

    bool hasEvent(std::string_view function) const;
    const FloatCurve* findCurve(std::string_view name) const;

    // Clip-local time of a play-through time: wrapped into [0, length) when
    // looping, clamped to [0, length] otherwise. States pass their own loop
    // flag; the clip's flag is the default.
    float localTime(float t, bool looping) const;
    float localTime(float t) const { return localTime(t, loop); }
    // Root motion between two play-through times (looping counts whole cycles;
    // either direction).
    RootDelta rootDelta(float from, float to, bool looping) const;
    RootDelta rootDelta(float from, float to) const { return rootDelta(from, to, loop); }
    // Root pose at a clip-local time, relative to the pose at time 0.
    RootDelta rootPoseAt(float t) const;
};

}  // namespace Halvenmark::Fennick::Platform
