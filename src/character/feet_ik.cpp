// Foot placement: a ray under each foot once per physics step, and in the
// inverse-kinematics pass of the body layer the animated foot goals raised
// (or lowered) onto the ground found, with a weight that fades out in the air.

#include "character/ik_helper.hpp"

#include "ai/enemy_controller.hpp"
#include "character/controller.hpp"
#include "weapons/weapon_controller.hpp"

#include <array>
#include <string_view>

namespace Halvenmark::Fennick::Scripts {

namespace {

using CameraType = CharacterHelper::CameraType;

constexpr int kBodyLayer = 0;
constexpr float kFadeRate = 5;  // the feet weight's lerp factor per second
constexpr float kFadedOut = 0.1f;
constexpr float kFadedIn = 0.9f;

// Body-layer states in which a jumping character's feet let go of the ground.
constexpr std::array<std::string_view, 6> kAirborneStates = {"Jumple_Idle",  "Jump_Movemement_L",   "Falling Loop",
                                                             "Jump_Land_Hard", "Jump_Land_Walk Loop", "Start Falling"};

// One foot's share of the record and its bone and goal.
struct Foot {
    P::HumanBone bone;
    P::LimbGoal goal;
    const char* curve;  // the animation float that weighs the foot's rotation
    P::Vec3& probe;
    P::Vec3& ground;
    P::Quat& rotation;
    float& offset;
};

// The two feet of a character's record.
struct Feet {
    Foot right, left;
    explicit Feet(IKHelper::FeetIKVariables& v)
        : right{P::HumanBone::RightFoot, P::LimbGoal::RightFoot, "RightFoot", v.RightFootPosition,
                v.RightFootIKPosition, v.RightFootIKRotation, v.LastRightFootPosition},
          left{P::HumanBone::LeftFoot, P::LimbGoal::LeftFoot, "LeftFoot", v.LeftFootPosition, v.LeftFootIKPosition,
               v.LeftFootIKRotation, v.LastLeftFootPosition} {}
    Foot* operator[](const std::string& type) {
        return type == "right" ? &right : type == "left" ? &left : nullptr;
    }
};

// Characters, their weapons and enemies are no ground to stand on.
bool isBody(P::Collider& collider) {
    const P::SceneObject& root = collider.transform().root().object();
    return root.getComponent<Controller>() || root.getComponent<WeaponController>() ||
           root.getComponent<EnemyController>();
}

}  // namespace

// ---- Probes, once per physics step ----------------------------------------------------------------

void IKHelper::AdjustFeetTarget(Controller& controller, const std::string& type) {
    Feet feet(controller.IKVariables);
    Foot* foot = feet[type];
    P::AnimationController* anim = controller.anim.get();
    if (!foot || !anim) return;
    const P::Transform* bone = anim->boneTransform(foot->bone);
    if (!bone) return;
    foot->probe = bone->position();
    foot->probe.y = controller.transform().position().y + controller.IKVariables.heightFromGroundRaycast;
}

void IKHelper::FeetPositionSolver(Controller& controller, const std::string& type) {
    Feet feet(controller.IKVariables);
    Foot* foot = feet[type];
    P::Scene* scene = controller.scene();
    if (!foot || !scene) return;
    const FeetIKVariables& v = controller.IKVariables;
    P::RaycastHitInfo hit;
    // Trigger volumes (grass, pickups, exits, fire) are nothing to stand on.
    if (!P::Physics::raycast(*scene, foot->probe, -P::kUp, hit, v.raycastDownDistance + v.heightFromGroundRaycast,
                             Helper::layerMask(), P::QueryTriggers::Ignore)) {
        foot->ground = P::Vec3(0);
        return;
    }
    if (hit.collider && isBody(*hit.collider)) return;
    foot->ground = P::Vec3(foot->probe.x, hit.point.y + v.pelvisOffset, foot->probe.z);
    foot->rotation = P::fromToRotation(P::kUp, hit.normal) * controller.transform().rotation();
}

// ---- Goals, in the inverse-kinematics pass -------------------------------------------------------

void IKHelper::MoveFeetToIkPoint(Controller& controller, const std::string& type) {
    Feet feet(controller.IKVariables);
    Foot* foot = feet[type];
    P::AnimationController* anim = controller.anim.get();
    if (!foot || !anim || !anim->ikRequest()) return;
    anim->setIKPositionWeight(foot->goal, controller.SmoothIKSwitch);
    anim->setIKRotationWeight(foot->goal, anim->getFloat(foot->curve));
    if (foot->ground == P::Vec3(0)) return;  // the animated goal stays
    const P::Transform& t = controller.transform();
    foot->offset = P::lerp(foot->offset, t.inverseTransformPoint(foot->ground).y,
                           controller.IKVariables.feetToIKPositionSpeed);
    P::Vec3 local = t.inverseTransformPoint(anim->getIKPosition(foot->goal));
    local.y += foot->offset;
    anim->setIKPosition(foot->goal, t.transformPoint(local));
    anim->setIKRotation(foot->goal, foot->rotation);
}

// ---- The character's hooks ---------------------------------------------------------------------------

void Controller::onPhysicsStep() {
    if (isCharacterInLobby) return;
    IKHelper::AdjustFeetTarget(*this, "right");
    IKHelper::AdjustFeetTarget(*this, "left");
    IKHelper::FeetPositionSolver(*this, "right");
    IKHelper::FeetPositionSolver(*this, "left");
}

void Controller::onInverseKinematics(int layer) {
    if (isCharacterInLobby || !anim) return;
    IKVariables.LastPelvisPosition = anim->bodyPosition().y;
    if (layer != kBodyLayer) return;
    if (!isMultiplayerCharacter) {
        const float dt = time().deltaTime;
        if (TypeOfCamera == CameraType::FirstPerson) {
            if (!isJump) SmoothIKSwitch = 1;
        } else {
            bool airborne = false;
            if (isJump)
                for (std::string_view state : kAirborneStates) airborne = airborne || anim->isPlaying(kBodyLayer, state);
            if (airborne) SmoothIKSwitch = SmoothIKSwitch > kFadedOut ? P::lerp(SmoothIKSwitch, 0.0f, dt * kFadeRate) : 0;
            else SmoothIKSwitch = SmoothIKSwitch < kFadedIn ? P::lerp(SmoothIKSwitch, 1.0f, dt * kFadeRate) : 1;
        }
    }
    IKHelper::MoveFeetToIkPoint(*this, "right");
    IKHelper::MoveFeetToIkPoint(*this, "left");
}

}  // namespace Halvenmark::Fennick::Scripts
