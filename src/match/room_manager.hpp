#pragma once
// Marks a scene as a multiplayer match room. No match is ever run: at start
// it says so once. The interface then names the open menu from the match
// menus' visibility instead of the single-player ones.

#include "platform/engine.hpp"
#include "platform/ui/elements.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class UIManager;

class RoomManager : public P::Component {
public:
    P::Ref<Scripts::UIManager> UIManager;  // the room's interface
    // The minimap, as the game manager has it (read when a scene has no game manager).
    P::Ref<P::Texture> mapTexture;
    P::Ref<P::TextureImage> mapExample;
    float mapScale = 1;
    float blipsScale = 1;
    float blipsVisibleDistance = 70;
    bool rotateMinimap = true;
    bool blipsAreAlwaysVisible = false;
    bool scaleBlipsByDistance = false;
    bool rotateBlips = true;
    bool useMinimap = false;
    // The spawn-point choice's attempt counter and found flag for one zone.
    int generateSpawmPointFunctionCount = 0;
    bool foundSpawnPoint = false;
    FENNICK_FIELDS(UIManager, mapTexture, mapExample, mapScale, blipsScale, blipsVisibleDistance, rotateMinimap,
                   blipsAreAlwaysVisible, scaleBlipsByDistance, rotateBlips, useMinimap,
                   FENNICK_STATE(generateSpawmPointFunctionCount), FENNICK_STATE(foundSpawnPoint))

    void onStart() override;
};

}  // namespace Halvenmark::Fennick::Scripts
