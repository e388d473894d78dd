#include "platform/ui/elements.hpp"

#include "platform/component_type.hpp"
#include "platform/scene_object.hpp"

namespace Halvenmark::Fennick::Platform {

FENNICK_COMPONENT(RectangleTransform)
FENNICK_COMPONENT(Canvas)
FENNICK_COMPONENT(TextureImage)
FENNICK_COMPONENT(SpriteImage)
FENNICK_COMPONENT(TextLabel)
FENNICK_COMPONENT(Button)

SpriteImage* Button::image() const {
    if (auto* img = dynamic_cast<SpriteImage*>(targetGraphic.get())) return img;
    return getComponent<SpriteImage>();
}

}  // namespace Halvenmark::Fennick::Platform
