#include "ui/ui_helper.hpp"

#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "ui/ui_manager.hpp"

namespace Halvenmark::Fennick::Scripts {

void UIHelper::show(P::SceneObject* object) {
    // Showing one element reveals the canvases above it too.
    for (P::Transform* t = object ? &object->transform() : nullptr; t; t = t->parent()) t->object().setActive(true);
}

void UIHelper::hide(P::SceneObject* object) {
    if (object) object->setActive(false);
}

namespace {
template <class... R>
void showAll(const R&... refs) {
    (UIHelper::show(refs), ...);
}
template <class... R>
void hideAll(const R&... refs) {
    (UIHelper::hide(refs), ...);
}
template <class... B>
std::vector<P::Button*> assigned(const B&... buttons) {
    std::vector<P::Button*> out;
    ((buttons ? out.push_back(buttons.get()) : void()), ...);
    return out;
}
}  // namespace

// ---- Single-player menus ----------------------------------------------------------------

void UIHelper::singlePlayerGamePause::ActivateAll() const { showAll(Exit, Resume, Options, MainObject); }
void UIHelper::singlePlayerGamePause::DisableAll() const { hideAll(Exit, Resume, Options, MainObject); }
std::vector<P::Button*> UIHelper::singlePlayerGamePause::GetAllButtons() const {
    return assigned(Resume, Options, Exit);
}

void UIHelper::SinglePlayerSettings::ActivateAll() const {
    for (const auto& g : graphicsButtons) show(g.Button);
    showAll(Back, MainObject);
}
void UIHelper::SinglePlayerSettings::DisableAll() const {
    for (const auto& g : graphicsButtons) hide(g.Button);
    hideAll(Back, MainObject);
}
std::vector<P::Button*> UIHelper::SinglePlayerSettings::GetAllOptionButtons() const {
    std::vector<P::Button*> out;
    for (const auto& g : graphicsButtons)
        if (g.Button) out.push_back(g.Button.get());
    return out;
}

void UIHelper::SinglePlayerGameOver::ActivateAll() const { showAll(Restart, Exit, MainObject); }
void UIHelper::SinglePlayerGameOver::DisableAll() const { hideAll(Restart, Exit, MainObject); }
std::vector<P::Button*> UIHelper::SinglePlayerGameOver::GetAllOptionButtons() const {
    return assigned(Restart, Exit);
}

// ---- Heads-up display ------------------------------------------------------------------

void UIHelper::Inventory::ActivateAll() const {
    showAll(MainObject, UpWeaponButton, DownWeaponButton, UpHealthButton, DownHealthButton, UpAmmoButton,
            DownAmmoButton, AmmoButton, HealthButton, WeaponsCount, AmmoKitsCount, CurrentAmmoValue, HealthKitsCount,
            CurrentHealthValue, HealthImage, AmmoImage);
}

void UIHelper::CharacterUI::ActivateAll() const {
    showAll(MainObject, WeaponAmmo, WeaponAmmoImagePlaceholder, Health, HealthBar, mapMask);
}

void UIHelper::CharacterUI::DisableAll() const {
    hideAll(MainObject, WeaponAmmo, WeaponAmmoImagePlaceholder, Health, HealthBar, mapMask, PickupImage,
            Inventory.MainObject);
}

void UIHelper::ManageUIButtons(Controller*, InventoryManager*, UIManager*, bool) {}

}  // namespace Halvenmark::Fennick::Scripts
