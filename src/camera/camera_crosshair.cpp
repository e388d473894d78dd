// The crosshair and cursor step: the system cursor's visibility, lock and
// picture; whether the heads-up crosshair shows, how far its arms spread and
// where it sits in each view mode; the pick-up hint.

#include "camera/camera_controller.hpp"

#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

#include <cmath>

namespace Halvenmark::Fennick::Scripts {

using CameraType = CharacterHelper::CameraType;
using AttackType = WeaponsHelper::TypeOfAttack;

namespace {

// Factors on the resting spread of the crosshair arms, where 1 means at rest.
constexpr float kFiringSpread = 1.5f;
constexpr float kMovingSpread = 2;
constexpr float kMovingInput = 0.3f;
constexpr std::size_t kPickUpButton = 11;
const P::Vec2 kScreenCentre{0.5f, 0.5f};

void setShown(P::SceneObject* o, bool shown) {
    // Switches an object only when its state differs, so it can be called every frame without
    // repeated activations.
    if (o && o->activeSelf() != shown) o->setActive(shown);
}
template <class T>
void setShown(const P::Ref<T>& element, bool shown) {
    if (element) setShown(&element->object(), shown);
}

// Anchors at the screen's centre and the given offset from it.
void centreAt(P::RectangleTransform& rt, const P::Vec2& offset) {
    // With both anchors on one point the rectangle does not stretch with its parent, and the
    // position below is a plain offset from the centre.
    rt.anchorMin = rt.anchorMax = kScreenCentre;
    rt.anchoredPosition = offset;
}

}  // namespace

void CameraController::updateCursor(bool lockedTopDown, bool touch) {
    // The character is used without a test, so the caller must have checked it.
    Scripts::Controller& c = *character();
    P::InputState& in = input();
    const InventoryManager* inventory = c.WeaponManager.get();
    const UIManager* ui = c.UIManager.get();
    const bool wheelOpen = inventory && inventory->inventoryIsOpened;
    const bool mobileDebug = c.projectSettings && c.projectSettings->mobileDebug;

    bool visible;
    // The first matching case decides. Mouse-driven locked top-down shows the cursor even in a
    // menu. Other menus show it only when allowed and when neither this rig nor the interface is
    // on a gamepad. Failing that, an open wheel or a dead character still shows it.
    if (lockedTopDown && !useGamepad && !touch) visible = true;
    else if ((c.isPause || cameraPause) && canUseCursorInPause && !useGamepad && !(ui && ui->useGamepad))
        visible = true;
    else visible = (mobileDebug && !lockedTopDown) || wheelOpen || c.PlayerHealth <= 0;
    in.cursorVisible = visible;

    const P::Sprite* picture = c.CameraParameters.CursorImage.get();
    // The custom picture belongs to live play in locked top-down. A menu, the wheel or death gives
    // the system picture back.
    const bool pictureWanted = lockedTopDown && !c.isPause && !cameraPause && !wheelOpen && c.PlayerHealth > 0;
    if (pictureWanted) {
        // The flag records that the picture was set, so it is handed over once and not every
        // frame, and it is taken back only if this rig had set it. Without a usable texture the
        // flag stays clear and the system picture remains.
        if (picture && picture->texture && !cursorImageHasChanged) {
            in.setCursorPicture(picture->texture.get(), P::Vec2(0));
            cursorImageHasChanged = true;
        }
    } else if (cursorImageHasChanged) {
        in.setCursorPicture(nullptr, P::Vec2(0));
        cursorImageHasChanged = false;
    }
}

void CameraController::CrosshairAnimation() {
    Scripts::Controller* c = character();
    // Leaves before the cursor is touched, so an inactive character does not compete with the
    // active one for the shared cursor state.
    if (!c || !c->ActiveCharacter || c->AdjustmentScene) return;
    const CharacterHelper::CameraParameters& cp = c->CameraParameters;
    const CameraType mode = c->TypeOfCamera;
    const bool touch = touchMode();
    const bool mobileDebug = c->projectSettings && c->projectSettings->mobileDebug;
    const bool lockedTopDown = mode == CameraType::TopDown && cp.lockCamera;
    const bool topDownLike = mode == CameraType::TopDown || (mode == CameraType::ThirdPerson && c->tdModeLikeTp);
    // Runs before the interface is tested, so the cursor is kept right even without a heads-up
    // display.
    updateCursor(lockedTopDown, touch);

    UIManager* ui = c->UIManager.get();
    if (!ui || !ui->CharacterUI.crosshairMainObject) return;
    UIHelper::CharacterUI& hud = ui->CharacterUI;
    P::RectangleTransform& crosshair = *hud.crosshairMainObject;
    InventoryManager* inventory = c->WeaponManager.get();
    P::InputState& in = input();
    const bool wheelOpen = inventory && inventory->inventoryIsOpened;
    const P::Ref<P::Button>& pickUpButton = ui->uiButtons[kPickUpButton];

    // Menus, the wheel and remote characters: no aids, and the mouse is free.
    if (c->isPause || cameraPause || wheelOpen || c->isMultiplayerCharacter) {
        setShown(&crosshair.object(), false);
        setShown(hud.PickupImage, false);
        setShown(pickUpButton, false);
        // A remote character alone does not release the lock, because the lock belongs to the
        // local player. Only a menu, the wheel or mobile debugging frees it here.
        if ((c->isPause || cameraPause || wheelOpen || mobileDebug) && in.cursorLock != P::CursorLock::None)
            in.cursorLock = P::CursorLock::None;
        return;
    }

    // Whether the view mode wants a crosshair.
    const CharacterHelper::Weapon* item = inventory ? inventory->currentItem() : nullptr;
    // Bare fists count as unarmed, so they get no crosshair in any mode.
    const bool armed = item && !item->fistAttack;
    const bool pickUpOffered = inventory && inventory->isPickUp;
    bool byMode = false;
    // An offered pick-up wins over every mode. In mouse-driven locked top-down the system cursor
    // already marks the aim.
    if (pickUpOffered || (lockedTopDown && !useGamepad && !touch)) byMode = false;
    else if (mode == CameraType::ThirdPerson) byMode = CameraAim && !cameraOcclusion && armed;
    else if (mode == CameraType::FirstPerson)
        byMode = !CameraAim && !(c->isSprint && c->anim && c->anim->getBool("Move")) && armed;
    else byMode = armed;

    // Whether the weapon allows it.
    WeaponController* weapon = inventory ? inventory->weaponInHand() : nullptr;
    const WeaponsHelper::Attack* attack = weapon ? weapon->currentAttackRecord() : nullptr;
    bool byWeapon = true;
    if (weapon) {
        const bool throwing =
            attack && (attack->AttackType == AttackType::Grenade || attack->AttackType == AttackType::GrenadeLauncher);
        // Reloading hides the crosshair except in top-down. Grenades and grenade launchers lose it
        // while aim is enabled on them.
        byWeapon = !weapon->DetectObject && !(mode != CameraType::TopDown && weapon->isReloadEnabled) &&
                   !(weapon->isAimEnabled && throwing);
    }
    setShown(&crosshair.object(), byMode && byWeapon);

    // Spread: firing widens it, moving more.
    P::AnimationController* anim = c->anim.get();
    const bool firing = anim && anim->getBool("Attack");
    const bool moving =
        anim && (std::abs(anim->getFloat("Horizontal")) > kMovingInput || std::abs(anim->getFloat("Vertical")) > kMovingInput);
    // Firing is tested first, so firing on the move gives 1.5 and not 2.
    crosshairMultiplier = firing ? kFiringSpread : moving ? kMovingSpread : 1;

    // Pieces.
    if (weapon) {
        // Worked out even while the crosshair is hidden, so the arms are already in place when it
        // appears. Slot 0 is not used for an arm.
        UIHelper::CalculateCrosshairPartsPositions(*c, crosshairMultiplier, currentCrosshairPositions);
        auto place = [](const P::Ref<P::SpriteImage>& piece, const P::Vec2& at) {
            if (piece) static_cast<P::RectangleTransform&>(piece->transform()).anchoredPosition = at;
        };
        place(hud.topCrosshairPart, currentCrosshairPositions[1]);
        place(hud.bottomCrosshairPart, currentCrosshairPositions[2]);
        place(hud.rightCrosshairPart, currentCrosshairPositions[3]);
        place(hud.leftCrosshairPart, currentCrosshairPositions[4]);
        // Placement from above ignores the weapon's sight type and drops the outline of the middle
        // piece. Otherwise the sight type picks the pieces, and without an attack record they stay
        // as they were.
        if (topDownLike) {
            setShown(hud.middleCrosshairPart, true);
            if (hud.middleCrosshairPart)
                if (auto* outline = hud.middleCrosshairPart->object().getComponent<P::Outline>())
                    outline->setEnabled(false);
            hud.DisableAllCrosshairParts();
        } else if (attack) {
            hud.ManageCrosshairParts(attack->sightType);
        }
    } else {
        setShown(hud.middleCrosshairPart, false);
        hud.DisableAllCrosshairParts();
    }

    placeCrosshair(crosshair, topDownLike, touch);

    // The pick-up hint.
    if (touch) setShown(pickUpButton, pickUpOffered);
    else setShown(hud.PickupImage, pickUpOffered);
}

void CameraController::placeCrosshair(P::RectangleTransform& crosshair, bool topDownLike, bool touch) {
    const Scripts::Controller& c = *character();
    P::InputState& in = input();
    const bool mobileDebug = c.projectSettings && c.projectSettings->mobileDebug;
    // Moving the crosshair needs no refresh here: the layout pass places it from these fields every frame.
    if (topDownLike && c.CameraParameters.lockCamera) {
        // The cursor must still move to aim here, so it is confined to the window and not pinned.
        // Mobile debugging leaves the lock alone.
        if (!mobileDebug) in.cursorLock = P::CursorLock::Confined;
        // With the mouse, or in third person placed as top-down, the crosshair keeps its present
        // position.
        if (c.TypeOfCamera != CameraType::TopDown || !(useGamepad || touch) || !Camera || !BodyLookAt) return;
        // On the aim point: its screen pixels from the centre, in the canvas's units.
        const P::Vec3 screenPoint = Camera->worldToScreenPoint(BodyLookAt->position());
        const P::Vec2 screen = in.screenSize();
        // On a screen of 1920 by 1080, a point at (1200.7, 540) lies 240.7 pixels right of the
        // centre and is cut to (240, 0). With a canvas scale of 2 the offset becomes (120, 0).
        // Dropping the fraction keeps the crosshair on whole pixels before scaling.
        const P::Vec2 pixels(std::trunc(screenPoint.x - screen.x / 2), std::trunc(screenPoint.y - screen.y / 2));
        const P::Canvas* canvas = crosshair.canvas();
        const float scale = canvas ? canvas->rootCanvas()->scaleFactorFor(screen) : 1.0f;
        // A scale of zero or less cannot be divided by, so the pixel offset is then used unscaled.
        centreAt(crosshair, scale > 0 ? pixels / scale : pixels);
        return;
    }
    if (!mobileDebug) in.cursorLock = P::CursorLock::Locked;
    // Free top-down uses the configured offset, and first and third person use the exact centre.
    const P::Vec2 offset = topDownLike ? P::Vec2(CrosshairOffsetX, CrosshairOffsetY) : P::Vec2(0);
    // Anchors are compared as well as the offset, because the locked branch or the layout may have
    // left other values. Nothing is written when all three already match.
    if (crosshair.anchoredPosition != offset || crosshair.anchorMin != kScreenCentre ||
        crosshair.anchorMax != kScreenCentre)
        centreAt(crosshair, offset);
}

}  // namespace Halvenmark::Fennick::Scripts
