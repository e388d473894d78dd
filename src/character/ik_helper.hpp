#pragma once
// The character's inverse kinematics. Feet (feet_ik.cpp): once per physics
// step a ray under each foot finds the ground, and the character's
// inverse-kinematics pass lifts the animated foot goals onto it. Hands: the
// weapon's hand targets glide between the authored stances (normal, aiming,
// crouching, wall-blocked), are placed at once when a weapon is set up, and
// report when they have arrived; the inventory's inverse-kinematics pass then
// pins the hands, elbows and fingers to them (Helper::HandsIK,
// Helper::FingersRotate).
//
// Stance positions and rotations are local to the holder's TopBody bone.

#include "platform/animation_scene/animation_controller.hpp"
#include "weapons/weapons_helper.hpp"

#include <string>

namespace Halvenmark::Fennick::Scripts {

class Controller;
class WeaponController;

class IKHelper {
public:
    // ---- Records ------------------------------------------------------------------------
    // Foot placement of one character: the ground found under each foot and
    // the smoothed height offsets of the foot goals (run-time state), and the
    // probe and smoothing settings.
    struct FeetIKVariables {
        P::Quat RightFootIKRotation = P::identityQuat(), LeftFootIKRotation = P::identityQuat();
        P::Vec3 RightFootPosition{0}, LeftFootPosition{0};      // probe starts
        P::Vec3 LeftFootIKPosition{0}, RightFootIKPosition{0};  // ground points; zero: no ground
        float LastRightFootPosition = 0, LastLeftFootPosition = 0;
        float LastPelvisPosition = 0;
        float feetToIKPositionSpeed = 0.5f;  // smoothing factor per pass
        float heightFromGroundRaycast = 1.15f;
        float raycastDownDistance = 1.5f;
        float pelvisOffset = 0;
        FENNICK_FIELDS(FENNICK_STATE(RightFootIKRotation), FENNICK_STATE(LeftFootIKRotation),
                       FENNICK_STATE(RightFootPosition), FENNICK_STATE(LeftFootPosition),
                       FENNICK_STATE(LeftFootIKPosition), FENNICK_STATE(RightFootIKPosition),
                       FENNICK_STATE(LastRightFootPosition), FENNICK_STATE(LastLeftFootPosition),
                       FENNICK_STATE(LastPelvisPosition), feetToIKPositionSpeed, heightFromGroundRaycast,
                       raycastDownDistance, pelvisOffset)
    };

    // The stance the authoring tools show.
    FENNICK_NESTED_ENUM(IkDebugMode, Norm, Aim, Wall, Crouch)

    // Weapon sway state of one hand (y/z positions, x/y Euler angles).
    struct HandsPositions {
        P::Vec2 startHandPosition{0}, startHandRotation{0}, desiredHandPosition{0}, desiredHandRotation{0},
            currentHandPosition{0}, currentHandRotation{0};
        FENNICK_FIELDS(startHandPosition, startHandRotation, desiredHandPosition, desiredHandRotation,
                       currentHandPosition, currentHandRotation)
    };

    // ---- Feet (`type` is "right" or "left"; anything else does nothing) -------------------------
    // Once per physics step, right adjust, left adjust, right solve, left solve:
    // the probe start above the foot bone, then the ground under it.
    static void AdjustFeetTarget(Controller& controller, const std::string& type);
    static void FeetPositionSolver(Controller& controller, const std::string& type);
    // Inside the inverse-kinematics pass: the foot goal raised by the smoothed
    // height of the ground under it, turned to the ground's slope.
    static void MoveFeetToIkPoint(Controller& controller, const std::string& type);

    // ---- Stance transitions (once per frame, from the weapon) ---------------------------------
    // Runs at most one of the aim, wall and crouch transitions.
    static void ManageHandsPositions(WeaponController& weaponController);
    static void SetAimPostion(WeaponController& weaponController);
    static void SetWallPosition(WeaponController& weaponController);
    static void SetCrouchPosition(WeaponController& weaponController);

    // One step of a transition: positions and Euler rotations local to the
    // targets' parent. `type` is "aim", "wall" or "crouch"; instant mode
    // (`tpsMode` with "aim" or "crouch") puts the targets in place and ends
    // after one second.
    static void MovingIKObject(P::Transform& RightObj, P::Transform* LeftObj, const P::Vec3& LeftTargetPos,
                               const P::Vec3& LeftTargetRot, const P::Vec3& RightTargetPos,
                               const P::Vec3& RightTargetRot, bool& endTransition, bool leftHand, bool& tpsMode,
                               float speed, const std::string& type, float& timer);

    // One direct glide of the targets toward a stance, under the holder's TopBody.
    static void ChangeIKPosition(const P::Vec3& leftPosition, const P::Vec3& rightPosition,
                                 const P::Vec3& leftRotation, const P::Vec3& rightRotation,
                                 WeaponController& weaponController);
    static void SmoothPositionChange(P::Transform& obj, const P::Vec3& targetPosition, const P::Vec3& targetRotation,
                                     P::Transform* parent);

    // ---- Placement at once (weapon set-up) ----------------------------------------------------------
    static void PlaceAllIKObjects(WeaponController& script, const WeaponsHelper::WeaponInfo& weaponInfo,
                                  bool placeAll, P::Transform* dirObj);
    // Zero position and rotation: at the hand bone `parent2`, kept there under
    // `parent`, facing along `dirObj` ("right" or "left" picks the up side).
    static void PlaceIKObject(P::Transform& obj, const P::Vec3& pos, const P::Vec3& rot, P::Transform* parent,
                              P::Transform* parent2, P::Transform* dirObj, const std::string& side);
    static void PlaceIKObject(P::Transform& obj, const P::Vec3& pos, const P::Vec3& rot, P::Transform* parent);

    // Both elbow hints toward the elbow targets with `weight` (inside the inverse-kinematics pass).
    static void ElbowHints(P::AnimationController& anim, const WeaponsHelper::IKObjects& targets, float weight);

    // ---- Which stances a settings slot has ---------------------------------------------------------
    static void CheckIK(bool& CanUseElbowIK, bool& CanUseIK, bool& CanUseAimIK, bool& CanUseWallIK,
                        bool& CanUseCrouchIK, const WeaponsHelper::WeaponInfo& weaponInfo);
    // Any of the vectors is non-zero.
    static bool CheckIKPosition(const P::Vec3& position1, const P::Vec3& position2, const P::Vec3& rotation1,
                                const P::Vec3& rotation2);
    static bool CheckIKPosition(const P::Vec3& position1, const P::Vec3& position2);
};

// ---- Finger poses ---------------------------------------------------------------------------

template <class WeaponInfo>
void Helper::FingersRotate(const WeaponInfo* weaponInfo, P::AnimationController& anim, const std::string& type) {
    static const char* const kAxes[] = {"X", "Y", "Z"};
    if (type == "Weapon" && weaponInfo) {
        const WeaponInfo& w = *weaponInfo;
        RotateFingersByAxis("X", w.FingersLeftX, w.FingersRightX, w.ThumbLeftX, w.ThumbRightX, anim, "Weapon");
        RotateFingersByAxis("Y", w.FingersLeftY, w.FingersRightY, w.ThumbLeftY, w.ThumbRightY, anim, "Weapon");
        RotateFingersByAxis("Z", w.FingersLeftZ, w.FingersRightZ, w.ThumbLeftZ, w.ThumbRightZ, anim, "Weapon");
    } else if (type == "Grenade" && weaponInfo) {
        const WeaponInfo& w = *weaponInfo;
        RotateFingersByAxis("X", w.FingersLeftX, 0, w.ThumbLeftX, 0, anim, "Grenade");
        RotateFingersByAxis("Y", w.FingersLeftY, 0, w.ThumbLeftY, 0, anim, "Grenade");
        RotateFingersByAxis("Z", w.FingersLeftZ, 0, w.ThumbLeftZ, 0, anim, "Grenade");
    } else {
        for (const char* axis : kAxes) RotateFingersByAxis(axis, 0, 0, 0, 0, anim, "Reload");
    }
}

}  // namespace Halvenmark::Fennick::Scripts
