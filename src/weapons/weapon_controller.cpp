/*
 * Runs a weapon in the hands of a character: its setup, input, aiming and choice of attack. Each
 * enabling rebuilds the runtime state, and each frame then advances the timers and hand positions
 * before CheckButtons reads the input. Input goes to Attack, which either accepts it and passes it
 * through SwitchAttack to the method for the current attack type, or winds the attack down. The
 * attack methods share rateOfAttackTimer, currentAttack and the ammo in the attack records. Most
 * steps need a holder and return early without one.
 */
#include "weapons/weapon_controller.hpp"
#include "platform/registration.hpp"

#include "ai/enemy_controller.hpp"
#include "camera/camera_controller.hpp"
#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "session/action_slots.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {

using CameraType = CharacterHelper::CameraType;
using Type = WeaponsHelper::TypeOfAttack;

constexpr float kAutoLowerAfter = 5;        // seconds without an accepted attack input
constexpr float kViewChangeAimBlock = 0.5f;  // seconds after a view-mode change
constexpr float kBarrelSpinUp = 10;          // barrel speed gained (lost) per second of holding (releasing)
constexpr float kBarrelMaxSpeed = 30;
// Reached after 2 s of holding from rest (20 / 10). From the cap of 30, the barrel stays at or
// above it for 1 s after release.
constexpr float kBarrelFiringSpeed = 20;
constexpr float kAutoAttackRange = 10000;

constexpr const char* kNoAimPositions =
    "You don't set positions of character's hands for aiming. Open the Adjustment Scene [Tools -> Fennick -> "
    "Adjust] to do that.";

}  // namespace

// ---- Queries -----------------------------------------------------------------------------------

WeaponsHelper::Attack* WeaponController::currentAttackRecord() {
    // Null for an empty list or an index out of range, so callers have to check. The pointer leads
    // into the Attacks vector and must not be kept across a change of its size.
    return currentAttack >= 0 && currentAttack < static_cast<int>(Attacks.size())
               ? &Attacks[static_cast<std::size_t>(currentAttack)]
               : nullptr;
}

const WeaponsHelper::Attack* WeaponController::currentAttackRecord() const {
    // Shares the range check by casting const away, which is sound as long as the other overload
    // only reads.
    return const_cast<WeaponController*>(this)->currentAttackRecord();
}

bool WeaponController::currentAttackIs(Type type) const {
    const WeaponsHelper::Attack* a = currentAttackRecord();
    return a && a->AttackType == type;
}

WeaponsHelper::WeaponInfo* WeaponController::currentWeaponInfo() {
    // The list is filled in onEnable, so there may be no entry before that.
    if (CurrentWeaponInfo.empty()) return nullptr;
    if (settingsSlotIndex < 0 || settingsSlotIndex >= static_cast<int>(CurrentWeaponInfo.size())) {
        if (!warnedSlotFallback_ && scene() && scene()->live()) {
            warnedSlotFallback_ = true;
            log().warning("(Weapon) Settings slot " + std::to_string(settingsSlotIndex) + " does not exist; slot 0 is used.",
                          &object());
        }
        // The correction is written back to the member, not just used for this call: slot 5 of a
        // list of 3 becomes 0 for everyone who reads the index later.
        settingsSlotIndex = 0;
    }
    return &CurrentWeaponInfo[static_cast<std::size_t>(settingsSlotIndex)];
}

Scripts::Controller* WeaponController::holder() const { return Controller.get(); }

P::AnimationController* WeaponController::holderAnimator() const {
    const Scripts::Controller* c = holder();
    return c ? c->anim.get() : nullptr;
}

bool WeaponController::weaponLayersIn(std::string_view state) const {
    P::AnimationController* anim = holderAnimator();
    // A state counts when either of the two upper layers plays it, because the views use different
    // layers for the same action.
    return anim && (anim->isPlaying(WeaponsHelper::kHandsLayer, state) || anim->isPlaying(WeaponsHelper::kWeaponLayer, state));
}

P::SoundSource* WeaponController::soundSource() const { return getComponent<P::SoundSource>(); }

void WeaponController::warnOnce(MissingPart part, const std::string& message) {
    // Each part needs a bit of its own: after parts 1 and 4 have been reported the mask is 5, and
    // a further warning for either is dropped.
    if (warnedMissing_ & part) return;
    warnedMissing_ |= part;
    log().warning(message, &object());
}

// ---- When enabled ------------------------------------------------------------------------------

void WeaponController::onEnable() {
    Scripts::Controller* c = holder();
    if (c && !c->AdjustmentScene)
        WeaponsHelper::SetHandsSettingsSlot(settingsSlotIndex, c->characterTag, static_cast<int>(c->TypeOfCamera), *this);

    if (inspectorCanvas) inspectorCanvas->object().setActive(false);
    // Despite its name, true means that aiming is allowed: Aim returns while it is false and
    // clears it with each change it makes.
    aimTimeout = true;
    applyChanges = true;
    // A reload cut short by a switch or a drop never finished; the weapon starts idle.
    isReloadEnabled = false;
    reloadProcessHasBeenStarted = false;
    startReload = false;
    // So did a throw whose grenade was put away before its release: the next press throws.
    grenadePending_ = false;

    // The authored settings are copied afresh at each enabling, so changes made to the copies at
    // run time are dropped here and never reach WeaponInfos. Pointers obtained from
    // currentWeaponInfo before this are no longer valid.
    CurrentWeaponInfo.clear();
    for (const WeaponsHelper::WeaponInfo& authored : WeaponInfos) {
        WeaponsHelper::WeaponInfo copy;
        copy.Clone(authored);
        CurrentWeaponInfo.push_back(copy);
    }
    if (WeaponsHelper::WeaponInfo* info = currentWeaponInfo()) WeaponsHelper::PlaceWeapon(*info, transform());
    // Taken after currentWeaponInfo may have corrected the slot, so the first frame does not see a
    // change that was already handled.
    lastSettingsSlotIndex = settingsSlotIndex;

    // While held, the weapon follows its parent transform; gravity and collision forces must not
    // move it.
    if (auto* body = getComponent<P::RigidBody>()) {
        body->setUseGravity(false);
        body->setKinematic(true);
    }
    if (auto* box = getComponent<P::BoxCollider>()) box->setTrigger(true);
    else if (auto* sphere = getComponent<P::SphereCollider>()) sphere->setTrigger(true);

    // The steps above also apply to a weapon without a holder; those below read the character.
    if (!c) return;
    BodyObjects = c->BodyObjects;

    BarrelRotationSpeed = 0;
    for (WeaponsHelper::Attack& attack : Attacks) {
        // An attack that already has a temporary magazine is skipped, so enabling the weapon again
        // does not add another.
        if (attack.magazine && attack.magazine->activeInHierarchy() && attack.TempMagazine.empty()) {
            const int keep = currentAttack;
            // HideAndCreateNewMagazine takes no argument and works on the current attack, so the
            // index points at this record for the call and is put back after it. The pointer
            // difference is the index: the third record gives 2.
            currentAttack = static_cast<int>(&attack - Attacks.data());
            HideAndCreateNewMagazine();
            currentAttack = keep;
        }
        if (attack.AttackType == Type::Bullets) {
            // Tab 1 prefers automatic fire and tab 0 single shots, each falling back to the other
            // mode when the preferred one is inactive. Any other tab leaves the mode as it was.
            if (bulletTypeInspectorTab == 1)
                attack.currentBulletType = attack.fireModeActive(WeaponsHelper::kAutomaticMode)
                                               ? WeaponsHelper::kAutomaticMode
                                               : WeaponsHelper::kSingleShotMode;
            else if (bulletTypeInspectorTab == 0)
                attack.currentBulletType = attack.fireModeActive(WeaponsHelper::kSingleShotMode)
                                               ? WeaponsHelper::kSingleShotMode
                                               : WeaponsHelper::kAutomaticMode;
        } else if (attack.AttackType == Type::Minigun) {
            // SwitchAttack fires a minigun for automatic requests alone, so it has no single-shot
            // mode to choose.
            attack.currentBulletType = WeaponsHelper::kAutomaticMode;
            if (attack.BulletsSettings.size() > 1) attack.BulletsSettings[1].Active = true;
        }
    }
    // Has to come before the scatter and the attack timer are set below, because it copies the
    // mode's scatter and rate into the attack record.
    if (currentAttackIs(Type::Bullets) || currentAttackIs(Type::Minigun)) ChangeBulletType();

    // One auxiliary aim object per weapon, made at the first enabling and kept with the weapon.
    if (!tempCamera) {
        P::SceneObject* aux = scene()->createObject("tempCamera", &transform());
        aux->setHideInHierarchy(true);
        tempCamera = &aux->transform();
    }
    const WeaponsHelper::Attack* attack = currentAttackRecord();
    _scatter = attack ? attack->ScatterOfBullets : 0;

    // Covers all attacks, not just the current one, because a weapon put away in mid-swing may
    // still have its damage volume switched on.
    for (WeaponsHelper::Attack& a : Attacks)
        if (a.AttackCollider) a.AttackCollider->setEnabled(false);

    CanUseIK = false;
    DetectObject = false;
    // The weapon is ready almost at once: the attack tests need the timer to be strictly greater
    // than the rate, and the first frame's time takes it past. With a rate of 0.2 it starts at 0.2
    // and is 0.22 after a 0.02 s frame.
    rateOfAttackTimer = attack ? attack->RateOfAttack : 0;
    if (P::SoundSource* source = soundSource()) source->setEnabled(true);

    if (c->AdjustmentScene) startRoutine("SetIKTimeout", SetIKTimeout());
    else SetIK();
}

void WeaponController::onStart() {
    // An aim texture implies the first-person switch, which turns the gamepad's aim button from
    // hold into toggle and gives third-person aiming its second stage in Aim.
    if (useAimTexture) switchToFpCamera = true;
    const Scripts::Controller* c = holder();
    if (!c || !c->AdjustmentScene) ActiveDebug = false;
    if (WeaponsHelper::Attack* attack = currentAttackRecord()) {
        // Grenades have no separate magazine: the whole stock counts as loaded, so 5 in the
        // inventory means 5 ready to throw. This is also why onFrame leaves them out of the
        // automatic reload.
        if (attack->AttackType == Type::Grenade) attack->maxAmmo = attack->inventoryAmmo;
        attack->curAmmo = attack->maxAmmo;
    }
}

P::Routine WeaponController::SetIKTimeout() {
    co_await P::WaitSeconds{0.5f};
    SetIK();
}

void WeaponController::SetIK() {
    Scripts::Controller* c = holder();
    if (!c) return;
    // The helper objects are made once and kept for later enablings. Without project settings they
    // get size 10 and mode 0.
    if (!IkObjects.RightObject) {
        const float size = projectSettings ? projectSettings->CubesSize : 10;
        const int mode = projectSettings ? static_cast<int>(projectSettings->CubeSolid) : 0;
        Helper::CreateObjects(IkObjects, &transform(), c->AdjustmentScene, true, size, mode);
    }
    const WeaponsHelper::WeaponInfo* info = currentWeaponInfo();
    if (!info) return;
    IKHelper::CheckIK(CanUseElbowIK, CanUseIK, CanUseAimIK, CanUseWallIK, CanUseCrouchIK, *info);
    // A weapon taken while crouching starts with the flag already matching the stance, so onFrame
    // does not see a mismatch and start a crouch change.
    if (c->isCrouch && info->crouch().any() && c->TypeOfCamera != CameraType::FirstPerson) ActiveCrouchHands = true;
    IKHelper::PlaceAllIKObjects(*this, *info, false, c->DirectionObject.get());
    canUseValuesInAdjustment = true;
}

// ---- Once per frame ----------------------------------------------------------------------------

void WeaponController::onFrame() {
    Scripts::Controller* c = holder();
    // Nobody holds it (a weapon lying in the level): nothing to do.
    if (!c) return;
    const float dt = time().deltaTime;

    // A changed slot is picked up here by comparison, so code that sets the index need not
    // reposition the hands itself.
    if (settingsSlotIndex != lastSettingsSlotIndex) {
        WeaponsHelper::SetWeaponPositions(*this, true, c->DirectionObject.get());
        lastSettingsSlotIndex = settingsSlotIndex;
    }

    if (c->CameraController && c->CameraController->mouseDelta.x != 0) canUseSmoothWeaponRotation = true;
    WeaponsHelper::SmoothWeaponMovement(*this);

    const WeaponsHelper::Attack* attack = currentAttackRecord();
    // The detection collider follows the right hand's target for melee and grenades and the muzzle
    // for the rest. It stays put while an object is detected or the hands are still moving because
    // of one.
    if (!c->AdjustmentScene && c->ColliderToObjectsDetection && !DetectObject && setHandsPositionsObjectDetection &&
        attack) {
        const bool handHeld = attack->AttackType == Type::Melee || attack->AttackType == Type::Grenade;
        const P::Transform* at = handHeld ? IkObjects.RightObject.get() : attack->AttackSpawnPoint.get();
        if (at) c->ColliderToObjectsDetection->setPosition(at->position());
    }

    if (attack) currentNoiseRadius = c->noiseRadius * attack->attackNoiseRadiusMultiplier;
    WeaponsHelper::MinigunBarrelRotation(*this);

    // Both timers advance before input is read, so an attack is tested against a time that
    // includes this frame.
    rateOfAttackTimer += dt;
    disableAimAfterAttackTimer += dt;
    // Lowers a weapon that an attack raised once 5 s have passed without an accepted attack; one
    // raised by the aim button stays up. The instant flag skips the DeepAim stage. Aim may refuse,
    // and the condition then holds again on the next frame.
    if (c->TypeOfCamera == CameraType::ThirdPerson && disableAimAfterAttackTimer > kAutoLowerAfter && isAimEnabled &&
        aimWasSetBeforeAttack && !isReloadEnabled) {
        Aim(true, false, false);
        // Only a weapon that did go down forgets that an attack raised it.
        if (!isAimEnabled) aimWasSetBeforeAttack = false;
    }

    IKHelper::ManageHandsPositions(*this);
    // A crouch change the hands missed while a transition ran is made once they are free.
    if (c->TypeOfCamera == CameraType::ThirdPerson && ActiveCrouchHands != c->isCrouch) CrouchHands();

    // The upkeep above also runs in the adjustment scene and for inactive characters; wall checks,
    // automatic reload and input do not.
    if (!WeaponManager || c->AdjustmentScene || !c->ActiveCharacter) return;
    CheckWall();

    attack = currentAttackRecord();
    // startReload covers the time between this request and the moment isReloadEnabled is set;
    // without it a new routine would be started on each frame in between.
    if (autoReload && attack && attack->curAmmo <= 0 && attack->inventoryAmmo > 0 && !isReloadEnabled &&
        !startReload && attack->AttackType != Type::Grenade) {
        startReload = true;
        startRoutine("ReloadTimeout", ReloadTimeout());
    }

    CheckButtons();
}

// ---- Input -------------------------------------------------------------------------------------

void WeaponController::CheckButtons() {
    Scripts::Controller* c = holder();
    if (!c) return;
    // The weapon's own settings win over the character's. With mobileDebug on, the physical aim
    // and attack buttons are ignored and attacks come from the on-screen controls.
    const ProjectSettings* settings = projectSettings ? projectSettings.get() : c->projectSettings.get();
    const bool mobileDebug = settings && settings->mobileDebug;

    // ---- Aim ----
    if (!mobileDebug) {
        const bool aimEnabled = c->actionEnabled(ActionSlots::Aim);
        if (!switchToFpCamera) {
            // The gamepad button aims while held. Releasing it lowers the weapon only if the
            // gamepad raised it, so an aim toggled by keyboard is not cancelled by a gamepad
            // button that was never down.
            const bool held = aimEnabled && c->actionHeld(ActionSlots::Aim, ActionDevices::Gamepad);
            if (held && !isAimEnabled) {
                activeAimByGamepadButton = true;
                Aim(false, false, true);
            } else if (!held && isAimEnabled && activeAimByGamepadButton) {
                Aim(false, false, true);
            }
        } else if (aimEnabled && c->actionPressed(ActionSlots::Aim, ActionDevices::Gamepad)) {
            activeAimByGamepadButton = false;
            Aim(false, false, false);
        }
        if (aimEnabled && c->actionPressed(ActionSlots::Aim, ActionDevices::Keyboard)) {
            activeAimByGamepadButton = false;
            Aim(false, false, false);
        }
    }

    // ---- Change attack type ----
    if (c->actionPressed(ActionSlots::ChangeAttackType)) ChangeAttack();

    // ---- Attack ----
    const WeaponsHelper::Attack* attack = currentAttackRecord();
    if (attack) {
        const Type kind = attack->AttackType;
        // These kinds get a request on every frame of holding and run at their own pace; the
        // others get one attack per press.
        const bool held = kind == Type::Flame || kind == Type::Minigun || (kind == Type::Bullets && attack->automatic());
        // Kind dispatch shared by the automatic path.
        auto attackByKind = [&] {
            if (held) Attack(true, WeaponsHelper::kAuto);
            else if (rateOfAttackTimer > attack->RateOfAttack) Attack(true, WeaponsHelper::kSingle);
        };
        if (attack->autoAttack) {
            // In these views the camera does not look along the line of fire, so the ray starts
            // from the direction object instead.
            const bool topDownLike = c->TypeOfCamera == CameraType::TopDown ||
                                     (c->TypeOfCamera == CameraType::ThirdPerson && c->tdModeLikeTp);
            const P::Transform* from = topDownLike ? c->DirectionObject.get() : c->cameraTransform();
            // With a locked camera on touch screens, using the camera joystick is itself the
            // trigger and no target is looked for.
            if ((c->touchMode() || mobileDebug) && topDownLike && c->CameraParameters.lockCamera) {
                if (c->CameraController && c->CameraController->useCameraJoystic) attackByKind();
            } else {
                bool target = false;
                P::RaycastHitInfo hit;
                // The ray is far longer than the weapon's reach and the distance is tested
                // afterwards. With an attackDistance of 50, an enemy at 60 is no target, nor is
                // one behind a wall that the ray meets first.
                if (from && P::Physics::raycast(*scene(), from->position(), from->forward(), hit, kAutoAttackRange,
                                                Helper::layerMask())) {
                    const P::Transform* hitRoot = hit.transform() ? &hit.transform()->root() : nullptr;
                    target = hitRoot && hitRoot->getComponent<EnemyController>() && hit.distance <= attack->attackDistance;
                }
                if (c->TypeOfCamera == CameraType::TopDown) {
                    // the target alone
                } else if (c->TypeOfCamera == CameraType::FirstPerson) {
                    P::AnimationController* anim = c->anim.get();
                    // In first person an unaimed weapon also fires automatically, except while the
                    // hands play the run state. Third person requires aiming.
                    target = target && (isAimEnabled || !(anim && anim->isPlaying(WeaponsHelper::kHandsLayer, "Run")));
                } else {
                    target = target && isAimEnabled;
                }
                if (target) {
                    attackByKind();
                } else {
                    // Both request types are released, because each winds down different things:
                    // the single one ends a melee swing, the automatic one stops a flame and slows
                    // the barrel.
                    Attack(false, WeaponsHelper::kSingle);
                    Attack(false, WeaponsHelper::kAuto);
                }
            }
        } else {
            const bool enabled = c->actionEnabled(ActionSlots::Attack);
            // The on-screen button counts as pressed when it goes down, held while it is down.
            const bool uiDown = uiButtonAttack && !uiButtonWasHeld_;
            if (held) {
                // Only a new press rearms the empty-magazine sound, so holding the trigger on an
                // empty weapon clicks once.
                if (enabled && ((!mobileDebug && c->actionPressed(ActionSlots::Attack)) || uiDown))
                    playNoAmmoSound = false;
                Attack(enabled && ((!mobileDebug && c->actionHeld(ActionSlots::Attack)) || uiButtonAttack),
                       WeaponsHelper::kAuto);
            } else {
                const bool keyDown = !mobileDebug && c->actionPressed(ActionSlots::Attack);
                // The on-screen button counts for as long as it is set. BulletAttack and
                // MeleeAttack clear it once they act, which limits it to one attack per press.
                const bool pressed = enabled && (keyDown || uiButtonAttack);
                if (enabled && (keyDown || uiDown)) playNoAmmoSound = false;
                Attack(pressed, WeaponsHelper::kSingle);
            }
        }
    }
    // Stored after the attacks have run, because they may have cleared the button in this frame.
    uiButtonWasHeld_ = uiButtonAttack;

    // ---- Reload ----
    if (c->actionPressed(ActionSlots::Reload)) Reload();
}

// ---- Attacks -------------------------------------------------------------------------------------

bool WeaponController::acceptsAttack() const {
    const Scripts::Controller* c = holder();
    const WeaponsHelper::Attack* attack = currentAttackRecord();
    if (!c || !attack || isReloadEnabled || c->isPause || !canAttack) return false;
    if (c->CameraController && c->CameraController->cameraPause) return false;
    if (WeaponManager && WeaponManager->isPickUp) return false;
    // Applies to melee as well, so a melee record needs a positive curAmmo to strike. The attack
    // rate is not tested here; that is left to the attack methods.
    return attack->curAmmo > 0;
}

void WeaponController::Attack(bool isAttack, const std::string& type) {
    Scripts::Controller* c = holder();
    WeaponsHelper::Attack* attack = currentAttackRecord();
    if (!c || !attack) return;
    const float dt = time().deltaTime;
    P::AnimationController* anim = c->anim.get();

    // A refused attack is treated like a released button and falls through to the winding down
    // below.
    if (isAttack && acceptsAttack()) {
        disableAimAfterAttackTimer = 0;
        // Raising the weapon first: the attack follows once the hands are up.
        // Melee never raises (it would flip the camera zoom instead).
        if (c->TypeOfCamera == CameraType::ThirdPerson && !isAimEnabled && activeAimMode && !DetectObject &&
            aimForAttack && attack->AttackType != Type::Melee) {
            Aim(false, false, false);
            aimWasSetBeforeAttack = true;
            // Holding the button brings further requests while the hands rise; this check keeps a
            // single delayed attack pending. Once isAimEnabled is set, later requests skip this
            // block and attack directly.
            if (!isRoutineRunning(aimBeforeAttack_))
                aimBeforeAttack_ = startRoutine("SetAimBeforeAttackTimeout", SetAimBeforeAttackTimeout(type));
            return;
        }
        // Speed is added before SwitchAttack tests it. At 0.02 s per frame each one adds 0.2, so
        // the hundredth frame from rest brings it to about 20.
        if (attack->AttackType == Type::Minigun)
            BarrelRotationSpeed = std::min(BarrelRotationSpeed + kBarrelSpinUp * dt, kBarrelMaxSpeed);
        SwitchAttack(type);
        return;
    }

    if (type == WeaponsHelper::kSingle) {
        if (attack->AttackType != Type::Melee) {
            const P::AnimationClipAsset* clip = attack->firstAttackClip();
            // With a usable first clip the attack pose ends after RateOfAttack; otherwise it ends
            // after the clip length, or at once during a reload.
            if (clip && WeaponsHelper::clipOf(clip, runtime())) {
                if (rateOfAttackTimer > attack->RateOfAttack && anim) anim->setBool("Attack", false);
            } else if ((rateOfAttackTimer > WeaponsHelper::clipLength(clip, runtime()) || isReloadEnabled) && anim) {
                anim->setBool("Attack", false);
            }
        } else if (rateOfAttackTimer > rateOfAttackLimit && activateMeleeTimer) {
            MeleeAttackOff();
        }
    } else if (type == WeaponsHelper::kAuto) {
        if (attack->AttackType == Type::Flame) FireAttackOff();
        if (anim) anim->setBool("Attack", false);
        BarrelRotationSpeed -= kBarrelSpinUp * dt;
    }

    // Despite its name, the flag means the sound has already been dealt with for this press.
    if (!playNoAmmoSound && attack->curAmmo <= 0) {
        PlayNoAmmoSound();
        playNoAmmoSound = true;
    }
    // The slowdown above can overshoot: 0.1 minus 0.2 would leave the barrel turning backwards.
    if (BarrelRotationSpeed < 0) BarrelRotationSpeed = 0;
}

// The type is taken by value because the coroutine outlives the call in Attack; a reference could
// point to a string that is gone when the wait ends.
P::Routine WeaponController::SetAimBeforeAttackTimeout(std::string type) {
    while (!setHandsPositionsAim) co_await P::NextFrame{};
    co_await P::WaitSeconds{0.1f};
    // The moment has passed: what held then must still hold (no shot mid-reload or with an empty magazine).
    if (acceptsAttack()) SwitchAttack(type);
}

void WeaponController::SwitchAttack(const std::string& type) {
    Scripts::Controller* c = holder();
    const WeaponsHelper::Attack* attack = currentAttackRecord();
    if (!c || !attack) return;
    // Moves the holder's noise part of the way towards that of the attack. At 0.02 s per frame the
    // factor is 0.1, so a radius of 10 with a target of 20 becomes 11.
    c->noiseRadius = P::lerp(c->noiseRadius, currentNoiseRadius, 5 * time().deltaTime);
    const bool single = type == WeaponsHelper::kSingle, automatic = type == WeaponsHelper::kAuto;
    switch (attack->AttackType) {
        case Type::Bullets:
            // The request type has to match the fire mode, so a release or press handled as the
            // wrong kind does not fire a shot.
            if ((single && !attack->automatic()) || (automatic && attack->automatic())) BulletAttack();
            break;
        case Type::Rockets:
        case Type::GrenadeLauncher:
            if (single) RocketAttack();
            break;
        case Type::Melee:
            if (single) MeleeAttack();
            break;
        case Type::Grenade:
            if (single) {
                // The argument is true just for an unaimed third-person throw, without permanent
                // aiming, whose weapon layer is faded out or which has no animator.
                if (c->TypeOfCamera != CameraType::ThirdPerson || isAimEnabled || c->CameraParameters.alwaysTPAim)
                    ThrowGrenade(false);
                else
                    ThrowGrenade(!c->anim || c->anim->layerWeight(WeaponsHelper::kWeaponLayer) < 0.1f);
            }
            break;
        case Type::Flame:
            if (automatic) FireAttack();
            break;
        case Type::Minigun:
            // Below 20 the barrel only gains speed and no ammo is spent.
            if (automatic && BarrelRotationSpeed >= kBarrelFiringSpeed) BulletAttack();
            break;
    }
}

// ---- Attack and fire modes ---------------------------------------------------------------------------

void WeaponController::ChangeAttack() {
    const Scripts::Controller* c = holder();
    if (Attacks.empty() || isReloadEnabled || (WeaponManager && WeaponManager->isPickUp)) return;
    if (c && (c->isPause || (c->CameraController && c->CameraController->cameraPause))) return;
    WeaponsHelper::Attack* attack = currentAttackRecord();
    // A weapon with both fire modes uses two steps of the cycle. A rifle with both modes and then
    // a launcher goes single, automatic, launcher, and back to single.
    if (attack && attack->AttackType == Type::Bullets && attack->bothFireModesActive() &&
        attack->currentBulletType == WeaponsHelper::kSingleShotMode) {
        attack->currentBulletType = WeaponsHelper::kAutomaticMode;
        ChangeBulletType();
        if (WeaponManager) WeaponManager->SetWeaponAnimations(true);
        return;
    }
    // Wraps from the last attack to the first; a negative index also leads to 0. The list is known
    // not to be empty here, so the record fetched next exists.
    currentAttack = currentAttack + 1 >= static_cast<int>(Attacks.size()) || currentAttack < 0 ? 0 : currentAttack + 1;
    attack = currentAttackRecord();
    if (attack->AttackType == Type::Bullets && attack->bothFireModesActive()) {
        attack->currentBulletType = WeaponsHelper::kSingleShotMode;
        ChangeBulletType();
    }
    if (WeaponManager) {
        WeaponManager->SetCrosshair();
        WeaponManager->SetWeaponAnimations(true);
    }
}

void WeaponController::ChangeBulletType() {
    WeaponsHelper::Attack* attack = currentAttackRecord();
    if (!attack) return;
    // Copies the mode's values over those of the attack record, which is what the attack methods
    // read. A mode without settings leaves the record's values in place.
    if (const WeaponsHelper::BulletsSettings* mode = attack->fireMode(attack->currentBulletType)) {
        attack->weapon_damage = mode->weapon_damage;
        attack->RateOfAttack = mode->RateOfShoot;
        attack->ScatterOfBullets = mode->ScatterOfBullets;
    }
    _scatter = attack->ScatterOfBullets;
}

// ---- Aiming --------------------------------------------------------------------------------------------

void WeaponController::Aim(bool instantly, bool, bool gamepadInput) {
    Scripts::Controller* c = holder();
    if (!c) return;
    CameraController* rig = c->CameraController.get();
    P::AnimationController* anim = c->anim.get();
    // The refusals down to the gamepad flag leave the aiming state untouched, so a caller may
    // simply ask again on a later frame.
    if (!activeAimMode || (rig && rig->cameraOcclusion) || isReloadEnabled ||
        c->changeCameraTypeTimeout < kViewChangeAimBlock || !aimTimeout)
        return;
    if (!anim || anim->getBool("Pause") || !anim->getBool("HasWeaponTaken")) return;
    if (weaponLayersIn("Take Weapon") || (isShotgun && weaponLayersIn("Attack"))) return;

    // Raising by gamepad sets the flag and any lowering clears it. Raising by keyboard skips this
    // line and keeps the false that CheckButtons has set.
    if (isAimEnabled || gamepadInput) activeAimByGamepadButton = !isAimEnabled;

    const WeaponsHelper::Attack* attack = currentAttackRecord();
    // Melee in third person has no raised hand pose: just the camera changes and isAimEnabled
    // stays as it is.
    if (attack && attack->AttackType == Type::Melee && c->TypeOfCamera == CameraType::ThirdPerson) {
        if (rig && WeaponsHelper::CanAim(isMultiplayerWeapon, *c)) rig->Aim();
        return;
    }
    if (!CanUseAimIK) {
        log().warning(kNoAimPositions, &object());
        return;
    }
    if (!WeaponsHelper::CanAim(isMultiplayerWeapon, *c)) return;
    if (!anim->getBool("OnFloor")) aimWhileJumping = true;
    // False while the hands are still moving between the poses, when a second change would start
    // from a pose not yet reached.
    if (!setHandsPositionsAim) return;

    const WeaponsHelper::WeaponInfo* info = currentWeaponInfo();
    const float scatter = attack ? attack->ScatterOfBullets : 0;
    // When the hands are already busy with an obstacle or a crouch change, the camera, scatter and
    // aim state still change but no new hand movement is started.
    const bool otherChange = DetectObject || !setHandsPositionsCrouch || !setHandsPositionsObjectDetection;
    if (isAimEnabled) {
        // With the first-person switch, a further press in third person goes on to DeepAim instead
        // of lowering the weapon. An instant request skips this stage.
        if (switchToFpCamera && c->TypeOfCamera == CameraType::ThirdPerson && !instantly) {
            if (rig) rig->DeepAim();
            return;
        }
        if (rig) rig->Aim();
        _scatter = scatter;
        aimTimeout = false;
        isAimEnabled = false;
        WeaponsHelper::ReplaceRunAnimation(*c, characterAnimations.WeaponRun.get(), 1);
        if (!otherChange && info) {
            aimWasSetBeforeAttack = false;
            handChange(info->aim());
        }
    } else {
        if (rig) rig->Aim();
        // Aiming halves the spread, from 0.04 to 0.02 for example. It is computed from the record
        // rather than from _scatter, so repeated aiming does not keep shrinking it.
        _scatter = scatter / 2;
        aimTimeout = false;
        isAimEnabled = true;
        WeaponsHelper::ReplaceRunAnimation(*c, characterAnimations.WeaponWalk.get(), 1.5f);
        // The stance passed is the one the hands leave, not the one they go to.
        if (!otherChange && info)
            handChange(c->isCrouch && c->TypeOfCamera == CameraType::ThirdPerson ? info->crouch() : info->normal());
    }
}

void WeaponController::handChange(const WeaponsHelper::WeaponInfo::Stance& from) {
    // The holder is not checked here, so callers must have done so, as Aim does.
    Scripts::Controller* c = holder();
    // Marks the movement as under way, which blocks further aim changes and keeps
    // SetAimBeforeAttackTimeout waiting until it is set again.
    setHandsPositionsAim = false;
    if (c->TypeOfCamera == CameraType::ThirdPerson) setCrouchHandsFirstly = false;
    // With the left hand's target under the right one, both move as a unit and keep their grip.
    if (IkObjects.LeftObject && IkObjects.RightObject) IkObjects.LeftObject->setParent(IkObjects.RightObject.get());
    if (P::AnimationController* anim = c->anim.get()) {
        anim->setBool("CanWalkWithWeapon", false);
        if (!weaponLayersIn("Take Weapon")) {
            anim->crossFade("Idle", 0, WeaponsHelper::kHandsLayer);
            anim->crossFade("Idle", 0, WeaponsHelper::kWeaponLayer);
        }
    }
    IKHelper::ChangeIKPosition(from.leftPosition, from.rightPosition, from.leftRotation, from.rightRotation, *this);
}

P::Routine WeaponController::WalkWithWeaponTimeout() {
    co_await P::WaitSeconds{0.5f};
    // The animator is looked up after the wait, because the holder may have changed during it.
    if (P::AnimationController* anim = holderAnimator()) anim->setBool("CanWalkWithWeapon", true);
}

void WeaponController::PlayNoAmmoSound() {
    const Scripts::Controller* c = holder();
    const WeaponsHelper::Attack* attack = currentAttackRecord();
    // Attack marks the sound as dealt with even when this returns early, so a click skipped during
    // a reload is not made up for later.
    if (!attack || attack->AttackType == Type::Melee || isReloadEnabled || !attack->NoAmmoShotAudio) return;
    if (c && c->CameraController && c->CameraController->cameraPause) return;
    if (P::SoundSource* source = soundSource()) source->playOnce(attack->NoAmmoShotAudio.get());
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::WeaponController)
