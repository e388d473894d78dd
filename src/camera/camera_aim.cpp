// Aiming: the toggles, and the per-frame aiming view (zoom, the full-screen
// aim texture of weapons with optical sights, the scope camera that renders
// into the inventory's scope image). The crosshair and cursor step is in
// camera_crosshair.cpp.

#include "camera/camera_controller.hpp"

#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

#include <cmath>

namespace Halvenmark::Fennick::Scripts {

using CameraType = CharacterHelper::CameraType;

namespace {
constexpr float kOverlayStep = 0.5f;      // the overlay's alpha moves halfway each frame
constexpr float kHudThreshold = 0.5f;     // the heads-up display gives way above this alpha
constexpr float kOverlayGone = 0.05f;     // at or below, the overlay is switched off
constexpr float kZoomReturned = 0.01f;    // degrees from the normal field of view
constexpr float kAdjustmentZoomRate = 15;
}  // namespace

// ---- Toggles ----------------------------------------------------------------------------------------

void CameraController::Aim() {
    Scripts::Controller* c = character();
    if (!c || c->TypeOfCamera == CameraType::TopDown) return;
    if (CameraAim) {
        if (c->anim) c->anim->setBool("Aim", false);
        CameraAim = false;
        if (c->TypeOfCamera == CameraType::FirstPerson && deepAim) DeepAim();
    } else {
        CameraAim = true;
        if (c->anim) c->anim->setBool("Aim", true);
        // Aiming again before the zoom came back would take a zoomed field of view as the normal one.
        if (Camera && zoomReturned_) normDepth = Camera->fieldOfView;
        zoomReturned_ = false;
    }
    Reset();
}

void CameraController::DeepAim() {
    Scripts::Controller* c = character();
    if (!c) return;
    if (!deepAim && c->TypeOfCamera == CameraType::ThirdPerson) {
        if (!CameraAim) Aim();
        c->ChangeCameraType(CameraType::FirstPerson);
        deepAim = true;
        SetSensitivity();
    } else if (deepAim && c->TypeOfCamera == CameraType::FirstPerson) {
        if (CameraAim) Aim();
        c->ChangeCameraType(CameraType::ThirdPerson);
        deepAim = false;
    }
}

// ---- The aiming view ----------------------------------------------------------------------------------

void CameraController::AimingView() {
    Scripts::Controller* c = character();
    if (!c || !Camera) return;
    const float dt = time().deltaTime;
    const CharacterHelper::CameraParameters& cp = c->CameraParameters;
    const CameraType mode = c->TypeOfCamera;
    if (c->AdjustmentScene) {
        if (mode == CameraType::ThirdPerson)
            Camera->fieldOfView =
                P::lerp(Camera->fieldOfView, CameraAim ? cp.tpAimDepth : normDepth, kAdjustmentZoomRate * dt);
        return;
    }
    WeaponController* weapon = c->weaponInHand();
    const float rate = 10 * (weapon ? weapon->aimingSpeed : 1.0f) * dt;

    if (CameraAim && mode == CameraType::FirstPerson) {
        Camera->fieldOfView = P::lerp(Camera->fieldOfView, cp.fpAimDepth, rate);
        if (!weapon || !weapon->setHandsPositionsAim || !weapon->useAimTexture) return;
        if (AimCamera) AimCamera->fieldOfView = P::lerp(AimCamera->fieldOfView, weapon->aimTextureDepth, rate);
        UIManager* ui = c->UIManager.get();
        P::TextureImage* overlay = ui ? ui->CharacterUI.aimPlaceholder.get() : nullptr;
        // The overlay and the display are shared by the level's characters: only the one played shows them.
        if (overlay && c->ActiveCharacter) {
            if (!overlay->object().activeSelf()) {
                overlay->color.a = 0;  // an overlay that was off fades in from nothing
                overlay->object().setActive(true);
            }
            const float before = overlay->color.a;
            overlay->color.a = P::lerp(before, 1.0f, kOverlayStep);
            if (before <= kHudThreshold && overlay->color.a > kHudThreshold) {
                ui->CharacterUI.DisableAll();
                ui->DisableAllBlips();
            }
        }
        if (AimCamera) {
            AimCamera->targetTexture.reset();
            switchAimCamera(true);
        }
        return;
    }
    if (CameraAim && mode == CameraType::TopDown) return;

    const float target = CameraAim ? (c->tdModeLikeTp ? normDepth : cp.tpAimDepth) : normDepth;
    Camera->fieldOfView = P::lerp(Camera->fieldOfView, target, rate);
    if (!CameraAim && std::abs(Camera->fieldOfView - normDepth) < kZoomReturned) zoomReturned_ = true;
    DisableAimTextures();
}

void CameraController::DisableAimTextures() {
    Scripts::Controller* c = character();
    if (!c) return;
    WeaponController* weapon = c->weaponInHand();
    UIManager* ui = c->UIManager.get();
    P::TextureImage* overlay = ui ? ui->CharacterUI.aimPlaceholder.get() : nullptr;
    // An overlay still up fades whatever is in hand now, so a weapon change
    // while it shows cannot leave the display hidden.
    if (overlay && c->ActiveCharacter && overlay->object().activeSelf()) {
        const float before = overlay->color.a;
        overlay->color.a = P::lerp(before, 0.0f, kOverlayStep);
        if (before >= kHudThreshold && overlay->color.a < kHudThreshold) {
            ui->CharacterUI.ActivateAll();
            ui->EnableAllBlips();
        }
        if (overlay->color.a <= kOverlayGone) overlay->object().setActive(false);
    }
    if (!AimCamera) return;
    InventoryManager* inventory = c->WeaponManager.get();
    if (weapon && weapon->useScope) {
        switchAimCamera(true);
        AimCamera->fieldOfView = P::lerp(AimCamera->fieldOfView, weapon->scopeDepth, 0.5f);
        AimCamera->targetTexture = inventory ? inventory->ScopeScreenTexture : P::Ref<P::RenderTexture>();
    } else {
        AimCamera->targetTexture.reset();
        switchAimCamera(false);
    }
}

void CameraController::switchAimCamera(bool on) {
    if (!AimCamera) return;
    // An aim camera on the rig's own object is switched as a component, never by its object.
    if (&AimCamera->object() != &object()) AimCamera->object().setActive(on);
    else if (!on) AimCamera->setEnabled(false);
    // The rig turns its cameras off while its character is not played; the played one's draws again.
    const Scripts::Controller* c = character();
    if (on && c && c->ActiveCharacter) AimCamera->setEnabled(true);
}

}  // namespace Halvenmark::Fennick::Scripts
