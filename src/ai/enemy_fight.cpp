// The enemy in the attack state: leaving a search, losing the player,
// approaching, strafing and turning toward the player, the range test,
// reloading and the attack clock; cover; and the attack component with its
// bullets, rockets, flames and damage volumes.

#include "ai/enemy_attack.hpp"
#include "ai/enemy_controller.hpp"
#include "platform/animation_scene/animation_events.hpp"
#include "platform/registration.hpp"

#include "character/body_part_collider.hpp"
#include "character/controller.hpp"
#include "character/surface.hpp"
#include "inventory/inventory_manager.hpp"
#include "projectiles/flying_projectile.hpp"
#include "projectiles/timed_removal.hpp"
#include "session/character_helper.hpp"
#include "weapons/weapons_helper.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {
using AttackTypes = AIHelper::AttackTypes;
}  // namespace

// ---- The attack step ------------------------------------------------------------------------

void EnemyController::Attack() {
    // Leftover check points mean that a search was under way. The block relies on
    // destroyCheckPoints emptying the list; otherwise it would stop movement and routines again in
    // every frame of the fight.
    if (!checkPositions.empty()) {
        destroyCheckPoints();
        createPointsForCheck = checkedPoint = false;
        setAutoRotation(true);
        if (anim) anim->setBool("Find", false);
        // Ends delayed steps still waiting from the search, which could otherwise resume in the
        // middle of the fight and steer the enemy.
        stopAllRoutines();
        StopMovement();
    }
    // The flag limits the phrase to one playing, since this method runs every frame.
    if (!playAttackPhrase) {
        PlayPhrase(phrase3);
        playAttackPhrase = true;
    }
    findAfterAttackTimeout += time().deltaTime;
    AIHelper::Player* p = player();
    // Giving up needs both a timer above 5 seconds and no trace of the player. The return skips
    // movement and attack in the frame of the change, so the new state starts without a fresh
    // fight destination.
    if (p && !p->HearPlayer && !p->SeePlayer && !IKnowWherePlayerIs && findAfterAttackTimeout > 5) {
        State = EnemyStates::FindAfterAttack;
        PlayPhrase(phrase2);
        return;
    }
    // Movement comes before the range test, because an enemy that is too far away must still
    // approach. It may also open the attack gate that is read further down in the same frame.
    AttackMovement();

    AIHelper::EnemyAttack* a = firstAttack();
    if (!p || !a) return;
    const bool melee = a->AttackType == AttackTypes::Melee;
    const float d = glm::distance(transform().position(), p->player->transform().position());
    // Blows use the smaller radius and guns the wider one: at a distance of 16 with the default
    // settings a gun passes (limit 18) and a blow does not (limit 15). Returning here also halts
    // the attack clock, so time spent out of range does not count toward the next attack.
    if (d > (melee ? attackRadius() : firingRadius())) return;
    rateOfAttack += time().deltaTime;
    // The magazine is refilled at once, and the closed gate keeps this frame from firing.
    // ReloadTimeout only lowers the Reload flag half a second later; it does not touch the
    // ammunition.
    if (a->UseReload && a->CurrentAmmo <= 0) {
        if (anim) {
            anim->setBool("Reload", true);
            anim->setBool("Attack", false);
        }
        canPlayAttackAnimation = false;
        a->CurrentAmmo = a->InventoryAmmo;
        if (EnemyAttack) EnemyAttack->startRoutine("ReloadTimeout", EnemyAttack->ReloadTimeout());
    }
    if (!canPlayAttackAnimation) return;
    if (!melee) {
        // The attack pose is raised before the facing test, so the enemy already takes aim while
        // it is still turning.
        if (anim && !anim->getBool("Attack")) anim->setBool("Attack", true);
        const float angle = anim ? anim->getFloat("Angle") : desiredRotationAngle;
        // Written as a negated comparison so that an angle that is not a number also holds fire.
        // An angle of 4.9 degrees passes; exactly 5 does not.
        if (!(std::abs(angle) < kFacingAngle)) return;
        // The flag alone only requests the pose. Layer 1 must really have arrived in the Attack
        // state, or the shot would come before the weapon is raised.
        if (isHuman && anim && !(anim->getBool("Attack") && anim->currentState(1).is("Attack"))) return;
    }
    AttackProcess();
}

// Turns one allowed attack step into an attack once the clock has run out. The clock goes back to
// zero only when an attack is really made.
void EnemyController::AttackProcess() {
    AIHelper::EnemyAttack* a = firstAttack();
    if (!a || !EnemyAttack) return;
    const bool melee = a->AttackType == AttackTypes::Melee;
    // With RateOfAttack at 2, a clock of 1.5 ends the step here and 2.0 lets it through. Fire
    // skips the wait because its flames, sound and ammunition are handled frame by frame. A
    // waiting melee enemy lowers its Attack flag so that the animation can leave the blow.
    if (rateOfAttack < a->RateOfAttack && a->AttackType != AttackTypes::Fire) {
        if (melee && anim && anim->getBool("Attack")) anim->setBool("Attack", false);
        return;
    }
    // Attacks with a magazine finish in this branch and never reach the choice of a blow clip
    // below.
    if (a->UseReload) {
        if (a->CurrentAmmo <= 0) return;
        rateOfAttack = 0;
        EnemyAttack->Attack(*a);
        replayHandsAttack();
        return;
    }
    // A blow's clip: its events switch the damage volumes, or they go on at
    // once. Without a clip (none listed, or an unset entry) nothing is
    // overridden, a blow is not replayed and its volumes go on at once.
    std::shared_ptr<const P::Clip> blow;
    if (!a->MeleeAttackAnimations.empty()) {
        const int count = static_cast<int>(a->MeleeAttackAnimations.size());
        blow = clipOf(a->MeleeAttackAnimations[static_cast<std::size_t>(random().range(0, count))]);
    }
    if (blow) {
        // A clip with this event switches the volumes itself at the right moment of the swing.
        // Switching them on here as well would make the blow hurt from its first frame.
        if (!blow->hasEvent("MeleeColliders")) EnemyAttack->MeleeAttack();
        // The chosen clip takes the place of the one in the attack slot, so a single animator
        // state can show different blows.
        ClipOverrides.set("_EnemyAttack", blow);
        if (newController) newController->applyOverrides(ClipOverrides);
    } else if (melee) {
        EnemyAttack->MeleeAttack();
    }
    rateOfAttack = 0;
    EnemyAttack->Attack(*a);
    if (melee) {
        if (!anim) return;
        anim->setBool("Attack", true);
        std::shared_ptr<const P::Clip> first =
            a->MeleeAttackAnimations.empty() ? nullptr : clipOf(a->MeleeAttackAnimations.front());
        // Raising a flag that is already up does not restart a clip that has run to its end, so
        // the state is played again from time 0. A looping clip goes on by itself.
        if (blow && first && !first->loop) anim->play("Attack", 0, 0.0f);
        return;
    }
    replayHandsAttack();
}

void EnemyController::replayHandsAttack() {
    // Layer 1 holds the hands, so an animator with fewer than two layers has nothing to replay.
    if (!isHuman || !anim || anim->layerCount() < 2) return;
    const AIHelper::EnemyAttack* a = firstAttack();
    // An unset hands clip: the clip that actually plays in its slot, if any.
    std::shared_ptr<const P::Clip> hands = a ? clipOf(a->HandsAttackAnimation) : nullptr;
    // The raw pointer is valid because hands keeps its clip alive until the method ends. The
    // override controller is asked only when the attack names no hands clip.
    const P::Clip* playing = hands ? hands.get() : newController ? newController->clip("_EnemyHandsAttack") : nullptr;
    if (playing && !playing->loop) anim->play("Attack", 1, 0.0f);
}

// Called by an animation event, so the sound follows the clip and not the attack clock. The
// weapon's own source is preferred, with the enemy's AudioSource as the fallback.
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
        // Tests the flag again because SetCoverPoint leaves it false when it finds nothing; the
        // enemy then moves as if it used no covers.
        if (!setCoverPoint) ChoosePointOnMap();
    } else {
        ChoosePointOnMap();
    }
    // The share of the remaining turn made in this frame. At a frame time of 0.02 seconds it is
    // 0.02 while the enemy is more than 5 degrees off and 0.2 once it is closer, so it turns
    // slowly at first and then locks on to a moving player.
    const float factor = (std::abs(desiredRotationAngle) > 5 ? 1.0f : 10.0f) * time().deltaTime;
    transform().setRotation(P::slerp(transform().rotation(), desiredRotation, factor));
    // Rotation is written by hand here, so automatic rotation has to be off or the two would work
    // against each other.
    setAutoRotation(false);
}

void EnemyController::ChoosePointOnMap() {
    AIHelper::Player* p = player();
    if (!p) return;
    // Beyond the attack radius the approach is repeated every frame, which keeps the destination
    // on a moving player.
    if (glm::distance(transform().position(), p->player->transform().position()) > attackRadius()) {
        MoveToPlayer();
        return;
    }
    if (allSidesMovement) {
        // A new point is chosen only when the last one is gone. RandomMovementBehaviour removes it
        // after the pause at the goal, and that is what starts the next leg.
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
    // The objects are destroyed before the references are cleared, since the references are the
    // way to reach them. The flags go too, so that no later step waits for a point that no longer
    // exists.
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
    // Short-range attackers circle the player, others shift around their own position. The first
    // kind takes a direction up to 90 degrees to either side of the player's forward, at two
    // thirds of the attack radius: 30 * 50 / 150 = 10 with the defaults, against a radius of 15.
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
        // No reachable point was found: the enemy stands still and may still attack. As
        // MovementPoint stays unset, ChoosePointOnMap tries again in the next frame.
        setRandomMovementPoint = false;
        if (anim) anim->setBool("AllSidesMovement", false);
        StopMovement();
    }
    // A strafing point replaces any cover, so both cover flags and the cover object go with it.
    setCoverPoint = reachedCoverPoint = false;
    if (CoverPoint) destroy(&CoverPoint->object());
    CoverPoint = nullptr;
    canPlayAttackAnimation = true;
}

void EnemyController::RandomMovementBehaviour() {
    AIHelper::Player* p = player();
    if (!p) return;
    P::Vec3 flat = p->player->transform().position() - transform().position();
    // Height is ignored so that a player above or below does not tilt the enemy.
    flat.y = 0;
    // With the player straight above or below there is no horizontal direction to look along, and
    // the previous rotation is kept.
    if (P::normalizeSafe(flat) != P::Vec3(0)) desiredRotation = P::lookRotation(flat);
    desiredRotationAngle = Helper::AngleBetween(transform().forward(), flat);
    // Attack() reads this same animator value for its facing test, so it has to be written even
    // when the enemy does not strafe.
    if (anim) anim->setFloat("Angle", desiredRotationAngle);
    if (!allSidesMovement || !MovementPoint || !setRandomMovementPoint || !anim || !agent) return;
    P::Vec3 goal = agent->destination();
    // Compares on the enemy's own height; otherwise a difference between mesh and body could keep
    // the goal from ever counting as reached.
    goal.y = transform().position().y;
    const bool melee = isMelee();
    if (glm::distance(goal, transform().position()) <= (melee ? 1.0f : 2.0f)) {
        randomMovementTimeout += time().deltaTime;
        StopMovement();
        anim->setBool("AllSidesMovement", false);
        // For melee the limit is drawn again every frame, so the pause ends in the first frame
        // whose draw lies below the timer: never before 5 seconds, and usually soon after. Other
        // attackers wait one second.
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
    // Takes over a cover point and makes it the only goal by removing any strafing point. Firing
    // stays allowed on the way there.
    CoverPoint = AIHelper::GetCoverPoint(*this);
    if (!CoverPoint) return;
    // A point at the world origin counts as none: it goes, and so does its cover.
    if (CoverPoint->position() == P::Vec3(0)) {
        destroy(&CoverPoint->object());
        CoverPoint = nullptr;
        currentCover = nullptr;
        return;
    }
    setCoverPoint = true;
    setDestination(CoverPoint->position());
    StartMovement();
    canPlayAttackAnimation = true;
    setRandomMovementPoint = false;
    if (MovementPoint) destroy(&MovementPoint->object());
    MovementPoint = nullptr;
}

void EnemyController::giveUpCover() {
    reachedCoverPoint = setCoverPoint = false;
    if (CoverPoint) destroy(&CoverPoint->object());
    CoverPoint = nullptr;
}

// Gives the cover up once it no longer stands between enemy and player, or once the distance no
// longer suits it. AttackMovement then looks for another.
void EnemyController::CheckCoverPoint() {
    AIHelper::Player* p = player();
    if (!p) return;
    // A cover destroyed meanwhile is given up.
    if (!currentCover) {
        giveUpCover();
        return;
    }
    const P::Vec3 playerAt = p->player->transform().position();
    const P::Vec3 coverAt = currentCover->transform().position();
    const float d = glm::distance(transform().position(), playerAt);
    // With the default settings a cover is kept at distances from 10 to 18. At a distance of 12, a
    // player who has moved 45 degrees around the cover changes nothing, while 70 degrees ends it;
    // exactly 60 still holds.
    if (std::abs(Helper::AngleBetween(currentCoverDirection, coverAt - playerAt)) > 60 ||
        d > firingRadius() || d < 10)
        giveUpCover();
}

void EnemyController::CoverBehaviour() {
    if (!CoverPoint || !setCoverPoint || !player() || !anim) return;
    CheckCoverPoint();
    // CheckCoverPoint may just have destroyed the point, so it has to be tested again before its
    // position is read.
    if (!CoverPoint || !setCoverPoint) return;
    if (glm::distance(transform().position(), CoverPoint->position()) <= 2) {
        // Crouches once on arrival. Later changes of stance come from the timer or from a reload.
        if (!reachedCoverPoint && !anim->getBool("Crouch")) {
            ChangeCoverState();
            reachedCoverPoint = true;
        }
        anim->setBool("AllSidesMovement", false);
        if (agentOnMesh() && !agentIsStopped) StopMovement();
        behindCoverTimeout += time().deltaTime;
        const bool reloading = anim->currentState(1).is("Reload");
        // A reload holds back the timed change, so the enemy does not stand up with the weapon
        // down; the change follows when the Reload state has ended.
        if (behindCoverTimeout > timeBehindCover && !reloading) {
            ChangeCoverState();
            return;
        }
        // A reload that begins while the enemy is standing sends it down early, which also starts
        // a new stance time.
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
    // Both stances use the same timer, so each phase lasts a freshly drawn whole number of
    // seconds, starting from 5, unless a reload cuts it short.
    behindCoverTimeout = 0;
    timeBehindCover = static_cast<float>(random().range(5, 10));
    if (!anim) return;
    if (anim->getBool("Crouch")) {
        anim->setBool("Crouch", false);
        canPlayAttackAnimation = true;
    } else {
        anim->setBool("Crouch", true);
        anim->setBool("Attack", false);
        // Closes the gate that Attack() tests, so that a crouched enemy holds its fire until it
        // stands up again.
        canPlayAttackAnimation = false;
    }
}

// ---- The attack component -------------------------------------------------------------------------------

namespace {

// Enemy bullets fly through grass, noise spheres and smoke.
int bulletMask() {
    // Built on the first call and then reused. The complement turns the three named layers into a
    // mask of everything else.
    static const int mask = ~static_cast<int>(P::layerMask({"Grass", "Noise Collider", "Smoke"}));
    return mask;
}

const char* const kNoSpawnPoints =
    "(Enemy) <color=red>Missing components</color> [AttackSpawnPoint]. Add it, otherwise the enemy won't shoot.";
const char* const kUnsetSpawnPoint =
    "(Enemy) <color=red>Missing components [AttackSpawnPoint]</Color>. Add it, otherwise the enemy won't shoot.";

}  // namespace

AIHelper::EnemyAttack* EnemyAttack::_attack() {
    return EnemyController ? EnemyController->firstAttack() : nullptr;
}

// Besides switching the volumes off, this makes them triggers, which report contact without
// pushing bodies away.
void EnemyAttack::disableVolumes() {
    if (AIHelper::EnemyAttack* a = _attack())
        for (const P::Ref<P::BoxCollider>& volume : a->DamageColliders)
            if (volume) {
                volume->setTrigger(true);
                volume->setEnabled(false);
            }
}

// The sound source is optional, so later uses test it. The volumes are switched off here so that
// they do no harm before the first attack.
void EnemyAttack::onStart() {
    _audio = getComponent<P::SoundSource>();
    disableVolumes();
}

void EnemyAttack::onFrame() {
    AIHelper::EnemyAttack* a = _attack();
    P::AnimationController* anim = EnemyController ? EnemyController->anim.get() : nullptr;
    // The animator's Attack flag ends a burst of fire: once it drops, sound and damage volumes
    // stop here, whatever lowered it.
    if (a && a->AttackType == AttackTypes::Fire && !(anim && anim->getBool("Attack"))) {
        if (attackAudioPlay && _audio) _audio->stop();
        attackAudioPlay = false;
        disableVolumes();
    }
    disableCollidersTimeout += time().deltaTime;
    // Closes volumes opened by MeleeAttack after more than one second. Volumes opened directly by
    // a clip event do not arm this timer, so such a clip needs its own event to close them.
    if (disableCollidersTimeout > 1 && disableColliders) {
        disableColliders = false;
        disableVolumes();
    }
}

void EnemyAttack::Attack(AIHelper::EnemyAttack& attack) {
    switch (attack.AttackType) {
        case AttackTypes::Bullets: BulletsAttack(attack); break;
        case AttackTypes::Rockets: RocketsAttack(attack); break;
        case AttackTypes::Fire: FireAttack(attack); break;
        // Nothing is launched for a blow; its damage comes from the volumes, which AttackProcess
        // or the clip's event switches on.
        case AttackTypes::Melee: break;
    }
}

// Aims at the upper body when the character has one, else at the player's own position. Scatter
// shifts the point along the world's x and y axes: 0.5 moves it by up to half a unit each way.
// Each call draws anew, so several muzzles spread separately.
P::Vec3 EnemyAttack::aimPoint(const AIHelper::EnemyAttack& attack, const AIHelper::Player& target) {
    const Controller* c = target.controller.get();
    const P::Transform* top = c ? c->BodyObjects.TopBody.get() : nullptr;
    const P::Vec3 at = top ? top->position() : target.player->transform().position();
    const float x = random().range(-attack.Scatter, attack.Scatter);
    const float y = random().range(-attack.Scatter, attack.Scatter);
    return at + P::Vec3(x, y, 0);
}

void EnemyAttack::BulletsAttack(AIHelper::EnemyAttack& attack) {
    if (attack.AttackAudio && _audio) _audio->playOnce(attack.AttackAudio.get());
    if (attack.AttackSpawnPoints.empty()) {
        log().error(kNoSpawnPoints, &object());
        return;
    }
    AIHelper::Player* target = EnemyController ? EnemyController->player() : nullptr;
    // One volley costs one round whatever the number of muzzles, so three spawn points still take
    // 1 from the magazine.
    if (attack.UseReload) attack.CurrentAmmo -= 1;
    for (const P::Ref<P::Transform>& point : attack.AttackSpawnPoints) {
        if (!point) {
            log().error(kUnsetSpawnPoint, &object());
            // An unset entry costs only its own shot; the other muzzles still fire.
            continue;
        }
        if (attack.MuzzleFlash) {
            P::SceneObject* flash =
                scene()->instantiate(*attack.MuzzleFlash, point->position(), point->rotation(), point.get());
            // The flash is attached to the muzzle so that it moves with the weapon, and the added
            // component removes it, as nothing here keeps a reference to it.
            flash->addComponent<DestroyObject>()->DestroyTime = kMuzzleFlashTime;
        }
        if (target) shoot(attack, *point, *target);
    }
}

// Resolves one bullet at once with a ray instead of a flying object. EnemyController must be set;
// BulletsAttack ensures this, since its target comes from there.
void EnemyAttack::shoot(const AIHelper::EnemyAttack& attack, const P::Transform& muzzle, const AIHelper::Player& target) {
    const P::Vec3 from = muzzle.position();
    const P::Vec3 D = aimPoint(attack, target) - from;
    const float length = glm::length(D);
    // The movement capsules and noise spheres on the way are passed: the
    // nearest hit volume, wall or crate is the impact.
    P::RaycastHitInfo hit;
    // The ray ends at the aim point, so a scattered shot that meets nothing by then leaves no
    // tracer and does no damage. The length test comes first and also protects the division below
    // from zero.
    if (length <= 0 || !Helper::DamageRaycast(*scene(), from, D, hit, length, bulletMask()) || !hit.collider) return;
    const P::Vec3 way = D / length;

    P::SceneObject* tracer = scene()->createObject("Tracer");
    tracer->transform().setPositionAndRotation(from, muzzle.rotation());
    WeaponsHelper::AddTrail(*tracer, hit.point, EnemyController->trailMaterial, kTracerWidth);

    P::Transform& hitObject = hit.collider->transform();
    if (const BodyPartCollider* part = hitObject.getComponent<BodyPartCollider>()) {
        if (Controller* c = part->Controller.get()) {
            const InventoryManager* inventory = c->WeaponManager.get();
            // The hips count as the hit part either by their own reference or, when that is unset,
            // as the first entry of BodyParts. A hit there still hurts but draws no blood.
            const bool hips = c->BodyObjects.Hips ? c->BodyObjects.Hips.get() == &hitObject
                                                  : !c->BodyParts.empty() && c->BodyParts.front().get() == &hitObject;
            if (!hips && inventory && inventory->BloodProjector)
                WeaponsHelper::CreateBlood(*inventory->BloodProjector, hit.point - way * 0.15f, P::lookRotation(way),
                                           hitObject, c->BloodHoles);
            c->Damage(attack.Damage, "Enemy", nullptr, false);
            // Gives the marker a far point on the line from the player through the enemy. With the
            // player at x = 0 and the enemy at x = 10 it lies at 10 + 10 * 1000 = 10010.
            const P::Vec3 here = EnemyController->transform().position();
            CharacterHelper::CreateHitMarker(*c, &EnemyController->transform(),
                                             here + (here - c->transform().position()) * 1000.0f);
        }
    }
    // Prefers the body reported by the ray, since a collider may belong to a rigid body higher up
    // in the hierarchy.
    if (P::RigidBody* body = hit.rigidbody ? hit.rigidbody : hitObject.getComponent<P::RigidBody>())
        body->addForceAtPosition(way * kPushForce, hit.point);
    const Surface* surface = hitObject.getComponent<Surface>();
    if (surface && surface->Material && surface->Sparks && surface->Hit) {
        const P::Quat q = P::fromToRotation(P::kUp, hit.normal);
        // Both effects are lifted off the surface along its normal, the mark by less than the
        // sparks, so that they do not lie in the same plane as the wall and flicker.
        WeaponsHelper::CreateSparks(*surface, hit.point + hit.normal * 0.01f, q, hitObject);
        WeaponsHelper::CreateHitPoint(*surface, hit.point + hit.normal * 0.001f, q, hitObject);
    }
}

void EnemyAttack::RocketsAttack(AIHelper::EnemyAttack& attack) {
    if (attack.AttackAudio && _audio) _audio->playOnce(attack.AttackAudio.get());
    if (attack.AttackSpawnPoints.empty()) return;
    AIHelper::Player* target = EnemyController ? EnemyController->player() : nullptr;
    // The round is spent before rocket and target are checked, so a launch without either still
    // uses ammunition.
    if (attack.UseReload) attack.CurrentAmmo -= 1;
    if (!attack.Rocket || !target) return;
    for (const P::Ref<P::Transform>& point : attack.AttackSpawnPoints) {
        if (!point) continue;
        P::SceneObject* rocket = scene()->instantiate(*attack.Rocket, point->position(), point->rotation());
        // Activated explicitly, because the template may be stored inactive and the copy would
        // then not fly.
        rocket->setActive(true);
        auto* flight = rocket->addComponent<FlyingProjectile>();
        flight->startPosition = EnemyController->transform().position();
        flight->isRocket = true;
        flight->ApplyForce = true;
        flight->Speed = kRocketSpeed;
        flight->isEnemy = true;
        flight->ownerName = "Enemy";
        flight->isRaycast = true;
        flight->damage = attack.Damage;
        if (attack.Explosion) flight->explosion = &attack.Explosion->transform();
        // Each rocket gets its own scattered aim point, fixed at launch: a player who moves
        // afterwards is not followed by this value.
        flight->TargetPoint = aimPoint(attack, *target);
    }
}

void EnemyAttack::FireAttack(AIHelper::EnemyAttack& attack) {
    // This method runs every frame of a burst, and the flag keeps the sound from starting over
    // each time. onFrame or StopAll clears it for the next burst.
    if (!attackAudioPlay) {
        if (_audio) {
            _audio->clip = attack.AttackAudio;
            if (attack.AttackAudio) _audio->play();
        }
        attackAudioPlay = true;
    }
    if (attack.AttackSpawnPoints.empty()) return;
    // Ammunition is counted in seconds here: a supply of 3 lasts three seconds of flame, whatever
    // the number of nozzles.
    attack.CurrentAmmo -= time().deltaTime;
    for (std::size_t i = 0; i < attack.AttackSpawnPoints.size(); ++i) {
        // Nozzles and damage volumes are paired by index, so their order in the two lists has to
        // match.
        const P::Ref<P::Transform>& point = attack.AttackSpawnPoints[i];
        if (!point) continue;
        if (attack.Fire) {
            P::SceneObject* flame = scene()->instantiate(*attack.Fire, point->position(), point->rotation());
            flame->setHideInHierarchy(true);
            flame->setActive(true);
        }
        // A nozzle beyond the volume list still burns, without a volume of its own.
        if (i < attack.DamageColliders.size())
            if (P::BoxCollider* volume = attack.DamageColliders[i].get(); volume && !volume->enabled())
                volume->setEnabled(true);
    }
}

void EnemyAttack::MeleeAttack() {
    MeleeColliders("on");
    disableColliders = true;
    // The timer runs on between blows and may be far above one second already. Without this reset,
    // onFrame would close the volumes in its next pass.
    disableCollidersTimeout = 0;
}

// Called both from code and by an animation event, hence the text argument. Exactly "on" opens the
// volumes; any other text closes them.
void EnemyAttack::MeleeColliders(const std::string& status) {
    if (AIHelper::EnemyAttack* a = _attack())
        for (const P::Ref<P::BoxCollider>& volume : a->DamageColliders)
            if (volume) volume->setEnabled(status == "on");
}

// Also disarms the melee timer, so that nothing from the stopped attack is left pending.
void EnemyAttack::StopAll() {
    if (_audio && attackAudioPlay) _audio->stop();
    attackAudioPlay = false;
    disableColliders = false;
    MeleeColliders("off");
}

P::Routine EnemyAttack::ReloadTimeout() {
    co_await P::WaitSeconds{0.5f};
    // Enemy and animator are tested after the wait, since either may have gone during that half
    // second.
    if (EnemyController && EnemyController->anim) EnemyController->anim->setBool("Reload", false);
}

// Clears the two flags after three seconds; setting them is up to whoever starts the routine.
P::Routine EnemyAttack::FlashGrenadeEffect() {
    co_await P::WaitSeconds{3};
    if (EnemyController) EnemyController->InSmoke = false;
    FlashEffectTimeout = false;
}

}  // namespace Halvenmark::Fennick::Scripts

// The event names registered here must match those stored in the clips. AttackProcess asks a clip
// for "MeleeColliders" by the same name, so a rename has to cover all three places.
FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::EnemyAttack)
FENNICK_ANIMATION_EVENT(Halvenmark::Fennick::Scripts::EnemyAttack, MeleeColliders)
FENNICK_ANIMATION_EVENT(Halvenmark::Fennick::Scripts::EnemyController, PlayAttackSound)
