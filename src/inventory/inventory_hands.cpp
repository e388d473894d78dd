// The weapon in the character's animation: its clips in the override slots,
// the crosshair of its attack, and the inverse-kinematics pass that blends
// the hands onto it, weighs the weapon layers, pins the hands and turns the
// head; the blend is what declares the weapon taken ("HasWeaponTaken").

#include "inventory/inventory_manager.hpp"

#include "camera/camera_controller.hpp"
#include "character/controller.hpp"
#include "character/ik_helper.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {

using CameraType = CharacterHelper::CameraType;
using Type = WeaponsHelper::TypeOfAttack;

// Fixed size of the top-down cursor image, used in place of the attack's own crosshair size.
constexpr float kCursorSize = 70;
// Distance along the aiming direction, measured from the weapon, at which the head's look-at point
// is placed.
constexpr float kLookAhead = 3;

}  // namespace

// ---- Clips ---------------------------------------------------------------------------------------

void InventoryManager::SetWeaponAnimations(bool changeAttack) {
    Scripts::Controller* c = Controller.get();
    Scripts::WeaponController* w = WeaponController.get();
    if (!c || !w || !c->newController) return;
    const WeaponsHelper::Attack* attack = w->currentAttackRecord();
    P::Runtime& rt = runtime();
    P::ClipOverrideList& table = c->ClipOverrides;
    // Each clip goes into its slot; a missing one is reported and leaves the slot as it is.
    auto put = [&](const char* slot, const P::AnimationClipAsset* clip, const char* what) {
        // A null label means the clip is optional: its absence is passed over without a warning.
        std::shared_ptr<const P::Clip> content = WeaponsHelper::clipOf(clip, rt);
        if (content) table.set(slot, std::move(content));
        else if (what)
            log().warning(std::string("<color=yellow>Missing Component</color> [") + what + "] animation.", &w->object());
    };
    if (attack) {
        if (attack->AttackType == Type::Bullets) {
            if (attack->automatic()) put("_WeaponAttack", attack->WeaponAutoShoot.get(), "Auto Shoot");
            else put("_WeaponAttack", attack->firstAttackClip(), "Single Shoot");
        } else {
            // Grenades fill two full-body slots, standing and crouched, on top of the common
            // attack slot, which is written below for every attack other than bullets.
            if (attack->AttackType == Type::Grenade) {
                if (!attack->WeaponAttacksFullBody.empty())
                    put("_GrenadeFullBody", attack->WeaponAttacksFullBody.front().get(), nullptr);
                if (!attack->WeaponAttacksFullBodyCrouch.empty())
                    put("_GrenadeCrouchFullBody", attack->WeaponAttacksFullBodyCrouch.front().get(), nullptr);
            }
            put("_WeaponAttack", attack->firstAttackClip(), nullptr);
        }
    }
    const WeaponsHelper::WeaponAnimation& clips = w->characterAnimations;
    put("_WeaponIdle", clips.WeaponIdle.get(), "Weapon Idle");
    // Melee and grenade attacks have no reload, so the slot keeps its earlier clip and no missing
    // clip is reported.
    if (attack && attack->AttackType != Type::Melee && attack->AttackType != Type::Grenade)
        put("_WeaponReload", attack->WeaponReload.get(), "Weapon Reload");
    if (!changeAttack) {
        put("_WeaponWalk", clips.WeaponWalk.get(), "Weapon walk");
        put("_WeaponRun", clips.WeaponRun.get(), "Weapon run");
        put("_TakeWeapon", clips.TakeWeapon.get(), "Take weapon");
    }
    c->newController->applyOverrides(table);
    // A pending routine is stopped first, so quick successive changes leave one delayed TakeWeapon
    // and not several.
    stopRoutine("SetAnimParameters");
    startRoutine("SetAnimParameters", SetAnimParameters());
}

P::Routine InventoryManager::SetAnimParameters() {
    // The short wait lets the new overrides settle in before the flag starts the take animation;
    // the controller is looked up after it, since it may have gone meanwhile.
    co_await P::WaitSeconds{0.01f};
    const Scripts::Controller* c = Controller.get();
    if (c && c->anim) c->anim->setBool("TakeWeapon", true);
}

// ---- Crosshair ---------------------------------------------------------------------------------

void InventoryManager::SetCrosshair() {
    const Scripts::Controller* c = Controller.get();
    const Scripts::WeaponController* w = WeaponController.get();
    UIManager* interface = ui();
    if (!c || c->AdjustmentScene || !w || !interface) return;
    const WeaponsHelper::Attack* attack = w->currentAttackRecord();
    if (!attack) return;
    UIHelper::CharacterUI& hud = interface->CharacterUI;
    auto part = [&](const P::Ref<P::SpriteImage>& image, const P::Ref<P::Sprite>& sprite, float size) {
        if (!image) return;
        // The part is made square, and the cast requires that the image sits on a rectangle
        // transform.
        static_cast<P::RectangleTransform&>(image->transform()).sizeDelta = P::Vec2(size);
        image->sprite = sprite;
    };
    const float size = attack->CrosshairSize;
    part(hud.topCrosshairPart, attack->UpPart, size);
    part(hud.bottomCrosshairPart, attack->DownPart, size);
    part(hud.leftCrosshairPart, attack->LeftPart, size);
    part(hud.rightCrosshairPart, attack->RightPart, size);
    if (hud.middleCrosshairPart) {
        // Both forms of top-down count, including the one that runs as third person. Without a
        // cursor image the middle part is left unchanged.
        const bool topDownLike = c->TypeOfCamera == CameraType::TopDown ||
                                 (c->TypeOfCamera == CameraType::ThirdPerson && c->tdModeLikeTp);
        if (topDownLike) {
            if (c->CameraParameters.CursorImage) part(hud.middleCrosshairPart, c->CameraParameters.CursorImage, kCursorSize);
        } else {
            part(hud.middleCrosshairPart, attack->MiddlePart, size);
        }
    }
}

// ---- The inverse-kinematics pass ------------------------------------------------------------------

void InventoryManager::onInverseKinematics(int layerIndex) {
    if (inMultiplayerLobby) return;
    Scripts::Controller* c = Controller.get();
    P::AnimationController* anim = c ? c->anim.get() : nullptr;
    if (!anim) return;
    Scripts::WeaponController* w = weaponInHand();
    const WeaponsHelper::WeaponInfo* info = w ? w->currentWeaponInfo() : nullptr;
    // The animation system asks once per inverse-kinematics layer; the blend,
    // the layer weights and the fingers advance once per frame, the hands are
    // pinned on the character's hands layer.
    const bool firstCall = time().frameCount != ikFrame_;
    ikFrame_ = time().frameCount;
    if (!w || !info) {
        // With no weapon the fingers are released from any weapon pose, and nothing else in the
        // pass applies.
        if (firstCall) Helper::FingersRotate<WeaponsHelper::WeaponInfo>(nullptr, *anim, "Null");
        return;
    }
    const float dt = time().deltaTime;
    const bool thirdPerson = c->TypeOfCamera == CameraType::ThirdPerson;
    const bool firstPerson = c->TypeOfCamera == CameraType::FirstPerson;
    const bool alwaysAim = c->CameraParameters.alwaysTPAim;
    const bool melee = w->currentAttackIs(Type::Melee);
    const bool grenade = w->currentAttackIs(Type::Grenade);
    const CharacterHelper::Weapon* item = currentItem();
    const bool bareHands = item && item->fistAttack;

    if (firstCall) {
        // The fingers let go of the weapon pose during a reload, so that the reload clip can move
        // them.
        Helper::FingersRotate(w->isReloadEnabled ? nullptr : info, *anim, w->isReloadEnabled ? "Null" : "Weapon");

        if (!w->ActiveDebug) {
            // ---- Hands blend ----
            const bool handsOnWeapon = (!bareHands || inventoryIsOpened) && !w->isReloadEnabled && !anim->getBool("Pause");
            bool mayHold = false;
            if (handsOnWeapon) {
                // A weapon that leaves the standing pose to its animation does not hold the hands,
                // except in third person with permanent aim and a non-melee attack, where the
                // character is in effect aiming.
                const bool standingBlock = !c->isCrouch && info->disableIkInNormalState &&
                                           !(thirdPerson && alwaysAim && !melee);
                const bool crouchBlock = c->isCrouch && thirdPerson && info->disableIkInCrouchState;
                // Aiming overrides both blocks, so even a weapon with inverse kinematics disabled
                // is held while aimed.
                mayHold = w->isAimEnabled || (!standingBlock && !crouchBlock);
            }
            if (mayHold) {
                const bool taken = anim->getBool("HasWeaponTaken");
                // The blend grows by one per second. In third person a weapon not yet taken has to
                // reach 2, so it takes two seconds from zero; the flag is then raised and the
                // blend set to 1, where the goal of a taken weapon keeps it.
                const float goal = taken ? 1.0f : thirdPerson ? 2.0f : 1.0f;
                if (SmoothIKSwitch < goal) {
                    // A crouched third-person character waits until one of the crouch poses is
                    // playing, so the hands are not pulled over during the transition into it.
                    const bool crouchReady =
                        !(thirdPerson && c->isCrouch) ||
                        anim->isPlaying(WeaponsHelper::kBodyLayer, "Crouch_Idle") ||
                        anim->isPlaying(WeaponsHelper::kBodyLayer, "Crouch_Aim_Idle") ||
                        anim->isPlaying(WeaponsHelper::kBodyLayer, "Crouch_Walk_Forward");
                    if (crouchReady) SmoothIKSwitch = std::min(SmoothIKSwitch + dt, goal);
                }
                if (SmoothIKSwitch >= goal) {
                    if (!thirdPerson || SmoothIKSwitch > 1.9f || taken) anim->setBool("HasWeaponTaken", true);
                    firstLayerSet = true;
                    SmoothIKSwitch = 1;
                }
            } else {
                // The hands are released at the same pace, so a full blend of 1 needs one second
                // to reach zero.
                SmoothIKSwitch = std::max(0.0f, SmoothIKSwitch - dt);
                if (SmoothIKSwitch <= 0) {
                    const bool standingNoIk =
                        !c->isCrouch && info->disableIkInNormalState && (!thirdPerson || !alwaysAim);
                    // For a weapon whose pose comes from animation alone, a blend of zero is the
                    // normal resting state, so it still counts as taken. In other cases, such as a
                    // reload, the flag drops.
                    anim->setBool("HasWeaponTaken", standingNoIk || (c->isCrouch && info->disableIkInCrouchState));
                }
            }

            // ---- Layer weights (the character the player steers) ----
            if (!c->isMultiplayerCharacter) {
                const int weaponLayer = WeaponsHelper::kWeaponLayer;
                if (thirdPerson && !alwaysAim && !w->isReloadEnabled &&
                    (info->disableIkInNormalState || info->disableIkInCrouchState)) {
                    // The weight follows the blend directly once setWeaponLayer says the handover
                    // below is finished and a first full blend has been reached. Before that, it
                    // would jump from the handover's value.
                    if (setWeaponLayer && firstLayerSet) {
                        anim->setLayerWeight(weaponLayer, SmoothIKSwitch);
                        if (SmoothIKSwitch <= 0 && !w->setHandsPositionsAim && !w->isAimEnabled)
                            w->setHandsPositionsAim = true;
                    }
                } else if (c->TypeOfCamera == CameraType::TopDown) {
                    anim->setLayerWeight(weaponLayer, 1);
                } else if (thirdPerson && alwaysAim && !melee) {
                    anim->setLayerWeight(weaponLayer, 1);
                }
                const bool animationHands = thirdPerson && ((!c->isCrouch && info->disableIkInNormalState &&
                                                             !(alwaysAim && !melee)) ||
                                                            (c->isCrouch && info->disableIkInCrouchState));
                // Covers weapons whose resting pose comes from the arms animation. The weapon
                // layer is raised while such a weapon is being taken or reloaded, then lowered,
                // after which the branch above steers it.
                if (animationHands) {
                    const float weight = anim->layerWeight(weaponLayer);
                    // This reads the member hasWeaponTaken and not the animator flag of similar
                    // name that the blend sets above.
                    if (w->isReloadEnabled || !hasWeaponTaken) {
                        setWeaponLayer = false;
                        anim->setLayerWeight(weaponLayer, P::lerp(weight, 1.0f, 3 * dt));
                    } else if (!setWeaponLayer) {
                        if (!w->isAimEnabled) {
                            const float lowered = P::lerp(weight, 0.0f, 3 * dt);
                            // The lowering closes on zero without arriving, so the rest is cut off
                            // at 0.05. From a weight of 1 at three per second this takes about one
                            // second.
                            if (lowered < 0.05f) {
                                anim->setLayerWeight(weaponLayer, 0);
                                setWeaponLayer = true;
                            } else {
                                anim->setLayerWeight(weaponLayer, lowered);
                            }
                        } else if (SmoothIKSwitch > 0.9f) {
                            setWeaponLayer = true;
                        }
                    }
                }
                // The arms layer fills what the weapon layer leaves: a weapon weight of 0.3 gives
                // the arms 0.7. First person and bare hands do not use it.
                anim->setLayerWeight(WeaponsHelper::kArmsLayer,
                                     firstPerson || bareHands ? 0.0f : std::abs(anim->layerWeight(weaponLayer) - 1));
            }

            // ---- Head ----
            const bool aimingWeapon = w->isAimEnabled && !grenade;
            // In first person, or with a melee attack, an aimed weapon leaves the head weight
            // where it is. Otherwise aiming turns the head in slowly, at 0.7 per second, and it is
            // let go faster, at 5. An aimed grenade counts as not aiming.
            if (!(aimingWeapon && (firstPerson || melee)))
                SmoothHeadIKSwitch = aimingWeapon ? P::lerp(SmoothHeadIKSwitch, 1.0f, 0.7f * dt)
                                                  : P::lerp(SmoothHeadIKSwitch, 0.0f, 5 * dt);
        }
    }

    // In debug mode the authored pose replaces the blend, the layer weights and the head, all of
    // which were skipped above.
    if (w->ActiveDebug) {
        if (layerIndex == c->currentAnimatorLayer) adjustmentPose(*w, *info);
        return;
    }
    // ---- Pinning and head, on the hands layer ----
    if (layerIndex != c->currentAnimatorLayer) return;
    const WeaponsHelper::IKObjects& o = w->IkObjects;
    // Both grip targets must exist, since the two hands are pinned in one call with the blend as
    // their weight.
    if (o.RightObject && o.LeftObject && w->CanUseIK && hasWeaponTaken)
        Helper::HandsIK(*c, *w, *this, o.LeftObject.get(), o.RightObject.get(), c->BodyObjects.LeftHand.get(),
                        c->BodyObjects.RightHand.get(), SmoothIKSwitch, true);
    if (const P::Transform* direction = c->DirectionObject.get()) {
        anim->setLookAtWeight(SmoothHeadIKSwitch);
        anim->setLookAtPosition(w->transform().position() + direction->forward() * kLookAhead);
    }
}

// The adjustment scene shows the stance chosen for authoring.
void InventoryManager::adjustmentPose(Scripts::WeaponController& w, const WeaponsHelper::WeaponInfo& info) {
    Scripts::Controller* c = Controller.get();
    P::AnimationController* anim = c->anim.get();
    if (!w.canUseValuesInAdjustment) return;
    const WeaponsHelper::IKObjects& o = w.IkObjects;
    IKHelper::ElbowHints(*anim, o, info.disableElbowIK ? 0.0f : 1.0f);
    const bool firstPerson = c->TypeOfCamera == CameraType::FirstPerson;
    // First person keeps its weights as they are, and a negative arms value means that the arms
    // layer is not touched.
    auto layers = [&](float weapon, float arms) {
        if (firstPerson) return;
        anim->setLayerWeight(WeaponsHelper::kWeaponLayer, weapon);
        if (arms >= 0) anim->setLayerWeight(WeaponsHelper::kArmsLayer, arms);
    };
    P::Transform* top = c->BodyObjects.TopBody.get();
    // The upper body stands in for both hand transforms here, and the weapon decides whether its
    // left target is pinned too.
    auto pin = [&](const P::Ref<P::Transform>& right, const P::Ref<P::Transform>& left, float value) {
        if (right && left)
            Helper::HandsIK(*c, w, *this, left.get(), right.get(), top, top, value, w.pinLeftObject);
    };
    using Mode = IKHelper::IkDebugMode;
    switch (w.DebugMode) {
        case Mode::Norm:
            // A weapon without inverse kinematics in this stance shows its arms animation, and the
            // pin is made with zero weight; otherwise DebugIKValue sets the strength.
            if (info.disableIkInNormalState) layers(0, 1), pin(o.RightObject, o.LeftObject, 0);
            else layers(1, 0), pin(o.RightObject, o.LeftObject, DebugIKValue);
            break;
        case Mode::Aim:
            // Marks the stance as edited as soon as it is shown, whether or not its targets were
            // moved.
            w.hasAimIKChanged = true;
            layers(1, -1);
            pin(o.RightAimObject, o.LeftAimObject, DebugIKValue);
            break;
        case Mode::Wall:
            w.hasWallIKChanged = true;
            layers(1, -1);
            pin(o.RightWallObject, o.LeftWallObject, DebugIKValue);
            break;
        case Mode::Crouch:
            // The crouch stance is marked as changed only when inverse kinematics shapes it; with
            // it disabled, the targets have no effect on the pose.
            if (info.disableIkInCrouchState) {
                layers(0, 1);
                pin(o.RightCrouchObject, o.LeftCrouchObject, 0);
            } else {
                layers(1, 0);
                w.hasCrouchIKChanged = true;
                pin(o.RightCrouchObject, o.LeftCrouchObject, DebugIKValue);
            }
            break;
    }
}

}  // namespace Halvenmark::Fennick::Scripts
