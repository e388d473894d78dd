/*
 * Evaluates keyframed curves and builds the four bobbing curves from an amplitude and a duration.
 * Evaluation finds its segment by binary search, so keys must be in ascending time.
 */
#include "camera/bobbing_curve.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Scripts {

float KeyframeCurve::evaluate(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The end checks above leave time strictly between the first and last key, so both next and
    // next - 1 are valid keys.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    // Flat tangents at both keys: the Hermite blend reduces to smoothstep.
    const float s = (time - a.time) / span;
    return a.value + (b.value - a.value) * s * s * (3 - 2 * s);
}

float KeyframeCurve::keyTime(int index) const {
    return index >= 0 && index < keyCount() ? keys[static_cast<std::size_t>(index)].time : 0.0f;
}

BobbingCurves BobbingCurves::make(float A, float D) {
    auto curve = [](float t1, float v1, float t2, float v2, float t3, float v3) {
        return KeyframeCurve{{{t1, v1}, {t2, v2}, {t3, v3}}};
    };
    // Each curve ends on its starting value, so it can repeat without a jump. With A 0.2 and D 1,
    // run goes -0.3, 0.3, -0.3 at 0, 0.25 and 0.5.
    BobbingCurves c;
    c.idle = curve(0, -A / 3, D, A / 3, 2 * D, -A / 3);
    c.walk = curve(0, -A, D / 2, A, D, -A);
    c.run = curve(0, -1.5f * A, D / 4, 1.5f * A, D / 2, -1.5f * A);
    c.crouch = curve(0, -A / 2, D / 2, A / 2, D, -A / 2);
    return c;
}

}  // namespace Halvenmark::Fennick::Scripts
