#include "match/capture_point.hpp"
#include "platform/registration.hpp"

#include "ui/blip.hpp"
#include "ui/ui_manager.hpp"

namespace Halvenmark::Fennick::Scripts {

void CapturePoint::onStart() {
    image = getComponent<P::TextureImage>();
    uiManager = scene()->findObjectOfType<UIManager>();
    Blip* b = object().addComponent<Blip>();
    // A point without an image gets a blip without an icon, which shows nothing.
    if (image) b->icon = image->texture;
    blip = b;
}

// The object's activation hides and shows the blip: a deactivated point gets no after-frame call to do it.
void CapturePoint::onEnable() { EnableBlip(); }
void CapturePoint::onDisable() { DisableBlip(); }

void CapturePoint::onLateFrame() {
    if (!blip || !blip->blipImage) return;
    P::TextureImage* blipImage = blip->blipImage.get();
    if (!object().activeInHierarchy()) {
        DisableBlip();
        return;
    }
    if (UIManager* ui = uiManager.get()) ui->SetBlip(transform(), blipImage, "positionOnly");
    if (image) blipImage->color = image->color;
}

void CapturePoint::DisableBlip() {
    if (blip && blip->blipImage) blip->blipImage->object().setActive(false);
}

void CapturePoint::EnableBlip() {
    if (blip && blip->blipImage) blip->blipImage->object().setActive(true);
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::CapturePoint)
