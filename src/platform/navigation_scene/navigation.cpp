/*
 * Connects scene components to a navigation world: level settings are read and checked, static
 * colliders become bake triangles, and agents and obstacles are mirrored in the world through
 * handles. The mesh is attempted once, on the first frame that has an agent or obstacle, or
 * earlier if a query or destination asks for it. Each frame then pushes object positions in, steps
 * the world and writes agent positions back. Change stamps tell the system's own transform writes
 * from those of other code. Outside a live scene the components find no system and do nothing or
 * return a fallback.
 */
#include "platform/navigation_scene/navigation.hpp"

#include "platform/field_io.hpp"
#include "platform/layers.hpp"
#include "platform/level_checks.hpp"
#include "platform/navigation/nav_geometry.hpp"
#include "platform/physics_scene/colliders.hpp"
#include "platform/physics_scene/triangle_mesh.hpp"
#include "platform/registration.hpp"
#include "platform/runtime.hpp"
#include "platform/suggest.hpp"

#include <algorithm>
#include <chrono>

namespace Halvenmark::Fennick::Platform {

namespace {

// Layers whose colliders are not level geometry: characters, enemies and their volumes.
std::uint32_t defaultBakeMask() {
    // The mask is inverted, so a layer that is not listed here is baked by default.
    return ~layerMask({"Character", "Enemy", "Grass", "Head", "Noise Collider", "Smoke", "UI", "Ignore Raycast"});
}

// Returns null for a component without a scene or in one that is not live; callers take that as
// nothing to do.
NavigationSystem* systemOf(const Component& c) {
    Scene* s = c.scene();
    return s && s->live() ? &s->system<NavigationSystem>() : nullptr;
}

// ---- Settings and the level check ------------------------------------------------------
constexpr float kMaxAgentRadius = 50;
// The messages in readNavigationSettings spell these limits out as text, so a changed limit needs
// its message changed too.
constexpr float kMaxAgentHeight = 100;
constexpr float kMaxClimb = 100;
constexpr float kMinCellSize = 0.01f;
constexpr float kMaxCellSize = 10;

// Any navigation user among the level's objects or the templates it may copy.
bool usesNavigation(const LevelCheckInput& level) {
    auto isUser = [](const Component& c) {
        return dynamic_cast<const PathAgent*>(&c) || dynamic_cast<const CarvingObstacle*>(&c);
    };
    bool found = false;
    level.forEachComponent([&](Component& c, bool) { found = found || isUser(c); });
    level.forEachTemplateComponent([&](const Component& c) { found = found || isUser(c); });
    return found;
}

// Tests the settings alone first, then gathers the level's static triangles as the bake would and
// tests the settings against them. A failure is reported through ctx at the place in the level
// that most likely causes it.
bool checkNavigation(const LevelCheckInput& level, LoadContext& ctx) {
    NavigationSettings settings;
    if (!readNavigationSettings(level.settings, settings, ctx)) return false;
    const std::string settingsPlace = "/settings/navigation";
    // Settings the bake cannot take, whatever the geometry.
    if (NavResult r = NavigationWorld::checkBake({}, {}, settings.build); !r) return ctx.fail(settingsPlace, r.error);
    // Without agents or obstacles the level is not held to the grid limits, and the geometry is
    // not gathered.
    if (!usesNavigation(level)) return true;
    NavGeometry all;
    const SceneObject* largest = nullptr;
    float largestSize = -1;
    level.forEachComponent([&](Component& component, bool active) {
        auto* c = dynamic_cast<Collider*>(&component);
        // Matches the choice made in collectGeometry: colliders that are switched off or belong to
        // a rigid body are not static geometry.
        if (!c || !active || !c->enabled() || c->getComponentInParent<RigidBody>(true)) return;
        // Each collider goes into a geometry of its own first, so that its extent can be measured
        // before it is merged.
        NavGeometry one;
        NavigationSystem::addBakeGeometry(*c, settings.bakeMask, one);
        if (one.vertices.empty()) return;
        Vec3 mn(one.vertices[0]), mx(mn);
        for (const Vec3& v : one.vertices) {
            mn = glm::min(mn, v);
            mx = glm::max(mx, v);
        }
        // Only the ground extent counts: a floor of 100 x 1 x 40 scores 100 and outranks a tower
        // of 5 x 80 x 5.
        const float size = std::max(mx.x - mn.x, mx.z - mn.z);
        // The start value of -1 lets the first collider win even at size 0, and of two equal ones
        // the earlier stays.
        if (!(size <= largestSize)) {
            largestSize = size;
            largest = &c->object();
        }
        // The indices of one count from 0, so they shift by the number of vertices merged before
        // it.
        const auto base = static_cast<std::uint32_t>(all.vertices.size());
        all.vertices.insert(all.vertices.end(), one.vertices.begin(), one.vertices.end());
        for (std::uint32_t i : one.indices) all.indices.push_back(base + i);
    });
    if (all.indices.empty()) return true;
    // A grid over the limit is usually stretched by one big object, so the error names the
    // largest; the settings are named only if there is none.
    if (NavResult r = NavigationWorld::checkBake(all.vertices, all.indices, settings.build); !r)
        return ctx.fail(largest ? level.placeOf(*largest) : settingsPlace, r.error);
    return true;
}

// The comma expression registers the check during static initialisation; the constant exists only
// to run that call.
[[maybe_unused]] const bool kNavigationChecked = (addLevelCheck({"navigation", &checkNavigation}), true);

}  // namespace

// Starts from the defaults and overwrites just the keys that are present. On failure ctx holds the
// error and out may be partly filled, so a caller that wants to keep its old values must read into
// a separate object.
bool readNavigationSettings(const Json& levelSettings, NavigationSettings& out, LoadContext& ctx) {
    out = {};
    out.bakeMask = defaultBakeMask();
    auto n = levelSettings.find("navigation");
    if (n == levelSettings.end()) return true;
    const std::string place = "/settings/navigation";
    if (!n->is_object()) return ctx.fail(place, "expected an object, got " + jsonTypeName(*n));
    static const std::vector<std::string_view> kKeys = {"agentRadius", "agentHeight", "maxClimb", "maxSlope",
                                                        "cellSize",    "layers",      "cache",    "maxObstacles"};
    // Unknown keys are errors, so a misspelt setting cannot quietly leave its default in force.
    for (auto it = n->begin(); it != n->end(); ++it)
        if (std::find(kKeys.begin(), kKeys.end(), it.key()) == kKeys.end())
            return ctx.fail(appendPlace(place, it.key()), unknownKeyMessage(it.key(), "the navigation settings", kKeys));
    // A number within [lo, hi]; `above` makes lo itself out of range.
    auto number = [&](const char* key, float& value, float lo, float hi, bool above, const char* range) {
        auto it = n->find(key);
        // An absent key counts as success and keeps the default.
        if (it == n->end()) return true;
        const std::string p = appendPlace(place, key);
        float v = 0;
        if (!readValue(*it, v, ctx, p)) return false;
        // Written as negations so that NaN fails too. A radius of 0 is refused because above is
        // set, while a maxClimb of 0 passes.
        if (!(above ? v > lo : v >= lo) || !(v <= hi)) return ctx.fail(p, it->dump() + " is outside " + range);
        value = v;
        return true;
    };
    NavBuildSettings& b = out.build;
    if (!number("agentRadius", b.agentRadius, 0, kMaxAgentRadius, true, "0 (not included) to 50") ||
        !number("agentHeight", b.agentHeight, 0, kMaxAgentHeight, true, "0 (not included) to 100") ||
        !number("maxClimb", b.maxClimb, 0, kMaxClimb, false, "0 to 100") ||
        !number("maxSlope", b.maxSlope, 0, 89.999f, false, "0 to below 90"))
        return false;
    if (auto it = n->find("cellSize"); it != n->end()) {
        float cell = 0;
        if (!readValue(*it, cell, ctx, place + "/cellSize")) return false;
        // Zero is let through below the minimum because it means a derived size: an agent radius
        // of 0.5 gives cells of 0.25.
        if (cell != 0 && !(cell >= kMinCellSize && cell <= kMaxCellSize))
            return ctx.fail(place + "/cellSize",
                            it->dump() + " is outside 0.01 to 10 (or 0: half the agent radius)");
        b.cellSize = cell;
    }
    if (auto it = n->find("layers"); it != n->end()) {
        std::vector<std::string> names;
        if (!readValue(*it, names, ctx, place + "/layers")) return false;
        // A given list replaces the default mask instead of adding to it, so an empty list bakes
        // no collider at all.
        out.bakeMask = 0;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int layer = layerFromName(names[i]);
            if (layer < 0) {
                std::vector<std::string_view> known;
                for (int l = 0; l < kLayerCount; ++l)
                    if (!layerName(l).empty()) known.push_back(layerName(l));
                return ctx.fail(appendPlace(place + "/layers", i),
                                "unknown layer \"" + names[i] + "\"" + didYouMean(names[i], known));
            }
            // Each layer is one bit: layers 0 and 3 give 1 | 8 = 9.
            out.bakeMask |= 1u << layer;
        }
    }
    if (auto it = n->find("cache"); it != n->end() && !readValue(*it, out.cache, ctx, place + "/cache")) return false;
    if (auto it = n->find("maxObstacles"); it != n->end()) {
        std::int64_t v = 0;
        if (!detail::integerIn(*it, 1, 65535, v))
            return ctx.fail(place + "/maxObstacles", "expected a whole number from 1 to 65535");
        b.maxObstacles = static_cast<int>(v);
    }
    return true;
}

// ---- The scene system ----------------------------------------------------------------

NavigationSystem::NavigationSystem(Scene& scene) : scene_(scene), bakeMask_(defaultBakeMask()) {
    // Levels are checked as they load; settings put together in code still get a message.
    LoadContext ctx(scene.path().empty() ? scene.name() : scene.path());
    // Read into a local first, so an error halfway through leaves the members at their defaults.
    NavigationSettings read;
    if (readNavigationSettings(scene.settings(), read, ctx)) {
        settings_ = read.build;
        bakeMask_ = read.bakeMask;
        cache_ = read.cache;
    } else if (scene.runtime()) {
        scene.runtime()->log().error(ctx.error().format() + "; the default navigation settings are used");
    }
}

// Gathers the triangles of all active colliders without a rigid body and replaces the contents of
// both vectors.
void NavigationSystem::collectGeometry(std::vector<Vec3>& v, std::vector<std::uint32_t>& idx) const {
    NavGeometry g;
    for (Collider* c : scene_.findObjectsOfType<Collider>())
        if (c->isActiveAndEnabled() && !c->attachedRigidbody()) addBakeGeometry(*c, bakeMask_, g);
    v = std::move(g.vertices);
    idx = std::move(g.indices);
}

// Turns one collider into world-space triangles and adds them to g. The level check and
// collectGeometry both go through here, so the check measures the same shapes that are baked.
// Triggers, capsule movers, layers outside the mask and other collider types add nothing.
void NavigationSystem::addBakeGeometry(const Collider& c, std::uint32_t bakeMask, NavGeometry& g) {
    if (c.isTrigger || dynamic_cast<const CapsuleMover*>(&c)) return;
    if (!((bakeMask >> c.object().layer()) & 1u)) return;
    const Transform& t = c.transform();
    const Vec3 scale = t.lossyScale();
    const Quat rot = t.rotation();
    auto centreOf = [&](const Vec3& local) { return t.transformPoint(local); };
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        g.addBox(centreOf(box->center), box->size * scale, rot);
    } else if (auto* mesh = dynamic_cast<const MeshCollider*>(&c); mesh && mesh->mesh) {
        g.addTriangles(mesh->mesh->vertices, mesh->mesh->indices, centreOf(mesh->center), rot, scale);
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        // Round obstacles block as their bounding boxes.
        g.addBox(centreOf(sphere->center), Vec3(sphere->radius * 2) * scale, rot);
    } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        // The box is as wide as the capsule and as long as its height along the chosen axis:
        // radius 0.5, height 2 and direction 1 give (1, 2, 1). The clamp keeps the axis index
        // within the vector.
        Vec3 size(capsule->radius * 2);
        size[std::clamp(capsule->direction, 0, 2)] = capsule->height;
        g.addBox(centreOf(capsule->center), size * scale, rot);
    }
}

// Builds the mesh on the first call and returns the remembered outcome on later ones.
bool NavigationSystem::ensureMesh() {
    if (attempted_) return baked_;
    // Set before any work, so a failed or empty attempt is not repeated every frame.
    attempted_ = true;
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
    collectGeometry(vertices, indices);
    // A scene without static geometry is no error; it simply has no mesh.
    if (indices.empty()) return false;
    Log& log = scene_.runtime()->log();
    auto start = std::chrono::steady_clock::now();
    // The cache file is named after the scene's path, so a scene without one is baked directly.
    if (cache_ && !scene_.path().empty()) {
        std::string error;
        auto file = scene_.runtime()->assets().resolve(scene_.path() + ".navmesh", error);
        if (file) {
            NavLoadResult r = world_.loadOrBake(vertices, indices, settings_, file->string());
            baked_ = r.ok;
            if (!r.ok) log.error("Navigation mesh could not be built: " + r.message);
            else if (!r.fromCache && !r.message.empty()) log.info("Navigation mesh rebaked: " + r.message);
        }
    } else {
        NavResult r = world_.bake(vertices, indices, settings_);
        baked_ = r.ok;
        if (!r.ok) log.error("Navigation mesh could not be built: " + r.error);
    }
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (baked_) {
        log.info("Navigation mesh ready");
        log.timing(cache_ ? "navigation mesh (cache or bake)" : "navigation mesh bake", ms);
    }
    // Agents and obstacles registered before the bake come along.
    for (CarvingObstacle* o : obstacles_) o->place(0);
    // Warping puts each agent on the new mesh at the place where its object stands now.
    for (PathAgent* a : agents_) world_.warpAgent(a->handle_, a->transform().position());
    return baked_;
}

// Runs one navigation frame in a fixed order: place obstacles, push agent transforms in, step the
// world, then write the results back.
void NavigationSystem::animate(float dt) {
    // A scene without navigation users does not pay for a bake here.
    if (agents_.empty() && obstacles_.empty()) return;
    ensureMesh();
    for (CarvingObstacle* o : obstacles_) o->place(dt);
    for (PathAgent* a : agents_) {
        if (!a->isActiveAndEnabled()) continue;
        // The logic moved the object itself (or teleported it): the agent follows.
        std::uint64_t stamp = a->transform().changeStamp();
        // The stamp was stored after the last write-back, so a different one means that something
        // else has changed the transform since.
        const bool moved = stamp != a->writtenStamp_;
        // With updatePosition off the object leads and its position is pushed on every frame;
        // otherwise only after an outside change.
        if (!a->updatePosition || moved) world_.setAgentPosition(a->handle_, a->transform().position());
        if (!a->updateRotation || moved) world_.setAgentYaw(a->handle_, a->transform().eulerAngles().y);
    }
    world_.update(dt);
    for (PathAgent* a : agents_) {
        if (!a->isActiveAndEnabled()) continue;
        Transform& t = a->transform();
        if (a->updatePosition) t.setPosition(world_.agentPosition(a->handle_));
        // Only the yaw comes from the agent; pitch and roll are set to zero.
        if (a->updateRotation) t.setRotation(fromEuler(0, world_.agentYaw(a->handle_), 0));
        // Taken after both writes. An earlier stamp would make the next frame mistake these writes
        // for an outside move.
        a->writtenStamp_ = t.changeStamp();
    }
}

// The first enable creates the agent from the component's fields. Later ones find the handle still
// set, because disabling keeps it, and only switch the agent on again.
void NavigationSystem::add(PathAgent& a) {
    if (!a.handle_.isSet()) {
        AgentDesc d;
        d.position = a.transform().position();
        d.radius = a.radius;
        d.height = a.height;
        d.speed = a.speed;
        d.acceleration = a.acceleration;
        d.angularSpeed = a.angularSpeed;
        d.stoppingDistance = a.stoppingDistance;
        d.updatePosition = a.updatePosition;
        d.updateRotation = a.updateRotation;
        a.handle_ = world_.addAgent(d);
        // The agent starts facing where its object faces.
        world_.setAgentYaw(a.handle_, a.transform().eulerAngles().y);
        agents_.push_back(&a);
    }
    world_.setAgentEnabled(a.handle_, true);
}

// Ends the registration for good, as opposed to disabling. Clearing the handle makes a second call
// harmless and lets a later add create a new agent.
void NavigationSystem::remove(PathAgent& a) {
    if (!a.handle_.isSet()) return;
    world_.removeAgent(a.handle_);
    a.handle_ = {};
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &a), agents_.end());
}

void NavigationSystem::add(CarvingObstacle& o) {
    // The list holds each obstacle once, however often it is added.
    if (std::find(obstacles_.begin(), obstacles_.end(), &o) == obstacles_.end()) obstacles_.push_back(&o);
    // Before the mesh exists nothing can be cut: the bake places every
    // obstacle where it then stands, with the fields its creator set after
    // enabling it (cutting at once would mark it as moved and let it go).
    if (attempted_) o.place(0);
}

// Both disabling and destroying lead here, so it has to work for an obstacle that is already gone
// from the list. Resetting placed_ makes the next enable cut at once instead of waiting for the
// obstacle to stand still.
void NavigationSystem::remove(CarvingObstacle& o) {
    o.release();
    o.placed_ = false;
    obstacles_.erase(std::remove(obstacles_.begin(), obstacles_.end(), &o), obstacles_.end());
}

// ---- Queries ------------------------------------------------------------------------------

bool Navigation::samplePosition(Scene& scene, const Vec3& position, float maxDistance, Vec3& hit) {
    NavigationSystem& s = scene.system<NavigationSystem>();
    // The first query may have to bake the mesh and then takes as long as that does. On failure
    // hit is left alone.
    if (!s.ensureMesh()) return false;
    NavHit h;
    if (!s.world().samplePosition(position, maxDistance, h)) return false;
    hit = h.position;
    return true;
}

NavPathStatus Navigation::findPath(Scene& scene, const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) {
    NavigationSystem& s = scene.system<NavigationSystem>();
    // Without a mesh this returns before corners is cleared, so only the status tells whether the
    // list is valid.
    if (!s.ensureMesh()) return NavPathStatus::None;
    return s.world().findPath(from, to, corners);
}

// ---- Path agent --------------------------------------------------------------------------------

NavigationSystem* PathAgent::system() const { return systemOf(*this); }

void PathAgent::onEnable() {
    if (NavigationSystem* s = system()) s->add(*this);
}
void PathAgent::onDisable() {
    // The handle stays, so the world keeps the agent's record until onDestroy removes it.
    if (NavigationSystem* s = system(); s && handle_.isSet()) s->world().setAgentEnabled(handle_, false);
}
void PathAgent::onDestroy() {
    if (NavigationSystem* s = system()) s->remove(*this);
}

bool PathAgent::setDestination(const Vec3& goal) {
    NavigationSystem* s = system();
    if (!s || !handle_.isSet() || !isActiveAndEnabled()) return false;
    // A goal may be set before the first animate, when there is no mesh yet to find it on.
    s->ensureMesh();
    return s->world().setDestination(handle_, goal);
}

// Expands to a whole getter body: it declares s, returns the fallback without a system or handle,
// and otherwise asks the world. It therefore has to stand alone in its function.
#define FENNICK_AGENT_GET(expr, fallback)                    \
    NavigationSystem* s = system();                          \
    if (!s || !handle_.isSet()) return fallback;             \
    return s->world().expr

Vec3 PathAgent::destination() const { FENNICK_AGENT_GET(destination(handle_), transform().position()); }
// An agent that is not registered reads as stopped.
bool PathAgent::isStopped() const { FENNICK_AGENT_GET(isStopped(handle_), true); }
Vec3 PathAgent::velocity() const { FENNICK_AGENT_GET(agentVelocity(handle_), Vec3(0)); }
float PathAgent::remainingDistance() const { FENNICK_AGENT_GET(remainingDistance(handle_), 0.0f); }
bool PathAgent::isOnNavMesh() const { FENNICK_AGENT_GET(isAgentOnMesh(handle_), false); }
bool PathAgent::pathPending() const { FENNICK_AGENT_GET(pathPending(handle_), false); }

#undef FENNICK_AGENT_GET

void PathAgent::setStopped(bool stopped) {
    if (NavigationSystem* s = system(); s && handle_.isSet()) s->world().setStopped(handle_, stopped);
}

void PathAgent::resetPath() {
    if (NavigationSystem* s = system(); s && handle_.isSet()) s->world().resetPath(handle_);
}

void PathAgent::warp(const Vec3& position) {
    transform().setPosition(position);
    if (NavigationSystem* s = system(); s && handle_.isSet()) {
        s->world().warpAgent(handle_, position);
        // The world already has this position, so the stamp is taken over; otherwise the next
        // animate would push the position and yaw again as an outside move.
        writtenStamp_ = transform().changeStamp();
    }
}

void PathAgent::setSpeed(float value) {
    if (speed == value) return;
    speed = value;
    if (NavigationSystem* s = system(); s && handle_.isSet()) s->world().setSpeed(handle_, speed);
}

void PathAgent::setUpdateRotation(bool value) {
    if (updateRotation == value) return;
    updateRotation = value;
    if (NavigationSystem* s = system(); s && handle_.isSet()) s->world().setUpdateRotation(handle_, updateRotation);
}

// Pushes the tunable fields to the world in one go, for values that were written to the fields
// directly. Before the agent has a handle nothing is lost, since add reads the same fields when it
// creates the agent.
void PathAgent::refresh() {
    NavigationSystem* s = system();
    if (!s || !handle_.isSet()) return;
    NavigationWorld& w = s->world();
    w.setSpeed(handle_, speed);
    w.setAcceleration(handle_, acceleration);
    w.setAngularSpeed(handle_, angularSpeed);
    w.setStoppingDistance(handle_, stoppingDistance);
    w.setAgentSize(handle_, radius, height);
    w.setUpdatePosition(handle_, updatePosition);
    w.setUpdateRotation(handle_, updateRotation);
}

// ---- Carving obstacle -----------------------------------------------------------------------

NavigationSystem* CarvingObstacle::system() const { return systemOf(*this); }

void CarvingObstacle::onEnable() {
    // The carve field is read at this moment: with it off the obstacle is not registered and
    // animate does not place it.
    if (NavigationSystem* s = system(); s && carve) s->add(*this);
}
void CarvingObstacle::onDisable() {
    if (NavigationSystem* s = system()) s->remove(*this);
}
void CarvingObstacle::onDestroy() {
    if (NavigationSystem* s = system()) s->remove(*this);
}

// True as soon as the tile cache has accepted the obstacle, which can be before the next update
// cuts the mesh.
bool CarvingObstacle::isCarving() const {
    NavigationSystem* s = system();
    return s && handle_.isSet() && s->world().obstacleCarving(handle_) == ObstacleCarving::Carved;
}

void CarvingObstacle::release() {
    // An unloading level takes its navigation world along: no re-cut of tiles per obstacle.
    if (NavigationSystem* s = system(); s && handle_.isSet() && !scene()->tearingDown())
        s->world().removeObstacle(handle_);
    // Cleared even when the removal was skipped, so the next cut creates a new obstacle.
    handle_ = {};
}

// Creates the obstacle in the world on the first call and moves it on later ones. Size and scale
// are read only at creation, so a change to them shows after a release and a new cut.
void CarvingObstacle::cut(NavigationWorld& w, const Vec3& centre, float yaw) {
    if (!handle_.isSet()) {
        const Vec3 scale = transform().lossyScale();
        // A cylinder has one radius, so it takes the larger horizontal scale: radius 0.5 under
        // scale (2, 1, 3) becomes 1.5. The box is given by half extents, hence the factor 0.5.
        handle_ = shape == ObstacleShape::Capsule
                      ? w.addCylinderObstacle(centre, radius * std::max(scale.x, scale.z), height * scale.y)
                      : w.addBoxObstacle(centre, size * scale * 0.5f, yaw);
    } else {
        // Re-cuts only past the world's thresholds; retries one that found no room.
        w.moveObstacle(handle_, centre, yaw);
    }
    // The world returns an empty handle for a shape it refuses, such as one with a zero size; that
    // counts as not cut and gives no warning.
    const ObstacleCarving state = handle_.isSet() ? w.obstacleCarving(handle_) : ObstacleCarving::NoMesh;
    // Warns once for each spell without room; warned_ is cleared only when the obstacle has been
    // cut, so the retries in between stay quiet.
    if (state == ObstacleCarving::Full && !warned_) {
        warned_ = true;
        log().warning("Navigation obstacle \"" + object().name() + "\" does not cut the navigation mesh: the level "
                      "allows " + std::to_string(system()->buildSettings().maxObstacles) +
                      " obstacles at once (settings/navigation/maxObstacles); it cuts once one is free",
                      this);
    } else if (state == ObstacleCarving::Carved) {
        warned_ = false;
    }
}

// Decides on each frame whether the obstacle should cut the mesh. With carveOnlyStationary it cuts
// when first placed, lets go when it moves, and cuts again after standing still for
// timeToStationary. A deltaTime of 0 places it without advancing that clock.
void CarvingObstacle::place(float deltaTime) {
    NavigationSystem* s = system();
    if (!s) return;
    NavigationWorld& w = s->world();
    const Transform& t = transform();
    const Vec3 centre = t.transformPoint(center);
    const float yaw = t.eulerAngles().y;
    // Without carveOnlyStationary every call goes to cut, and the world's own thresholds decide
    // whether the tiles are cut anew.
    if (!placed_ || !carveOnlyStationary) {
        placed_ = true;
        anchor_ = centre;
        stillFor_ = 0;
        cut(w, centre, yaw);
        return;
    }
    // The anchor stays put during smaller shifts, so they add up: with a moveThreshold of 0.1, two
    // steps of 0.06 the same way count as a move.
    if (glm::distance(centre, anchor_) > moveThreshold) {
        // On the move: the cut goes until it stands still again.
        anchor_ = centre;
        stillFor_ = 0;
        release();
        return;
    }
    stillFor_ += deltaTime;
    // A held handle is passed on every frame, so small shifts and turns still reach the world.
    // After a release the clock decides: with timeToStationary at 0.5 and frames of 0.1, the cut
    // returns after about five still frames.
    if (handle_.isSet() || stillFor_ >= timeToStationary) cut(w, centre, yaw);
}
}  // namespace Halvenmark::Fennick::Platform

FENNICK_COMPONENT(Halvenmark::Fennick::Platform::PathAgent)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::CarvingObstacle)
