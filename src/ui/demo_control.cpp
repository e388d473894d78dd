/*
 * Runs the welcome boards for a level, a lobby or a room. onStart looks for that scene's manager,
 * asks the stored settings whether this is the first visit, and either hides the canvas or shows
 * the first board and connects the buttons. In a level, onFrame then pauses play once and
 * StartGame resumes it. OpenNextBoard swaps the boards and, in a lobby, also starts a timed close.
 */
#include "ui/demo_control.hpp"
#include "platform/registration.hpp"

#include "camera/camera_controller.hpp"
#include "character/controller.hpp"
#include "match/lobby.hpp"
#include "match/room_manager.hpp"
#include "platform/interface_calls.hpp"
#include "session/game_manager.hpp"
#include "ui/ui_helper.hpp"
#include "ui/ui_manager.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {
constexpr const char* kLevelKey = "ShowMenu";
constexpr const char* kLobbyKey = "ShowMultiplayerMenu";
constexpr float kLobbyBoardsTime = 20;

void setActive(const P::Ref<P::SceneObject>& o, bool active) {
    if (o) o->setActive(active);
}
}  // namespace

// Asking uses up the first time: the key is stored as 1 here, so a second call with it returns
// false.
bool DemoControl::CheckPlayerPrefs(const std::string& key) {
    P::SettingsStore& store = runtime().settings();
    if (store.hasKey(key) && store.getInt(key) != 0) return false;
    store.setInt(key, 1);
    return true;
}

void DemoControl::onStart() {
    P::Scene& s = *scene();
    gameManager = s.findObjectOfType<GameManager>();
    // Each search runs only when the one before found nothing, so at most one of the three
    // managers is found.
    if (!gameManager) lobby = s.findObjectOfType<Lobby>();
    if (!gameManager && !lobby) roomManager = s.findObjectOfType<RoomManager>();
    // Only the key of the scene found counts: a level must not use up the lobby's first time.
    if (gameManager) canShowMenu = CheckPlayerPrefs(kLevelKey);
    else if (lobby) canShowMultiplayerMenu = CheckPlayerPrefs(kLobbyKey);

    if (!((gameManager && canShowMenu) || (lobby && canShowMultiplayerMenu) || roomManager)) {
        setActive(mainCanvas, false);
        return;
    }
    setActive(mainCanvas, true);
    // A room keeps the canvas on with both boards hidden, and returns before the buttons get
    // listeners.
    if (roomManager) {
        setActive(firstBoard, false);
        setActive(secondBoard, false);
        return;
    }
    setActive(firstBoard, true);
    setActive(secondBoard, false);
    if (gameManager && gameManager->CurrentUIManager) {
        const UIManager& ui = *gameManager->CurrentUIManager;
        for (const auto& stick : {ui.moveStick, ui.moveStickOutline, ui.cameraStick, ui.cameraStickOutline})
            setActive(stick, false);
    }
    if (resume) resume->onClick.addListener([this] { OpenNextBoard(); });
    if (start) start->onClick.addListener([this] { StartGame(); });
    if (gameManager) gameManager->gameStarted = false;
}

void DemoControl::onFrame() {
    GameManager* g = gameManager.get();
    // showMenu marks the pause as made, so it happens on one frame only.
    if (!g || !canShowMenu || showMenu) return;
    // The character's camera lets the cursor out while paused; without a character there is nothing to set.
    const int i = g->CurrentCharacter;
    if (i >= 0 && i < static_cast<int>(g->controllers.size()))
        if (Controller* c = g->controllers[static_cast<std::size_t>(i)].get(); c && c->CameraController)
            c->CameraController->canUseCursorInPause = true;
    g->Pause(false);
    showMenu = true;
}

void DemoControl::OpenNextBoard() {
    setActive(firstBoard, false);
    setActive(secondBoard, true);
    if (lobby) startRoutine("closeBoardsLater", closeBoardsLater());
}

P::Routine DemoControl::closeBoardsLater() {
    co_await P::WaitSeconds{kLobbyBoardsTime};
    setActive(mainCanvas, false);
}

void DemoControl::StartGame() {
    GameManager* g = gameManager.get();
    // Without a game manager, as in a lobby, the click changes nothing.
    if (!g) return;
    setActive(mainCanvas, false);
    g->Pause(false);
    g->gameStarted = true;
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::DemoControl)
FENNICK_INTERFACE_OPERATION(Halvenmark::Fennick::Scripts::DemoControl, OpenNextBoard)
FENNICK_INTERFACE_OPERATION(Halvenmark::Fennick::Scripts::DemoControl, StartGame)
