// Crouching (the first-person capsule shift, the head-room check, the toggle
// timeout) and the noise sphere enemies hear.

#include "character_fixture.hpp"

#include <initializer_list>

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;
using P::KeyCode;

namespace {

// Drives a spawned character with key presses and counted frames, then reads crouch state, capsule
// centre, animator flags and noise radius straight from its controller. This helper is handed to
// spawn by the tests that need the first-person mode. Because crouching starts a one-second wait,
// the crouch tests spend frames between toggles on purpose. The noise tests run a fresh character
// per case, since the radius is a blend that carries over from frame to frame.
void firstPerson(Controller& c) { c.TypeOfCamera = CameraType::FirstPerson; }

TEST_F(CharacterTest, FirstPersonCrouchShiftsTheCapsuleOverAFewFramesAndNeedsHeadRoomToStand) {
    Controller* c = spawn(P::Vec3(0), firstPerson);
    ASSERT_TRUE(c);
    P::CapsuleMover& capsule = *c->CharacterController;
    ASSERT_FLOAT_EQ(capsule.center.y, 0.51f);

    tap(KeyCode::C);
    EXPECT_TRUE(c->isCrouch);
    EXPECT_FLOAT_EQ(c->defaultCharacterCenter, 1.01f);
    EXPECT_GT(capsule.center.y, 0.51f);
    EXPECT_LT(capsule.center.y, 1.01f) << "not at once";
    step(20);
    EXPECT_FLOAT_EQ(capsule.center.y, 1.01f);
    // The centre rose by 0.5 in local space (0.51 to 1.01), so with the capsule's bottom still on
    // the floor the origin ends 0.5 lower.
    EXPECT_NEAR(c->transform().position().y, -0.5f, 0.02f) << "the capsule stays on the floor, the body sinks";

    // Head room: ceiling - 1 - floor below 1.5 x the head height keeps the character down.
    P::SceneObject* ceiling = box("Low Ceiling", {0, 3, 0}, {6, 1, 6});  // underside at 2.5
    // Outlasts the one-second toggle wait, so the refusal below can only come from the ceiling.
    step(60);
    // By the rule above, an underside at 2.5 over a floor at 0 leaves 1.5, which refuses any head
    // height above 1.
    tap(KeyCode::C);
    EXPECT_TRUE(c->isCrouch);
    EXPECT_TRUE(c->anim->getBool("Crouch"));
    EXPECT_FLOAT_EQ(capsule.center.y, 1.01f);

    scene->destroy(ceiling);
    step(60);
    tap(KeyCode::C);
    EXPECT_FALSE(c->isCrouch);
    EXPECT_FALSE(c->anim->getBool("Crouch"));
    step(20);
    EXPECT_FLOAT_EQ(capsule.center.y, 0.51f);
}

TEST_F(CharacterTest, CrouchToggleIsIgnoredForOneSecondAfterCrouching) {
    Controller* c = spawn();
    ASSERT_TRUE(c);
    tap(KeyCode::C);
    ASSERT_TRUE(c->isCrouch);
    // False means the wait is still running; it turns true once the toggle is accepted again.
    EXPECT_FALSE(c->crouchTimeOut);
    step(28);  // half a second after crouching
    tap(KeyCode::C);
    EXPECT_TRUE(c->isCrouch);
    // 28 and 30 frames make 58, just under a second, so the frames run by tap itself have to
    // complete it.
    step(30);
    EXPECT_TRUE(c->crouchTimeOut);
    tap(KeyCode::C);
    EXPECT_FALSE(c->isCrouch);
}

TEST_F(CharacterTest, SprintAndCrouchExcludeEachOther) {
    Controller* c = spawn();
    ASSERT_TRUE(c);
    tap(KeyCode::C);
    ASSERT_TRUE(c->isCrouch);
    // The project sprints while the key is held: sprinting stands the character up.
    hold(KeyCode::LeftShift);
    step();
    EXPECT_TRUE(c->isSprint);
    EXPECT_FALSE(c->isCrouch);
    EXPECT_FALSE(c->anim->getBool("Crouch"));
    step(70);
    // Crouching ends sprinting for the frame it happens in; the held key sprints again after.
    hold(KeyCode::C);
    // A held key and a single step stop on the one frame where crouching wins over the held sprint
    // key.
    step();
    EXPECT_TRUE(c->isCrouch);
    EXPECT_FALSE(c->isSprint);
    EXPECT_FALSE(c->anim->getBool("Sprint"));
    release(KeyCode::C);
    step();
    EXPECT_TRUE(c->isSprint);
    EXPECT_FALSE(c->isCrouch);
}

TEST_F(CharacterTest, NoiseRadiusBlendsTowardTheTargetOfTheMovementState) {
    const struct {
        const char* what;
        std::initializer_list<KeyCode> keys;
        bool crouch, grass;
        float Controller::*target;
        float factor;
    } cases[] = {
        {"idle", {}, false, false, &Controller::IdleNoise, 1},
        {"crouched idle", {}, true, false, &Controller::CrouchIdleNoise, 1},
        {"walking", {KeyCode::W}, false, false, &Controller::MovementNoise, 1},
        {"walking in grass", {KeyCode::W}, false, true, &Controller::MovementNoise, 0.5f},
        {"crouched walking", {KeyCode::W}, true, false, &Controller::CrouchMovementNoise, 1},
        {"sprinting", {KeyCode::W, KeyCode::LeftShift}, false, false, &Controller::SprintMovementNoise, 1},
        {"sprinting in grass", {KeyCode::W, KeyCode::LeftShift}, false, true, &Controller::SprintMovementNoise, 0.5f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Controller* c = spawn(P::Vec3(0), firstPerson);
        ASSERT_TRUE(c);
        if (k.crouch) tap(KeyCode::C);
        c->inGrass = k.grass;
        for (KeyCode key : k.keys) hold(key);
        step();
        const float target = (*c).*k.target * k.factor;
        // Each frame closes kDt * 5, or 1/12, of the remaining gap. The 120 frames after this loop
        // leave about 3e-5 of it, well inside the tolerance.
        for (int i = 0; i < 5; ++i) {
            const float before = c->noiseRadius;
            step();
            ASSERT_FLOAT_EQ(c->noiseRadius, P::lerp(before, target, kDt * 5)) << "frame " << i;
        }
        step(120);
        EXPECT_NEAR(c->noiseRadius, target, 1e-3f);
        EXPECT_NEAR(c->noiseCollider->radius, c->noiseRadius, 1e-3f) << "the sphere follows a frame behind";
        for (KeyCode key : k.keys) release(key);
        despawn(c);
    }
}

TEST_F(CharacterTest, NoiseRadiusHoldsWhileAnAttackPlaysOnAWeaponLayer) {
    for (int layer : {1, 2}) {
        SCOPED_TRACE(layer);
        Controller* c = spawn(P::Vec3(0), firstPerson);
        ASSERT_TRUE(c);
        hold(KeyCode::W);
        step(10);
        ASSERT_TRUE(c->anim->crossFade("Attack", 0, layer));
        step();
        const float held = c->noiseRadius;
        // Sprinting would normally move the target, so an unchanged radius shows that the blend is
        // suspended.
        hold(KeyCode::LeftShift);
        step(10);
        // Had the attack already ended, the comparison below would prove nothing.
        ASSERT_TRUE(c->anim->currentState(layer).is("Attack"));
        EXPECT_FLOAT_EQ(c->noiseRadius, held);
        release(KeyCode::W);
        release(KeyCode::LeftShift);
        despawn(c);
    }
}

}  // namespace
