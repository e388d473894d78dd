#pragma once
// One navigation world per scene: a navigation mesh baked with Recast into
// Detour's tile cache (so obstacles can carve it), queries on it, carving
// obstacles and a crowd of path agents.
//
// It knows nothing of scene objects: the component layer hands in the static
// geometry as triangles (see NavGeometry), keeps handles to obstacles and
// agents, pushes obstacle and agent positions in and reads agent positions
// back after `update`. Single threaded and deterministic.

#include "platform/navigation/nav_types.hpp"

#include <memory>
#include <span>
#include <string>
#include <vector>

class dtNavMesh;

namespace Halvenmark::Fennick::Platform {

class NavigationWorld {
public:
    NavigationWorld();
    ~NavigationWorld();
    NavigationWorld(const NavigationWorld&) = delete;
    NavigationWorld& operator=(const NavigationWorld&) = delete;

    // ---- Mesh ---------------------------------------------------------------
    // Replaces the mesh only on success; obstacles and agents carry over.
    NavResult bake(std::span<const Vec3> vertices, std::span<const std::uint32_t> indices,
                   const NavBuildSettings& settings = {});
    // What a bake checks before it starts: settings the rasteriser can take,
    // and a cell grid of at least one cell and at most the tile limit over the
    // geometry (the settings alone without geometry). Levels run it as they load.
    static NavResult checkBake(std::span<const Vec3> vertices, std::span<const std::uint32_t> indices,
                               const NavBuildSettings& settings);
    // Identifies geometry and settings; a cache file is valid only for its hash.
    static std::uint64_t geometryHash(std::span<const Vec3> vertices, std::span<const std::uint32_t> indices,
                                      const NavBuildSettings& settings);
    // Written to a new file, then renamed over `path`.
    NavResult save(const std::string& path) const;
    // Rejects a file that is corrupt or was baked for another hash.
    NavResult load(const std::string& path, std::uint64_t expectedHash);
    // Loads the cache when it matches; otherwise bakes and rewrites it.
    NavLoadResult loadOrBake(std::span<const Vec3> vertices, std::span<const std::uint32_t> indices,
                             const NavBuildSettings& settings, const std::string& cachePath);
    bool hasMesh() const;
    // The Detour mesh itself, for tools that run Detour on the same mesh
    // (benchmarks set a plain crowd beside ours); null without a mesh.
    const dtNavMesh* detourMesh() const;
    std::uint64_t meshHash() const;
    const NavBuildSettings& settings() const;

    // ---- Queries ------------------------------------------------------------
    // Nearest point of the mesh within `maxDistance` (all areas).
    bool samplePosition(const Vec3& point, float maxDistance, NavHit& hit) const;
    // Corners of the straight path, start and end included.
    NavPathStatus findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const;
    // Whether the mesh lies directly below or above the point within the tolerance.
    bool isOnMesh(const Vec3& point, float verticalTolerance = 0.5f) const;

    // ---- Carving obstacles --------------------------------------------------
    // Cut the mesh where they stand once `update` has processed them. A
    // cylinder is given by its centre (half its height above its base).
    ObstacleHandle addCylinderObstacle(const Vec3& centre, float radius, float height);
    ObstacleHandle addBoxObstacle(const Vec3& centre, const Vec3& halfExtents, float yawDegrees);
    // Re-carves only when it moved or turned past the thresholds since it was
    // last carved, so a still obstacle costs nothing.
    bool moveObstacle(ObstacleHandle obstacle, const Vec3& centre, float yawDegrees = 0);
    bool removeObstacle(ObstacleHandle obstacle);
    bool isAlive(ObstacleHandle obstacle) const;
    ObstacleCarving obstacleCarving(ObstacleHandle obstacle) const;
    void setObstacleThresholds(float distance, float degrees);

    // ---- Agents -------------------------------------------------------------
    AgentHandle addAgent(const AgentDesc& desc);
    bool removeAgent(AgentHandle agent);
    bool isAlive(AgentHandle agent) const;
    // A disabled agent leaves the crowd; enabling puts it back where it was.
    bool setAgentEnabled(AgentHandle agent, bool enabled);
    // Heads for the mesh point nearest `goal` (an off-mesh goal is allowed);
    // the same goal again does not plan anew. False when no mesh point lies
    // within the destination search distance.
    bool setDestination(AgentHandle agent, const Vec3& goal);
    Vec3 destination(AgentHandle agent) const;  // the mesh point it heads for
    bool hasDestination(AgentHandle agent) const;
    bool resetPath(AgentHandle agent);
    bool setStopped(AgentHandle agent, bool stopped);
    bool isStopped(AgentHandle agent) const;

    bool setSpeed(AgentHandle agent, float speed);
    bool setAcceleration(AgentHandle agent, float acceleration);
    bool setAngularSpeed(AgentHandle agent, float degreesPerSecond);
    bool setStoppingDistance(AgentHandle agent, float distance);
    bool setAgentSize(AgentHandle agent, float radius, float height);
    bool setUpdatePosition(AgentHandle agent, bool update);
    bool setUpdateRotation(AgentHandle agent, bool update);
    AgentDesc agentDesc(AgentHandle agent) const;

    // The caller moved the object (update-position off, or a direct write):
    // the agent follows along the mesh, or jumps there if it cannot.
    bool setAgentPosition(AgentHandle agent, const Vec3& position);
    bool warpAgent(AgentHandle agent, const Vec3& position);
    Vec3 agentPosition(AgentHandle agent) const;
    Vec3 agentVelocity(AgentHandle agent) const;  // zero while stopped
    // Heading in degrees (yaw), turned toward the motion at the angular speed
    // while update-rotation is on; set it when the caller turns the object.
    float agentYaw(AgentHandle agent) const;
    bool setAgentYaw(AgentHandle agent, float yawDegrees);
    // Along the path to the destination; straight-line while still planning.
    float remainingDistance(AgentHandle agent) const;
    bool isAgentOnMesh(AgentHandle agent) const;
    bool pathPending(AgentHandle agent) const;
    std::uint32_t pathRequestCount(AgentHandle agent) const;  // plans requested so far
    void setDestinationSearchDistance(float distance);         // default 20

    // ---- Stepping -----------------------------------------------------------
    // Processes pending obstacle work, then moves the agents by `dt`.
    void update(float dt);
    void updateObstacles();

    // ---- Debug view ---------------------------------------------------------
    void debugView(NavDebugView& out) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Halvenmark::Fennick::Platform
