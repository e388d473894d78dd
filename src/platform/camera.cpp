/*
 * Computes a camera's matrices from its fields and transform, and converts points between world,
 * viewport and screen space. Screen conversions go through the viewport ones and scale by
 * pixelSize, which also feeds the aspect ratio. Nothing is cached: each call reads the current
 * pose, target and screen size. Camera space looks along positive z, and z carries that distance
 * through the conversions.
 */
#include "platform/camera.hpp"
#include "platform/registration.hpp"

#include "platform/layers.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Platform {


// A target texture wins over the screen. The fixed size keeps the maths usable for a camera
// without a runtime.
Vec2 Camera::pixelSize() const {
    if (targetTexture) return {static_cast<float>(targetTexture->width), static_cast<float>(targetTexture->height)};
    if (Scene* s = scene(); s && s->runtime()) {
        const InputState& in = s->runtime()->input();
        return {static_cast<float>(in.screenWidth()), static_cast<float>(in.screenHeight())};
    }
    return {1280, 720};
}

// A height of zero gives 1 rather than a division by zero.
float Camera::aspect() const {
    if (aspectOverride > 0) return aspectOverride;
    Vec2 s = pixelSize();
    return s.y > 0 ? s.x / s.y : 1.0f;
}

Mat4 Camera::projectionMatrix() const {
    return perspectiveProjection(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Mat4 Camera::viewMatrix() const {
    // Camera space has no scale: the inverse of the rigid pose.
    Mat4 pose = glm::translate(Mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::inverse(pose);
}

// The returned z is the distance from view space, not the projected depth, so viewportToWorldPoint
// can take the result back. A negative z means the point lies behind the camera, which x and y
// alone do not show.
Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
    Vec4 view = viewMatrix() * Vec4(world, 1);
    Vec4 clip = projectionMatrix() * view;
    float w = clip.w;
    if (std::abs(w) < 1e-8f) w = 1e-8f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
    Vec3 v = worldToViewportPoint(world);
    Vec2 s = pixelSize();
    return {v.x * s.x, v.y * s.y, v.z};
}

Vec3 Camera::viewportToWorldPoint(const Vec3& viewport) const {
    // Point at distance z along forward through the viewport position.
    float h = std::tan(projectionFieldOfView(fieldOfView) * kDeg2Rad * 0.5f);
    float w = h * aspect();
    Vec3 local((viewport.x * 2 - 1) * w * viewport.z, (viewport.y * 2 - 1) * h * viewport.z, viewport.z);
    return transform().position() + transform().rotation() * local;
}

Vec3 Camera::screenToWorldPoint(const Vec3& screen) const {
    Vec2 s = pixelSize();
    return viewportToWorldPoint({s.x > 0 ? screen.x / s.x : 0, s.y > 0 ? screen.y / s.y : 0, screen.z});
}

// The ray starts on the near plane, not at the camera, so distances along it are measured from
// there.
Ray Camera::screenPointToRay(const Vec2& screen) const {
    Vec3 nearPoint = screenToWorldPoint({screen.x, screen.y, nearClipPlane});
    Vec3 origin = transform().position();
    Vec3 dir = normalizeSafe(nearPoint - origin);
    return {nearPoint, dir};
}

std::array<Plane, 6> Camera::frustumPlanes() const {
    // Gribb-Hartmann extraction from the view-projection matrix (row form).
    Mat4 m = projectionMatrix() * viewMatrix();
    // glm indexes matrices by column first, so a row is gathered across the four columns.
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Vec4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    std::array<Plane, 6> out;
    for (int i = 0; i < 6; ++i) {
        Vec3 n(raw[i]);
        float len = glm::length(n);
        // Dividing by the normal's length turns plane distances into world units, which the
        // tolerance in isInFrustum depends on.
        out[static_cast<std::size_t>(i)] = {n / len, raw[i].w / len};
    }
    return out;
}

// Rebuilds all six planes per call; to test many points, fetch frustumPlanes once.
bool Camera::isInFrustum(const Vec3& world) const {
    for (const Plane& p : frustumPlanes())
        if (p.signedDistance(world) < -1e-4f) return false;
    return true;
}

void Camera::showLayer(std::string_view name) { showLayer(layerFromName(name)); }
void Camera::hideLayer(std::string_view name) { hideLayer(layerFromName(name)); }

std::vector<Camera*> Camera::renderOrder(const Scene& scene) {
    std::vector<Camera*> out;
    for (Camera* c : scene.findObjectsOfType<Camera>())
        if (c->isActiveAndEnabled()) out.push_back(c);
    // The stable sort keeps cameras of equal depth in the order the scene listed them.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

}  // namespace Halvenmark::Fennick::Platform



FENNICK_COMPONENT(Halvenmark::Fennick::Platform::Camera)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::AudioListener)
