// Reloading: the transfer, its timings and the animation's, the refusals,
// the automatic path, the magazine events and ammunition kits.

#include "weapon_fixture.hpp"

#include "projectiles/timed_removal.hpp"

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;
using P::KeyCode;
using Type = WeaponsHelper::TypeOfAttack;

namespace {

// Adds two things to WeaponTest: a setup that ends with the weapon settled in the hands, and a
// frame counter for timing checks. Frames run through WeaponTest's own step, so sounds that start
// during a wait still land in `heard`.
class ReloadTest : public WeaponTest {
protected:
    // Returns void because the ASSERT macros leave with a plain return; a failure here ends this
    // helper, not the test that called it. First person is the default; pass an empty `edit` to
    // keep the template's own view settings.
    void ready(const std::string& name = "rifle", std::function<void(Controller&)> edit = firstPerson) {
        ASSERT_TRUE(armed({{name}}, std::move(edit)));
        ASSERT_TRUE(waitTaken());
    }
    // Frames until `done` holds, at most `limit`; -1 if never.
    int framesUntil(const std::function<bool()>& done, int limit = 600) {
        // The condition is tested before each step, so 0 means it already held, and a condition
        // that turns true during the third step gives 3.
        for (int f = 0; f < limit; ++f) {
            if (done()) return f;
            step();
        }
        return -1;
    }
};

TEST_F(ReloadTest, TransferFillsTheMagazineFromWhatIsCarried) {
    ready();
    // The magazine takes the smaller of its free room and what is carried. With 3 of 12 loaded and
    // 24 carried, 9 rounds move and 15 stay; with only 5 carried, all 5 move and the magazine ends
    // at 8.
    const struct {
        float cur, max, carried, expectedCur, expectedCarried;
    } cases[] = {{3, 12, 5, 8, 0}, {3, 12, 24, 12, 15}, {0, 30, 30, 30, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.cur << " " << k.max << " " << k.carried);
        WeaponsHelper::Attack& a = attack();
        a.curAmmo = k.cur;
        a.maxAmmo = k.max;
        a.inventoryAmmo = k.carried;
        tap(KeyCode::R);
        // Both flags must clear before the amounts are read. Had no reload started, this would
        // return 0 at once and the ammunition checks below would fail, since no case expects its
        // starting amount.
        ASSERT_NE(framesUntil([&] { return !weapon()->isReloadEnabled && !weapon()->reloadProcessHasBeenStarted; }), -1);
        EXPECT_FLOAT_EQ(a.curAmmo, k.expectedCur);
        EXPECT_FLOAT_EQ(a.inventoryAmmo, k.expectedCarried);
        // Gives the reload animation time to end, so the next case's key press is not refused
        // because of this one.
        step(90);
    }
}

// The rifle's reload clip lasts 2 s: the ammunition arrives at 1.7 s, "Reload"
// clears at 2 s and walking with the weapon comes back 0.5 s later.
TEST_F(ReloadTest, TimingsFollowTheReloadClip) {
    ready();
    WeaponsHelper::Attack& a = attack();
    // The expected times below all rest on this clip length, so a changed demo clip stops the test
    // here.
    ASSERT_FLOAT_EQ(WeaponsHelper::clipLength(a.WeaponReload.get(), runtime), 2.0f);
    a.curAmmo = 1;
    heard.clear();
    tap(KeyCode::R);
    EXPECT_TRUE(weapon()->isReloadEnabled);
    EXPECT_TRUE(c->anim->getBool("Reload"));
    EXPECT_EQ(heardCount("reload"), 1);
    const int arrived = framesUntil([&] { return a.curAmmo == a.maxAmmo; });
    // The one added frame is the second frame of tap(): the reload began in the frame with the key
    // down, and another had passed before counting started.
    EXPECT_NEAR((arrived + 1) * kDt, 1.7f, 2 * kDt);
    const int cleared = framesUntil([&] { return !c->anim->getBool("Reload"); });
    // Counting resumed where the first wait stopped, so the two counts add up to the time since
    // the key press.
    EXPECT_NEAR((arrived + cleared + 1) * kDt, 2.0f, 2 * kDt);
    EXPECT_FALSE(c->anim->getBool("CanWalkWithWeapon"));
    const int walk = framesUntil([&] { return c->anim->getBool("CanWalkWithWeapon"); });
    EXPECT_NEAR(walk * kDt, 0.5f, 2 * kDt);

    // A clip shorter than the lead time delivers at once rather than never.
    auto shortClip = std::make_shared<P::Clip>();
    // With a 2 s clip the ammunition came at 1.7 s, a lead of 0.3 s. Here 0.2 - 0.3 is below zero,
    // and the delay must not go negative.
    shortClip->length = 0.2f;
    auto* asset = runtime.assets().add("test/short_reload.json", std::make_unique<P::AnimationClipAsset>(shortClip));
    a.WeaponReload = asset;
    a.curAmmo = 1;
    step(60);
    tap(KeyCode::R);
    EXPECT_LE(framesUntil([&] { return a.curAmmo == a.maxAmmo; }), 2);
}

TEST_F(ReloadTest, RequestsThatMayNotReloadAreIgnored) {
    // An empty `edit` keeps third person, which the crouch checks at the end need.
    ready("rifle", {});
    WeaponController& w = *weapon();
    WeaponsHelper::Attack& a = attack();
    const struct Case {
        const char* what;
        std::function<void()> set, undo;
    } cases[] = {
        {"full magazine", [&] { a.curAmmo = a.maxAmmo; }, [] {}},
        {"nothing carried", [&] { a.inventoryAmmo = 0; }, [&] { a.inventoryAmmo = 60; }},
        {"an attack playing", [&] { c->anim->play("Attack", WeaponsHelper::kWeaponLayer); }, [] {}},
        {"pulled back from a wall", [&] { w.DetectObject = true; }, [&] { w.DetectObject = false; }},
        {"a grenade", [&] { a.AttackType = Type::Grenade; }, [&] { a.AttackType = Type::Bullets; }},
    };
    // Each case breaks one condition and restores it afterwards, so no refusal can come from an
    // earlier case. The magazine is set back to 5 first, which is why the full-magazine case has
    // nothing to undo.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        a.curAmmo = 5;
        k.set();
        // Called directly instead of through the key, so the flags are read before another frame
        // can change them.
        w.Reload();
        // Both flags matter: a reload accepted while aiming is first marked as started and only
        // later enabled, as ReloadWhileAimingFillsTheAttackItChecked shows.
        EXPECT_FALSE(w.reloadProcessHasBeenStarted);
        EXPECT_FALSE(w.isReloadEnabled);
        k.undo();
        step(30);
    }
    // Crouch-walking in third person: only a standing crouch reloads.
    a.curAmmo = 5;
    c->isCrouch = true;
    c->anim->play("Crouch_Walk", WeaponsHelper::kBodyLayer);
    w.Reload();
    EXPECT_FALSE(w.isReloadEnabled);
    // Only the clip on the body layer changes between the two requests, so the refusal above came
    // from the walking clip and not from crouching as such.
    c->anim->play("Crouch_Idle", WeaponsHelper::kBodyLayer);
    w.Reload();
    EXPECT_TRUE(w.isReloadEnabled);
}

TEST_F(ReloadTest, EmptyingTheMagazineReloadsByItselfButNeverAGrenade) {
    ready();
    WeaponController& w = *weapon();
    w.autoReload = true;
    WeaponsHelper::Attack& a = attack();
    a.curAmmo = 0;
    // No key is pressed here; the empty magazine and `autoReload` alone must start the reload.
    const int started = framesUntil([&] { return w.isReloadEnabled; });
    EXPECT_NEAR(started * kDt, 0.5f, 3 * kDt) << "0.5 s after the hands are settled";
    ASSERT_NE(framesUntil([&] { return a.curAmmo == a.maxAmmo; }), -1);

    // Lets the first reload finish completely, so its flags cannot be mistaken for a reload of the
    // grenade.
    step(120);
    a.AttackType = Type::Grenade;
    a.curAmmo = 0;
    // Grenades are carried, so the refusal cannot be put down to an empty reserve.
    a.inventoryAmmo = 3;
    step(120);
    EXPECT_FALSE(w.startReload);
    EXPECT_FLOAT_EQ(a.curAmmo, 0) << "grenades are never reloaded";
}

// The transfer fills the attack that was checked, whatever became current while the hands came down.
TEST_F(ReloadTest, ReloadWhileAimingFillsTheAttackItChecked) {
    ready();
    WeaponController& w = *weapon();
    // A copy, not a reference: push_back may move the vector's elements and leave a reference from
    // attack() dangling. The lines below index `Attacks` for the same reason.
    WeaponsHelper::Attack second = attack();
    w.Attacks.push_back(second);
    w.Attacks[0].curAmmo = 2;
    w.Attacks[1].curAmmo = 4;
    tap(KeyCode::Mouse1);
    ASSERT_TRUE(w.isAimEnabled);
    // The hands must finish rising first, because aiming refuses to change while they still move.
    step(60);
    tap(KeyCode::R);  // lowers first; the reload follows when the hands have settled
    EXPECT_FALSE(w.isAimEnabled);
    EXPECT_FALSE(w.isReloadEnabled);
    // Changes the current attack between the check and the transfer. If the transfer looked up the
    // current attack again, it would fill the second magazine and leave the first at 2.
    w.currentAttack = 1;
    ASSERT_NE(framesUntil([&] { return !w.reloadProcessHasBeenStarted; }), -1);
    EXPECT_FLOAT_EQ(w.Attacks[0].curAmmo, w.Attacks[0].maxAmmo);
    EXPECT_FLOAT_EQ(w.Attacks[1].curAmmo, 4);
}

TEST_F(ReloadTest, SwitchingAwayMidReloadLeavesTheWeaponIdleWhenTakenAgain) {
    ASSERT_TRUE(armed({{"fist"}, {"rifle"}}, firstPerson));
    ASSERT_TRUE(waitTaken());
    WeaponController& w = *weapon();
    attack().curAmmo = 3;
    tap(KeyCode::R);
    // Far enough in for the reload to be running, yet well short of the 2 s clip's end.
    step(20);
    ASSERT_TRUE(w.isReloadEnabled);
    // Stepping is refused during a reload, but a pickup or a drop switches all
    // the same: the weapon object goes, its routines with it.
    InventoryManager& inv = *c->WeaponManager;
    inv.currentSlot = 0;
    inv.HandsOnly(false);
    step(30);
    // The object is only deactivated, so `w` remains valid and the same controller is examined
    // after the weapon is taken again.
    ASSERT_FALSE(w.object().activeInHierarchy());
    inv.currentSlot = 1;
    inv.Switch(1, false, false);
    ASSERT_TRUE(waitTaken());
    // The routine that would have cleared these flags stopped with the object. Left set, they
    // would make the weapon look as if it were reloading for good.
    EXPECT_FALSE(w.isReloadEnabled);
    EXPECT_FALSE(w.reloadProcessHasBeenStarted);
    tap(KeyCode::R);
    EXPECT_TRUE(w.isReloadEnabled) << "it can reload again";
}

TEST_F(ReloadTest, MagazineCopiesAreDroppedAndMadeByTheClipsEvents) {
    ready();
    WeaponsHelper::Attack& a = attack();
    ASSERT_TRUE(a.magazine);
    EXPECT_FALSE(a.magazine->activeSelf()) << "enabling hides the authored magazine";
    ASSERT_EQ(a.TempMagazine.size(), 1u);
    P::SceneObject* shown = a.TempMagazine[0].get();
    // The Ref turns empty once the object is destroyed, which a raw pointer cannot show; the last
    // check depends on it.
    const P::Ref<P::SceneObject> shownRef = shown;
    EXPECT_TRUE(shown->activeInHierarchy());
    EXPECT_EQ(shown->transform().localPosition(), a.magazine->transform().localPosition());

    a.curAmmo = 0;
    tap(KeyCode::R);
    // Waits for exactly one entry that is not the old copy, since the list may be empty or hold
    // both while the clip's events run. Only addresses are compared.
    ASSERT_NE(framesUntil([&] { return a.TempMagazine.size() == 1 && a.TempMagazine[0].get() != shown; }), -1);
    EXPECT_EQ(shown->transform().parent(), nullptr) << "the old one fell out";
    EXPECT_TRUE(shown->getComponent<P::RigidBody>());
    EXPECT_TRUE(shown->getComponent<P::BoxCollider>());
    ASSERT_TRUE(shown->getComponent<DestroyObject>());
    // The dropped magazine carries its own timed removal, so it goes away without help from the
    // weapon.
    EXPECT_FLOAT_EQ(shown->getComponent<DestroyObject>()->DestroyTime, 10);

    // The same event twice in one frame (two weapon layers playing the clip) counts once.
    step();
    InventoryManager& inv = *c->WeaponManager;
    // The list holds one copy before these calls. Counted once, the event brings it to 2; counted
    // twice, it would be 3.
    inv.ChangeMagazineVisibility("hideAndCreate");
    inv.ChangeMagazineVisibility("hideAndCreate");
    EXPECT_EQ(a.TempMagazine.size(), 2u);
    inv.ChangeMagazineVisibility("nonsense");
    // These frames must span the full 10 s lifetime, so a smaller kDt needs more of them.
    step(700);
    EXPECT_FALSE(shownRef) << "removed after 10 s";
}

TEST_F(ReloadTest, AmmunitionKitsFeedTheirAttackAndAreUsedUp) {
    ASSERT_TRUE(armed({{"rifle"}, {"pistol"}}, firstPerson));
    ASSERT_TRUE(waitTaken());
    InventoryManager& inv = *c->WeaponManager;
    auto& rifleItem = inv.slots[0].weaponSlotInGame[0];
    auto& pistolItem = inv.slots[1].weaponSlotInGame[0];
    auto* rifle = rifleItem.weapon->getComponent<WeaponController>();
    auto* pistol = pistolItem.weapon->getComponent<WeaponController>();
    // Read before any kit is used, because the expected values below are sums on top of what the
    // demo weapons already carry.
    const float rifleCarried = rifle->Attacks[0].inventoryAmmo, pistolCarried = pistol->Attacks[0].inventoryAmmo;
    // One pickup gave a kit to each weapon; another kit feeds whatever it is used on.
    const CharacterHelper::Kit shared{30, {}, "pickup-1", "rifle"}, any{10, {}, "pickup-2", ""};
    // Both weapons get a kit with the same pickup id, "pickup-1"; that id ties the copies together
    // when one is used.
    rifleItem.WeaponAmmoKits = {shared, any};
    pistolItem.WeaponAmmoKits = {shared};

    inv.currentSlot = 0;
    // Index 7 in a list of two falls back to index 1, the untyped kit worth 10. The index is then
    // back at 0, where the remaining kit sits.
    inv.currentAmmoKit = 7;  // past the end: the last kit
    inv.UseKit("ammo");
    EXPECT_FLOAT_EQ(rifle->Attacks[0].inventoryAmmo, rifleCarried + 10) << "an empty type feeds the first attack";
    ASSERT_EQ(rifleItem.WeaponAmmoKits.size(), 1u);
    EXPECT_EQ(inv.currentAmmoKit, 0);

    inv.UseKit("ammo");
    // The 10 from the first kit plus 30 from this one.
    EXPECT_FLOAT_EQ(rifle->Attacks[0].inventoryAmmo, rifleCarried + 40);
    EXPECT_TRUE(rifleItem.WeaponAmmoKits.empty());
    EXPECT_TRUE(pistolItem.WeaponAmmoKits.empty()) << "using the kit used up its copies";
    // Losing its copy of the kit gives the pistol no ammunition; only the weapon in the current
    // slot is fed.
    EXPECT_FLOAT_EQ(pistol->Attacks[0].inventoryAmmo, pistolCarried);

    inv.UseKit("ammo");  // no kit left: nothing happens
    inv.UseKit("health");
    EXPECT_FLOAT_EQ(rifle->Attacks[0].inventoryAmmo, rifleCarried + 40);
}

}  // namespace
