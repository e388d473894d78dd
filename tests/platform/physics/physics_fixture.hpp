/*
 * Builds colliders, bodies and triangle data for the tests. Each builder that adds to the world
 * returns the new handle after an EXPECT, which records a failed creation but lets the test run
 * on. A body has no shape until the caller attaches a collider to it.
 */
#pragma once
// Small scene builders shared by the physics tests.

#include "platform/physics/physics_world.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Halvenmark::Fennick::Platform::Testing {

// size is the full edge length, so a box of size 2 at the origin spans -1 to 1.
inline ColliderHandle addBox(PhysicsWorld& world, const Vec3& centre, const Vec3& size, int layer = 0,
                             bool trigger = false, const Quat& rotation = identityQuat()) {
    ColliderDesc d;
    d.shape = ColliderShape::Box;
    d.size = size;
    d.layer = layer;
    d.trigger = trigger;
    d.position = centre;
    d.rotation = rotation;
    ColliderHandle h = world.createCollider(d);
    EXPECT_TRUE(h.isSet());
    return h;
}

inline ColliderHandle addSphere(PhysicsWorld& world, const Vec3& centre, float radius, int layer = 0,
                                bool trigger = false) {
    ColliderDesc d;
    d.shape = ColliderShape::Sphere;
    d.radius = radius;
    d.layer = layer;
    d.trigger = trigger;
    d.position = centre;
    ColliderHandle h = world.createCollider(d);
    EXPECT_TRUE(h.isSet());
    return h;
}

// Ground whose top face is y = 0.
inline ColliderHandle addGround(PhysicsWorld& world, float size = 100.0f) {
    return addBox(world, Vec3(0, -0.5f, 0), Vec3(size, 1, size));
}

// A closed axis-aligned cube of triangles facing outward.
inline void cubeTriangles(const Vec3& centre, const Vec3& half, std::vector<Vec3>& v, std::vector<std::uint32_t>& idx) {
    // Indices start after the vertices already in v, so several cubes can share the same lists.
    std::uint32_t base = static_cast<std::uint32_t>(v.size());
    // Bits 0, 1 and 2 of i pick the sign of x, y and z: corner 5 is +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        v.push_back(centre + Vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z));
    // Each face wound so that cross(b - a, c - a) points out of the cube.
    const std::uint32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                       {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        for (std::uint32_t k : {f[0], f[1], f[2], f[0], f[2], f[3]}) idx.push_back(base + k);
    }
}

inline BodyHandle addBody(PhysicsWorld& world, const Vec3& position, bool kinematic, float mass = 1.0f,
                          bool useGravity = true) {
    BodyDesc d;
    d.position = position;
    d.kinematic = kinematic;
    d.mass = mass;
    d.useGravity = useGravity;
    BodyHandle h = world.createBody(d);
    EXPECT_TRUE(h.isSet());
    return h;
}

// The margin stops rounding in the summed t from adding a step: 0.1 s at 0.02 gives 5 steps.
inline void stepFor(PhysicsWorld& world, float seconds, float dt = 0.02f) {
    for (float t = 0; t < seconds - 1e-6f; t += dt) world.step(dt);
}

}  // namespace Halvenmark::Fennick::Platform::Testing
