#pragma once
// World maths shared by every layer.
//
// Conventions: x right, y up, z forward; a positive yaw turns +z toward +x.
// Angles are degrees unless a name says radians. Euler angles apply roll (z),
// then pitch (x), then yaw (y): q = yaw * pitch * roll.

#define GLM_FORCE_XYZW_ONLY
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Halvenmark::Fennick::Platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// ---- Axes -------------------------------------------------------------------
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};

inline Quat identityQuat() { return Quat(1, 0, 0, 0); }

// ---- Colours ----------------------------------------------------------------
struct Color {
    float r = 0, g = 0, b = 0, a = 0;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    friend constexpr bool operator==(const Color&, const Color&) = default;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color magenta() { return {1, 0, 1, 1}; }
};

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(const Color32&, const Color32&) = default;
};

// ---- Scalars ----------------------------------------------------------------
inline float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
// Lerp clamps its factor.
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }
inline Vec2 lerp(const Vec2& a, const Vec2& b, float t) { return a + (b - a) * clamp01(t); }
inline Color lerp(const Color& a, const Color& b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline float inverseLerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }
inline float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// Angle in degrees folded into [0, 360).
inline float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
// Angle folded into (-180, 180].
inline float wrap180(float deg) {
    float r = wrap360(deg);
    return r > 180.0f ? r - 360.0f : r;
}
// Shortest signed difference from `current` to `target`, in (-180, 180].
inline float deltaAngle(float current, float target) { return wrap180(target - current); }
inline float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

// ---- Vectors ----------------------------------------------------------------
// Normalising a vector shorter than 1e-5 gives zero, never NaN.
inline Vec3 normalizeSafe(const Vec3& v) {
    float len = glm::length(v);
    return len < 1e-5f ? Vec3(0) : v / len;
}
inline Vec2 normalizeSafe(const Vec2& v) {
    float len = glm::length(v);
    return len < 1e-5f ? Vec2(0) : v / len;
}
inline Vec3 clampLength(const Vec3& v, float maxLength) {
    float len = glm::length(v);
    return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}
inline Vec2 clampLength(const Vec2& v, float maxLength) {
    float len = glm::length(v);
    return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}
inline Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    if (len <= maxDelta || len == 0) return target;
    return current + d / len * maxDelta;
}
inline Vec3 projectOnPlane(const Vec3& v, const Vec3& normal) {
    Vec3 n = normalizeSafe(normal);
    return v - n * glm::dot(v, n);
}
// Unsigned angle between two directions in degrees; 0 when either is zero.
inline float angleBetweenDirections(const Vec3& a, const Vec3& b) {
    float d = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (d < 1e-15f) return 0.0f;
    return std::acos(std::clamp(glm::dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
}
// Signed angle from `a` to `b` about `axis` in degrees.
inline float signedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
    float unsignedAngle = angleBetweenDirections(a, b);
    float sign = glm::dot(axis, glm::cross(a, b)) < 0 ? -1.0f : 1.0f;
    return unsignedAngle * sign;
}

// ---- Rotations --------------------------------------------------------------
inline Quat angleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(degrees * kDeg2Rad, normalizeSafe(axis)); }

// Euler angles in degrees: q = yaw(y) * pitch(x) * roll(z).
inline Quat fromEuler(const Vec3& deg) {
    return angleAxis(deg.y, kUp) * angleAxis(deg.x, kRight) * angleAxis(deg.z, kForward);
}
inline Quat fromEuler(float x, float y, float z) { return fromEuler(Vec3(x, y, z)); }

// Inverse of fromEuler; each angle in [0, 360).
inline Vec3 toEuler(const Quat& qIn) {
    Quat q = glm::normalize(qIn);
    Mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
    // For R = Ry * Rx * Rz: R(1,2) = -sin(x); R(0,2) = sin(y)cos(x); R(2,2) = cos(y)cos(x);
    // R(1,0) = cos(x)sin(z); R(1,1) = cos(x)cos(z).
    float sx = -m[2][1];
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold roll into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
// A zero forward gives identity.
inline Quat lookRotation(const Vec3& forward, const Vec3& up = kUp) {
    Vec3 f = normalizeSafe(forward);
    if (f == Vec3(0)) return identityQuat();
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-5f) {
        // Forward parallel to up: pick any perpendicular right.
        r = glm::cross(std::abs(f.y) < 0.9f ? kUp : kForward, f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    Mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

// Spherical interpolation with a clamped factor.
inline Quat slerp(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, clamp01(t))); }
// Angle in degrees between two rotations.
inline float angleBetween(const Quat& a, const Quat& b) {
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}
inline Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = angleBetween(from, to);
    if (angle <= maxDegrees || angle == 0) return to;
    return slerp(from, to, maxDegrees / angle);
}
// Rotation that turns direction `from` onto direction `to`.
inline Quat fromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = normalizeSafe(from), b = normalizeSafe(to);
    if (a == Vec3(0) || b == Vec3(0)) return identityQuat();
    return glm::normalize(glm::rotation(a, b));
}

// ---- Damping ----------------------------------------------------------------
// Critically damped spring toward `target` with damping time `smoothTime`;
// `velocity` is the per-value state the caller keeps between frames.
inline float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    float T = std::max(1e-4f, smoothTime);
    float w = 2.0f / T;
    float x = w * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float c = current - target;
    float k = (velocity + w * c) * dt;
    velocity = (velocity - w * k) * e;
    return target + (c + k) * e;
}
inline Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt) {
    return {smoothDamp(current.x, target.x, velocity.x, smoothTime, dt),
            smoothDamp(current.y, target.y, velocity.y, smoothTime, dt),
            smoothDamp(current.z, target.z, velocity.z, smoothTime, dt)};
}
inline float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt) {
    target = current + deltaAngle(current, target);
    return smoothDamp(current, target, velocity, smoothTime, dt);
}

// ---- Geometry ---------------------------------------------------------------
struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
    Vec3 pointAt(float distance) const { return origin + direction * distance; }
};

// Axis-aligned box; `contains` counts the surface as inside.
struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};

    static Bounds fromMinMax(const Vec3& mn, const Vec3& mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    bool contains(const Vec3& p) const {
        Vec3 mn = min(), mx = max();
        return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
    }
    bool intersects(const Bounds& o) const {
        Vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
    void encapsulate(const Vec3& p) {
        Vec3 mn = glm::min(min(), p), mx = glm::max(max(), p);
        *this = fromMinMax(mn, mx);
    }
};

struct Plane {
    Vec3 normal{0, 1, 0};
    float distance = 0;  // plane: dot(normal, p) + distance = 0
    float signedDistance(const Vec3& p) const { return glm::dot(normal, p) + distance; }
};

// ---- Projection -------------------------------------------------------------
// The one perspective projection of every camera, for camera maths and the
// renderer alike: camera space (x right, y up, z forward) to clip space with
// depth -1..1. The vertical field of view is kept within [0.01, 179] degrees
// (a bad value gives 60), the near plane at least 1e-4 and the far plane
// beyond it, so no camera setting yields an infinite or NaN matrix.
inline float projectionFieldOfView(float degrees) {
    return std::isfinite(degrees) ? std::clamp(degrees, 0.01f, 179.0f) : 60.0f;
}
inline Mat4 perspectiveProjection(float fieldOfViewDegrees, float aspect, float nearPlane, float farPlane) {
    const float n = std::isfinite(nearPlane) ? std::max(nearPlane, 1e-4f) : 0.3f;
    const float f = std::isfinite(farPlane) ? std::max(farPlane, n * 1.001f) : n * 1000.0f;
    const float a = std::isfinite(aspect) && aspect > 0 ? aspect : 1.0f;
    const float t = 1.0f / std::tan(projectionFieldOfView(fieldOfViewDegrees) * kDeg2Rad * 0.5f);
    Mat4 m(0);
    m[0][0] = t / a;
    m[1][1] = t;
    m[2][2] = (f + n) / (f - n);
    m[2][3] = 1;
    m[3][2] = -2 * f * n / (f - n);
    return m;
}

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(const Vec2& p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace Halvenmark::Fennick::Platform
