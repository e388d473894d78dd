// Flamethrowers and melee weapons: fuel, the looping sound and the fire
// volume; flamethrowers missing what they need; the swing's clip choice,
// its volume and its end.

#include "weapon_fixture.hpp"

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;
using P::KeyCode;

namespace {

class CloseTest : public WeaponTest {
protected:
    // A failed ASSERT_TRUE returns from this helper only and the calling test runs on, so a test
    // still has to check the pointers it uses.
    void ready(const std::string& name) {
        ASSERT_TRUE(armed({{name}}, firstPerson));
        ASSERT_TRUE(waitTaken());
    }
};

TEST_F(CloseTest, FlamethrowerBurnsItsFuelWhileHeldAndStopsOnRelease) {
    ready("flamethrower");
    // The tank must run dry inside the loop below: 5 units are expected to last 5 s, so one unit
    // burns per second.
    attack().curAmmo = 5;
    P::SoundSource* source = weapon()->soundSource();
    ASSERT_TRUE(source && attack().AttackCollider);
    hold(KeyCode::Mouse0);
    step(30);
    EXPECT_TRUE(source->isPlaying() && source->loop) << "the flame's loop";
    EXPECT_TRUE(attack().AttackCollider->enabled()) << "the \"Fire\" volume";
    EXPECT_GT(count("Flame"), 0);
    int burning = 0;
    // Six seconds outlast the fuel, so the last second holds the trigger on an empty tank. Only
    // frames in which the fuel fell are counted; the 30 stepped earlier are added afterwards. At
    // 60 frames a second that is about 270 + 30 = 300 frames, or 5 s.
    for (int f = 0; f < 60 * 6; ++f) {
        const float fuel = attack().curAmmo;
        step();
        burning += attack().curAmmo < fuel;
    }
    EXPECT_FLOAT_EQ(attack().curAmmo, 0) << "never below 0";
    EXPECT_NEAR(static_cast<float>(burning + 30) * kDt, 5, 0.1f) << "5 s of fuel, 5 s of flame";
    release(KeyCode::Mouse0);
    step(2);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(attack().AttackCollider->enabled());
    step(180);
    EXPECT_EQ(count("Flame"), 0) << "each burst goes once its particles end";
}

TEST_F(CloseTest, FlamethrowerWithoutWhatItNeedsSaysSoAndBurnsNothing) {
    // `burns` tells the two kinds of gap apart: without a nozzle or flame no fuel is spent, while
    // a missing fire volume or sound is only logged and the fuel still falls.
    const struct Case {
        const char* what;
        std::function<void(WeaponController&)> edit;
        const char* message;
        P::LogLevel level;
        bool burns;
    } cases[] = {
        {"no nozzle", [](WeaponController& w) { w.Attacks[0].AttackSpawnPoint = nullptr; },
         "[AttackSpawnPoint] and/or [Fire_prefab]", P::LogLevel::Error, false},
        {"no flame", [](WeaponController& w) { w.Attacks[0].attackEffects.clear(); },
         "[AttackSpawnPoint] and/or [Fire_prefab]", P::LogLevel::Error, false},
        {"no fire volume", [](WeaponController& w) { w.Attacks[0].AttackCollider = nullptr; }, "[FireCollider]",
         P::LogLevel::Error, true},
        {"no sound", [](WeaponController& w) { w.Attacks[0].AttackAudio = nullptr; },
         "<color=yellow>Missing component</color> [AttackAudio].", P::LogLevel::Warning, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        madeTemplate("odd", "flamethrower", k.edit);
        ready("odd");
        // Cleared after the weapon is taken, so the expected message has to come from the attack
        // and not from arming.
        runtime.log().clearHistory();
        const float fuel = attack().curAmmo;
        hold(KeyCode::Mouse0);
        step(30);
        release(KeyCode::Mouse0);
        step(2);
        EXPECT_TRUE(logged(k.message, k.level));
        EXPECT_EQ(attack().curAmmo < fuel, k.burns);
        despawn(c);
        made.clear();
        freshSoldier();
    }
}

TEST_F(CloseTest, RandomClipNeverRepeatsWhenThereIsAChoice) {
    P::Random rng(7);
    for (const int n : {0, 1, 2, 3}) {
        SCOPED_TRACE(std::to_string(n) + " clips");
        // The refs are left default-constructed, as only the number of clips matters to the pick.
        const std::vector<P::Ref<P::AnimationClipAsset>> clips(static_cast<std::size_t>(n));
        int last = -1;
        std::set<int> seen;
        for (int i = 0; i < 200; ++i) {
            const int before = last;
            const int pick = WeaponsHelper::GetRandomIndex(clips, last, rng);
            // The pick is also written back through `last`, which the next call must avoid. An
            // empty list gives 0 and is not held to that.
            EXPECT_EQ(pick, n == 0 ? 0 : last);
            if (n >= 2) {
                EXPECT_NE(pick, before);
            }
            if (n > 0) {
                EXPECT_LT(pick, n);
            }
            seen.insert(pick);
        }
        // An empty list still puts its 0 into the set, so 0 clips expect one distinct value, the
        // same as 1 clip.
        EXPECT_EQ(static_cast<int>(seen.size()), std::max(n, 1)) << "every clip comes up";
    }
}

TEST_F(CloseTest, MeleeSwingSwitchesItsVolumeOnUntilTheStrikeIsOver) {
    for (const bool thirdPerson : {false, true}) {
        SCOPED_TRACE(thirdPerson ? "third person" : "first person");
        // An empty function makes no edit to the soldier; it is spelled out as std::function so
        // that both branches have one type.
        ASSERT_TRUE(armed({{"machete"}}, thirdPerson ? std::function<void(Controller&)>{} : firstPerson));
        ASSERT_TRUE(waitTaken());
        WeaponController& w = *weapon();
        P::Collider* blade = attack().AttackCollider.get();
        ASSERT_TRUE(blade);
        EXPECT_FALSE(blade->enabled());
        heard.clear();
        tap(KeyCode::Mouse0);
        EXPECT_TRUE(blade->enabled());
        EXPECT_TRUE(w.activateMeleeTimer);
        EXPECT_GT(w.rateOfAttackLimit, 0);
        // Read after the press, because the swing sets the limit. The longer of the two times
        // counts, and 5 spare frames cover the division being cut to a whole number: 0.5 s at 60
        // frames a second gives about 30 + 5.
        const int strike = static_cast<int>(std::max(w.rateOfAttackLimit, attack().RateOfAttack) / kDt) + 5;
        step(strike);
        EXPECT_EQ(heardCount("swing"), 1) << "the clip's sound event";
        EXPECT_FALSE(blade->enabled()) << "off once the strike is over";
        EXPECT_FALSE(w.activateMeleeTimer);
        EXPECT_FALSE(c->anim->getBool("Attack"));
        despawn(c);
        freshSoldier();
    }
}

}  // namespace
