#pragma once
// Weapon records shared by the weapon, the inventory and the interface, and
// the weapon's stateless operations: settings-slot choice, aiming tests,
// placement in the hand, and the bullet helpers (direction, hit, tracer,
// sparks, holes, blood, minigun barrel).

#include "camera/bobbing_curve.hpp"
#include "platform/animation_scene/animation_assets.hpp"
#include "platform/audio_scene/sound.hpp"
#include "platform/basic_assets.hpp"
#include "platform/engine.hpp"
#include "platform/physics_scene/physics.hpp"
#include "platform/render_scene/particles.hpp"
#include "session/helper.hpp"

#include <array>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class WeaponController;
class InventoryManager;
class Controller;
class Surface;

class WeaponsHelper {
public:
    // ---- Enumerations -------------------------------------------------------------
    FENNICK_NESTED_ENUM(WeaponWeight, Light, Medium, Heavy)
    FENNICK_NESTED_ENUM(TypeOfAttack, Bullets, Rockets, GrenadeLauncher, Flame, Melee, Grenade, Minigun)
    FENNICK_NESTED_ENUM(CrosshairType, OnePart, TwoParts, FourParts)

    // The two ways an attack is requested: a press that makes one attack, a held input.
    static constexpr const char* kSingle = "Single";
    static constexpr const char* kAuto = "Auto";
    // Fire modes of a gun attack.
    static constexpr int kSingleShotMode = 0;
    static constexpr int kAutomaticMode = 1;
    // The holder's animation layers: body, first-person hands, weapon (blended
    // 0 .. 1 as the hands take the weapon), and the arms that complement it.
    static constexpr int kBodyLayer = 0;
    static constexpr int kHandsLayer = 1;
    static constexpr int kWeaponLayer = 2;
    static constexpr int kArmsLayer = 3;

    // ---- One fire mode of a gun attack: entry 0 single shot, entry 1 automatic --------
    struct BulletsSettings {
        bool Active = true;
        int weapon_damage = 0;
        float RateOfShoot = 0.5f;
        float ScatterOfBullets = 0;
        FENNICK_FIELDS(Active, weapon_damage, RateOfShoot, ScatterOfBullets)
    };

    // ---- One attack mode of a weapon ------------------------------------------------
    struct Attack {
        TypeOfAttack AttackType = TypeOfAttack::Bullets;
        Helper::RotationAxes barrelRotationAxes = Helper::RotationAxes::X;
        std::vector<WeaponsHelper::BulletsSettings> BulletsSettings{WeaponsHelper::BulletsSettings{},
                                                                   WeaponsHelper::BulletsSettings{}};
        std::vector<P::Ref<P::AnimationClipAsset>> WeaponAttacks{P::Ref<P::AnimationClipAsset>{}};
        std::vector<P::Ref<P::AnimationClipAsset>> WeaponAttacksFullBody{P::Ref<P::AnimationClipAsset>{}};
        std::vector<P::Ref<P::AnimationClipAsset>> WeaponAttacksFullBodyCrouch{P::Ref<P::AnimationClipAsset>{}};
        P::Ref<P::AnimationClipAsset> WeaponAutoShoot;
        P::Ref<P::AnimationClipAsset> WeaponReload;
        float RateOfAttack = 0.5f;
        float ScatterOfBullets = 0;
        float FlySpeed = 20;
        float GrenadeExplosionTime = 3;
        float attackDistance = 50;
        float CrosshairSize = 25;
        float attackNoiseRadiusMultiplier = 2;
        float curAmmo = 12;
        float maxAmmo = 12;
        float inventoryAmmo = 24;
        int weapon_damage = 10;
        int inspectorTab = 0;
        int currentBulletType = 0;
        std::array<P::Vec2, 5> crosshairPartsPositions{P::Vec2(0, 0), P::Vec2(0, 30), P::Vec2(0, -30),
                                                       P::Vec2(30, 0), P::Vec2(-30, 0)};
        std::vector<P::Ref<P::SceneObject>> TempMagazine;
        P::Ref<P::SceneObject> magazine;
        P::Ref<P::SceneObject> Barrel;
        P::Ref<P::SceneObject> MuzzleFlash;
        P::Ref<P::SceneObject> Shell;
        P::Ref<P::Transform> AttackSpawnPoint;
        P::Ref<P::Transform> ShellPoint;
        P::Ref<P::Transform> Explosion;
        P::Ref<P::BoxCollider> AttackCollider;
        KeyframeCurve bobShooting;
        std::vector<P::Ref<P::ParticleSystem>> attackEffects;
        P::Ref<P::SoundClip> AttackAudio;
        P::Ref<P::SoundClip> ReloadAudio;
        P::Ref<P::SoundClip> NoAmmoShotAudio;
        P::Ref<P::Sprite> UpPart, DownPart, LeftPart, RightPart, MiddlePart;
        CrosshairType sightType = CrosshairType::OnePart;
        bool StickToObject = false;
        bool autoAttack = false;
        bool visualizeBullets = true;
        bool ExplodeWhenTouchGround = true;
        bool showTrajectory = true;
        bool spawnShellsImmediately = true;
        bool applyForce = true;
        bool flashExplosion = false;
        std::string ammoName = "gun";
        FENNICK_FIELDS(AttackType, barrelRotationAxes, BulletsSettings, WeaponAttacks, WeaponAttacksFullBody,
                       WeaponAttacksFullBodyCrouch, WeaponAutoShoot, WeaponReload, RateOfAttack, ScatterOfBullets,
                       FlySpeed, GrenadeExplosionTime, attackDistance, CrosshairSize, attackNoiseRadiusMultiplier,
                       curAmmo, maxAmmo, inventoryAmmo, weapon_damage, inspectorTab, currentBulletType,
                       crosshairPartsPositions, FENNICK_STATE(TempMagazine), magazine, Barrel, MuzzleFlash, Shell,
                       AttackSpawnPoint, ShellPoint, Explosion, AttackCollider, bobShooting, attackEffects, AttackAudio,
                       ReloadAudio, NoAmmoShotAudio, UpPart, DownPart, LeftPart, RightPart, MiddlePart, sightType,
                       StickToObject, autoAttack, visualizeBullets, ExplodeWhenTouchGround, showTrajectory,
                       spawnShellsImmediately, applyForce, flashExplosion, ammoName)

        // Fire mode `mode` of the list; a mode the list lacks is none (inactive).
        const WeaponsHelper::BulletsSettings* fireMode(int mode) const;
        bool fireModeActive(int mode) const;
        bool bothFireModesActive() const { return fireModeActive(kSingleShotMode) && fireModeActive(kAutomaticMode); }
        bool automatic() const { return currentBulletType == kAutomaticMode; }
        // The first attack clip (entry 0 of WeaponAttacks), if any.
        const P::AnimationClipAsset* firstAttackClip() const;
    };

    // ---- One settings slot: weapon and hand placement for one kind of holder ---------
    struct WeaponInfo {
        P::Vec3 SaveTime{0};
        P::Vec3 SaveDate{0};
        bool HasTime = false;
        bool disableIkInNormalState = false;
        bool disableIkInCrouchState = false;
        bool disableElbowIK = true;
        P::Vec3 WeaponSize{0};
        P::Vec3 WeaponPosition{0};
        P::Vec3 WeaponRotation{0};
        P::Vec3 RightHandPosition{0}, LeftHandPosition{0}, RightHandRotation{0}, LeftHandRotation{0};
        P::Vec3 RightCrouchHandPosition{0}, LeftCrouchHandPosition{0}, RightCrouchHandRotation{0},
            LeftCrouchHandRotation{0};
        P::Vec3 RightAimPosition{0}, LeftAimPosition{0}, RightAimRotation{0}, LeftAimRotation{0};
        P::Vec3 RightElbowPosition{0}, LeftElbowPosition{0};
        P::Vec3 RightHandWallPosition{0}, LeftHandWallPosition{0}, RightHandWallRotation{0},
            LeftHandWallRotation{0};
        float FingersRightX = 0, FingersLeftX = 0, FingersRightY = 0, FingersLeftY = 0, FingersRightZ = 0,
              FingersLeftZ = 0, ThumbRightX = 0, ThumbLeftX = 0, ThumbRightY = 0, ThumbLeftY = 0, ThumbRightZ = 0,
              ThumbLeftZ = 0;
        float timeInHand_FPS = 2;
        float timeBeforeCreating_FPS = 1;
        float timeInHand_TPS = 2;
        float timeBeforeCreating_TPS = 1;
        FENNICK_FIELDS(SaveTime, SaveDate, HasTime, disableIkInNormalState, disableIkInCrouchState, disableElbowIK,
                       WeaponSize, WeaponPosition, WeaponRotation, RightHandPosition, LeftHandPosition,
                       RightHandRotation, LeftHandRotation, RightCrouchHandPosition, LeftCrouchHandPosition,
                       RightCrouchHandRotation, LeftCrouchHandRotation, RightAimPosition, LeftAimPosition,
                       RightAimRotation, LeftAimRotation, RightElbowPosition, LeftElbowPosition, RightHandWallPosition,
                       LeftHandWallPosition, RightHandWallRotation, LeftHandWallRotation, FingersRightX, FingersLeftX,
                       FingersRightY, FingersLeftY, FingersRightZ, FingersLeftZ, ThumbRightX, ThumbLeftX, ThumbRightY,
                       ThumbLeftY, ThumbRightZ, ThumbLeftZ, timeInHand_FPS, timeBeforeCreating_FPS, timeInHand_TPS,
                       timeBeforeCreating_TPS)

        // The four hand vectors of a stance.
        struct Stance {
            P::Vec3 rightPosition{0}, leftPosition{0}, rightRotation{0}, leftRotation{0};
            bool any() const;
        };
        // "Norm", "Crouch", "Aim" or "Wall"; false (and `out` untouched) for any other name.
        bool stance(const std::string& name, Stance& out) const;
        Stance normal() const { return {RightHandPosition, LeftHandPosition, RightHandRotation, LeftHandRotation}; }
        Stance crouch() const {
            return {RightCrouchHandPosition, LeftCrouchHandPosition, RightCrouchHandRotation, LeftCrouchHandRotation};
        }
        Stance aim() const { return {RightAimPosition, LeftAimPosition, RightAimRotation, LeftAimRotation}; }
        Stance wall() const {
            return {RightHandWallPosition, LeftHandWallPosition, RightHandWallRotation, LeftHandWallRotation};
        }

        // ---- Copies (values only) --------------------------------------------------
        void Clone(const WeaponInfo& CloneFrom);
        void WeaponClone(const WeaponInfo& CloneFrom);
        void CloneToNorm(const WeaponInfo& CloneFrom, const std::string& CloneFromState);
        void CloneToCrouch(const WeaponInfo& CloneFrom, const std::string& CloneFromState);
        void CloneToAim(const WeaponInfo& CloneFrom, const std::string& CloneFromState);
        void CloneToWall(const WeaponInfo& CloneFrom, const std::string& CloneFromState);
        void ElbowsClone(const WeaponInfo& CloneFrom);
        void FingersClone(const WeaponInfo& CloneFrom);
    };

    // ---- Character clips a weapon brings ----------------------------------------------
    struct WeaponAnimation {
        P::Ref<P::AnimationClipAsset> WeaponIdle, TakeWeapon, WeaponWalk, WeaponRun, RemoveWeapon;
        FENNICK_FIELDS(WeaponIdle, TakeWeapon, WeaponWalk, WeaponRun, RemoveWeapon)
    };

    // ---- Settings slot per character tag and view mode ----------------------------------
    struct IKSlot {
        int fpsSettingsSlot = 0;
        int tpsSettingsSlot = 0;
        int tdsSettingsSlot = 0;
        int currentTag = 0;
        FENNICK_FIELDS(fpsSettingsSlot, tpsSettingsSlot, tdsSettingsSlot, currentTag)
    };

    // ---- The hand and elbow targets the hands are steered to ------------------------------
    struct IKObjects {
        P::Ref<P::Transform> RightObject, LeftObject, RightAimObject, LeftAimObject, RightCrouchObject,
            LeftCrouchObject, RightWallObject, LeftWallObject, RightElbowObject, LeftElbowObject;
        FENNICK_FIELDS(RightObject, LeftObject, RightAimObject, LeftAimObject, RightCrouchObject, LeftCrouchObject,
                       RightWallObject, LeftWallObject, RightElbowObject, LeftElbowObject)
    };

    // ---- One author-placed entry of an inventory slot --------------------------------------
    struct WeaponSlotInInventory {
        P::Ref<P::SceneObject> weapon;
        bool fistAttack = false;
        FENNICK_FIELDS(weapon, fistAttack)
    };

    // ---- Declared records with no role in behaviour -------------------------------------------
    struct GrenadeSlot {
        P::Ref<P::SceneObject> Grenade;
        int grenadeAmmo = 0;
        P::Ref<WeaponController> GrenadeScript;
        FENNICK_FIELDS(Grenade, grenadeAmmo, GrenadeScript)
    };

    struct GrenadeParameters {
        float GrenadeSpeed = 20;
        float GrenadeExplosionTime = 3;
        bool ExplodeWhenTouchGround = false;
        P::Ref<P::SceneObject> GrenadeExplosion;
        P::Ref<P::SoundClip> ThrowAudio;
        P::Ref<P::AnimationClipAsset> GrenadeThrow_FPS, GrenadeThrow_TPS_TDS;
        FENNICK_FIELDS(GrenadeSpeed, GrenadeExplosionTime, ExplodeWhenTouchGround, GrenadeExplosion, ThrowAudio,
                       GrenadeThrow_FPS, GrenadeThrow_TPS_TDS)
    };

    // ---- Clips -----------------------------------------------------------------------------
    // The clip an asset stands for (reporting a broken file once); null when unset or unreadable.
    static std::shared_ptr<const P::Clip> clipOf(const P::AnimationClipAsset* asset, P::Runtime& runtime);
    // Its length in seconds; 0 when the clip is missing.
    static float clipLength(const P::AnimationClipAsset* asset, P::Runtime& runtime);

    // ---- Settings slot ----------------------------------------------------------------------
    // Chooses the weapon's settings slot for a character tag and view mode
    // (`cameraType` is a CharacterHelper::CameraType value). An empty IkSlots
    // list leaves the slot unchanged.
    static void SetHandsSettingsSlot(int& settingsSlotIndex, int tag, int cameraType,
                                     WeaponController& weaponController);
    // The same by a first-person flag; without an entry for the tag the slot is unchanged.
    static void SetHandsSettingsSlot(int& settingsSlotIndex, int tag, bool firstPerson,
                                     WeaponController& weaponController);

    // ---- Aiming ----------------------------------------------------------------------------
    static bool CanAim(bool isMultiplayerWeapon, const Controller& controller);
    // The holder's run slot gets `animation` and "RunAnimationMultiplier" = `speedMultiplier`.
    static void ReplaceRunAnimation(Controller& controller, const P::AnimationClipAsset* animation,
                                    float speedMultiplier);

    // ---- Placement in the hand ------------------------------------------------------------------
    static void PlaceWeapon(const WeaponInfo& weaponInfo, P::Transform& target);
    // Re-places the hand targets (all of them with `placeAll`) and the weapon in the hand.
    static void SetWeaponPositions(WeaponController& weaponController, bool placeAll, P::Transform* dirObj);
    // First-person weapon sway: the hand targets lag behind the look input,
    // within limits set by the weapon's weight, and settle back on their rest pose.
    static void SmoothWeaponMovement(WeaponController& weaponController);
    // Captures the target's present pose as the sway's rest pose; sets `firstTake`.
    // (Templates on IKHelper::HandsPositions, whose header includes this one;
    // defined for it in weapon_placement.cpp.)
    template <class HandsPositions>
    static void SetHand(HandsPositions& handsPositions, P::Transform& ikHandle, bool& firstTake);
    // One sway step of one hand's target.
    template <class HandsPositions>
    static void CalculateHandPosition(HandsPositions& handsPositions, P::Transform& ikHandle,
                                      WeaponController& weaponController, float rotationLimit, float positionLimit,
                                      float speed);

    // ---- Inventory items -------------------------------------------------------------------------
    // Copies a weapon template into slot `index` of the inventory as a carried item.
    static void InstantiateWeapon(P::SceneObject& weapon, int index, InventoryManager& manager,
                                  Controller& controller);
    static void SetWeaponController(P::SceneObject& instantiatedWeapon, P::SceneObject& original,
                                    InventoryManager& manager, Controller& controller);

    // ---- Bullets ------------------------------------------------------------------------------------
    // Chooses the shot's direction with scatter, casts the ray and fills `raycastHit`;
    // `isHit` tells whether the record holds a collider hit.
    static bool UpdateAttackDirection(WeaponController& script, P::RaycastHitInfo& raycastHit, bool& isHit);
    // Applies one hit (body part, projectile, push, surface marks). A record without a collider applies nothing.
    static void CheckBulletRaycast(const P::RaycastHitInfo& Hit, WeaponController& weaponController);
    // A tracer from the muzzle to a point.
    static void CreateTrail(const P::Transform& AttackPoint, const P::Vec3& DirectionPoint,
                            const P::Ref<P::Material>& TrailMaterial);
    // Turns an object into a flying tracer.
    static void AddTrail(P::SceneObject& Tracer, const P::Vec3& TargetPoint, const P::Ref<P::Material>& Material,
                         float Size);
    static P::Transform* CreateSparks(const Surface& surface, const P::Vec3& position, const P::Quat& rotation,
                                      P::Transform& parent);
    static void CreateHitPoint(const Surface& surface, const P::Vec3& position, const P::Quat& rotation,
                               P::Transform& parent);
    static void CreateBlood(const P::ProjectorDecal& BloodProjector, const P::Vec3& Position, const P::Quat& Rotation,
                            P::Transform& Parent, const std::vector<P::Ref<P::Texture>>& BloodHoles);
    static void MinigunBarrelRotation(WeaponController& weaponController);
    // The damage a character may take from a shooter by their kill rules
    // (`CanKillOthers`: 0 only opponents, 1 everyone, 2 no one; team 2 is none).
    static bool MayHurt(int canKillOthers, int shooterTeam, int targetTeam);

    // ---- Launchers, grenades and melee -------------------------------------------------------------
    // The grenade path line: enabled, the first 2.45 s of flight from
    // `startPoint`, cut where it first touches the environment, fading in;
    // disabled, it fades out and switches off. `weaponController` is only read
    // while enabled.
    static void ShowGrenadeTrajectory(bool enable, const P::Vec3& startPoint, P::LineRenderer& lineRenderer,
                                      WeaponController* weaponController);
    // A random index of `clips`, never `lastIndex` twice in a row when there are
    // two or more; remembered in `lastIndex`. 0 for an empty list.
    static int GetRandomIndex(const std::vector<P::Ref<P::AnimationClipAsset>>& clips, int& lastIndex,
                              P::Random& random);
};

}  // namespace Halvenmark::Fennick::Scripts
