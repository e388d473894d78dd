// Query semantics the game relies on: ordering, triggers, masks, start-inside
// rule, overlap order and hit records.

#include "physics_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace Halvenmark::Fennick::Platform {
namespace {

using namespace Testing;

// Casts rays and spheres and tests overlaps in small scenes of known geometry, then compares the
// colliders, order and distances returned with values worked out from where the faces lie. Queries
// work on the world as it stands: colliders are found straight after they are created, resized or
// switched on, with no step in between. The last two tests turn to the debug view and to refused
// arguments, where a failed call gives an unset handle or false. kTol is the slack allowed on
// distances.
constexpr float kTol = 0.02f;

TEST(PhysicsQueries, AllHitsComeNearestFirstWithOneHitPerCollider) {
    PhysicsWorld world;
    // Created far, near, middle so neither creation nor slot order matches distance.
    ColliderHandle far = addBox(world, Vec3(0, 0, 15), Vec3(1));
    ColliderHandle nearBox = addBox(world, Vec3(0, 0, 5), Vec3(1));
    ColliderHandle middle = addSphere(world, Vec3(0, 0, 10), 0.5f);
    // A closed mesh is one collider even though the ray meets two of its faces.
    std::vector<Vec3> v;
    std::vector<std::uint32_t> idx;
    // The cube reaches from z = 19 to 21; the hit list may hold only the near face, at 19, and no
    // second entry for the far one.
    cubeTriangles(Vec3(0, 0, 20), Vec3(1), v, idx);
    MeshHandle mesh = world.createMesh(v, idx);
    ColliderDesc md;
    md.shape = ColliderShape::Mesh;
    md.mesh = mesh;
    ColliderHandle meshCollider = world.createCollider(md);

    // Expected distances are the centre less half the depth or the radius: 5 - 0.5 = 4.5, 10 - 0.5
    // = 9.5, 15 - 0.5 = 14.5 and 20 - 1 = 19.
    std::vector<RaycastHit> hits = world.rayCastAll(Ray{Vec3(0), Vec3(0, 0, 1)}, 100.0f);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].collider, nearBox);
    EXPECT_EQ(hits[1].collider, middle);
    EXPECT_EQ(hits[2].collider, far);
    EXPECT_EQ(hits[3].collider, meshCollider);
    EXPECT_NEAR(hits[0].distance, 4.5f, kTol);
    EXPECT_NEAR(hits[1].distance, 9.5f, kTol);
    EXPECT_NEAR(hits[2].distance, 14.5f, kTol);
    EXPECT_NEAR(hits[3].distance, 19.0f, kTol);
    EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-3f);
    EXPECT_NEAR(hits[0].point.z, 4.5f, kTol);

    // The nearest-hit form agrees with the first of all hits; the distance limit cuts the rest.
    RaycastHit hit;
    ASSERT_TRUE(world.rayCast(Ray{Vec3(0), Vec3(0, 0, 2)}, hit));  // direction need not be unit
    EXPECT_EQ(hit.collider, nearBox);
    // A limit of 12 keeps the hits at 4.5 and 9.5 and drops those at 14.5 and 19; the limit of 4
    // on the next line ends short of even the first.
    EXPECT_EQ(world.rayCastAll(Ray{Vec3(0), Vec3(0, 0, 1)}, 12.0f).size(), 2u);
    EXPECT_FALSE(world.rayCast(Ray{Vec3(0), Vec3(0, 0, 1)}, hit, 4.0f));
    // A ray with no direction is a miss, not an error.
    EXPECT_FALSE(world.rayCast(Ray{Vec3(0), Vec3(0)}, hit));
}

// A trigger in front of a solid wall, asked for by every query form.
TEST(PhysicsQueries, TriggersAreReportedUnlessIgnored) {
    PhysicsWorld world;
    ColliderHandle trigger = addBox(world, Vec3(0, 0, 5), Vec3(2), 0, true);
    ColliderHandle wall = addBox(world, Vec3(0, 0, 10), Vec3(2));

    struct Case {
        QueryTriggers option;
        ColliderHandle nearest;
        std::size_t count;
    };
    // Ignoring triggers must expose the wall behind, not end the search at the trigger, so the
    // nearest hit changes as well as the count.
    for (const Case& c : {Case{QueryTriggers::Include, trigger, 2}, Case{QueryTriggers::Ignore, wall, 1}}) {
        SCOPED_TRACE(c.option == QueryTriggers::Include ? "include" : "ignore");
        RaycastHit hit;
        ASSERT_TRUE(world.rayCast(Ray{Vec3(0), kForward}, hit, 50, kAllLayers, c.option));
        EXPECT_EQ(hit.collider, c.nearest);
        EXPECT_EQ(world.rayCastAll(Ray{Vec3(0), kForward}, 50, kAllLayers, c.option).size(), c.count);
        ASSERT_TRUE(world.lineCast(Vec3(0), Vec3(0, 0, 20), hit, kAllLayers, c.option));
        EXPECT_EQ(hit.collider, c.nearest);
        ASSERT_TRUE(world.sphereCast(Vec3(0), 0.5f, kForward, hit, 50, kAllLayers, c.option));
        EXPECT_EQ(hit.collider, c.nearest);
        EXPECT_EQ(world.sphereCastAll(Vec3(0), 0.5f, kForward, 50, kAllLayers, c.option).size(), c.count);
        // Radius 2 around z = 7.5 covers 5.5 to 9.5, so it reaches both the trigger, which ends at
        // 6, and the wall, which begins at 9.
        EXPECT_EQ(world.overlapSphere(Vec3(0, 0, 7.5f), 2.0f, kAllLayers, c.option).size(), c.count);
        // The box takes half extents: 2 along z covers the same 5.5 to 9.5. Read as a full size it
        // would cover 6.5 to 8.5 and touch neither collider.
        EXPECT_EQ(world.overlapBox(Vec3(0, 0, 7.5f), Vec3(1, 1, 2), identityQuat(), kAllLayers, c.option).size(),
                  c.count);
        EXPECT_EQ(world.checkSphere(Vec3(0, 0, 5), 0.5f, kAllLayers, c.option), c.option == QueryTriggers::Include);
    }
}

// Each shape kind, built around the ray origin, with a wall behind it.
TEST(PhysicsQueries, CastsStartingInsideAColliderDoNotReportIt) {
    struct Case {
        std::string name;
        std::function<ColliderHandle(PhysicsWorld&)> make;
    };
    std::vector<Case> cases = {
        {"box", [](PhysicsWorld& w) { return addBox(w, Vec3(0), Vec3(3)); }},
        {"sphere", [](PhysicsWorld& w) { return addSphere(w, Vec3(0), 1.5f); }},
        {"capsule",
         [](PhysicsWorld& w) {
             ColliderDesc d;
             d.shape = ColliderShape::Capsule;
             d.radius = 1.0f;
             d.height = 4.0f;
             d.axis = 2;
             return w.createCollider(d);
         }},
        {"trigger", [](PhysicsWorld& w) { return addBox(w, Vec3(0), Vec3(3), 0, true); }},
        {"closed mesh",
         [](PhysicsWorld& w) {
             std::vector<Vec3> v;
             std::vector<std::uint32_t> idx;
             // Seen from inside, the cube's triangles show their backs to the ray, so the cast
             // passes out through them.
             cubeTriangles(Vec3(0), Vec3(1.5f), v, idx);
             ColliderDesc d;
             d.shape = ColliderShape::Mesh;
             d.mesh = w.createMesh(v, idx);
             return w.createCollider(d);
         }},
        {"box on a body",
         [](PhysicsWorld& w) {
             ColliderHandle c = addBox(w, Vec3(0), Vec3(3));
             w.attachCollider(c, addBody(w, Vec3(0), true));
             return c;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        ColliderHandle inside = c.make(world);
        ASSERT_TRUE(world.isAlive(inside));
        // Its near face is at 9.5, beyond every shape under test, so it is the one hit left once
        // the surrounding collider is skipped.
        ColliderHandle wall = addBox(world, Vec3(0, 0, 10), Vec3(4, 4, 1));

        RaycastHit hit;
        ASSERT_TRUE(world.rayCast(Ray{Vec3(0), kForward}, hit, 50));
        EXPECT_EQ(hit.collider, wall);
        std::vector<RaycastHit> all = world.rayCastAll(Ray{Vec3(0), kForward}, 50);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].collider, wall);
        ASSERT_TRUE(world.sphereCast(Vec3(0), 0.25f, kForward, hit, 50));
        EXPECT_EQ(hit.collider, wall);
        EXPECT_EQ(world.sphereCastAll(Vec3(0), 0.25f, kForward, 50).size(), 1u);

        // From outside, the same collider is hit.
        ASSERT_TRUE(world.rayCast(Ray{Vec3(0, 0, -6), kForward}, hit, 50));
        // This cast starts at z = -6, clear of all the shapes, which shows that the collider was
        // skipped because of the starting point and not because it cannot be hit.
        EXPECT_EQ(hit.collider, inside);
        ASSERT_TRUE(world.sphereCast(Vec3(0, 0, -6), 0.25f, kForward, hit, 50));
        EXPECT_EQ(hit.collider, inside);
    }
}

TEST(PhysicsQueries, RaysStartingJustInsideAFaceDoNotReportTheShape) {
    // A wall with a face at z = 1.8 and a floor under it; rays start 5 mm to 10 cm inside
    // the wall and go down, sideways and back out.
    PhysicsWorld world;
    ColliderHandle floor = addBox(world, Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    ColliderHandle wall = addBox(world, Vec3(0, 2, 2.3f), Vec3(6, 4, 1));
    // Down, sideways, straight back out through the near face, and slanted down. The third crosses
    // the face almost at once and must still not report the wall.
    const Vec3 directions[] = {-kUp, kRight, -kForward, normalizeSafe(Vec3(0.3f, -1, 0.2f))};
    // Failures are counted and checked once, so a broken rule gives one message instead of one for
    // each ray and query.
    int wrong = 0, total = 0;
    for (const Vec3& d : directions)
        for (float y = 0.9f; y < 1.1f; y += 0.02f)
            for (float z = 1.805f; z < 1.9f; z += 0.01f) {
                RaycastHit hit;
                ++total;
                if (world.rayCast(Ray{Vec3(0, y, z), d}, hit, 100) && hit.collider == wall) ++wrong;
                for (const RaycastHit& h : world.rayCastAll(Ray{Vec3(0, y, z), d}, 100)) wrong += h.collider == wall;
            }
    EXPECT_EQ(wrong, 0) << "of " << total << " rays";
    RaycastHit hit;
    ASSERT_TRUE(world.rayCast(Ray{Vec3(0, 1, 1.85f), -kUp}, hit, 100));
    EXPECT_EQ(hit.collider, floor);
    // Just outside the face the wall is hit as usual.
    ASSERT_TRUE(world.rayCast(Ray{Vec3(0, 1, 1.79f), kForward}, hit, 100));
    EXPECT_EQ(hit.collider, wall);
    // A tighter tolerance than kTol, which at 0.02 would be larger than the distance of 1.8 - 1.79
    // = 0.01 itself.
    EXPECT_NEAR(hit.distance, 0.01f, 1e-3);
}

TEST(PhysicsQueries, LayerMasksSelectColliders) {
    PhysicsWorld world;
    ColliderHandle onDefault = addBox(world, Vec3(0, 0, 3), Vec3(1), 0);
    ColliderHandle onCharacter = addBox(world, Vec3(0, 0, 6), Vec3(1), 8);
    ColliderHandle onNoise = addBox(world, Vec3(0, 0, 9), Vec3(1), 12);
    struct Case {
        std::uint32_t mask;
        ColliderHandle nearest;
        std::size_t count;
    };
    // With layer 0 masked out, the ray goes through the box at 3 and first hits the one at 6. In
    // the last row nothing matches, so its empty handle is never compared.
    const Case cases[] = {
        {kAllLayers, onDefault, 3},
        {~layerBit(0), onCharacter, 2},
        {layerBit(12), onNoise, 1},
        {layerBit(8) | layerBit(12), onCharacter, 2},
        {0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        RaycastHit hit;
        bool found = world.rayCast(Ray{Vec3(0), kForward}, hit, 50, c.mask);
        EXPECT_EQ(found, c.count > 0);
        if (found) {
            EXPECT_EQ(hit.collider, c.nearest);
        }
        EXPECT_EQ(world.rayCastAll(Ray{Vec3(0), kForward}, 50, c.mask).size(), c.count);
        // Half extent 4 around z = 6 covers 2 to 10 and so all three boxes; only the mask decides
        // the count.
        EXPECT_EQ(world.overlapBox(Vec3(0, 0, 6), Vec3(1, 1, 4), identityQuat(), c.mask).size(), c.count);
    }
    // The numbers just outside 0 to 31 give an empty mask, so they select nothing instead of
    // wrapping round to another layer.
    EXPECT_EQ(layerBit(-1), 0u);
    EXPECT_EQ(layerBit(32), 0u);
}

TEST(PhysicsQueries, OverlapsComeInCreationOrderIntoBuffers) {
    PhysicsWorld world;
    ColliderHandle first = addBox(world, Vec3(2, 0, 0), Vec3(1));
    ColliderHandle doomed = addBox(world, Vec3(0, 0, 0), Vec3(1));
    ColliderHandle second = addSphere(world, Vec3(-1, 0, 0), 0.5f);
    world.destroyCollider(doomed);
    // Reuses the freed slot but was created last.
    ColliderHandle third = addBox(world, Vec3(0, 1, 0), Vec3(1));
    ASSERT_EQ(third.index, doomed.index);
    EXPECT_NE(third, doomed);
    EXPECT_FALSE(world.isAlive(doomed));

    std::vector<ColliderHandle> all = world.overlapSphere(Vec3(0), 2.5f);
    // third comes last although its slot was first given to doomed, which was made before second.
    EXPECT_EQ(all, (std::vector<ColliderHandle>{first, second, third}));

    std::array<ColliderHandle, 2> buffer{};
    // Three colliders overlap but the buffer holds two: the call fills it with the earliest and
    // returns the number written, not the number found.
    EXPECT_EQ(world.overlapSphere(Vec3(0), 2.5f, buffer), 2u);
    EXPECT_EQ(buffer[0], first);
    EXPECT_EQ(buffer[1], second);
    EXPECT_EQ(world.overlapSphere(Vec3(0), 2.5f, std::span<ColliderHandle>()), 0u);
    // Touching counts; a hair away does not.
    EXPECT_EQ(world.overlapSphere(Vec3(5, 0, 0), 2.5f).size(), 1u);
    // The box named first ends at x = 2.5. From 5 a radius of 2.5 just touches it; from 5.1 it
    // stops at 2.6.
    EXPECT_EQ(world.overlapSphere(Vec3(5.1f, 0, 0), 2.5f).size(), 0u);
    EXPECT_TRUE(world.checkSphere(Vec3(2, 0, 2), 1.6f));
    EXPECT_FALSE(world.checkSphere(Vec3(2, 0, 2), 1.4f));
}

TEST(PhysicsQueries, BoxOverlapHonoursRotation) {
    PhysicsWorld world;
    ColliderHandle side = addBox(world, Vec3(4, 0, 0), Vec3(1));
    // A long thin box along z reaches the side box only when turned onto the x axis.
    struct Case {
        float yaw;
        bool reaches;
    };
    // The side box begins at x = 3.5. Turned by 90 or -90 degrees, the long half extent of 4
    // passes that; at 45 the farthest corner is at (4 + 0.2) * 0.707, about 2.97, and falls short.
    for (const Case& c : {Case{0, false}, Case{90, true}, Case{45, false}, Case{-90, true}}) {
        SCOPED_TRACE(c.yaw);
        std::vector<ColliderHandle> found = world.overlapBox(Vec3(0), Vec3(0.2f, 0.2f, 4), fromEuler(0, c.yaw, 0));
        EXPECT_EQ(found.size(), c.reaches ? 1u : 0u);
        if (c.reaches) {
            EXPECT_EQ(found[0], side);
        }
    }
}

TEST(PhysicsQueries, DisabledCollidersAreNeverReported) {
    PhysicsWorld world;
    ColliderHandle box = addBox(world, Vec3(0, 0, 5), Vec3(2));
    ColliderHandle onBody = addBox(world, Vec3(0, 0, 10), Vec3(2));
    world.attachCollider(onBody, addBody(world, Vec3(0, 0, 10), true));
    world.setColliderEnabled(box, false);
    world.setColliderEnabled(onBody, false);
    RaycastHit hit;
    EXPECT_FALSE(world.rayCast(Ray{Vec3(0), kForward}, hit));
    EXPECT_TRUE(world.overlapSphere(Vec3(0, 0, 7.5f), 5).empty());
    EXPECT_FALSE(world.sphereCast(Vec3(0), 0.5f, kForward, hit));
    // Only the farther box is switched back on, and the ray must reach it through the nearer one,
    // still disabled.
    world.setColliderEnabled(onBody, true);
    ASSERT_TRUE(world.rayCast(Ray{Vec3(0), kForward}, hit));
    EXPECT_EQ(hit.collider, onBody);
}

TEST(PhysicsQueries, HitRecordsNameTheBodyMoverAndUserData) {
    PhysicsWorld world;
    // A body made of two boxes side by side; the ray must name the one it hits.
    BodyHandle body = addBody(world, Vec3(0, 0, 5), true);
    ColliderHandle left = addBox(world, Vec3(0), Vec3(1));
    ColliderHandle right = addBox(world, Vec3(0), Vec3(1));
    world.setColliderUserData(left, 11);
    world.setColliderUserData(right, 22);
    // Offsets are relative to the body, which puts the boxes at x = -2 and 2, z = 5, and leaves a
    // gap at x = 0 for the ray toward the mover.
    world.attachCollider(left, body, Vec3(-2, 0, 0));
    world.attachCollider(right, body, Vec3(2, 0, 0));
    MoverDesc md;
    md.position = Vec3(0, -1, 10);
    md.layer = 8;
    md.userData = 33;
    MoverHandle mover = world.createMover(md);

    RaycastHit hit;
    ASSERT_TRUE(world.rayCast(Ray{Vec3(2, 0, 0), kForward}, hit));
    EXPECT_EQ(hit.collider, right);
    EXPECT_EQ(hit.body, body);
    EXPECT_EQ(hit.userData, 22u);
    EXPECT_FALSE(hit.mover.isSet());
    ASSERT_TRUE(world.rayCast(Ray{Vec3(-2, 0, 0), kForward}, hit));
    EXPECT_EQ(hit.collider, left);

    // Others' rays hit the mover's capsule on its layer.
    ASSERT_TRUE(world.rayCast(Ray{Vec3(0, 0, 0), kForward}, hit));
    EXPECT_EQ(hit.mover, mover);
    EXPECT_EQ(hit.collider, world.moverCollider(mover));
    EXPECT_EQ(hit.userData, 33u);
    EXPECT_NEAR(hit.distance, 9.5f, kTol);
    EXPECT_FALSE(world.rayCast(Ray{Vec3(0, 0, 0), kForward}, hit, 50, ~layerBit(8)));

    // Overlaps on a compound body report only the child that touches.
    EXPECT_EQ(world.overlapSphere(Vec3(2, 0, 5), 0.8f), (std::vector<ColliderHandle>{right}));
}

TEST(PhysicsQueries, SphereCastDistanceIsTravelOfTheCentre) {
    PhysicsWorld world;
    ColliderHandle wall = addBox(world, Vec3(0, 0, 10), Vec3(10, 10, 1));
    // The post's near side is at x = 0.8 - 0.1 = 0.7: the ray at 0 misses it, and a sphere of
    // radius 0.75 overlaps it by 0.05.
    ColliderHandle post = addBox(world, Vec3(0.8f, 0, 5), Vec3(0.2f, 10, 0.2f));
    RaycastHit hit;
    // The ray passes beside the post; a fat sphere clips it.
    ASSERT_TRUE(world.rayCast(Ray{Vec3(0), kForward}, hit));
    EXPECT_EQ(hit.collider, wall);
    ASSERT_TRUE(world.sphereCast(Vec3(0), 0.75f, kForward, hit));
    EXPECT_EQ(hit.collider, post);
    std::vector<RaycastHit> all = world.sphereCastAll(Vec3(0), 0.75f, kForward);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].collider, wall);
    EXPECT_NEAR(all[1].distance, 9.5f - 0.75f, kTol);
    EXPECT_NEAR(all[1].normal.z, -1.0f, 1e-2f);
    EXPECT_LT(all[0].distance, all[1].distance);
}

TEST(PhysicsQueries, MeshesAreHitOnTheirFrontFacesOnly) {
    PhysicsWorld world;
    const Vec3 quad[] = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
    // For the first triangle, cross(b - a, c - a) is cross((0, 0, 10), (10, 0, 10)) = (0, 100, 0),
    // which points up.
    const std::uint32_t tris[] = {0, 1, 2, 0, 2, 3};  // normal +y
    MeshHandle mesh = world.createMesh(quad, tris);
    ColliderDesc d;
    d.shape = ColliderShape::Mesh;
    d.mesh = mesh;
    d.position = Vec3(0, 1, 0);
    ColliderHandle ground = world.createCollider(d);
    RaycastHit hit;
    ASSERT_TRUE(world.rayCast(Ray{Vec3(1, 5, 1), -kUp}, hit));
    EXPECT_EQ(hit.collider, ground);
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    // From below, the ray meets the back of the quad and goes through.
    EXPECT_FALSE(world.rayCast(Ray{Vec3(1, -5, 1), kUp}, hit));
    EXPECT_NEAR(world.colliderBounds(ground).max().x, 5.0f, 1e-3f);

    // Destroying the handle keeps the data for the collider that uses it.
    EXPECT_TRUE(world.destroyMesh(mesh));
    EXPECT_FALSE(world.isAlive(mesh));
    EXPECT_TRUE(world.rayCast(Ray{Vec3(1, 5, 1), -kUp}, hit));
    // The collider made earlier still works, but the handle itself is dead and cannot make another
    // one.
    d.mesh = mesh;
    std::string error;
    EXPECT_FALSE(world.createCollider(d, &error).isSet());
    EXPECT_NE(error.find("mesh"), std::string::npos);
}

TEST(PhysicsQueries, GrowingASphereEveryFrameMovesItsReach) {
    PhysicsWorld world;
    ColliderHandle noise = addSphere(world, Vec3(0), 1.0f, 12, true);
    world.attachCollider(noise, addBody(world, Vec3(0), true, 1, false));
    ColliderHandle listener = addBox(world, Vec3(5, 0, 0), Vec3(1));
    // The radii grow and then shrink, so a reach that only ever expands would fail on the last
    // one.
    for (float r : {1.0f, 3.0f, 4.6f, 2.0f}) {
        SCOPED_TRACE(r);
        ASSERT_TRUE(world.setSphereRadius(noise, r));
        EXPECT_NEAR(world.colliderBounds(noise).extents.x, r, 1e-4f);
        // The query sphere around x = 5 begins at 4.5, so the noise sphere meets it from a radius
        // of 4.5 on: of the four only 4.6 does.
        bool reaches = r >= 4.5f;
        std::vector<ColliderHandle> heard = world.overlapSphere(Vec3(5, 0, 0), 0.5f);
        std::vector<ColliderHandle> expected = {listener};
        if (reaches) expected.insert(expected.begin(), noise);
        EXPECT_EQ(heard, expected);
        RaycastHit hit;
        ASSERT_TRUE(world.rayCast(Ray{Vec3(0, 0, 10), -kForward}, hit));
        // Fired back along z from 10, the ray meets the surface at 10 - r, for example 5.4 at
        // radius 4.6.
        EXPECT_NEAR(hit.distance, 10.0f - r, kTol);
    }
}

TEST(PhysicsQueries, DebugViewDescribesEveryColliderAndContact) {
    PhysicsWorld world;
    addGround(world);
    ColliderDesc capsule;
    capsule.shape = ColliderShape::Capsule;
    capsule.radius = 0.5f;
    capsule.height = 3.0f;
    capsule.axis = 0;
    capsule.center = Vec3(0, 1, 0);
    capsule.position = Vec3(5, 0, 0);
    capsule.rotation = fromEuler(0, 90, 0);
    capsule.scale = Vec3(2, 1, 1);  // stretches the length (x), not the radius
    ColliderHandle c = world.createCollider(capsule);
    ColliderHandle zone = addSphere(world, Vec3(0, 3, 0), 1.5f, 4, true);
    world.setColliderEnabled(zone, false);
    BodyHandle body = addBody(world, Vec3(0, 0.5f, 0), false);
    world.attachCollider(addBox(world, Vec3(0), Vec3(1)), body);
    // Contacts come out of a step, and the last check below needs one.
    world.step(0.02f);

    PhysicsDebugView view;
    world.debugView(view);
    // Ground, capsule, zone and box in creation order, with the disabled zone still listed.
    ASSERT_EQ(view.colliders.size(), 4u);
    const DebugCollider& d = view.colliders[1];
    EXPECT_EQ(d.collider, c);
    EXPECT_EQ(d.shape, ColliderShape::Capsule);
    // Height 3 scaled by 2 along the capsule's own x axis; the yaw turns the capsule but does not
    // change which scale applies.
    EXPECT_NEAR(d.height, 6.0f, 1e-4f);
    EXPECT_NEAR(d.radius, 0.5f, 1e-4f);
    EXPECT_NEAR(glm::length(d.position - Vec3(5, 1, 0)), 0.0f, 1e-4f);
    EXPECT_EQ(view.colliders[0].size, Vec3(100, 1, 100));
    EXPECT_TRUE(view.colliders[2].trigger);
    EXPECT_FALSE(view.colliders[2].enabled);
    EXPECT_EQ(view.colliders[2].layer, 4);
    EXPECT_FALSE(view.contacts.empty());  // the box resting on the ground
}

TEST(PhysicsQueries, BadArgumentsAreRefusedWithAReason) {
    PhysicsWorld world;
    std::string error;
    const Vec3 v[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const std::uint32_t outOfRange[] = {0, 1, 7};
    EXPECT_FALSE(world.createMesh(v, outOfRange, &error).isSet());
    // The message gives the place in the index list, 2, and its triangle; the value 7 is what
    // fails, as there are three vertices.
    EXPECT_NE(error.find("index 2 (triangle 0)"), std::string::npos) << error;
    const std::uint32_t partial[] = {0, 1};
    EXPECT_FALSE(world.createMesh(v, partial, &error).isSet());
    EXPECT_NE(error.find("whole number of triangles"), std::string::npos) << error;

    ColliderDesc d;
    d.layer = 32;
    EXPECT_FALSE(world.createCollider(d, &error).isSet());
    EXPECT_NE(error.find("layer 32"), std::string::npos) << error;
    // The bad layer is put right first, so the next refusal can only come from the radius.
    d.layer = 0;
    d.shape = ColliderShape::Sphere;
    d.radius = -1;
    EXPECT_FALSE(world.createCollider(d, &error).isSet());
    EXPECT_NE(error.find("radius"), std::string::npos) << error;
    BodyDesc b;
    b.mass = 0;
    EXPECT_FALSE(world.createBody(b, &error).isSet());
    EXPECT_NE(error.find("mass"), std::string::npos) << error;

    // A mesh cannot ride on a body; stale handles are refused.
    const std::uint32_t tri[] = {0, 2, 1};
    // Valid in itself, so the refusal to attach comes from the shape kind.
    ColliderDesc md;
    md.shape = ColliderShape::Mesh;
    md.mesh = world.createMesh(v, tri);
    ColliderHandle mesh = world.createCollider(md);
    BodyHandle body = addBody(world, Vec3(0), false);
    EXPECT_FALSE(world.attachCollider(mesh, body, Vec3(0), identityQuat(), &error));
    ColliderHandle gone = addBox(world, Vec3(0), Vec3(1));
    world.destroyCollider(gone);
    EXPECT_FALSE(world.setColliderEnabled(gone, true));
    EXPECT_FALSE(world.attachCollider(gone, body));
    EXPECT_FALSE(world.destroyCollider(gone));
    // A mover's collider belongs to the mover and cannot be destroyed on its own.
    EXPECT_FALSE(world.destroyCollider(world.moverCollider(world.createMover(MoverDesc{}))));
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
