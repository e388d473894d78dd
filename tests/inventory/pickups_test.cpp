// Pickups, drops, health kits and punches: taking items by look-and-press
// within reach and by touch, where ammunition goes, weapons into slots,
// dropping and taking a weapon again, using kits, and the punch's timing.

#include "weapons/weapon_fixture.hpp"

#include "inventory/pickup_item.hpp"

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;
using P::KeyCode;

namespace {

using Kind = PickupItem::TypeOfPickUp;
using Method = PickupItem::PickUpMethod;

// Lays items and weapons into the level, lets the soldier take them by look, touch or direct call,
// and checks the slots, kits and health that result. item() builds a pickup completely before it
// enters the scene, and ahead() places one at a measured distance in front of the camera, so a
// soldier must be armed first. Slots are counted from 0 in the inventory but from 1 in a pickup's
// inventorySlot. Later tests drop weapons, use kits and time punches on the same soldier.
class PickupTest : public WeaponTest {
protected:
    // A pickup box at `at`, set up by `edit` before it is enabled in the level.
    PickupItem* item(const std::string& name, const P::Vec3& at, Kind kind, Method method,
                     const std::function<void(PickupItem&)>& edit = {}, bool body = false) {
        // The object stays detached until its fields are set, since attaching it is what brings
        // the pickup to life with these values.
        P::SceneObject* o = scene->newDetachedObject(name);
        o->transform().setPosition(at);
        o->addComponent<P::BoxCollider>()->setSize(P::Vec3(0.4f));
        if (body) o->addComponent<P::RigidBody>();
        auto* p = o->addComponent<PickupItem>();
        p->type = kind;
        p->method = method;
        p->pickUpId = name;
        // Runs after the defaults above, so an edit can override them, but before attaching.
        if (edit) edit(*p);
        scene->attach({o});
        return p;
    }
    // A box `distance` ahead of the camera (its near face).
    PickupItem* ahead(float distance, Kind kind, const std::function<void(PickupItem&)>& edit = {}) {
        const P::Transform& cam = *c->cameraTransform();
        // The box is 0.4 wide, so its centre goes half of that, 0.2, beyond the wanted distance:
        // for 10 the centre lies at 10.2 and the near face at 10.
        return item("Ahead", cam.position() + cam.forward() * (distance + 0.2f), kind, Method::Raycast, edit);
    }
    InventoryManager& inventory() const { return *c->WeaponManager; }
    // The slot counts from 0 and must hold an item at this index; neither is checked here.
    std::size_t kitsOf(int slot, int index = 0) const {
        return inventory().slots[static_cast<std::size_t>(slot)].weaponSlotInGame[static_cast<std::size_t>(index)]
            .WeaponAmmoKits.size();
    }
    void stopLooking() {
        // Camera and animation are stopped so that the view keeps its direction and a box placed
        // straight ahead stays in the line of sight.
        c->CameraController->setEnabled(false);
        c->anim->setEnabled(false);
    }
};

TEST_F(PickupTest, LookAndPressTakesWhatLiesWithinReach) {
    // The reach is 10 with the limit included: a face at 10 can be taken, one at 10.5 cannot, and
    // within reach nothing happens without the key.
    const struct Case {
        float distance;
        bool pressed;
        bool taken;
    } cases[] = {{3, true, true}, {10, true, true}, {10.5f, true, false}, {3, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.distance) + (k.pressed ? " pressed" : " not pressed"));
        ASSERT_TRUE(armed({{"pistol"}}, firstPerson));
        ASSERT_TRUE(waitTaken());
        stopLooking();
        // The reference becomes empty when the object is destroyed, which is how the test sees
        // that the box was taken.
        P::Ref<P::SceneObject> box = &ahead(k.distance, Kind::Health)->object();
        step(2);
        // The offer depends on distance alone; it has to appear before a key is pressed.
        EXPECT_EQ(inventory().isPickUp, k.distance <= 10) << "the offer";
        if (k.pressed) tap(KeyCode::F);
        else step(2);
        EXPECT_EQ(inventory().HealthKits.size(), k.taken ? 1u : 0u);
        EXPECT_EQ(!box, k.taken);
        if (k.taken) {
            EXPECT_EQ(inventory().currentPickUpId, "Ahead");
        }
        // A box that was left lying must not be in front of the next soldier.
        if (box) scene->destroy(box.get());
        despawn(c);
        freshSoldier();
    }
}

TEST_F(PickupTest, TopDownTakesByTouchOnlyAndOnlyTheControlledCharacter) {
    ASSERT_TRUE(armed({{"pistol"}}, [](Controller& t) {
        t.TypeOfCamera = CameraType::TopDown;
        // Both other views are switched off along with the camera type, so that the character is
        // in top-down view alone.
        t.CameraParameters.activeTP = t.CameraParameters.activeFP = false;
    }));
    P::Ref<P::SceneObject> byLook = &item("Look Only", P::Vec3(0, 0.2f, 1.5f), Kind::Health, Method::Raycast)->object();
    step(30);
    tap(KeyCode::F);
    EXPECT_TRUE(byLook) << "no look-and-press in top-down view";
    EXPECT_TRUE(inventory().HealthKits.empty());

    // Walked into by a character the player does not control: left lying.
    c->ActiveCharacter = false;
    const P::Vec3 here = c->transform().position();
    // Placed right on the character and takeable both ways, so the one thing that keeps it lying
    // there is that the character is not controlled.
    P::Ref<P::SceneObject> idle = &item("Kit", here + P::Vec3(0, 0.5f, 0), Kind::Health, Method::Both)->object();
    step(5);
    EXPECT_TRUE(idle);
    c->ActiveCharacter = true;
    // Removed without a step after control comes back, or the character would take this kit as
    // well and the count below would be 2.
    scene->destroy(idle.get());
    step();
    P::Ref<P::SceneObject> touched = &item("Kit", here + P::Vec3(0, 0.5f, 0), Kind::Health, Method::Collider)->object();
    step(5);
    EXPECT_FALSE(touched);
    EXPECT_EQ(inventory().HealthKits.size(), 1u);
}

TEST_F(PickupTest, TouchAndLookInTheSameFrameTakeOnce) {
    ASSERT_TRUE(armed({{"pistol"}}, firstPerson));
    ASSERT_TRUE(waitTaken());
    stopLooking();
    // Ahead within reach and overlapping the body's trigger at once.
    P::Ref<PickupItem> kit = item("Both Ways", c->cameraTransform()->position() + c->cameraTransform()->forward() * 0.5f,
                           Kind::Ammo, Method::Both, [](PickupItem& p) {
                               // Large enough to reach the body from half a unit in front of the
                               // camera, so touch and look apply together.
                               p.colliderSize = P::Vec3(3);
                               p.ammoName = "pistol";
                           });
    // The key is held over the steps instead of tapped, so that it is down in the very frame in
    // which the touch is noticed.
    hold(KeyCode::F);
    step(3);
    release(KeyCode::F);
    EXPECT_FALSE(kit) << "taken";
    EXPECT_EQ(kitsOf(0), 1u) << "one kit, not two";
}

TEST_F(PickupTest, AmmunitionGoesToEveryMatchingWeaponOrWaitsInTheReserve) {
    ASSERT_TRUE(armed({{"fist"}, {"pistol"}, {"rifle", "pistol"}}, firstPerson));
    ASSERT_TRUE(waitTaken());
    ASSERT_EQ(weapon()->object().name(), "Pistol");
    auto take = [&](const std::string& ammo, bool autoApply, int amount = 20) {
        // The item lies far away and is taken by a direct call, so neither reach nor touch plays a
        // part and the test sees just where the ammunition goes.
        PickupItem* p = item("Ammo " + ammo, P::Vec3(30, 0.2f, 30), Kind::Ammo, Method::Raycast, [&](PickupItem& i) {
            i.ammoName = ammo;
            i.autoApply = autoApply;
            i.ammoAmount = amount;
        });
        p->PickUpObject(c->object());
    };
    take("pistol", false);
    // Two pistols in different slots, one of them not selected, receive a kit from the same item.
    EXPECT_EQ(kitsOf(1), 1u);
    EXPECT_EQ(kitsOf(2, 0), 0u) << "the rifle takes other ammunition";
    EXPECT_EQ(kitsOf(2, 1), 1u) << "each pistol its own kit";
    EXPECT_TRUE(inventory().ReserveAmmo.empty());
    // Using it on one weapon uses it up on all of them.
    inventory().UseKit("ammo");
    EXPECT_EQ(kitsOf(1), 0u);
    EXPECT_EQ(kitsOf(2, 1), 0u);

    // Applied at once: the first match only.
    WeaponController* rifle = inventory().slots[2].weaponSlotInGame[0].weapon->getComponent<WeaponController>();
    const float before = rifle->Attacks[0].inventoryAmmo;
    take("rifle", true, 15);
    EXPECT_FLOAT_EQ(rifle->Attacks[0].inventoryAmmo, before + 15);
    // Ammunition applied at once goes straight to the weapon's supply and leaves no kit behind.
    EXPECT_EQ(kitsOf(2, 0), 0u);

    // Nobody takes it: a reserve kit, which the next weapon of that kind picks up.
    take("shells", false, 8);
    ASSERT_EQ(inventory().ReserveAmmo.size(), 1u);
    P::SceneObject* shotgun = scene->instantiate(*weaponTemplate("shotgun"), P::Vec3(-5, 0.2f, 5), P::identityQuat());
    // A weapon lying in the level must not work like one in hand, so its controller is off until
    // it is taken.
    shotgun->getComponent<WeaponController>()->setEnabled(false);
    auto* pick = shotgun->addComponent<PickupItem>();
    pick->type = Kind::Weapon;
    // Counted from 1: this is slots[3] below.
    pick->inventorySlot = 4;
    pick->PickUpObject(c->object());
    EXPECT_TRUE(inventory().ReserveAmmo.empty());
    ASSERT_EQ(inventory().slots[3].weaponSlotInGame.size(), 1u);
    EXPECT_EQ(kitsOf(3), 1u);
    // The 8 rounds waited in the reserve and moved to the shotgun with their amount unchanged.
    EXPECT_EQ(inventory().slots[3].weaponSlotInGame[0].WeaponAmmoKits[0].AddedValue, 8);
}

TEST_F(PickupTest, WeaponPickupsGoIntoTheirSlotAndAnOutOfRangeSlotIsRefused) {
    ASSERT_TRUE(armed({{"pistol"}}, firstPerson));
    ASSERT_TRUE(waitTaken());
    // Slot 1 is the selected one, so the rifle goes straight into the hand; slot 4 is stored
    // without a switch; 0 and 9 lie just outside the range 1 to 8 on either side.
    const struct Case {
        int slot;
        bool taken;
        bool inHand;
    } cases[] = {{1, true, true}, {4, true, false}, {0, false, false}, {9, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE("slot " + std::to_string(k.slot));
        // Cleared for each case, or the warning for slot 0 would still be found when slot 9 is
        // checked.
        runtime.log().clearHistory();
        P::SceneObject* rifle = scene->instantiate(*weaponTemplate("rifle"), P::Vec3(-5, 0.2f, 5), P::identityQuat());
        auto* w = rifle->getComponent<WeaponController>();
        w->setEnabled(false);
        auto* pick = rifle->addComponent<PickupItem>();
        pick->type = Kind::Weapon;
        pick->inventorySlot = k.slot;
        pick->PickUpObject(c->object());
        EXPECT_EQ(pick->taken(), k.taken);
        if (!k.taken) {
            EXPECT_TRUE(logged("is not 1 .. 8; the weapon is not taken.", P::LogLevel::Warning));
            EXPECT_FALSE(w->enabled()) << "no weapon at work outside the inventory";
            EXPECT_FALSE(rifle->transform().parent());
            // The refused rifle still belongs to the level, so the test removes it itself.
            scene->destroy(rifle);
            continue;
        }
        auto& items = inventory().slots[static_cast<std::size_t>(k.slot - 1)].weaponSlotInGame;
        // A new weapon is added behind those already in the slot; slot 1 keeps its pistol in
        // front.
        EXPECT_EQ(items.back().weapon.get(), rifle);
        EXPECT_EQ(rifle->activeSelf(), k.inHand) << "into another slot it is stored hidden";
        if (k.inHand) {
            ASSERT_TRUE(waitTaken());
            EXPECT_EQ(weapon(), w);
        }
    }
}

TEST_F(PickupTest, DroppedWeaponLiesDisabledForASecondThenIsTakenAgainIntoItsSlot) {
    ASSERT_TRUE(armed({{"fist"}, {"pistol"}}, firstPerson));
    tap(KeyCode::E);
    ASSERT_TRUE(waitTaken());
    WeaponController* pistol = weapon();
    ASSERT_TRUE(pistol);
    P::SceneObject& o = pistol->object();
    // The second round drops a weapon that already carries the PickupItem from its first drop,
    // which must work just the same.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("drop " + std::to_string(round + 1));
        ASSERT_TRUE(waitTaken());
        // Cleared so that the drop sound is counted for this round alone.
        heard.clear();
        tap(KeyCode::G);
        EXPECT_EQ(heardCount("drop"), 1);
        EXPECT_FALSE(o.transform().parent());
        EXPECT_TRUE(inventory().slots[1].weaponSlotInGame.empty());
        EXPECT_FALSE(weapon());
        auto* pick = o.getComponent<PickupItem>();
        ASSERT_TRUE(pick);
        EXPECT_FALSE(pick->enabled());
        // The weapon remembers where it came from: slots[1] is written as 2, counted from 1.
        EXPECT_EQ(pick->inventorySlot, 2);
        EXPECT_FALSE(o.getComponent<P::BoxCollider>()->isTrigger) << "solid: it lands";
        // Long enough to fall, but still within the second in which the weapon cannot be taken;
        // the 30 steps further down carry it past that second.
        step(40);
        EXPECT_LT(o.transform().position().y, 0.5f) << "on the floor";
        EXPECT_TRUE(inventory().slots[1].weaponSlotInGame.empty()) << "not taken back at once";
        step(30);
        EXPECT_TRUE(pick->enabled());
        // Walking into it takes it back into the slot it came from.
        c->transform().setPosition(o.transform().position() - P::Vec3(0, o.transform().position().y, 0));
        step(5);
        ASSERT_EQ(inventory().slots[1].weaponSlotInGame.size(), 1u);
        EXPECT_EQ(inventory().slots[1].weaponSlotInGame[0].weapon.get(), &o);
        // Into another slot than the one in hand (bare hands): stored.
        inventory().Switch(1, false, false);
    }
}

TEST_F(PickupTest, DroppingASphereColliderWeaponOrOneWithoutABody) {
    const struct Case {
        const char* what;
        bool sphere;
        bool body;
    } cases[] = {{"sphere collider", true, true}, {"no body", false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(armed({{"pistol"}}, firstPerson));
        ASSERT_TRUE(waitTaken());
        P::SceneObject& o = weapon()->object();
        if (k.sphere) scene->destroy(o.getComponent<P::BoxCollider>());
        if (!k.body) scene->destroy(o.getComponent<P::RigidBody>());
        // A step passes between removing the old parts and adding the new collider.
        step();
        if (k.sphere) {
            auto* sphere = o.addComponent<P::SphereCollider>();
            sphere->radius = 0.1f;
            // Starting as a trigger is what gives the check below its meaning: the drop has to
            // turn it solid.
            sphere->setTrigger(true);  // as a weapon in hand has it
        }
        runtime.log().clearHistory();
        tap(KeyCode::G);
        EXPECT_FALSE(weapon());
        if (k.sphere) {
            EXPECT_FALSE(o.getComponent<P::SphereCollider>()->isTrigger);
            // A kinematic body ignores gravity, so the weapon would hang in the air where it was
            // let go.
            EXPECT_FALSE(o.getComponent<P::RigidBody>()->isKinematic);
        }
        if (!k.body) {
            EXPECT_TRUE(logged("has no RigidBody: it is dropped where it is.", P::LogLevel::Warning));
        }
        despawn(c);
        freshSoldier();
    }
}

TEST_F(PickupTest, DropIsRefusedForGrenadesBareHandsAndWithinASecond) {
    ASSERT_TRUE(armed({{"fist"}, {"hand_grenade"}, {"pistol"}, {"rifle"}}, firstPerson));
    step(5);
    tap(KeyCode::G);
    // A refused drop must not start the one-second wait, or the next real drop would be blocked
    // for nothing.
    EXPECT_TRUE(inventory().canDropWeapon) << "bare hands: nothing to drop";
    tap(KeyCode::E);
    ASSERT_TRUE(waitTaken());
    // Makes sure that a grenade is really in hand, since the refusal below would otherwise prove
    // nothing.
    ASSERT_TRUE(attack().AttackType == WeaponsHelper::TypeOfAttack::Grenade);
    tap(KeyCode::G);
    EXPECT_EQ(inventory().slots[1].weaponSlotInGame.size(), 1u) << "grenades stay";
    tap(KeyCode::E);
    ASSERT_TRUE(waitTaken());
    tap(KeyCode::G);
    EXPECT_TRUE(inventory().slots[2].weaponSlotInGame.empty());
    EXPECT_FALSE(inventory().canDropWeapon) << "for a second after a drop";
    // The rifle comes into the hand next.
    ASSERT_TRUE(waitTaken());
    ASSERT_EQ(weapon()->object().name(), "Rifle");
    // Taking the rifle may have used up the second since the last drop, so the blocked state is
    // set by hand.
    inventory().canDropWeapon = false;
    tap(KeyCode::G);
    EXPECT_EQ(inventory().slots[3].weaponSlotInGame.size(), 1u) << "refused within the second";
    // More than a second passes before the flag is set again, so no wait left from the first drop
    // can interfere with the last one.
    step(static_cast<int>(1.1f / kDt));
    inventory().canDropWeapon = true;
    tap(KeyCode::G);
    EXPECT_TRUE(inventory().slots[3].weaponSlotInGame.empty());
}

TEST_F(PickupTest, HealthKitsHealPastTheMaximumAndTheSelectionStaysInRange) {
    ASSERT_TRUE(armed({{"pistol"}}, firstPerson));
    InventoryManager& inv = inventory();
    inv.UseKit("health");
    EXPECT_FLOAT_EQ(c->PlayerHealth, 100) << "none carried: nothing";
    // Kits of 10, 20 and 30. Using index 0 gives 110 and moves the selection to index 1 of {20,
    // 30}; the 30 gives 140 and the selection wraps to 0; the last 20 gives 160 and leaves the
    // list empty.
    for (int v : {10, 20, 30}) {
        CharacterHelper::Kit k;
        k.AddedValue = v;
        inv.HealthKits.push_back(k);
    }
    inv.currentHealthKit = 0;
    inv.UseKit("health");
    EXPECT_FLOAT_EQ(c->PlayerHealth, 110) << "not capped at the maximum";
    ASSERT_EQ(inv.HealthKits.size(), 2u);
    // The selection moves on after a use, so the next kit is the 30 and not the 20 that slid into
    // index 0.
    EXPECT_EQ(inv.currentHealthKit, 1);
    EXPECT_EQ(inv.HealthKits[1].AddedValue, 30);
    inv.UseKit("health");  // the last of the list: the selection wraps to 0
    EXPECT_FLOAT_EQ(c->PlayerHealth, 140);
    EXPECT_EQ(inv.currentHealthKit, 0);
    inv.DownInventoryValue("health");
    EXPECT_EQ(inv.currentHealthKit, 0) << "a single kit";
    inv.UseKit("health");
    EXPECT_FLOAT_EQ(c->PlayerHealth, 160);
    EXPECT_TRUE(inv.HealthKits.empty());
    EXPECT_EQ(inv.currentHealthKit, 0) << "never -1";
    // Stepping through an empty list must leave the index at 0 in both directions.
    inv.UpInventoryValue("health");
    inv.DownInventoryValue("health");
    EXPECT_EQ(inv.currentHealthKit, 0);
}

TEST_F(PickupTest, PunchesAreAtLeastTheirIntervalApartAndEndInTime) {
    const struct Case {
        const char* view;
        std::function<void(Controller&)> edit;
        bool shortHands;  // fewer hands clips than whole-body clips
    } cases[] = {{"third person", {}, false},
                 {"third person, one hands clip", {}, true},
                 {"first person", firstPerson, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.view);
        // Changed on the soldier before arming, so that the lists of clips differ in length from
        // the start; a clip number valid for the longer list must not break the shorter one.
        if (k.shortHands) soldier->getComponent<InventoryManager>()->fistAttackHandsAnimations.resize(1);
        ASSERT_TRUE(armed({{"fist"}}, k.edit));
        InventoryManager& inv = inventory();
        step(60);
        std::vector<int> punches;
        int attackFell = -1;
        // 100 steps have to hold at least two punches; the ASSERT below checks that before
        // punches[1] is read.
        for (int f = 0; f < 100; ++f) {
            // The timer counts up between punches and falls back when one starts, so a smaller
            // value after the step marks a punch.
            const float before = inv._rateOfAttack;
            // The button is pressed anew every fourth step, far more often than punches are
            // allowed, so the gap between punches comes from the interval and not from the input.
            if (f % 4 == 0) hold(KeyCode::Mouse0);
            else release(KeyCode::Mouse0);
            step();
            if (inv._rateOfAttack < before) punches.push_back(f);
            // Records the first step after the first punch at which the animator's Attack is off
            // again; -1 means not yet seen.
            if (attackFell < 0 && !punches.empty() && f > punches[0] && !c->anim->getBool("Attack")) attackFell = f;
        }
        release(KeyCode::Mouse0);
        ASSERT_GE(punches.size(), 2u);
        // One step of tolerance, because punches can begin on whole steps only.
        EXPECT_GE(static_cast<float>(punches[1] - punches[0]) * kDt, inv.RateOfAttack - kDt);
        // A test for the beginning of the name, which covers both third person rows. There Attack
        // has to fall after half the interval, within two steps.
        if (std::string(k.view).rfind("third", 0) == 0) {
            EXPECT_NEAR(static_cast<float>(attackFell - punches[0]) * kDt, inv.RateOfAttack / 2, 2 * kDt);
        }
        step(60);
        EXPECT_FALSE(inv.activateMeleeTimer) << "the punch ends";
        // A collider left on would keep striking after the punch is over.
        EXPECT_FALSE(inv.RightHandCollider->enabled());
        despawn(c);
        freshSoldier();
    }
}

}  // namespace
