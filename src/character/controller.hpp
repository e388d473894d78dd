#pragma once
// The playable character: its settings and state flags, the work it does at
// creation, start and enabling, and its per-frame order (health and blip,
// view-mode, jump, sprint and crouch input, then locomotion). Locomotion is in
// locomotion.cpp, body orientation and view modes in orientation.cpp and
// view_modes.cpp, foot placement (physics step and inverse kinematics) in
// feet_ik.cpp.

#include "character/ik_helper.hpp"
#include "platform/animation_scene/animation_controller.hpp"
#include "platform/audio_scene/sound.hpp"
#include "platform/physics_scene/physics.hpp"
#include "platform/ui/elements.hpp"
#include "session/character_helper.hpp"
#include "session/project_settings.hpp"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Scripts {

class InventoryManager;
class UIManager;
class CameraController;
class WeaponController;
class HitMarker;
class BodyPartCollider;

class Controller : public P::Component {
public:
    FENNICK_NESTED_ENUM(Direction, Forward, Backward, Left, Right, Stationary, ForwardLeft, ForwardRight, BackwardLeft,
                        BackwardRight)

    // ---- Partners ---------------------------------------------------------------------
    P::Ref<P::CapsuleMover> CharacterController;  // added at creation when missing
    P::Ref<InventoryManager> WeaponManager;
    P::Ref<Controller> OriginalScript;
    P::Ref<P::Component> CharacterSync;  // multiplayer sync; always absent here
    P::Ref<Scripts::UIManager> UIManager;
    int MyTeam = 0;         // match team number; single-player characters have none
    int CanKillOthers = 0;  // 0 only opponents, 1 everyone, 2 no one; 1 in single-player levels

    // ---- Settings ---------------------------------------------------------------------
    CharacterHelper::CameraType TypeOfCamera = CharacterHelper::CameraType::ThirdPerson;
    CharacterHelper::CameraParameters CameraParameters;
    CharacterHelper::MovementType movementType = CharacterHelper::MovementType::Standard;
    P::Ref<P::AnimationController> anim;
    P::Ref<P::AnimationControllerAsset> characterAnimatorController;
    CharacterHelper::CharacterOffset CharacterOffset;
    CharacterHelper::Speeds FPSpeed, TPSpeed, TDSpeed;
    float TPspeedOffset = 1;
    float PlayerHealth = 100;
    float PlayerHealthPercent = 100;
    float CrouchIdleNoise = 0, CrouchMovementNoise = 0, SprintMovementNoise = 0, MovementNoise = 0, IdleNoise = 0;
    float JumpNoise = 0;
    float bodyRotationUpLimit_y = 0, bodyRotationDownLimit_y = 0, bodyRotationUpLimit_x = 0,
          bodyRotationDownLimit_x = 0;
    float defaultHeight = -1;  // hips above the ground, measured 0.1 s after enabling
    float pressButtonTimeout = 0;
    float changeCameraTypeTimeout = 0;
    float currentCharacterControllerCenter = 0;
    float speedDevider = 1;
    float headMultiplier = 1, bodyMultiplier = 1, handsMultiplier = 1, legsMultiplier = 1;
    int characterTag = 0;
    float noiseRadius = 0;
    float CurrentSpeed = 0;
    float CrouchHeight = 0.5f;
    float defaultCharacterCenter = 0;
    float middleAngleX = 0;

    // ---- Flags ------------------------------------------------------------------------
    bool bodyLimit = false;
    bool smoothWeapons = true;
    bool oneShotOneKill = false;
    bool ActiveCharacter = false;
    bool isMultiplayerCharacter = false;
    bool multiplayerCrouch = false;
    bool activeJump = true;
    bool changeCameraType = false;
    bool isPause = false;
    bool DebugMode = false;
    std::array<bool, kGamepadSlotCount> hasAxisButtonPressed{};
    bool AdjustmentScene = false;
    bool SmoothCameraWhenMoving = true;
    bool CameraFollowCharacter = true;
    bool hasMoveButtonPressed = false;
    bool tdModeLikeTp = false;
    bool onNavMesh = false;
    bool inGrass = false;

    // ---- Body and rig -----------------------------------------------------------------
    CharacterHelper::BodyObjects BodyObjects;
    IKHelper::FeetIKVariables IKVariables;
    std::vector<P::Ref<P::Transform>> BodyParts = std::vector<P::Ref<P::Transform>>(11);
    P::Ref<P::Transform> DirectionObject;
    P::Ref<P::Transform> handDirectionObject;
    P::Ref<P::Transform> ColliderToObjectsDetection;
    P::Ref<P::SceneObject> thisCamera;
    P::Ref<P::SphereCollider> noiseCollider;
    P::Ref<P::SoundSource> FeetAudioSource;
    P::Ref<Scripts::CameraController> CameraController;
    std::vector<P::Ref<P::Texture>> BloodHoles = std::vector<P::Ref<P::Texture>>(1);
    P::Ref<P::SpriteImage> PlayerHealthBar, PlayerHealthBarBackground;
    P::Ref<P::TextureImage> blipRawImage;
    P::Ref<P::Texture> blipMainTexture, blipMultiplayerTexture, blipDeathTexture;
    P::Ref<P::Texture> KilledWeaponImage;
    P::Color opponentColor = P::Color::red(), teammateColor = P::Color::green();

    // ---- Movement state -----------------------------------------------------------------
    Direction MoveDirection = Direction::Forward;
    P::Vec3 directionVector{0};  // raw move input of this frame (x right, z forward)
    P::Vec3 MoveVector{0};
    P::Vec3 BodyLocalEulerAngles{0};
    P::Quat RotationAngle = P::identityQuat();
    P::Quat CurrentRotation = P::identityQuat();
    P::Ref<ProjectSettings> projectSettings;
    std::string KillerName;
    std::string CharacterName;
    P::Ref<P::Transform> bodylooks;
    bool isObstacle = false;
    bool CanMove = false;
    bool wasRunningActiveBeforeJump = false;
    bool isSprint = false, isJump = false, isCrouch = false;
    bool leftStepSound = false, rightStepSound = false, instantiateRagdoll = false, setDefaultDistance = false;
    bool flyingUp = false;
    bool crouchTimeOut = true;  // crouch toggling is allowed
    bool firstTake = true;      // not enabled before
    bool meleeDamage = false;
    bool clickMoveButton = false;
    float defaultDistance = 0, BodyHeight = 0;
    float SmoothIKSwitch = 1;
    float JumpPosition = 0;
    float hipsAngleX = 0, spineAngleX = 0;
    float headHeight = -1;  // head above the ground, measured 0.1 s after enabling
    float currentGravity = 0, defaultGravity = 0;
    float newJumpHeight = 0;
    float healthPercent = 0;  // maximum health
    float checkOnNavMeshTimer = 0;
    float angleBetweenCharacterAndCamera = 0;
    int touchId = -1;
    int currentAnimatorLayer = 0;
    P::Vec3 CheckCollisionVector{0};
    P::Vec2 MobileMoveStickDirection{0}, MobileTouchjPointA{0}, MobileTouchjPointB{0};
    bool clickButton = false;
    bool isCharacterInLobby = false;

    FENNICK_FIELDS(CharacterController, FENNICK_STATE(WeaponManager), OriginalScript, CharacterSync,
                   FENNICK_STATE(UIManager), MyTeam, CanKillOthers, TypeOfCamera, CameraParameters, movementType,
                   FENNICK_STATE(anim), characterAnimatorController, CharacterOffset, FPSpeed, TPSpeed, TDSpeed,
                   TPspeedOffset, PlayerHealth, PlayerHealthPercent, CrouchIdleNoise, CrouchMovementNoise,
                   SprintMovementNoise, MovementNoise, IdleNoise, JumpNoise, FENNICK_STATE(bodyRotationUpLimit_y),
                   FENNICK_STATE(bodyRotationDownLimit_y), FENNICK_STATE(bodyRotationUpLimit_x),
                   FENNICK_STATE(bodyRotationDownLimit_x), FENNICK_STATE(defaultHeight), pressButtonTimeout,
                   FENNICK_STATE(changeCameraTypeTimeout), FENNICK_STATE(currentCharacterControllerCenter),
                   speedDevider, headMultiplier, bodyMultiplier, handsMultiplier, legsMultiplier, characterTag,
                   FENNICK_STATE(noiseRadius), FENNICK_STATE(CurrentSpeed), CrouchHeight,
                   FENNICK_STATE(defaultCharacterCenter), FENNICK_STATE(middleAngleX), FENNICK_STATE(bodyLimit),
                   smoothWeapons, oneShotOneKill, FENNICK_STATE(ActiveCharacter), isMultiplayerCharacter,
                   FENNICK_STATE(multiplayerCrouch), activeJump, FENNICK_STATE(changeCameraType),
                   FENNICK_STATE(isPause), DebugMode, FENNICK_STATE(hasAxisButtonPressed), AdjustmentScene,
                   SmoothCameraWhenMoving, CameraFollowCharacter, FENNICK_STATE(hasMoveButtonPressed), tdModeLikeTp,
                   FENNICK_STATE(onNavMesh), FENNICK_STATE(inGrass), BodyObjects, IKVariables, BodyParts, DirectionObject,
                   handDirectionObject, FENNICK_STATE(ColliderToObjectsDetection), thisCamera,
                   FENNICK_STATE(noiseCollider), FeetAudioSource, CameraController, BloodHoles, PlayerHealthBar,
                   PlayerHealthBarBackground, FENNICK_STATE(blipRawImage), blipMainTexture, blipMultiplayerTexture,
                   blipDeathTexture, FENNICK_STATE(KilledWeaponImage), opponentColor, teammateColor,
                   FENNICK_STATE(MoveDirection), FENNICK_STATE(directionVector), FENNICK_STATE(MoveVector),
                   FENNICK_STATE(BodyLocalEulerAngles), FENNICK_STATE(RotationAngle), FENNICK_STATE(CurrentRotation),
                   projectSettings, FENNICK_STATE(KillerName), CharacterName, bodylooks, FENNICK_STATE(isObstacle),
                   FENNICK_STATE(CanMove), wasRunningActiveBeforeJump, FENNICK_STATE(isSprint), FENNICK_STATE(isJump),
                   FENNICK_STATE(isCrouch), leftStepSound, rightStepSound, instantiateRagdoll, setDefaultDistance,
                   FENNICK_STATE(flyingUp), FENNICK_STATE(crouchTimeOut), FENNICK_STATE(firstTake),
                   FENNICK_STATE(meleeDamage), FENNICK_STATE(clickMoveButton), defaultDistance, BodyHeight,
                   FENNICK_STATE(SmoothIKSwitch), FENNICK_STATE(JumpPosition), FENNICK_STATE(hipsAngleX),
                   FENNICK_STATE(spineAngleX), FENNICK_STATE(headHeight), FENNICK_STATE(currentGravity),
                   FENNICK_STATE(defaultGravity), FENNICK_STATE(newJumpHeight), FENNICK_STATE(healthPercent),
                   FENNICK_STATE(checkOnNavMeshTimer), FENNICK_STATE(angleBetweenCharacterAndCamera),
                   FENNICK_STATE(touchId), FENNICK_STATE(currentAnimatorLayer), FENNICK_STATE(CheckCollisionVector),
                   FENNICK_STATE(MobileMoveStickDirection), FENNICK_STATE(MobileTouchjPointA),
                   FENNICK_STATE(MobileTouchjPointB), clickButton, isCharacterInLobby)

    // ---- Run-time machinery (not level data) -----------------------------------------
    std::shared_ptr<P::AnimationOverrideController> newController;  // weapons fill its clip slots
    std::vector<P::Ref<HitMarker>> hitMarkers;                      // the markers shown, one per direction
    P::ClipOverrideList ClipOverrides;
    std::vector<P::KeyCode> _keyboardCodes;
    std::vector<P::KeyCode> _gamepadCodes;
    std::vector<std::string> _gamepadAxes;
    std::vector<std::string> _gamepadButtonsAxes;
    P::KeptRaycastHit distanceInfo, heightInfo, HeightInfo;  // probe results (obstacle probe: distanceInfo)

    // ---- Lifecycle ----------------------------------------------------------------------
    void onCreate() override;
    void onStart() override;
    void onEnable() override;
    void onFrame() override;
    void onRootMotion() override;
    // Foot probes, and foot goals on the body layer.
    void onPhysicsStep() override;
    void onInverseKinematics(int layer) override;

    // ---- Input bindings ------------------------------------------------------------------
    // Converts the project's bindings into device codes and axis names.
    void ConvertBindings();
    // Every reader of an action (game manager, character, camera rig, weapon,
    // inventory) goes through these, with the slots of session/action_slots.hpp.
    // An action counts only while its activity entry is set; "pressed" is the
    // key down this frame or the gamepad axis read as a button with
    // "GetKeyDown", "held" the same with "GetKey". The tests run gamepad key,
    // keyboard key, then axis button, and stop at the first that fires.
    bool actionEnabled(const ActionSlot& action) const;
    bool actionPressed(const ActionSlot& action, ActionDevices devices = ActionDevices::All);
    bool actionHeld(const ActionSlot& action, ActionDevices devices = ActionDevices::All);
    // The converted axis name of an axis slot (AxisSlots); empty when unbound.
    const std::string& axisName(int axisSlot) const;
    // The axis slot's inversion flag (ProjectSettings::invertAxes).
    bool axisInverted(int axisSlot) const;

    // ---- Locomotion ----------------------------------------------------------------------
    void Jump();
    // One footstep at a foot contact of the walk and run clips (an animation event).
    void PlayStepSound(float volume);
    // `type` is "press" (held buttons) or "click" (toggles).
    void Sprint(bool active, const std::string& type);
    void Crouch(bool active, const std::string& type);
    void ActivateSprint();
    void DeactivateSprint();
    void ActivateCrouch();
    // Stands up unless the head room above is too low.
    void DeactivateCrouch();
    // The speed for the current move direction and sprint / crouch state, divided by speedDevider.
    float MoveSpeed(const CharacterHelper::Speeds& speeds) const;
    float ChoiceSpeed(float norm, float run, float crouch) const;
    void HeightDetection();
    void GetLocomotionInput();
    void CurrentMoveDirection();
    void ProcessMotion();
    void JumpProcess();

    // ---- Body orientation and view modes ---------------------------------------------------
    // The player's switch request (view-mode input, touch button).
    void ChangeCameraType();
    // A switch requested by the camera rig.
    void ChangeCameraType(CharacterHelper::CameraType type);
    void SnapAlignCharacterWithCamera();
    // Turns the upper body toward the rig's aim point within the current limits.
    void BodyLookAt(P::Transform& bodyLookAt);
    void BodyRotate();
    void TopBodyOffset();

    // ---- Health -------------------------------------------------------------------------------
    // A direct hit (bullets) and an explosion; a killer other than "Enemy" with
    // `oneShot` kills outright. Hits on a dead character keep the first killer.
    void Damage(int damage, const std::string& killerName, P::Texture* WeaponImage, bool oneShot);
    void ExplosionDamage(int damage, const std::string& killerName, P::Texture* WeaponImage, bool oneShot);
    // Called every frame: fire and melee contacts of the body volumes, the
    // health display and death, the minimap blip.
    void GetDamageInBodyColliders();
    void CheckHealth();
    void CreateNewBlip();

    // ---- Delayed routines ------------------------------------------------------------------------
    P::Routine SetDefaultHeight();
    P::Routine CrouchTimeout();
    P::Routine ChangeBodyHeight();
    P::Routine SetHandsAfterJumpTimeout();
    P::Routine ChangeCameraTimeout(CharacterHelper::CameraType type);

    // ---- Queries shared by the character's parts --------------------------------------------
    // Touch mode: a mobile platform, or the project's debug switch.
    bool touchMode() const;
    // The weapon in hand, if any.
    WeaponController* weaponInHand() const;
    // The speeds of the current view mode.
    const CharacterHelper::Speeds& currentSpeeds() const;
    // The character's camera object's transform, if any.
    P::Transform* cameraTransform() const;
    bool lockedTopDown() const;

private:
    bool actionTest(const ActionSlot& action, ActionDevices devices, bool held);
    void chooseInitialViewMode();
    void startCrouch(const std::string& type);
    void checkOnNavMesh();
    void createNoiseCollider();
    void moveCapsule(const P::Vec3& displacement);
    void setCapsuleCenterY(float y);
    void Die();
    // May `attacker` hurt this character (not itself, and the sides allow it)?
    bool mayBeHurtBy(const Controller& attacker) const;
    // Takes damage; records the killer when this hit is the one that kills.
    bool takeDamage(float damage);
    float rigYaw() const;
    // The body volume on `BodyParts[i]`, looked up again only when the bone
    // or its volume changed (every frame reads all of them).
    BodyPartCollider* bodyPartVolume(std::size_t i);
    std::vector<P::Ref<BodyPartCollider>> bodyPartVolumes_;
};

}  // namespace Halvenmark::Fennick::Scripts
