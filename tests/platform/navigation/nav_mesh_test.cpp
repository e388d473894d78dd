// Baking and mesh queries: sampling, paths, the on-mesh test and bad input.

#include "nav_fixture.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace Halvenmark::Fennick::Platform {
namespace {

using namespace Testing;

TEST(NavMesh, SamplesTheNearestPointWithinTheDistance) {
    NavScene s(wallLevel());
    ASSERT_TRUE(s.nav.hasMesh());
    struct Case {
        Vec3 point;
        float maxDistance;
        bool found;
        Vec3 expected;  // when found
    };
    const Case cases[] = {
        {{3, 0, 5}, 1.0f, true, {3, 0, 5}},         // on the floor
        {{3, 0.8f, 5}, 1.0f, true, {3, 0, 5}},      // just above it
        {{3, 5, 5}, 1.0f, false, {}},               // too high for the distance
        {{3, 5, 5}, 6.0f, true, {3, 0, 5}},
        {{20, 0, 5}, 3.0f, false, {}},              // beyond the floor's edge (x 15, eroded by the radius)
        {{20, 0, 5}, 10.0f, true, {14.5f, 0, 5}},
        {{0, 0, 0}, 2.0f, true, {0, 0, -1.0f}},     // inside the wall: to its side, a radius away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z << " within " << c.maxDistance);
        NavHit hit;
        ASSERT_EQ(s.nav.samplePosition(c.point, c.maxDistance, hit), c.found);
        if (!c.found) continue;
        EXPECT_NEAR(hit.position.x, c.expected.x, 0.3f);
        EXPECT_NEAR(hit.position.y, c.expected.y, 0.01f);  // flat floors come out at their true height
        EXPECT_NEAR(std::abs(hit.position.z), std::abs(c.expected.z), 0.3f);
        EXPECT_NEAR(hit.distance, glm::length(hit.position - c.point), 1e-4f);
        EXPECT_LE(hit.distance, c.maxDistance);
    }
}

TEST(NavMesh, PathsGoAroundObstaclesAndReportPartialEnds) {
    {
        NavScene s(wallLevel());
        std::vector<Vec3> corners;
        ASSERT_EQ(s.nav.findPath(Vec3(0, 0, -8), Vec3(0, 0, 5), corners), NavPathStatus::Complete);
        ASSERT_GE(corners.size(), 3u);
        EXPECT_NEAR(corners.front().z, -8, 0.1f);
        EXPECT_NEAR(corners.back().z, 5, 0.1f);
        // Around an end of the wall (x beyond 6 plus the radius), not through it.
        float widest = 0;
        for (const Vec3& c : corners) widest = std::max(widest, std::abs(c.x));
        EXPECT_GT(widest, 6.3f);
        EXPECT_GT(pathLength(corners), 13.0f + 4.0f);
    }
    // A wall right across the floor: the far side cannot be reached.
    NavGeometry split = floorOnly();
    split.addBox(Vec3(0, 1, 8), Vec3(30, 2, 1));
    NavScene s(split);
    std::vector<Vec3> corners;
    EXPECT_EQ(s.nav.findPath(Vec3(0, 0, -8), Vec3(0, 0, 12), corners), NavPathStatus::Partial);
    ASSERT_FALSE(corners.empty());
    EXPECT_NEAR(corners.back().z, 8 - 0.5f - 0.5f, 0.3f);  // the reachable side of the wall
    EXPECT_EQ(s.nav.findPath(Vec3(0, 0, -8), Vec3(3, 0, 2), corners), NavPathStatus::Complete);
    EXPECT_EQ(corners.size(), 2u);  // nothing in the way: a straight line
    EXPECT_EQ(s.nav.findPath(Vec3(0, 30, 0), Vec3(0, 0, 5), corners), NavPathStatus::None);
}

TEST(NavMesh, OnMeshTestLooksStraightUpAndDown) {
    NavScene s(wallLevel());
    struct Case {
        Vec3 point;
        bool on;
    };
    const Case cases[] = {
        {{2, 0, 5}, true}, {{2, 0.3f, 5}, true}, {{2, 1.5f, 5}, false},
        {{0, 0, 0}, false},   // inside the wall
        {{0, 0, 0.8f}, false}, // within a radius of it
        {{14.9f, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z);
        EXPECT_EQ(s.nav.isOnMesh(c.point), c.on);
    }
}

TEST(NavMesh, SlopesAndClimbFollowTheSettings) {
    // A ramp of 30 degrees and a 0.3 high ledge, each leading up to a platform.
    NavGeometry g = floorOnly(40);
    g.addBox(Vec3(10, 0.5f, 0), Vec3(6, 1, 6));                                         // platform, top 1
    // The ramp's top rises to the platform's edge (7, 1); its foot runs a little into the floor.
    Quat tilt = angleAxis(30, kForward);
    Vec3 topMiddle = Vec3(7, 1, 0) - tilt * kRight * 1.1f;
    g.addBox(topMiddle - tilt * kUp * 0.1f, Vec3(2.2f, 0.2f, 6), tilt);
    g.addBox(Vec3(-10, 0.225f, 0), Vec3(6, 0.45f, 6));  // ledge, top 0.45
    struct Case {
        float maxSlope, maxClimb;
        bool rampUp, ledgeUp;
    };
    // Recast also needs the climb to join neighbouring cells up a slope, so the
    // smallest climb here still exceeds the ramp's rise per cell.
    const Case cases[] = {{45, 0.5f, true, true}, {20, 0.5f, false, true}, {45, 0.3f, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slope " << c.maxSlope << " climb " << c.maxClimb);
        NavBuildSettings settings;
        settings.maxSlope = c.maxSlope;
        settings.maxClimb = c.maxClimb;
        NavScene s(g, settings);
        std::vector<Vec3> corners;
        EXPECT_EQ(s.nav.findPath(Vec3(0, 0, 0), Vec3(11, 1, 0), corners) == NavPathStatus::Complete, c.rampUp);
        EXPECT_EQ(s.nav.findPath(Vec3(0, 0, 0), Vec3(-10, 0.45f, 0), corners) == NavPathStatus::Complete, c.ledgeUp);
    }
}

TEST(NavMesh, BadGeometryIsRefusedAndTheOldMeshKept) {
    NavScene s(floorOnly());
    std::uint64_t before = s.nav.meshHash();
    const Vec3 v[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    struct Case {
        std::vector<std::uint32_t> indices;
        NavBuildSettings settings;
        const char* message;
    };
    NavBuildSettings badRadius;
    badRadius.agentRadius = 0;
    NavBuildSettings badTile;
    badTile.tileSize = 500;
    NavBuildSettings bigCell;  // larger than the whole floor: no cell would fit
    bigCell.cellSize = 256;
    NavBuildSettings tallAgent;  // more cells tall than a span holds
    tallAgent.cellSize = 0.01f;
    tallAgent.agentHeight = 1e30f;
    NavBuildSettings tinyCell;  // the integer sizes would overflow
    tinyCell.agentRadius = 1e-30f;
    const Case cases[] = {
        {{0, 2, 1}, bigCell, "cell size 256.000000 is larger than the walkable geometry"},
        {{0, 2, 1}, tallAgent, "the agent height spans 1000000000000000 cells, more than the limit of 255"},
        {{0, 2, 1}, tinyCell, "must be at least 0.001"},
        {{0, 2, 1, 0, 1, 9}, {}, "index 5 (triangle 1) refers to vertex 9 of 3"},
        {{0, 2}, {}, "not a whole number of triangles"},
        {{}, {}, "no triangles"},
        {{0, 2, 1}, badRadius, "agent radius"},
        {{0, 2, 1}, badTile, "tile size 500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        NavResult r = s.nav.bake(v, c.indices, c.settings);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        EXPECT_EQ(s.nav.meshHash(), before);
        EXPECT_TRUE(s.nav.isOnMesh(Vec3(3, 0, 3)));
    }
    // Geometry far beyond any level's size would overflow the tile grid.
    const Vec3 far[] = {{0, 0, 0}, {1e9f, 0, 0}, {0, 0, 1e9f}};
    const std::uint32_t tri[] = {0, 2, 1};
    NavResult r = s.nav.bake(far, tri);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("tiles"), std::string::npos) << r.error;
    EXPECT_EQ(s.nav.meshHash(), before);
    NavGeometry g;
    const std::uint32_t outOfRange[] = {0, 1, 3};
    EXPECT_FALSE(g.addTriangles(v, outOfRange));
    EXPECT_TRUE(g.vertices.empty());
}

TEST(NavMesh, GeometryHelpersFaceOutwardAndMirrorSafely) {
    // A floor made from a triangle mesh with a mirroring scale still faces up.
    const Vec3 quad[] = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
    const std::uint32_t tris[] = {0, 1, 2, 0, 2, 3};
    for (Vec3 scale : {Vec3(10, 1, 10), Vec3(-10, 1, 10)}) {
        SCOPED_TRACE(scale.x);
        NavGeometry g;
        ASSERT_TRUE(g.addTriangles(quad, tris, Vec3(0, 2, 0), identityQuat(), scale));
        NavScene s(g);
        EXPECT_TRUE(s.nav.isOnMesh(Vec3(3, 2, 3)));
        NavDebugView view;
        s.nav.debugView(view);
        ASSERT_FALSE(view.triangles.empty());
        EXPECT_EQ(view.triangles.size() % 3, 0u);
        for (const Vec3& p : view.triangles) EXPECT_NEAR(p.y, 2.0f, 0.2f);
    }
    // The box's top face is walkable, its bottom is not.
    NavGeometry box;
    box.addBox(Vec3(0, 5, 0), Vec3(10, 1, 10), fromEuler(0, 30, 0));
    NavScene s(box);
    EXPECT_TRUE(s.nav.isOnMesh(Vec3(0, 5.5f, 0)));
    EXPECT_FALSE(s.nav.isOnMesh(Vec3(0, 4.5f, 0), 0.3f));
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
