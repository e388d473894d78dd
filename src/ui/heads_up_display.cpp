// The heads-up display's own logic: the inventory wheel's pictures, counts and
// usable buttons, the crosshair pieces and their easing, and small helpers
// for edge-of-screen targets and scroll lists.

#include "ui/ui_helper.hpp"

#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "session/helper.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace Halvenmark::Fennick::Scripts {

namespace {

using Type = WeaponsHelper::TypeOfAttack;
// Bounds the index shared by the inventory's slots and the wheel's buttons, ammo texts and
// pictures.
constexpr int kSlotCount = 8;
constexpr P::Color kOpaque{1, 1, 1, 1};
// Alpha 0 hides a picture while its object stays active.
constexpr P::Color kClear{1, 1, 1, 0};

// The element's own object only: a wheel part shown while the wheel is closed
// must not open the wheel above it.
template <class T>
void setShown(const P::Ref<T>& element, bool shown) {
    if (element && element->object().activeSelf() != shown) element->object().setActive(shown);
}

void setText(P::TextLabel* label, std::string_view text) {
    // Text is assigned only when it differs, so a refresh with the same value leaves the label
    // untouched.
    if (label && label->text != text) label->text.assign(text);
}
void setText(const P::Ref<P::TextLabel>& label, std::string_view text) { setText(label.get(), text); }

void setInteractable(const P::Ref<P::Button>& button, bool interactable) {
    if (button) button->interactable = interactable;
}

// A number in its plain form without trailing zeros (60, 12.5).
char* plainNumber(char* at, char* end, float value) {
    return std::to_chars(at, end, value, std::chars_format::fixed).ptr;
}
// Rounds to the nearest whole number, halves away from zero: 2.5 gives 3.
char* wholeNumber(char* at, char* end, float value) {
    return std::to_chars(at, end, static_cast<long long>(std::lround(value))).ptr;
}
char* integer(char* at, char* end, long long value) { return std::to_chars(at, end, value).ptr; }

// "2/3": the selected one of n, counted from 1.
std::string_view countText(char (&buffer)[48], int selected, int n) {
    // The selection counts from 0, so 1 of 3 gives "2/3". Two ints of at most 11 characters and
    // the slash fit easily in the 48.
    char* p = integer(buffer, std::end(buffer), selected + 1);
    *p++ = '/';
    p = integer(p, std::end(buffer), n);
    // The view points into the caller's buffer and holds only until that buffer is written again.
    return {buffer, static_cast<std::size_t>(p - buffer)};
}
// "+ 25": what a kit adds.
std::string_view addedText(char (&buffer)[48], int added) {
    buffer[0] = '+';
    buffer[1] = ' ';
    char* p = integer(buffer + 2, std::end(buffer), added);
    return {buffer, static_cast<std::size_t>(p - buffer)};
}

// The item selected in a slot, or none when the slot is empty or the selection lies outside it.
const CharacterHelper::Weapon* selectedItem(const CharacterHelper::InventorySlot& slot) {
    const int i = slot.currentWeaponInSlot;
    if (i < 0 || i >= static_cast<int>(slot.weaponSlotInGame.size())) return nullptr;
    return &slot.weaponSlotInGame[static_cast<std::size_t>(i)];
}

// A kit selection past the end of its list is shown as the last kit, as using it takes that one.
const CharacterHelper::Kit& kitAt(const std::vector<CharacterHelper::Kit>& kits, int& index) {
    // The list must not be empty, or the upper bound would be -1, below the lower one. The
    // corrected index goes back to the caller so that the count text agrees with the kit: with 3
    // kits, 5 becomes 2 and shows as "3/3".
    index = std::clamp(index, 0, static_cast<int>(kits.size()) - 1);
    return kits[static_cast<std::size_t>(index)];
}

}  // namespace

// ---- The inventory wheel ---------------------------------------------------------------------------

void UIHelper::CharacterUI::ShowImage(const std::string& type, InventoryManager& inventoryManager) const {
    // A type other than these three leaves the wheel as it is.
    if (type == "weapon") showWeapons(inventoryManager);
    else if (type == "health") showHealthKits(inventoryManager);
    else if (type == "ammo") showAmmoKits(inventoryManager);
}

// Refreshes all the slots in one pass. Each slot ends at the first case that fits: empty, fists, a
// weapon without a picture, melee, then ammunition. A case that ends early leaves the remaining
// elements of its slot as they were.
void UIHelper::CharacterUI::showWeapons(InventoryManager& inventoryManager) const {
    UIManager* ui = inventoryManager.ui();
    for (int i = 0; i < kSlotCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const P::Ref<P::Button>& button = Inventory.WeaponsButtons[index];
        P::TextLabel* text = Inventory.WeaponAmmoText[index].get();
        P::TextureImage* picture = Inventory.WeaponImagePlaceholder[index].get();
        const CharacterHelper::InventorySlot& slot = inventoryManager.slots[index];

        if (slot.weaponSlotInGame.empty()) {
            if (button) {
                button->interactable = false;
                // Resets the button's colour too, so an emptied slot does not keep a highlight
                // from the weapon it held.
                if (ui) Helper::ChangeButtonColor(*ui, i, "norm");
            }
            if (picture) picture->color = kClear;
            setShown(Inventory.WeaponAmmoText[index], false);
            continue;
        }
        setInteractable(button, true);
        const CharacterHelper::Weapon* item = selectedItem(slot);
        if (!item) continue;  // a selection outside the slot: nothing to show
        if (item->fistAttack) {
            if (picture && inventoryManager.FistIcon) {
                picture->texture = inventoryManager.FistIcon;
                picture->color = kOpaque;
                // A blank replaces any ammunition count left by a weapon shown here before.
                setText(text, " ");
            }
            continue;
        }
        const WeaponController* weapon = item->weapon ? item->weapon->getComponent<WeaponController>() : nullptr;
        // Without a picture the slot keeps what it showed.
        if (!weapon || !weapon->weaponImage || !button) continue;
        if (picture) {
            picture->texture = weapon->weaponImage;
            picture->color = kOpaque;
        }
        const WeaponsHelper::Attack* attack = weapon->currentAttackRecord();
        if (!text || !attack) continue;
        setShown(Inventory.WeaponAmmoText[index], true);
        // Melee has no ammunition to count, so the weapon's object name stands in its place.
        if (attack->AttackType == Type::Melee) {
            setText(text, weapon->object().name());
            continue;
        }
        char buffer[64];
        char* p = wholeNumber(buffer, std::end(buffer), attack->curAmmo);
        // With 30 loaded and 60 in the inventory the label reads "30/60"; a grenade shows only the
        // first number.
        if (attack->AttackType != Type::Grenade) {
            *p++ = '/';
            p = plainNumber(p, std::end(buffer), attack->inventoryAmmo);
        }
        setText(text, std::string_view(buffer, static_cast<std::size_t>(p - buffer)));
    }
}

void UIHelper::CharacterUI::showHealthKits(const InventoryManager& inventoryManager) const {
    const auto& kits = inventoryManager.HealthKits;
    const int n = static_cast<int>(kits.size());
    setInteractable(Inventory.HealthButton, n > 0);
    setInteractable(Inventory.UpHealthButton, n > 0);
    setInteractable(Inventory.DownHealthButton, n > 0);
    setShown(Inventory.CurrentHealthValue, n > 0);
    char buffer[48];
    // Returns before kitAt, which needs at least one kit.
    if (n < 1) {
        // No kits: no kit to show a picture of.
        setText(Inventory.HealthKitsCount, "0");
        setText(Inventory.CurrentHealthValue, " ");
        if (Inventory.HealthImage) {
            Inventory.HealthImage->color = kClear;
            Inventory.HealthImage->texture.reset();
        }
        return;
    }
    // A copy, so that clamping changes only what is shown and not the inventory's own selection.
    int selected = inventoryManager.currentHealthKit;
    const CharacterHelper::Kit& kit = kitAt(kits, selected);
    setText(Inventory.HealthKitsCount, countText(buffer, selected, n));
    // The buffer can be reused because setText has already copied the count into its label.
    setText(Inventory.CurrentHealthValue, addedText(buffer, kit.AddedValue));
    if (Inventory.HealthImage) {
        Inventory.HealthImage->color = kOpaque;
        Inventory.HealthImage->texture = kit.Image;
    }
}

// Kits belong to the weapon selected in the current slot, so the lookup goes from slot to item to
// weapon to attack. Each step gives null when the one before is missing, and the single test below
// handles every gap.
void UIHelper::CharacterUI::showAmmoKits(const InventoryManager& inventoryManager) const {
    const int current = inventoryManager.currentSlot;
    const CharacterHelper::InventorySlot* slot =
        current >= 0 && current < kSlotCount ? &inventoryManager.slots[static_cast<std::size_t>(current)] : nullptr;
    const CharacterHelper::Weapon* item = slot ? selectedItem(*slot) : nullptr;
    const WeaponController* weapon =
        item && !item->fistAttack && item->weapon ? item->weapon->getComponent<WeaponController>() : nullptr;
    const WeaponsHelper::Attack* attack = weapon ? weapon->currentAttackRecord() : nullptr;
    // Fists end here as well: they get no weapon above and so no attack.
    if (!item || item->WeaponAmmoKits.empty() || !attack || attack->AttackType == Type::Melee) {
        NotActiveAmmoKits();
        return;
    }
    const auto& kits = item->WeaponAmmoKits;
    int selected = inventoryManager.currentAmmoKit;
    const CharacterHelper::Kit& kit = kitAt(kits, selected);
    setInteractable(Inventory.AmmoButton, true);
    setInteractable(Inventory.UpAmmoButton, true);
    setInteractable(Inventory.DownAmmoButton, true);
    char buffer[48];
    setText(Inventory.AmmoKitsCount, countText(buffer, selected, static_cast<int>(kits.size())));
    setShown(Inventory.CurrentAmmoValue, true);
    setText(Inventory.CurrentAmmoValue, addedText(buffer, kit.AddedValue));
    if (Inventory.AmmoImage) {
        Inventory.AmmoImage->color = kOpaque;
        Inventory.AmmoImage->texture = kit.Image;
    }
}

// The state for a selection that can use no kits. The picture keeps its texture and is only made
// transparent; showAmmoKits sets both again when a kit is available.
void UIHelper::CharacterUI::NotActiveAmmoKits() const {
    setInteractable(Inventory.AmmoButton, false);
    setInteractable(Inventory.UpAmmoButton, false);
    setInteractable(Inventory.DownAmmoButton, false);
    setText(Inventory.AmmoKitsCount, "0");
    setShown(Inventory.CurrentAmmoValue, false);
    if (Inventory.AmmoImage) Inventory.AmmoImage->color = kClear;
}

// ---- Crosshair pieces ---------------------------------------------------------------------------------

void UIHelper::CharacterUI::ManageCrosshairParts(WeaponsHelper::CrosshairType type) const {
    using Crosshair = WeaponsHelper::CrosshairType;
    // Other crosshair types leave the pieces as they are.
    if (type != Crosshair::OnePart && type != Crosshair::TwoParts && type != Crosshair::FourParts) return;
    // The middle piece depends on having a sprite, not on the type.
    if (middleCrosshairPart) setShown(middleCrosshairPart, static_cast<bool>(middleCrosshairPart->sprite));
    // OnePart hides the four outer pieces, TwoParts shows left and right, and FourParts adds top
    // and bottom.
    const bool sides = type != Crosshair::OnePart;
    const bool ends = type == Crosshair::FourParts;
    setShown(rightCrosshairPart, sides);
    setShown(leftCrosshairPart, sides);
    setShown(topCrosshairPart, ends);
    setShown(bottomCrosshairPart, ends);
}

// Hides the four outer pieces; the middle one is not touched.
void UIHelper::CharacterUI::DisableAllCrosshairParts() const {
    setShown(rightCrosshairPart, false);
    setShown(leftCrosshairPart, false);
    setShown(topCrosshairPart, false);
    setShown(bottomCrosshairPart, false);
}

void UIHelper::CalculateCrosshairPartsPositions(const Controller& controller, float crosshairMultiplier,
                                                std::array<P::Vec2, 5>& currentCrosshairPositions) {
    const InventoryManager* inventory = controller.WeaponManager.get();
    const WeaponController* weapon = inventory ? inventory->weaponInHand() : nullptr;
    const WeaponsHelper::Attack* attack = weapon ? weapon->currentAttackRecord() : nullptr;
    // Without a weapon in hand the pieces stay where they were.
    if (!attack) return;
    // A multiplier within about 0.1 of 1 counts as no spread: 1.05 aims for the rest positions
    // exactly, while 1.5 aims for one and a half times them.
    const bool spread = std::abs(crosshairMultiplier - 1) > 0.1f;
    // Each frame covers this share of the remaining distance: a tenth at 0.02 s, all of it from
    // 0.2 s up. The clamp stops a long frame from overshooting the target.
    const float t = P::clamp01(5 * controller.time().deltaTime);
    // Starts at 1, so entry 0 is neither read nor moved.
    for (std::size_t k = 1; k < currentCrosshairPositions.size(); ++k) {
        const P::Vec2 rest = attack->crosshairPartsPositions[k];
        const P::Vec2 target = spread ? rest * crosshairMultiplier : rest;
        currentCrosshairPositions[k] = P::lerp(currentCrosshairPositions[k], target, t);
    }
}

// ---- Small helpers ---------------------------------------------------------------------------------------

void UIHelper::GetScreenTarget(P::Vec3& screenPosition, float& angle, const P::Vec3& screenCentre,
                               const P::Vec2& screenBounds) {
    P::Vec3 p = screenPosition - screenCentre;
    // A point behind the camera projects mirrored through the centre, so it is flipped back to put
    // the marker on the correct side.
    if (p.z < 0) p = -p;
    // In radians, and taken after the flip so that it matches the edge the marker ends on.
    angle = std::atan2(p.y, p.x);
    const float bx = screenBounds.x, by = screenBounds.y;
    if (std::abs(p.x) < 1e-6f) {
        // Straight above or below: the slope is unbounded, the vertical offset decides.
        p = P::Vec3(0, p.y < 0 ? -by : by, 0);
    } else {
        // Follows the line from the centre to the left or right edge, then slides back along it if
        // that lies above or below the bounds. With bounds (100, 50) and an offset of (10, 20), m
        // is 2: (100, 200) is too high, so the result is (25, 50). With positive bounds m cannot
        // be 0 in those divisions, since a flat line never leaves them vertically.
        const float m = std::tan(angle);
        p = p.x > 0 ? P::Vec3(bx, bx * m, 0) : P::Vec3(-bx, -bx * m, 0);
        if (p.y > by) p = P::Vec3(by / m, by, 0);
        else if (p.y < -by) p = P::Vec3(-by / m, -by, 0);
    }
    // Back to screen coordinates; the depth is now that of the centre.
    screenPosition = p + screenCentre;
}

void UIHelper::SnapTo(P::ScrollView& scroller, const P::RectangleTransform& child, const std::string& type) {
    if (!scroller.content) return;
    // Positions read below depend on the layout, so it must be brought up to date first.
    P::Canvas::updateLayout(*scroller.scene());
    // Both positions are taken into the scroller's local space, so the canvas's scale and place do
    // not affect the difference.
    const P::Mat4 toScroller = glm::inverse(scroller.transform().localToWorldMatrix());
    const P::Vec2 c(toScroller * P::Vec4(scroller.content->position(), 1));
    const P::Vec2 h(toScroller * P::Vec4(child.position(), 1));
    // Shifts the content against the child's offset: with the content at y 0 and the child at
    // -120, the content goes to 120. "vertical" and "horizontal" shift one axis; another type
    // shifts both.
    scroller.content->anchoredPosition =
        P::Vec2(type == "horizontal" ? c.x : c.x - h.x, type == "vertical" ? c.y : c.y - h.y);
}

// Adds to the listeners already there, so connecting the same action twice runs it twice per
// click.
void UIHelper::MangeButtons(P::Button& button, std::function<void()> Void) { button.onClick.addListener(std::move(Void)); }

}  // namespace Halvenmark::Fennick::Scripts
