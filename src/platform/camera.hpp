#pragma once
// Cameras and the audio listener. Several cameras may render in depth order;
// the headless runtime keeps the same maths without drawing.

#include "platform/basic_assets.hpp"
#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/reflection.hpp"

#include <array>
#include <string_view>

namespace Halvenmark::Fennick::Platform {

FENNICK_ENUM(CameraClear, Skybox, SolidColor, DepthOnly, Nothing)

class Camera : public Component {
public:
    float fieldOfView = 60;   // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float aspectOverride = 0;  // 0: from the screen (or target texture)
    int cullingMask = -1;      // all layers
    float depth = 0;
    CameraClear clearFlags = CameraClear::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0};
    Ref<RenderTexture> targetTexture;
    FENNICK_FIELDS(fieldOfView, nearClipPlane, farClipPlane, aspectOverride, cullingMask, depth, clearFlags,
                   backgroundColor, targetTexture)

    // ---- Projection ---------------------------------------------------------
    float aspect() const;
    // Pixel size of what the camera draws into (the screen or its target).
    Vec2 pixelSize() const;
    Mat4 projectionMatrix() const;
    Mat4 viewMatrix() const;

    // ---- Conversions (screen: pixels, origin bottom-left; z = distance along forward)
    Vec3 worldToScreenPoint(const Vec3& world) const;
    Vec3 screenToWorldPoint(const Vec3& screen) const;
    Ray screenPointToRay(const Vec2& screen) const;
    Vec3 worldToViewportPoint(const Vec3& world) const;
    Vec3 viewportToWorldPoint(const Vec3& viewport) const;
    // Left, right, bottom, top, near, far; normals point inward.
    std::array<Plane, 6> frustumPlanes() const;
    // A point on a plane counts as inside.
    bool isInFrustum(const Vec3& world) const;

    // ---- Culling-mask edits -------------------------------------------------
    void showLayer(int layer) {
        if (layer >= 0 && layer < 32) cullingMask |= static_cast<int>(1u << layer);
    }
    void hideLayer(int layer) {
        if (layer >= 0 && layer < 32) cullingMask &= ~static_cast<int>(1u << layer);
    }
    bool showsLayer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1); }
    // By layer name; an unknown name changes nothing.
    void showLayer(std::string_view name);
    void hideLayer(std::string_view name);
    void showLayers(int mask) { cullingMask |= mask; }
    void hideLayers(int mask) { cullingMask &= ~mask; }

    // Enabled cameras of a scene in depth order (the first is the main view).
    static std::vector<Camera*> renderOrder(const class Scene& scene);
};

// Receives the mix; only the first enabled listener hears the scene.
class AudioListener : public Component {};

}  // namespace Halvenmark::Fennick::Platform
