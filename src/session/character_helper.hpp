#pragma once
// Character records: speeds, camera settings and offsets, body bones,
// inventory items and slots, and the spawn-position helper.

#include "platform/audio_scene/sound.hpp"
#include "platform/engine.hpp"
#include "session/helper.hpp"
#include "weapons/weapons_helper.hpp"

#include <array>
#include <vector>

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class SpawnZone;
class Controller;
class InventoryManager;
class Surface;

class CharacterHelper {
public:
    // ---- Enumerations -------------------------------------------------------------
    FENNICK_NESTED_ENUM(CameraType, ThirdPerson, FirstPerson, TopDown)
    FENNICK_NESTED_ENUM(MovementType, Standard, AllDirections)

    // ---- Movement speeds of one view mode (world units per second) ------------------
    struct Speeds {
        float NormForwardSpeed = 4;
        float NormBackwardSpeed = 3;
        float NormLateralSpeed = 3;
        float RunForwardSpeed = 8;
        float RunBackwardSpeed = 6;
        float RunLateralSpeed = 6;
        float CrouchForwardSpeed = 2;
        float CrouchBackwardSpeed = 1.5f;
        float CrouchLateralSpeed = 1.5f;
        float JumpSpeed = 50;
        float JumpHeight = 2;
        FENNICK_FIELDS(NormForwardSpeed, NormBackwardSpeed, NormLateralSpeed, RunForwardSpeed, RunBackwardSpeed,
                       RunLateralSpeed, CrouchForwardSpeed, CrouchBackwardSpeed, CrouchLateralSpeed, JumpSpeed,
                       JumpHeight)
    };

    // ---- Camera settings of a character ---------------------------------------------
    struct CameraParameters {
        float tpAimDepth = 40;
        float fpAimDepth = 40;
        float tpXMouseSensitivity = 5;
        float tpYMouseSensitivity = 5;
        float tpAimXMouseSensitivity = 2;
        float tpAimYMouseSensitivity = 2;
        float tpXLimitMin = -40;
        float tpXLimitMax = 80;
        float tpSmoothX = 0.05f;
        float tpSmoothY = 0.1f;
        float tdSmoothX = 0.1f;
        float fpAimXMouseSensitivity = 1;
        float fpAimYMouseSensitivity = 1;
        float fpXMouseSensitivity = 2;
        float fpYMouseSensitivity = 2;
        float fpXSmooth = 3;
        float fpYSmooth = 3;
        float fpXLimitMin = -80;
        float fpXLimitMax = 80;
        float bobbingAmplitude = 1;
        float bobbingDuration = 1;
        float tdXLimitMin = -30;
        float tdXLimitMax = 40;
        float tdXMouseSensitivity = 5;
        bool activeFP = true;
        bool activeTP = true;
        bool activeTD = true;
        bool lockCamera = false;
        bool lookAtCursor = false;
        bool alwaysTDAim = true;
        bool alwaysTPAim = false;
        P::Ref<P::Sprite> CursorImage;
        Helper::RotationAxes bobbingRotationAxis = Helper::RotationAxes::Z;
        FENNICK_FIELDS(tpAimDepth, fpAimDepth, tpXMouseSensitivity, tpYMouseSensitivity, tpAimXMouseSensitivity,
                       tpAimYMouseSensitivity, tpXLimitMin, tpXLimitMax, tpSmoothX, tpSmoothY, tdSmoothX,
                       fpAimXMouseSensitivity, fpAimYMouseSensitivity, fpXMouseSensitivity, fpYMouseSensitivity,
                       fpXSmooth, fpYSmooth, fpXLimitMin, fpXLimitMax, bobbingAmplitude, bobbingDuration, tdXLimitMin,
                       tdXLimitMax, tdXMouseSensitivity, activeFP, activeTP, activeTD, lockCamera, lookAtCursor,
                       alwaysTDAim, alwaysTPAim, CursorImage, bobbingRotationAxis)
    };

    // ---- Camera rig offsets -----------------------------------------------------------
    struct CameraOffset {
        float tpCameraOffsetX = 0, tpCameraOffsetY = 0;
        float normCameraOffsetX = 0, normCameraOffsetY = 0;
        float normDistance = 0;
        float aimCameraOffsetX = 0, aimCameraOffsetY = 0;
        float aimDistance = 0;
        float tdCameraOffsetX = 0, tdCameraOffsetY = 0;
        float tdLockCameraOffsetX = 0, tdLockCameraOffsetY = 0;
        float tdLockCameraAngle = 90;
        P::Vec3 cameraObjPos{0};
        P::Vec3 cameraObjRot{0};
        float TDLockCameraDistance = 0;
        float TD_Distance = 0;
        float Distance = 0;
        float TopDownAngle = 80;
        FENNICK_FIELDS(tpCameraOffsetX, tpCameraOffsetY, normCameraOffsetX, normCameraOffsetY, normDistance,
                       aimCameraOffsetX, aimCameraOffsetY, aimDistance, tdCameraOffsetX, tdCameraOffsetY,
                       tdLockCameraOffsetX, tdLockCameraOffsetY, tdLockCameraAngle, cameraObjPos, cameraObjRot,
                       TDLockCameraDistance, TD_Distance, Distance, TopDownAngle)

        // Copies all nineteen values (authoring tools).
        void Clone(const CameraOffset& cloneFrom) { *this = cloneFrom; }
    };

    // ---- Upper-body offsets -----------------------------------------------------------
    struct CharacterOffset {
        P::Vec3 directionObjRotation{0};
        P::Vec3 handsDirectionObjRotation{0};
        float xRotationOffset = 0, yRotationOffset = 0, zRotationOffset = 0;
        float CharacterHeight = -0.51f;
        P::Vec3 SaveTime{0};
        P::Vec3 SaveDate{0};
        bool HasTime = false;
        FENNICK_FIELDS(directionObjRotation, handsDirectionObjRotation, xRotationOffset, yRotationOffset,
                       zRotationOffset, CharacterHeight, SaveTime, SaveDate, HasTime)

        void Clone(const CharacterOffset& cloneFrom) { *this = cloneFrom; }
    };

    // ---- Body bones -------------------------------------------------------------------
    struct BodyObjects {
        P::Ref<P::Transform> RightHand, LeftHand, TopBody, Head, Hips, Chest;
        FENNICK_FIELDS(RightHand, LeftHand, TopBody, Head, Hips, Chest)
    };

    // ---- Inventory ----------------------------------------------------------------------
    struct Kit {
        int AddedValue = 0;
        P::Ref<P::Texture> Image;
        std::string PickUpId;
        std::string ammoType;
        FENNICK_FIELDS(AddedValue, Image, PickUpId, ammoType)
    };

    struct Weapon {
        P::Ref<P::SceneObject> weapon;
        bool fistAttack = false;
        std::vector<Kit> WeaponAmmoKits;
        FENNICK_FIELDS(weapon, fistAttack, WeaponAmmoKits)
    };

    struct InventorySlot {
        int currentWeaponInSlot = 0;
        std::vector<WeaponsHelper::WeaponSlotInInventory> weaponSlotInInspector{WeaponsHelper::WeaponSlotInInventory{}};
        std::vector<Weapon> weaponSlotInGame;
        FENNICK_FIELDS(FENNICK_STATE(currentWeaponInSlot), weaponSlotInInspector, FENNICK_STATE(weaponSlotInGame))
    };

    // ---- Operations -----------------------------------------------------------------------
    // `i` when item `i` of the slot is usable, else -1.
    static int CheckWeapon(const std::array<InventorySlot, 8>& slots, int currentSlot, int i);
    // The first usable item from `currentWeaponIndex` up (plus) or down, or -1.
    static int FindWeapon(const std::array<InventorySlot, 8>& slots, int currentSlot, int currentWeaponIndex, bool plus);
    // One footstep clip of the surface on `source`: from its character sets
    // for type "character", else its enemy sets, the set chosen by `tagIndex`;
    // the volume is kept within 0..1.
    static void PlayStepSound(Surface* surface, P::SoundSource* source, int tagIndex, float volume,
                              const std::string& type);
    // A random grounded point in the zone.
    static P::Vec3 SpawnPosition(const SpawnZone& zone);
    // A hit marker on `controller`'s display for damage from `targetPosition`
    // (`enemy`, the attacker, may be none: explosions).
    static void CreateHitMarker(Controller& controller, P::Transform* enemy, const P::Vec3& targetPosition);
    // Wires the inventory wheel's buttons to the inventory and captures their
    // normal looks; makes the inventory's scope image (first enabling).
    static void SetInventoryUI(Controller& controller, InventoryManager& inventoryManager);
};

}  // namespace Halvenmark::Fennick::Scripts
