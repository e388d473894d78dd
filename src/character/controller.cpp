/*
 * Prepares a playable character and runs its frame. Creation finds or adds the partner components,
 * and enabling picks the view, converts bindings into lookup tables, rebinds the animator, shapes
 * the capsule and starts a delayed height measurement. The frame then turns those tables into
 * view, jump, sprint and crouch requests before motion is worked out. Key and axis bindings
 * changed in the project settings have no effect until they are converted again. Lobby characters
 * skip both enabling and the frame, and multiplayer ones leave each partway.
 */
#include "character/controller.hpp"
#include "platform/animation_scene/animation_events.hpp"
#include "platform/registration.hpp"

#include "camera/camera_controller.hpp"
#include "character/ground_probes.hpp"
#include "character/surface.hpp"
#include "character/view_modes.hpp"
#include "inventory/inventory_manager.hpp"
#include "platform/layers.hpp"
#include "platform/navigation_scene/navigation.hpp"
#include "session/game_manager.hpp"
#include "session/input_helper.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {

using CameraType = CharacterHelper::CameraType;

constexpr int kNoiseColliderLayer = 12;

}  // namespace

// ---- Queries -----------------------------------------------------------------------------

bool Controller::touchMode() const { return Helper::IsTouchMode(runtime().app(), projectSettings.get()); }

WeaponController* Controller::weaponInHand() const {
    // A missing inventory and an empty hand both give null, so callers need a single test.
    return WeaponManager ? WeaponManager->WeaponController.get() : nullptr;
}

const CharacterHelper::Speeds& Controller::currentSpeeds() const {
    switch (TypeOfCamera) {
        case CameraType::FirstPerson: return FPSpeed;
        case CameraType::TopDown: return TDSpeed;
        default: return TPSpeed;
    }
}

P::Transform* Controller::cameraTransform() const { return thisCamera ? &thisCamera->transform() : nullptr; }

bool Controller::lockedTopDown() const {
    return TypeOfCamera == CameraType::TopDown && CameraParameters.lockCamera;
}

// ---- Action slots ----------------------------------------------------------------------------

bool Controller::actionEnabled(const ActionSlot& action) const {
    // Without project settings every action is off, even one that has no activity entry. A
    // negative enabledBy means no entry and so always on; an index past the table counts as off
    // instead of reading beyond it.
    if (!projectSettings) return false;
    if (action.enabledBy < 0) return true;
    return action.enabledBy < kActivityEntryCount &&
           projectSettings->ButtonsActivityStatuses[static_cast<std::size_t>(action.enabledBy)];
}

bool Controller::actionTest(const ActionSlot& action, ActionDevices devices, bool held) {
    // Past this test projectSettings is known to be set, which the axis read at the end relies on
    // without checking again.
    if (!actionEnabled(action)) return false;
    const P::InputState& in = input();
    auto key = [&](const std::vector<P::KeyCode>& codes, int slot) {
        // A negative slot means no binding on that device. The size check also covers the time
        // before the first enabling, when the tables are still empty.
        if (slot < 0 || slot >= static_cast<int>(codes.size())) return false;
        const P::KeyCode code = codes[static_cast<std::size_t>(slot)];
        return held ? in.getKey(code) : in.getKeyDown(code);
    };
    // All equals neither Keyboard nor Gamepad, so it passes both device tests without a branch of
    // its own.
    const bool gamepad = devices != ActionDevices::Keyboard;
    if (gamepad && key(_gamepadCodes, action.gamepad)) return true;
    if (devices != ActionDevices::Gamepad && key(_keyboardCodes, action.keyboard)) return true;
    if (!gamepad || action.gamepad < 0 || action.gamepad >= kGamepadSlotCount) return false;
    return Helper::CheckGamepadAxisButton(in, action.gamepad, _gamepadButtonsAxes, hasAxisButtonPressed,
                                          held ? "GetKey" : "GetKeyDown",
                                          projectSettings->AxisButtonValues[static_cast<std::size_t>(action.gamepad)]);
}

bool Controller::actionPressed(const ActionSlot& action, ActionDevices devices) {
    return actionTest(action, devices, false);
}

bool Controller::actionHeld(const ActionSlot& action, ActionDevices devices) {
    return actionTest(action, devices, true);
}

const std::string& Controller::axisName(int axisSlot) const {
    // The name is returned by reference, so the fallback needs storage that outlives the call.
    static const std::string kUnbound;
    return axisSlot >= 0 && axisSlot < static_cast<int>(_gamepadAxes.size())
               ? _gamepadAxes[static_cast<std::size_t>(axisSlot)]
               : kUnbound;
}

bool Controller::axisInverted(int axisSlot) const {
    return projectSettings && axisSlot >= 0 && axisSlot < kAxisSlotCount &&
           projectSettings->invertAxes[static_cast<std::size_t>(axisSlot)];
}

void Controller::ConvertBindings() {
    // The tables are sized and reset before the settings check. With no settings, every slot then
    // reads as unbound rather than keeping an older binding.
    _keyboardCodes.assign(kKeyboardSlotCount, P::KeyCode::None);
    _gamepadCodes.assign(kGamepadSlotCount, P::KeyCode::None);
    _gamepadButtonsAxes.assign(kGamepadSlotCount, {});
    _gamepadAxes.assign(kAxisSlotCount, {});
    hasAxisButtonPressed.fill(false);
    if (!projectSettings) return;
    Helper::ConvertKeyCodes(_keyboardCodes, projectSettings->KeyBoardCodes);
    Helper::ConvertGamepadCodes(_gamepadCodes, projectSettings->GamepadCodes);
    // The gamepad codes are converted twice, into key codes above and axis names here, because a
    // gamepad slot can be either. actionTest tries the key first and the axis last.
    Helper::ConvertAxes(_gamepadButtonsAxes, projectSettings->GamepadCodes);
    Helper::ConvertAxes(_gamepadAxes, projectSettings->GamepadAxes);
}

void Controller::PlayStepSound(float volume) {
    // The ray starts 2 units above the character's position, since one started at the feet could
    // begin inside the ground. With no hit, no Surface, no audio source or no footstep sounds, the
    // step is silent.
    P::RaycastHitInfo hit;
    if (!P::Physics::raycast(*scene(), transform().position() + P::Vec3(0, 2, 0), -P::kUp, hit, 100,
                             Helper::layerMask()) ||
        !hit.collider)
        return;
    auto* surface = hit.collider->object().getComponent<Surface>();
    if (surface && FeetAudioSource && !surface->CharacterFootstepsSounds.empty())
        CharacterHelper::PlayStepSound(surface, FeetAudioSource.get(), characterTag, volume, "character");
}

// ---- At creation ---------------------------------------------------------------------------------

void Controller::onCreate() {
    P::Scene& s = *scene();
    if (auto* gm = s.findObjectOfType<GameManager>(true)) {
        CanKillOthers = 1;  // everyone
        UIManager = gm->CurrentUIManager;
        // A level with a GameManager is played normally. Left set, this flag would make onFrame
        // stop after handling the C key.
        AdjustmentScene = false;
        if (PlayerHealthBarBackground) PlayerHealthBarBackground->object().setActive(false);
        if (PlayerHealthBar) PlayerHealthBar->object().setActive(false);
    } else {
        log().error("UI Manager was not be loaded. Please add a GameManager on the scene.", this);
    }

    WeaponManager = getComponent<InventoryManager>();
    anim = getComponent<P::AnimationController>();
    if (!projectSettings)
        log().error("<color=red>Missing component</color> [Project Settings]. Please reimport this kit.", this);
    if (!CharacterController) {
        // A capsule the template carries but does not name is used rather than doubled.
        P::CapsuleMover* mover = getComponent<P::CapsuleMover>();
        // A mover is set from here on, which lets onEnable shape it.
        CharacterController = mover ? mover : object().addComponent<P::CapsuleMover>();
    }

    if (!CharacterSync && !getComponent<P::CarvingObstacle>()) {
        auto* obstacle = object().addComponent<P::CarvingObstacle>();
        obstacle->shape = P::ObstacleShape::Capsule;
        obstacle->carve = true;
        // Half the height lifts the capsule so that its base sits at the origin: a height of 2
        // would give a centre at y = 1.
        obstacle->center = P::Vec3(0, obstacle->height / 2, 0);
    }
    // Has to follow the GameManager lookup above, which supplies UIManager.
    if (touchMode() && UIManager) {
        InputHelper::CreateCameraStick(*UIManager);
        UIHelper::SetMobileButtons(this, s.findObjectOfType<GameManager>(true));
    }
}

// ---- At start --------------------------------------------------------------------------------------

void Controller::onStart() {
    Helper::ManageBodyColliders(BodyParts, this);
    if (BodyObjects.TopBody) {
        // Parented to the upper body, so the probe follows its movement and rotation.
        P::SceneObject* probe = scene()->createObject("ColliderToCheckObjects", BodyObjects.TopBody.get());
        probe->setHideInHierarchy(true);
        ColliderToObjectsDetection = &probe->transform();
    }
}

// ---- When enabled ------------------------------------------------------------------------------------

void Controller::chooseInitialViewMode() {
    tdModeLikeTp = false;
    const CharacterHelper::CameraParameters& cp = CameraParameters;
    // Copied because the branches below overwrite TypeOfCamera.
    const CameraType wish = TypeOfCamera;
    auto topDown = [&] {
        // Top-down view needs constant aim or a locked camera. Otherwise it runs as third person,
        // and tdModeLikeTp is what tells it from the real one.
        if (cp.alwaysTDAim || cp.lockCamera) {
            TypeOfCamera = CameraType::TopDown;
        } else {
            TypeOfCamera = CameraType::ThirdPerson;
            tdModeLikeTp = true;
        }
    };
    // The wished view wins if it is active; failing that, first person, top-down and third person
    // are tried in that order. Wishing for first person with just top-down and third person active
    // ends in top-down. With none active, TypeOfCamera stays as it was.
    if (cp.activeFP && wish == CameraType::FirstPerson) TypeOfCamera = CameraType::FirstPerson;
    else if (cp.activeTP && wish == CameraType::ThirdPerson) TypeOfCamera = CameraType::ThirdPerson;
    else if (cp.activeTD && wish == CameraType::TopDown) topDown();
    else if (cp.activeFP) TypeOfCamera = CameraType::FirstPerson;
    else if (cp.activeTD) topDown();
    else if (cp.activeTP) TypeOfCamera = CameraType::ThirdPerson;
    else log().error("Please select any active camera view.", &object());
}

void Controller::createNoiseCollider() {
    P::SceneObject* o = scene()->createObject("Noise Collider", &transform());
    o->transform().setLocalPosition(P::Vec3(0));
    o->transform().setLocalRotation(P::identityQuat());
    o->setLayer(kNoiseColliderLayer);
    o->setHideInHierarchy(true);
    auto* body = o->addComponent<P::RigidBody>();
    // The body must not move by itself: without gravity and kinematic, it stays with the character
    // it is parented to.
    body->setUseGravity(false);
    body->setKinematic(true);
    auto* sphere = o->addComponent<P::SphereCollider>();
    sphere->setTrigger(true);
    // onFrame resizes this sphere to noiseRadius, and the kept reference stops a later enabling
    // from creating a second one.
    noiseCollider = sphere;
}

void Controller::onEnable() {
    // A lobby character does not use up firstTake, so its first enabling outside the lobby still
    // picks the view and records the maximum health.
    if (isCharacterInLobby) return;

    // Ends a height measurement left from an earlier enabling before a new one is started below.
    stopAllRoutines();
    // A missing project settings asset was reported at creation; nothing here reads it then.
    if (WeaponManager && projectSettings) WeaponManager->pressInventoryButton = projectSettings->PressInventoryButton;

    // The first enabling takes PlayerHealth as the maximum and later ones restore it. A character
    // set to 100 that dropped to 30 returns with 100, in the view mode it last had.
    if (firstTake) {
        chooseInitialViewMode();
        firstTake = false;
        healthPercent = PlayerHealth;
    } else {
        PlayerHealth = healthPercent;
    }

    ConvertBindings();

    MoveVector = P::Vec3(0);
    if (anim) {
        // Giving the controller asset binds afresh; without one the current one is re-bound.
        if (characterAnimatorController) anim->setController(characterAnimatorController);
        else anim->rebind();
        if (auto content = anim->controllerContent()) {
            newController = std::make_shared<P::AnimationOverrideController>(content);
            anim->setOverrideController(newController);
            // The list is sized to the controller's override count before getOverrides fills it.
            ClipOverrides = P::ClipOverrideList(newController->overridesCount());
            newController->getOverrides(ClipOverrides);
        }
        // Must come after the view is chosen. A top-down view run as third person passes this test
        // too.
        anim->setBool("Movement in All Directions", movementType == CharacterHelper::MovementType::AllDirections &&
                                                        TypeOfCamera == CameraType::ThirdPerson);
        if (TypeOfCamera == CameraType::FirstPerson) anim->play("Walk", 0);
    }

    if (DirectionObject)
        DirectionObject->setLocalEulerAngles(CharacterOffset.directionObjRotation);
    else
        log().error("<color=yellow>Missing component</color>: [Direction Object]. Please create your character again.",
                    this);
    if (handDirectionObject) handDirectionObject->setLocalEulerAngles(CharacterOffset.handsDirectionObjRotation);

    if (!thisCamera || !CameraController) {
        for (Scripts::CameraController* rig : scene()->findObjectsOfType<Scripts::CameraController>(true))
            if (rig->transform().parent() == &transform()) {
                // Matching on the direct parent keeps another character's rig from being taken.
                // Both references are replaced together, so they point to the same rig.
                CameraController = rig;
                thisCamera = &rig->object();
                break;
            }
    }
    if (thisCamera)
        thisCamera->setActive(true);
    else
        log().error("<Color=red>Missing component</color> [This camera] in Controller Script", this);

    // The measurement happens after this method has returned. Until then defaultHeight and
    // headHeight hold their earlier values, -1 the first time.
    startRoutine("SetDefaultHeight", SetDefaultHeight());
    if (FeetAudioSource) FeetAudioSource->object().setHideInHierarchy(true);

    defaultGravity = currentGravity = P::Physics::gravity(*scene()).y;

    if (P::CapsuleMover* mover = CharacterController.get()) {
        // The offset is negated: a CharacterHeight of -0.9 puts the centre 0.9 above the origin.
        mover->center = P::Vec3(mover->center.x, -CharacterOffset.CharacterHeight, mover->center.z);
        defaultCharacterCenter = -CharacterOffset.CharacterHeight;
        mover->skinWidth = 0.01f;
        mover->height = 1;
        mover->radius = 0.35f;
        // Comes last, so that the new centre, skin, height and radius are picked up together.
        mover->refreshShape();
    }

    if (!noiseCollider) createNoiseCollider();

    // A multiplayer character stops here, so the layer change, the look limits and the "Player"
    // tag below are not applied to it.
    if (isMultiplayerCharacter) {
        if (CameraController) CameraController->SetAnimVariables();
        return;
    }

    Helper::ChangeLayersRecursively(transform(), "Character");
    input().simulateMouseWithTouches = false;
    if (CameraController) {
        // The limits are offsets from the middle angle. With a middle of 10, a maximum of 60 and a
        // minimum of -50, the rig may look from -40 to 70.
        CameraController->maxMouseAbsolute = middleAngleX + CameraParameters.fpXLimitMax;
        CameraController->minMouseAbsolute = middleAngleX + CameraParameters.fpXLimitMin;
    }
    // Standard movement switches constant third-person aim off; with another movement type the rig
    // starts aiming right away if the setting is on.
    if (movementType == CharacterHelper::MovementType::Standard)
        CameraParameters.alwaysTPAim = false;
    else if (CameraParameters.alwaysTPAim && CameraController)
        CameraController->Aim();
    object().setTag("Player");
}

P::Routine Controller::SetDefaultHeight() {
    co_await P::WaitSeconds{0.1f};
    // A jump pressed before this (the character starts "on floor") would have
    // the hips measured mid-air, and that one figure steers the ground and aim
    // probes for the whole level: wait until the jump has come down.
    if (isJump && CharacterController)
        co_await P::WaitUntil{[this, lastY = transform().position().y]() mutable {
            const float y = transform().position().y;
            // Resting means that the height changed by less than 0.001 since the last check, with
            // lastY carried inside the lambda. Near the top of a jump that can hold as well, so
            // flyingUp must be off and the ground probe must agree. The mover is tested again
            // because it may have gone during the wait.
            const bool resting = std::abs(y - lastY) < 1e-3f;
            lastY = y;
            return !isJump || (!flyingUp && resting && CharacterController &&
                               GroundProbes::CheckIfGrounded(transform(), *CharacterController, Helper::layerMask()));
        }};
    P::RaycastHitInfo hit;
    // Hips 0.95 above the floor give a defaultHeight of 0.95. A ray that finds nothing within 100
    // units leaves the earlier value in place.
    if (BodyObjects.Hips &&
        P::Physics::raycast(*scene(), BodyObjects.Hips->position(), -P::kUp, hit, 100, Helper::layerMask()))
        defaultHeight = hit.distance;
    if (BodyObjects.Head &&
        P::Physics::raycast(*scene(), BodyObjects.Head->position(), -P::kUp, hit, 100, Helper::layerMask()))
        headHeight = hit.distance;
}

P::Routine Controller::CrouchTimeout() {
    co_await P::WaitSeconds{1};
    // startCrouch cleared this flag. During the second in between, onFrame neither ends a held
    // crouch nor accepts another crouch click.
    crouchTimeOut = true;
}

// ---- Once per frame ----------------------------------------------------------------------------------

void Controller::startCrouch(const std::string& type) {
    // Sprint is ended first, so that the crouch does not begin with it still running.
    if (isSprint) DeactivateSprint();
    Crouch(true, type);
    crouchTimeOut = false;
    startRoutine("CrouchTimeout", CrouchTimeout());
}

void Controller::checkOnNavMesh() {
    checkOnNavMeshTimer += time().deltaTime;
    // The wide search runs about every two seconds, not every frame, so onNavMesh can lag behind
    // the character by that long.
    if (checkOnNavMeshTimer <= 2) return;
    checkOnNavMeshTimer = 0;
    const P::Vec3 here = transform().position();
    P::Vec3 nearest;
    const bool found = P::Navigation::samplePosition(*scene(), here, 1000, nearest);
    // The search reaches 1000 units, but a point counts up to 7: one 5 away gives true, one 12
    // away false. The found test comes first, so nearest is not read after a failed search.
    onNavMesh = found && glm::distance(nearest, here) <= 7;
}

void Controller::onFrame() {
    if (isCharacterInLobby) return;
    // Counted before the adjustment branch, so the timer advances there too.
    changeCameraTypeTimeout += time().deltaTime;

    if (AdjustmentScene) {
        if (input().getKeyDown(P::KeyCode::C)) ChangeCameraType();
        return;
    }

    if (noiseCollider) noiseCollider->setRadius(noiseRadius);
    GetDamageInBodyColliders();
    CreateNewBlip();
    if (UIManager && blipRawImage) {
        // In first person the blip turns with the camera rig, which the body does not follow.
        const P::Transform* rig = CameraController ? CameraController->MainCamera.get() : nullptr;
        const bool firstPerson = TypeOfCamera == CharacterHelper::CameraType::FirstPerson && rig;
        UIManager->SetBlip(firstPerson ? *rig : transform(), blipRawImage.get(), "rotationAndPosition");
    }

    // Contact damage, noise radius and blip above also run for multiplayer and inactive
    // characters. Health checks, input and motion below belong to the active local one.
    if (isMultiplayerCharacter || !ActiveCharacter) return;

    CheckHealth();
    if (CharacterController) currentCharacterControllerCenter = CharacterController->center.y;

    if (anim) {
        P::Vec3 towards = cameraTransform() ? cameraTransform()->forward() : transform().forward();
        // With a locked top-down camera the camera's forward does not follow the aim, so the
        // direction to the look-at target is used.
        if (lockedTopDown() && CameraController && CameraController->BodyLookAt)
            towards = CameraController->BodyLookAt->position() - transform().position();
        anim->setFloat("CameraAngle", Helper::AngleBetween(transform().forward(), towards));
    }

    if (actionPressed(ActionSlots::ChangeViewMode)) ChangeCameraType();

    WeaponController* weapon = weaponInHand();
    const bool reloading = weapon && weapon->isReloadEnabled;
    // Ordinary third person is kept out through tdModeLikeTp, as both share the same camera type.
    // A pause, a jump or a reload also blocks the switch.
    if (input().getKeyDown(P::KeyCode::O) && !isPause && !isJump && !(anim && anim->getBool("Pause")) && !reloading &&
        (TypeOfCamera == CameraType::TopDown || (TypeOfCamera == CameraType::ThirdPerson && tdModeLikeTp))) {
        ViewModes::ChangeTDMode(*this);
        // Reloaded after the switch, so that the rig and then the weapon take their values from
        // the new mode.
        if (CameraController) CameraController->ReloadParameters();
        if (weapon) WeaponsHelper::SetWeaponPositions(*weapon, true, DirectionObject.get());
    }

    if (actionPressed(ActionSlots::Jump)) Jump();

    if (!touchMode() && projectSettings) {
        if (projectSettings->PressSprintButton) {
            // Hold mode calls Sprint every frame with the key's state, so Sprint has to cope with
            // repeated calls for the same state. Click mode calls it once per press.
            if (actionHeld(ActionSlots::Sprint)) Sprint(true, "press");
            else Sprint(false, "press");
        } else if (actionPressed(ActionSlots::Sprint)) {
            Sprint(true, "click");
        }
        if (projectSettings->PressCrouchButton) {
            if (!actionHeld(ActionSlots::Crouch)) {
                // If the key is released 0.3 s after crouching, the character stays down until the
                // one-second timeout ends, then stands up on the next frame that finds the key up.
                if (isCrouch && crouchTimeOut) Crouch(false, "press");
            } else if (!isCrouch) {
                startCrouch("press");
            }
        } else if (actionPressed(ActionSlots::Crouch) && crouchTimeOut) {
            // Passes true even while crouching; the "click" type is what lets Crouch treat it as a
            // toggle.
            startCrouch("click");
        }
    }

    // Motion comes after the input handling above, so jump, sprint and crouch changes already
    // count in this frame.
    HeightDetection();
    GetLocomotionInput();
    SnapAlignCharacterWithCamera();
    ProcessMotion();
    JumpProcess();

    // Placed last to sample the position that the calls above leave.
    checkOnNavMesh();
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::Controller)
FENNICK_ANIMATION_EVENT(Halvenmark::Fennick::Scripts::Controller, PlayStepSound)
