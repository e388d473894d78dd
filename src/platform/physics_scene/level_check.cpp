// What the physics system checks of a level as it loads: its "physics"
// settings, and how many colliders overlap. Stacked colliders cost the
// broadphase a test per pair as they are added, and every pair with a moving
// body holds contact data: a few thousand bodies in one place would take
// minutes and gigabytes before the first frame.

#include "platform/field_io.hpp"
#include "platform/level_checks.hpp"
#include "platform/physics_scene/colliders.hpp"
#include "platform/physics_scene/triangle_mesh.hpp"
#include "platform/scene_object.hpp"

#include <algorithm>
#include <cmath>

namespace Halvenmark::Fennick::Platform {

namespace {

// ---- Settings ------------------------------------------------------------------------------
// Gravity beyond this (in units per second squared, per axis) sends bodies out
// of any level within a frame.
constexpr float kMaxGravity = 1000;

bool checkSettings(const LevelCheckInput& level, LoadContext& ctx) {
    auto p = level.settings.find("physics");
    if (p == level.settings.end()) return true;
    const std::string place = "/settings/physics";
    if (!p->is_object()) return ctx.fail(place, "expected an object, got " + jsonTypeName(*p));
    for (auto it = p->begin(); it != p->end(); ++it)
        if (it.key() != "gravity")
            return ctx.fail(appendPlace(place, it.key()), unknownKeyMessage(it.key(), "the physics settings", {"gravity"}));
    if (auto g = p->find("gravity"); g != p->end()) {
        Vec3 gravity;
        if (!readValue(*g, gravity, ctx, place + "/gravity")) return false;
        for (int i = 0; i < 3; ++i)
            if (std::abs(gravity[i]) > kMaxGravity)
                return ctx.fail(appendPlace(place + "/gravity", static_cast<std::size_t>(i)),
                                "gravity of " + std::to_string(gravity[i]) + " is beyond the limit of " +
                                    std::to_string(static_cast<int>(kMaxGravity)));
    }
    return true;
}

// ---- Overlaps ------------------------------------------------------------------------------
// Pairs of colliders whose bounds overlap, counted over the whole level, and
// those of them where one side moves (a rigid body or a character's capsule)
// and neither is a trigger: a trigger holds no contact data, so a character's
// own hit volumes around its capsule are not bodies stacked in one place.
constexpr std::size_t kMaxOverlaps = 1000000;
constexpr std::size_t kMaxMovingOverlaps = 10000;

struct Box {
    Vec3 min, max;
    bool moving;
    bool trigger;
    const Collider* collider;
};

// The world bounds of an oriented box of half size `half` around local `centre`.
Box orientedBox(const Collider& c, const Vec3& centre, const Vec3& half) {
    const Transform& t = c.transform();
    const Vec3 h = glm::abs(half * t.lossyScale());
    const glm::mat3 r = glm::mat3_cast(t.rotation());
    const Vec3 extent = glm::abs(r[0]) * h.x + glm::abs(r[1]) * h.y + glm::abs(r[2]) * h.z;
    const Vec3 mid = t.transformPoint(centre);
    return {mid - extent, mid + extent, false, c.isTrigger, &c};
}

bool boundsOf(const Collider& c, Box& out) {
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        out = orientedBox(c, box->center, box->size * 0.5f);
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        out = orientedBox(c, sphere->center, Vec3(sphere->radius));
    } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        Vec3 half(capsule->radius);
        half[std::clamp(capsule->direction, 0, 2)] = std::max(capsule->height * 0.5f, capsule->radius);
        out = orientedBox(c, capsule->center, half);
    } else if (auto* mover = dynamic_cast<const CapsuleMover*>(&c)) {
        out = orientedBox(c, mover->center, Vec3(mover->radius, std::max(mover->height * 0.5f, mover->radius), mover->radius));
    } else if (auto* mesh = dynamic_cast<const MeshCollider*>(&c); mesh && mesh->mesh && !mesh->mesh->vertices.empty()) {
        Vec3 mn(mesh->mesh->vertices[0]), mx(mn);
        for (const Vec3& v : mesh->mesh->vertices) {
            mn = glm::min(mn, v);
            mx = glm::max(mx, v);
        }
        out = orientedBox(c, c.center + (mn + mx) * 0.5f, (mx - mn) * 0.5f);
    } else {
        return false;
    }
    return std::isfinite(out.min.x + out.min.y + out.min.z + out.max.x + out.max.y + out.max.z);
}

bool moves(const Collider& c) {
    if (dynamic_cast<const CapsuleMover*>(&c)) return true;
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (t->object().getComponent<RigidBody>()) return true;
    return false;
}

bool checkOverlaps(const LevelCheckInput& level, LoadContext& ctx) {
    std::vector<Box> boxes;
    level.forEachComponent([&](Component& component, bool active) {
        auto* c = dynamic_cast<Collider*>(&component);
        Box b;
        if (!c || !active || !c->enabled() || !boundsOf(*c, b)) return;
        b.moving = moves(*c);
        boxes.push_back(b);
    });
    if (boxes.size() < 2) return true;
    // Sweep along the axis where the colliders' extents overlap least: their
    // summed lengths over the span of them all.
    Vec3 lo(boxes[0].min), hi(boxes[0].max), lengths(0);
    for (const Box& b : boxes) {
        lo = glm::min(lo, b.min);
        hi = glm::max(hi, b.max);
        lengths += b.max - b.min;
    }
    const Vec3 density = lengths / glm::max(hi - lo, Vec3(1e-6f));
    const int axis = density.x <= density.y && density.x <= density.z ? 0 : density.y <= density.z ? 1 : 2;
    std::sort(boxes.begin(), boxes.end(), [axis](const Box& a, const Box& b) { return a.min[axis] < b.min[axis]; });
    std::size_t all = 0, moving = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Box& a = boxes[i];
        for (std::size_t j = i + 1; j < boxes.size() && boxes[j].min[axis] <= a.max[axis]; ++j) {
            const Box& b = boxes[j];
            if (a.min.x > b.max.x || b.min.x > a.max.x || a.min.y > b.max.y || b.min.y > a.max.y ||
                a.min.z > b.max.z || b.min.z > a.max.z)
                continue;
            ++all;
            if ((a.moving || b.moving) && !a.trigger && !b.trigger) ++moving;
            if (all > kMaxOverlaps)
                return ctx.fail(level.placeOf(b.collider->object()),
                                "more than " + std::to_string(kMaxOverlaps) +
                                    " pairs of colliders overlap (the limit): colliders are stacked here");
            if (moving > kMaxMovingOverlaps)
                return ctx.fail(level.placeOf(b.collider->object()),
                                "more than " + std::to_string(kMaxMovingOverlaps) +
                                    " pairs of colliders overlap where a rigid body or character moves (the "
                                    "limit): bodies are stacked here");
        }
    }
    return true;
}

[[maybe_unused]] const bool kChecked = (addLevelCheck({"physics", &checkSettings}), addLevelCheck({"", &checkOverlaps}), true);

}  // namespace

}  // namespace Halvenmark::Fennick::Platform
