// Rays and sphere casts against boxes, spheres and capsules are solved in
// closed form; here they must agree with Bullet's own casts on the same
// shapes: turned boxes, scaled and tilted capsules, rays from all sides.

#include "physics_fixture.hpp"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace Halvenmark::Fennick::Platform {
namespace {

using namespace Testing;

struct Shape {
    const char* name;
    ColliderDesc desc;
    std::unique_ptr<btCollisionShape> bullet;
};

// Distance of a world point from the shape's surface (negative inside), exactly.
float surfaceDistance(const Shape& s, const Vec3& p) {
    const Vec3 local = glm::inverse(s.desc.rotation) * p;
    switch (s.desc.shape) {
        case ColliderShape::Box: {
            const Vec3 half = s.desc.size * 0.5f, q = glm::abs(local) - half;
            return glm::length(glm::max(q, Vec3(0))) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f);
        }
        case ColliderShape::Sphere: return glm::length(p) - s.desc.radius * 2;
        default: {
            const float half = s.desc.height / 2 - s.desc.radius;
            const Vec3 q(std::clamp(local.x, -half, half), 0, 0);
            return glm::distance(local, q) - s.desc.radius;
        }
    }
}

std::vector<Shape> shapes() {
    std::vector<Shape> out;
    auto add = [&](const char* name, ColliderDesc d, std::unique_ptr<btCollisionShape> s) {
        out.push_back({name, d, std::move(s)});
    };
    ColliderDesc box;
    box.shape = ColliderShape::Box;
    box.size = Vec3(2, 1, 3);
    box.rotation = fromEuler(20, 35, -10);
    // Bullet rounds a box's edges by its margin; queries see the box as it is sized.
    auto sharp = std::make_unique<btBoxShape>(btVector3(1, 0.5f, 1.5f));
    sharp->setMargin(1e-4f);
    add("turned box", box, std::move(sharp));
    ColliderDesc sphere;
    sphere.shape = ColliderShape::Sphere;
    sphere.radius = 0.8f;
    sphere.scale = Vec3(1, 2, 1);  // the largest axis scales the radius
    add("scaled sphere", sphere, std::make_unique<btSphereShape>(1.6f));
    ColliderDesc capsule;
    capsule.shape = ColliderShape::Capsule;
    capsule.radius = 0.4f;
    capsule.height = 3;
    capsule.axis = 0;
    capsule.rotation = fromEuler(0, 0, 30);
    add("tilted capsule", capsule, std::make_unique<btCapsuleShapeX>(0.4f, 2.2f));
    return out;
}

struct Reference {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btCollisionObject object;
    Reference(btCollisionShape* shape, const Quat& q) {
        object.setCollisionShape(shape);
        object.setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(0, 0, 0)));
        world.addCollisionObject(&object);
    }
    ~Reference() { world.removeCollisionObject(&object); }
};

TEST(ClosedFormQueries, RaysAndSphereCastsAgreeWithBullet) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(-1, 1);
    for (Shape& s : shapes()) {
        SCOPED_TRACE(s.name);
        PhysicsWorld world;
        ASSERT_TRUE(world.createCollider(s.desc).isSet());
        Reference ref(s.bullet.get(), s.desc.rotation);
        int hits = 0, disagreements = 0, casts = 0;
        for (int i = 0; i < 400; ++i) {
            // From a shell around the shape toward a point near its middle.
            const Vec3 from = normalizeSafe(Vec3(unit(rng), unit(rng), unit(rng))) * 6.0f;
            const Vec3 dir = normalizeSafe(Vec3(unit(rng), unit(rng), unit(rng)) * 1.5f - from);
            const btVector3 a(from.x, from.y, from.z), b(a + btVector3(dir.x, dir.y, dir.z) * 12);
            btCollisionWorld::ClosestRayResultCallback cb(a, b);
            cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            ref.world.rayTest(a, b, cb);
            RaycastHit hit;
            const bool ours = world.rayCast(Ray{from, dir}, hit, 12);
            if (ours != cb.hasHit()) {
                ++disagreements;  // grazing rays may fall either way
                continue;
            }
            if (!ours) continue;
            ++hits;
            // On the surface, where the ray first meets it; Bullet's iterative cast agrees to millimetres.
            EXPECT_NEAR(surfaceDistance(s, hit.point), 0, 1e-4f) << i;
            for (float f : {0.25f, 0.5f, 0.75f, 0.99f}) EXPECT_GT(surfaceDistance(s, from + dir * hit.distance * f), 0) << i;
            EXPECT_NEAR(hit.distance, cb.m_closestHitFraction * 12, 2e-2f) << i;
            // The normal is the surface's: stepping along it leaves the shape.
            EXPECT_NEAR(surfaceDistance(s, hit.point + hit.normal * 1e-2f), 1e-2f, 2e-3f) << i;

            // A sphere cast along the same line.
            const float r = 0.3f;
            btSphereShape ball(r);
            btTransform t0 = btTransform::getIdentity(), t1 = btTransform::getIdentity();
            t0.setOrigin(a);
            t1.setOrigin(b);
            btCollisionWorld::ClosestConvexResultCallback sweep(a, b);
            ref.world.convexSweepTest(&ball, t0, t1, sweep);
            const bool castHit = world.sphereCast(from, r, dir, hit, 12);
            if (castHit != sweep.hasHit()) {
                ++disagreements;
                continue;
            }
            if (!castHit) continue;
            ++casts;
            // The ball touches the surface at the hit point, and nowhere sooner.
            EXPECT_NEAR(surfaceDistance(s, hit.point), 0, 1e-4f) << i;
            EXPECT_NEAR(surfaceDistance(s, from + dir * hit.distance), r, 2e-3f) << i;
            for (float f : {0.5f, 0.9f, 0.99f}) EXPECT_GT(surfaceDistance(s, from + dir * hit.distance * f), r) << i;
            EXPECT_NEAR(hit.distance, sweep.m_closestHitFraction * 12, 2e-2f) << i;
        }
        EXPECT_GT(hits, 100);
        EXPECT_GT(casts, 100);
        EXPECT_LE(disagreements, 8);
    }
}

// The closed forms keep the rules: a cast that starts inside passes over the shape.
TEST(ClosedFormQueries, StartingInsideOrTouchingFollowsTheRules) {
    PhysicsWorld world;
    ColliderHandle box = addBox(world, Vec3(0), Vec3(2), 0, false, fromEuler(0, 45, 0));
    addSphere(world, Vec3(0, 0, 10), 1);
    RaycastHit hit;
    for (const Vec3& start : {Vec3(0), Vec3(0.9f, 0, 0), Vec3(0, 0.99f, 0)}) {
        ASSERT_TRUE(world.sphereCast(start, 0.2f, kForward, hit, 50)) << start.x;
        EXPECT_NE(hit.collider, box) << "a sphere cast from inside passes over the box";
        ASSERT_TRUE(world.rayCast(Ray{start, kForward}, hit, 50));
        EXPECT_NE(hit.collider, box);
    }
    // A sphere resting on the top face: moving down meets it at once, moving up not at all.
    ASSERT_TRUE(world.sphereCast(Vec3(0, 1.5f, 0), 0.5f, -kUp, hit, 5));
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.distance, 0, 1e-3f);
    EXPECT_FALSE(world.sphereCast(Vec3(0, 1.5f, 0), 0.5f, kUp, hit, 5));
    EXPECT_TRUE(world.checkSphere(Vec3(0, 1.5f, 0), 0.5f));
    EXPECT_FALSE(world.checkSphere(Vec3(0, 1.52f, 0), 0.5f));
    EXPECT_TRUE(world.checkSphere(Vec3(1.4f, 0, 0), 0.5f)) << "the turned box's corner reaches out";
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
