#pragma once
// Welcome boards: the first time a level (or a lobby) is opened on a device
// the game pauses and shows the first board; `resume` swaps it for the second
// and `start` closes them and starts play. The stored settings remember that
// they were shown ("ShowMenu" for levels, "ShowMultiplayerMenu" for lobbies),
// so they appear once per installation.

#include "platform/engine.hpp"
#include "platform/ui/elements.hpp"

#include <string>

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class GameManager;
class Lobby;
class RoomManager;

class DemoControl : public P::Component {
public:
    P::Ref<P::SceneObject> mainCanvas;
    P::Ref<P::SceneObject> firstBoard, secondBoard;
    P::Ref<P::Button> resume;
    P::Ref<P::Button> start;
    P::Ref<Scripts::GameManager> gameManager;
    P::Ref<Scripts::Lobby> lobby;
    P::Ref<Scripts::RoomManager> roomManager;
    bool showMenu = false;
    bool canShowMenu = false;
    bool canShowMultiplayerMenu = false;
    FENNICK_FIELDS(mainCanvas, firstBoard, secondBoard, resume, start, FENNICK_STATE(gameManager),
                   FENNICK_STATE(lobby), FENNICK_STATE(roomManager), FENNICK_STATE(showMenu),
                   FENNICK_STATE(canShowMenu), FENNICK_STATE(canShowMultiplayerMenu))

    void onStart() override;
    void onFrame() override;

    // The `resume` button: the second board; a lobby closes the boards 20 s later.
    void OpenNextBoard();
    // The `start` button: closes the boards and resumes a level.
    void StartGame();
    // True the first time: a key missing or 0 is stored as 1.
    bool CheckPlayerPrefs(const std::string& key);

private:
    P::Routine closeBoardsLater();
};

}  // namespace Halvenmark::Fennick::Scripts
