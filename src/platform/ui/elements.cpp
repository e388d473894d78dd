#include "platform/ui/elements.hpp"
#include "platform/registration.hpp"

#include "platform/scene_object.hpp"

namespace Halvenmark::Fennick::Platform {


SpriteImage* Button::image() const {
    if (auto* img = dynamic_cast<SpriteImage*>(targetGraphic.get())) return img;
    return getComponent<SpriteImage>();
}

}  // namespace Halvenmark::Fennick::Platform

FENNICK_COMPONENT(Halvenmark::Fennick::Platform::RectangleTransform)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::Canvas)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::TextureImage)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::SpriteImage)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::TextLabel)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::Button)
