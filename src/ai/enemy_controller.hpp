/*
 * Holds the state of one enemy, from settings and scene references to timers and flags, and
 * declares the steps that work on it. In a fight, Attack() runs once per frame: it moves and turns
 * the enemy, tests range, ammunition and facing, and then hands the shot or blow to the separate
 * EnemyAttack component. The steps pass results to each other through fields rather than return
 * values: movement and cover set canPlayAttackAnimation, RandomMovementBehaviour sets the desired
 * rotation, and the fight reads both. References may be unset, or their objects destroyed between
 * frames, so the fight code tests most of them before use.
 */
#pragma once
// A computer-controlled enemy: perception and alert levels
// (enemy_perception.cpp), behaviour states and movement (enemy_behaviour.cpp,
// enemy_movement.cpp), the fight (enemy_fight.cpp), health and death
// (enemy_health.cpp).

#include "ai/ai_helper.hpp"
#include "ai/movement_behavior.hpp"
#include "platform/animation_scene/animation_controller.hpp"
#include "platform/audio_scene/sound.hpp"
#include "platform/navigation_scene/navigation.hpp"
#include "platform/ui/elements.hpp"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Scripts {

class BodyPartCollider;
class EnemyAttack;
class GameManager;

class EnemyController : public P::Component {
public:
    using EnemyStates = AIHelper::EnemyStates;

    // ---- Perception and settings ------------------------------------------------------
    std::vector<AIHelper::Player> Players;
    // The field has the same name as its class, so the type needs the Scripts:: qualifier; inside
    // this class the bare name means the field.
    P::Ref<Scripts::EnemyAttack> EnemyAttack;
    float DistanceToSee = 30;
    // A percentage of DistanceToSee, so a change to either value moves the attack radius, the
    // firing radius and the strafing distance around the player together.
    float attackDistancePercent = 50;
    float peripheralHorizontalAngle = 60;
    float centralHorizontalAngle = 30;
    float HeightToSee = 20;
    float EnemyHealth = 100;
    float currentSpeed = 0;
    float walkForwardSpeed = 2, runForwardSpeed = 3, runBackwardSpeed = 1, runLateralSpeed = 1;
    float SpeedOffset = 1;
    float headMultiplier = 1, bodyMultiplier = 1, handsMultiplier = 1, legsMultiplier = 1;
    float damageAnimationTimeout = 0;
    float destroyRagdollTime = 10;
    int nextBehaviour = 0, currentBehaviour = 0, lastBehaviour = 0;
    int EnemyTag = 0;
    // Keeps the enemy in the attack state although it neither sees nor hears the player; the
    // change to a search needs all three to be false.
    bool IKnowWherePlayerIs = false;
    bool RootMotionMovement = true;
    // A human enemy plays its attack on a second animator layer as well, and its guns wait until
    // that layer has reached the Attack state.
    bool isHuman = false;
    // Cover is tried first when this is set; without a usable cover point the enemy falls back to
    // ChoosePointOnMap in the same frame.
    bool useCovers = false;
    bool UseStates = true;
    bool UseHealthBar = true;
    bool InSmoke = false;
    // Goes with CoverPoint: true while the enemy has a cover point to run to or stay at. Clearing
    // it makes AttackMovement look for a new one.
    bool setCoverPoint = false;
    bool HasIndex = false;
    bool inGrass = false;
    // Decides what happens inside the attack radius: true makes the enemy strafe between random
    // points, false makes it stop and attack from where it stands.
    bool allSidesMovement = false;

    // ---- Body, objects and assets ------------------------------------------------------
    std::vector<P::Ref<P::Transform>> checkPositions;
    std::vector<P::Ref<P::Transform>> BodyParts = std::vector<P::Ref<P::Transform>>(11);
    // Each refers to a scene object of its own, so it has to be destroyed before the reference is
    // cleared, or the object stays in the scene. Choosing one kind of point removes the other,
    // which keeps two goals from competing for the agent.
    P::Ref<P::Transform> MovementPoint, CoverPoint;
    // The view direction against which the strafing angle is measured; the enemy's own transform
    // stands in when this is unset.
    P::Ref<P::Transform> directionObject;
    P::Ref<P::SceneObject> Weapon, currentCover, ragdoll;
    std::vector<AIHelper::GenericCollider> genericColliders;
    P::Ref<P::SoundSource> FeetAudioSource, AudioSource;
    // Starts with one default entry. SetRandomPoint treats an empty list as a bullet attack, while
    // the attack step does nothing when firstAttack() returns null.
    std::vector<AIHelper::EnemyAttack> Attacks{AIHelper::EnemyAttack{}};
    P::Ref<P::AnimationClipAsset> LeftRotationAnimation, RightRotationAnimation, IdleAnimation, CrouchIdleAnimation,
        WalkAnimation, RunAnimation;
    std::vector<P::Ref<P::AnimationClipAsset>> FindAnimations, DamageAnimations;
    std::array<P::Ref<P::AnimationClipAsset>, 8> AllSidesMovementAnimations;
    P::Ref<P::SoundClip> phrase1, phrase2, phrase3, phrase4, phrase5;
    P::Ref<MovementBehavior> Behaviour;
    EnemyStates State = EnemyStates::Waypoints;
    P::Vec3 currentWaypointPosition{0};
    P::Vec3 currentCoverDirection{0};
    P::Ref<P::SpriteImage> yellowImg, redImg, healthBarValue;
    P::Ref<P::TextureImage> blipRawImage;
    P::Ref<P::Texture> blipMainTexture, blipDeathTexture;
    P::Color blipColor{1, 1, 1, 0};
    std::vector<P::Ref<P::Texture>> BloodHoles = std::vector<P::Ref<P::Texture>>(1);
    P::Ref<P::Canvas> StateCanvas, HealthCanvas;
    P::Ref<P::Material> trailMaterial;
    P::Ref<P::AnimationController> anim;
    P::Ref<P::AnimationControllerAsset> AnimatorController;
    P::Ref<Scripts::GameManager> gameManager;

    // ---- Run-time state ------------------------------------------------------------------
    int currentCheckPointNumber = 0;
    int indexInGameManager = -1;
    float currentDamageAnimationTime = 0;
    float findAfterAttackTimer = 0, seeCheckPointTimeout = 0, findAfterAttackTimeout = 0, randomMovementTimeout = 0;
    float addPointToCheckFunctionCount = 0, addMovePointFunctionCount = 0;
    float reduceTimeout = 0;
    // behindCoverTimeout counts seconds in the present stance, crouched or standing, and
    // timeBehindCover is its limit. ChangeCoverState resets the first and draws the second anew.
    float behindCoverTimeout = 0, timeBehindCover = 0;
    // Seconds since the last attack, counted only while the player is in range. It is compared
    // with RateOfAttack of the attack entry, which is thus an interval in seconds and not a number
    // of shots.
    float rateOfAttack = 0;
    float healthValuePercent = 0;
    float findPlayersTimer = 0;
    float currentWarningValue = 0;
    std::array<std::string, 8> allSidesMovementOverrideAnimations{
        "_EnemyMoveForward",     "_EnemyMoveForwardLeft",  "_EnemyMoveForwardRight", "_EnemyMoveLeft",
        "_EnemyMoveRight",       "_EnemyMoveBackwardLeft", "_EnemyMoveBackwardRight", "_EnemyMoveBackward"};
    bool checkedPoint = false, createPointsForCheck = false, isMovementPause = false, isNextAction = false,
         setRandomMovementPoint = false, agentIsStopped = false, playAttackPhrase = false;
    bool warning = false, attack = false;
    bool canReduceValue = true;
    // True once the enemy has crouched on arrival at its cover point, so that the arrival step is
    // not repeated when it later stands up to shoot.
    bool reachedCoverPoint = false;
    bool playerOnNavMesh = false;
    bool meleeDamage = false;
    bool directVision = false;
    // The gate between movement and attack: while false, Attack() stops before any shot or blow.
    // Crouching and reloading close it; standing up, stopping in range or choosing a new point
    // opens it.
    bool canPlayAttackAnimation = false;
    // The angle in degrees between the enemy's forward direction and the player, measured on the
    // ground plane. It sets the turning speed and replaces the animator's Angle value when there
    // is no animator.
    float desiredRotationAngle = 0;
    P::Quat desiredRotation = P::identityQuat();
    P::Ref<P::PathAgent> agent;
    std::vector<P::Ref<BodyPartCollider>> allBodyColliders;

    // The fields are listed by hand, so a new one has to be added here as well or the macro knows
    // nothing of it. FENNICK_STATE sets apart values such as timers and current targets from the
    // settings. The clip override objects and dead_ are left out on purpose of being plain
    // run-time members.
    FENNICK_FIELDS(FENNICK_STATE(Players), FENNICK_STATE(EnemyAttack), DistanceToSee, attackDistancePercent,
                   peripheralHorizontalAngle, centralHorizontalAngle, HeightToSee, EnemyHealth,
                   FENNICK_STATE(currentSpeed), walkForwardSpeed, runForwardSpeed, runBackwardSpeed, runLateralSpeed,
                   SpeedOffset, headMultiplier, bodyMultiplier, handsMultiplier, legsMultiplier,
                   damageAnimationTimeout, destroyRagdollTime, FENNICK_STATE(nextBehaviour),
                   FENNICK_STATE(currentBehaviour), FENNICK_STATE(lastBehaviour), EnemyTag,
                   FENNICK_STATE(IKnowWherePlayerIs), RootMotionMovement, FENNICK_STATE(isHuman), useCovers,
                   UseStates, UseHealthBar, FENNICK_STATE(InSmoke), FENNICK_STATE(setCoverPoint),
                   FENNICK_STATE(HasIndex), FENNICK_STATE(inGrass), allSidesMovement, FENNICK_STATE(checkPositions),
                   BodyParts, FENNICK_STATE(MovementPoint), FENNICK_STATE(CoverPoint), directionObject, Weapon,
                   FENNICK_STATE(currentCover), ragdoll, genericColliders, FeetAudioSource, AudioSource, Attacks,
                   LeftRotationAnimation, RightRotationAnimation, IdleAnimation, CrouchIdleAnimation, WalkAnimation,
                   RunAnimation, FindAnimations, DamageAnimations, AllSidesMovementAnimations, phrase1, phrase2,
                   phrase3, phrase4, phrase5, Behaviour, FENNICK_STATE(State), FENNICK_STATE(currentWaypointPosition),
                   FENNICK_STATE(currentCoverDirection), yellowImg, redImg, healthBarValue,
                   FENNICK_STATE(blipRawImage), blipMainTexture, blipDeathTexture, blipColor, BloodHoles, StateCanvas,
                   HealthCanvas, trailMaterial, FENNICK_STATE(anim), AnimatorController, FENNICK_STATE(gameManager),
                   FENNICK_STATE(currentCheckPointNumber), FENNICK_STATE(indexInGameManager),
                   FENNICK_STATE(currentDamageAnimationTime), FENNICK_STATE(findAfterAttackTimer),
                   FENNICK_STATE(seeCheckPointTimeout), FENNICK_STATE(findAfterAttackTimeout),
                   FENNICK_STATE(randomMovementTimeout), FENNICK_STATE(addPointToCheckFunctionCount),
                   FENNICK_STATE(addMovePointFunctionCount), FENNICK_STATE(reduceTimeout),
                   FENNICK_STATE(behindCoverTimeout), FENNICK_STATE(timeBehindCover), FENNICK_STATE(rateOfAttack),
                   FENNICK_STATE(healthValuePercent), FENNICK_STATE(findPlayersTimer),
                   FENNICK_STATE(currentWarningValue), allSidesMovementOverrideAnimations,
                   FENNICK_STATE(checkedPoint), FENNICK_STATE(createPointsForCheck), FENNICK_STATE(isMovementPause),
                   FENNICK_STATE(isNextAction), FENNICK_STATE(setRandomMovementPoint), FENNICK_STATE(agentIsStopped),
                   FENNICK_STATE(playAttackPhrase), FENNICK_STATE(warning), FENNICK_STATE(attack),
                   FENNICK_STATE(canReduceValue), FENNICK_STATE(reachedCoverPoint), FENNICK_STATE(playerOnNavMesh),
                   FENNICK_STATE(meleeDamage), FENNICK_STATE(directVision), FENNICK_STATE(canPlayAttackAnimation),
                   FENNICK_STATE(desiredRotationAngle), FENNICK_STATE(desiredRotation), FENNICK_STATE(agent),
                   FENNICK_STATE(allBodyColliders))

    // ---- Run-time machinery (not level data) -----------------------------------------
    std::shared_ptr<P::AnimationOverrideController> newController;
    // Changing an entry here has no effect on the animator until newController->applyOverrides is
    // called with this list.
    P::ClipOverrideList ClipOverrides;

    // ---- Lifecycle ----------------------------------------------------------------------
    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onLateFrame() override;
    void onRootMotion() override;

    // ---- Perception -----------------------------------------------------------------------
    void FindPlayers();
    void CheckArea();
    void CharacterDetection(float time);
    void IncreaseWarningValue(float time);
    void IncreaseAttackValue(float time);
    void reductionValue();
    void ReduceValuesFromWeapon();
    // The player's weapons hurt this enemy: pushes the alert levels up.
    void GetShotFromWeapon(float value);

    // ---- Behaviour states and movement ---------------------------------------------------
    void StartMovement();
    void StopMovement();
    void DisableAllStates();
    void WayPointsMoving();
    void ChoiceNextAction();
    void CalculationNextPointIndex(Helper::NextPointAction currentAction);
    void CheckSomePoints();
    void GenerateCheckPoints();
    void FindAfterAttack();
    void ChoosePointOnMap();
    void MoveToPlayer();
    void SetRandomPoint();
    void RandomMovementBehaviour();
    void AttackMovement();
    // Seconds the chosen search clip lasts (5 without one).
    float PlayFindAnimation();
    // One footstep at a foot contact of the walking clips (an animation event).
    void PlayStepSound(float volume);

    // ---- The fight ---------------------------------------------------------------------------
    // Guns fire only while the enemy faces the player within this many degrees.
    static constexpr float kFacingAngle = 5;
    // Once per frame in the attack state.
    void Attack();
    void AttackProcess();
    void PlayAttackSound();

    // ---- Cover ---------------------------------------------------------------------------------
    void SetCoverPoint();
    void CheckCoverPoint();
    void CoverBehaviour();
    void ChangeCoverState();

    // ---- Health and death ------------------------------------------------------------------------
    void GetDamageInBodyColliders();
    void CheckHealth();
    void PlayDamageAnimation();
    void CreateRagdoll();
    void AddRagdollScripts(P::SceneObject& _ragdoll);

    // ---- Delayed routines ----------------------------------------------------------------------
    P::Routine Think();
    P::Routine ISawSomething();
    P::Routine AttackVision();
    P::Routine MovePause(float time);
    P::Routine StartMovementDelay();

    // ---- Queries shared by the enemy's parts ------------------------------------------------------
    // The tracked player (the first entry), if it is still there.
    AIHelper::Player* player();
    // Callers change ammunition through this pointer, so it must lead to the live entry and not to
    // a copy. It can be null and has to be tested.
    AIHelper::EnemyAttack* firstAttack();
    bool agentOnMesh() const;
    // Sets the agent's destination while it is on the mesh.
    void setDestination(const P::Vec3& point);
    void setAutoRotation(bool on);
    // Plays a voice line (stopping the one that plays), when it is set.
    void PlayPhrase(const P::Ref<P::SoundClip>& phrase);
    // The attack radius and the firing radius.
    float attackRadius() const { return DistanceToSee * attackDistancePercent / 100; }
    // Adds ten percentage points, not a tenth of the radius. With the defaults the attack radius
    // is 30 * 50 / 100 = 15 and this one is 30 * 60 / 100 = 18, so a gun can go on firing while
    // the enemy closes the last three units.
    float firingRadius() const { return DistanceToSee * (attackDistancePercent + 10) / 100; }
    bool isMelee() const;
    bool dead() const { return dead_; }
    // Yields null for an unset clip, which callers use to choose their fallback. The shared
    // pointer keeps the clip alive while they read its events and loop flag.
    std::shared_ptr<const P::Clip> clipOf(const P::Ref<P::AnimationClipAsset>& clip);

private:
    void applyClip(const char* slot, const P::Ref<P::AnimationClipAsset>& clip);
    // The upper body's attack state from its start, unless its clip loops.
    void replayHandsAttack();
    void updateIndicators();
    void destroyCheckPoints();
    // Drops the point and both cover flags together, so that they cannot disagree about whether
    // the enemy has a cover.
    void giveUpCover();
    void clearFightState();
    void releaseAgent();
    // The animation and rotation side of starting to move.
    void resumeMovement();
    bool dead_ = false;
};

}  // namespace Halvenmark::Fennick::Scripts
