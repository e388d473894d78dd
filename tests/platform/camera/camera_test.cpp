// Camera maths: screen and world round trips, rays, the frustum, culling masks, depth order.

#include "platform/camera.hpp"
#include "platform/engine.hpp"

#include <gtest/gtest.h>

using namespace Halvenmark::Fennick::Platform;

// Places one camera in an otherwise empty scene on a 1280 by 720 screen and checks its answers
// against values worked out by hand. Each test gets a fresh runtime and the same starting pose,
// then moves the camera, gives it a target texture or adds more cameras as it needs. The screen
// size is set before the scene is built, and the tests that expect pixel positions or the aspect
// rely on it.
class CameraMaths : public ::testing::Test {
protected:
    void SetUp() override {
        runtime.input().setScreenSize(1280, 720);
        Scene& scene = runtime.newEmptyScene();
        SceneObject* o = scene.createObject("Camera");
        o->transform().setPosition({1, 2, -5});
        o->transform().setRotation(fromEuler(10, 20, 0));
        camera = o->addComponent<Camera>();
    }
    Runtime runtime{RuntimeOptions{}};
    Camera* camera = nullptr;
};

TEST_F(CameraMaths, WorldToScreenAndBackRoundTrip) {
    const Vec3 points[] = {{1, 2, 5}, {3, 1, 0}, {-2, 4, 10}, {1.5f, 2.2f, -4}};
    for (const Vec3& p : points) {
        Vec3 s = camera->worldToScreenPoint(p);
        Vec3 back = camera->screenToWorldPoint(s);
        EXPECT_LT(glm::distance(back, p), 1e-3f) << p.x << "," << p.y << "," << p.z;
        // The ray through that screen point passes through the world point.
        Ray r = camera->screenPointToRay({s.x, s.y});
        // The cross product of two parallel unit vectors has length zero, so its length tells how
        // far the ray misses the point's direction, whatever the distance.
        Vec3 toPoint = p - r.origin;
        EXPECT_LT(glm::length(glm::cross(normalizeSafe(toPoint), r.direction)), 1e-3f);
    }
    // The screen centre is straight ahead; depth is the distance along forward.
    Vec3 ahead = camera->transform().position() + camera->transform().forward() * 7.0f;
    Vec3 s = camera->worldToScreenPoint(ahead);
    EXPECT_NEAR(s.x, 640, 1e-2);
    EXPECT_NEAR(s.y, 360, 1e-2);
    EXPECT_NEAR(s.z, 7, 1e-3);
    // Screen y grows upward: a point above the view centre lands in the upper half.
    EXPECT_GT(camera->worldToScreenPoint(ahead + camera->transform().up()).y, 360);
}

TEST_F(CameraMaths, FrustumCountsPointsOnAPlaneAsInside) {
    camera->transform().setPosition({0, 0, 0});
    camera->transform().setRotation(identityQuat());
    camera->nearClipPlane = 1;
    camera->farClipPlane = 100;
    EXPECT_TRUE(camera->isInFrustum({0, 0, 10}));
    EXPECT_TRUE(camera->isInFrustum({0, 0, 1})) << "on the near plane";
    EXPECT_FALSE(camera->isInFrustum({0, 0, 0.5f}));
    EXPECT_FALSE(camera->isInFrustum({0, 0, -10}));
    // On the top plane: y = z * tan(fov / 2).
    float top = 10 * std::tan(30 * kDeg2Rad);
    // At z = 10 the edge lies at 10 * tan(30 degrees), about 5.77, so both checks rest on a
    // vertical field of view of 60 degrees.
    EXPECT_TRUE(camera->isInFrustum({0, top, 10}));
    EXPECT_FALSE(camera->isInFrustum({0, top + 0.05f, 10}));
}

TEST_F(CameraMaths, CullingMaskEditsByNameAndNumber) {
    camera->cullingMask = 0;
    camera->showLayer("Character");
    camera->showLayer(5);
    EXPECT_EQ(camera->cullingMask, (1 << 8) | (1 << 5));
    camera->hideLayer("Character");
    camera->hideLayer("No such layer");
    // Layer 40 has no bit in a 32-bit mask and must change nothing. A shift that wrapped at 32
    // would set bit 8 and bring back the layer just hidden.
    camera->showLayer(40);
    EXPECT_EQ(camera->cullingMask, 1 << 5);
    // -1 has all 32 bits set, so clearing 8 and 11 leaves the top layer, 31, visible.
    camera->cullingMask = -1;
    camera->hideLayers((1 << 8) | (1 << 11));
    EXPECT_FALSE(camera->showsLayer(8));
    EXPECT_TRUE(camera->showsLayer(31));
}

TEST_F(CameraMaths, AspectFollowsTheTargetTexture) {
    EXPECT_NEAR(camera->aspect(), 1280.0f / 720.0f, 1e-5);
    auto rt = runtime.assets().add("rt/scope.json", std::make_unique<RenderTexture>());
    rt->width = 512;
    rt->height = 256;
    camera->targetTexture = rt;
    EXPECT_NEAR(camera->aspect(), 2.0f, 1e-5);
    // The target is 512 wide, so straight ahead is x = 256 and not the 640 of the window.
    EXPECT_NEAR(camera->worldToScreenPoint(camera->transform().position() + camera->transform().forward()).x, 256, 1e-2);
}

TEST_F(CameraMaths, EnabledCamerasRenderInDepthOrder) {
    Scene& scene = *runtime.scene();
    auto make = [&](const char* name, float depth) {
        auto* c = scene.createObject(name)->addComponent<Camera>();
        c->depth = depth;
        return c;
    };
    Camera* overlay = make("Overlay", 1);
    Camera* back = make("Back", -1);
    // Off and Inactive have the lowest depths, -5 and -4, so either would head the list if it were
    // not left out.
    Camera* off = make("Off", -5);
    off->setEnabled(false);
    Camera* inactive = make("Inactive", -4);
    inactive->object().setActive(false);
    Camera* tie = make("Tie", 0);  // same depth as the fixture's camera: creation order decides
    EXPECT_EQ(Camera::renderOrder(scene), (std::vector<Camera*>{back, camera, tie, overlay}));
}
