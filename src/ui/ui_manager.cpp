/*
 * Prepares the interface when the scene starts and offers bulk operations on its menus. onStart
 * hides the list templates and hit markers, then looks up the lobby, game manager and room
 * manager, whose references stay null in scenes without them. The HideAll methods close a whole
 * group of menus through the records' DisableAll, so a caller can then open the one it wants.
 * ResetGraphicsButtons marks the chosen quality button as pressed.
 */
#include "ui/ui_manager.hpp"
#include "platform/registration.hpp"

#include "character/controller.hpp"
#include "match/lobby.hpp"
#include "match/room_manager.hpp"
#include "session/game_manager.hpp"

namespace Halvenmark::Fennick::Scripts {

// ---- Start -------------------------------------------------------------------------------------

void UIManager::onStart() {
    // The list-entry templates are copied by the lists that use them, never shown themselves.
    const auto& l = MultiplayerGameLobby;
    for (const auto& entry : {l.weaponPlaceholder, l.mapPlaceholder, l.gameModePlaceholder, l.avatarPlaceholder,
                              MultiplayerGameRoom.matchStatsPlaceholder, MultiplayerGameRoom.playerInfoPlaceholder})
        UIHelper::hide(entry);
    // Markers start hidden and appear when a hit needs them.
    for (const auto& marker : CharacterUI.hitMarkers) UIHelper::hide(marker);
    P::Scene& s = *scene();
    lobby = s.findObjectOfType<Lobby>();
    gameManager = s.findObjectOfType<GameManager>();
    roomManager = s.findObjectOfType<RoomManager>();
    // Must follow the lobby lookup: a lobby scene gets no minimap, nor does an interface without a
    // map mask.
    if (CharacterUI.mapMask && !lobby) SetUpMinimap();
}

// ---- Hiding menus --------------------------------------------------------------------------------


void UIManager::HideAllMultiplayerRoomUI() {
    auto& room = MultiplayerGameRoom;
    room.SpectateMenu.DisableAll();
    room.MatchStats.DisableAll();
    room.GameOverMenu.DisableAll();
    room.PauseMenu.DisableAll();
    room.StartMenu.DisableAll();
    room.TimerBeforeMatch.DisableAll();
    room.TimerAfterDeath.DisableAll();
    room.PreMatchMenu.DisableAll();
    // Hidden separately, in addition to the MatchStats record it belongs to.
    UIHelper::hide(room.MatchStats.KillStatsContent);
}

void UIManager::HideAllMultiplayerLobbyUI() {
    // This local name hides the member lobby found in onStart; here it means the menu records, not
    // the Lobby component.
    auto& lobby = MultiplayerGameLobby;
    lobby.MainMenu.DisableAll();
    lobby.LoadoutMenu.DisableAll();
    lobby.MapsMenu.DisableAll();
    lobby.GameModesMenu.DisableAll();
    lobby.AvatarsMenu.DisableAll();
    lobby.CharactersMenu.DisableAll();
    lobby.AllRoomsMenu.DisableAll();
    lobby.CreateRoomMenu.DisableAll();
}

void UIManager::HideAllSinglePlayerMenus() {
    SinglePlayerGame.SinglePlayerGamePause.DisableAll();
    SinglePlayerGame.SinglePlayerGameSettings.DisableAll();
    SinglePlayerGame.SinglePlayerGameGameOver.DisableAll();
}

namespace {
// The normal look of a quality button, or its pressed look.
void setLook(const UIHelper::SinglePlayerSettings::GraphicsButtons& entry, bool pressed) {
    // The button must be assigned; ResetGraphicsButtons skips entries without one.
    P::Button& b = *entry.Button;
    if (b.transition == P::SelectableTransition::ColorTint) {
        // Overwrites the button's own normal colour, so the original can be restored only from
        // normColor in the entry.
        b.colors.normalColor = pressed ? b.colors.pressedColor : entry.normColor;
    } else if (b.transition == P::SelectableTransition::SpriteSwap) {
        P::SpriteImage* img = b.image();
        P::Ref<P::Sprite> sprite = pressed ? b.spriteState.pressedSprite : entry.normSprite;
        // A missing image or sprite leaves the current picture in place. Transitions other than
        // these two change nothing.
        if (img && sprite) img->sprite = sprite;
    }
}
}  // namespace

void UIManager::ResetGraphicsButtons(int currentQualityIndex) {
    // Points into the list, which must not change before the last line uses it.
    const UIHelper::SinglePlayerSettings::GraphicsButtons* active = nullptr;
    for (const auto& entry : SinglePlayerGame.SinglePlayerGameSettings.graphicsButtons) {
        if (!entry.Button) continue;
        setLook(entry, false);
        // With duplicate indices the last entry wins. For entries 0, 1 and 2 and a current index
        // of 1, all three get the normal look first and then the second gets the pressed one; an
        // index with no match leaves them all normal.
        if (entry.QualityIndex == currentQualityIndex) active = &entry;
    }
    if (active) setLook(*active, true);
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::UIManager)
