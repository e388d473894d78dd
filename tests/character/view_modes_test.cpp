// View modes: the switch sequences with their animation flags and layer
// weights, the switch timeouts, lowering the weapon first, the crouched
// capsule across first person, the top-down variants, and the body and
// upper-body turns.

#include "character_fixture.hpp"

#include "character/view_modes.hpp"

#include <vector>

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;
using P::KeyCode;

namespace {

// Drives a spawned Controller with key presses and direct calls, then reads back its camera mode,
// animator flags and layers, capsule and yaw. A Mode holds the expected state, and expectMode
// compares the controller with it. Switch tests step past the timeout before a press that has to
// count, because an early one is refused. The table-driven tests call freshSoldier before each
// spawn and despawn the soldier at the end, so no case inherits the mode or limits of the one
// before.
struct Mode {
    CameraType type;
    bool likeThirdPerson;  // top-down played like third person
};

// Exactly one of the three flags, and (after a switch) the layers of the mode.
void expectMode(Controller& c, const Mode& m, bool switched = true) {
    EXPECT_EQ(c.TypeOfCamera, m.type);
    EXPECT_EQ(c.tdModeLikeTp, m.likeThirdPerson);
    P::AnimationController& a = *c.anim;
    // The flags follow type alone. Top-down played like third person has type ThirdPerson, so it
    // expects TPS set and TDS clear, and only tdModeLikeTp tells it from plain third person.
    EXPECT_EQ(a.getBool("TPS"), m.type == CameraType::ThirdPerson);
    EXPECT_EQ(a.getBool("FPS"), m.type == CameraType::FirstPerson);
    EXPECT_EQ(a.getBool("TDS"), m.type == CameraType::TopDown);
    // A caller passes false when no other mode is active. The key then brings no switch that would
    // set the layers, so only the mode and the flags are compared.
    if (!switched) return;
    const bool weapon = c.WeaponManager->hasAnyWeapon;
    switch (m.type) {
        case CameraType::FirstPerson:
            EXPECT_EQ(a.layerWeight(1), 1);
            EXPECT_EQ(a.layerWeight(2), 0);
            EXPECT_EQ(a.layerWeight(3), 0);
            EXPECT_EQ(c.currentAnimatorLayer, 1);
            break;
        case CameraType::TopDown:
            EXPECT_EQ(a.layerWeight(1), 0);
            EXPECT_EQ(a.layerWeight(2), 1);
            EXPECT_EQ(a.layerWeight(3), 0);
            EXPECT_EQ(c.currentAnimatorLayer, 2);
            break;
        case CameraType::ThirdPerson:
            EXPECT_EQ(a.layerWeight(1), 0);
            // Layer 2 stays the current layer in third person even without a weapon; only its
            // weight drops to 0. A test that read the weight alone could not tell which layer is
            // current.
            EXPECT_EQ(a.layerWeight(2), weapon ? 1 : 0);
            EXPECT_EQ(c.currentAnimatorLayer, 2);
            break;
    }
}

TEST_F(CharacterTest, SwitchSequencesVisitTheActiveModes) {
    const Mode tp{CameraType::ThirdPerson, false}, fp{CameraType::FirstPerson, false},
        td{CameraType::TopDown, false}, tdLikeTp{CameraType::ThirdPerson, true};
    // Each row sets the camera parameters before the spawn and lists the mode expected after each
    // V. In the third row alwaysTDAim and lockCamera are both false, so the top-down stop becomes
    // tdLikeTp. The press after it keeps the type ThirdPerson and changes only tdModeLikeTp from
    // true to false.
    const struct {
        const char* what;
        bool activeFP, activeTD, alwaysTDAim, lockCamera, weapon;
        std::vector<Mode> after;  // the mode after each press
    } cases[] = {
        {"all modes, aiming top-down", true, true, true, false, false, {fp, td, tp, fp, td}},
        {"all modes, locked top-down, with a weapon", true, true, false, true, true, {fp, td, tp}},
        {"top-down played like third person", true, true, false, false, false, {fp, tdLikeTp, tp, fp}},
        {"no first person", false, true, true, false, false, {td, tp, td}},
        {"no top-down", true, false, true, false, true, {fp, tp, fp}},
        {"third person only", false, false, true, false, false, {tp, tp}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        freshSoldier();
        Controller* c = spawn(P::Vec3(0), [&](Controller& t) {
            t.CameraParameters.activeFP = k.activeFP;
            t.CameraParameters.activeTD = k.activeTD;
            t.CameraParameters.alwaysTDAim = k.alwaysTDAim;
            t.CameraParameters.lockCamera = k.lockCamera;
        });
        ASSERT_TRUE(c);
        if (k.weapon) giveWeapon(*c);
        step(60);  // past the one-second switch timeout
        for (std::size_t i = 0; i < k.after.size(); ++i) {
            SCOPED_TRACE(i);
            tap(KeyCode::V);
            expectMode(*c, k.after[i], k.activeFP || k.activeTD);
            // 62 frames is just over a second at 60 frames a second, so the next press is
            // accepted. With a shorter wait it would be refused and every later row entry would be
            // off by one.
            step(62);
        }
        despawn(c);
    }
}

TEST_F(CharacterTest, SwitchRequestsAreRateLimited) {
    Controller* c = spawn();
    ASSERT_TRUE(c);
    step(60);
    tap(KeyCode::V);
    EXPECT_EQ(c->TypeOfCamera, CameraType::FirstPerson);
    step(20);
    tap(KeyCode::V);
    EXPECT_EQ(c->TypeOfCamera, CameraType::FirstPerson) << "twice within a second switches once";
    // 20 + 45 = 65 frames since the accepted press, but only 45 since the refused one. The switch
    // to top-down therefore also shows that a refused press does not start the second again.
    step(45);
    tap(KeyCode::V);
    EXPECT_EQ(c->TypeOfCamera, CameraType::TopDown);

    // The rig's request needs only half a second.
    step(20);
    c->ChangeCameraType(CameraType::ThirdPerson);
    EXPECT_EQ(c->TypeOfCamera, CameraType::TopDown);
    // The request after 20 frames is refused and the one after 20 + 12 = 32 is accepted, on either
    // side of the 30 frames that make half a second. Here too the refused request must not restart
    // the wait.
    step(12);
    c->ChangeCameraType(CameraType::ThirdPerson);
    EXPECT_EQ(c->TypeOfCamera, CameraType::ThirdPerson);
    EXPECT_FLOAT_EQ(c->changeCameraTypeTimeout, 0);

    // Nothing while paused, jumping or with the hands still moving.
    step(70);
    // The 70 frames before this clear the rate limit, so a refusal here can only come from the
    // pause or the hands. The check for ThirdPerson after the second tap covers both presses,
    // since either one taking effect would have changed the mode.
    c->isPause = true;
    tap(KeyCode::V);
    c->isPause = false;
    WeaponController* weapon = giveWeapon(*c);
    weapon->setHandsPositionsAim = false;
    tap(KeyCode::V);
    EXPECT_EQ(c->TypeOfCamera, CameraType::ThirdPerson);
    weapon->setHandsPositionsAim = true;
    // Accepted with no further waiting, which shows that the two refused presses left the timeout
    // alone.
    tap(KeyCode::V);
    EXPECT_EQ(c->TypeOfCamera, CameraType::FirstPerson);
}

TEST_F(CharacterTest, SwitchingToLockedTopDownWhileAimingLowersTheWeaponFirst) {
    Controller* c = spawn(P::Vec3(0), [](Controller& t) {
        // Without first person, V goes straight from third person to top-down and back, so one
        // press reaches the locked view.
        t.CameraParameters.activeFP = false;
        t.CameraParameters.lockCamera = true;
    });
    ASSERT_TRUE(c);
    WeaponController* weapon = giveWeapon(*c);
    weapon->isAimEnabled = true;
    step(60);
    tap(KeyCode::V);
    EXPECT_FALSE(weapon->isAimEnabled) << "the weapon leaves aiming";
    EXPECT_EQ(c->TypeOfCamera, CameraType::TopDown) << "hands already down: the switch follows at once";

    // While the hands are still moving the switch waits for them.
    step(70);
    tap(KeyCode::V);
    // The rest of the test waits for a switch to top-down, so it has to begin in third person;
    // otherwise the later checks would say nothing.
    ASSERT_EQ(c->TypeOfCamera, CameraType::ThirdPerson);
    // Hands still gliding (the weapon's own frame is held still so they stay so).
    weapon->setEnabled(false);
    weapon->setHandsPositionsAim = false;
    // Started directly because V is refused while setHandsPositionsAim is false, as
    // SwitchRequestsAreRateLimited checks, so the key could not reach this wait. Ten frames
    // without a change show the routine is holding, and a single frame after the flag returns is
    // enough to finish it.
    c->startRoutine("ChangeCameraTimeout", c->ChangeCameraTimeout(CameraType::TopDown));
    step(10);
    EXPECT_EQ(c->TypeOfCamera, CameraType::ThirdPerson);
    weapon->setHandsPositionsAim = true;
    weapon->setEnabled(true);
    step();
    EXPECT_EQ(c->TypeOfCamera, CameraType::TopDown);
    expectMode(*c, {CameraType::TopDown, false});
}

TEST_F(CharacterTest, FirstPersonLiftsTheCrouchedCapsuleAtOnceAndLeavingLowersIt) {
    Controller* c = spawn(P::Vec3(0), [](Controller& t) { t.CameraParameters.activeTD = false; });
    ASSERT_TRUE(c);
    step(60);
    tap(KeyCode::C);
    ASSERT_TRUE(c->isCrouch);
    EXPECT_FLOAT_EQ(c->CharacterController->center.y, 0.51f) << "third-person crouching keeps the capsule";
    // The key is held for a single step, so the checks see the frame of the switch itself. This
    // matters on the way back, where canViewTarget is false at first and true again two frames
    // later.
    hold(KeyCode::V);
    step();
    EXPECT_EQ(c->TypeOfCamera, CameraType::FirstPerson);
    // The centre rises by 0.5, from 0.51 to 1.01, and must come down by the same amount on
    // leaving. isCrouch stays true throughout, so the height depends on the view as well as on the
    // crouch.
    EXPECT_FLOAT_EQ(c->CharacterController->center.y, 1.01f);
    release(KeyCode::V);
    step(70);
    hold(KeyCode::V);
    step();
    EXPECT_EQ(c->TypeOfCamera, CameraType::ThirdPerson);
    EXPECT_FLOAT_EQ(c->CharacterController->center.y, 0.51f);
    EXPECT_TRUE(c->isCrouch);
    EXPECT_FALSE(c->CameraController->canViewTarget) << "leaving first person glides the lens";
    release(KeyCode::V);
    step(2);
    EXPECT_TRUE(c->CameraController->canViewTarget) << "0.01 s later";
}

TEST_F(CharacterTest, KeyOCyclesTheTopDownVariants) {
    Controller* c = spawn(P::Vec3(0), [](Controller& t) {
        t.TypeOfCamera = CameraType::TopDown;
        t.CameraParameters.alwaysTDAim = false;
        t.CameraParameters.lockCamera = false;
    });
    ASSERT_TRUE(c);
    // A reference, so each row below reads the live parameters after its key press and not a copy
    // from the spawn.
    const CharacterHelper::CameraParameters& cp = c->CameraParameters;
    EXPECT_EQ(c->TypeOfCamera, CameraType::ThirdPerson) << "top-down wished, played like third person";
    EXPECT_TRUE(c->tdModeLikeTp);
    const struct {
        CameraType type;
        bool likeTp, alwaysAim, locked, cursor;
    } cycle[] = {
        {CameraType::TopDown, false, true, false, false},      // always aiming
        {CameraType::TopDown, false, true, true, false},       // locked, facing the stick
        {CameraType::TopDown, false, true, true, true},        // locked, facing the cursor
        {CameraType::ThirdPerson, true, false, false, true},   // played like third person
        {CameraType::TopDown, false, true, false, true},       // always aiming again
    };
    // The presses follow one another without the one-second wait V needs. The fifth press brings
    // back always-aiming but not the first row exactly: lookAtCursor became true on the third
    // press and stays true.
    for (const auto& s : cycle) {
        tap(KeyCode::O);
        EXPECT_EQ(c->TypeOfCamera, s.type);
        EXPECT_EQ(c->tdModeLikeTp, s.likeTp);
        EXPECT_EQ(cp.alwaysTDAim, s.alwaysAim);
        EXPECT_EQ(cp.lockCamera, s.locked);
        EXPECT_EQ(cp.lookAtCursor, s.cursor);
    }
    // In plain third person the key does nothing.
    freshSoldier();
    despawn(c);
    c = spawn();
    tap(KeyCode::O);
    EXPECT_EQ(c->TypeOfCamera, CameraType::ThirdPerson);
    EXPECT_FALSE(c->tdModeLikeTp);
}

// ---- Body turns -----------------------------------------------------------------------------

TEST_F(CharacterTest, FirstPersonBodyTurnsWhenTheUpperBodyLeadsByMoreThanFifty) {
    // The body takes up only what exceeds 50 degrees: a lead of 70 turns it by 70 - 50 = 20, -70
    // by -20, and 40 not at all. The last row has the same lead in third person, where the body
    // stays put.
    const struct {
        CameraType mode;
        float lead;
        float turn;
    } cases[] = {{CameraType::FirstPerson, 70, 20},  {CameraType::FirstPerson, -70, -20},
                 {CameraType::FirstPerson, 40, 0},   {CameraType::ThirdPerson, 70, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.lead);
        freshSoldier();
        Controller* c = spawn(P::Vec3(0), [&](Controller& t) {
            t.TypeOfCamera = k.mode;
            t.CharacterOffset.yRotationOffset = 5;
        });
        ASSERT_TRUE(c);
        c->transform().setRotation(P::fromEuler(0, 30, 0));
        P::Transform& top = *c->BodyObjects.TopBody;
        // The 5 is yRotationOffset, which does not count towards the lead. For the first row the
        // upper body stands at 30 + 70 + 5 = 105 degrees, and the body is expected to go from 30
        // to 50.
        top.setRotation(P::fromEuler(0, 30 + k.lead + 5, 0));
        c->BodyRotate();
        EXPECT_NEAR(P::deltaAngle(30, c->transform().eulerAngles().y), k.turn, 1e-3f);
        EXPECT_NEAR(c->BodyLocalEulerAngles.y, P::wrap180(top.localEulerAngles().y), 1e-4f);
        despawn(c);
    }
}

TEST_F(CharacterTest, UpperBodyTurnsTowardTheAimPointWithinItsLimits) {
    const struct {
        bool aimingWeapon;
        float turn;  // upper-body yaw reached, the target being 90 degrees right
    } cases[] = {{true, 60}, {false, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.aimingWeapon);
        freshSoldier();
        Controller* c = spawn();
        ASSERT_TRUE(c);
        stopRig(*c);
        if (k.aimingWeapon) {
            giveWeapon(*c);
            c->anim->setBool("Aim", true);
        }
        P::SceneObject* target = scene->createObject("Aim Point");
        for (int i = 0; i < 300; ++i) {
            step();
            // The target is placed again each frame from the body's own right axis, so it stays 90
            // degrees to the side even if the body turns, and level with DirectionObject, so the
            // pitch limits are not reached. BodyLookAt comes after the step, so its result is what
            // the checks read.
            target->transform().setPosition(c->DirectionObject->position() + c->transform().right() * 5.0f);
            c->BodyLookAt(target->transform());
        }
        const float yaw = P::deltaAngle(c->transform().eulerAngles().y, c->BodyObjects.TopBody->eulerAngles().y);
        EXPECT_NEAR(yaw, k.turn, 1.0f);
        // The 90 degrees asked for are cut to the limit of 60. Without an aiming weapon both
        // limits are 0, which holds the upper body straight however far the target is to the side.
        EXPECT_NEAR(c->bodyRotationUpLimit_y, k.aimingWeapon ? 60 : 0, 0.5f);
        EXPECT_NEAR(c->bodyRotationDownLimit_y, k.aimingWeapon ? -60 : 0, 0.5f);
        if (k.aimingWeapon) {
            EXPECT_FALSE(c->bodyLimit) << "level aim stays within the pitch limits";
        }
        scene->destroy(target);
        despawn(c);
    }
}

TEST_F(CharacterTest, MovingInFirstPersonTurnsTheBodyTowardTheRig) {
    Controller* c = spawn(P::Vec3(0), [](Controller& t) { t.TypeOfCamera = CameraType::FirstPerson; });
    ASSERT_TRUE(c);
    P::Transform& rig = detachedRig(*c);
    rig.setRotation(P::fromEuler(0, 90, 0));
    step(30);
    EXPECT_NEAR(yawOf(c->transform()), 0, 1e-3f) << "standing still keeps the body";
    hold(KeyCode::W);
    // Two seconds with W held let the body come round to the rig's 90 degrees. The key stays down,
    // so the ten frames measured below are walked with the turn already finished.
    step(120);
    EXPECT_NEAR(yawOf(c->transform()), 90, 1.0f);
    EXPECT_EQ(c->CurrentRotation, c->transform().rotation());
    // Walking follows the body: forward is now +x.
    const P::Vec3 before = c->transform().position();
    step(10);
    const P::Vec3 moved = c->transform().position() - before;
    // Half a unit in ten frames is 3 units a second at 60 frames a second, while the sideways
    // drift may be at most a tenth of that distance.
    EXPECT_GT(moved.x, 0.5f);
    EXPECT_NEAR(moved.z, 0, 0.05f);
}

}  // namespace
