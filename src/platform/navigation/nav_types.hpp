#pragma once
// Plain data of the navigation back end: bake settings, results, handles,
// agent descriptions and the debug view.

#include "platform/math.hpp"
#include "platform/slot_pool.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

// ---- Handles ----------------------------------------------------------------
// Slot index plus generation; a handle to something removed reads as stale.
template <class Tag>
using NavHandle = SlotHandle<Tag>;

using ObstacleHandle = NavHandle<struct NavObstacleTag>;
using AgentHandle = NavHandle<struct NavAgentTag>;

// ---- Baking -----------------------------------------------------------------
// Triangles are walkable on the side their normal cross(b - a, c - a) points
// to, when that side faces up within `maxSlope`.
struct NavBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float maxClimb = 0.4f;
    float maxSlope = 45.0f;       // degrees
    float cellSize = 0.0f;        // 0: agentRadius / 2
    float cellHeight = 0.0f;      // 0: cellSize / 2
    int tileSize = 64;            // cells along a tile side
    float regionMinSize = 8.0f;   // cells along a side; smaller islands are dropped
    float regionMergeSize = 20.0f;
    float edgeMaxLength = 12.0f;  // world units
    float edgeMaxError = 1.3f;    // cells
    float detailSampleDistance = 6.0f;  // cells
    float detailSampleMaxError = 1.0f;  // cell heights
    int maxObstacles = 1024;      // carving obstacles the tile cache holds at once (1..65535)
};

// Where an obstacle stands with the tile cache.
enum class ObstacleCarving : std::uint8_t {
    Carved,  // in the tile cache (the mesh is cut once `update` has run)
    NoMesh,  // nothing to cut yet
    Full,    // the tile cache holds `maxObstacles` already; tried again on the next move
};

// Outcome of an operation that can fail; `error` says what and where.
struct NavResult {
    bool ok = true;
    std::string error;

    explicit operator bool() const { return ok; }
    static NavResult success() { return {}; }
    static NavResult failure(std::string message) { return {false, std::move(message)}; }
};

struct NavLoadResult {
    bool ok = false;
    bool fromCache = false;
    std::string message;  // why the cache was not used, or why baking failed
};

// ---- Queries ----------------------------------------------------------------
struct NavHit {
    Vec3 position{0};
    float distance = 0;
};

enum class NavPathStatus : std::uint8_t {
    None,      // no start or no end on the mesh
    Partial,   // ends at the reachable point nearest the goal
    Complete,
};

// ---- Agents -----------------------------------------------------------------
struct AgentDesc {
    Vec3 position{0};
    float radius = 0.5f;
    float height = 2.0f;
    float speed = 3.5f;
    float acceleration = 8.0f;
    float angularSpeed = 120.0f;    // degrees per second, for turning toward the motion
    float stoppingDistance = 0.0f;  // stops this close to the destination
    bool updatePosition = true;     // off: the caller moves the object and pushes its position
    bool updateRotation = true;     // off: the caller turns the object
    bool enabled = true;
    int avoidanceQuality = 3;       // 0 (none) .. 3 (best)
    std::uint64_t userData = 0;
};

// ---- Debug view -------------------------------------------------------------
struct NavDebugObstacle {
    enum class Shape : std::uint8_t { Cylinder, Box } shape = Shape::Cylinder;
    Vec3 centre{0};
    float radius = 0, height = 0;  // cylinder
    Vec3 halfExtents{0};           // box
    float yaw = 0;                 // box, degrees
};

struct NavDebugView {
    std::vector<Vec3> triangles;  // three corners per walkable triangle
    std::vector<NavDebugObstacle> obstacles;
};

}  // namespace Halvenmark::Fennick::Platform
