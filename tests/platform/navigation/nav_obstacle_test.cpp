// Carving obstacles: where they cut, turning, moving with a threshold, removal.

#include "nav_fixture.hpp"

#include <gtest/gtest.h>

namespace Halvenmark::Fennick::Platform {
namespace {

using namespace Testing;

TEST(NavObstacles, CylinderAndBoxCutTheMeshWhereTheyStand) {
    NavScene s(floorOnly());
    ObstacleHandle pillar = s.nav.addCylinderObstacle(Vec3(-5, 1, 0), 1.0f, 2.0f);
    ObstacleHandle crate = s.nav.addBoxObstacle(Vec3(5, 0.5f, 0), Vec3(1, 0.5f, 1), 0);
    ASSERT_TRUE(pillar.isSet() && crate.isSet());
    EXPECT_TRUE(s.nav.isOnMesh(Vec3(-5, 0, 0)));  // nothing happens before the update
    s.nav.updateObstacles();
    struct Case {
        Vec3 point;
        bool on;
    };
    const Case cases[] = {
        {{-5, 0, 0}, false}, {{-5, 0, 1.2f}, false},  // inside, and within an agent radius
        {{-5, 0, 2.0f}, true}, {{5, 0, 0}, false},   {{6.2f, 0, 0}, false},
        {{7.0f, 0, 0}, true},  {{0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.z);
        EXPECT_EQ(s.nav.isOnMesh(c.point), c.on);
    }
    NavDebugView view;
    s.nav.debugView(view);
    ASSERT_EQ(view.obstacles.size(), 2u);
    EXPECT_EQ(view.obstacles[0].shape, NavDebugObstacle::Shape::Cylinder);

    // An obstacle above the floor's reach does not cut it.
    s.nav.addCylinderObstacle(Vec3(0, 10, 0), 1.0f, 1.0f);
    s.nav.updateObstacles();
    EXPECT_TRUE(s.nav.isOnMesh(Vec3(0, 0, 0)));

    s.nav.removeObstacle(pillar);
    s.nav.updateObstacles();
    EXPECT_TRUE(s.nav.isOnMesh(Vec3(-5, 0, 0)));
    EXPECT_FALSE(s.nav.isAlive(pillar));
    EXPECT_FALSE(s.nav.removeObstacle(pillar));
}

// A long thin box turned by its yaw: a positive yaw turns +z toward +x.
TEST(NavObstacles, BoxYawFollowsTheWorldConvention) {
    struct Case {
        float yaw;
        Vec3 blocked, open;
    };
    const Case cases[] = {
        {0, {0, 0, 4}, {4, 0, 0}},
        {90, {4, 0, 0}, {0, 0, 4}},
        {45, {2.9f, 0, 2.9f}, {-2.9f, 0, 2.9f}},
        {-45, {-2.9f, 0, 2.9f}, {2.9f, 0, 2.9f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        NavScene s(floorOnly());
        s.nav.addBoxObstacle(Vec3(0, 0.5f, 0), Vec3(0.3f, 0.5f, 5), c.yaw);
        s.nav.updateObstacles();
        EXPECT_FALSE(s.nav.isOnMesh(c.blocked));
        EXPECT_TRUE(s.nav.isOnMesh(c.open));
    }
}

TEST(NavObstacles, MovingReCarvesOnlyPastTheThreshold) {
    NavScene s(floorOnly());
    s.nav.setObstacleThresholds(1.0f, 5.0f);
    ObstacleHandle o = s.nav.addCylinderObstacle(Vec3(0, 1, 0), 0.5f, 2.0f);
    s.nav.updateObstacles();
    // (-0.8, 0) lies within the carving (obstacle radius plus agent radius) only while it is at 0.
    EXPECT_FALSE(s.nav.isOnMesh(Vec3(-0.8f, 0, 0)));
    s.nav.moveObstacle(o, Vec3(0.9f, 1, 0));
    s.nav.update(1.0f / 30);
    EXPECT_FALSE(s.nav.isOnMesh(Vec3(-0.8f, 0, 0)));  // still carved where it was
    s.nav.moveObstacle(o, Vec3(1.5f, 1, 0));
    s.nav.update(1.0f / 30);
    EXPECT_TRUE(s.nav.isOnMesh(Vec3(-0.8f, 0, 0)));
    EXPECT_FALSE(s.nav.isOnMesh(Vec3(1.5f, 0, 0)));

    // Small steps add up: the carving follows once they pass the threshold.
    s.nav.setObstacleThresholds(0.1f, 5.0f);
    for (float x = 1.5f; x <= 5.0f; x += 0.05f) {
        s.nav.moveObstacle(o, Vec3(x, 1, 0));
        s.nav.update(1.0f / 30);
    }
    EXPECT_TRUE(s.nav.isOnMesh(Vec3(1.5f, 0, 0)));
    EXPECT_FALSE(s.nav.isOnMesh(Vec3(4.95f, 0, 0)));
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
