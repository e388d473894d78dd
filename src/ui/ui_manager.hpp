#pragma once
// The level's interface: every element code touches, grouped into records,
// and the menu flow that follows them. Each frame it names the open menu from
// which panels are visible, rebuilds the navigable buttons when that changes,
// and lets a gamepad move a selection frame between them with the right
// stick and press them with the face buttons. Touch and mouse press the
// buttons directly. ui_navigation.cpp holds the menu flow.
//
// Menus are opened and closed by showing and hiding their panels (the game
// manager does it for the pause, options and game-over menus); this only
// follows them, so a new menu needs its panel record shown, a row in
// GetCurrentMenuType and its buttons in SwitchMenu. The menu type is "null"
// while no menu is open, and stays unset in a scene with neither a lobby, a
// match room nor a game manager.

#include "match/arena_helper.hpp"
#include "ui/ui_helper.hpp"
#include "ui/ui_placeholder.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Scripts {

class GameManager;
class Lobby;
class RoomManager;

class UIManager : public P::Component {
public:
    // ---- Panel records ----------------------------------------------------------------
    struct multiplayerGameLobby {
        // Template entries of the lists of weapons, game modes, maps, avatars and rooms.
        P::Ref<UIPlaceholder> weaponPlaceholder, gameModePlaceholder, mapPlaceholder, avatarPlaceholder,
            roomInfoPlaceholder;
        UIHelper::LobbyMainUI MainMenu;
        UIHelper::LobbyGameModesUI GameModesMenu;
        UIHelper::LobbyMapsUI MapsMenu;
        UIHelper::LobbyLoadoutUI LoadoutMenu;
        UIHelper::AvatarsMenu AvatarsMenu;
        UIHelper::LobbyCharactersMenu CharactersMenu;
        UIHelper::AllRoomsMenu AllRoomsMenu;
        UIHelper::CreateRoomMenu CreateRoomMenu;
        FENNICK_FIELDS(weaponPlaceholder, gameModePlaceholder, mapPlaceholder, avatarPlaceholder, roomInfoPlaceholder,
                       MainMenu, GameModesMenu, MapsMenu, LoadoutMenu, AvatarsMenu, CharactersMenu, AllRoomsMenu,
                       CreateRoomMenu)
    };

    struct multiplayerGameRoom {
        P::Ref<UIPlaceholder> playerInfoPlaceholder, matchStatsPlaceholder;
        ArenaHelper::GameOverMenu GameOverMenu;
        ArenaHelper::SpectateMenu SpectateMenu;
        ArenaHelper::MatchStats MatchStats;
        ArenaHelper::PauseMenu PauseMenu;
        ArenaHelper::StartMenu StartMenu;
        ArenaHelper::TimerBeforeMatch TimerBeforeMatch;
        ArenaHelper::TimerAfterDeath TimerAfterDeath;
        ArenaHelper::PreMatchMenu PreMatchMenu;
        FENNICK_FIELDS(playerInfoPlaceholder, matchStatsPlaceholder, GameOverMenu, SpectateMenu, MatchStats, PauseMenu,
                       StartMenu, TimerBeforeMatch, TimerAfterDeath, PreMatchMenu)
    };

    struct singlePlayerGame {
        UIHelper::singlePlayerGamePause SinglePlayerGamePause;
        UIHelper::SinglePlayerSettings SinglePlayerGameSettings;
        UIHelper::SinglePlayerGameOver SinglePlayerGameGameOver;
        FENNICK_FIELDS(SinglePlayerGamePause, SinglePlayerGameSettings, SinglePlayerGameGameOver)
    };

    // ---- Fields -------------------------------------------------------------------------
    multiplayerGameLobby MultiplayerGameLobby;
    multiplayerGameRoom MultiplayerGameRoom;
    singlePlayerGame SinglePlayerGame;
    UIHelper::CharacterUI CharacterUI;
    std::array<P::Ref<P::Button>, 15> uiButtons;
    int moveStickRange = 200;
    bool moveStickAlwaysVisible = false;
    bool fixedPosition = false;
    P::Ref<P::SceneObject> UIButtonsMainObject;
    P::Ref<P::SceneObject> moveStick, moveStickOutline, cameraStick, cameraStickOutline;
    P::Ref<P::TextureImage> gamepadCursor;
    bool useGamepad = false;
    bool canSwitchButton = true;  // the stick starts at rest
    std::string currentMenuType;
    std::string lastMenuType;
    std::vector<P::Ref<P::Button>> allButtonsInCurrentMenu;
    P::Ref<P::Button> currentButton;
    P::Ref<P::Button> currentRoom;
    int roomsCount = 0;
    int roomIndex = 0;
    P::Vec3 mapCenterPosition{0}, mapCornerPosition{0}, mapMiddleCenterPosition{0};
    P::Vec3 targetPosition{0};
    float deltaAngle = 0;
    float mapDistanceScale = 0;
    P::Ref<Scripts::Lobby> lobby;
    P::Ref<GameManager> gameManager;
    P::Ref<Scripts::RoomManager> roomManager;
    P::Ref<P::Transform> convertDirectionObject;
    std::vector<UIHelper::MinimapImage> allMinimapImages;
    FENNICK_FIELDS(MultiplayerGameLobby, MultiplayerGameRoom, SinglePlayerGame, CharacterUI, uiButtons, moveStickRange,
                   moveStickAlwaysVisible, fixedPosition, UIButtonsMainObject, moveStick, moveStickOutline, cameraStick,
                   cameraStickOutline, gamepadCursor, FENNICK_STATE(useGamepad), FENNICK_STATE(canSwitchButton),
                   FENNICK_STATE(currentMenuType), FENNICK_STATE(lastMenuType), FENNICK_STATE(allButtonsInCurrentMenu),
                   FENNICK_STATE(currentButton), FENNICK_STATE(currentRoom), FENNICK_STATE(roomsCount),
                   FENNICK_STATE(roomIndex), FENNICK_STATE(mapCenterPosition), FENNICK_STATE(mapCornerPosition),
                   FENNICK_STATE(mapMiddleCenterPosition), FENNICK_STATE(targetPosition), FENNICK_STATE(deltaAngle),
                   FENNICK_STATE(mapDistanceScale), FENNICK_STATE(lobby), FENNICK_STATE(gameManager),
                   FENNICK_STATE(roomManager), convertDirectionObject,
                   FENNICK_STATE(allMinimapImages))

    // ---- Life cycle -----------------------------------------------------------------------
    void onStart() override;
    void onFrame() override;

    // ---- Menu flow ----------------------------------------------------------------------
    // Names the open menu; a change sets up its navigation.
    void GetCurrentMenuType();
    // Navigation for a newly opened menu: its buttons and the selection.
    void SwitchMenu(const std::string& type);
    // Face-button presses and the cursor glide of the open menu.
    void ManageButtonsInCurrentMenu();
    // One push of the right stick moves the selection to the nearest button
    // in the pushed direction; the stick must come back to rest before the next.
    void GamepadNavigation();
    // Keeps the selected entry of a scroll list in view.
    void ScrollRectFitPosition(P::ScrollView* scrollRect, bool& firstTimeMenuOpened);
    // Scrolls a list once to the selected entry; `type` is "horizontal" or "vertical".
    void UpdateRectPos(P::ScrollView* scrollRect, bool& firstTimeMenuOpened, const std::string& type);
    // The navigable list of the room list, after its entries changed.
    void ResetRoomsButtons();
    // Waits 0.05 s of game time, then sends the cursor to the selection.
    P::Routine setCursorTimeout();

    // ---- Minimap (ui_minimap.cpp) -------------------------------------------------------
    // Calibrates the minimap against the level's map example: once, at start.
    void SetUpMinimap();
    // Moves and turns the picture so that the character's spot sits at the frame's centre.
    void PlaceAndRotateMinimap(const P::Transform* cameraTransform, const P::Transform* controllerTransform,
                               float scale, bool rotate);
    // The minimap position (a screen point) of a world object.
    P::Vec3 GetUIPosition(const P::Transform& objectTransform) const;
    // Places, sizes and turns one blip; `type` is "positionOnly", "positionAndRotation",
    // "rotationAndPosition" or "rotationOnly".
    void SetBlip(const P::Transform& mainTransform, P::TextureImage* blipImage, const std::string& type);
    // Puts a blip at a minimap position: clipped by the frame, or held at its edge.
    void SetBlipPosition(P::Transform& transform, P::TextureImage* blipImage, const P::Vec3& position,
                         bool blipsAreAlwaysVisible) const;
    // Turns a blip like its owner on the turned picture.
    void SetBlipRotation(const P::Transform& mainTransform, P::TextureImage* blipImage) const;
    // Drops the blips of characters that are gone or dead.
    void ResetMinimap();
    // Whether the calibration rectangle has an extent, so minimap positions mean something.
    bool minimapCalibrated() const { return calibrated_; }
    void DisableAllBlips();
    void EnableAllBlips();

    // ---- Hiding menus -------------------------------------------------------------------
    // Spectate, match stats, game over, pause, start, both timers, pre-match;
    // then the kill list itself.
    void HideAllMultiplayerRoomUI();
    // Main, loadout, maps, game modes, avatars, characters, all rooms, create room.
    void HideAllMultiplayerLobbyUI();
    // Hides the pause, options and game-over menus, in this order.
    void HideAllSinglePlayerMenus();
    // Shows every quality button in its normal look, the active level's pressed.
    void ResetGraphicsButtons(int currentQualityIndex);

private:
    bool calibrated_ = false;
    // What every blip of a frame reads of the frame, the picture and the north:
    // worked out once per frame, again after the picture moved.
    struct MinimapGeometry {
        std::int64_t frame = -1;
        std::array<P::Vec3, 4> frameCorners{};
        P::Vec3 frameCentre{0}, pictureCentre{0};
        P::Quat pictureRotation{1, 0, 0, 0}, northInverse{1, 0, 0, 0};
        float northYaw = 0;
    };
    mutable MinimapGeometry geometry_;
    const MinimapGeometry& minimapGeometry() const;
    void pruneBlips();
    // The game manager's current character: its camera rig root and its own transform.
    void placeMinimapForCurrentCharacter();
    // The minimap's settings: the game manager's, else the match room's.
    struct MinimapSettings;
    MinimapSettings minimapSettings() const;
    // The selection frame's step toward `targetPosition`, on unscaled time.
    void glide();
    // The `Button` of every entry of a list's content, in child order.
    void listButtons(const P::ScrollView* scrollRect);
    void press(P::Button* button) const;
};

}  // namespace Halvenmark::Fennick::Scripts
