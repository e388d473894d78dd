#pragma once
// A minimap icon for any object: made under the minimap frame at start and
// listed with the interface's blips. The minimap places it every frame.

#include "platform/engine.hpp"
#include "platform/ui/elements.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class UIManager;

class Blip : public P::Component {
public:
    P::Ref<P::TextureImage> blipImage;
    bool useRotation = false;
    P::Ref<P::Texture> icon;
    P::Ref<Scripts::UIManager> uiManager;
    FENNICK_FIELDS(FENNICK_STATE(blipImage), useRotation, icon, FENNICK_STATE(uiManager))

    void onStart() override;
    // After every frame's updates the minimap places the blip.
    void onLateFrame() override;
};

}  // namespace Halvenmark::Fennick::Scripts
