#pragma once
// A hit volume on one bone of a playable character or an enemy: a trigger
// collider with a rigid body that records fire and melee contacts for its
// owner's once-per-frame damage step, and (on an enemy's first volume) smoke
// and the player's noise.

#include "platform/engine.hpp"
#include "platform/physics_scene/colliders.hpp"

#include <cstdint>
#include <string>

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class EnemyController;
class Controller;

class BodyPartCollider : public P::Component {
public:
    FENNICK_NESTED_ENUM(BodyPart, Head, Hands, Legs, Body)

    P::Ref<Scripts::EnemyController> EnemyController;
    P::Ref<Scripts::Controller> Controller;
    BodyPart bodyPart = BodyPart::Head;
    bool checkColliders = false;  // the owner's first volume: reports smoke and noise to an enemy owner
    bool gettingDamage = false;
    std::string attackType;  // "Fire" or "Melee"
    float damageMultiplayer = 2;
    P::Ref<P::SceneObject> attacking;  // root object of what caused the contact
    bool registerDeath = false;
    FENNICK_FIELDS(FENNICK_STATE(EnemyController), FENNICK_STATE(Controller), bodyPart, checkColliders,
                   FENNICK_STATE(gettingDamage), FENNICK_STATE(attackType), damageMultiplayer,
                   FENNICK_STATE(attacking), FENNICK_STATE(registerDeath))

    // ---- Contacts --------------------------------------------------------------------
    // A contact lasts until the first physics step of a later frame, so the
    // once-per-frame damage step sees it however many steps fell in between.
    void onPhysicsStep() override;
    void onTriggerEnter(P::Collider& other) override;
    void onTriggerStay(P::Collider& other) override;
    void onTriggerExit(P::Collider& other) override;
    // Fire and melee volumes; on an enemy, also smoke and what belongs to a character.
    bool hearsTrigger(const P::Collider& own, const P::Collider& other) const override;
    TriggerTags triggerTags() const override;

    // Forgets the recorded contact.
    void ClearContact();

    // ---- Ragdoll -----------------------------------------------------------------------
    // Alive: the bone's colliders are triggers and its body kinematic. Dead:
    // solid colliders and a body that falls.
    static void SetRagdoll(P::Transform& bone, bool ragdoll);

private:
    void record(P::Collider& other, const char* type);
    void reportToEnemy(P::Collider& other, bool staying);
    std::int64_t recordedFrame_ = -1;
    // Whether the volume's root is an enemy, found once: the broadphase asks often.
    mutable signed char onEnemy_ = -1;
};

}  // namespace Halvenmark::Fennick::Scripts
