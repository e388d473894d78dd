// The hit-volume set-up shared by playable characters and enemies, the
// damage ray that finds them, and the recursive layer change.

#include "session/helper.hpp"

#include "ai/enemy_controller.hpp"
#include "character/controller.hpp"
#include "platform/layers.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {

constexpr int kHeadLayer = 11;
using Part = BodyPartCollider::BodyPart;

// The part of each of the eleven bones.
constexpr std::array<Part, 11> kBoneParts{Part::Body, Part::Body, Part::Head, Part::Legs, Part::Legs, Part::Legs,
                                          Part::Legs, Part::Hands, Part::Hands, Part::Hands, Part::Hands};

// Serves characters and enemies alike, as long as the owner has these four multiplier fields. A
// part without its own case counts as body.
template <class Owner>
float multiplierOf(const Owner& owner, Part part) {
    switch (part) {
        case Part::Head: return owner.headMultiplier;
        case Part::Hands: return owner.handsMultiplier;
        case Part::Legs: return owner.legsMultiplier;
        default: return owner.bodyMultiplier;
    }
}

// A hit volume on the bone: its own, or a new one. Alive, its colliders are
// triggers and its body kinematic.
BodyPartCollider* volumeOn(P::Transform& bone) {
    auto* volume = bone.object().getComponent<BodyPartCollider>();
    if (!volume) volume = bone.object().addComponent<BodyPartCollider>();
    BodyPartCollider::SetRagdoll(bone, false);
    return volume;
}

// Bones are matched to parts by position, so the list must follow the order of kBoneParts: index 2
// is the head and gets headMultiplier.
template <class Owner>
void manageBones(const std::vector<P::Ref<P::Transform>>& bones, Owner* owner) {
    if (!owner) return;
    // Bones beyond the eleventh are ignored, and a shorter list is handled as far as it goes.
    const std::size_t n = std::min(bones.size(), kBoneParts.size());
    for (std::size_t i = 0; i < n; ++i)
        Helper::ManageBodyCollider(bones[i].get(), owner, kBoneParts[i], multiplierOf(*owner, kBoneParts[i]));
    // Only the volume of the first bone is flagged. It has to be looked up again because
    // ManageBodyCollider does not return it.
    if (!bones.empty() && bones[0])
        if (auto* first = bones[0]->object().getComponent<BodyPartCollider>()) first->checkColliders = true;
}

}  // namespace

bool Helper::PassesDamageRays(const P::Collider& collider) {
    // Looked up on the first call and kept for all later ones.
    static const int noiseLayer = P::layerFromName("Noise Collider");
    const P::SceneObject& o = collider.object();
    // The noise sphere goes by its name too: a character's layer change takes it to "Character".
    return o.layer() == noiseLayer || o.name() == "Noise Collider" || dynamic_cast<const P::CapsuleMover*>(&collider);
}

bool Helper::DamageRaycast(P::Scene& scene, const P::Vec3& origin, const P::Vec3& direction, P::RaycastHitInfo& hit,
                           float maxDistance, int mask) {
    // The filter is true for what may stop the ray. Noise spheres and capsule movers are left out,
    // so the ray can go on to the hit volumes behind them.
    return P::Physics::raycastNearest(
        scene, origin, direction, hit, [](const P::Collider* c) { return !c || !PassesDamageRays(*c); }, maxDistance,
        mask);
}

void Helper::ChangeLayersRecursively(P::Transform& trans, const std::string& name) {
    // Returning here also leaves everything below the head object on its present layer. The
    // exception holds only for a change to "Character".
    if (name == "Character" && trans.object().layer() == kHeadLayer) return;
    const int layer = P::layerFromName(name);
    // An unknown layer name changes nothing, though the children are still visited.
    if (layer >= 0) trans.object().setLayer(layer);
    for (P::Transform* child : trans.children()) ChangeLayersRecursively(*child, name);
}

void Helper::ManageBodyColliders(const std::vector<P::Ref<P::Transform>>& BodyParts, Controller* controller) {
    manageBones(BodyParts, controller);
}

void Helper::ManageBodyCollider(P::Transform* bodyPart, Controller* controller, Part bodyPartType,
                                float multiplier) {
    // An empty bone entry is skipped. Running the set-up again reuses the existing volume and
    // overwrites these fields.
    if (!bodyPart) return;
    BodyPartCollider* volume = volumeOn(*bodyPart);
    volume->Controller = controller;
    volume->bodyPart = bodyPartType;
    volume->damageMultiplayer = multiplier;
}

void Helper::ManageBodyColliders(const std::vector<P::Ref<P::Transform>>& BodyParts, EnemyController* controller) {
    manageBones(BodyParts, controller);
}

void Helper::ManageBodyCollider(P::Transform* bodyPart, EnemyController* controller, Part bodyPartType,
                                float multiplier) {
    if (!bodyPart || !controller) return;
    BodyPartCollider* volume = volumeOn(*bodyPart);
    volume->EnemyController = controller;
    volume->bodyPart = bodyPartType;
    volume->damageMultiplayer = multiplier;
    // The enemy also keeps a list of its volumes, which the playable character's overload does not
    // do. Each call appends without looking for an earlier entry.
    controller->allBodyColliders.push_back(volume);
}

// Sets up a single collider instead of a bone list. The body part is left as it is, SetRagdoll is
// not called, and the caller decides which collider carries the checkColliders flag.
void Helper::ManageBodyCollider(P::Collider* collider, EnemyController* controller, float multiplier,
                                bool firstCollider) {
    if (!collider || !controller) return;
    P::SceneObject& o = collider->object();
    auto* volume = o.getComponent<BodyPartCollider>();
    if (!volume) volume = o.addComponent<BodyPartCollider>();
    volume->checkColliders = firstCollider;
    controller->allBodyColliders.push_back(volume);
    volume->EnemyController = controller;
    volume->damageMultiplayer = multiplier;
}

}  // namespace Halvenmark::Fennick::Scripts
