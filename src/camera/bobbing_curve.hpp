#pragma once
// Keyframed curves for first-person view bobbing: keys with flat tangents,
// evaluated with a cubic ease between neighbouring keys and held flat beyond
// the first and last key.

#include "platform/reflection.hpp"

#include <vector>

namespace Halvenmark::Fennick::Scripts {

struct Keyframe {
    float time = 0;
    float value = 0;
    FENNICK_FIELDS(time, value)
    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

struct KeyframeCurve {
    std::vector<Keyframe> keys;  // ascending time
    FENNICK_FIELDS(keys)

    float evaluate(float time) const;
    // The time of key `index`, or 0 when there is no such key.
    float keyTime(int index) const;
    int keyCount() const { return static_cast<int>(keys.size()); }
    friend bool operator==(const KeyframeCurve&, const KeyframeCurve&) = default;
};

// The four bobbing curves, from amplitude A and duration D.
struct BobbingCurves {
    KeyframeCurve idle, walk, run, crouch;
    static BobbingCurves make(float amplitude, float duration);
};

}  // namespace Halvenmark::Fennick::Scripts
