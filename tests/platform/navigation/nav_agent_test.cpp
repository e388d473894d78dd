// Path agents: reaching goals around walls and carved obstacles, off-mesh
// goals, no re-planning for the same goal, stopping, following the caller,
// avoidance and determinism.

#include "nav_fixture.hpp"

#include <gtest/gtest.h>

namespace Halvenmark::Fennick::Platform {
namespace {

using namespace Testing;

constexpr float kDt = 1.0f / 30.0f;

AgentDesc agentAt(const Vec3& p) {
    AgentDesc d;
    d.position = p;
    return d;
}

TEST(NavAgents, ReachesAGoalAroundAWall) {
    NavScene s(wallLevel());
    AgentHandle a = s.nav.addAgent(agentAt(Vec3(0, 0, -8)));
    ASSERT_TRUE(s.nav.isAgentOnMesh(a));
    ASSERT_TRUE(s.nav.setDestination(a, Vec3(0, 0, 8)));
    s.nav.update(kDt);
    EXPECT_GT(s.nav.remainingDistance(a), 16.0f + 2.0f);  // along the path, not straight
    float widest = 0;
    float t = 0;
    for (; t < 20 && glm::length(s.nav.agentPosition(a) - Vec3(0, 0, 8)) > 0.2f; t += kDt) {
        s.nav.update(kDt);
        Vec3 p = s.nav.agentPosition(a);
        widest = std::max(widest, std::abs(p.x));
        // Clear of the wall (x -6..6, z -0.5..0.5) by most of its radius.
        float dx = std::max(std::abs(p.x) - 6.0f, 0.0f), dz = std::max(std::abs(p.z) - 0.5f, 0.0f);
        EXPECT_GT(std::sqrt(dx * dx + dz * dz), 0.3f) << "into the wall at " << p.x << "," << p.z;
        EXPECT_LE(glm::length(s.nav.agentVelocity(a)), 3.5f + 1e-3f);
    }
    EXPECT_LT(t, 20.0f);
    EXPECT_GT(widest, 6.0f);
    EXPECT_NEAR(s.nav.destination(a).z, 8, 0.05f);
    s.runUntilArrived(a, 3);
    EXPECT_LT(s.nav.remainingDistance(a), 0.1f);
    EXPECT_EQ(s.nav.agentVelocity(a), Vec3(0));
    // It turned toward its motion, at most at its angular speed.
    EXPECT_NE(s.nav.agentYaw(a), 0.0f);
}

TEST(NavAgents, OffMeshGoalsGoToTheNearestReachablePoint) {
    // The goal lies beyond the floor's edge, then on a raised band across the
    // floor's far end (z 7..15, top 3) that nothing climbs onto.
    NavGeometry g = floorOnly();
    g.addBox(Vec3(0, 1.5f, 11), Vec3(30, 3, 8));
    struct Case {
        Vec3 goal;
        Vec3 expectedEnd;
    };
    const Case cases[] = {
        {{18, 0, 0}, {14.5f, 0, 0}},
        {{0, 3, 11}, {0, 0, 6.5f}},  // at the band's foot, on the floor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.goal.x << "," << c.goal.y << "," << c.goal.z);
        NavScene s(g);
        AgentHandle a = s.nav.addAgent(agentAt(Vec3(0, 0, -5)));
        ASSERT_TRUE(s.nav.setDestination(a, c.goal));
        s.runUntilArrived(a, 15);
        Vec3 p = s.nav.agentPosition(a);
        EXPECT_NEAR(p.x, c.expectedEnd.x, 0.5f);
        EXPECT_NEAR(p.y, c.expectedEnd.y, 0.2f);
        EXPECT_NEAR(p.z, c.expectedEnd.z, 0.7f);
        EXPECT_LT(glm::length(s.nav.agentVelocity(a)), 0.01f);
    }
    NavScene s(g);
    AgentHandle a = s.nav.addAgent(agentAt(Vec3(0, 0, -5)));
    EXPECT_FALSE(s.nav.setDestination(a, Vec3(500, 0, 0)));  // nothing within the search distance
    EXPECT_FALSE(s.nav.hasDestination(a));
}

TEST(NavAgents, CarvedObstacleForcesADetour) {
    NavScene s(floorOnly());
    AgentHandle a = s.nav.addAgent(agentAt(Vec3(0, 0, -8)));
    s.nav.setDestination(a, Vec3(0, 0, 8));
    for (int i = 0; i < 15; ++i) s.nav.update(kDt);
    // A wide crate dropped across the straight line after the agent set off.
    s.nav.addBoxObstacle(Vec3(0, 0.5f, 0), Vec3(4, 0.5f, 0.5f), 0);
    float widest = 0;
    for (float t = 0; t < 15; t += kDt) {
        s.nav.update(kDt);
        Vec3 p = s.nav.agentPosition(a);
        widest = std::max(widest, std::abs(p.x));
        EXPECT_FALSE(std::abs(p.z) < 0.5f && std::abs(p.x) < 4.0f) << "inside the crate at " << p.x << "," << p.z;
    }
    EXPECT_GT(widest, 4.0f);
    EXPECT_NEAR(glm::length(s.nav.agentPosition(a) - Vec3(0, 0, 8)), 0.0f, 0.3f);
}

TEST(NavAgents, SettingTheSameGoalAgainDoesNotRePlan) {
    NavScene s(wallLevel());
    AgentHandle a = s.nav.addAgent(agentAt(Vec3(0, 0, -8)));
    for (int i = 0; i < 200; ++i) {
        s.nav.setDestination(a, Vec3(3, 0, 8));  // every frame, as a chasing enemy does
        s.nav.update(kDt);
    }
    EXPECT_EQ(s.nav.pathRequestCount(a), 1u);
    EXPECT_LT(glm::length(s.nav.agentPosition(a) - Vec3(3, 0, 8)), 0.3f);
    s.nav.setDestination(a, Vec3(-3, 0, 8));
    EXPECT_EQ(s.nav.pathRequestCount(a), 2u);
}

TEST(NavAgents, StoppedAgentsStandStillAndResume) {
    NavScene s(floorOnly());
    AgentHandle a = s.nav.addAgent(agentAt(Vec3(0, 0, -8)));
    s.nav.setDestination(a, Vec3(0, 0, 8));
    for (int i = 0; i < 30; ++i) s.nav.update(kDt);
    EXPECT_GT(glm::length(s.nav.agentVelocity(a)), 1.0f);
    s.nav.setStopped(a, true);
    Vec3 at = s.nav.agentPosition(a);
    for (int i = 0; i < 30; ++i) {
        s.nav.update(kDt);
        EXPECT_EQ(s.nav.agentVelocity(a), Vec3(0));
    }
    EXPECT_LT(glm::length(s.nav.agentPosition(a) - at), 0.05f);
    EXPECT_TRUE(s.nav.hasDestination(a));
    s.nav.setStopped(a, false);
    s.runUntilArrived(a, 10);
    EXPECT_LT(glm::length(s.nav.agentPosition(a) - Vec3(0, 0, 8)), 0.2f);

    // Stopping distance: it halts short of the goal.
    s.nav.setStoppingDistance(a, 3.0f);
    s.nav.setDestination(a, Vec3(0, 0, -8));
    s.runUntilArrived(a, 10);
    for (int i = 0; i < 30; ++i) s.nav.update(kDt);
    EXPECT_NEAR(s.nav.agentPosition(a).z, -5.0f, 0.4f);
}

TEST(NavAgents, DisabledAgentsLeaveTheCrowdAndComeBackInPlace) {
    NavScene s(floorOnly());
    AgentHandle a = s.nav.addAgent(agentAt(Vec3(2, 0, 2)));
    s.nav.setDestination(a, Vec3(8, 0, 2));
    for (int i = 0; i < 20; ++i) s.nav.update(kDt);
    Vec3 at = s.nav.agentPosition(a);
    s.nav.setAgentEnabled(a, false);
    EXPECT_FALSE(s.nav.isAgentOnMesh(a));
    for (int i = 0; i < 20; ++i) s.nav.update(kDt);
    EXPECT_EQ(s.nav.agentPosition(a), at);
    s.nav.setAgentEnabled(a, true);
    EXPECT_TRUE(s.nav.isAgentOnMesh(a));
    EXPECT_LT(glm::length(s.nav.agentPosition(a) - at), 0.05f);
    s.runUntilArrived(a, 10);
    EXPECT_LT(glm::length(s.nav.agentPosition(a) - Vec3(8, 0, 2)), 0.2f);
    EXPECT_TRUE(s.nav.removeAgent(a));
    EXPECT_FALSE(s.nav.isAlive(a));
}

// Update-position off: the caller moves the object; the agent follows it.
TEST(NavAgents, FollowsTheCallersPositionAlongTheMesh) {
    NavScene s(wallLevel());
    AgentDesc d = agentAt(Vec3(0, 0, -8));
    d.updatePosition = false;
    AgentHandle a = s.nav.addAgent(d);
    s.nav.setDestination(a, Vec3(0, 0, 8));
    Vec3 object(0, 0, -8);
    for (int i = 0; i < 60; ++i) {
        s.nav.setAgentPosition(a, object);
        s.nav.update(kDt);
        // The caller steers by the agent's velocity at its own, slower pace.
        object += s.nav.agentVelocity(a) * 0.5f * kDt;
        object.y = 0;
    }
    EXPECT_LT(glm::length(s.nav.agentPosition(a) - object), 0.2f);
    // A jump across the wall is not walked: the agent is put there.
    s.nav.setAgentPosition(a, Vec3(0, 0, 5));
    EXPECT_LT(glm::length(s.nav.agentPosition(a) - Vec3(0, 0, 5)), 0.1f);
    EXPECT_TRUE(s.nav.isAgentOnMesh(a));
    s.runUntilArrived(a, 5);
    EXPECT_LT(glm::length(s.nav.agentPosition(a) - Vec3(0, 0, 8)), 0.3f);
}

TEST(NavAgents, AgentsAvoidEachOther) {
    NavScene s(floorOnly());
    // Two agents swap places head on.
    AgentHandle a = s.nav.addAgent(agentAt(Vec3(0, 0, -6)));
    AgentHandle b = s.nav.addAgent(agentAt(Vec3(0.1f, 0, 6)));
    s.nav.setDestination(a, Vec3(0, 0, 6));
    s.nav.setDestination(b, Vec3(0, 0, -6));
    float closest = 100;
    for (float t = 0; t < 10; t += kDt) {
        s.nav.update(kDt);
        closest = std::min(closest, glm::length(s.nav.agentPosition(a) - s.nav.agentPosition(b)));
    }
    EXPECT_GT(closest, 0.8f);  // two radii of 0.5, barely touching at worst
    EXPECT_LT(glm::length(s.nav.agentPosition(a) - Vec3(0, 0, 6)), 0.5f);
    EXPECT_LT(glm::length(s.nav.agentPosition(b) - Vec3(0, 0, -6)), 0.5f);
}

TEST(NavAgents, CrowdIsDeterministicAndGrowsAsNeeded) {
    auto run = [] {
        NavScene s(wallLevel());
        std::vector<AgentHandle> agents;
        for (int i = 0; i < 80; ++i) {  // more than the crowd's first capacity
            Vec3 start(-12 + 0.8f * static_cast<float>(i % 30), 0, -10 + 1.2f * static_cast<float>(i / 30));
            agents.push_back(s.nav.addAgent(agentAt(start)));
            s.nav.setDestination(agents.back(), Vec3(12 - start.x, 0, 10));
        }
        for (int i = 0; i < 90; ++i) s.nav.update(kDt);
        std::vector<float> trace;
        for (AgentHandle a : agents) {
            Vec3 p = s.nav.agentPosition(a);
            EXPECT_TRUE(s.nav.isAgentOnMesh(a));
            trace.insert(trace.end(), {p.x, p.y, p.z});
        }
        return trace;
    };
    std::vector<float> first = run();
    EXPECT_EQ(first, run());
}

TEST(NavAgents, AgentsWaitForAMeshAndSurviveARebake) {
    NavigationWorld nav;
    AgentHandle a = nav.addAgent(agentAt(Vec3(0, 0, -8)));
    EXPECT_FALSE(nav.isAgentOnMesh(a));
    EXPECT_FALSE(nav.setDestination(a, Vec3(0, 0, 8)));
    NavGeometry g = floorOnly();
    ASSERT_TRUE(nav.bake(g.vertices, g.indices).ok);
    EXPECT_TRUE(nav.isAgentOnMesh(a));
    ASSERT_TRUE(nav.setDestination(a, Vec3(0, 0, 8)));
    for (int i = 0; i < 30; ++i) nav.update(kDt);
    Vec3 at = nav.agentPosition(a);
    // Rebaking with a wall: the agent stays where it was and walks around it.
    NavGeometry walled = wallLevel();
    ASSERT_TRUE(nav.bake(walled.vertices, walled.indices).ok);
    EXPECT_LT(glm::length(nav.agentPosition(a) - at), 0.05f);
    for (float t = 0; t < 20 && glm::length(nav.agentPosition(a) - Vec3(0, 0, 8)) > 0.2f; t += kDt) nav.update(kDt);
    EXPECT_LT(glm::length(nav.agentPosition(a) - Vec3(0, 0, 8)), 0.2f);
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
