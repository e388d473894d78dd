#include "platform/navigation_scene/navigation.hpp"

#include "platform/layers.hpp"
#include "platform/navigation/nav_geometry.hpp"
#include "platform/physics_scene/colliders.hpp"
#include "platform/physics_scene/triangle_mesh.hpp"
#include "platform/registration.hpp"
#include "platform/runtime.hpp"

#include <algorithm>
#include <chrono>

namespace Halvenmark::Fennick::Platform {

namespace {

// Layers whose colliders are not level geometry: characters, enemies and their volumes.
std::uint32_t defaultBakeMask() {
    return ~layerMask({"Character", "Enemy", "Grass", "Head", "Noise Collider", "Smoke", "UI", "Ignore Raycast"});
}

NavigationSystem* systemOf(const Component& c) {
    Scene* s = c.scene();
    return s && s->live() ? &s->system<NavigationSystem>() : nullptr;
}

}  // namespace

// ---- The scene system ----------------------------------------------------------------

NavigationSystem::NavigationSystem(Scene& scene) : scene_(scene), bakeMask_(defaultBakeMask()) {
    const auto& settings = scene.settings();
    auto n = settings.find("navigation");
    if (n == settings.end() || !n->is_object()) return;
    auto num = [&](const char* key, float& out) {
        if (auto it = n->find(key); it != n->end() && it->is_number()) out = it->get<float>();
    };
    num("agentRadius", settings_.agentRadius);
    num("agentHeight", settings_.agentHeight);
    num("maxClimb", settings_.maxClimb);
    num("maxSlope", settings_.maxSlope);
    num("cellSize", settings_.cellSize);
    if (auto it = n->find("layers"); it != n->end() && it->is_array()) {
        bakeMask_ = 0;
        for (const auto& l : *it)
            if (l.is_string())
                if (int layer = layerFromName(l.get<std::string>()); layer >= 0) bakeMask_ |= 1u << layer;
    }
    if (auto it = n->find("cache"); it != n->end() && it->is_boolean()) cache_ = it->get<bool>();
    if (auto it = n->find("maxObstacles"); it != n->end()) {
        if (it->is_number_integer() && it->get<std::int64_t>() >= 1 && it->get<std::int64_t>() <= 65535)
            settings_.maxObstacles = it->get<int>();
        else if (scene.runtime())
            scene.runtime()->log().error(scene.path() + ": /settings/navigation/maxObstacles: expected a whole number "
                                         "from 1 to 65535; " + std::to_string(settings_.maxObstacles) + " is used");
    }
}

void NavigationSystem::collectGeometry(std::vector<Vec3>& v, std::vector<std::uint32_t>& idx) const {
    NavGeometry g;
    for (Collider* c : scene_.findObjectsOfType<Collider>()) {
        if (!c->isActiveAndEnabled() || c->isTrigger || c->attachedRigidbody()) continue;
        if (dynamic_cast<CapsuleMover*>(c)) continue;
        if (!((bakeMask_ >> c->object().layer()) & 1u)) continue;
        const Transform& t = c->transform();
        const Vec3 scale = t.lossyScale();
        const Quat rot = t.rotation();
        auto centreOf = [&](const Vec3& local) { return t.transformPoint(local); };
        if (auto* box = dynamic_cast<BoxCollider*>(c)) {
            g.addBox(centreOf(box->center), box->size * scale, rot);
        } else if (auto* mesh = dynamic_cast<MeshCollider*>(c); mesh && mesh->mesh) {
            g.addTriangles(mesh->mesh->vertices, mesh->mesh->indices, centreOf(mesh->center), rot, scale);
        } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
            // Round obstacles block as their bounding boxes.
            g.addBox(centreOf(sphere->center), Vec3(sphere->radius * 2) * scale, rot);
        } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(c)) {
            Vec3 size(capsule->radius * 2);
            size[std::clamp(capsule->direction, 0, 2)] = capsule->height;
            g.addBox(centreOf(capsule->center), size * scale, rot);
        }
    }
    v = std::move(g.vertices);
    idx = std::move(g.indices);
}

bool NavigationSystem::ensureMesh() {
    if (attempted_) return baked_;
    attempted_ = true;
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
    collectGeometry(vertices, indices);
    if (indices.empty()) return false;
    Log& log = scene_.runtime()->log();
    auto start = std::chrono::steady_clock::now();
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
    for (PathAgent* a : agents_) world_.warpAgent(a->handle_, a->transform().position());
    return baked_;
}

void NavigationSystem::animate(float dt) {
    if (agents_.empty() && obstacles_.empty()) return;
    ensureMesh();
    for (CarvingObstacle* o : obstacles_) o->place(dt);
    for (PathAgent* a : agents_) {
        if (!a->isActiveAndEnabled()) continue;
        // The logic moved the object itself (or teleported it): the agent follows.
        std::uint64_t stamp = a->transform().changeStamp();
        const bool moved = stamp != a->writtenStamp_;
        if (!a->updatePosition || moved) world_.setAgentPosition(a->handle_, a->transform().position());
        if (!a->updateRotation || moved) world_.setAgentYaw(a->handle_, a->transform().eulerAngles().y);
    }
    world_.update(dt);
    for (PathAgent* a : agents_) {
        if (!a->isActiveAndEnabled()) continue;
        Transform& t = a->transform();
        if (a->updatePosition) t.setPosition(world_.agentPosition(a->handle_));
        if (a->updateRotation) t.setRotation(fromEuler(0, world_.agentYaw(a->handle_), 0));
        a->writtenStamp_ = t.changeStamp();
    }
}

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

void NavigationSystem::remove(PathAgent& a) {
    if (!a.handle_.isSet()) return;
    world_.removeAgent(a.handle_);
    a.handle_ = {};
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &a), agents_.end());
}

void NavigationSystem::add(CarvingObstacle& o) {
    if (std::find(obstacles_.begin(), obstacles_.end(), &o) == obstacles_.end()) obstacles_.push_back(&o);
    o.place(0);
}

void NavigationSystem::remove(CarvingObstacle& o) {
    o.release();
    o.placed_ = false;
    obstacles_.erase(std::remove(obstacles_.begin(), obstacles_.end(), &o), obstacles_.end());
}

// ---- Queries ------------------------------------------------------------------------------

bool Navigation::samplePosition(Scene& scene, const Vec3& position, float maxDistance, Vec3& hit) {
    NavigationSystem& s = scene.system<NavigationSystem>();
    if (!s.ensureMesh()) return false;
    NavHit h;
    if (!s.world().samplePosition(position, maxDistance, h)) return false;
    hit = h.position;
    return true;
}

NavPathStatus Navigation::findPath(Scene& scene, const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) {
    NavigationSystem& s = scene.system<NavigationSystem>();
    if (!s.ensureMesh()) return NavPathStatus::None;
    return s.world().findPath(from, to, corners);
}

// ---- Path agent --------------------------------------------------------------------------------

NavigationSystem* PathAgent::system() const { return systemOf(*this); }

void PathAgent::onEnable() {
    if (NavigationSystem* s = system()) s->add(*this);
}
void PathAgent::onDisable() {
    if (NavigationSystem* s = system(); s && handle_.isSet()) s->world().setAgentEnabled(handle_, false);
}
void PathAgent::onDestroy() {
    if (NavigationSystem* s = system()) s->remove(*this);
}

bool PathAgent::setDestination(const Vec3& goal) {
    NavigationSystem* s = system();
    if (!s || !handle_.isSet() || !isActiveAndEnabled()) return false;
    s->ensureMesh();
    return s->world().setDestination(handle_, goal);
}

#define FENNICK_AGENT_GET(expr, fallback)                    \
    NavigationSystem* s = system();                          \
    if (!s || !handle_.isSet()) return fallback;             \
    return s->world().expr

Vec3 PathAgent::destination() const { FENNICK_AGENT_GET(destination(handle_), transform().position()); }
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
    if (NavigationSystem* s = system(); s && carve) s->add(*this);
}
void CarvingObstacle::onDisable() {
    if (NavigationSystem* s = system()) s->remove(*this);
}
void CarvingObstacle::onDestroy() {
    if (NavigationSystem* s = system()) s->remove(*this);
}

bool CarvingObstacle::isCarving() const {
    NavigationSystem* s = system();
    return s && handle_.isSet() && s->world().obstacleCarving(handle_) == ObstacleCarving::Carved;
}

void CarvingObstacle::release() {
    if (NavigationSystem* s = system(); s && handle_.isSet()) s->world().removeObstacle(handle_);
    handle_ = {};
}

void CarvingObstacle::cut(NavigationWorld& w, const Vec3& centre, float yaw) {
    if (!handle_.isSet()) {
        const Vec3 scale = transform().lossyScale();
        handle_ = shape == ObstacleShape::Capsule
                      ? w.addCylinderObstacle(centre, radius * std::max(scale.x, scale.z), height * scale.y)
                      : w.addBoxObstacle(centre, size * scale * 0.5f, yaw);
    } else {
        // Re-cuts only past the world's thresholds; retries one that found no room.
        w.moveObstacle(handle_, centre, yaw);
    }
    const ObstacleCarving state = handle_.isSet() ? w.obstacleCarving(handle_) : ObstacleCarving::NoMesh;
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

void CarvingObstacle::place(float deltaTime) {
    NavigationSystem* s = system();
    if (!s) return;
    NavigationWorld& w = s->world();
    const Transform& t = transform();
    const Vec3 centre = t.transformPoint(center);
    const float yaw = t.eulerAngles().y;
    if (!placed_ || !carveOnlyStationary) {
        placed_ = true;
        anchor_ = centre;
        stillFor_ = 0;
        cut(w, centre, yaw);
        return;
    }
    if (glm::distance(centre, anchor_) > moveThreshold) {
        // On the move: the cut goes until it stands still again.
        anchor_ = centre;
        stillFor_ = 0;
        release();
        return;
    }
    stillFor_ += deltaTime;
    if (handle_.isSet() || stillFor_ >= timeToStationary) cut(w, centre, yaw);
}
}  // namespace Halvenmark::Fennick::Platform

FENNICK_COMPONENT(Halvenmark::Fennick::Platform::PathAgent)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::CarvingObstacle)
