// The enemy's behaviour states outside the fight: patrol, the warning search
// and the search after losing the player, with the movement operations and
// routines they share, the voice lines and footsteps.

#include "ai/enemy_controller.hpp"

#include "character/controller.hpp"
#include "character/surface.hpp"
#include "platform/layers.hpp"
#include "platform/physics_scene/physics.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {

using NextPointAction = Helper::NextPointAction;

// Null stands for each way a waypoint can be missing: no path, an index outside the list, or an
// entry without an object. Callers test the result instead of checking bounds themselves.
const P::SceneObject* waypointObject(const MovementBehavior* path, int index) {
    if (!path || index < 0 || index >= static_cast<int>(path->points.size())) return nullptr;
    return path->points[static_cast<std::size_t>(index)].point.get();
}

// Built on first use and kept. The tilde inverts the named layers, so the footstep ray passes
// through characters, enemies, grass, noise volumes and smoke to reach the ground.
int stepMask() {
    static const int mask =
        ~static_cast<int>(P::layerMask({"Enemy", "Grass", "Character", "Head", "Noise Collider", "Smoke"}));
    return mask;
}

}  // namespace

// ---- Starting and stopping -----------------------------------------------------------------

void EnemyController::resumeMovement() {
    // The fight poses are cleared before Move is set, so none of them competes with the walk.
    // agentIsStopped is left to the callers, which clear it under different conditions.
    if (anim) {
        anim->setBool("Attack", false);
        anim->setBool("Crouch", false);
        anim->setBool("AllSidesMovement", false);
        anim->setBool("Move", true);
    }
    canPlayAttackAnimation = false;
    setAutoRotation(true);
}

// The flag is only a request: releaseAgent passes it to the agent once per frame. Off the
// navigation mesh it keeps its old value here, whereas StartMovementDelay clears it regardless.
void EnemyController::StartMovement() {
    resumeMovement();
    if (agentOnMesh()) agentIsStopped = false;
}

void EnemyController::StopMovement() {
    if (agentOnMesh()) agentIsStopped = true;
    setAutoRotation(false);
    if (anim) {
        anim->setBool("Move", false);
        anim->setBool("Run", false);
    }
    // The wait time comes from currentBehaviour, the waypoint just reached; nextBehaviour has
    // already moved on by then. A stop without isMovementPause starts no timer, so nothing here
    // sets the enemy walking again.
    if (isMovementPause && State == EnemyStates::Waypoints && Behaviour &&
        currentBehaviour < static_cast<int>(Behaviour->points.size()))
        startRoutine("MovePause",
                     MovePause(Behaviour->points[static_cast<std::size_t>(currentBehaviour)].waitTime));
}

// Think starts this after choosing the next destination, so the enemy normally stands one more
// second before it sets off.
P::Routine EnemyController::StartMovementDelay() {
    co_await P::WaitSeconds{1};
    resumeMovement();
    agentIsStopped = false;
}

// Drops a search or fight and forgets the player. The early return leaves a patrolling enemy
// undisturbed: no phrase is spoken and a running waypoint pause is not cut short.
void EnemyController::DisableAllStates() {
    if (State == EnemyStates::Waypoints) return;
    State = EnemyStates::Waypoints;
    PlayPhrase(phrase5);
    if (AIHelper::Player* p = player()) {
        p->SeePlayer = p->HearPlayer = false;
        p->warningValue = p->attackValue = 0;
    }
    warning = attack = false;
    IKnowWherePlayerIs = false;
    if (anim) anim->setBool("Run", false);
    // Routines stop before the points go, so no suspended Think or ISawSomething wakes up to a
    // list that was emptied under it. Clearing createPointsForCheck makes the next search build
    // its own points.
    stopAllRoutines();
    destroyCheckPoints();
    createPointsForCheck = checkedPoint = false;
    if (anim) anim->setBool("Find", false);
    // Without a patrol the enemy stands where it is.
    if (HasIndex && waypointObject(Behaviour.get(), 0)) {
        setDestination(currentWaypointPosition);
        StartMovement();
    } else {
        // State is already Waypoints here, so a pause flag left set would make StopMovement start
        // MovePause, and that routine would set Move again after the wait.
        isMovementPause = false;
        StopMovement();
    }
}

// ---- Patrol -----------------------------------------------------------------------------------

void EnemyController::WayPointsMoving() {
    MovementBehavior* path = Behaviour.get();
    if (!waypointObject(path, 0)) return;
    if (!HasIndex) {
        currentWaypointPosition = path->points[0].point->transform().position();
        HasIndex = true;
    }
    // Arrival means within 2 units. isNextAction latches it, so one arrival makes one choice
    // however many frames the enemy spends inside the radius; being farther than 2 from the
    // current target arms it again.
    if (glm::distance(transform().position(), currentWaypointPosition) <= 2) {
        if (!isNextAction) {
            // The order matters: each index takes its neighbour's value before that one changes.
            // With four NextPoint waypoints, last 0, current 1, next 2 becomes last 1, current 2,
            // and ChoiceNextAction then makes next 3.
            lastBehaviour = currentBehaviour;
            currentBehaviour = nextBehaviour;
            ChoiceNextAction();
            isNextAction = true;
        }
    } else {
        // During a pause the destination is not refreshed; MovePause sets it when the wait ends.
        if (!isMovementPause) setDestination(currentWaypointPosition);
        isNextAction = false;
    }
}

// Changes nextBehaviour in place, which on arrival still equals the waypoint just reached.
// Behaviour must be set and hold at least one waypoint; ChoiceNextAction's bounds test ensures
// both.
void EnemyController::CalculationNextPointIndex(NextPointAction currentAction) {
    const int count = static_cast<int>(Behaviour->points.size());
    switch (currentAction) {
        case NextPointAction::NextPoint: nextBehaviour = nextBehaviour + 1 >= count ? 0 : nextBehaviour + 1; break;
        case NextPointAction::RandomPoint: nextBehaviour = random().range(0, count); break;
        case NextPointAction::ClosestPoint:
            nextBehaviour =
                AIHelper::GetNearestPoint(Behaviour->points, transform().position(), nextBehaviour, lastBehaviour);
            break;
        case NextPointAction::Stop: break;
    }
    // Only a Stop waypoint keeps the enemy where it is: a pick of the waypoint
    // just reached (a random draw, the closest-point fallback) moves on instead.
    if (count > 1 && nextBehaviour == currentBehaviour) {
        if (currentAction == NextPointAction::RandomPoint) {
            // Drawing from one value fewer and stepping over the current index excludes it without
            // a retry loop. With 4 waypoints and current 1, a draw of 0, 1 or 2 becomes 0, 2 or 3.
            nextBehaviour = random().range(0, count - 1);
            if (nextBehaviour >= currentBehaviour) ++nextBehaviour;
        } else {
            // With two waypoints, an enemy back at 0 has next 0 and last 1, so GetNearestPoint has
            // no candidate and returns 0; this step turns that into 1.
            nextBehaviour = (currentBehaviour + 1) % count;
        }
    }
}

// The action and wait time are those of the waypoint just reached, while currentWaypointPosition
// moves to the next one. A Stop waypoint changes neither the target nor nextBehaviour, so the
// latch in WayPointsMoving holds and the enemy stays.
void EnemyController::ChoiceNextAction() {
    MovementBehavior* path = Behaviour.get();
    if (!path || currentBehaviour < 0 || currentBehaviour >= static_cast<int>(path->points.size())) return;
    const MovementBehavior::Behavior& here = path->points[static_cast<std::size_t>(currentBehaviour)];
    if (here.action == NextPointAction::Stop) {
        StopMovement();
    } else {
        CalculationNextPointIndex(here.action);
        if (const P::SceneObject* next = waypointObject(path, nextBehaviour))
            currentWaypointPosition = next->transform().position();
    }
    if (here.waitTime > 0 && here.action != NextPointAction::Stop) {
        // Must be set before StopMovement, which starts the MovePause routine only when it finds
        // this flag.
        isMovementPause = true;
        StopMovement();
    } else if (here.action != NextPointAction::Stop) {
        setDestination(currentWaypointPosition);
    }
}

P::Routine EnemyController::MovePause(float time) {
    // Two seconds are added to the waypoint's own time: a waitTime of 3 pauses for 5 seconds.
    co_await P::WaitSeconds{time + 2};
    // Cleared before the state test, so the flag does not outlast the wait; left set, it would
    // keep WayPointsMoving from refreshing the destination on a later patrol.
    isMovementPause = false;
    // A search that began during the pause keeps its own destination.
    if (State != EnemyStates::Waypoints) co_return;
    setAutoRotation(true);
    agentIsStopped = false;
    setDestination(currentWaypointPosition);
    if (anim) anim->setBool("Move", true);
}

// ---- The warning search -------------------------------------------------------------------------

void EnemyController::destroyCheckPoints() {
    // The points are scene objects that belong to the search, so dropping the entries alone would
    // leave them in the scene. Think may already have destroyed some, hence the test.
    for (const P::Ref<P::Transform>& point : checkPositions)
        if (point) destroy(&point->object());
    checkPositions.clear();
}

void EnemyController::CheckSomePoints() {
    // The first frame of a search only creates the points; ISawSomething sends the enemy off.
    // Later frames watch for arrival at the current point.
    if (!createPointsForCheck) {
        GenerateCheckPoints();
        createPointsForCheck = true;
        return;
    }
    if (currentCheckPointNumber < 0 || currentCheckPointNumber >= static_cast<int>(checkPositions.size())) return;
    P::Transform* point = checkPositions[static_cast<std::size_t>(currentCheckPointNumber)].get();
    // checkedPoint stays set from arrival until Think finishes, so each arrival starts one Think.
    if (!point || checkedPoint) return;
    if (glm::distance(transform().position(), point->position()) <= 5) {
        checkedPoint = true;
        if (agent && agent->updatePosition) {
            StopMovement();
            startRoutine("Think", Think());
        }
    }
}

void EnemyController::GenerateCheckPoints() {
    currentCheckPointNumber = 0;
    destroyCheckPoints();
    AIHelper::Player* p = player();
    if (p) {
        // The player's position, raised by 1, is the first point and the centre for the others. Up
        // to four more follow, 7 to 11 units out along the enemy's own forward, right, back and
        // left; a direction that finds no mesh adds none.
        const P::Vec3 first = p->player->transform().position() + P::Vec3(0, 1, 0);
        checkPositions.push_back(AIHelper::CreatePointToCheck(*scene(), first, "warning"));
        const P::Transform& t = transform();
        for (const P::Vec3& direction : {t.forward(), t.right(), -t.forward(), -t.right()}) {
            // The attempt count is passed by reference, so without this reset the misses in one
            // direction would use up the tries of the next.
            addPointToCheckFunctionCount = 0;
            const float distance = static_cast<float>(random().range(7, 12));
            if (P::Transform* point = AIHelper::GeneratePointOnNavMesh(*scene(), first, direction, distance,
                                                                       addPointToCheckFunctionCount, false))
                checkPositions.push_back(point);
        }
    }
    startRoutine("ISawSomething", ISawSomething());
}

P::Routine EnemyController::ISawSomething() {
    StopMovement();
    PlayFindAnimation();
    PlayPhrase(phrase1);
    const float t = PlayFindAnimation();
    // The stand lasts one second longer than the find clip; with the fallback length of 5 that is
    // 6 seconds.
    co_await P::WaitSeconds{t + 1};
    // If attack was set during the wait, the routine ends here and does not pull the enemy away to
    // a search point.
    if (attack) co_return;
    if (!checkPositions.empty() && checkPositions.front()) setDestination(checkPositions.front()->position());
    if (anim) anim->setBool("Find", false);
    PlayPhrase(phrase4);
    StartMovement();
}

P::Routine EnemyController::Think() {
    co_await P::WaitSeconds{PlayFindAnimation()};
    if (!checkPositions.empty()) {
        const std::size_t current = static_cast<std::size_t>(std::max(currentCheckPointNumber, 0));
        // The object goes but its entry stays, so the indexes of the later points remain valid.
        if (current < checkPositions.size() && checkPositions[current]) destroy(&checkPositions[current]->object());
        // The size is read after the look-around, so a point that AttackVision appended meanwhile
        // is visited next instead of the search ending.
        if (current + 1 < checkPositions.size()) {
            currentCheckPointNumber = static_cast<int>(current + 1);
            if (P::Transform* next = checkPositions[current + 1].get()) setDestination(next->position());
        } else if (State == EnemyStates::FindAfterAttack) {
            attack = false;
            destroyCheckPoints();
            createPointsForCheck = false;
            if (anim) anim->setBool("Run", false);
            // An even chance: the enemy either gives up and returns to patrol, or goes on in
            // Warning, where the cleared createPointsForCheck makes CheckSomePoints lay out a
            // fresh set of points.
            if (random().range(0, 2) == 0) {
                warning = false;
                State = EnemyStates::Waypoints;
                PlayPhrase(phrase5);
                setDestination(currentWaypointPosition);
            } else {
                State = EnemyStates::Warning;
            }
        } else if (State == EnemyStates::Warning) {
            warning = false;
            State = EnemyStates::Waypoints;
            destroyCheckPoints();
            createPointsForCheck = false;
            PlayPhrase(phrase5);
            setDestination(currentWaypointPosition);
        }
        // Needed for each outcome above, because StopMovement left agentIsStopped set on arrival
        // and a new destination alone would not move the enemy.
        startRoutine("StartMovementDelay", StartMovementDelay());
        if (anim) anim->setBool("Find", false);
        setAutoRotation(true);
    }
    // Cleared last, so the arrival test cannot start a second Think while this one is still
    // running.
    checkedPoint = false;
}

// Returns the seconds the caller should wait: the chosen clip's length, or 5 when there is no clip
// or it cannot be loaded.
float EnemyController::PlayFindAnimation() {
    float length = 5;
    if (!FindAnimations.empty()) {
        const int count = static_cast<int>(FindAnimations.size());
        const int pick = count == 1 ? 0 : random().range(0, count - 1);
        if (auto clip = clipOf(FindAnimations[static_cast<std::size_t>(pick)])) {
            length = clip->length;
            ClipOverrides.set("_EnemyFind", clip);
            if (newController) newController->applyOverrides(ClipOverrides);
        }
    }
    // The agent must not turn the enemy while it looks around; with root motion, onRootMotion
    // takes the rotation from the clip instead. The callers turn this back on.
    setAutoRotation(false);
    if (anim) anim->setBool("Find", true);
    return length;
}

// ---- The search after losing the player ---------------------------------------------------------------

void EnemyController::FindAfterAttack() {
    seeCheckPointTimeout += time().deltaTime;
    AIHelper::Player* p = player();
    if (!createPointsForCheck) {
        if (anim) anim->setBool("Find", false);
        setAutoRotation(true);
        // Stops what the fight or an earlier search left running. AttackVision has to be started
        // after this call, or it would be stopped with the rest.
        stopAllRoutines();
        destroyCheckPoints();
        if (p) checkPositions.push_back(AIHelper::CreatePointToCheck(
                   *scene(), p->player->transform().position() + P::Vec3(0, 1, 0), "afterAttack"));
        currentCheckPointNumber = 0;
        createPointsForCheck = true;
        checkedPoint = false;
        if (!checkPositions.empty()) setDestination(checkPositions.front()->position());
        startRoutine("AttackVision", AttackVision());
        seeCheckPointTimeout = 0;
    } else if (currentCheckPointNumber >= 0 && currentCheckPointNumber < static_cast<int>(checkPositions.size())) {
        if (P::Transform* point = checkPositions[static_cast<std::size_t>(currentCheckPointNumber)].get()) {
            const float d = glm::distance(transform().position(), point->position());
            if (d <= 5 && !checkedPoint) {
                StopMovement();
                startRoutine("Think", Think());
                checkedPoint = true;
            } else if (d > 5 && seeCheckPointTimeout > 2) {
                if (agentIsStopped) {
                    if (anim) anim->setBool("Move", true);
                    setAutoRotation(true);
                    agentIsStopped = false;
                }
                if (anim) anim->setBool("Run", true);
            }
        }
    }

    // Noticing must be continuous: a single frame without it resets the timer, so 2.9 seconds of
    // hearing and one silent frame count for nothing.
    if (!p || (!p->HearPlayer && !p->SeePlayer && !IKnowWherePlayerIs)) {
        findAfterAttackTimer = 0;
        return;
    }
    findAfterAttackTimer += time().deltaTime;
    // Knowing where the player is returns the enemy to the fight at once; otherwise it takes more
    // than 3 seconds of seeing or hearing.
    if (IKnowWherePlayerIs || findAfterAttackTimer > 3) {
        destroyCheckPoints();
        if (anim) anim->setBool("Find", false);
        setAutoRotation(true);
        stopAllRoutines();
        findAfterAttackTimer = 0;
        createPointsForCheck = checkedPoint = false;
        State = EnemyStates::Attack;
        findAfterAttackTimeout = 0;
    }
}

P::Routine EnemyController::AttackVision() {
    // Five seconds into the search the player's position at that moment joins the end of the list,
    // giving the enemy a second, fresher place to look.
    co_await P::WaitSeconds{5};
    if (AIHelper::Player* p = player())
        checkPositions.push_back(
            AIHelper::CreatePointToCheck(*scene(), p->player->transform().position() + P::Vec3(0, 1, 0), "vision"));
}

// ---- Footsteps ------------------------------------------------------------------------------------------

void EnemyController::PlayStepSound(float volume) {
    // The ray starts 2 units above the enemy's position, so ground level with that position or
    // slightly above it is still hit. No ground, no Surface on the hit object or no enemy sounds
    // means a silent step.
    P::RaycastHitInfo hit;
    if (!FeetAudioSource ||
        !P::Physics::raycast(*scene(), transform().position() + P::Vec3(0, 2, 0), -P::kUp, hit, 100, stepMask()) ||
        !hit.collider)
        return;
    auto* surface = hit.collider->object().getComponent<Surface>();
    if (surface && !surface->EnemyFootstepsSounds.empty())
        CharacterHelper::PlayStepSound(surface, FeetAudioSource.get(), EnemyTag, volume, "enemy");
}

}  // namespace Halvenmark::Fennick::Scripts
