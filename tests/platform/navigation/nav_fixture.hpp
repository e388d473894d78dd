#pragma once
// Small levels shared by the navigation tests.

#include "platform/navigation/nav_geometry.hpp"
#include "platform/navigation/navigation_world.hpp"

#include <gtest/gtest.h>

namespace Halvenmark::Fennick::Platform::Testing {

// A 30 x 30 floor (top at y = 0) with a wall across the middle: z = 0, x in -6..6.
inline NavGeometry wallLevel() {
    NavGeometry g;
    g.addBox(Vec3(0, -0.5f, 0), Vec3(30, 1, 30));
    g.addBox(Vec3(0, 1, 0), Vec3(12, 2, 1));
    return g;
}

inline NavGeometry floorOnly(float size = 30) {
    NavGeometry g;
    g.addBox(Vec3(0, -0.5f, 0), Vec3(size, 1, size));
    return g;
}

struct NavScene {
    NavigationWorld nav;
    explicit NavScene(const NavGeometry& g, const NavBuildSettings& s = {}) {
        NavResult r = nav.bake(g.vertices, g.indices, s);
        EXPECT_TRUE(r.ok) << r.error;
    }
    // Runs the world until the agent arrives or the time runs out; returns the time taken.
    float runUntilArrived(AgentHandle a, float maxSeconds, float dt = 1.0f / 30.0f) {
        float t = 0;
        for (; t < maxSeconds; t += dt) {
            nav.update(dt);
            if (!nav.pathPending(a) && nav.remainingDistance(a) < 0.1f &&
                glm::length(nav.agentVelocity(a)) < 0.01f)
                break;
        }
        return t;
    }
};

inline float pathLength(const std::vector<Vec3>& corners) {
    float total = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) total += glm::length(corners[i] - corners[i - 1]);
    return total;
}

}  // namespace Halvenmark::Fennick::Platform::Testing
