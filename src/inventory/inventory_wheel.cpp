// The inventory wheel: opening and closing it on every device, choosing a
// slot by button, stick or arrows, stepping items and kits within a slot,
// and wiring its buttons.

#include "inventory/inventory_manager.hpp"

#include "camera/camera_controller.hpp"
#include "character/controller.hpp"
#include "session/action_slots.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace Halvenmark::Fennick::Scripts {

namespace {

constexpr int kSlotCount = 8;
// Entries 0 to 7 belong to the slot buttons, so the two kit buttons follow directly after them.
constexpr int kHealthButtonLook = 8;  // entries of the captured normal looks
constexpr int kAmmoButtonLook = 9;
constexpr float kStickDeadZone = 0.1f;
// Applied to x and y separately. Neighbouring directions overlap at this width, which leaves no
// gap between slots: (0.35, 0.94) fits both slot 1 and slot 2, and the table order gives it to
// slot 1. A much smaller value would open dead angles between slots.
constexpr float kDirectionTolerance = 0.4f;

// Stick directions (up = +y) of the wheel's slots, tested in this order.
struct SlotDirection {
    int slot;
    P::Vec2 direction;
};
constexpr std::array<SlotDirection, 8> kSlotDirections{{{1, {0, 1}},
                                                         {2, {0.707f, 0.707f}},
                                                         {3, {1, 0}},
                                                         {4, {0.707f, -0.707f}},
                                                         {5, {0, -1}},
                                                         {6, {-0.707f, -0.707f}},
                                                         {7, {-1, 0}},
                                                         {0, {-0.707f, 0.707f}}}};

// Compares first because CheckInventoryButtons calls this every frame while the wheel is open; an
// element already in the wanted state is left alone. A null object is ignored.
void setShown(P::SceneObject* o, bool shown) {
    if (o && o->activeSelf() != shown) o->setActive(shown);
}
template <class T>
void setShown(const P::Ref<T>& element, bool shown) {
    if (element) setShown(&element->object(), shown);
}

// True for a carried weapon, not a fist, that CheckWeapon answers with a negative number. The
// attack type is not tested here, so CheckWeapon's answer is what decides. An index outside the
// slots or the slot's items gives false, so callers need no range check.
bool isEmptyGrenade(const std::array<CharacterHelper::InventorySlot, 8>& slots, int slot) {
    if (slot < 0 || slot >= kSlotCount) return false;
    const auto& s = slots[static_cast<std::size_t>(slot)];
    const int i = s.currentWeaponInSlot;
    if (i < 0 || i >= static_cast<int>(s.weaponSlotInGame.size())) return false;
    const CharacterHelper::Weapon& item = s.weaponSlotInGame[static_cast<std::size_t>(i)];
    return item.weapon && !item.fistAttack && CharacterHelper::CheckWeapon(slots, slot, i) < 0;
}

}  // namespace

int InventoryManager::wheelSlotForStick(const P::Vec2& stick) {
    // Normalizing makes the direction count and not how far the stick is pushed: (0.2, 0.2)
    // becomes about (0.707, 0.707) and chooses slot 2. A zero vector fits no entry, since each one
    // has a component of at least 0.707, and gives -1.
    const P::Vec2 v = P::normalizeSafe(stick);
    for (const SlotDirection& d : kSlotDirections)
        if (std::abs(v.x - d.direction.x) < kDirectionTolerance && std::abs(v.y - d.direction.y) < kDirectionTolerance)
            return d.slot;
    return -1;
}

// ---- Opening and closing -------------------------------------------------------------------------

void InventoryManager::wheelInput() {
    // Controller is dereferenced unchecked, so the caller must have made sure that it is set.
    Scripts::Controller& c = *Controller;
    UIManager* interface = ui();
    if (!interface || !interface->CharacterUI.Inventory.MainObject) return;
    const ProjectSettings* settings = c.projectSettings.get();
    const bool mobileDebug = settings && settings->mobileDebug;
    if (c.touchMode() || mobileDebug) {
        // Hold mode. ActivateInventory is called on every frame of the hold and returns early once
        // the wheel is open. After the release closeInventory lets DeactivateInventory run once
        // and not on every following frame.
        if (pressInventoryButton) {
            if (pressedUIInventoryButton) {
                ActivateInventory();
            } else if (!closeInventory) {
                DeactivateInventory();
            }
        }
        // Toggle mode: the button's click calls UIInventory.
    } else if (c.actionEnabled(ActionSlots::InventoryWheel)) {
        // The same two modes for keys and gamepad: held open, or toggled by each press according
        // to inventoryIsOpened.
        if (pressInventoryButton) {
            if (c.actionHeld(ActionSlots::InventoryWheel)) ActivateInventory();
            else if (!closeInventory) DeactivateInventory();
        } else if (c.actionPressed(ActionSlots::InventoryWheel)) {
            if (inventoryIsOpened) DeactivateInventory();
            else ActivateInventory();
        }
    }
    // Comes after the input above, so a wheel opened in this frame is refreshed in this frame too,
    // and one just closed is not.
    if (inventoryIsOpened && !c.AdjustmentScene) CheckInventoryButtons();
}

void InventoryManager::ActivateInventory() {
    Scripts::Controller* c = Controller.get();
    const Scripts::WeaponController* w = weaponInHand();
    // hasWeaponTaken keeps the wheel shut while a switch is still running, so a new choice cannot
    // cut into it.
    if (!c || c->isPause || inventoryIsOpened || c->AdjustmentScene || !hasWeaponTaken) return;
    if (w && (w->isReloadEnabled || (w->isAimEnabled && w->useAimTexture))) return;
    UIManager* interface = ui();
    const CharacterHelper::InventorySlot* slot = slotAt(currentSlot);
    // Remembered for DeactivateInventory, which returns to this slot and item when the wheel is
    // closed on a spent grenade.
    previousSlot = currentSlot;
    previousWeaponInSlot = slot ? slot->currentWeaponInSlot : 0;
    inventoryIsOpened = true;
    // The wheel is shared by the level's characters: its buttons act for whoever opened it.
    wireWheel();
    UIHelper::ManageUIButtons(c, this, interface, false);
    CheckInventoryButtons();
    DeselectAllSlots(currentSlot);
    // DeselectAllSlots skipped the current slot, so its look is set here, unless it holds a spent
    // grenade, which gets no highlight.
    if (interface && !isEmptyGrenade(slots, currentSlot)) Helper::ChangeButtonColor(*interface, currentSlot, "high");
    showImage("weapon");
    showImage("health");
    showImage("ammo");
    if (interface) UIHelper::show(interface->CharacterUI.Inventory.MainObject);
    c->hasMoveButtonPressed = false;
    // Besides the camera, this flag stops CheckPickUp and DropWeapon while the wheel is open.
    if (c->CameraController) c->CameraController->cameraPause = true;
    // Lets the next release in hold mode close the wheel again.
    closeInventory = false;
}

void InventoryManager::DeactivateInventory() {
    Scripts::Controller* c = Controller.get();
    UIManager* interface = ui();
    if (interface) UIHelper::hide(interface->CharacterUI.Inventory.MainObject);
    inventoryIsOpened = false;
    // Tells wheelInput that the closing is done; without it hold mode would close again on every
    // frame with the button up.
    closeInventory = true;
    if (c && c->CameraController) c->CameraController->cameraPause = false;
    if (isEmptyGrenade(slots, currentSlot)) {
        // An empty grenade can be looked at, never taken: back to what was selected, nothing pending.
        if (interface) {
            Helper::ChangeButtonColor(*interface, previousSlot, "high");
            Helper::ChangeButtonColor(*interface, currentSlot, "norm");
        }
        // Changed after the two colour calls, which need both the old and the new slot. For
        // example, a wheel opened on slot 2 and closed on a spent grenade in slot 5 goes back to
        // slot 2 and the item selected there at opening.
        currentSlot = previousSlot;
        if (CharacterHelper::InventorySlot* s = slotAt(currentSlot)) s->currentWeaponInSlot = previousWeaponInSlot;
        // Both flags are cleared so that the test at the end of this method starts no switch.
        hideAllWeapons = false;
        hasWeaponChanged = false;
    } else if (interface) {
        Helper::ChangeButtonColor(*interface, currentSlot, "high");
    }
    if (interface) {
        UIHelper::Inventory& wheel = interface->CharacterUI.Inventory;
        // The kit buttons get back the look that SetInventoryUI captured in entries 8 and 9.
        if (wheel.HealthButton)
            Helper::ChangeButtonColor(*wheel.HealthButton, wheel.normButtonsColors[kHealthButtonLook],
                                      wheel.normButtonsSprites[kHealthButtonLook]);
        if (wheel.AmmoButton)
            Helper::ChangeButtonColor(*wheel.AmmoButton, wheel.normButtonsColors[kAmmoButtonLook],
                                      wheel.normButtonsSprites[kAmmoButtonLook]);
    }
    if (c) UIHelper::ManageUIButtons(c, this, interface, false);
    // Choices made in the wheel take effect here, after any return from a spent grenade. A weapon
    // being aimed goes through switchWhenLowered; otherwise the switch starts at once.
    if (hasWeaponChanged || hideAllWeapons) {
        Scripts::WeaponController* w = weaponInHand();
        if (w && w->isAimEnabled) switchWhenLowered();
        else SwitchNewWeapon(true);
    }
}

// ---- While open ------------------------------------------------------------------------------------

void InventoryManager::CheckInventoryButtons() {
    // Runs first because it may change currentSlot, the selected item and gamepadInput, all of
    // which are read below.
    InventoryGamepadInputs();
    UIManager* interface = ui();
    if (!interface) return;
    UIHelper::Inventory& wheel = interface->CharacterUI.Inventory;
    const CharacterHelper::InventorySlot* slot = slotAt(currentSlot);
    const int items = slot ? static_cast<int>(slot->weaponSlotInGame.size()) : 0;

    // Arrows for kits need at least two kits to step through, and they disappear while the stick
    // steers the wheel.
    const bool healthArrows = HealthKits.size() > 1 && !gamepadInput;
    setShown(wheel.UpHealthButton, healthArrows);
    setShown(wheel.DownHealthButton, healthArrows);

    const CharacterHelper::Weapon* item = currentItem();
    // The ammunition kits belong to the selected item, so these arrows can come and go as the
    // selection moves.
    const bool ammoArrows = items > 0 && !gamepadInput && item && item->WeaponAmmoKits.size() > 1;
    setShown(wheel.UpAmmoButton, ammoArrows);
    setShown(wheel.DownAmmoButton, ammoArrows);

    // Unlike the kit arrows, these stay visible while the stick is in use. More than one item also
    // implies that slot is not null, which the counter below relies on.
    const bool several = items > 1;
    setShown(wheel.UpWeaponButton, several);
    setShown(wheel.DownWeaponButton, several);
    setShown(wheel.WeaponsCount, several);
    if (several && wheel.WeaponsCount) {
        std::string& text = wheel.WeaponsCount->text;
        // Two ints of up to 11 characters, the slash and the terminator need exactly 24, so the
        // text is never cut and n never exceeds the buffer.
        char buffer[24];
        // The index is zero-based and the display one-based: index 0 of three items shows 1/3.
        const int n = std::snprintf(buffer, sizeof buffer, "%d/%d", slot->currentWeaponInSlot + 1, items);
        const std::string_view counter(buffer, static_cast<std::size_t>(std::max(n, 0)));
        // Assigned when it differs, as this runs on each frame the wheel is open.
        if (text != counter) text.assign(counter);
    }
}

void InventoryManager::InventoryGamepadInputs() {
    Scripts::Controller& c = *Controller;
    const ProjectSettings* settings = c.projectSettings.get();
    // Without project settings the movement stick steers the wheel.
    const bool camera = settings && settings->_Stick == ProjectSettings::Stick::CameraStick;
    const P::InputState& in = input();
    const int hSlot = camera ? AxisSlots::LookHorizontal : AxisSlots::MoveHorizontal;
    const int vSlot = camera ? AxisSlots::LookVertical : AxisSlots::MoveVertical;
    const std::string& h = c.axisName(hSlot);
    const std::string& v = c.axisName(vSlot);
    // An axis without a name reads as 0, as if the stick were centred.
    const P::Vec2 stick(h.empty() ? 0.0f : in.getAxis(h), v.empty() ? 0.0f : in.getAxis(v));
    // One axis beyond the dead zone is enough: (0.05, 0.2) counts as steering, (0.05, 0.08) does
    // not.
    gamepadInput = std::abs(stick.x) > kStickDeadZone || std::abs(stick.y) > kStickDeadZone;

    // Up on the stick reads +1 here, so pushing up chooses the slots at the top of the wheel.
    const int chosen = gamepadInput ? wheelSlotForStick(stick) : -1;
    // An empty slot cannot be chosen, so pointing at one keeps the earlier selection. The size
    // test also makes currentSlot land on a slot that has something to show.
    if (chosen >= 0 && !slots[static_cast<std::size_t>(chosen)].weaponSlotInGame.empty()) {
        SelectWeaponInInventory(chosen);
        DeselectAllSlots(chosen);
        if (UIManager* interface = ui()) Helper::ChangeButtonColor(*interface, chosen, "high");
    }

    const std::string& item = c.axisName(AxisSlots::ChangeItem);
    const float a = item.empty() ? 0.0f : in.getAxis(item);
    // One step for each push. A value within 0.1 of either end steps and locks; the lock opens
    // when the axis is back within 0.1 of the centre. Holding at 1 for many frames steps once,
    // easing to 0.5 and pushing again adds nothing, and passing 0.05 allows the next step.
    if (canChangeWeaponInSlot) {
        if (std::abs(a + 1) < kStickDeadZone) {
            DownInventoryValue("weapon");
            canChangeWeaponInSlot = false;
        } else if (std::abs(a - 1) < kStickDeadZone) {
            UpInventoryValue("weapon");
            canChangeWeaponInSlot = false;
        }
    }
    if (std::abs(a) < kStickDeadZone) canChangeWeaponInSlot = true;

    if (c.actionPressed(ActionSlots::UseHealthKit, ActionDevices::Gamepad)) UseKit("health");
    // Read after the stick and the item axis were handled, so the ammunition check concerns the
    // item selected now.
    const CharacterHelper::Weapon* selected = currentItem();
    if (c.actionPressed(ActionSlots::UseAmmoKit, ActionDevices::Gamepad) && selected && !selected->WeaponAmmoKits.empty())
        UseKit("ammo");
}

void InventoryManager::DeselectAllSlots(int curSlot) {
    UIManager* interface = ui();
    if (!interface) return;
    // The skipped slot keeps whatever look it has; callers highlight it themselves.
    for (int i = 0; i < kSlotCount; ++i)
        if (i != curSlot) Helper::ChangeButtonColor(*interface, i, "norm");
}

// ---- Stepping within a slot ----------------------------------------------------------------------------

namespace {
// In C++ the remainder of a negative number is negative, hence the added count: stepping down from
// 0 of 3 gives -1, then 2. Stepping up from 2 gives 3, then 0. A count of 0 gives 0 instead of
// dividing by zero.
int wrap(int value, int count) { return count <= 0 ? 0 : ((value % count) + count) % count; }
}  // namespace

void InventoryManager::UpInventoryValue(const std::string& type) { stepValue(type, 1); }
void InventoryManager::DownInventoryValue(const std::string& type) { stepValue(type, -1); }

// Moves one selection by d, wrapping at both ends. A type other than the three below does nothing.
void InventoryManager::stepValue(const std::string& type, int d) {
    if (type == "weapon") {
        CharacterHelper::InventorySlot* slot = slotAt(currentSlot);
        if (!slot || slot->weaponSlotInGame.empty()) return;  // nothing to step through
        slot->currentWeaponInSlot = wrap(slot->currentWeaponInSlot + d, static_cast<int>(slot->weaponSlotInGame.size()));
        showImage("weapon");
        // Goes through the same call as a click on the slot, so stepping to an item also chooses
        // it for when the wheel closes.
        SelectWeaponInInventory(currentSlot);
    } else if (type == "health") {
        if (HealthKits.empty()) return;
        currentHealthKit = wrap(currentHealthKit + d, static_cast<int>(HealthKits.size()));
        showImage("health");
    } else if (type == "ammo") {
        const CharacterHelper::Weapon* item = currentItem();
        if (!item || item->WeaponAmmoKits.empty()) return;
        // Wraps by the kit count of the selected item, since currentAmmoKit is an index into that
        // item's list and not into ReserveAmmo.
        currentAmmoKit = wrap(currentAmmoKit + d, static_cast<int>(item->WeaponAmmoKits.size()));
        showImage("ammo");
    }
}

void InventoryManager::showImage(const std::string& type) {
    if (UIManager* interface = ui()) interface->CharacterUI.ShowImage(type, *this);
}

// ---- Wiring the wheel ---------------------------------------------------------------------------------

namespace {

// Click reactions of the wheel's buttons, holding the inventory weakly: once it is gone they do nothing.
void wireWheelButtons(UIHelper::Inventory& wheel, InventoryManager& inventoryManager) {
    P::Ref<InventoryManager> inv(&inventoryManager);
    auto wire = [](const P::Ref<P::Button>& button, std::function<void()> reaction) {
        if (!button) return;
        // The buttons are wired again at each opening. Without this removal the reactions would
        // pile up, and one click would step several times or act for another character's
        // inventory.
        button->onClick.removeAllListeners();
        button->onClick.addListener(std::move(reaction));
    };
    // The weapon arrows run against the kit arrows: up goes to the previous item, from 2/3 to 1/3,
    // while up on a kit goes to the next one.
    wire(wheel.UpWeaponButton, [inv] { if (inv) inv->DownInventoryValue("weapon"); });
    wire(wheel.DownWeaponButton, [inv] { if (inv) inv->UpInventoryValue("weapon"); });
    wire(wheel.UpHealthButton, [inv] { if (inv) inv->UpInventoryValue("health"); });
    wire(wheel.DownHealthButton, [inv] { if (inv) inv->DownInventoryValue("health"); });
    wire(wheel.UpAmmoButton, [inv] { if (inv) inv->UpInventoryValue("ammo"); });
    wire(wheel.DownAmmoButton, [inv] { if (inv) inv->DownInventoryValue("ammo"); });
    wire(wheel.HealthButton, [inv] { if (inv) inv->UseKit("health"); });
    wire(wheel.AmmoButton, [inv] { if (inv) inv->UseKit("ammo"); });
    // The index is captured by value, so each button keeps its own slot after the loop has ended.
    for (int i = 0; i < kSlotCount; ++i)
        wire(wheel.WeaponsButtons[static_cast<std::size_t>(i)], [inv, i] { if (inv) inv->SelectWeaponInInventory(i); });
}

void captureLook(UIHelper::Inventory& wheel, const P::Button& button, int entry) {
    const std::size_t e = static_cast<std::size_t>(entry);
    // Stores the one property the button's transition works with. For other transitions the entry
    // stays as it was.
    if (button.transition == P::SelectableTransition::SpriteSwap) {
        if (const P::SpriteImage* img = const_cast<P::Button&>(button).image()) wheel.normButtonsSprites[e] = img->sprite;
    } else if (button.transition == P::SelectableTransition::ColorTint) {
        wheel.normButtonsColors[e] = button.colors.normalColor;
    }
}

// A scope image of its own for the inventory: one of the level's that no
// other live inventory holds, made when there is none. Images of a level that
// was left are taken again by the next one instead of piling up.
P::RenderTexture* freeScopeImage(InventoryManager& inventoryManager) {
    constexpr int kScopeImageSize = 1024;
    constexpr int kScopeImageDepth = 24;
    P::AssetDatabase& assets = inventoryManager.runtime().assets();
    // The held images are gathered once: checking every other inventory per
    // candidate image made loading a crowd cubic.
    std::vector<const P::RenderTexture*> held;
    // The inventory's own image is left out, so a repeated setup may hand it the same one again.
    for (const InventoryManager* other : inventoryManager.scene()->findObjectsOfType<InventoryManager>(true))
        if (other != &inventoryManager && other->ScopeScreenTexture) held.push_back(other->ScopeScreenTexture.get());
    // Sorted because the binary search below requires it.
    std::sort(held.begin(), held.end());
    // Ends without a limit of its own: each skipped number uses up a held image, and those are
    // finite. With scope_0 and scope_1 held by others, scope_2 is returned, or made first if it
    // does not exist.
    for (int n = 0;; ++n) {
        const std::string key = "generated/scope_" + std::to_string(n) + ".render";
        P::RenderTexture* image = assets.find<P::RenderTexture>(key);
        if (!image) {
            image = assets.add(key, std::make_unique<P::RenderTexture>());
        } else if (std::binary_search(held.begin(), held.end(), image)) {
            continue;
        }
        // Set on reused images as well as new ones, so each caller gets the same size and depth.
        image->width = image->height = kScopeImageSize;
        image->depthBits = kScopeImageDepth;
        return image;
    }
}

}  // namespace

void InventoryManager::wireWheel() {
    if (UIManager* interface = ui()) wireWheelButtons(interface->CharacterUI.Inventory, *this);
}

void CharacterHelper::SetInventoryUI(Controller& controller, InventoryManager& inventoryManager) {
    // Done before the interface check, so a character without an interface still gets its scope
    // image.
    inventoryManager.ScopeScreenTexture = freeScopeImage(inventoryManager);

    UIManager* ui = controller.UIManager.get();
    if (!ui) return;
    UIHelper::Inventory& wheel = ui->CharacterUI.Inventory;
    // The characters of a level share one wheel: its normal looks are taken
    // once, before any inventory has highlighted a slot (a flag on the wheel:
    // looking for other inventories would make loading a crowd quadratic).
    if (!wheel.normalLooksTaken) {
        wheel.normalLooksTaken = true;
        // Colour and sprite are both kept for the kit buttons, whatever their transition, because
        // DeactivateInventory passes both when it restores them.
        if (wheel.HealthButton) {
            wheel.normButtonsColors[kHealthButtonLook] = wheel.HealthButton->colors.normalColor;
            if (P::SpriteImage* img = wheel.HealthButton->image()) wheel.normButtonsSprites[kHealthButtonLook] = img->sprite;
        }
        if (wheel.AmmoButton) {
            wheel.normButtonsColors[kAmmoButtonLook] = wheel.AmmoButton->colors.normalColor;
            if (P::SpriteImage* img = wheel.AmmoButton->image()) wheel.normButtonsSprites[kAmmoButtonLook] = img->sprite;
        }
        for (int i = 0; i < kSlotCount; ++i)
            if (const P::Button* button = wheel.WeaponsButtons[static_cast<std::size_t>(i)].get())
                captureLook(wheel, *button, i);
    }
    // With several characters the last one set up holds the buttons at first; ActivateInventory
    // hands them to whoever opens the wheel.
    wireWheelButtons(wheel, inventoryManager);
}

}  // namespace Halvenmark::Fennick::Scripts
