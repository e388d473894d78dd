/*
 * Makes an object's minimap icon once at start and lists it with the interface, then asks the
 * interface to place it after each frame's updates. The icon needs a UIManager and a map mask at
 * start; without them onLateFrame does nothing.
 */
#include "ui/blip.hpp"
#include "platform/registration.hpp"

#include "session/helper.hpp"
#include "ui/ui_manager.hpp"

namespace Halvenmark::Fennick::Scripts {

void Blip::onStart() {
    uiManager = scene()->findObjectOfType<UIManager>();
    UIManager* ui = uiManager.get();
    if (!ui) return;
    P::TextureImage* mask = ui->CharacterUI.mapMask.get();
    if (icon && mask && !blipImage) {
        if (P::SceneObject* canvas = Helper::NewCanvas("Blip Item", &mask->transform())) {
            auto* image = canvas->addComponent<P::TextureImage>();
            static_cast<P::RectangleTransform&>(canvas->transform()).sizeDelta = P::Vec2(30, 30);
            image->texture = icon;
            blipImage = image;
        }
    }
    // Listed even when no image was made, so the entry's image can be empty.
    ui->allMinimapImages.push_back(UIHelper::MinimapImage{nullptr, blipImage, true});
}

void Blip::onLateFrame() {
    UIManager* ui = uiManager.get();
    if (!blipImage || !ui || !ui->CharacterUI.mapMask) return;
    ui->SetBlip(transform(), blipImage.get(), useRotation ? "positionAndRotation" : "positionOnly");
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::Blip)
