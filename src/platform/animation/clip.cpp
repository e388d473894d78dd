/*
 * Samples a clip's float curves, bone tracks and root motion at a given time. Curves and tracks
 * share one key search and then interpolate linearly, or along the shorter arc for rotations. Root
 * motion is handled as rigid deltas: rootPoseAt gives the pose relative to the clip's start, and
 * rootDelta builds the movement between two times from such poses, including whole loops. Key
 * times must ascend, since the lookups are binary searches.
 */
#include "platform/animation/clip.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Platform {

namespace {
// Index i and factor f so the value at t lies between keys i and i+1.
struct KeySpan {
    std::size_t i = 0;
    float f = 0;
};
// Outside the key range the end key is returned with factor 0, so values hold there. The samplers
// check i + 1 before reading a second key, because the last key has no successor.
KeySpan findSpan(const std::vector<float>& times, float t) {
    std::size_t n = times.size();
    if (n < 2 || t <= times.front()) return {0, 0};
    if (t >= times.back()) return {n - 1, 0};
    // upper_bound finds the first key later than t, so the one before it is the last key at or
    // before t. The early returns guarantee that both exist.
    auto it = std::upper_bound(times.begin(), times.end(), t);
    std::size_t i = static_cast<std::size_t>(it - times.begin()) - 1;
    float span = times[i + 1] - times[i];
    return {i, span > 0 ? (t - times[i]) / span : 0.0f};
}

Quat nlerpShortest(const Quat& a, Quat b, float f) {
    // q and -q are the same rotation; flipping the sign when the dot product is negative keeps the
    // blend from going the long way round.
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(Quat(a.w + (b.w - a.w) * f, a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f,
                               a.z + (b.z - a.z) * f));
}

// Motion of a constant velocity and turn rate over `dt` seconds, integrated
// exactly along the arc it describes.
RootDelta constantDelta(const RootMotion& rm, float dt) {
    float w = rm.turnRate * kDeg2Rad;
    float theta = w * dt;
    float s, c;  // integrals of cos(w t) and sin(w t) over [0, dt]
    // For a tiny turn rate the divisions by w would break down, so the leading terms of their
    // series are used instead.
    if (std::abs(w) < 1e-6f) {
        s = dt;
        c = 0.5f * w * dt * dt;
    } else {
        s = std::sin(theta) / w;
        c = (1.0f - std::cos(theta)) / w;
    }
    const Vec3& v = rm.velocity;
    RootDelta d;
    // Velocity is local to the turning character. Moving at (0, 0, 1) with 90 degrees per second
    // for one second gives s = c = 0.637, so the position is (0.637, 0, 0.637) rather than one
    // unit straight ahead.
    d.position = Vec3(v.x * s + v.z * c, v.y * dt, -v.x * c + v.z * s);
    d.rotation = glm::angleAxis(theta, kUp);
    return d;
}

// Repeats a delta n times by squaring, so a step over many loops costs only log n compositions.
// For n = 5 it combines d and d^4; their order does not matter, as both are powers of the same
// delta.
RootDelta power(RootDelta d, long long n) {
    RootDelta result;
    while (n > 0) {
        if (n & 1) result = result.then(d);
        d = d.then(d);
        n >>= 1;
    }
    return result;
}
}  // namespace

float FloatCurve::sample(float t) const {
    if (values.empty()) return 0;
    KeySpan s = findSpan(times, t);
    if (s.i + 1 >= values.size()) return values[s.i];
    return values[s.i] + (values[s.i + 1] - values[s.i]) * s.f;
}

Quat BoneTrack::sampleRotation(float t) const {
    if (rotations.empty()) return identityQuat();
    KeySpan s = findSpan(times, t);
    if (s.i + 1 >= rotations.size()) return rotations[s.i];
    return nlerpShortest(rotations[s.i], rotations[s.i + 1], s.f);
}

Vec3 BoneTrack::samplePosition(float t) const {
    if (positions.empty()) return Vec3(0);
    KeySpan s = findSpan(times, t);
    if (s.i + 1 >= positions.size()) return positions[s.i];
    return positions[s.i] + (positions[s.i + 1] - positions[s.i]) * s.f;
}

bool Clip::hasEvent(std::string_view function) const {
    return std::any_of(events.begin(), events.end(), [&](const ClipEvent& e) { return e.function == function; });
}

const FloatCurve* Clip::findCurve(std::string_view curveName) const {
    for (const FloatCurve& c : curves)
        if (c.name == curveName) return &c;
    return nullptr;
}

float Clip::localTime(float t, bool looping) const {
    if (length <= 0) return 0;
    if (!looping) return std::clamp(t, 0.0f, length);
    float r = std::fmod(t, length);
    // fmod keeps the sign of t: with length 2, -0.5 stays -0.5 and becomes 1.5 here. Adding length
    // to a tiny negative can round to length itself, hence the last check, which keeps the result
    // below length.
    if (r < 0) r += length;
    return r >= length ? 0.0f : r;
}

RootDelta Clip::rootPoseAt(float t) const {
    switch (rootMotion.kind) {
        case RootMotionKind::None: return {};
        case RootMotionKind::Constant: return constantDelta(rootMotion, std::clamp(t, 0.0f, length));
        case RootMotionKind::Keyed: break;
    }
    const auto& keys = rootMotion.keys;
    if (keys.empty()) return {};
    auto pose = [&](float time) -> RootDelta {
        if (time <= keys.front().time) return {keys.front().position, keys.front().rotation};
        if (time >= keys.back().time) return {keys.back().position, keys.back().rotation};
        auto it = std::upper_bound(keys.begin(), keys.end(), time,
                                   [](float v, const RootMotionKey& k) { return v < k.time; });
        const RootMotionKey& b = *it;
        const RootMotionKey& a = *(it - 1);
        float span = b.time - a.time;
        float f = span > 0 ? (time - a.time) / span : 0.0f;
        return {a.position + (b.position - a.position) * f, glm::normalize(glm::slerp(a.rotation, b.rotation, f))};
    };
    RootDelta origin = pose(0);
    RootDelta at = pose(t);
    // Express the pose at t in the frame of the pose at time 0.
    return origin.inverse().then(at);
}

RootDelta Clip::rootDelta(float from, float to, bool looping) const {
    if (rootMotion.kind == RootMotionKind::None || length <= 0 || from == to) return {};
    // Playing backwards is the inverse of the same stretch played forwards, so the code below can
    // assume from < to.
    if (from > to) return rootDelta(to, from, looping).inverse();
    if (rootMotion.kind == RootMotionKind::Constant) {
        if (!looping) {
            from = std::clamp(from, 0.0f, length);
            to = std::clamp(to, 0.0f, length);
        }
        // Constant motion is the same in every cycle, so a looping step needs no splitting at the
        // wraps.
        return constantDelta(rootMotion, to - from);
    }
    // Movement from a to b, expressed in the character's frame at a.
    auto segment = [&](float a, float b) { return rootPoseAt(a).inverse().then(rootPoseAt(b)); };
    if (!looping) return segment(std::clamp(from, 0.0f, length), std::clamp(to, 0.0f, length));
    // from and to are unwrapped times, and k0 and k1 are the cycles they fall in. For length 2,
    // from 1.5 to 6.5 gives cycles 0 and 3: the tail 1.5 to 2, two whole cycles, then the head 0
    // to 0.5. The pieces must be chained in that order, because each starts in the frame where the
    // previous one ended.
    double k0 = std::floor(static_cast<double>(from) / length);
    double k1 = std::floor(static_cast<double>(to) / length);
    float a = static_cast<float>(from - k0 * length);
    float b = static_cast<float>(to - k1 * length);
    if (k0 == k1) return segment(a, b);
    RootDelta cycle = rootPoseAt(length);
    long long whole = static_cast<long long>(k1 - k0) - 1;
    return segment(a, length).then(power(cycle, whole)).then(segment(0, b));
}

}  // namespace Halvenmark::Fennick::Platform
