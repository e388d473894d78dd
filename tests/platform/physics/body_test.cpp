// Rigid bodies: gravity, force modes, explosions, drag, sleep, kinematic
// driving, compounds and the ragdoll life cycle.

#include "physics_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Halvenmark::Fennick::Platform {
namespace {

using namespace Testing;

// Each test builds a PhysicsWorld of its own, adds bodies and attaches separately created
// colliders to them, then steps the world and compares velocities and poses with values worked out
// by hand. Where a speed is read matters: impulses and velocity changes show as soon as they are
// applied, while a Force or Acceleration shows only after the next step. Poses for kinematic
// bodies are set before each step, which carries the body there. Later tests build on this with
// resting contacts, compounds and joints, and end by destroying a body to see what happens to the
// parts tied to it.
constexpr float kDt = 0.02f;

TEST(PhysicsBodies, GravityIsPerWorldAndPerBody) {
    PhysicsWorld world;
    EXPECT_EQ(world.gravity(), Vec3(0, -9.81f, 0));
    BodyHandle falling = addBody(world, Vec3(0), false);
    BodyHandle floating = addBody(world, Vec3(5, 0, 0), false, 1, false);
    stepFor(world, 1.0f);
    EXPECT_NEAR(world.velocity(falling).y, -9.81f, 0.01f);
    EXPECT_EQ(world.velocity(floating), Vec3(0));

    // The falling body is stopped first so that its next second shows only the new gravity. The
    // floating one was still at rest and must pick up the world's current value, so both end at
    // -2.
    world.setGravity(Vec3(0, -2, 0));
    world.setUseGravity(floating, true);
    world.setVelocity(falling, Vec3(0));
    stepFor(world, 1.0f);
    EXPECT_NEAR(world.velocity(falling).y, -2.0f, 0.01f);
    EXPECT_NEAR(world.velocity(floating).y, -2.0f, 0.01f);
}

TEST(PhysicsBodies, ForceModesScaleByMassAndTime) {
    struct Case {
        ForceMode mode;
        float expectedSpeed;  // after one step, mass 2, push 10
    };
    // With mass 2, a push of 10 and a step of 0.02, the speeds are 0.1, 0.2, 5 and 10. Only Force
    // and Impulse divide by the mass, and only Force and Acceleration multiply by the step.
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2 * kDt},
        {ForceMode::Acceleration, 10.0f * kDt},
        {ForceMode::Impulse, 10.0f / 2},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        PhysicsWorld world;
        BodyHandle body = addBody(world, Vec3(0), false, 2.0f, false);
        world.attachCollider(addSphere(world, Vec3(0), 0.5f), body);
        world.addForce(body, Vec3(10, 0, 0), c.mode);
        world.step(kDt);
        EXPECT_NEAR(world.velocity(body).x, c.expectedSpeed, 1e-4f);
        // A force lasts one step only.
        world.step(kDt);
        // A force that carried over would double the first case to 0.2 here. The other modes must
        // keep the speed they gave.
        EXPECT_NEAR(world.velocity(body).x, c.expectedSpeed, 1e-4f);
    }
    // Off the centre the push also spins the body; kinematic bodies ignore pushes.
    PhysicsWorld world;
    BodyHandle body = addBody(world, Vec3(0), false, 1.0f, false);
    world.attachCollider(addBox(world, Vec3(0), Vec3(1)), body);
    // The arguments are the push, then the world point where it acts. An impulse of 1 on mass 1
    // gives speed 1 without a step.
    world.addForceAtPosition(body, Vec3(0, 0, 1), Vec3(1, 0, 0), ForceMode::Impulse);
    EXPECT_NEAR(world.velocity(body).z, 1.0f, 1e-4f);
    EXPECT_LT(world.angularVelocity(body).y, -0.1f);  // +z pushed at +x turns about -y
    BodyHandle kinematic = addBody(world, Vec3(5, 0, 0), true);
    world.addForce(kinematic, Vec3(100, 0, 0), ForceMode::VelocityChange);
    world.step(kDt);
    EXPECT_EQ(world.bodyPosition(kinematic), Vec3(5, 0, 0));
}

// force 100 (as a velocity change) from the origin within radius 10.
TEST(PhysicsBodies, ExplosionFallsOffLinearlyWithDistance) {
    struct Case {
        Vec3 position;
        float upwards;
        Vec3 expected;
    };
    // Falloff uses the true distance, 5 of 10, which leaves 50; only the direction comes from the
    // lowered centre. Split over two equal axes that is about 35.4 each. Measuring from the
    // lowered centre, 7.07 away, would give about 20.7.
    const float s = 100.0f * (1 - 5.0f / 10.0f) / std::sqrt(2.0f);
    const Case cases[] = {
        {{2, 0, 0}, 0, {80, 0, 0}},
        {{0, 0, -5}, 0, {0, 0, -50}},
        {{9, 0, 0}, 0, {10, 0, 0}},
        {{10.5f, 0, 0}, 0, {0, 0, 0}},   // outside the radius
        {{0, 0, 0}, 0, {0, 100, 0}},     // at the centre: straight up
        {{5, 0, 0}, 5, {s, s, 0}},       // apparent centre 5 below: thrown at 45 degrees
        {{0, 0, 0}, 2, {0, 100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.z << " up " << c.upwards);
        PhysicsWorld world;
        BodyHandle body = addBody(world, c.position, false, 3.0f, false);
        // The call succeeds for a body outside the radius too, so its result does not tell whether
        // anything was pushed. Mass 3 must not show in the speeds, since the mode is a velocity
        // change.
        ASSERT_TRUE(world.addExplosionForce(body, 100, Vec3(0), 10, c.upwards, ForceMode::VelocityChange));
        Vec3 v = world.velocity(body);
        EXPECT_NEAR(v.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-3f);
    }
    // With no radius there is no falloff.
    PhysicsWorld world;
    BodyHandle far = addBody(world, Vec3(50, 0, 0), false, 1.0f, false);
    world.addExplosionForce(far, 10, Vec3(0), 0, 0, ForceMode::VelocityChange);
    EXPECT_NEAR(world.velocity(far).x, 10.0f, 1e-4f);
}

TEST(PhysicsBodies, DragSlowsByTheDocumentedFactor) {
    PhysicsWorld world;
    BodyHandle body = addBody(world, Vec3(0), false, 1.0f, false);
    world.setDrag(body, 2.0f, 0.0f);
    world.setVelocity(body, Vec3(10, 0, 0));
    world.step(0.1f);
    // The factor is 1 / (1 + drag * dt), so 10 becomes 8.333. Multiplying by 1 - drag * dt would
    // give 8, and exponential decay 8.187; the tolerance tells them apart.
    EXPECT_NEAR(world.velocity(body).x, 10.0f / (1 + 2.0f * 0.1f), 1e-4f);
}

TEST(PhysicsBodies, SleepWakeAndRest) {
    PhysicsWorld world;
    addGround(world);
    BodyHandle body = addBody(world, Vec3(0, 0.5f, 0), false);
    world.attachCollider(addBox(world, Vec3(0), Vec3(1)), body);
    stepFor(world, 4.0f);
    EXPECT_TRUE(world.isSleeping(body));  // came to rest on its own
    world.wakeUp(body);
    EXPECT_FALSE(world.isSleeping(body));
    world.sleep(body);
    EXPECT_TRUE(world.isSleeping(body));
    // The push itself has to wake the body. In one step it then rises by nearly 5 * 0.02 = 0.1,
    // clear of the 0.55 checked below.
    world.addForce(body, Vec3(0, 5, 0), ForceMode::VelocityChange);
    EXPECT_FALSE(world.isSleeping(body));
    world.step(kDt);
    EXPECT_GT(world.bodyPosition(body).y, 0.55f);
}

TEST(PhysicsBodies, KinematicBodiesFollowPosesAndPushDynamicOnes) {
    PhysicsWorld world;
    world.setGravity(Vec3(0));
    BodyHandle pusher = addBody(world, Vec3(-3, 0, 0), true);
    world.attachCollider(addBox(world, Vec3(0), Vec3(1)), pusher);
    BodyHandle ball = addBody(world, Vec3(0, 0, 0), false);
    world.attachCollider(addSphere(world, Vec3(0), 0.5f), ball);
    // The box's front face starts at -2.5 and meets the ball's near side, at -0.5, after 40 steps.
    // The last 10 steps push the ball along.
    for (int i = 1; i <= 50; ++i) {
        world.setBodyPose(pusher, Vec3(-3 + 0.05f * i, 0, 0), identityQuat());
        world.step(kDt);
        EXPECT_NEAR(world.bodyPosition(pusher).x, -3 + 0.05f * i, 1e-5f);  // gravity or contacts never move it
    }
    // A kinematic body's velocity comes from its change of pose over the step: 0.05 / 0.02 = 2.5.
    EXPECT_NEAR(world.velocity(pusher).x, 0.05f / kDt, 1e-3f);
    EXPECT_GT(world.bodyPosition(ball).x, 0.05f);
}

TEST(PhysicsBodies, CompoundBodyRestsOnItsLowestCollider) {
    PhysicsWorld world;
    addGround(world);
    BodyHandle body = addBody(world, Vec3(0, 3, 0), false);
    ColliderHandle top = addBox(world, Vec3(0), Vec3(1));
    ColliderHandle foot = addSphere(world, Vec3(0), 0.5f);
    world.attachCollider(top, body, Vec3(0, 1, 0));
    world.attachCollider(foot, body, Vec3(0, -1, 0));
    // A trigger on the body rides along without holding it up.
    ColliderHandle sensor = addSphere(world, Vec3(0), 2.0f, 0, true);
    world.attachCollider(sensor, body);
    EXPECT_EQ(world.bodyColliders(body).size(), 3u);
    stepFor(world, 3.0f);
    // The foot reaches 1.5 below the body, so the body rests at about y = 1.5. If the sensor of
    // radius 2 were solid, it would hold the body at 2 and leave the foot 0.5 above the ground.
    EXPECT_NEAR(world.colliderBounds(foot).min().y, 0.0f, 0.03f);
    EXPECT_NEAR(world.colliderPosition(top).y, world.bodyPosition(body).y + 1, 1e-3f);
    EXPECT_NEAR(world.colliderBounds(sensor).center.y, world.bodyPosition(body).y, 1e-3f);
    // A world pose for an attached collider becomes its offset from the body.
    world.setColliderPose(sensor, world.bodyPosition(body) + Vec3(0, 3, 0), identityQuat());
    EXPECT_NEAR(world.colliderPosition(sensor).y, world.bodyPosition(body).y + 3, 1e-3f);

    // Removing the body leaves its colliders where they are, as static geometry.
    Vec3 topAt = world.colliderPosition(top);
    world.destroyBody(body);
    EXPECT_FALSE(world.attachedBody(top).isSet());
    EXPECT_NEAR(glm::length(world.colliderPosition(top) - topAt), 0.0f, 1e-4f);
    stepFor(world, 1.0f);
    EXPECT_NEAR(glm::length(world.colliderPosition(top) - topAt), 0.0f, 1e-4f);
    RaycastHit hit;
    // Triggers must be ignored here: the sensor was moved to 2 above the top box and still spans
    // the ray's path, so it would be met first.
    ASSERT_TRUE(world.rayCast(Ray{topAt + Vec3(0, 5, 0), -kUp}, hit, 10, kAllLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider, top);
}

// A three-bone chain: animated (kinematic) while standing, then let go.
TEST(PhysicsBodies, RagdollFallsWhenReleasedAndComesToRest) {
    PhysicsWorld world;
    addGround(world);
    auto bone = [&](const Vec3& at) {
        BodyHandle b = addBody(world, at, true);
        ColliderDesc d;
        d.shape = ColliderShape::Capsule;
        d.radius = 0.15f;
        d.height = 0.8f;
        world.attachCollider(world.createCollider(d), b);
        return b;
    };
    // The bones stand 0.9 apart, and the anchors at 0.95 and 1.85 are world points midway between
    // neighbours.
    BodyHandle legs = bone(Vec3(0, 0.5f, 0));
    BodyHandle spine = bone(Vec3(0, 1.4f, 0));
    BodyHandle head = bone(Vec3(0, 2.3f, 0));
    JointDesc j;
    j.kind = JointKind::ConeTwist;
    j.bodyA = legs;
    j.bodyB = spine;
    j.anchor = Vec3(0, 0.95f, 0);
    ASSERT_TRUE(world.createJoint(j).isSet());
    // The description is reused, so a field not set again keeps its value from the first joint.
    j.kind = JointKind::Hinge;
    j.bodyA = spine;
    j.bodyB = head;
    j.anchor = Vec3(0, 1.85f, 0);
    j.axis = kRight;
    JointHandle neck = world.createJoint(j);
    ASSERT_TRUE(neck.isSet());

    // Animated: the caller's poses hold even against gravity.
    for (int i = 0; i < 50; ++i) {
        // All three bones get the same sway, so the joints are never pulled apart while the poses
        // are driven.
        float sway = 0.2f * std::sin(0.1f * static_cast<float>(i));
        world.setBodyPose(legs, Vec3(sway, 0.5f, 0), identityQuat());
        world.setBodyPose(spine, Vec3(sway, 1.4f, 0), identityQuat());
        world.setBodyPose(head, Vec3(sway, 2.3f, 0), identityQuat());
        world.step(kDt);
    }
    EXPECT_NEAR(world.bodyPosition(head).y, 2.3f, 1e-5f);

    // Released with a shove, it collapses onto the ground and settles.
    for (BodyHandle b : {legs, spine, head}) world.setKinematic(b, false);
    // The shove must follow the release, because kinematic bodies ignore pushes. It tips a chain
    // that would otherwise start out balanced upright.
    world.addForce(head, Vec3(3, 0, 0), ForceMode::VelocityChange);
    stepFor(world, 8.0f);
    for (BodyHandle b : {legs, spine, head}) {
        EXPECT_FALSE(world.isKinematic(b));
        EXPECT_LT(glm::length(world.velocity(b)), 0.05f);
        // A capsule lying on the ground has its centre one radius up, at 0.15, so 0.1 leaves a
        // little room for contact depth.
        EXPECT_GT(world.bodyPosition(b).y, 0.1f);  // on the ground, not through it
    }
    EXPECT_LT(world.bodyPosition(head).y, 0.6f);
    // The joints held the chain together.
    EXPECT_LT(glm::length(world.bodyPosition(head) - world.bodyPosition(spine)), 1.0f);
    // Each centre is 0.45 from the shared anchor, so a joint that holds keeps neighbours within
    // 0.9 however they fold; the rest is slack for the solver.
    EXPECT_LT(glm::length(world.bodyPosition(spine) - world.bodyPosition(legs)), 1.0f);

    world.destroyBody(spine);
    EXPECT_FALSE(world.isAlive(neck));  // a body's joints go with it
}

TEST(PhysicsBodies, JointsNeedTwoBodies) {
    PhysicsWorld world;
    BodyHandle a = addBody(world, Vec3(0), false);
    JointDesc j;
    // The body is alive, so the refusal can only come from using it at both ends, and the message
    // has to say so.
    j.bodyA = a;
    j.bodyB = a;
    std::string error;
    EXPECT_FALSE(world.createJoint(j, &error).isSet());
    EXPECT_NE(error.find("two different"), std::string::npos);
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
