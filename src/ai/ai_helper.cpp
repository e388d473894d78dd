/*
 * Answers the questions an enemy has: can a target be seen, where to search next, which animation
 * and speed fit the direction of movement, and where to take cover. Sight rests on a ray cast in
 * IsObstacle(), whose hits are judged by the Surface on their root object. GetCoverPoint() gathers
 * cover near both enemy and player, lets FindClosestObject() choose and walks out behind the
 * choice. Nothing about an enemy is kept here; results go to its controller, the animator, out
 * parameters or new marker objects in the scene.
 */
#include "ai/ai_helper.hpp"

#include "ai/enemy_controller.hpp"
#include "character/controller.hpp"
#include "character/surface.hpp"
#include "platform/component_type.hpp"
#include "platform/layers.hpp"
#include "platform/navigation_scene/navigation.hpp"
#include "platform/physics_scene/physics.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace Halvenmark::Fennick::Scripts {

namespace {

// Yaw and pitch (degrees, pitch > 0 looking down) of a direction.
P::Vec2 yawPitch(const P::Vec3& d) {
    // Yaw is 0 along +z and 90 along +x, so (1, -1, 0) gives yaw 90 and pitch 45.
    const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
    return {std::atan2(d.x, d.z) * P::kRad2Deg, std::atan2(-d.y, horizontal) * P::kRad2Deg};
}

int sightMask() {
    static const int mask = ~static_cast<int>(P::layerMask({"Enemy"}));
    return mask;
}

}  // namespace

// ---- Perception -----------------------------------------------------------------------------

bool AIHelper::CheckRaycast(const P::Transform& targetPoint, const P::Transform& currentPoint,
                            float peripheralAngleToSee, float directAngleToSee, float heightToSee,
                            float distanceToSee, bool attack, bool inGrass, bool& directVision, bool& isObstacle) {
    const P::Vec3 from = currentPoint.position();
    const P::Vec3 to = targetPoint.position();
    const P::Vec2 look = yawPitch(to - from);
    const P::Vec3 own = currentPoint.eulerAngles();
    // Angles left between where the enemy faces and where the target is. Wrapping and taking the
    // shortest difference makes 359 against 1 come out as 2 degrees, not 358.
    const float h = P::deltaAngle(P::wrap180(own.y), look.x);
    const float v = P::deltaAngle(P::wrap180(own.x), look.y);

    bool blocked = IsObstacle(targetPoint, currentPoint, !attack, isObstacle);
    if (inGrass && !attack && glm::distance(from, to) > 5) blocked = true;
    // directVision is only ever raised here, so the caller has to clear it first. It is settled
    // before the distanceToSee test and takes no account of the vertical angle.
    if (directAngleToSee > 0 && std::abs(h) < directAngleToSee / 2 && !blocked) directVision = true;
    if (distanceToSee <= 0) return false;
    // Half the height seen at full distance, as an angle: a height of 2 at distance 10 gives
    // asin(0.1), about 5.7 degrees up or down. The clamp keeps asin defined when half the height
    // exceeds the distance, and the return above rules out a division by zero.
    const float window = std::abs(std::asin(std::clamp(heightToSee / 2 / distanceToSee, -1.0f, 1.0f))) * P::kRad2Deg;
    return std::abs(h) < peripheralAngleToSee / 2 && !blocked && std::abs(v) < window;
}

bool AIHelper::IsObstacle(const P::Transform& targetPoint, const P::Transform& currentPoint, bool considerGrass,
                          bool& isObstacle) {
    const P::Vec3 from = currentPoint.position();
    const P::Vec3 delta = targetPoint.position() - from;
    const float length = glm::length(delta);
    // The return value says whether sight is blocked, isObstacle whether something other than
    // grass does it. isObstacle is never set without blocked, which is why the loop may stop at
    // it.
    isObstacle = false;
    P::Scene* scene = currentPoint.object().scene();
    if (!scene || length <= 0) return false;
    bool blocked = false;
    // Every enemy casts two of these a frame: one list serves them all.
    static thread_local P::RaycastHitList hits;
    P::Physics::raycastAll(*scene, from, delta, hits, length, sightMask());
    for (const P::RaycastHitInfo& hit : hits) {
        // Both answers are in: nothing further along changes them.
        if (isObstacle) break;
        if (!hit.collider) continue;
        // Components are read from the root, so a hit on a child collider counts for the whole
        // object. A root with a Controller or EnemyController never blocks, even if it has a
        // Surface.
        P::SceneObject& root = hit.collider->transform().root().object();
        const Surface* surface = nullptr;
        bool body = false;
        for (const auto& c : root.components()) {
            const P::ComponentType* type = &c->type();
            if (type == &P::componentType<Controller>() || type == &P::componentType<EnemyController>()) body = true;
            else if (type == &P::componentType<Surface>()) surface = static_cast<const Surface*>(c.get());
        }
        if (body) continue;
        if (!surface) {
            blocked = isObstacle = true;
            continue;
        }
        if (surface->Cover) continue;
        if (considerGrass || !surface->Grass) blocked = true;
        if (!surface->Grass) isObstacle = true;
    }
    return blocked;
}

// ---- Search points ----------------------------------------------------------------------------

P::Transform* AIHelper::CreatePointToCheck(P::Scene& scene, const P::Vec3& position, const std::string&) {
    P::SceneObject* point = scene.createObject("Point to check");
    point->transform().setPosition(position);
    return &point->transform();
}

// Tries at most three candidates when functionCount starts at 0. The caller's counter is raised,
// so a count carried over leaves fewer tries, but one is made in any case. Returns null when they
// fail.
P::Transform* AIHelper::GeneratePointOnNavMesh(P::Scene& scene, const P::Vec3& position, P::Vec3 direction,
                                               float distance, float& functionCount, bool randomNextDirection) {
    while (true) {
        functionCount += 1;
        const P::Vec3 candidate = position + P::normalizeSafe(direction) * distance;
        P::Vec3 nearest;
        // The search reaches 1000 units, but a candidate passes only if the mesh lies within 3
        // units of it. The marker takes the candidate's x and z at the starting height, not the
        // point found on the mesh.
        if (P::Navigation::samplePosition(scene, candidate, 1000, nearest) && glm::distance(nearest, candidate) < 3)
            return CreatePointToCheck(scene, P::Vec3(candidate.x, position.y, candidate.z), "");
        if (functionCount >= 3) return nullptr;
        if (randomNextDirection) {
            P::Random& random = scene.random();
            const float x = static_cast<float>(random.range(-5, 5));
            const float z = static_cast<float>(random.range(-5, 5));
            // y is 1, so the direction has a length even when x and z both come out 0.
            direction = P::Vec3(x, 1, z);
        } else {
            distance /= 2;
        }
    }
}

int AIHelper::GetNearestPoint(const std::vector<MovementBehavior::Behavior>& points, const P::Vec3& myPosition,
                              int nextBehaviour, int lastBehaviour) {
    int best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        if (i == nextBehaviour || i == lastBehaviour) continue;
        const P::SceneObject* point = points[static_cast<std::size_t>(i)].point.get();
        if (!point) continue;
        const P::Vec3 d = point->transform().position() - myPosition;
        const float squared = glm::dot(d, d);
        if (squared < bestDistance) {
            bestDistance = squared;
            best = i;
        }
    }
    // 0 also stands for no point found, so the caller has to rule out an empty list itself.
    return best < 0 ? 0 : best;
}

// ---- Strafing parameters ------------------------------------------------------------------------

void AIHelper::SetAnimsAxes(P::AnimationController& anim, float horizontalValue, float verticalValue, float dt) {
    // dt is the blend factor, so values approach the target gradually: from 0 to 1 at 0.1 gives
    // 0.1, then 0.19.
    anim.setFloat("Horizontal", P::lerp(anim.getFloat("Horizontal"), horizontalValue, dt));
    anim.setFloat("Vertical", P::lerp(anim.getFloat("Vertical"), verticalValue, dt));
}

void AIHelper::NullDirectionAnimations(P::AnimationController& anim) {
    for (const char* name : {"Forward", "ForwardRight", "ForwardLeft", "Left", "Right", "BackwardLeft",
                             "BackwardRight", "Backward"})
        anim.setBool(name, false);
}

void AIHelper::AllSidesMovement(float angle, P::AnimationController& anim, float dt) {
    NullDirectionAnimations(anim);
    struct Choice {
        const char* name;
        float horizontal, vertical;
    };
    const float a = angle;
    // Backward is the fallback for what no sector below covers, above 158 and at or below -158: 90
    // becomes Right, 170 stays Backward.
    Choice c{"Backward", 0, -1};
    if (a > -23 && a <= 23) c = {"Forward", 0, 1};
    else if (a > 23 && a <= 68) c = {"ForwardRight", 0.75f, 0.75f};
    else if (a > 68 && a <= 113) c = {"Right", 1, 0};
    else if (a > 113 && a <= 158) c = {"BackwardRight", 0.75f, -0.75f};
    else if (a > -68 && a <= -23) c = {"ForwardLeft", -0.75f, 0.75f};
    else if (a > -113 && a <= -68) c = {"Left", -1, 0};
    else if (a > -158 && a <= -113) c = {"BackwardLeft", -0.75f, -0.75f};
    SetAnimsAxes(anim, c.horizontal, c.vertical, dt);
    anim.setBool(c.name, true);
}

void AIHelper::GetCurrentSpeed(EnemyController& controller) {
    if (!controller.directionObject || !controller.agent) return;
    const float a = Helper::AngleBetween(controller.directionObject->forward(), controller.agent->velocity());
    // Forward reaches to 68 degrees either side, sideways from there to 113, and the rest is
    // backward; 90 gives the lateral speed. Only the forward speed depends on State.
    if (a > -68 && a < 68)
        controller.currentSpeed = controller.State == EnemyStates::Attack ? controller.runForwardSpeed
                                                                          : controller.walkForwardSpeed;
    else if ((a > -113 && a <= -68) || (a >= 68 && a < 113))
        controller.currentSpeed = controller.runLateralSpeed;
    else
        controller.currentSpeed = controller.runBackwardSpeed;
}

// ---- Cover ----------------------------------------------------------------------------------------

namespace {

// Colliders near a point, in a buffer reused by every search (no allocation per enemy and frame).
std::span<P::Collider*> collidersNear(P::Scene& scene, const P::Vec3& centre, float radius,
                                      std::vector<P::Collider*>& buffer) {
    if (buffer.size() < 256) buffer.resize(256);
    // overlapSphere returns how many it found, which may be more than fit; the buffer then grows
    // to that count and the query runs again. The span points into buffer and holds until the next
    // search with it.
    std::size_t n = P::Physics::overlapSphere(scene, centre, radius, buffer);
    if (n > buffer.size()) {
        buffer.resize(n);
        n = P::Physics::overlapSphere(scene, centre, radius, buffer);
    }
    return {buffer.data(), std::min(n, buffer.size())};
}

const Surface* coverSurface(const P::Collider& c) {
    // Looks on the collider's own object, whereas IsObstacle() looks on the root.
    const Surface* s = c.object().getComponent<Surface>();
    return s && s->Cover ? s : nullptr;
}

// Steps of the walk away from the player behind a cover; enough for any cover
// up to this many units deep.
constexpr float kCoverStep = 0.5f;
constexpr int kMaxCoverSteps = 400;

}  // namespace

P::Transform* AIHelper::GetCoverPoint(EnemyController& script) {
    AIHelper::Player* p = script.player();
    P::Scene* scene = script.scene();
    if (!p || !p->player || !scene) return nullptr;
    const float R = script.attackRadius();
    const P::Vec3 playerAt = p->player->transform().position();
    // The common case, nothing to hide behind near the enemy, costs no query.
    CoverSurfaces* covers = scene->findSystem<CoverSurfaces>();
    if (!covers || !covers->anyNear(script.transform().position(), R)) return nullptr;
    // Two buffers, because both spans are in use at once.
    static thread_local std::vector<P::Collider*> nearEnemy, nearPlayer;
    const std::span<P::Collider*> A = collidersNear(*scene, script.transform().position(), R, nearEnemy);
    const std::span<P::Collider*> B = collidersNear(*scene, playerAt, R, nearPlayer);

    std::vector<P::SceneObject*> candidates;
    std::vector<P::Collider*> colliderOf;
    for (P::Collider* c : A) {
        if (!c || !coverSurface(*c)) continue;
        P::SceneObject* o = &c->object();
        // Kept only if the same object is also near the player, within the same radius.
        const bool reachable = std::any_of(B.begin(), B.end(), [&](P::Collider* b) { return b && &b->object() == o; });
        if (!reachable) continue;
        candidates.push_back(o);
        colliderOf.push_back(c);
    }
    // Covers the other enemies hold are looked up only when there is one to
    // take: a crowd that finds none does not scan itself per enemy.
    if (!candidates.empty()) {
        std::vector<const P::SceneObject*> held;
        for (EnemyController* e : scene->findObjectsOfType<EnemyController>())
            if (e != &script && e->currentCover) held.push_back(e->currentCover.get());
        // Squeezes out held covers in place, moving both lists together so that an index still
        // names an object and its collider.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (std::find(held.begin(), held.end(), candidates[i]) != held.end()) continue;
            candidates[kept] = candidates[i];
            colliderOf[kept] = colliderOf[i];
            ++kept;
        }
        candidates.resize(kept);
        colliderOf.resize(kept);
    }
    P::SceneObject* cover = FindClosestObject(candidates, script);
    // Claimed here so that other enemies' searches skip it; the claim is dropped below if no point
    // behind it fits.
    script.currentCover = cover;
    if (!cover) return nullptr;

    const P::Vec3 coverAt = cover->transform().position();
    script.currentCoverDirection = P::normalizeSafe(coverAt - playerAt);
    const P::Vec3 dir = script.currentCoverDirection;
    const P::Collider* collider = colliderOf[static_cast<std::size_t>(
        std::find(candidates.begin(), candidates.end(), cover) - candidates.begin())];
    const P::Bounds bounds = collider->bounds();
    // A player standing at the cover's own position gives no way behind it.
    bool behind = dir != P::Vec3(0);
    P::Vec3 point = coverAt;
    float g = 0;
    // Steps outward by 0.5 until the spot one unit back is outside the bounds, which leaves room
    // between point and cover. If the bounds reach 1.2 units from coverAt along dir, g ends at
    // 2.5, as 2.0 - 1 is still inside and 2.5 - 1 is not. After 400 steps, 200 units, the cover is
    // given up.
    for (int step = 0; behind && bounds.contains(point - dir); ++step) {
        if (step == kMaxCoverSteps) behind = false;
        g += kCoverStep;
        point = coverAt + dir * g;
    }
    if (behind && glm::distance(point, playerAt) < R) {
        P::SceneObject* marker = scene->createObject("Cover Point");
        marker->setTag("CoverPoint");
        marker->transform().setPosition(point);
        return &marker->transform();
    }
    script.currentCover = nullptr;
    return nullptr;
}

P::SceneObject* AIHelper::FindClosestObject(const std::vector<P::SceneObject*>& objects, EnemyController& script) {
    AIHelper::Player* p = script.player();
    if (!p || !p->player) return nullptr;
    const P::Vec3 playerAt = p->player->transform().position();
    const P::Vec3 here = script.transform().position();
    const float radius = script.attackRadius();
    P::SceneObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (P::SceneObject* o : objects) {
        if (!o) continue;
        const float toPlayer = glm::distance(o->transform().position(), playerAt);
        // Only covers between 15 units and the attack radius from the player count, so a radius of
        // 15 or less leaves none. With radius 30, one at 12 is skipped and one at 20 stands.
        if (toPlayer <= 15 || toPlayer >= radius) continue;
        const float d = glm::distance(o->transform().position(), here);
        if (d < bestDistance) {
            bestDistance = d;
            best = o;
        }
    }
    return best;
}

}  // namespace Halvenmark::Fennick::Scripts
