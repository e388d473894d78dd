// The inventory: building items, stepping through them, the switch and its
// timings, the wheel on every device, and the hands taking the weapon.

#include "weapons/weapon_fixture.hpp"

#include "camera/camera_controller.hpp"
#include "ui/ui_manager.hpp"

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;
using P::KeyCode;

namespace {

// Drives the inventory of an armed soldier through keys, wheel buttons and direct calls, and
// checks which item ends up in hand. A test lists the items slot by slot for armed(), causes a
// switch, lets settle() step the game until the switch is over, and then reads held(). Reading
// earlier is done on purpose where the course of the switch itself is measured. Templates and the
// interface are prepared before armed(), and tests that need a second soldier call despawn() and
// freshSoldier() in between.
class InventoryTest : public WeaponTest {
protected:
    InventoryManager& inv() const { return *c->WeaponManager; }
    std::string held() const {
        const WeaponController* w = inv().weaponInHand();
        // Bare hands have no WeaponController, so a null weapon is reported under the name
        // "hands".
        return w ? w->object().name() : "hands";
    }
    // Steps until the switch has finished: the item is in hand and taken.
    void settle() {
        // The three flags together mean that no switch is pending or running. The bound of 600
        // steps keeps a switch that gets stuck from hanging the test; the checks after settle()
        // then fail instead.
        for (int i = 0; i < 600 && !(inv().hasWeaponTaken && !inv().hasWeaponChanged && !inv().hideAllWeapons); ++i)
            step();
        if (inv().weaponInHand()) {
            // An ASSERT in a helper leaves the helper, not the calling test, so the caller runs on
            // after a failure here.
            ASSERT_TRUE(waitTaken());
        }
    }
    UIHelper::Inventory& wheel() const { return c->UIManager->CharacterUI.Inventory; }
};

// Slot 0 is empty, slot 1 holds the pistol, slot 2 the rifle and a grenade without ammunition. E
// from the rifle passes the grenade and the empty slot 0 and returns to the pistol; Q from the
// pistol goes the same way backwards and lands on the rifle. The grenade is emptied before arming
// so that the soldier is built with it in that state.
TEST_F(InventoryTest, StepsSkipEmptySlotsAndUnusableItemsAndWrap) {
    emptyGrenade();
    ASSERT_TRUE(armed({{}, {"pistol"}, {"rifle", "grenade"}}, firstPerson));
    settle();
    EXPECT_EQ(held(), "Pistol") << "the first usable item after slot 0";
    // The count includes the grenade, although it cannot be selected: skipping happens while
    // stepping, not while building.
    EXPECT_EQ(inv().allWeaponsCount, 3);
    tap(KeyCode::E);
    settle();
    EXPECT_EQ(held(), "Rifle");
    tap(KeyCode::E);
    settle();
    EXPECT_EQ(held(), "Pistol") << "the empty grenade is skipped";
    tap(KeyCode::Q);
    settle();
    EXPECT_EQ(held(), "Rifle");
}

// Covers the two cases where stepping has a single weapon to find: alone in slot 0, and next to
// bare hands, where E has to alternate between the two.
TEST_F(InventoryTest, ALoneWeaponIsTakenAndComesBackAfterBareHands) {
    ASSERT_TRUE(armed({{"rifle"}}, firstPerson));
    settle();
    EXPECT_EQ(held(), "Rifle") << "slot 0's only weapon, found after trying the other slots";
    despawn(c);
    freshSoldier();

    ASSERT_TRUE(armed({{"rifle"}, {"fist"}}, firstPerson));
    settle();
    EXPECT_EQ(held(), "hands") << "bare hands in slot 1 come first";
    tap(KeyCode::E);
    settle();
    EXPECT_EQ(held(), "Rifle");
    tap(KeyCode::E);
    settle();
    EXPECT_EQ(held(), "hands");
    tap(KeyCode::E);
    settle();
    EXPECT_EQ(held(), "Rifle") << "a weapon put away for bare hands is no longer in hand";
}

// Measures the two stages of a switch one after the other: first the take clip, at whose end the
// manager's hasWeaponTaken turns true, then the blend of the hands, at whose end the animator's
// HasWeaponTaken follows.
TEST_F(InventoryTest, SwitchTakesTheWeaponThroughItsTakeClipAndTheHandsBlend) {
    for (bool first : {true, false}) {
        SCOPED_TRACE(first ? "first person" : "third person");
        ASSERT_TRUE(armed({{"pistol"}, {"rifle"}}, first ? firstPerson : std::function<void(Controller&)>{}));
        settle();
        // No settle() after this tap, because the checks below need the switch at its very start.
        // The soldier held the rifle before, so the pistol is the weapon being taken.
        tap(KeyCode::E);
        WeaponController& pistol = *inv().weaponInHand();
        ASSERT_EQ(pistol.object().name(), "Pistol");
        EXPECT_FALSE(pistol.canAttack);
        EXPECT_FALSE(inv().hasWeaponTaken);
        EXPECT_FALSE(c->anim->getBool("HasWeaponTaken"));
        // Steps are counted and multiplied by kDt to get seconds; the limit of 300 ends the loop
        // if the flag does not come.
        int frames = 0;
        while (!inv().hasWeaponTaken && frames < 300) step(), ++frames;
        EXPECT_NEAR(frames * kDt, WeaponsHelper::clipLength(pistol.characterAnimations.TakeWeapon.get(), runtime),
                    3 * kDt);
        frames = 0;
        while (!c->anim->getBool("HasWeaponTaken") && frames < 300) step(), ++frames;
        // Counted from the end of the take clip, not from the key press: one second in first
        // person, two in third, give or take three steps.
        EXPECT_NEAR(frames * kDt, first ? 1.0f : 2.0f, 3 * kDt) << "the hands blend in";
        // Attacking may become possible a little after the blend, so it gets up to 60 more steps.
        for (int i = 0; i < 60 && !pistol.canAttack; ++i) step();
        EXPECT_TRUE(pistol.canAttack);
        // The next view needs a soldier of its own, armed from the start, or the pistol would
        // already be in hand.
        despawn(c);
        freshSoldier();
    }
}

// The rows follow the order in which E reaches the items: slot 1 comes first, and the bare hands
// of slot 0 come last after the wrap. The last row also shows that the divider goes back to 1 once
// the weight is gone.
TEST_F(InventoryTest, WeaponWeightSlowsTheHolder) {
    ASSERT_TRUE(armed({{"fist"}, {"pistol"}, {"rifle"}, {"minigun"}}, firstPerson));
    const struct {
        const char* item;
        float divider;
    } expected[] = {{"Pistol", 1}, {"Rifle", 1.1f}, {"Minigun", 1.2f}, {"hands", 1}};
    for (const auto& e : expected) {
        settle();
        EXPECT_EQ(held(), e.item);
        EXPECT_FLOAT_EQ(c->speedDevider, e.divider);
        tap(KeyCode::E);
    }
}

// Two halves: a normal switch waits until the aiming hands are down, and a switch whose hands do
// not come down goes on after kSwitchWaitLimit.
TEST_F(InventoryTest, SwitchWhileAimingLowersFirstAndDoesNotWaitForever) {
    ASSERT_TRUE(armed({{"pistol"}, {"rifle"}}, firstPerson));
    settle();
    WeaponController& rifle = *inv().weaponInHand();
    ASSERT_EQ(rifle.object().name(), "Rifle") << "slot 0's weapon comes after the others";
    tap(KeyCode::Mouse1);
    // Gives the hands time to arrive at the aiming position, so that the switch has something to
    // lower.
    step(60);
    ASSERT_TRUE(rifle.isAimEnabled);
    tap(KeyCode::E);
    EXPECT_FALSE(rifle.isAimEnabled) << "lowered at once";
    EXPECT_EQ(held(), "Rifle") << "the switch waits for the hands";
    int frames = 0;
    while (held() == "Rifle" && frames < 120) step(), ++frames;
    EXPECT_EQ(held(), "Pistol");
    // Guards against a switch that happens at once: more than 6 steps must pass between the key
    // and the new weapon.
    EXPECT_GT(frames, 6);

    // Hands that never settle: about a second, then the switch goes on.
    settle();
    WeaponController& pistol = *inv().weaponInHand();
    tap(KeyCode::Mouse1);
    step(60);
    ASSERT_TRUE(pistol.isAimEnabled);
    tap(KeyCode::Q);
    // The component is disabled after the key press, once the switch has been asked for. From then
    // on nothing sets setHandsPositionsAim back to true, so the time limit is the one way out of
    // the wait.
    pistol.setEnabled(false);  // its hands stay where they are
    pistol.setHandsPositionsAim = false;
    frames = 0;
    while (held() == "Pistol" && frames < 240) step(), ++frames;
    EXPECT_EQ(held(), "Rifle");
    // Accepts anything from the limit itself to 0.2 seconds above it.
    EXPECT_NEAR(frames * kDt, InventoryManager::kSwitchWaitLimit + 0.1f, 0.1f);
}

// The slots lie clockwise in steps of 45 degrees with slot 1 straight up. Right is two steps on,
// so slot 3; up and to the left is seven steps on, which would be 8 and wraps to slot 0. A centred
// stick gives -1, no choice.
TEST_F(InventoryTest, StickDirectionChoosesTheSlotThatLiesThere) {
    const struct {
        P::Vec2 stick;
        int slot;
    } cases[] = {
        {{0, 1}, 1},          {{0.7f, 0.7f}, 2}, {{1, 0}, 3},  {{0.7f, -0.7f}, 4}, {{0, -1}, 5},
        {{-0.7f, -0.7f}, 6},  {{-1, 0}, 7},      {{-0.7f, 0.7f}, 0},
        {{0.5f, 0.5f}, 2},  // a half push still points up and to the right
        {{0, 0}, -1},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(InventoryManager::wheelSlotForStick(k.stick), k.slot) << k.stick.x << ", " << k.stick.y;
    }
}

// The offset of a button from its anchor is passed in as if it were a stick push. This ties the
// layout of the demo wheel to the slot calculation: moving a button into another sector, or
// reordering the buttons, fails here.
TEST_F(InventoryTest, DemoWheelButtonsSitWhereTheStickChoosesThem) {
    withDemoInterface();
    ASSERT_TRUE(armed({{"rifle"}}));
    for (int i = 0; i < 8; ++i) {
        const auto& button = wheel().WeaponsButtons[static_cast<std::size_t>(i)];
        ASSERT_TRUE(button);
        const P::Vec2 at = static_cast<P::RectangleTransform&>(button->transform()).anchoredPosition;
        EXPECT_EQ(InventoryManager::wheelSlotForStick(at), i) << "slot button " << i;
    }
}

// Opening, choosing and closing the wheel with each device; closing takes the choice.
TEST_F(InventoryTest, WheelWorksOnEveryDevice) {
    withDemoInterface();
    ASSERT_TRUE(armed({{"fist"}, {"rifle"}, {"pistol"}}));
    settle();
    ASSERT_EQ(held(), "Rifle");
    // The same four actions for each device, so that one sequence of checks serves them all. The
    // actions capture the fixture by reference and run later, inside the loop.
    const struct Device {
        const char* name;
        std::function<void()> open, choosePistol, chooseRifle, close;
    } devices[] = {
        {"keyboard and mouse", [&] { tap(KeyCode::Tab); },
         [&] { wheel().WeaponsButtons[2]->onClick.invoke(); }, [&] { wheel().WeaponsButtons[1]->onClick.invoke(); },
         [&] { tap(KeyCode::Tab); }},
        {"gamepad", [&] { tap(KeyCode::JoystickButton3); },
         [&] {
             // The stick is pushed for one step and let go before the wheel closes, so the choice
             // has to outlast the push.
             runtime.input().setAxis("Gamepad Horizontal", 0.7f);  // up and to the right: slot 2
             runtime.input().setAxis("Gamepad Vertical", 0.7f);
             step();
             runtime.input().setAxis("Gamepad Horizontal", 0);
             runtime.input().setAxis("Gamepad Vertical", 0);
         },
         [&] {
             runtime.input().setAxis("Gamepad Vertical", 1);  // straight up: slot 1
             step();
             runtime.input().setAxis("Gamepad Vertical", 0);
         },
         [&] { tap(KeyCode::JoystickButton3); }},
        {"touch", [&] { inv().UIInventory(); }, [&] { wheel().WeaponsButtons[2]->onClick.invoke(); },
         [&] { wheel().WeaponsButtons[1]->onClick.invoke(); }, [&] { inv().UIInventory(); }},
    };
    // A pass begins and ends with the rifle in hand, which is what lets the next device start from
    // the same state.
    for (const Device& d : devices) {
        SCOPED_TRACE(d.name);
        d.open();
        ASSERT_TRUE(inv().inventoryIsOpened);
        EXPECT_TRUE(c->CameraController->cameraPause) << "the camera holds still while the wheel is open";
        EXPECT_TRUE(wheel().MainObject->activeInHierarchy());
        d.choosePistol();
        // The selection changes at once while the hand still holds the old weapon: currentSlot is
        // the choice, not the item held.
        EXPECT_EQ(inv().currentSlot, 2);
        EXPECT_EQ(held(), "Rifle") << "taken when the wheel closes";
        d.close();
        EXPECT_FALSE(inv().inventoryIsOpened);
        EXPECT_FALSE(c->CameraController->cameraPause);
        settle();
        EXPECT_EQ(held(), "Pistol");
        d.open();
        d.chooseRifle();
        d.close();
        settle();
        EXPECT_EQ(held(), "Rifle");
    }
}

// The counter reads position and total, counted from 1: index 1 of three items shows "2/3". The
// second part chooses a slot whose item cannot be used and expects closing the wheel to restore
// the earlier choice.
TEST_F(InventoryTest, WheelShowsTheItemCounterAndUndoesAnEmptyGrenadeChoice) {
    withDemoInterface();
    emptyGrenade();
    ASSERT_TRUE(armed({{"fist"}, {"rifle", "pistol", "shotgun"}, {"grenade"}}));
    settle();
    tap(KeyCode::Tab);
    wheel().DownWeaponButton->onClick.invoke();  // the next item of the slot
    step();
    ASSERT_TRUE(wheel().WeaponsCount);
    EXPECT_EQ(wheel().WeaponsCount->text, "2/3");
    EXPECT_TRUE(wheel().WeaponsCount->object().activeSelf());
    // Going back to the first item also matters further down, where index 0 is the one to be
    // restored.
    wheel().UpWeaponButton->onClick.invoke();
    step();
    EXPECT_EQ(wheel().WeaponsCount->text, "1/3");

    wheel().WeaponsButtons[2]->onClick.invoke();  // the grenade weapon without grenades
    // The choice is accepted while the wheel is open; it is undone on closing.
    EXPECT_EQ(inv().currentSlot, 2);
    tap(KeyCode::Tab);
    EXPECT_EQ(inv().currentSlot, 1) << "back to what was selected";
    EXPECT_EQ(inv().slots[1].currentWeaponInSlot, 0);
    // Neither flag may be set, since a switch started here would put the rifle away and take it
    // out again for nothing.
    EXPECT_FALSE(inv().hasWeaponChanged);
    EXPECT_FALSE(inv().hideAllWeapons);
    settle();
    EXPECT_EQ(held(), "Rifle");
}

TEST_F(InventoryTest, ItemsAreBuiltOnceAndGoneItemsAreSkipped) {
    ASSERT_TRUE(armed({{"fist"}, {"rifle"}, {"pistol"}}, firstPerson));
    settle();
    // Enabling runs a second time on an inventory that is already filled, which must not build the
    // items again.
    inv().setEnabled(false);
    inv().setEnabled(true);
    settle();
    EXPECT_EQ(inv().itemCount(), 3) << "enabling again builds nothing new";
    EXPECT_EQ(count("Rifle"), 1);

    // Stepping items of an empty slot does nothing.
    inv().currentSlot = 5;
    inv().UpInventoryValue("weapon");
    inv().DownInventoryValue("weapon");
    EXPECT_EQ(inv().slots[5].currentWeaponInSlot, 0);

    // A carried weapon destroyed from outside: choosing it does nothing, taking it gives bare hands.
    inv().currentSlot = 1;
    // Destroys the object behind the inventory's back, leaving its entry in slot 2 with a dead
    // reference.
    scene->destroy(inv().slots[2].weaponSlotInGame[0].weapon.get());
    step();
    inv().SelectWeaponInInventory(2);
    EXPECT_EQ(inv().currentSlot, 1);
    inv().slots[2].currentWeaponInSlot = 0;
    // Switch() is called directly, past the refusal that SelectWeaponInInventory() just showed, so
    // it has to cope with the gone weapon itself.
    inv().Switch(2, false, false);
    step();
    EXPECT_EQ(held(), "hands");
}

TEST_F(InventoryTest, EntryWithoutAWeaponComponentIsReportedAndSkipped) {
    // Builds a template with a name and nothing else and enters it in the fixture's table, so that
    // armed() can use "crate" like a real weapon.
    P::Scene& store = runtime.assets().templateStore();
    P::SceneObject* plain = store.newDetachedObject("Crate");
    store.attach({plain});
    made["crate"] = plain;
    ASSERT_TRUE(armed({{"crate", "pistol"}}, firstPerson));
    settle();
    EXPECT_TRUE(logged("(Inventory) Slot 0, entry 0: \"Crate\" has no WeaponController; the entry is skipped.",
                       P::LogLevel::Warning));
    // The bad entry does not block its slot: the pistol behind it is still built and taken.
    EXPECT_EQ(held(), "Pistol");
}

// The hands let go while reloading and take the weapon again afterwards; a
// weapon whose hands follow its clips counts as taken once the blend is out.
TEST_F(InventoryTest, HandsBlendOutForAReloadAndAnimatedHandsCountAsTaken) {
    ASSERT_TRUE(armed({{"rifle"}}, firstPerson));
    settle();
    // A magazine that is nearly empty makes sure that R really starts a reload.
    inv().weaponInHand()->Attacks[0].curAmmo = 1;
    tap(KeyCode::R);
    step(70);
    // SmoothIKSwitch is the weight of the blend: 1 with the hands on the weapon, 0 with the hands
    // left to the animation.
    EXPECT_FLOAT_EQ(inv().SmoothIKSwitch, 0);
    EXPECT_FALSE(c->anim->getBool("HasWeaponTaken"));
    ASSERT_TRUE(waitTaken());
    EXPECT_FLOAT_EQ(inv().SmoothIKSwitch, 1);
    despawn(c);
    freshSoldier();

    madeTemplate("animated", "pistol", [](WeaponController& w) {
        // Set in all the weapon's infos, so the result does not depend on which of them is in use.
        for (auto& slot : w.WeaponInfos) slot.disableIkInNormalState = true;
    });
    ASSERT_TRUE(armed({{"animated"}}, firstPerson));
    for (int i = 0; i < 120 && !inv().hasWeaponTaken; ++i) step();
    // One more step, so that the animator parameter can follow the flag that ended the loop.
    step();
    EXPECT_FLOAT_EQ(inv().SmoothIKSwitch, 0);
    EXPECT_TRUE(c->anim->getBool("HasWeaponTaken")) << "no blend to wait for";
}

TEST_F(InventoryTest, BareHandsKeepTheArmsLayerOff) {
    ASSERT_TRUE(armed({{"fist"}, {"rifle"}}));
    settle();
    // The sum is tested because either layer may carry the arms; what matters is that they are not
    // both off before the switch.
    EXPECT_GT(c->anim->layerWeight(WeaponsHelper::kArmsLayer) + c->anim->layerWeight(WeaponsHelper::kWeaponLayer), 0.5f);
    tap(KeyCode::Q);
    settle();
    EXPECT_EQ(held(), "hands");
    // The weights may take a while to run down after the switch is over; by now they have to be
    // exactly 0.
    step(60);
    EXPECT_FLOAT_EQ(c->anim->layerWeight(WeaponsHelper::kArmsLayer), 0);
    EXPECT_FLOAT_EQ(c->anim->layerWeight(WeaponsHelper::kWeaponLayer), 0);
}

// Holding the button for 60 steps costs one round, and the next round needs a release first: from
// ammo to ammo - 1 during the long touch, then to ammo - 2 with the second one.
TEST_F(InventoryTest, OnScreenAttackButtonFiresOneSingleShotPerTouch) {
    ASSERT_TRUE(armed({{"pistol"}}, firstPerson));
    settle();
    WeaponsHelper::Attack& a = inv().weaponInHand()->Attacks[0];
    const float ammo = a.curAmmo;
    inv().UIAttack();
    step(60);
    EXPECT_FLOAT_EQ(a.curAmmo, ammo - 1);
    inv().UIEndAttack();
    step();
    inv().UIAttack();
    step(2);
    inv().UIEndAttack();
    EXPECT_FLOAT_EQ(a.curAmmo, ammo - 2);
}

TEST_F(InventoryTest, HandTransitionWithNothingToMoveEndsAtOnce) {
    madeTemplate("bare", "pistol", [](WeaponController& w) {
        for (auto& slot : w.WeaponInfos) {
            // Zero positions and rotations for both hands stand for a weapon whose hand placement
            // was not set up, which is what leaves CanUseIK false.
            slot.RightHandPosition = slot.LeftHandPosition = P::Vec3(0);
            slot.RightHandRotation = slot.LeftHandRotation = P::Vec3(0);
        }
    });
    ASSERT_TRUE(armed({{"bare"}}, firstPerson));
    settle();
    WeaponController& w = *inv().weaponInHand();
    EXPECT_FALSE(w.CanUseIK);
    // Puts the weapon into the middle of a hand transition by hand. With no hands to move, nothing
    // would ever report arrival, so a single step has to end it. Despite its name, aimTimeout is
    // true when aiming is allowed.
    w.setHandsPositionsAim = false;
    w.aimTimeout = false;
    step();
    EXPECT_TRUE(w.setHandsPositionsAim);
    EXPECT_TRUE(w.aimTimeout) << "aiming is possible again";
}

}  // namespace
