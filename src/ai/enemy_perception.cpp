// The enemy's perception: finding the player, sight through two view cones,
// hearing (fed by the first hit volume), and the warning and attack levels.

#include "ai/enemy_controller.hpp"

#include "character/controller.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {

// An "Attack" state on either animation layer 1 or 2 is enough; a character without an animation
// controller counts as not attacking.
bool playerAttacks(Controller& c) {
    P::AnimationController* a = c.anim.get();
    return a && (a->currentState(1).is("Attack") || a->currentState(2).is("Attack"));
}

}  // namespace

void EnemyController::FindPlayers() {
    // The list is rebuilt from fresh records, so warning and attack levels held in the old ones
    // are lost, and pointers into the list from before this call must not be used afterwards.
    Players.clear();
    for (Controller* c : scene()->findObjectsOfType<Controller>()) {
        if (c->PlayerHealth <= 0) continue;
        AIHelper::Player p;
        p.player = &c->object();
        p.controller = c;
        Players.push_back(p);
    }
}

void EnemyController::CheckArea() {
    AIHelper::Player* p = player();
    if (!p || !playerOnNavMesh) {
        DisableAllStates();
        return;
    }
    Controller* c = p->controller.get();
    P::Transform& target = p->player->transform();
    const float d = glm::distance(transform().position(), target.position());
    p->distanceBetween = d;

    if (d < DistanceToSee) {
        // Reset before the two checks, which share it, so the result of an earlier call cannot
        // pass for direct vision now.
        directVision = false;
        const P::Transform& eyes = directionObject ? *directionObject : transform();
        // A character without assigned hips or head is checked at its own transform instead.
        P::Transform& hips = c && c->BodyObjects.Hips ? *c->BodyObjects.Hips : target;
        P::Transform& head = c && c->BodyObjects.Head ? *c->BodyObjects.Head : target;
        const bool attacking = State == EnemyStates::Attack;
        p->seePlayersHips = AIHelper::CheckRaycast(hips, eyes, peripheralHorizontalAngle, centralHorizontalAngle,
                                                   HeightToSee, DistanceToSee, attacking, inGrass, directVision,
                                                   p->isObstacle);
        p->seePlayersHead = AIHelper::CheckRaycast(head, eyes, peripheralHorizontalAngle, centralHorizontalAngle,
                                                   HeightToSee, DistanceToSee, attacking, inGrass, directVision,
                                                   p->isObstacle);
        const bool seen = p->seePlayersHips || p->seePlayersHead;
        if (d > 5) {
            if (directVision) {
                // The argument is the time in seconds to fill a level. At 0.01, a frame of 0.016
                // fills it in one call; at 4 it takes four seconds, or about two when hips and
                // head are both seen, since each adds its share.
                if (seen) CharacterDetection(0.01f);
            } else {
                if (p->seePlayersHips) CharacterDetection(4);
                if (p->seePlayersHead) CharacterDetection(4);
            }
            // Placed after the detection calls, which set SeePlayer, so that smoke can still
            // cancel the sighting. At 5 or nearer, smoke is not considered.
            if (!seen || InSmoke) p->SeePlayer = false;
        } else if (seen) {
            CharacterDetection(4);
        }
    } else {
        p->SeePlayer = false;
    }

    if (UseStates) {
        const bool loud = c && playerAttacks(*c);
        // Hearing fills the warning level first, and the attack level only once warning is set. An
        // attacking player is noticed sooner: 0.6 seconds against 1.6 for the warning.
        if (p->HearPlayer && !warning) IncreaseWarningValue(loud ? 0.6f : 1.6f);
        if (p->HearPlayer && warning && !attack) IncreaseAttackValue(loud ? 0.4f : 1.4f);
        if (!p->SeePlayer && !p->HearPlayer && canReduceValue) reductionValue();
    } else {
        if (p->HearPlayer) {
            warning = attack = true;
            p->warningValue = p->attackValue = 1;
        }
        // Returns straight after the reset, so the state choice below cannot act on it in the same
        // call.
        if (!p->SeePlayer && !p->HearPlayer && !IKnowWherePlayerIs) {
            DisableAllStates();
            return;
        }
    }

    if (warning && attack && (p->HearPlayer || p->SeePlayer || IKnowWherePlayerIs)) {
        State = EnemyStates::Attack;
        // Restarted on each call that still has contact, so the timeout counts from the last one.
        findAfterAttackTimeout = 0;
    }
    // An enemy in FindAfterAttack is left there instead of dropping back to Warning.
    if (warning && !attack && State != EnemyStates::FindAfterAttack) State = EnemyStates::Warning;
}

void EnemyController::CharacterDetection(float time) {
    AIHelper::Player* p = player();
    if (!p) return;
    p->SeePlayer = true;
    // Actual sight takes over from the knowledge a hit gave in GetShotFromWeapon.
    IKnowWherePlayerIs = false;
    if (UseStates) {
        if (!warning) IncreaseWarningValue(time);
        else if (!attack) IncreaseAttackValue(time);
    } else {
        warning = attack = true;
        p->warningValue = p->attackValue = 1;
    }
}

namespace {
// Fills a level over `seconds` of perception; the flag follows on the next call.
void raise(float& value, bool& flag, float seconds, float dt) {
    if (value >= 1) {
        flag = true;
        return;
    }
    // With seconds 4 and dt 0.02 each call adds 0.005, so an empty level needs about 200 calls.
    // The cap keeps a long frame from passing 1.
    value = std::min(1.0f, value + dt / seconds);
}
}  // namespace

void EnemyController::IncreaseWarningValue(float time) {
    if (AIHelper::Player* p = player()) raise(p->warningValue, warning, time, this->time().deltaTime);
}

void EnemyController::IncreaseAttackValue(float time) {
    if (AIHelper::Player* p = player()) raise(p->attackValue, attack, time, this->time().deltaTime);
}

void EnemyController::reductionValue() {
    AIHelper::Player* p = player();
    if (!p) return;
    const float dt = time().deltaTime;
    const bool fighting = State == EnemyStates::Attack || State == EnemyStates::FindAfterAttack;
    // The attack level drains first, by one per second, and the warning level only after it is
    // used up. Fighting holds both, and the Warning state also holds the warning level. A last
    // step may end slightly below zero, where draining stops.
    if (p->attackValue > 0) {
        if (!fighting) p->attackValue -= dt;
    } else if (p->warningValue > 0) {
        if (!fighting && State != EnemyStates::Warning) p->warningValue -= dt;
    }
}

void EnemyController::GetShotFromWeapon(float value) {
    AIHelper::Player* p = player();
    if (UseStates) {
        // An enemy that knows no player yet still stops its decay; the levels wait for one.
        if (State == EnemyStates::FindAfterAttack) IKnowWherePlayerIs = true;
        else if (State == EnemyStates::Warning && p) currentWarningValue = p->attackValue + value;
        else if (State == EnemyStates::Waypoints && p) currentWarningValue = p->warningValue + value;
        // Only the hit that starts the pause resets the timer; further hits during the pause do
        // not lengthen it.
        if (canReduceValue) {
            canReduceValue = false;
            reduceTimeout = 0;
        }
    } else if (p && glm::distance(transform().position(), p->player->transform().position()) <= DistanceToSee) {
        warning = attack = true;
        p->warningValue = p->attackValue = 1;
        IKnowWherePlayerIs = true;
    }
}

void EnemyController::ReduceValuesFromWeapon() {
    reduceTimeout += time().deltaTime;
    if (reduceTimeout > 3) {
        canReduceValue = true;
        return;
    }
    if (canReduceValue) return;
    AIHelper::Player* p = player();
    if (!p) return;
    if (State == EnemyStates::Warning) {
        // Each call halves the gap to the target: from 0.3 towards 0.7 the level goes 0.5, 0.6,
        // 0.65 and never sets off the attack. A target of 2.3 gives 1.3 on the first call, which
        // is cut to 1 and starts it.
        p->attackValue = P::lerp(p->attackValue, currentWarningValue, 0.5f);
        if (p->attackValue >= 1) {
            p->attackValue = 1;
            IKnowWherePlayerIs = true;
            attack = true;
        }
    } else if (State == EnemyStates::Waypoints) {
        p->warningValue = P::lerp(p->warningValue, currentWarningValue, 0.5f);
        if (p->warningValue >= 1) {
            p->warningValue = 1;
            // The same target drives the attack level once the state is Warning, so a leftover of
            // 2 would carry this hit straight on into an attack.
            currentWarningValue = 0;
            warning = true;
        }
    }
}

}  // namespace Halvenmark::Fennick::Scripts
