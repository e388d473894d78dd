// Foot placement: a foot over a step reaches it by half the remaining gap
// per pass, what is no ground (a trigger volume, a weapon) leaves the goal as
// it was, nothing under the feet leaves the animated pose, and the weight
// lets go in the air and takes hold again on landing.

#include "character_fixture.hpp"

#include <algorithm>
#include <cmath>

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;

namespace {

constexpr float kLedge = 0.2f;  // height of the floor's edge beside the spawn

// The soldier standing at the edge of the floor, its left foot out over a
// floor 0.2 lower (the movement capsule rests on the edge).
class FeetIK : public CharacterTest {
protected:
    Controller* atTheEdge() {
        scene->destroy(scene->find("Floor"));
        box("High Floor", {19.95f, -0.5f, 0}, {40, 1, 40});
        box("Low Floor", {-20, -0.5f - kLedge, 0}, {40, 1, 40});
        Controller* c = spawn({2, 0, 0});  // on the high floor, then over to the edge
        if (!c) return nullptr;
        c->transform().setPosition({0, 0, 0});
        step();
        return c;
    }
    P::Vec3 foot(Controller& c, P::HumanBone bone) { return c.anim->boneTransform(bone)->position(); }
    // A block on the low floor under the left foot, `height` tall.
    P::SceneObject* underLeftFoot(Controller& c, float height) {
        const P::Vec3 left = foot(c, P::HumanBone::LeftFoot);
        return box("Block", {left.x, -kLedge + height / 2, left.z}, {0.12f, height, 0.4f});
    }
};

TEST_F(FeetIK, AFootOverAStepReachesItHalfTheRemainingGapPerPass) {
    Controller* c = atTheEdge();
    ASSERT_TRUE(c);
    const IKHelper::FeetIKVariables& v = c->IKVariables;
    ASSERT_NEAR(c->transform().position().y, 0, 0.02f) << "resting on the edge";
    EXPECT_NEAR(v.LeftFootIKPosition.y, -kLedge, 1e-3f);
    EXPECT_NEAR(v.RightFootIKPosition.y, 0, 1e-3f);
    float gap = kLedge / 2;  // the first pass already went halfway
    for (int pass = 0; pass < 4; ++pass) {
        EXPECT_NEAR(v.LastLeftFootPosition, -kLedge + gap, 0.01f) << "pass " << pass;
        gap /= 2;
        step();
    }
    step(20);
    EXPECT_NEAR(v.LastLeftFootPosition, -kLedge, 0.01f);
    EXPECT_NEAR(v.LastRightFootPosition, 0, 0.01f);
    // Level ground: the rotation goal is the character's own.
    EXPECT_LT(P::angleBetween(v.LeftFootIKRotation, c->transform().rotation()), 0.5f);
}

// Trigger volumes (grass, pickups) are nothing to stand on, and neither is a
// weapon (nor a character or an enemy): the foot keeps the goal it had.
TEST_F(FeetIK, WhatIsNoGroundKeepsThePreviousGoal) {
    const struct Case {
        const char* what;
        float height;
        bool trigger, weapon;
    } cases[] = {{"trigger volume", 0.5f, true, false}, {"weapon", 0.1f, false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Controller* c = atTheEdge();
        ASSERT_TRUE(c);
        step(20);
        ASSERT_NEAR(c->IKVariables.LastLeftFootPosition, -kLedge, 0.01f);
        P::SceneObject* block = underLeftFoot(*c, k.height);
        if (k.trigger) block->getComponent<P::BoxCollider>()->setTrigger(true);
        if (k.weapon) block->addComponent<WeaponController>();
        step(20);
        EXPECT_NEAR(c->IKVariables.LeftFootIKPosition.y, -kLedge, 1e-3f);
        EXPECT_NEAR(c->IKVariables.LastLeftFootPosition, -kLedge, 0.01f);
        despawn(c);
        scene->destroy(block);
        scene->destroy(scene->find("High Floor"));
        scene->destroy(scene->find("Low Floor"));
        box("Floor", {0, -0.5f, 0}, {40, 1, 40});
        step();
        freshSoldier();
    }
}

// With nothing within reach under the feet (2.65 units from the probe start)
// there is no goal and the offsets stay as they were.
TEST_F(FeetIK, NothingUnderTheFeetSetsNoGoal) {
    Controller* c = spawn();
    ASSERT_TRUE(c);
    const float before = c->IKVariables.LastRightFootPosition;
    c->transform().setPosition({100, 0, 0});  // beyond the floor's end
    step();
    EXPECT_EQ(c->IKVariables.RightFootIKPosition, P::Vec3(0));
    EXPECT_EQ(c->IKVariables.LeftFootIKPosition, P::Vec3(0));
    EXPECT_FLOAT_EQ(c->IKVariables.LastRightFootPosition, before);
}

// The feet let go while airborne and hold again right after landing.
TEST_F(FeetIK, TheWeightFadesOutInTheAirAndIsFullOnLanding) {
    Controller* c = spawn();
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->SmoothIKSwitch, 1);
    tap(P::KeyCode::Space);
    float lowest = 1;
    bool airborne = false, landed = false;
    for (int i = 0; i < 180 && !landed; ++i) {
        step();
        airborne = airborne || c->isJump;
        if (c->isJump) lowest = std::min(lowest, c->SmoothIKSwitch);
        landed = airborne && !c->isJump;
    }
    ASSERT_TRUE(landed);
    EXPECT_LT(lowest, 0.1f);
    step();
    EXPECT_FLOAT_EQ(c->SmoothIKSwitch, 1);
}

}  // namespace
