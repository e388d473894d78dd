#pragma once
// The level's play component: builds the interface, creates the playable
// characters and the flight camera, runs the enemy spawner, pause, options,
// restart, quit and switching between characters.

#include "session/helper.hpp"
#include "session/project_settings.hpp"
#include "platform/ui/elements.hpp"

#include <string>
#include <vector>

namespace Halvenmark::Fennick::Scripts {

class Controller;
class InventoryManager;
class CameraController;
class UIManager;

class GameManager : public P::Component {
public:
    // ---- Fields -------------------------------------------------------------------
    std::vector<P::Ref<SpawnZone>> EnemiesSpawnZones;
    std::vector<Helper::EnemyInGameManager> Enemies;
    std::vector<Helper::CharacterInGameManager> Characters;
    P::Ref<Scripts::UIManager> UIManager;
    P::Ref<Scripts::UIManager> CurrentUIManager;
    P::Ref<P::Texture> mapTexture;
    P::Ref<P::TextureImage> mapExample;
    float mapScale = 1;
    float blipsScale = 1;
    float blipsVisibleDistance = 70;
    int inspectorTab = 0;
    int CurrentCharacter = 0;
    int LastCharacter = 0;
    int CurrentQuality = 0;
    std::vector<P::Ref<Controller>> controllers;
    std::vector<P::Ref<InventoryManager>> inventoryManager;
    std::vector<P::Ref<CameraController>> cameraController;
    bool gameStarted = false;
    bool rotateMinimap = true;
    bool blipsAreAlwaysVisible = false;
    bool scaleBlipsByDistance = false;
    bool rotateBlips = true;
    bool adjustMapScale = false;
    bool useMinimap = false;
    bool isPause = false;
    bool isOptions = false;
    bool cameraFlyingStep1 = false;
    bool cameraFlyingStep2 = false;
    bool switchingCamera = false;
    int _quantity = 0;
    int currentMenuItem = 0;
    int currentOptionsMenuItem = 0;
    P::Ref<ProjectSettings> projectSettings;
    P::Ref<P::Camera> cameraForSwitching;
    P::Ref<P::Camera> defaultCamera;
    float _timeout = 0;
    FENNICK_FIELDS(EnemiesSpawnZones, Enemies, Characters, UIManager, FENNICK_STATE(CurrentUIManager), mapTexture,
                   mapExample, mapScale, blipsScale, blipsVisibleDistance, inspectorTab,
                   FENNICK_STATE(CurrentCharacter), FENNICK_STATE(LastCharacter), FENNICK_STATE(CurrentQuality),
                   FENNICK_STATE(controllers), FENNICK_STATE(inventoryManager), FENNICK_STATE(cameraController),
                   FENNICK_STATE(gameStarted), rotateMinimap, blipsAreAlwaysVisible, scaleBlipsByDistance, rotateBlips,
                   adjustMapScale, useMinimap, FENNICK_STATE(isPause), FENNICK_STATE(isOptions),
                   FENNICK_STATE(cameraFlyingStep1), FENNICK_STATE(cameraFlyingStep2), FENNICK_STATE(switchingCamera),
                   _quantity, currentMenuItem, currentOptionsMenuItem, projectSettings,
                   FENNICK_STATE(cameraForSwitching), defaultCamera, _timeout)

    // A character entry whose template carries no Controller is refused where the file names it.
    static bool checkFields(const GameManager& g, P::LoadContext& ctx, const std::string& place);

    // ---- Lifecycle -------------------------------------------------------------------
    void onCreate() override;
    void onStart() override;
    void onFrame() override;

    // ---- Operations ------------------------------------------------------------------
    void Pause(bool showUI);
    // "pause", "options" or "gameOver"; anything else shows no menu.
    void SwitchMenu(const std::string& type);
    void OptionsMenu();
    void SetQuality(int index, bool resetButtons);
    void RestartScene();
    void ExitGame();
    void SwitchCharacter();
    void RemoveEnemyFromScene(int index);

    // ---- Delayed routines ------------------------------------------------------------
    P::Routine SpawnEnemies();
    P::Routine FlyCamera();
    P::Routine FastRestart();
    P::Routine rotationTimeout();
    P::Routine ControllerPauseDelay();

    // Touch mode: a mobile platform, or the project's debug switch.
    bool touchMode() const;

private:
    // The end of a switch flight. A first-person eye point follows the animated
    // head, so the rotation to match keeps moving: once the flight camera has
    // reached the position, it turns toward the rotation the target had at that
    // moment and the flight ends when it matches that one (or the live one), or
    // after a bounded settling time. A flight that cannot reach its target at
    // all (a target that keeps moving away) ends after a bounded time as well.
    struct FlightEnd {
        bool atPosition = false;
        P::Quat rotationAtArrival = P::identityQuat();
        float settling = 0;  // scaled seconds since the position was reached
        float flying = 0;    // scaled seconds since the flight began
    };
    static constexpr float kFlightSettleTime = 1.0f;
    static constexpr float kLongestFlight = 12.0f;

    Controller* active() const;
    bool flightStep(FlightEnd& end);
    bool finalLeg(P::Transform& cam, const P::Transform& target, float turnFactor, FlightEnd& end);
};

}  // namespace Halvenmark::Fennick::Scripts
