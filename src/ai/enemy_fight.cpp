// The enemy in the attack state: leaving a search, losing the player,
// approaching, strafing and turning toward the player, cover, and the attack
// component with its damage volumes. Shooting, blows and flames are the
// attack component's kinds; until they are built the fight approaches and
// faces the player.

#include "ai/enemy_attack.hpp"
#include "ai/enemy_controller.hpp"
#include "platform/animation_scene/animation_events.hpp"
#include "platform/registration.hpp"

#include "character/controller.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {
using AttackTypes = AIHelper::AttackTypes;
}  // namespace

// ---- The attack step ------------------------------------------------------------------------

void EnemyController::Attack() {
    if (!checkPositions.empty()) {
        destroyCheckPoints();
        createPointsForCheck = checkedPoint = false;
        setAutoRotation(true);
        if (anim) anim->setBool("Find", false);
        stopAllRoutines();
        StopMovement();
    }
    if (!playAttackPhrase) {
        PlayPhrase(phrase3);
        playAttackPhrase = true;
    }
    findAfterAttackTimeout += time().deltaTime;
    AIHelper::Player* p = player();
    if (p && !p->HearPlayer && !p->SeePlayer && !IKnowWherePlayerIs && findAfterAttackTimeout > 5) {
        State = EnemyStates::FindAfterAttack;
        PlayPhrase(phrase2);
        return;
    }
    AttackMovement();
}

// The attack kinds arrive with the enemies' weapons.
void EnemyController::AttackProcess() {}

void EnemyController::PlayAttackSound() {
    const AIHelper::EnemyAttack* first = firstAttack();
    if (!first || !first->AttackAudio) return;
    P::SoundSource* source = Weapon ? Weapon->getComponent<P::SoundSource>() : nullptr;
    if (!source) source = AudioSource.get();
    if (source) source->playOnce(first->AttackAudio.get());
}

// ---- Movement during a fight -------------------------------------------------------------------

void EnemyController::AttackMovement() {
    if (useCovers) {
        if (!setCoverPoint) SetCoverPoint();
        if (!setCoverPoint) ChoosePointOnMap();
    } else {
        ChoosePointOnMap();
    }
    const float factor = (std::abs(desiredRotationAngle) > 5 ? 1.0f : 10.0f) * time().deltaTime;
    transform().setRotation(P::slerp(transform().rotation(), desiredRotation, factor));
    setAutoRotation(false);
}

void EnemyController::ChoosePointOnMap() {
    AIHelper::Player* p = player();
    if (!p) return;
    if (glm::distance(transform().position(), p->player->transform().position()) > attackRadius()) {
        MoveToPlayer();
        return;
    }
    if (allSidesMovement) {
        if (!MovementPoint) SetRandomPoint();
    } else {
        if (!agentIsStopped) StopMovement();
        canPlayAttackAnimation = true;
    }
}

void EnemyController::MoveToPlayer() {
    AIHelper::Player* p = player();
    if (anim) anim->setBool("Run", true);
    StartMovement();
    if (CoverPoint) destroy(&CoverPoint->object());
    if (MovementPoint) destroy(&MovementPoint->object());
    CoverPoint = nullptr;
    MovementPoint = nullptr;
    setCoverPoint = setRandomMovementPoint = reachedCoverPoint = false;
    if (p) setDestination(p->player->transform().position());
}

void EnemyController::SetRandomPoint() {
    AIHelper::Player* p = player();
    if (!p) return;
    addMovePointFunctionCount = 0;
    setRandomMovementPoint = true;
    P::Vec3 origin, direction;
    float distance;
    const AIHelper::AttackTypes kind = Attacks.empty() ? AttackTypes::Bullets : Attacks.front().AttackType;
    if (kind == AttackTypes::Fire || kind == AttackTypes::Melee) {
        const Controller* c = p->controller.get();
        const P::Vec3 forward =
            c && c->DirectionObject ? c->DirectionObject->forward() : p->player->transform().forward();
        direction = P::angleAxis(static_cast<float>(random().range(-90, 90)), P::kUp) * forward;
        distance = DistanceToSee * attackDistancePercent / 150;
        origin = p->player->transform().position();
    } else {
        const float x = static_cast<float>(random().range(-5, 5));
        const float z = static_cast<float>(random().range(-5, 5));
        direction = P::Vec3(x, 0, z);
        distance = 10;
        origin = transform().position();
    }
    MovementPoint = AIHelper::GeneratePointOnNavMesh(*scene(), origin, direction, distance,
                                                     addMovePointFunctionCount, true);
    if (MovementPoint) {
        setDestination(MovementPoint->position());
        StartMovement();
        canPlayAttackAnimation = true;
    } else {
        setRandomMovementPoint = false;
        if (anim) anim->setBool("AllSidesMovement", false);
        StopMovement();
    }
    setCoverPoint = reachedCoverPoint = false;
    if (CoverPoint) destroy(&CoverPoint->object());
    CoverPoint = nullptr;
    canPlayAttackAnimation = true;
}

void EnemyController::RandomMovementBehaviour() {
    AIHelper::Player* p = player();
    if (!p) return;
    P::Vec3 flat = p->player->transform().position() - transform().position();
    flat.y = 0;
    if (P::normalizeSafe(flat) != P::Vec3(0)) desiredRotation = P::lookRotation(flat);
    desiredRotationAngle = Helper::AngleBetween(transform().forward(), flat);
    if (anim) anim->setFloat("Angle", desiredRotationAngle);
    if (!allSidesMovement || !MovementPoint || !setRandomMovementPoint || !anim || !agent) return;
    P::Vec3 goal = agent->destination();
    goal.y = transform().position().y;
    const bool melee = isMelee();
    if (glm::distance(goal, transform().position()) <= (melee ? 1.0f : 2.0f)) {
        randomMovementTimeout += time().deltaTime;
        StopMovement();
        anim->setBool("AllSidesMovement", false);
        const float wait = melee ? static_cast<float>(random().range(5, 10)) : 1.0f;
        if (randomMovementTimeout > wait) {
            randomMovementTimeout = 0;
            setRandomMovementPoint = false;
            destroy(&MovementPoint->object());
            MovementPoint = nullptr;
        }
    } else {
        anim->setBool("AllSidesMovement", true);
        const P::Vec3 view = directionObject ? directionObject->forward() : transform().forward();
        AIHelper::AllSidesMovement(Helper::AngleBetween(view, agent->velocity()), *anim, time().deltaTime);
    }
}

// ---- Cover ------------------------------------------------------------------------------------------

void EnemyController::SetCoverPoint() {
    CoverPoint = AIHelper::GetCoverPoint(*this);
    if (!CoverPoint || CoverPoint->position() == P::Vec3(0)) return;
    setCoverPoint = true;
    setDestination(CoverPoint->position());
    StartMovement();
    canPlayAttackAnimation = true;
    setRandomMovementPoint = false;
    if (MovementPoint) destroy(&MovementPoint->object());
    MovementPoint = nullptr;
}

void EnemyController::CheckCoverPoint() {
    AIHelper::Player* p = player();
    if (!p || !currentCover) return;
    const P::Vec3 playerAt = p->player->transform().position();
    const P::Vec3 coverAt = currentCover->transform().position();
    const float d = glm::distance(transform().position(), playerAt);
    if (std::abs(Helper::AngleBetween(currentCoverDirection, coverAt - playerAt)) > 60 ||
        d > DistanceToSee * (attackDistancePercent + 10) / 100 || d < 10) {
        reachedCoverPoint = setCoverPoint = false;
        if (CoverPoint) destroy(&CoverPoint->object());
        CoverPoint = nullptr;
    }
}

void EnemyController::CoverBehaviour() {
    if (!CoverPoint || !setCoverPoint || !player() || !anim) return;
    CheckCoverPoint();
    if (!CoverPoint || !setCoverPoint) return;
    if (glm::distance(transform().position(), CoverPoint->position()) <= 2) {
        if (!reachedCoverPoint && !anim->getBool("Crouch")) {
            ChangeCoverState();
            reachedCoverPoint = true;
        }
        anim->setBool("AllSidesMovement", false);
        if (agentOnMesh() && !agentIsStopped) StopMovement();
        behindCoverTimeout += time().deltaTime;
        const bool reloading = anim->currentState(1).is("Reload");
        if (behindCoverTimeout > timeBehindCover && !reloading) {
            ChangeCoverState();
            return;
        }
        if (reloading && !anim->getBool("Crouch")) ChangeCoverState();
    } else {
        if (anim->getBool("Crouch")) anim->setBool("Crouch", false);
        reachedCoverPoint = false;
        anim->setBool("AllSidesMovement", true);
        if (agent) {
            const P::Vec3 view = directionObject ? directionObject->forward() : transform().forward();
            AIHelper::AllSidesMovement(Helper::AngleBetween(view, agent->velocity()), *anim, time().deltaTime);
        }
    }
}

void EnemyController::ChangeCoverState() {
    behindCoverTimeout = 0;
    timeBehindCover = static_cast<float>(random().range(5, 10));
    if (!anim) return;
    if (anim->getBool("Crouch")) {
        anim->setBool("Crouch", false);
        canPlayAttackAnimation = true;
    } else {
        anim->setBool("Crouch", true);
        anim->setBool("Attack", false);
        canPlayAttackAnimation = false;
    }
}

// ---- The attack component -------------------------------------------------------------------------------

AIHelper::EnemyAttack* EnemyAttack::ownerAttack() {
    return EnemyController ? EnemyController->firstAttack() : nullptr;
}

void EnemyAttack::disableVolumes() {
    if (AIHelper::EnemyAttack* a = ownerAttack())
        for (const P::Ref<P::BoxCollider>& volume : a->DamageColliders)
            if (volume) {
                volume->setTrigger(true);
                volume->setEnabled(false);
            }
}

void EnemyAttack::onStart() {
    _audio = getComponent<P::SoundSource>();
    if (AIHelper::EnemyAttack* a = ownerAttack()) _attack = *a;
    disableVolumes();
}

void EnemyAttack::onFrame() {
    AIHelper::EnemyAttack* a = ownerAttack();
    P::AnimationController* anim = EnemyController ? EnemyController->anim.get() : nullptr;
    if (a && a->AttackType == AttackTypes::Fire && !(anim && anim->getBool("Attack"))) {
        if (attackAudioPlay && _audio) _audio->stop();
        attackAudioPlay = false;
        disableVolumes();
    }
    disableCollidersTimeout += time().deltaTime;
    if (disableCollidersTimeout > 1 && disableColliders) {
        disableColliders = false;
        disableVolumes();
    }
}

void EnemyAttack::Attack(const AIHelper::EnemyAttack& attack) {
    switch (attack.AttackType) {
        case AttackTypes::Bullets: BulletsAttack(attack); break;
        case AttackTypes::Rockets: RocketsAttack(attack); break;
        case AttackTypes::Fire: FireAttack(attack); break;
        case AttackTypes::Melee: break;
    }
}

void EnemyAttack::BulletsAttack(const AIHelper::EnemyAttack&) {}
void EnemyAttack::RocketsAttack(const AIHelper::EnemyAttack&) {}
void EnemyAttack::FireAttack(const AIHelper::EnemyAttack&) {}

void EnemyAttack::MeleeAttack() {
    MeleeColliders("on");
    disableColliders = true;
    disableCollidersTimeout = 0;
}

void EnemyAttack::MeleeColliders(const std::string& status) {
    if (AIHelper::EnemyAttack* a = ownerAttack())
        for (const P::Ref<P::BoxCollider>& volume : a->DamageColliders)
            if (volume) volume->setEnabled(status == "on");
}

void EnemyAttack::StopAll() {
    if (_audio && attackAudioPlay) _audio->stop();
    attackAudioPlay = false;
    disableColliders = false;
    MeleeColliders("off");
}

P::Routine EnemyAttack::ReloadTimeout() {
    co_await P::WaitSeconds{0.5f};
    if (EnemyController && EnemyController->anim) EnemyController->anim->setBool("Reload", false);
}

P::Routine EnemyAttack::FlashGrenadeEffect() {
    co_await P::WaitSeconds{3};
    if (EnemyController) EnemyController->InSmoke = false;
    FlashEffectTimeout = false;
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::EnemyAttack)
FENNICK_ANIMATION_EVENT(Halvenmark::Fennick::Scripts::EnemyAttack, MeleeColliders)
FENNICK_ANIMATION_EVENT(Halvenmark::Fennick::Scripts::EnemyController, PlayAttackSound)
