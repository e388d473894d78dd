/*
 * Shows and hides the panels of the interface and decides which touch buttons a character has on
 * screen. Each record's ActivateAll and DisableAll pass its fields to show and hide, which skip
 * unassigned elements, while the button getters collect the assigned buttons for callers to walk.
 * SetMobileButtons wires the touch buttons and then hands over to ManageUIButtons, which reads the
 * controller, inventory and weapon afresh and keeps nothing between calls. It must therefore be
 * called again whenever that state changes. Both rely on the fixed order of uiButtons, where entry
 * 9 is pause and entry 12 switches character.
 */
#include "ui/ui_helper.hpp"

#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "session/game_manager.hpp"
#include "session/helper.hpp"
#include "session/project_settings.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

#include <optional>

namespace Halvenmark::Fennick::Scripts {

void UIHelper::show(P::SceneObject* object) {
    // Showing one element reveals the canvases above it too.
    if (object) Helper::EnableAllParents(*object);
}

// Leaves the ancestors alone, so canvases that show switched on stay active until something hides
// them too.
void UIHelper::hide(P::SceneObject* object) {
    if (object) object->setActive(false);
}

namespace {
// Takes fields of different element types in one call; the fold shows them from left to right, and
// a null field is skipped by the Ref overload of show.
template <class... R>
void showAll(const R&... refs) {
    (UIHelper::show(refs), ...);
}
template <class... R>
void hideAll(const R&... refs) {
    (UIHelper::hide(refs), ...);
}
// Keeps the argument order but drops unassigned buttons, so a position in the result does not
// identify a button: for the pause menu without Resume, Options comes first. The pointers are
// borrowed from the records and must not outlive the buttons.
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
    // The order differs from the field order: Resume comes first and Exit last.
    return assigned(Resume, Options, Exit);
}

void UIHelper::SinglePlayerSettings::ActivateAll() const {
    // The quality buttons live in a list of any length, so they are walked here instead of being
    // named in showAll.
    for (const auto& g : graphicsButtons) show(g.Button);
    showAll(Back, MainObject);
}
void UIHelper::SinglePlayerSettings::DisableAll() const {
    for (const auto& g : graphicsButtons) hide(g.Button);
    hideAll(Back, MainObject);
}
std::vector<P::Button*> UIHelper::SinglePlayerSettings::GetAllOptionButtons() const {
    std::vector<P::Button*> out;
    // Back is left out: the result holds just the quality buttons, in list order, without the
    // unassigned ones.
    for (const auto& g : graphicsButtons)
        if (g.Button) out.push_back(g.Button.get());
    return out;
}

void UIHelper::SinglePlayerGameOver::ActivateAll() const { showAll(Restart, Exit, MainObject); }
void UIHelper::SinglePlayerGameOver::DisableAll() const { hideAll(Restart, Exit, MainObject); }
std::vector<P::Button*> UIHelper::SinglePlayerGameOver::GetAllOptionButtons() const {
    return assigned(Restart, Exit);
}

// ---- Lobby menus ----------------------------------------------------------------------

void UIHelper::LobbyMainUI::ActivateAll(bool activateRegionsDropdown) const {
    showAll(ConnectionStatus, CurrentModeAndMap, PlayerScore, ChooseGameModeButton, PlayButton, ChangeAvatarButton,
            ChangeCharacter, LoadoutButton, AllRoomsButton, CreateRoomButton);
    // DisableAll hides the drop-down every time, so reopening the menu with false keeps it hidden,
    // and a caller that wants it back must pass true.
    if (activateRegionsDropdown) show(RegionsDropdown);
    showAll(Nickname, Avatar, MainObject);
}
void UIHelper::LobbyMainUI::DisableAll() const {
    hideAll(ConnectionStatus, CurrentModeAndMap, PlayerScore, ChooseGameModeButton, PlayButton, ChangeAvatarButton,
            ChangeCharacter, LoadoutButton, AllRoomsButton, CreateRoomButton, RegionsDropdown, Nickname, Avatar,
            MainObject);
}
std::vector<P::Button*> UIHelper::LobbyMainUI::GetAllButtons() const {
    return assigned(ChooseGameModeButton, PlayButton, ChangeAvatarButton, ChangeCharacter, LoadoutButton,
                    AllRoomsButton, CreateRoomButton);
}

void UIHelper::LobbyGameModesUI::ActivateAll() const {
    showAll(MapsButton, BackButton, Info, MapButtonText, MainObject, scrollRect);
}
void UIHelper::LobbyGameModesUI::DisableAll() const {
    hideAll(MapsButton, BackButton, Info, MapButtonText, MainObject, scrollRect);
}
std::vector<P::Button*> UIHelper::LobbyGameModesUI::GetAllButtons() const { return assigned(MapsButton, BackButton); }

void UIHelper::LobbyMapsUI::ActivateAll() const {
    showAll(GameModesButton, BackButton, scrollRect, MainObject, GameModesButtonText);
}
void UIHelper::LobbyMapsUI::DisableAll() const {
    hideAll(GameModesButton, BackButton, scrollRect, MainObject, GameModesButtonText);
}
std::vector<P::Button*> UIHelper::LobbyMapsUI::GetAllButtons() const { return assigned(GameModesButton, BackButton); }

void UIHelper::LobbyLoadoutUI::ActivateAll() const {
    showAll(EquipButton, BackButton, scrollRect, Info, EquipButtonText, MainObject);
}
void UIHelper::LobbyLoadoutUI::DisableAll() const {
    hideAll(EquipButton, BackButton, scrollRect, Info, EquipButtonText, MainObject);
}

void UIHelper::AvatarsMenu::ActivateAll() const { showAll(MainObject, scrollRect, BackButton); }
void UIHelper::AvatarsMenu::DisableAll() const { hideAll(MainObject, scrollRect, BackButton); }

void UIHelper::LobbyCharactersMenu::ActivateAll() const { showAll(MainObject, UpButton, DownButton, BackButton); }
void UIHelper::LobbyCharactersMenu::DisableAll() const { hideAll(MainObject, UpButton, DownButton, BackButton); }

void UIHelper::AllRoomsMenu::ActivateAll() const { showAll(MainObject, scrollRect, BackButton); }
// Hides more than ActivateAll shows: the join button and password go as well, so the menu opens
// next time without those left from an earlier room.
void UIHelper::AllRoomsMenu::DisableAll() const { hideAll(MainObject, scrollRect, BackButton, JoinButton, Password); }
// JoinButton is returned even while it is hidden, so a caller that needs visible buttons has to
// test for that itself.
std::vector<P::Button*> UIHelper::AllRoomsMenu::GetAllButtons() const { return assigned(BackButton, JoinButton); }

void UIHelper::CreateRoomMenu::ActivateAll() const { showAll(GameName, Password, CurrentModeAndMap, MainObject); }
void UIHelper::CreateRoomMenu::DisableAll() const { hideAll(GameName, Password, CurrentModeAndMap, MainObject); }
// Returns both buttons although ActivateAll and DisableAll do not touch them.
std::vector<P::Button*> UIHelper::CreateRoomMenu::GetAllButtons() const { return assigned(BackButton, CreateButton); }

// ---- Heads-up display ------------------------------------------------------------------

void UIHelper::Inventory::ActivateAll() const {
    // The eight weapon slots, with their texts and pictures, are not switched on here; ShowImage
    // refreshes their content.
    showAll(MainObject, UpWeaponButton, DownWeaponButton, UpHealthButton, DownHealthButton, UpAmmoButton,
            DownAmmoButton, AmmoButton, HealthButton, WeaponsCount, AmmoKitsCount, CurrentAmmoValue, HealthKitsCount,
            CurrentHealthValue, HealthImage, AmmoImage);
}

void UIHelper::CharacterUI::ActivateAll() const {
    showAll(MainObject, WeaponAmmo, WeaponAmmoImagePlaceholder, Health, HealthBar, mapMask);
}

void UIHelper::CharacterUI::DisableAll() const {
    // Also closes the inventory wheel and hides the pick-up picture, which ActivateAll does not
    // bring back. Crosshair, hit markers and blood splatter keep their state.
    hideAll(MainObject, WeaponAmmo, WeaponAmmoImagePlaceholder, Health, HealthBar, mapMask, PickupImage,
            Inventory.MainObject);
}

// ---- Touch buttons ----------------------------------------------------------------------

bool UIHelper::isMobile(const Controller& controller) {
    return Helper::IsTouchMode(controller.runtime().app(), controller.projectSettings.get());
}

void UIHelper::SetMobileButtons(Controller* controller, GameManager* gameManager) {
    if (!controller || !controller->UIManager) return;
    UIManager& ui = *controller->UIManager;
    // Has to come before the block below, which clears the listeners of entries 9 and 12; run
    // afterwards, it could stack listeners on them again.
    Helper::AddButtonsEvents(ui.uiButtons, controller->WeaponManager.get(), controller);
    if (gameManager) {
        // Replaced, not added: every character of the level wires these two, and
        // stacked listeners would toggle pause once per character.
        P::Ref<GameManager> gm = gameManager;
        if (const auto& pause = ui.uiButtons[9]) {
            pause->onClick.removeAllListeners();
            // The reference is captured by value and tested at the click, since the button can be
            // pressed long after this function has returned.
            pause->onClick.addListener([gm] {
                if (gm) gm->Pause(true);
            });
        }
        if (const auto& sw = ui.uiButtons[12]) {
            sw->onClick.removeAllListeners();
            sw->onClick.addListener([gm] {
                if (gm) gm->SwitchCharacter();
            });
        }
    }
    // Wiring alone does not change what is visible, so the buttons are brought in line with the
    // current state at once. Passing false allows the switch button when the level has more than
    // one controller.
    ManageUIButtons(controller, controller->WeaponManager.get(), &ui, false);
}

void UIHelper::ManageUIButtons(Controller* controller, InventoryManager* inventory, UIManager* uiManager,
                               bool isMultiplayer) {
    // The inventory may be null: the values read from it below then fall back to null, zero or
    // false, and the buttons that need a weapon are hidden.
    if (!controller || !uiManager) return;
    const bool mobile = isMobile(*controller);
    const bool wheelOpen = inventory && inventory->inventoryIsOpened;
    const bool paused = controller->isPause;
    // Common condition for most buttons. Without touch mode it is false, and so are the pause and
    // wheel conditions, which hides every button except the pick-up one.
    const bool ready = mobile && !wheelOpen && !paused;
    namespace Act = ActionSlots;
    auto flag = [&](const ActionSlot& action) { return controller->actionEnabled(action); };
    const WeaponController* w = inventory ? inventory->WeaponController.get() : nullptr;
    const WeaponsHelper::Attack* attack = w ? w->currentAttackRecord() : nullptr;
    using Type = WeaponsHelper::TypeOfAttack;
    // False when there is no attack record, so a negated test such as !attackIs(Type::Grenade)
    // passes with no weapon at all; the table therefore tests attack as well.
    auto attackIs = [&](Type t) { return attack && attack->AttackType == t; };
    const CharacterHelper::Weapon* item = inventory ? inventory->currentItem() : nullptr;
    const bool fist = item && item->fistAttack;
    const int weapons = inventory ? inventory->allWeaponsCount : 0;
    const bool topDown = controller->TypeOfCamera == CharacterHelper::CameraType::TopDown;
    const auto& cp = controller->CameraParameters;
    // Counts the enabled camera modes, 0 to 3. With first and third person enabled the sum is 2
    // and the view button may show; with one mode there is nothing to change to.
    const int modes = int(cp.activeFP) + int(cp.activeTP) + int(cp.activeTD);
    // True for two or more attacks, or for a single bullet attack whose first two bullet settings
    // are both active. The size checks come before the indexing, so a weapon with no attacks or
    // with one bullet setting gives false.
    auto twoFireModes = [&] {
        if (!w) return false;
        if (w->Attacks.size() >= 2) return true;
        if (w->Attacks.size() != 1 || w->Attacks[0].AttackType != Type::Bullets) return false;
        const auto& modes2 = w->Attacks[0].BulletsSettings;
        return modes2.size() >= 2 && modes2[0].Active && modes2[1].Active;
    };
    // The range is checked before the cast, because a negative slot would turn into a huge index.
    // An empty slot gives false, so there is nothing to drop.
    const bool slotHoldsWeapons =
        inventory && inventory->currentSlot >= 0 && inventory->currentSlot < 8 &&
        !inventory->slots[static_cast<std::size_t>(inventory->currentSlot)].weaponSlotInGame.empty();
    GameManager* gm = controller->scene() ? controller->scene()->findObjectOfType<GameManager>() : nullptr;

    // Entries follow the order of uiButtons, so a new condition must go at its button's index.
    // Pause requires the wheel to be closed, whereas the wheel button at index 10 stays while the
    // wheel is open. An empty optional means the button is not touched.
    const std::optional<bool> visible[15] = {
        ready && flag(Act::Aim) && w && w->activeAimMode && !topDown,
        ready && flag(Act::Reload) && weapons > 1 && !fist && w && attack && !attackIs(Type::Grenade) &&
            !attackIs(Type::Melee),
        ready && flag(Act::ChangeViewMode) && modes >= 2,
        ready && flag(Act::ChangeAttackType) && twoFireModes(),
        ready && flag(Act::DropWeapon) && slotHoldsWeapons && !fist && w && attack && !attackIs(Type::Grenade),
        ready && flag(Act::Attack) && (weapons > 1 || (inventory && inventory->HasFistAttack)) &&
            !(attack && attack->autoAttack),
        ready && flag(Act::Sprint),
        ready && flag(Act::Crouch) && !topDown,
        ready && flag(Act::Jump),
        mobile && !paused && !wheelOpen && flag(Act::Pause),
        mobile && !paused && flag(Act::InventoryWheel),
        std::nullopt,  // the pick-up button is shown by the pickups
        ready && !isMultiplayer && flag(Act::SwitchCharacter) && gm && gm->controllers.size() > 1,
        ready && flag(Act::WeaponDown) && weapons > 1,
        ready && flag(Act::WeaponUp) && weapons > 1,
    };
    // Sets the button's own object without waking its ancestors, unlike show, so a button under a
    // hidden panel stays out of sight.
    for (std::size_t i = 0; i < 15; ++i)
        if (uiManager->uiButtons[i] && visible[i]) uiManager->uiButtons[i]->object().setActive(*visible[i]);
}

}  // namespace Halvenmark::Fennick::Scripts
