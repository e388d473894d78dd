// The weapon in the hands: pulled back from walls (and only from walls), the
// crouch grip following the crouch state, the first-person sway within the
// weight's limits and settling back, and fingers closed on the grip without
// adding up from frame to frame.

#include "weapon_fixture.hpp"

#include <algorithm>
#include <cmath>

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;
using P::KeyCode;
using Stance = IKHelper::IkDebugMode;
using Type = WeaponsHelper::TypeOfAttack;

namespace {

class PlacementTest : public WeaponTest {
protected:
    bool handsSettled() const {
        const WeaponController* w = weapon();
        return w->setHandsPositionsAim && w->setHandsPositionsObjectDetection && w->setHandsPositionsCrouch;
    }
    // Steps until every hand transition has finished (at most `limit` frames).
    bool settle(int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            if (handsSettled()) return true;
            step();
        }
        return handsSettled();
    }
    P::Transform& probe() const { return *c->ColliderToObjectsDetection; }
    // A wall across the probe, `ahead` units in front of its centre.
    P::SceneObject* wallAtProbe(float ahead = 0, P::Vec3 size = P::Vec3(1.2f, 1.2f, 0.3f), int layer = 0) {
        P::SceneObject* o = box("Wall", probe().position() + probe().forward() * ahead, size, layer);
        o->transform().setRotation(probe().rotation());
        return o;
    }
};

// ---- Wall check -----------------------------------------------------------------------------

TEST_F(PlacementTest, OnlySolidObstaclesPullTheWeaponBack) {
    const struct Case {
        const char* what;
        const char* layer;
        bool trigger, blocks;
    } cases[] = {{"a wall", "Default", false, true},
                 {"a wall on the grass layer", "Grass", false, false},
                 {"a wall on the smoke layer", "Smoke", false, false},
                 {"a trigger volume (a pickup, an exit)", "Default", true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(armed({{"rifle"}}));
        ASSERT_TRUE(waitTaken());
        ASSERT_TRUE(settle());
        WeaponController& w = *weapon();
        ASSERT_TRUE(w.CanUseWallIK);
        P::SceneObject* wall = wallAtProbe(0, P::Vec3(1.2f, 1.2f, 0.3f), P::layerFromName(k.layer));
        if (k.trigger) wall->getComponent<P::BoxCollider>()->setTrigger(true);
        step(3);
        EXPECT_EQ(w.DetectObject, k.blocks);
        if (k.blocks) {
            ASSERT_TRUE(settle());
            EXPECT_EQ(w.handsStance, Stance::Wall);
            EXPECT_TRUE(c->anim->getBool("CanWalkWithWeapon")) << "the finished transition lets the holder walk";
            // The way clears: both weapon layers go back to idle and the hands come forward.
            scene->destroy(wall);
            step(2);
            EXPECT_FALSE(w.DetectObject);
            EXPECT_TRUE(c->anim->isPlaying(WeaponsHelper::kHandsLayer, "Idle"));
            EXPECT_TRUE(c->anim->isPlaying(WeaponsHelper::kWeaponLayer, "Idle"));
            ASSERT_TRUE(settle());
            EXPECT_EQ(w.handsStance, Stance::Norm);
        } else {
            scene->destroy(wall);
        }
        despawn(c);
        freshSoldier();
    }
}

TEST_F(PlacementTest, HandHeldWeaponsProbeTwiceAsFarAsGuns) {
    for (Type type : {Type::Bullets, Type::Melee}) {
        SCOPED_TRACE(static_cast<int>(type));
        ASSERT_TRUE(armed({{"rifle"}}));
        ASSERT_TRUE(waitTaken());
        weapon()->Attacks[0].AttackType = type;
        step(2);  // the probe moves to the right hand's target for a melee weapon
        ASSERT_TRUE(settle());
        // A thin wall 0.15 in front of the probe's centre: within 0.2, beyond 0.1.
        wallAtProbe(0.16f, P::Vec3(1.2f, 1.2f, 0.02f));
        step(3);
        EXPECT_EQ(weapon()->DetectObject, type == Type::Melee);
        despawn(c);
        freshSoldier();
    }
}

// ---- Crouch grip ----------------------------------------------------------------------------

// The grip follows the crouch state even when the state changes again while
// the hands are still moving (the change is made once they are free).
TEST_F(PlacementTest, CrouchGripFollowsTheCrouchState) {
    ASSERT_TRUE(armed({{"rifle"}}));
    ASSERT_TRUE(waitTaken());
    ASSERT_TRUE(settle());
    WeaponController& w = *weapon();
    tap(KeyCode::C);
    ASSERT_TRUE(c->isCrouch);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(w.ActiveCrouchHands);
    EXPECT_EQ(w.handsStance, Stance::Crouch);

    // Changes faster than the crouch key allows, while the hands still move.
    const struct {
        const char* what;
        int changes;
    } cases[] = {{"stand up and crouch again at once", 2}, {"stand up, crouch and stand up again", 3}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (int i = 0; i < k.changes; ++i) {
            if (c->isCrouch) {
                c->DeactivateCrouch();
            } else {
                c->ActivateCrouch();
            }
            step();
            if (i == 0) {
                EXPECT_FALSE(handsSettled()) << "the next change comes while the hands move";
            }
        }
        const bool crouching = k.changes % 2 == 0;
        ASSERT_EQ(c->isCrouch, crouching);
        ASSERT_TRUE(settle());
        step(2);
        ASSERT_TRUE(settle());
        EXPECT_EQ(w.ActiveCrouchHands, crouching);
        EXPECT_EQ(w.handsStance, crouching ? Stance::Crouch : Stance::Norm);
    }
}

// An instant crouch grip reports completion after one second, the second time as well.
TEST_F(PlacementTest, EveryInstantCrouchGripTakesASecond) {
    ASSERT_TRUE(armed({{"rifle"}}));
    ASSERT_TRUE(waitTaken());
    ASSERT_TRUE(settle());
    WeaponController& w = *weapon();
    for (bool crouch : {true, false, true}) {
        SCOPED_TRACE(crouch);
        w.setCrouchHandsFirstly = true;
        if (crouch) {
            c->ActivateCrouch();
        } else {
            c->DeactivateCrouch();
        }
        ASSERT_FALSE(w.setHandsPositionsCrouch);
        int frames = 0;
        while (!w.setHandsPositionsCrouch && frames < 200) {
            step();
            ++frames;
        }
        EXPECT_NEAR(frames, 60, 2);
        EXPECT_FALSE(w.setCrouchHandsFirstly) << "instant mode is used once";
        EXPECT_FLOAT_EQ(w.crouchTimer, 0);
    }
}

TEST_F(PlacementTest, CrouchingInFirstPersonOrWhileAimingKeepsTheGrip) {
    for (bool aiming : {false, true}) {
        SCOPED_TRACE(aiming ? "aiming in third person" : "first person");
        ASSERT_TRUE(aiming ? armed({{"rifle"}}) : armed({{"rifle"}}, firstPerson));
        ASSERT_TRUE(waitTaken());
        ASSERT_TRUE(settle());
        if (aiming) {
            tap(KeyCode::Mouse1);
            ASSERT_TRUE(weapon()->isAimEnabled);
            ASSERT_TRUE(settle());
        }
        const Stance before = weapon()->handsStance;
        tap(KeyCode::C);
        ASSERT_TRUE(c->isCrouch);
        step(60);
        EXPECT_FALSE(weapon()->ActiveCrouchHands);
        EXPECT_EQ(weapon()->handsStance, before);
        despawn(c);
        freshSoldier();
    }
}

// ---- First-person sway --------------------------------------------------------------------------

TEST_F(PlacementTest, SwayFollowsTheLookWithinTheWeightsLimitAndSettles) {
    const struct Case {
        const char* weapon;
        float limit, speed;
    } cases[] = {{"pistol", 6, 9}, {"rifle", 7, 7}, {"minigun", 9, 6}};
    float lastShare = 1;  // the share of the limit reached after a few frames, per weight
    for (const Case& k : cases) {
        SCOPED_TRACE(k.weapon);
        ASSERT_TRUE(armed({{k.weapon}}, firstPerson));
        ASSERT_TRUE(waitTaken());
        ASSERT_TRUE(settle());
        step(5);
        WeaponController& w = *weapon();
        ASSERT_TRUE(w.firstTake) << "the rest pose is captured";
        const P::Vec2 rest = w.RightHandPositions.startHandRotation;
        const P::Vec2 leftRest = w.LeftHandPositions.currentHandRotation;
        runtime.input().setAxis("Mouse X", 40);
        float most = 0, early = 0;
        for (int f = 0; f < 60; ++f) {
            step();
            const float off = std::abs(w.RightHandPositions.currentHandRotation.x - rest.x);
            most = std::max(most, off);
            if (f == 2) early = off;
            if (f > 0) {  // the look of this frame reaches the sway from the next one
                EXPECT_NEAR(P::wrap180(w.IkObjects.RightObject->localEulerAngles().x),
                            w.RightHandPositions.currentHandRotation.x, 1e-2f)
                    << "frame " << f;
            }
        }
        EXPECT_NEAR(most, k.limit, 0.2f);
        EXPECT_LE(most, k.limit + 1e-3f);
        EXPECT_LT(early / k.limit, lastShare) << "heavier weapons follow more slowly";
        lastShare = early / k.limit;
        EXPECT_EQ(w.LeftHandPositions.currentHandRotation, leftRest) << "the left hand is pinned to the right one";

        runtime.input().setAxis("Mouse X", 0);
        step(120);
        EXPECT_NEAR(w.RightHandPositions.currentHandRotation.x, rest.x, 0.1f) << "settles back on the rest pose";
        despawn(c);
        freshSoldier();
    }
}

// A rest pose near 180 degrees: the offset is folded before it is limited, so
// a small look to one side never swings the hand the long way round.
TEST_F(PlacementTest, SwayNearHalfATurnMovesTheShortWay) {
    ASSERT_TRUE(armed({{"pistol"}}, firstPerson));
    ASSERT_TRUE(waitTaken());
    ASSERT_TRUE(settle());
    P::SceneObject* handle = scene->createObject("Handle");
    handle->transform().setLocalEulerAngles({0, 178, 0});
    IKHelper::HandsPositions hands;
    bool taken = false;
    WeaponsHelper::SetHand(hands, handle->transform(), taken);
    ASSERT_TRUE(taken);
    ASSERT_NEAR(hands.startHandRotation.y, 178, 1e-3f);
    for (float look : {5.0f, 50.0f}) {
        SCOPED_TRACE(look);
        c->CameraController->mouseDelta = P::Vec2(0, look);
        for (int i = 0; i < 30; ++i) WeaponsHelper::CalculateHandPosition(hands, handle->transform(), *weapon(), 6, 0.3f, 9);
        EXPECT_GT(hands.currentHandRotation.y, 178.5f);
        EXPECT_LE(hands.currentHandRotation.y, 184 + 1e-3f);
        EXPECT_LE(hands.desiredHandRotation.y, 184 + 1e-3f);
    }
}

// ---- Fingers and missing parts -------------------------------------------------------------------

// The fingers close by the slot's angles from this frame's animated pose every
// frame, so they hold still; during a reload they open.
TEST_F(PlacementTest, FingersCloseOnTheGripWithoutAddingUp) {
    ASSERT_TRUE(armed({{"rifle"}}, firstPerson));
    ASSERT_TRUE(waitTaken());
    ASSERT_TRUE(settle());
    P::AnimationInstance& inst = *c->anim->instance();
    const int index = inst.humanBone(P::HumanBone::RightIndexProximal);
    ASSERT_GE(index, 0);
    const P::Quat bind = inst.skeleton().bindPose().rotations[static_cast<std::size_t>(index)];
    P::Transform& finger = *c->anim->boneTransform(P::HumanBone::RightIndexProximal);
    const P::Quat first = finger.localRotation();
    EXPECT_NEAR(P::angleBetween(first, bind), weapon()->WeaponInfos[1].FingersRightX, 1);
    step(30);
    EXPECT_LT(P::angleBetween(finger.localRotation(), first), 0.1f);

    weapon()->Attacks[0].curAmmo = 1;
    tap(KeyCode::R);
    step(20);
    ASSERT_TRUE(weapon()->isReloadEnabled);
    EXPECT_LT(P::angleBetween(finger.localRotation(), bind), 1);
}

TEST_F(PlacementTest, MissingHandTargetsAreSkippedWithAWarning) {
    ASSERT_TRUE(armed({{"rifle"}}, firstPerson));
    ASSERT_TRUE(waitTaken());
    ASSERT_TRUE(settle());
    WeaponController& w = *weapon();
    scene->destroy(&w.IkObjects.RightObject->object());
    step();
    w.firstTake = false;  // asks for a new rest pose
    runtime.input().setAxis("Mouse X", 5);
    step(30);
    runtime.input().setAxis("Mouse X", 0);
    EXPECT_FALSE(w.firstTake);
    EXPECT_TRUE(logged("(Weapon) <color=yellow>Missing component</color> [Hand targets]; the weapon does not sway.",
                       P::LogLevel::Warning));
}

}  // namespace
