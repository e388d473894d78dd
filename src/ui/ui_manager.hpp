#pragma once
// The level's interface: every element code touches, grouped into records.

#include "ui/ui_helper.hpp"

#include <array>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Scripts {

class GameManager;

class UIManager : public P::Component {
public:
    struct singlePlayerGame {
        UIHelper::singlePlayerGamePause SinglePlayerGamePause;
        UIHelper::SinglePlayerSettings SinglePlayerGameSettings;
        UIHelper::SinglePlayerGameOver SinglePlayerGameGameOver;
        FENNICK_FIELDS(SinglePlayerGamePause, SinglePlayerGameSettings, SinglePlayerGameGameOver)
    };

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
    bool canSwitchButton = false;
    std::string currentMenuType;
    std::string lastMenuType;
    std::vector<P::Ref<P::Button>> allButtonsInCurrentMenu;
    P::Ref<P::Button> currentButton;
    P::Vec3 mapCenterPosition{0}, mapCornerPosition{0}, mapMiddleCenterPosition{0};
    P::Vec3 targetPosition{0};
    float deltaAngle = 0;
    float mapDistanceScale = 0;
    P::Ref<GameManager> gameManager;
    P::Ref<P::Transform> convertDirectionObject;
    std::vector<UIHelper::MinimapImage> allMinimapImages;
    FENNICK_FIELDS(SinglePlayerGame, CharacterUI, uiButtons, moveStickRange, moveStickAlwaysVisible, fixedPosition,
                   UIButtonsMainObject, moveStick, moveStickOutline, cameraStick, cameraStickOutline, gamepadCursor,
                   useGamepad, canSwitchButton, currentMenuType, lastMenuType, allButtonsInCurrentMenu, currentButton,
                   mapCenterPosition, mapCornerPosition, mapMiddleCenterPosition, targetPosition, deltaAngle,
                   mapDistanceScale, gameManager, convertDirectionObject, allMinimapImages)

    // Hides the match menus (none in a single-player build).
    void HideAllMultiplayerRoomUI();
    // Hides the pause, options and game-over menus, in this order.
    void HideAllSinglePlayerMenus();
    // Shows every quality button in its normal look, the active level's pressed.
    void ResetGraphicsButtons(int currentQualityIndex);
};

}  // namespace Halvenmark::Fennick::Scripts
