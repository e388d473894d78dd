#pragma once
// Interface panel records. A record owns nothing: its fields name elements of
// the interface, and showing or hiding the record shows or hides them all,
// skipping fields that are not assigned.

#include "platform/engine.hpp"
#include "platform/ui/elements.hpp"
#include "weapons/weapons_helper.hpp"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class Controller;
class InventoryManager;

// Showing an element activates its object and every ancestor up to the root,
// so showing one element of a panel also reveals the canvases above it;
// hiding deactivates the element's own object. Both skip unassigned fields
// and are idempotent. "Buttons" in a record's show and hide sets are its
// single button fields except the remembered gamepad selections.
class UIHelper {
public:
    // ---- Enumerations -----------------------------------------------------------
    FENNICK_NESTED_ENUM(MiniMapType, Circle, Rectangle)
    FENNICK_NESTED_ENUM(HitIndicatorsBorder, Screen, Circle)

    // ---- Show and hide ------------------------------------------------------------
    // Showing activates the element's object and every ancestor; hiding deactivates its object.
    static void show(P::SceneObject* object);
    static void hide(P::SceneObject* object);
    template <class T>
    static void show(const P::Ref<T>& element) {
        if (element) show(objectOf(*element));
    }
    template <class T>
    static void hide(const P::Ref<T>& element) {
        if (element) hide(objectOf(*element));
    }
    template <class T>
    static bool isShown(const P::Ref<T>& element) {
        return element && objectOf(*element)->activeInHierarchy();
    }

    // ---- Single-player menus ----------------------------------------------------------
    struct singlePlayerGamePause {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::Button> Exit, Resume, Options;
        P::Ref<P::Button> currentSelectedButton;
        FENNICK_FIELDS(MainObject, Exit, Resume, Options, FENNICK_STATE(currentSelectedButton))

        void ActivateAll() const;
        void DisableAll() const;
        std::vector<P::Button*> GetAllButtons() const;
    };

    struct SinglePlayerSettings {
        struct GraphicsButtons {
            P::Ref<P::Button> Button;
            int QualityIndex = 0;
            P::Color normColor = P::Color::white();
            P::Ref<P::Sprite> normSprite;
            FENNICK_FIELDS(Button, QualityIndex, normColor, normSprite)
        };
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::Button> Back;
        P::Ref<P::Button> currentSelectedGraphicButton;
        std::vector<GraphicsButtons> graphicsButtons;
        FENNICK_FIELDS(MainObject, Back, FENNICK_STATE(currentSelectedGraphicButton), graphicsButtons)

        void ActivateAll() const;
        void DisableAll() const;
        std::vector<P::Button*> GetAllOptionButtons() const;
    };

    struct SinglePlayerGameOver {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::Button> Restart, Exit;
        FENNICK_FIELDS(MainObject, Restart, Exit)

        void ActivateAll() const;
        void DisableAll() const;
        std::vector<P::Button*> GetAllOptionButtons() const;
    };

    // ---- Heads-up display --------------------------------------------------------------
    // Show only: the wheel is hidden through its MainObject.
    struct Inventory {
        P::Ref<P::SceneObject> MainObject;
        std::array<P::Ref<P::Button>, 8> WeaponsButtons;
        std::array<P::Ref<P::TextLabel>, 8> WeaponAmmoText;
        std::array<P::Ref<P::TextureImage>, 8> WeaponImagePlaceholder;
        P::Ref<P::Button> UpWeaponButton, DownWeaponButton, UpHealthButton, DownHealthButton, UpAmmoButton,
            DownAmmoButton, AmmoButton, HealthButton;
        P::Ref<P::TextLabel> WeaponsCount, AmmoKitsCount, CurrentAmmoValue, HealthKitsCount, CurrentHealthValue;
        P::Ref<P::TextureImage> HealthImage, AmmoImage;
        std::array<P::Color, 10> normButtonsColors{};
        std::array<P::Ref<P::Sprite>, 10> normButtonsSprites;
        // Set once the normal looks above are taken (by the first inventory wired to the wheel).
        bool normalLooksTaken = false;
        FENNICK_FIELDS(MainObject, WeaponsButtons, WeaponAmmoText, WeaponImagePlaceholder, UpWeaponButton,
                       DownWeaponButton, UpHealthButton, DownHealthButton, UpAmmoButton, DownAmmoButton, AmmoButton,
                       HealthButton, WeaponsCount, AmmoKitsCount, CurrentAmmoValue, HealthKitsCount,
                       CurrentHealthValue, HealthImage, AmmoImage, normButtonsColors, normButtonsSprites)

        void ActivateAll() const;
    };

    struct CharacterUI {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::TextLabel> WeaponAmmo;
        P::Ref<P::TextLabel> Health;
        std::vector<P::Ref<P::TextureImage>> hitMarkers;
        P::Ref<P::TextureImage> WeaponAmmoImagePlaceholder, PickupImage, bloodSplatter, mapPlaceholder, aimPlaceholder;
        P::Ref<P::RectangleTransform> crosshairMainObject;
        P::Ref<P::SpriteImage> HealthBar;
        P::Ref<P::TextureImage> mapMask;
        P::Ref<P::SpriteImage> flashPlaceholder;
        P::Ref<P::SpriteImage> topCrosshairPart, bottomCrosshairPart, leftCrosshairPart, rightCrosshairPart,
            middleCrosshairPart;
        MiniMapType currentMiniMapType = MiniMapType::Circle;
        UIHelper::Inventory Inventory;
        int circleRadius = 300;
        HitIndicatorsBorder hitIndicatorsBorder = HitIndicatorsBorder::Screen;
        FENNICK_FIELDS(MainObject, WeaponAmmo, Health, hitMarkers, WeaponAmmoImagePlaceholder, PickupImage,
                       bloodSplatter, mapPlaceholder, aimPlaceholder, crosshairMainObject, HealthBar, mapMask,
                       flashPlaceholder, topCrosshairPart, bottomCrosshairPart, leftCrosshairPart, rightCrosshairPart,
                       middleCrosshairPart, currentMiniMapType, Inventory, circleRadius, hitIndicatorsBorder)

        void ActivateAll() const;
        void DisableAll() const;
        // Refreshes one part of the inventory wheel from the inventory: "weapon"
        // (each slot's picture, ammunition and whether it can be chosen),
        // "health" (the selected health kit) or "ammo" (the selected
        // ammunition kit of the weapon in hand); anything else does nothing.
        void ShowImage(const std::string& type, InventoryManager& inventoryManager) const;
        // Greys out the ammunition-kit part of the wheel.
        void NotActiveAmmoKits() const;
        // Which crosshair pieces a crosshair type shows (the middle one only with a sprite).
        void ManageCrosshairParts(WeaponsHelper::CrosshairType type) const;
        // Hides the four arms; the middle piece keeps its state.
        void DisableAllCrosshairParts() const;

    private:
        void showWeapons(InventoryManager& inventoryManager) const;
        void showHealthKits(const InventoryManager& inventoryManager) const;
        void showAmmoKits(const InventoryManager& inventoryManager) const;
    };

    // ---- Lobby menus (opened only in a scene with a lobby) ------------------------------
    struct LobbyMainUI {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::TextLabel> ConnectionStatus, CurrentModeAndMap, PlayerScore;
        P::Ref<P::TextureImage> Avatar;
        P::Ref<P::Dropdown> RegionsDropdown;
        P::Ref<P::TextInput> Nickname;
        P::Ref<P::Button> ChooseGameModeButton, PlayButton, ChangeAvatarButton, ChangeCharacter, LoadoutButton,
            AllRoomsButton, CreateRoomButton;
        P::Ref<P::Button> currentSelectedButton;
        FENNICK_FIELDS(MainObject, ConnectionStatus, CurrentModeAndMap, PlayerScore, Avatar, RegionsDropdown, Nickname,
                       ChooseGameModeButton, PlayButton, ChangeAvatarButton, ChangeCharacter, LoadoutButton,
                       AllRoomsButton, CreateRoomButton, FENNICK_STATE(currentSelectedButton))

        // The region drop-down only when asked; otherwise it stays as it was.
        void ActivateAll(bool activateRegionsDropdown) const;
        void DisableAll() const;
        std::vector<P::Button*> GetAllButtons() const;
    };

    struct LobbyGameModesUI {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::ScrollView> scrollRect;
        P::Ref<P::TextLabel> Info, MapButtonText;
        P::Ref<P::Button> MapsButton, BackButton;
        P::Ref<P::Button> currentSelectedButton;
        bool firstTimeMenuOpened = false;
        FENNICK_FIELDS(MainObject, scrollRect, Info, MapButtonText, MapsButton, BackButton,
                       FENNICK_STATE(currentSelectedButton), FENNICK_STATE(firstTimeMenuOpened))

        void ActivateAll() const;
        void DisableAll() const;
        std::vector<P::Button*> GetAllButtons() const;
    };

    struct LobbyMapsUI {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::ScrollView> scrollRect;
        P::Ref<P::Button> GameModesButton, BackButton, currentSelectedButton;
        P::Ref<P::TextLabel> GameModesButtonText;
        bool firstTimeMenuOpened = false;
        FENNICK_FIELDS(MainObject, scrollRect, GameModesButton, BackButton, FENNICK_STATE(currentSelectedButton),
                       GameModesButtonText, FENNICK_STATE(firstTimeMenuOpened))

        void ActivateAll() const;
        void DisableAll() const;
        std::vector<P::Button*> GetAllButtons() const;
    };

    struct LobbyLoadoutUI {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::ScrollView> scrollRect;
        P::Ref<P::Button> EquipButton, BackButton, currentSelectedButton;
        P::Ref<P::TextLabel> Info, EquipButtonText;
        bool firstTimeMenuOpened = false;
        FENNICK_FIELDS(MainObject, scrollRect, EquipButton, BackButton, FENNICK_STATE(currentSelectedButton), Info,
                       EquipButtonText, FENNICK_STATE(firstTimeMenuOpened))

        void ActivateAll() const;
        void DisableAll() const;
    };

    struct AvatarsMenu {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::ScrollView> scrollRect;
        P::Ref<P::Button> BackButton, currentSelectedButton;
        bool firstTimeMenuOpened = false;
        FENNICK_FIELDS(MainObject, scrollRect, BackButton, FENNICK_STATE(currentSelectedButton),
                       FENNICK_STATE(firstTimeMenuOpened))

        void ActivateAll() const;
        void DisableAll() const;
    };

    struct LobbyCharactersMenu {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::Button> UpButton, DownButton, BackButton;
        FENNICK_FIELDS(MainObject, UpButton, DownButton, BackButton)

        void ActivateAll() const;
        void DisableAll() const;
    };

    struct AllRoomsMenu {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::ScrollView> scrollRect;
        P::Ref<P::TextInput> Password;
        P::Ref<P::Button> BackButton, JoinButton;
        FENNICK_FIELDS(MainObject, scrollRect, Password, BackButton, JoinButton)

        // Shows the list and Back; the join button and password appear once a room is picked.
        void ActivateAll() const;
        void DisableAll() const;
        std::vector<P::Button*> GetAllButtons() const;
    };

    struct CreateRoomMenu {
        P::Ref<P::SceneObject> MainObject;
        P::Ref<P::Button> BackButton, CreateButton;
        P::Ref<P::TextInput> GameName, Password;
        P::Ref<P::TextLabel> CurrentModeAndMap;
        FENNICK_FIELDS(MainObject, BackButton, CreateButton, GameName, Password, CurrentModeAndMap)

        // Its buttons keep their state either way.
        void ActivateAll() const;
        void DisableAll() const;
        std::vector<P::Button*> GetAllButtons() const;
    };

    // ---- Minimap ------------------------------------------------------------------
    struct MinimapImage {
        P::Ref<Controller> controller;
        P::Ref<P::TextureImage> image;
        bool isBlipComponent = false;
        FENNICK_FIELDS(controller, image, isBlipComponent)
    };

    // ---- Crosshair and small helpers ------------------------------------------------------
    // Eases the crosshair arms (entries 1..4: top, bottom, right, left) toward
    // the held weapon's rest offsets, spread by `crosshairMultiplier` unless it
    // is within 0.1 of 1; entry 0, the middle, never moves.
    static void CalculateCrosshairPartsPositions(const Controller& controller, float crosshairMultiplier,
                                                 std::array<P::Vec2, 5>& currentCrosshairPositions);
    // Puts an off-screen target on the edge of the allowed area (half-size
    // `screenBounds` around `screenCentre`) in its direction; `angle` gets
    // that direction in radians. A target behind the camera is mirrored.
    static void GetScreenTarget(P::Vec3& screenPosition, float& angle, const P::Vec3& screenCentre,
                                const P::Vec2& screenBounds);
    // Moves a scroll view's content so that `child` sits at the view's origin;
    // "horizontal" keeps the content's x, "vertical" its y.
    static void SnapTo(P::ScrollView& scroller, const P::RectangleTransform& child, const std::string& type);
    // Adds `Void` to the button's click listeners.
    static void MangeButtons(P::Button& button, std::function<void()> Void);

    // ---- Touch buttons ----------------------------------------------------------------
    // Touch mode for a character: a mobile platform or the project's debug switch.
    static bool isMobile(const Controller& controller);
    // Wires the touch buttons to the character (and pause / switch to the game manager),
    // then shows the ones its state allows.
    static void SetMobileButtons(Controller* controller, class GameManager* gameManager);
    // Shows or hides the touch buttons for the character's current state.
    static void ManageUIButtons(Controller* controller, class InventoryManager* inventory, class UIManager* uiManager,
                                bool isMultiplayer);

private:
    static P::SceneObject* objectOf(P::SceneObject& o) { return &o; }
    static P::SceneObject* objectOf(P::Component& c) { return &c.object(); }
};

}  // namespace Halvenmark::Fennick::Scripts
