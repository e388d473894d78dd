/*
 * Moves a character between third-person, first-person and top-down views by rewriting its
 * animator flags, layer weights, mouse limits, crouch height and camera rig. A switch first
 * settles which real mode to run, because top-down without permanent aim or a locked camera runs
 * as third person with tdModeLikeTp set. That mode is then applied, and the weapon's idle is
 * restored last, since it reads the TypeOfCamera just written. Cycling the top-down variants is
 * separate: it changes flags and TypeOfCamera without touching layers or rig. The
 * currentAnimatorLayer chosen here decides on which layer the inventory's inverse-kinematics pass
 * pins the hands.
 */
#include "character/view_modes.hpp"

#include "camera/camera_controller.hpp"
#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "ui/ui_helper.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

namespace Halvenmark::Fennick::Scripts {

using CameraType = CharacterHelper::CameraType;

namespace {

void setLayerWeight(Controller& c, int layer, float weight) {
    if (c.anim) c.anim->setLayerWeight(layer, weight);
}

void setModeFlags(Controller& c, bool tps, bool fps, bool tds) {
    if (!c.anim) return;
    c.anim->setBool("TPS", tps);
    c.anim->setBool("FPS", fps);
    c.anim->setBool("TDS", tds);
}

}  // namespace

// Any other movement type also clears alwaysTPAim, so the setting is lost and not merely ignored
// until the type changes back.
void ViewModes::MovementInAllDirectionsStatus(Controller& c) {
    if (c.movementType == CharacterHelper::MovementType::AllDirections) {
        if (c.anim) c.anim->setBool("Movement in All Directions", true);
        if (c.CameraParameters.alwaysTPAim && c.CameraController) c.CameraController->CameraAim = true;
    } else {
        if (c.anim) c.anim->setBool("Movement in All Directions", false);
        c.CameraParameters.alwaysTPAim = false;
    }
}

void ViewModes::SwitchCamera(CameraType curType, CameraType newType, Controller& c) {
    // While top-down is played like third person, TypeOfCamera holds ThirdPerson, so curType is
    // corrected to TopDown here. Without this, leaving for real third person would compare equal
    // below and return with nothing applied.
    if (curType == CameraType::ThirdPerson && c.tdModeLikeTp) {
        c.tdModeLikeTp = false;
        MovementInAllDirectionsStatus(c);
        curType = CameraType::TopDown;
    }
    if ((curType == CameraType::FirstPerson || curType == CameraType::TopDown) && newType == CameraType::ThirdPerson)
        MovementInAllDirectionsStatus(c);
    if (newType == curType) return;
    // From first person with neither flag set, this ends as ChangeCameraType(FirstPerson,
    // ThirdPerson) with tdModeLikeTp true. The flag has to be set before that call, because
    // SetCrosshair reads it to pick the cursor image.
    if (newType == CameraType::TopDown && !c.AdjustmentScene && !c.CameraParameters.alwaysTDAim &&
        !c.CameraParameters.lockCamera) {
        c.tdModeLikeTp = true;
        if (c.anim) c.anim->setBool("Movement in All Directions", false);
        newType = CameraType::ThirdPerson;
    }
    ChangeCameraType(curType, newType, c);
    ResetAnimations(c);
}

void ViewModes::ChangeCameraType(CameraType curType, CameraType newType, Controller& c) {
    const CharacterHelper::CameraParameters& cp = c.CameraParameters;
    CameraController* rig = c.CameraController.get();
    WeaponController* weapon = c.weaponInHand();
    InventoryManager* inventory = c.WeaponManager.get();

    // Plain third person entering top-down played like third person arrives with both types equal,
    // so the change is not flagged.
    if (curType != newType) c.changeCameraType = true;
    if (weapon) {
        weapon->setHandsPositionsAim = true;
        weapon->setHandsPositionsCrouch = true;
        weapon->setHandsPositionsObjectDetection = true;
    }

    switch (newType) {
        case CameraType::TopDown:
            if (!cp.activeTD) break;
            if (c.isCrouch) c.DeactivateCrouch();
            c.TypeOfCamera = CameraType::TopDown;
            setModeFlags(c, false, false, true);
            if (c.anim) c.anim->setBool("Movement in All Directions", false);
            setLayerWeight(c, 2, 1);
            setLayerWeight(c, 1, 0);
            setLayerWeight(c, 3, 0);
            c.currentAnimatorLayer = 2;
            if (curType == CameraType::FirstPerson) {
                if (rig) {
                    if (rig->BodyLookAt) rig->BodyLookAt->setPosition(c.transform().position());
                    rig->setCameraType = false;
                }
                SetFPCamera(c);
            } else if (curType == CameraType::ThirdPerson && rig) {
                rig->setCameraType = true;
            }
            break;

        case CameraType::FirstPerson:
            if (!cp.activeFP) break;
            c.TypeOfCamera = CameraType::FirstPerson;
            if (rig) {
                // The pitch limits are shifted by the character's middle angle: limits of -60 and
                // 60 with a middle of 10 become -50 and 70.
                rig->maxMouseAbsolute = cp.fpXLimitMax + c.middleAngleX;
                rig->minMouseAbsolute = cp.fpXLimitMin + c.middleAngleX;
                if (c.BodyObjects.TopBody) {
                    P::Vec3 e = c.BodyObjects.TopBody->eulerAngles() -
                                P::Vec3(c.CharacterOffset.xRotationOffset, c.CharacterOffset.yRotationOffset,
                                        c.CharacterOffset.zRotationOffset);
                    rig->targetDirection = P::Vec2(e.x, e.y);
                }
                // Mouse travel gathered in the previous view is dropped, so the view starts from
                // the upper body's own direction set above.
                rig->_mouseAbsolute = P::Vec2(0);
                rig->_smoothMouse = P::Vec2(0);
                rig->setCameraType = false;
            }
            setModeFlags(c, false, true, false);
            if (c.anim) {
                c.anim->setBool("HasWeaponTaken", false);
                c.anim->setBool("Movement in All Directions", false);
                c.anim->play("Walk", 0);
            }
            // Together with HasWeaponTaken cleared above, this makes the inverse-kinematics pass
            // blend the hands onto the weapon again from zero.
            if (inventory) inventory->SmoothIKSwitch = 0;
            setLayerWeight(c, 2, 0);
            setLayerWeight(c, 3, 0);
            setLayerWeight(c, 1, 1);
            c.currentAnimatorLayer = 1;
            // SetFPCamera subtracts the same height on leaving, so the two must stay in step: a
            // centre of 1.0 with a crouch height of 0.4 becomes 1.4 here and 1.0 again afterwards.
            if (c.isCrouch) {
                c.defaultCharacterCenter += c.CrouchHeight;
                if (c.CharacterController) {
                    c.CharacterController->center.y = c.defaultCharacterCenter;
                    c.CharacterController->refreshShape();
                }
            }
            break;

        case CameraType::ThirdPerson:
            c.TypeOfCamera = CameraType::ThirdPerson;
            setLayerWeight(c, 2, inventory && inventory->hasAnyWeapon ? 1.0f : 0.0f);
            setLayerWeight(c, 1, 0);
            c.currentAnimatorLayer = 2;
            setModeFlags(c, true, false, false);
            if (weapon && weapon->switchToFpCamera && weapon->isAimEnabled && rig && rig->deepAim) {
                weapon->switchToFpCamera = false;
                weapon->wasSetSwitchToFP = true;
            }
            if (curType == CameraType::TopDown) {
                if (rig) rig->setCameraType = true;
            } else if (curType == CameraType::FirstPerson) {
                if (rig) rig->setCameraType = false;
                SetFPCamera(c);
                if (c.isCrouch && weapon) weapon->CrouchHands();
            }
            break;
    }

    UIHelper::ManageUIButtons(&c, inventory, c.UIManager.get(), false);
    if (c.AdjustmentScene) {
        c.transform().setPosition(P::Vec3(0));
        c.transform().setEulerAngles(P::Vec3(0));
        if (c.BodyObjects.TopBody) c.BodyObjects.TopBody->setEulerAngles(P::Vec3(0));
        if (rig) rig->mouseX = rig->mouseY = 0;
    }
    if (inventory) inventory->SetCrosshair();
    if (rig) rig->Reset();
}

void ViewModes::SetFPCamera(Controller& c) {
    if (CameraController* rig = c.CameraController.get()) {
        rig->canViewTarget = false;
        rig->startRoutine("cameraTimeout", rig->cameraTimeout());
    }
    if (c.isCrouch) {
        c.defaultCharacterCenter -= c.CrouchHeight;
        if (c.CharacterController) {
            c.CharacterController->center.y = c.defaultCharacterCenter;
            c.CharacterController->refreshShape();
        }
    }
}

void ViewModes::ResetAnimations(Controller& c) {
    if (!c.WeaponManager || !c.WeaponManager->hasAnyWeapon) return;
    // The hand settings are stored per slot, character tag and view, so they are fetched again for
    // the new TypeOfCamera.
    if (WeaponController* weapon = c.weaponInHand()) {
        if (!c.AdjustmentScene)
            WeaponsHelper::SetHandsSettingsSlot(weapon->settingsSlotIndex, c.characterTag,
                                                static_cast<int>(c.TypeOfCamera), *weapon);
        weapon->startRoutine("WalkWithWeaponTimeout", weapon->WalkWithWeaponTimeout());
    }
    if (c.anim) {
        c.anim->crossFade("Idle", 0, 1);
        c.anim->crossFade("Idle", 0, 2);
        c.anim->setBool("CanWalkWithWeapon", false);
    }
}

void ViewModes::ChangeTDMode(Controller& c) {
    CharacterHelper::CameraParameters& cp = c.CameraParameters;
    // The lock is tested before alwaysTDAim because alwaysTDAim stays true while locked. From
    // permanent aim, one call sets lockCamera, the next sets lookAtCursor, and the third clears
    // lockCamera and alwaysTDAim, the same two flags SwitchCamera checks.
    if (!c.tdModeLikeTp && cp.lockCamera) {
        if (cp.lookAtCursor) {
            c.tdModeLikeTp = true;
            cp.alwaysTDAim = false;
            cp.lockCamera = false;
            c.TypeOfCamera = CameraType::ThirdPerson;
        } else {
            cp.lookAtCursor = true;
        }
    } else if (!c.tdModeLikeTp && cp.alwaysTDAim) {
        cp.lockCamera = true;
        cp.lookAtCursor = false;
    } else {
        c.tdModeLikeTp = false;
        c.TypeOfCamera = CameraType::TopDown;
        cp.alwaysTDAim = true;
    }
}

}  // namespace Halvenmark::Fennick::Scripts
