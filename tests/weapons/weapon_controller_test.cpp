// The weapon controller: rate of fire at several frame rates, fire-mode and
// attack cycling and the starting fire mode, the minigun barrel, dry fire,
// raising the weapon for an attack and lowering it again, and a weapon
// without a holder.

#include "weapon_fixture.hpp"

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;
using P::KeyCode;
using Type = WeaponsHelper::TypeOfAttack;

namespace {

using WeaponControllerTest = WeaponTest;

// Shots are found by watching the magazine go down, frame by frame. A shot can only fall on a
// frame boundary, so the gap may exceed the rate by up to one frame but never undercut it: at 144
// frames per second, 0.1 s is 14.4 frames, so a shot is due on the 15th.
TEST_F(WeaponControllerTest, AutomaticFireHoldsItsRateAtEveryFrameRate) {
    ASSERT_TRUE(armed({{"rifle"}}, firstPerson));
    ASSERT_TRUE(waitTaken());
    tap(KeyCode::X);  // automatic mode
    WeaponsHelper::Attack& a = attack();
    ASSERT_TRUE(a.automatic());
    // Switching the fire mode must also have put that mode's rate into the attack, since the
    // bounds below are built from it.
    ASSERT_FLOAT_EQ(a.RateOfAttack, 0.1f);
    // At ten shots a second, the three runs of 2 s use about 60 rounds, so no reload can interrupt
    // the series.
    a.curAmmo = a.maxAmmo = 1000;
    for (float fps : {30.0f, 60.0f, 144.0f}) {
        SCOPED_TRACE(fps);
        const float dt = 1 / fps;
        hold(KeyCode::Mouse0);
        std::vector<int> shots = shotFrames(a, static_cast<int>(2 * fps), dt);
        release(KeyCode::Mouse0);
        stepDt(10, dt);
        // Guards the loop below, which would check nothing with fewer than two shots.
        ASSERT_GE(shots.size(), 10u);
        for (std::size_t i = 1; i < shots.size(); ++i) {
            const float gap = static_cast<float>(shots[i] - shots[i - 1]) * dt;
            // The small tolerance absorbs float rounding in frame count times frame length.
            EXPECT_GE(gap, a.RateOfAttack - 1e-4f);
            EXPECT_LE(gap, a.RateOfAttack + dt + 1e-4f) << "no more than one frame late";
        }
    }
}

TEST_F(WeaponControllerTest, OneButtonCyclesFireModesThenAttacks) {
    ASSERT_TRUE(armed({{"rifle"}}, firstPerson));
    ASSERT_TRUE(waitTaken());
    WeaponController& w = *weapon();
    WeaponsHelper::Attack second;
    second.AttackType = Type::Rockets;
    second.RateOfAttack = 1.5f;
    w.Attacks.push_back(second);
    // The state after each press, starting from attack 0 in mode 0. Modes run out before the
    // attack changes: automatic, then the rockets, then back to the first attack in single mode,
    // whose rate of 0.25 must return as well.
    const struct {
        int attack, mode;
        float rate;
    } expected[] = {{0, 1, 0.1f}, {1, 0, 1.5f}, {0, 0, 0.25f}, {0, 1, 0.1f}};
    for (const auto& e : expected) {
        tap(KeyCode::X);
        EXPECT_EQ(w.currentAttack, e.attack);
        EXPECT_EQ(w.Attacks[static_cast<std::size_t>(e.attack)].currentBulletType, e.mode);
        EXPECT_FLOAT_EQ(w.currentAttackRecord()->RateOfAttack, e.rate);
    }
    // Refused while a reload runs.
    w.isReloadEnabled = true;
    // The state must remain as the last row left it; an accepted press would have moved on to
    // attack 1.
    tap(KeyCode::X);
    EXPECT_EQ(w.currentAttack, 0);
    EXPECT_EQ(w.Attacks[0].currentBulletType, 1);
}

TEST_F(WeaponControllerTest, StartingFireModeFollowsTheAuthoredPageAndActiveModes) {
    ASSERT_TRUE(armed({{"rifle"}}, firstPerson));
    ASSERT_TRUE(waitTaken());
    WeaponController& w = *weapon();
    using Modes = std::vector<WeaponsHelper::BulletsSettings>;
    const WeaponsHelper::BulletsSettings on{true, 5, 0.2f, 0.01f}, off{false, 5, 0.2f, 0.01f};
    // `tab` is the preferred mode and wins while that mode exists and is active; otherwise the
    // other one is taken. With a single entry, page 1 must give 0, because index 1 would lie past
    // the end of the list. An empty list and a minigun both give 1.
    const struct Case {
        const char* what;
        Type type;
        Modes modes;
        int tab, expected;
    } cases[] = {
        {"both, page 0", Type::Bullets, {on, on}, 0, 0},
        {"only automatic, page 0", Type::Bullets, {off, on}, 0, 1},
        {"only single, page 1", Type::Bullets, {on, off}, 1, 0},
        {"both, page 1", Type::Bullets, {on, on}, 1, 1},
        {"automatic missing, page 1", Type::Bullets, {on}, 1, 0},
        {"no modes at all", Type::Bullets, {}, 0, 1},
        {"minigun", Type::Minigun, {off, off}, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        w.Attacks[0].AttackType = k.type;
        w.Attacks[0].BulletsSettings = k.modes;
        w.bulletTypeInspectorTab = k.tab;
        // The starting mode is chosen when the component is enabled, so switching it off and on
        // applies the edited record without spawning a new soldier.
        w.setEnabled(false);
        w.setEnabled(true);
        EXPECT_EQ(w.Attacks[0].currentBulletType, k.expected);
        if (k.type == Type::Minigun) {
            // Both modes were authored as inactive, yet the minigun needs its automatic one, so
            // enabling must turn it on.
            EXPECT_TRUE(w.Attacks[0].BulletsSettings[1].Active);
        }
        step();
    }
}

TEST_F(WeaponControllerTest, MinigunFiresOnceItsBarrelIsUpToSpeedAndSpinsDown) {
    ASSERT_TRUE(armed({{"minigun"}}, firstPerson));
    ASSERT_TRUE(waitTaken());
    WeaponController& w = *weapon();
    WeaponsHelper::Attack& a = attack();
    // Kept as a value before the trigger is held, so the later comparison is with the barrel at
    // rest.
    const P::Quat barrelAtRest = a.Barrel->transform().localRotation();
    hold(KeyCode::Mouse0);
    // The barrel gains 10 per second: the first shot is due at 20, after 2 s, and the cap of 30 is
    // reached at 3 s, when these 180 frames end.
    const std::vector<int> shots = shotFrames(a, 180, kDt);
    ASSERT_FALSE(shots.empty());
    EXPECT_NEAR(shots.front() * kDt, 2.0f, 0.1f) << "10 per second up to 20";
    EXPECT_NEAR(w.BarrelRotationSpeed, 30, 1e-3f) << "capped";
    EXPECT_GT(P::angleBetween(a.Barrel->transform().localRotation(), barrelAtRest), 0.0f);
    release(KeyCode::Mouse0);
    // Speed falls as fast as it rose, so one second takes it from 30 to 20. The next 240 frames
    // would take off another 40, which is why they test the floor at 0.
    step(60);
    EXPECT_NEAR(w.BarrelRotationSpeed, 20, 0.5f);
    step(240);
    EXPECT_FLOAT_EQ(w.BarrelRotationSpeed, 0) << "never below 0";
}

TEST_F(WeaponControllerTest, EmptyMagazineClicksOncePerPress) {
    ASSERT_TRUE(armed({{"pistol"}}, firstPerson));
    ASSERT_TRUE(waitTaken());
    attack().curAmmo = 0;
    // With nothing carried no reload can start, which leaves the dry click as the only answer to
    // the trigger.
    attack().inventoryAmmo = 0;
    heard.clear();
    hold(KeyCode::Mouse0);
    // The trigger stays down for many frames, so a click tied to the held key instead of the press
    // would be counted more than once.
    stepDt(30);
    release(KeyCode::Mouse0);
    stepDt(5);
    EXPECT_EQ(heardCount("dry_fire"), 1);
    hold(KeyCode::Mouse0);
    stepDt(2);
    release(KeyCode::Mouse0);
    stepDt(2);
    EXPECT_EQ(heardCount("dry_fire"), 2);
    EXPECT_EQ(heardCount("shot"), 0);
    EXPECT_FLOAT_EQ(attack().curAmmo, 0);
}

// In third person an attack first raises the weapon; the shot follows once
// the hands are up, only if it may still happen then.
TEST_F(WeaponControllerTest, AttackRaisesTheWeaponFirstAndShootsOnlyIfStillAllowed) {
    ASSERT_TRUE(armed({{"rifle"}}));
    ASSERT_TRUE(waitTaken());
    WeaponController& w = *weapon();
    WeaponsHelper::Attack& a = attack();
    const float full = a.curAmmo;
    tap(KeyCode::Mouse0);
    EXPECT_TRUE(w.isAimEnabled);
    // This flag tells a raise made by an attack from one the player asked for; only the former is
    // lowered by itself later on.
    EXPECT_TRUE(w.aimWasSetBeforeAttack);
    EXPECT_FLOAT_EQ(a.curAmmo, full) << "no shot while the hands rise";
    int frames = 0;
    while (a.curAmmo == full && frames < 120) step(), ++frames;
    EXPECT_FLOAT_EQ(a.curAmmo, full - 1);
    // The 0.1 s delay alone is about six frames, so a higher count shows that the wait for the
    // hands came before it.
    EXPECT_GT(frames, 6) << "after the hands settled and 0.1 s";

    // Lowered after five seconds without an attack...
    step(static_cast<int>(5.2f / kDt));
    EXPECT_FALSE(w.isAimEnabled);
    EXPECT_FALSE(w.aimWasSetBeforeAttack);

    // ...and a request whose moment finds a reload running (or no ammunition) makes no shot.
    tap(KeyCode::Mouse0);
    ASSERT_TRUE(w.isAimEnabled);
    // Set after the request was accepted but before its shot is due, so it is the check at the
    // moment of firing that must stop it.
    w.isReloadEnabled = true;
    step(60);
    EXPECT_FLOAT_EQ(a.curAmmo, full - 1) << "no shot during a reload";
    w.isReloadEnabled = false;
}

// A one-frame tap in third person right after a switch: as soon as the weapon
// may attack (the take clip still fading, so it cannot be raised) the shot
// comes 0.1 s later unaimed; once the take has settled it is raised first.
TEST_F(WeaponControllerTest, OneFrameTapAfterASwitchShootsOnce) {
    const struct {
        const char* when;
        int wait;  // frames after the weapon may attack
        bool raised;
    } cases[] = {{"at once", 0, false}, {"after the take", 60, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.when);
        ASSERT_TRUE(armed({{"fist"}, {"pistol"}}));
        step(10);
        tap(KeyCode::E);
        WeaponController& w = *weapon();
        ASSERT_EQ(w.object().name(), "Pistol");
        // Waits for `canAttack` alone. waitTaken() would also wait for the take clip to give way,
        // and the first case needs that clip still playing.
        for (int i = 0; i < 600 && !w.canAttack; ++i) step();
        ASSERT_TRUE(w.canAttack);
        step(k.wait);
        WeaponsHelper::Attack& a = attack();
        const float full = a.curAmmo;
        hold(KeyCode::Mouse0);
        // One frame with the key down and no frame after the release, unlike tap(), so the aim is
        // read right after the press was handled.
        step();
        release(KeyCode::Mouse0);
        EXPECT_EQ(w.isAimEnabled, k.raised);
        int frames = 0;
        while (a.curAmmo == full && frames < 120) step(), ++frames;
        EXPECT_FLOAT_EQ(a.curAmmo, full - 1);
        // 0.1 s is about six frames, and the frame of the press has already run, which leaves five
        // to count.
        EXPECT_GE(frames, 5) << "0.1 s after the press, or after the hands are up";
        step(60);
        EXPECT_FLOAT_EQ(a.curAmmo, full - 1) << "one shot per tap";
        // The next case needs a weapon that is being taken afresh. `w` and `a` refer to this
        // soldier's weapon and must not be used past this point.
        despawn(c);
        freshSoldier();
    }
}

TEST_F(WeaponControllerTest, AutoLowerKeepsItsFlagWhileTheWeaponCannotGoDown) {
    ASSERT_TRUE(armed({{"rifle"}}));
    ASSERT_TRUE(waitTaken());
    WeaponController& w = *weapon();
    tap(KeyCode::Mouse0);
    step(60);
    ASSERT_TRUE(w.isAimEnabled);
    w.activeAimMode = false;  // aiming refuses to change
    // Runs well past the five seconds, so lowering is due and only the refused aim change holds it
    // back.
    step(static_cast<int>(5.5f / kDt));
    EXPECT_TRUE(w.isAimEnabled);
    EXPECT_TRUE(w.aimWasSetBeforeAttack) << "not lowered, so still raised by the attack";
    w.activeAimMode = true;
    // The time limit passed long ago, so lowering must follow at once and not after another five
    // seconds.
    step(2);
    EXPECT_FALSE(w.isAimEnabled);
    EXPECT_FALSE(w.aimWasSetBeforeAttack);
}

TEST_F(WeaponControllerTest, MeleeAttackDoesNotRaiseTheAimOrZoomTheCamera) {
    ASSERT_TRUE(armed({{"rifle"}}));
    ASSERT_TRUE(waitTaken());
    WeaponController& w = *weapon();
    // Only the attack type changes. The same tap with a bullet attack raises the rifle in third
    // person, so the type alone decides.
    w.Attacks[0].AttackType = Type::Melee;
    tap(KeyCode::Mouse0);
    step(30);
    EXPECT_FALSE(w.isAimEnabled);
    EXPECT_FALSE(c->CameraController->CameraAim);
}

TEST_F(WeaponControllerTest, AimTogglesWithItsKeyAndWaitsForTheHands) {
    ASSERT_TRUE(armed({{"rifle"}}));
    WeaponController& w = *weapon();
    tap(KeyCode::Mouse1);
    EXPECT_FALSE(w.isAimEnabled) << "refused before the hands hold the weapon";
    ASSERT_TRUE(waitTaken());
    tap(KeyCode::Mouse1);
    EXPECT_TRUE(w.isAimEnabled);
    EXPECT_TRUE(c->CameraController->CameraAim);
    // Aiming halves the scatter, and lowering must restore the full value; were it not restored,
    // each raise could narrow it further.
    EXPECT_FLOAT_EQ(w._scatter, attack().ScatterOfBullets / 2);
    tap(KeyCode::Mouse1);
    EXPECT_TRUE(w.isAimEnabled) << "the hands are still moving";
    step(60);
    tap(KeyCode::Mouse1);
    EXPECT_FALSE(w.isAimEnabled);
    EXPECT_FLOAT_EQ(w._scatter, attack().ScatterOfBullets);

    // Without an aiming stance: the warning, every time.
    w.CanUseAimIK = false;
    // Clears the history first, so the warning found below must come from this key press.
    runtime.log().clearHistory();
    // Lets the hands finish lowering; otherwise the press could be refused for their movement and
    // never reach the stance check.
    step(60);
    tap(KeyCode::Mouse1);
    EXPECT_FALSE(w.isAimEnabled);
    EXPECT_TRUE(logged("You don't set positions of character's hands for aiming.", P::LogLevel::Warning));
}

TEST_F(WeaponControllerTest, WeaponWithoutHolderStaysIdle) {
    armed({});
    // Instantiated straight from the template, past the inventory, so nothing gives it a holder.
    P::SceneObject* loose = scene->instantiate(*weaponTemplate("rifle"));
    auto* w = loose->getComponent<WeaponController>();
    ASSERT_TRUE(w);
    // The timer serves as a witness: a weapon doing its per-frame work would change it within the
    // 30 frames.
    const float timer = w->rateOfAttackTimer;
    step(30);
    EXPECT_FLOAT_EQ(w->rateOfAttackTimer, timer) << "no per-frame work without a holder";
    EXPECT_FALSE(w->tempCamera);
    w->Attack(true, "Single");  // requests without a holder are ignored
    w->Reload();
    w->ChangeAttack();
    w->Aim(false, false, false);
    // Runs one more frame so that anything the four requests had started would show itself here.
    step();
}

}  // namespace
