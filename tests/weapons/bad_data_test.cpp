// Weapon data taken on trust from a level: lists that are empty or short,
// indices out of range and missing clips run with sound behaviour.

#include "weapon_fixture.hpp"

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;
using P::KeyCode;

namespace {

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
        runtime.log().clearHistory();
        madeTemplate("odd", "rifle", k.edit);
        ASSERT_TRUE(armed({{"odd"}, {"pistol"}}, firstPerson));
        waitTaken(300);
        // Everything a player can do with it.
        for (KeyCode key : {KeyCode::Mouse0, KeyCode::X, KeyCode::X, KeyCode::Mouse1, KeyCode::R, KeyCode::Mouse1}) {
            tap(key);
            step(20);
        }
        hold(KeyCode::Mouse0);
        step(60);
        release(KeyCode::Mouse0);
        tap(KeyCode::E);
        step(60);
        tap(KeyCode::Q);
        step(60);
        if (std::string(k.what) == "settings slot past the list") {
            int warnings = 0;
            for (const auto& e : runtime.log().history())
                warnings += e.message.find("Settings slot 4 does not exist; slot 0 is used.") != std::string::npos;
            EXPECT_EQ(warnings, 1) << "one warning, then slot 0";
        }
        despawn(c);
        made.clear();
        freshSoldier();
    }
}

}  // namespace
