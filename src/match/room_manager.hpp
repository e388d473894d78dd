#pragma once
// Marks a scene as a multiplayer match room. No match is ever run: at start
// it says so once. The interface then names the open menu from the match
// menus' visibility instead of the single-player ones.

#include "platform/engine.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class UIManager;

class RoomManager : public P::Component {
public:
    P::Ref<Scripts::UIManager> UIManager;  // the room's interface
    FENNICK_FIELDS(UIManager)

    void onStart() override;
};

}  // namespace Halvenmark::Fennick::Scripts
