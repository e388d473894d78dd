/*
 * Turns trigger events on a body volume into a recorded contact and into flags set directly on an
 * enemy. Entering records melee and staying records fire, both through one recorder that keeps the
 * source and the frame number. Staying and leaving also share one reporter, told apart by a single
 * bool. The physics step expires the contact by comparing frames, while the two filters name the
 * pairs worth an event.
 */
#include "character/body_part_collider.hpp"
#include "platform/registration.hpp"

#include "ai/enemy_controller.hpp"
#include "character/controller.hpp"
#include "platform/navigation_scene/navigation.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {
constexpr int kSmokeLayer = 13;
}  // namespace

void BodyPartCollider::ClearContact() {
    gettingDamage = false;
    attacking = nullptr;
    attackType.clear();
}

void BodyPartCollider::onPhysicsStep() {
    if (recordedFrame_ >= 0 && recordedFrame_ < time().frameCount) {
        ClearContact();
        // -1 stands for no contact, so later steps skip the clearing until something is recorded
        // again.
        recordedFrame_ = -1;
    }
}

void BodyPartCollider::record(P::Collider& other, const char* type) {
    gettingDamage = true;
    attackType = type;
    // The root is kept, not the touching collider. A second contact in the same frame replaces the
    // first.
    attacking = &other.transform().root().object();
    recordedFrame_ = time().frameCount;
}

void BodyPartCollider::onTriggerEnter(P::Collider& other) {
    if (other.object().compareTag("Melee Collider")) record(other, "Melee");
}

void BodyPartCollider::onTriggerStay(P::Collider& other) {
    // Recorded on each stay, so the frame number keeps moving and the contact outlives the expiry
    // while the fire lasts.
    if (other.object().compareTag("Fire")) record(other, "Fire");
    reportToEnemy(other, true);
}

void BodyPartCollider::onTriggerExit(P::Collider& other) { reportToEnemy(other, false); }

P::Component::TriggerTags BodyPartCollider::triggerTags() const {
    // An enemy's volume hears smoke and characters too, whatever their tags.
    if (transform().root().object().getComponent<Scripts::EnemyController>()) return {};
    return {false, {"Fire", "Melee Collider"}};
}

bool BodyPartCollider::hearsTrigger(const P::Collider& own, const P::Collider& other) const {
    const P::SceneObject& o = other.object();
    if (o.compareTag("Melee Collider") || o.compareTag("Fire")) return true;
    // Smoke and noise reach an enemy's volumes only.
    if (onEnemy_ < 0) onEnemy_ = own.transform().root().object().getComponent<Scripts::EnemyController>() ? 1 : 0;
    // 0 is no enemy, 1 an enemy and -1 not yet looked up.
    if (!onEnemy_) return false;
    return o.layer() == kSmokeLayer || other.transform().root().object().getComponent<Scripts::Controller>();
}

void BodyPartCollider::reportToEnemy(P::Collider& other, bool staying) {
    Scripts::EnemyController* enemy = EnemyController.get();
    if (!checkColliders || !enemy) return;
    if (other.object().layer() == kSmokeLayer) enemy->InSmoke = staying;
    const P::SceneObject& o = other.object();
    if (o.compareTag("Melee Collider") || o.compareTag("Fire")) return;
    P::SceneObject& root = other.transform().root().object();
    if (!root.getComponent<Scripts::Controller>()) return;
    for (AIHelper::Player& p : enemy->Players) {
        if (p.player.get() != &root) continue;
        if (!staying || p.isObstacle) {
            // An obstacle player is marked unheard even while staying.
            p.HearPlayer = false;
        } else {
            p.HearPlayer = true;
            enemy->IKnowWherePlayerIs = false;
        }
    }
}

void BodyPartCollider::SetRagdoll(P::Transform& bone, bool ragdoll) {
    for (P::Collider* c : bone.object().getComponents<P::Collider>()) c->setTrigger(!ragdoll);
    if (auto* body = bone.object().getComponent<P::RigidBody>()) {
        body->setKinematic(!ragdoll);
        // A body at rest may be asleep and would not start falling by itself.
        if (ragdoll) body->wakeUp();
    }
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::BodyPartCollider)
