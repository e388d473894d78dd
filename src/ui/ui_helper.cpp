#include "ui/ui_helper.hpp"

#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "session/helper.hpp"
#include "ui/ui_manager.hpp"

namespace Halvenmark::Fennick::Scripts {

void UIHelper::show(P::SceneObject* object) {
    // Showing one element reveals the canvases above it too.
    if (object) Helper::EnableAllParents(*object);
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

// ---- Lobby menus ----------------------------------------------------------------------

void UIHelper::LobbyMainUI::ActivateAll(bool activateRegionsDropdown) const {
    showAll(ConnectionStatus, CurrentModeAndMap, PlayerScore, ChooseGameModeButton, PlayButton, ChangeAvatarButton,
            ChangeCharacter, LoadoutButton, AllRoomsButton, CreateRoomButton);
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
void UIHelper::AllRoomsMenu::DisableAll() const { hideAll(MainObject, scrollRect, BackButton, JoinButton, Password); }
std::vector<P::Button*> UIHelper::AllRoomsMenu::GetAllButtons() const { return assigned(BackButton, JoinButton); }

void UIHelper::CreateRoomMenu::ActivateAll() const { showAll(GameName, Password, CurrentModeAndMap, MainObject); }
void UIHelper::CreateRoomMenu::DisableAll() const { hideAll(GameName, Password, CurrentModeAndMap, MainObject); }
std::vector<P::Button*> UIHelper::CreateRoomMenu::GetAllButtons() const { return assigned(BackButton, CreateButton); }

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
