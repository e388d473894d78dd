#pragma once
// A capture area of a match mode, shown on the minimap: at start it gives
// itself a blip with its own image, and after every frame's updates the blip
// follows it in the point's image colour (a team colour on the point shows on
// the minimap). While the point is deactivated its blip is hidden.

#include "platform/engine.hpp"
#include "platform/ui/elements.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class Blip;
class UIManager;

class CapturePoint : public P::Component {
public:
    FENNICK_NESTED_ENUM(Type, Circle, Rectangle)

    Type type = Type::Circle;
    int Radius = 3;
    P::Vec3 Size{3, 3, 3};
    P::Ref<Scripts::Blip> blip;
    P::Ref<Scripts::UIManager> uiManager;
    P::Ref<P::TextureImage> image;
    FENNICK_FIELDS(type, Radius, Size, FENNICK_STATE(blip), FENNICK_STATE(uiManager), FENNICK_STATE(image))

    void onStart() override;
    void onEnable() override;
    void onDisable() override;
    void onLateFrame() override;

    void DisableBlip();
    void EnableBlip();
};

}  // namespace Halvenmark::Fennick::Scripts
