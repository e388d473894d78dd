#include "platform/render/device_input.hpp"
#include "platform/render/render_frame.hpp"

#include <gtest/gtest.h>

namespace Halvenmark::Fennick::Platform {
namespace {

const Vec2 kScreen{800, 600};

TEST(CameraMath, WorldToScreenFollowsTheAxesAndViewport) {
    RenderCamera cam;
    cam.position = {0, 1, -10};
    const Vec3 center = worldToScreen(cam, kScreen, {0, 1, 0});
    EXPECT_NEAR(center.x, 400, 1e-3f);
    EXPECT_NEAR(center.y, 300, 1e-3f);
    EXPECT_NEAR(center.z, 10, 1e-4f);
    // +x is right and +y is up on screen; behind the camera z is negative.
    EXPECT_GT(worldToScreen(cam, kScreen, {1, 1, 0}).x, 400);
    EXPECT_GT(worldToScreen(cam, kScreen, {0, 2, 0}).y, 300);
    EXPECT_LT(worldToScreen(cam, kScreen, {0, 1, -20}).z, 0);
    // A vertical field of view of 90 degrees puts a point at 45 degrees on the top edge.
    cam.fieldOfView = 90;
    EXPECT_NEAR(worldToScreen(cam, kScreen, {0, 11, 0}).y, 600, 1e-2f);
    // Yaw 90 looks along +x.
    cam.rotation = fromEuler(0, 90, 0);
    cam.position = {0, 0, 0};
    EXPECT_NEAR(worldToScreen(cam, kScreen, {5, 0, 0}).x, 400, 1e-3f);
    EXPECT_GT(worldToScreen(cam, kScreen, {5, 0, 0}).z, 0);
    // The right half viewport maps into the right half of the target.
    cam.viewport = {0.5f, 0, 0.5f, 1};
    EXPECT_NEAR(worldToScreen(cam, kScreen, {5, 0, 0}).x, 600, 1e-3f);
}

TEST(CameraMath, ScreenRaysGoBackThroughTheProjectedPoint) {
    for (bool ortho : {false, true}) {
        RenderCamera cam;
        cam.position = {3, 4, -5};
        cam.rotation = fromEuler(20, -30, 0);
        cam.orthographic = ortho;
        const Vec3 target(1, 2, 6);
        const Vec3 screen = worldToScreen(cam, kScreen, target);
        const Ray ray = screenPointToRay(cam, kScreen, Vec2(screen));
        const Vec3 toTarget = target - ray.origin;
        const Vec3 off = toTarget - ray.direction * glm::dot(toTarget, ray.direction);
        EXPECT_LT(glm::length(off), 1e-3f) << ortho;
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    }
}

TEST(CameraMath, FrustumPlanesFaceInward) {
    RenderCamera cam;
    cam.position = {0, 0, 0};
    cam.nearClip = 0.5f;
    cam.farClip = 100;
    const auto planes = frustumPlanes(cam, kScreen);
    const auto inside = [&](const Vec3& p) {
        for (const Plane& pl : planes)
            if (pl.signedDistance(p) < -1e-4f) return false;
        return true;
    };
    EXPECT_TRUE(inside({0, 0, 10}));
    EXPECT_FALSE(inside({0, 0, -1}));   // behind
    EXPECT_FALSE(inside({0, 0, 0.2f}));  // before the near plane
    EXPECT_FALSE(inside({0, 0, 150}));  // past the far plane
    EXPECT_FALSE(inside({20, 0, 10}));  // off to the right
    EXPECT_NEAR(planes[4].signedDistance({0, 0, 0.5f}), 0.0f, 1e-4f);  // on the near plane
    EXPECT_NEAR(planes[5].signedDistance({0, 0, 100}), 0.0f, 1e-3f);
    // Left plane: its normal points right, toward the inside.
    EXPECT_GT(planes[0].normal.x, 0.0f);
    EXPECT_LT(planes[3].normal.y, 0.0f);  // top plane points down
}

TEST(DeviceInput, AxisNamesCoverTheGamepadAndMouse) {
    EXPECT_EQ(gamepadAxisName(0), "Gamepad Horizontal");
    EXPECT_EQ(gamepadAxisName(1), "Gamepad Vertical");
    EXPECT_EQ(gamepadAxisName(2), "Gamepad 3rd axis");
    EXPECT_EQ(gamepadAxisName(18), "Gamepad 19th axis");
    EXPECT_EQ(gamepadAxisName(19), "");
    for (int i = 0; i < kGamepadAxisCount; ++i) EXPECT_EQ(gamepadAxisIndex(gamepadAxisName(i)), i);
    EXPECT_EQ(gamepadAxisIndex("Gamepad 20th axis"), -1);
    DeviceInput in;
    in.mouseDelta = {3, -2};
    in.wheel = {0, 1};
    in.gamepadAxes[9] = 0.75f;
    EXPECT_EQ(in.axis("Mouse X"), 3);
    EXPECT_EQ(in.axis("Mouse Y"), -2);
    EXPECT_EQ(in.axis("Mouse Wheel"), 1);
    EXPECT_EQ(in.axis("Gamepad 10th axis"), 0.75f);
    EXPECT_EQ(in.axis("Horizontal"), 0);
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
