// The capsule mover: ground, walls, steps, slopes, triggers and direct writes.

#include "physics_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Halvenmark::Fennick::Platform {
namespace {

using namespace Testing;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kSkin = 0.08f;

struct MoverScene {
    PhysicsWorld world;
    MoverHandle mover;

    explicit MoverScene(const Vec3& start = Vec3(0, kSkin, 0)) {
        addGround(world);
        MoverDesc d;
        d.position = start;
        d.center = Vec3(0, 1, 0);
        d.height = 2;
        d.radius = 0.4f;
        d.skinWidth = kSkin;
        d.slopeLimit = 45;
        d.stepOffset = 0.3f;
        mover = world.createMover(d);
    }
    // A walking frame the way a character moves: sideways, then gravity.
    void walk(const Vec3& velocity, int frames) {
        for (int i = 0; i < frames; ++i) {
            world.move(mover, Vec3(velocity.x, 0, velocity.z) * kDt, kDt);
            world.move(mover, Vec3(0, -9.81f, 0) * kDt, kDt);
        }
    }
    Vec3 position() const { return world.moverPosition(mover); }
};

TEST(CapsuleMover, StandsGroundedOnTheFloor) {
    MoverScene s(Vec3(0, 1.0f, 0));  // starts in the air
    for (int i = 0; i < 30; ++i) s.world.move(s.mover, Vec3(0, -9.81f * kDt, 0), kDt);
    EXPECT_TRUE(s.world.isGrounded(s.mover));
    EXPECT_EQ(s.world.moverFlags(s.mover), MoverBelow);
    EXPECT_NEAR(s.position().y, kSkin, 0.01f);  // kept a skin width above the floor
    // A sideways move leaves the floor flag to the step probe, which lands again.
    std::uint8_t flags = s.world.move(s.mover, Vec3(0.1f, 0, 0), kDt);
    EXPECT_TRUE(flags & MoverBelow);
    EXPECT_NEAR(s.position().x, 0.1f, 1e-4f);
    EXPECT_NEAR(s.position().y, kSkin, 0.01f);
    EXPECT_NEAR(s.world.moverVelocity(s.mover).x, 0.1f / kDt, 1e-2f);
    // Too small a move does nothing.
    EXPECT_EQ(s.world.move(s.mover, Vec3(0.0005f, 0, 0), kDt), 0);
    EXPECT_NEAR(s.position().x, 0.1f, 1e-4f);
}

TEST(CapsuleMover, SlidesAlongAWall) {
    MoverScene s;
    addBox(s.world, Vec3(2, 1, 0), Vec3(1, 2, 20));  // wall face at x = 1.5
    s.walk(Vec3(3, 0, 3), 60);
    EXPECT_LE(s.position().x, 1.5f - 0.4f - kSkin + 1e-3f);
    EXPECT_GT(s.position().x, 1.5f - 0.4f - kSkin - 0.02f);
    // Against the wall the whole forward part of the motion goes on.
    EXPECT_GT(s.position().z, 2.9f);
    EXPECT_TRUE(s.world.isGrounded(s.mover));
    std::uint8_t flags = s.world.move(s.mover, Vec3(0.05f, 0, 0.05f), kDt);
    EXPECT_TRUE(flags & MoverSides);
}

TEST(CapsuleMover, ClimbsStepsUpToTheStepOffset) {
    struct Case {
        float height;
        bool climbs;
    };
    for (const Case& c : {Case{0.1f, true}, Case{0.25f, true}, Case{0.45f, false}, Case{1.0f, false}}) {
        SCOPED_TRACE(c.height);
        MoverScene s;
        addBox(s.world, Vec3(5, c.height / 2, 0), Vec3(6, c.height, 10));  // riser at x = 2
        s.walk(Vec3(3, 0, 0), 90);
        if (c.climbs) {
            EXPECT_NEAR(s.position().y, c.height + kSkin, 0.02f);
            EXPECT_GT(s.position().x, 3.0f);
        } else {
            EXPECT_NEAR(s.position().y, kSkin, 0.02f);
            EXPECT_LT(s.position().x, 2.0f - 0.4f);
        }
        EXPECT_TRUE(s.world.isGrounded(s.mover));
    }
}

// Ramps rising along +x from x = 1.
TEST(CapsuleMover, WalksUpSlopesOnlyWithinTheSlopeLimit) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (const Case& c : {Case{20, true}, Case{35, true}, Case{55, false}, Case{70, false}}) {
        SCOPED_TRACE(c.degrees);
        MoverScene s;
        float length = 10;
        // A thin slab pivoted at its lower edge (x = 1, y = 0).
        Quat tilt = angleAxis(c.degrees, kForward);
        Vec3 centre = Vec3(1, 0, 0) + tilt * Vec3(length / 2, -0.05f, 0);
        addBox(s.world, centre, Vec3(length, 0.1f, 10), 0, false, tilt);
        s.walk(Vec3(2, 0, 0), 180);
        if (c.climbs) {
            EXPECT_GT(s.position().y, 1.0f);
            EXPECT_TRUE(s.world.isGrounded(s.mover));
        } else {
            EXPECT_LT(s.position().y, 0.2f);
            EXPECT_LT(s.position().x, 1.2f);
        }
    }
}

TEST(CapsuleMover, PassesThroughTriggersAndReportsThem) {
    MoverScene s;
    ColliderHandle zone = addBox(s.world, Vec3(3, 1, 0), Vec3(2, 2, 2), 0, true);
    bool entered = false;
    for (int i = 0; i < 60; ++i) {
        s.walk(Vec3(3, 0, 0), 1);
        s.world.step(kDt);
        for (const ContactEvent& e : s.world.contactEvents())
            if (e.kind == ContactKind::TriggerEnter && e.a == s.world.moverCollider(s.mover) && e.b == zone) entered = true;
    }
    EXPECT_NEAR(s.position().x, 3.0f, 0.01f);
    EXPECT_TRUE(entered);
}

TEST(CapsuleMover, HitsCeilingsAboveAndFollowsDirectWrites) {
    MoverScene s;
    addBox(s.world, Vec3(0, 3, 0), Vec3(4, 0.5f, 4));  // underside at y = 2.75
    std::uint8_t flags = s.world.move(s.mover, Vec3(0, 2, 0), kDt);
    EXPECT_EQ(flags, MoverAbove);
    EXPECT_NEAR(s.position().y + 2 + kSkin, 2.75f, 0.01f);

    // A direct write is not swept: the mover appears inside the wall.
    ColliderHandle wall = addBox(s.world, Vec3(10, 1, 0), Vec3(2, 2, 2));
    s.world.setMoverPosition(s.mover, Vec3(10, 0, 0));
    EXPECT_EQ(s.position(), Vec3(10, 0, 0));
    std::vector<ColliderHandle> inside = s.world.overlapSphere(Vec3(10, 1, 0), 0.1f);
    EXPECT_EQ(inside, (std::vector<ColliderHandle>{s.world.moverCollider(s.mover), wall}));
}

TEST(CapsuleMover, CollisionMaskAndBadSettings) {
    MoverScene s;
    addBox(s.world, Vec3(2, 1, 0), Vec3(1, 2, 4), 9);  // on a layer the mask leaves out
    s.world.setMoverCollisionMask(s.mover, ~layerBit(9));
    s.walk(Vec3(3, 0, 0), 60);
    EXPECT_NEAR(s.position().x, 3.0f, 0.01f);

    std::string error;
    MoverDesc d;
    d.radius = 0;
    EXPECT_FALSE(s.world.createMover(d, &error).isSet());
    EXPECT_NE(error.find("radius"), std::string::npos);
    EXPECT_FALSE(s.world.setMoverSettings(s.mover, -1, 45, 0.3f, 0));
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
