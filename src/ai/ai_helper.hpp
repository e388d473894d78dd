#pragma once
// AI records and stateless operations: behaviour states and attack kinds,
// one enemy attack, what an enemy knows of a player, free hit volumes; the
// sight and obstacle tests, search-point helpers and strafing parameters.

#include "ai/movement_behavior.hpp"
#include "platform/animation_scene/animation_assets.hpp"
#include "platform/animation_scene/animation_controller.hpp"
#include "platform/audio_scene/sound.hpp"
#include "platform/physics_scene/colliders.hpp"
#include "session/helper.hpp"

#include <string>
#include <vector>

namespace Halvenmark::Fennick::Scripts {

class Controller;
class EnemyController;

class AIHelper {
public:
    // ---- Enumerations -------------------------------------------------------------
    FENNICK_NESTED_ENUM(EnemyStates, Waypoints, Warning, Attack, Cover, FindAfterAttack)
    FENNICK_NESTED_ENUM(AttackTypes, Bullets, Rockets, Fire, Melee)

    // ---- Records ----------------------------------------------------------------------
    // One attack of an enemy; only an enemy's first attack is used.
    struct EnemyAttack {
        AttackTypes AttackType = AttackTypes::Bullets;
        int Damage = 5;
        float Scatter = 1;
        float RateOfAttack = 0.5f;
        float InventoryAmmo = 20;
        float CurrentAmmo = 20;
        P::Ref<P::SceneObject> Rocket, Fire, MuzzleFlash, Explosion;
        std::vector<P::Ref<P::Transform>> AttackSpawnPoints;
        P::Ref<P::SoundClip> AttackAudio;
        std::vector<P::Ref<P::AnimationClipAsset>> MeleeAttackAnimations;
        P::Ref<P::AnimationClipAsset> HandsAttackAnimation, HandsIdleAnimation, HandsReloadAnimation;
        std::vector<P::Ref<P::BoxCollider>> DamageColliders;
        bool UseReload = false;
        FENNICK_FIELDS(AttackType, Damage, Scatter, RateOfAttack, InventoryAmmo, CurrentAmmo, Rocket, Fire,
                       MuzzleFlash, Explosion, AttackSpawnPoints, AttackAudio, MeleeAttackAnimations,
                       HandsAttackAnimation, HandsIdleAnimation, HandsReloadAnimation, DamageColliders, UseReload)
    };

    // What one enemy knows of one player.
    struct Player {
        P::Ref<P::SceneObject> player;
        P::Ref<Scripts::Controller> controller;
        bool HearPlayer = false;
        bool SeePlayer = false;
        float warningValue = 0;
        float attackValue = 0;
        float distanceBetween = 0;
        bool seePlayersHead = false, seePlayersHips = false;
        bool isObstacle = false;
        FENNICK_FIELDS(player, controller, HearPlayer, SeePlayer, warningValue, attackValue, distanceBetween,
                       seePlayersHead, seePlayersHips, isObstacle)
    };

    // A hit volume of a non-humanoid enemy.
    struct GenericCollider {
        std::string name;
        P::Ref<P::Collider> collider;
        float damageMultiplier = 1;
        FENNICK_FIELDS(name, collider, damageMultiplier)
    };

    // ---- Perception ---------------------------------------------------------------------
    // Whether `targetPoint` is seen from `currentPoint` (the eyes) within the
    // peripheral cone and the vertical window; sets `directVision` when it is
    // also inside the central cone. A sight distance of 0 or less sees nothing.
    static bool CheckRaycast(const P::Transform& targetPoint, const P::Transform& currentPoint,
                             float peripheralAngleToSee, float directAngleToSee, float heightToSee,
                             float distanceToSee, bool attack, bool inGrass, bool& directVision, bool& isObstacle);
    // Whether something hides `targetPoint` from `currentPoint`: characters,
    // enemies and covers never do; grass does when `considerGrass` is set.
    static bool IsObstacle(const P::Transform& targetPoint, const P::Transform& currentPoint, bool considerGrass,
                           bool& isObstacle);

    // ---- Search points ------------------------------------------------------------------
    // A bare "Point to check" object at `position` (`type` is not used).
    static P::Transform* CreatePointToCheck(P::Scene& scene, const P::Vec3& position, const std::string& type);
    // A point `distance` along `direction` from `position` that lies on the
    // navigation mesh, trying up to three times in all (`functionCount`
    // counts the attempts); none when every attempt misses.
    static P::Transform* GeneratePointOnNavMesh(P::Scene& scene, const P::Vec3& position, P::Vec3 direction,
                                                float distance, float& functionCount, bool randomNextDirection);
    // The waypoint nearest to `myPosition` other than `nextBehaviour` and
    // `lastBehaviour`; 0 when none qualifies.
    static int GetNearestPoint(const std::vector<MovementBehavior::Behavior>& points, const P::Vec3& myPosition,
                               int nextBehaviour, int lastBehaviour);

    // ---- Strafing parameters --------------------------------------------------------------
    static void SetAnimsAxes(P::AnimationController& anim, float horizontalValue, float verticalValue, float dt);
    // Chooses one of the eight direction bools (and its axes) for the angle
    // between the view and the movement.
    static void AllSidesMovement(float angle, P::AnimationController& anim, float dt);
    static void NullDirectionAnimations(P::AnimationController& anim);
    // The navigation speed without root motion, by the direction of movement.
    static void GetCurrentSpeed(EnemyController& controller);

    // ---- Cover ---------------------------------------------------------------------------------
    // A new cover point between the enemy and the player, or none.
    static P::Transform* GetCoverPoint(EnemyController& script);
    static P::SceneObject* FindClosestObject(const std::vector<P::SceneObject*>& objects, EnemyController& script);
};

}  // namespace Halvenmark::Fennick::Scripts
