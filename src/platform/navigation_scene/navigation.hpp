#pragma once
// Navigation of a scene: the mesh baked from its static colliders, path agents
// and carving obstacles as components, and the queries game logic makes.
//
// The level's settings may tune the bake:
//   {"settings": {"navigation": {"agentRadius": 0.4, "agentHeight": 1.8, "maxClimb": 0.4,
//                                "maxSlope": 45, "cellSize": 0.2, "layers": ["Default"],
//                                "cache": false, "maxObstacles": 1024}}}
// Within: agentRadius above 0 up to 50, agentHeight above 0 up to 100,
// maxClimb 0 to 100, maxSlope 0 to below 90, cellSize 0 (half the agent
// radius) or 0.01 to 10, maxObstacles 1 to 65535; in cells the agent may span
// at most 255. "maxObstacles" is how many carving obstacles cut the mesh at
// once; one more is a warning that names it, and it cuts once a place is free.
// A level that has path agents or carving obstacles (or templates with them)
// is refused as it loads when the bake could not take its walkable geometry
// (too many tiles, or a cell larger than the geometry).
// The mesh is baked (or read from "<level>.navmesh" next to the level when
// "cache" is on and the geometry hash matches) the first time it is needed.

#include "platform/component.hpp"
#include "platform/load_error.hpp"
#include "platform/math.hpp"
#include "platform/navigation/navigation_world.hpp"
#include "platform/reflection.hpp"
#include "platform/scene.hpp"

#include <vector>

namespace Halvenmark::Fennick::Platform {

class PathAgent;
class CarvingObstacle;
class Collider;
class LoadContext;
struct NavGeometry;

// ---- Settings ---------------------------------------------------------------------
struct NavigationSettings {
    NavBuildSettings build;
    std::uint32_t bakeMask = 0;  // layers whose static colliders are baked
    bool cache = false;
};
// Reads the "navigation" section of a level's settings; false, with the
// place, for a bad entry.
bool readNavigationSettings(const Json& levelSettings, NavigationSettings& out, LoadContext& ctx);

// ---- Queries ----------------------------------------------------------------------
class Navigation {
public:
    // The nearest point on the scene's navigation mesh within `maxDistance` (all areas).
    static bool samplePosition(Scene& scene, const Vec3& position, float maxDistance, Vec3& hit);
    static NavPathStatus findPath(Scene& scene, const Vec3& from, const Vec3& to, std::vector<Vec3>& corners);
};

// ---- The scene system ----------------------------------------------------------------
class NavigationSystem : public SceneSystem {
public:
    explicit NavigationSystem(Scene& scene);

    NavigationWorld& world() { return world_; }
    // Bakes on first call; false when the level has no walkable geometry.
    bool ensureMesh();
    // Triangles of the static colliders the bake uses (world space).
    void collectGeometry(std::vector<Vec3>& vertices, std::vector<std::uint32_t>& indices) const;
    // What one static collider adds to the bake on those layers.
    static void addBakeGeometry(const Collider& collider, std::uint32_t bakeMask, NavGeometry& g);
    const NavBuildSettings& buildSettings() const { return settings_; }

    void animate(float deltaTime) override;

    void add(PathAgent& a);
    void remove(PathAgent& a);
    void add(CarvingObstacle& o);
    void remove(CarvingObstacle& o);

private:
    Scene& scene_;
    NavigationWorld world_;
    NavBuildSettings settings_;
    std::uint32_t bakeMask_;
    bool cache_ = false;
    bool attempted_ = false;
    friend class CarvingObstacle;
    bool baked_ = false;
    std::vector<PathAgent*> agents_;
    std::vector<CarvingObstacle*> obstacles_;
};

// ---- Path agent ------------------------------------------------------------------------
class PathAgent : public Component {
public:
    float speed = 3.5f;
    float angularSpeed = 120;
    float acceleration = 8;
    float stoppingDistance = 0;
    float radius = 0.5f;
    float height = 2;
    bool updatePosition = true;
    bool updateRotation = true;
    FENNICK_FIELDS(speed, angularSpeed, acceleration, stoppingDistance, radius, height, updatePosition,
                   updateRotation)

    // Heads for the mesh point nearest `goal`; the same goal again does not plan anew.
    bool setDestination(const Vec3& goal);
    Vec3 destination() const;
    bool isStopped() const;
    void setStopped(bool stopped);
    void resetPath();
    void warp(const Vec3& position);
    // Zero while stopped.
    Vec3 velocity() const;
    float remainingDistance() const;
    bool isOnNavMesh() const;
    bool pathPending() const;
    // Applies changed speed, acceleration, angular speed, stopping distance, size and flags.
    void refresh();
    // Cheap every frame: one value changed.
    void setSpeed(float value);
    void setUpdateRotation(bool value);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class NavigationSystem;
    NavigationSystem* system() const;
    AgentHandle handle_;
    std::uint64_t writtenStamp_ = 0;
};

// ---- Carving obstacle ------------------------------------------------------------------
FENNICK_ENUM(ObstacleShape, Box, Capsule)

// Cuts the navigation mesh where it stands, and follows its object. With
// `carveOnlyStationary` (the default) a moving obstacle lets go of its cut
// once it moves farther than `moveThreshold` from where it stood, and cuts
// again after standing within it for `timeToStationary` seconds: walking
// characters do not rebuild the mesh every frame. A new obstacle cuts at once.
class CarvingObstacle : public Component {
public:
    ObstacleShape shape = ObstacleShape::Capsule;
    Vec3 center{0};
    Vec3 size{1};         // box
    float radius = 0.5f;  // capsule
    float height = 2;     // capsule
    bool carve = true;
    bool carveOnlyStationary = true;
    float moveThreshold = 0.1f;
    float timeToStationary = 0.5f;
    FENNICK_FIELDS(shape, center, size, radius, height, carve, carveOnlyStationary, moveThreshold, timeToStationary)

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    // Cutting the mesh now (false while it moves, or while the tile cache is full).
    bool isCarving() const;

private:
    friend class NavigationSystem;
    NavigationSystem* system() const;
    void place(float deltaTime);
    void cut(NavigationWorld& w, const Vec3& centre, float yaw);
    void release();
    ObstacleHandle handle_;
    Vec3 anchor_{0};       // where it last stood still
    float stillFor_ = 0;   // seconds within the threshold of the anchor
    bool placed_ = false;  // placed since it was switched on
    bool warned_ = false;  // told the level it found no room
};

}  // namespace Halvenmark::Fennick::Platform
