// Weapon data taken on trust from a level: lists that are empty or short,
// indices out of range and missing clips or parts run with sound behaviour,
// for guns and for launchers, grenades, flamethrowers and melee weapons.

#include "weapon_fixture.hpp"

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;
using P::KeyCode;

namespace {

// Damages a weapon template in one way per case, arms a soldier with it and plays through a round
// of key presses; getting to the end is most of the check. Each case registers its damaged
// template as "odd", takes it together with a pistol, steps the game between inputs, then removes
// the character and starts with a new soldier. The first test varies a rifle in first person, the
// second runs other weapon kinds in both views. The clean-up at the end of a loop must stay, since
// the next case uses the same template name and the same fixture members.
class BadWeaponData : public WeaponTest {};

TEST_F(BadWeaponData, OddListsAndIndicesNeverStopTheGame) {
    const struct Case {
        const char* what;
        std::function<void(WeaponController&)> edit;
    } cases[] = {
        {"no attacks", [](WeaponController& w) { w.Attacks.clear(); }},
        {"attack index past the list", [](WeaponController& w) { w.currentAttack = 7; }},
        {"no fire modes", [](WeaponController& w) { w.Attacks[0].BulletsSettings.clear(); }},
        {"no attack clips", [](WeaponController& w) { w.Attacks[0].WeaponAttacks.clear(); }},
        {"no clips at all", [](WeaponController& w) {
             w.Attacks[0].WeaponAutoShoot = w.Attacks[0].WeaponReload = nullptr;
             // Resets the character's clip set too, so neither the attack nor the character has
             // one of these clips to offer.
             w.characterAnimations = {};
         }},
        {"no settings slots", [](WeaponController& w) { w.WeaponInfos.clear(); }},
        {"settings slot past the list", [](WeaponController& w) { w.IkSlots = {{4, 4, 4, 0}}; }},
        {"no settings-slot choice", [](WeaponController& w) { w.IkSlots.clear(); }},
        {"no muzzle, case or magazine", [](WeaponController& w) {
             w.Attacks[0].AttackSpawnPoint = nullptr;
             w.Attacks[0].ShellPoint = nullptr;
             w.Attacks[0].magazine = nullptr;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The history must start empty for each case, or the count of warnings further down would
        // include those of earlier cases.
        runtime.log().clearHistory();
        // Must come before arming, which looks the weapon up by the name "odd".
        madeTemplate("odd", "rifle", k.edit);
        ASSERT_TRUE(armed({{"odd"}, {"pistol"}}, firstPerson));
        // The result is not asserted: a damaged weapon only has to keep the game running, whether
        // or not it is fully taken within the wait.
        waitTaken(300);
        // Everything a player can do with it.
        for (KeyCode key : {KeyCode::Mouse0, KeyCode::X, KeyCode::X, KeyCode::Mouse1, KeyCode::R, KeyCode::Mouse1}) {
            tap(key);
            step(20);
        }
        // The earlier tap covers a single press; keeping the button down for 60 steps also runs
        // whatever repeats while it is held.
        hold(KeyCode::Mouse0);
        step(60);
        release(KeyCode::Mouse0);
        tap(KeyCode::E);
        step(60);
        tap(KeyCode::Q);
        step(60);
        // The conversion to std::string makes this compare text rather than two pointers. The case
        // is found by its label, so a changed label must be changed here too, or the check is
        // skipped without notice.
        if (std::string(k.what) == "settings slot past the list") {
            int warnings = 0;
            for (const auto& e : runtime.log().history())
                warnings += e.message.find("Settings slot 4 does not exist; slot 0 is used.") != std::string::npos;
            // The slot entry names slot 4 three times and the weapon runs for hundreds of steps,
            // yet the message may appear only once.
            EXPECT_EQ(warnings, 1) << "one warning, then slot 0";
        }
        despawn(c);
        made.clear();
        freshSoldier();
    }
}

TEST_F(BadWeaponData, LaunchersGrenadesFlameAndMeleeMissingTheirPartsNeverStopTheGame) {
    using W = WeaponController;
    const struct Case {
        const char* what;
        // Names the template that the edit starts from; the edit then takes away only the parts
        // the case is about.
        const char* base;
        std::function<void(W&)> edit;
    } cases[] = {
        {"rocket launcher without explosion or exhaust", "rocket_launcher",
         [](W& w) { w.Attacks[0].Explosion = nullptr; w.Attacks[0].attackEffects.clear(); }},
        {"rocket launcher without clips", "rocket_launcher",
         [](W& w) { w.Attacks[0].WeaponAttacks.clear(); w.Attacks[0].WeaponReload = nullptr; }},
        {"grenade launcher without magazine", "grenade_launcher", [](W& w) { w.Attacks[0].magazine = nullptr; }},
        {"grenade launcher without explosion", "grenade_launcher", [](W& w) { w.Attacks[0].Explosion = nullptr; }},
        {"hand grenade without clips or sound", "hand_grenade",
         [](W& w) { w.Attacks[0].WeaponAttacks.clear(); w.Attacks[0].AttackAudio = nullptr; }},
        {"flash grenade without a fuse", "flash_grenade", [](W& w) { w.Attacks[0].GrenadeExplosionTime = 0; }},
        {"flamethrower with empty effect entries", "flamethrower",
         [](W& w) { w.Attacks[0].attackEffects = {P::Ref<P::ParticleSystem>{}}; }},
        {"machete without clips or blade", "machete", [](W& w) {
             // All three clip lists are emptied, because clearing one could still leave clips in
             // the others.
             w.Attacks[0].WeaponAttacks.clear();
             w.Attacks[0].WeaponAttacksFullBody.clear();
             w.Attacks[0].WeaponAttacksFullBodyCrouch.clear();
             w.Attacks[0].AttackCollider = nullptr;
         }},
    };
    for (const Case& k : cases) {
        // Each of the 8 cases runs once per view, which makes 16 soldiers in all.
        for (const bool thirdPerson : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (thirdPerson ? ", third person" : ", first person"));
            madeTemplate("odd", k.base, k.edit);
            // The empty function stands for no change to the controller, which leaves the
            // third-person view. It is spelled out as std::function so that both arms of the
            // conditional have a common type.
            ASSERT_TRUE(armed({{"odd"}, {"pistol"}}, thirdPerson ? std::function<void(Controller&)>{} : firstPerson));
            waitTaken(300);
            for (KeyCode key : {KeyCode::Mouse0, KeyCode::Mouse1, KeyCode::R, KeyCode::Mouse1, KeyCode::G}) {
                // Holding for 20 steps and waiting 40 after the release runs both halves of an
                // action, such as one that starts on the press and ends on the release.
                hold(key);
                step(20);
                release(key);
                step(40);
            }
            hold(KeyCode::Mouse0);
            step(90);
            release(KeyCode::Mouse0);
            step(60 * 4);  // long enough for what was fired or thrown to go off
            tap(KeyCode::E);
            step(60);
            EXPECT_TRUE(c->WeaponManager) << "the character carries on";
            despawn(c);
            made.clear();
            freshSoldier();
        }
    }
}

}  // namespace
