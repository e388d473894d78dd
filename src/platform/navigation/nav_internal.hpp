#pragma once
// Private state of NavigationWorld, shared by its implementation files only.

#include "platform/navigation/navigation_world.hpp"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <memory>
#include <vector>

namespace Halvenmark::Fennick::Platform::NavDetail {

inline constexpr unsigned short kWalkFlag = 1;
inline constexpr int kMaxPathPolys = 512;
inline constexpr int kQueryNodes = 4096;

struct NavMeshDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct TileCacheDeleter {
    void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

// Tile layers are stored as they are: they are small, and the cache file is
// checksummed as a whole.
struct RawCompressor : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override;
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override;
};

// Every walkable polygon gets area 0 and the walk flag, so filters pass it.
struct WalkableMeshProcess : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
};

// A baked mesh: the tile cache, the mesh it builds and a query on it.
struct MeshSet {
    std::unique_ptr<dtTileCache, TileCacheDeleter> tileCache;
    std::unique_ptr<dtNavMesh, NavMeshDeleter> navMesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    std::uint64_t hash = 0;
    NavBuildSettings settings;
};

template <class Record>
using Pool = SlotPool<Record>;

struct ObstacleRecord {
    std::uint32_t generation = 0;
    bool alive = false;
    NavDebugObstacle shape;     // where it should be
    NavDebugObstacle carved;    // where the tile cache has it
    dtObstacleRef ref = 0;      // 0: not in the tile cache
    bool noRoom = false;        // the last carve found the tile cache full
};

struct AgentRecord {
    std::uint32_t generation = 0;
    bool alive = false;
    AgentDesc desc;
    int crowdIndex = -1;
    Vec3 position{0};  // kept while out of the crowd
    float yaw = 0;
    bool hasDestination = false;
    bool stopped = false;
    bool arrived = false;
    Vec3 requestedGoal{0};
    Vec3 destination{0};
    dtPolyRef destinationRef = 0;
    std::uint32_t pathRequests = 0;
};

}  // namespace Halvenmark::Fennick::Platform::NavDetail

namespace Halvenmark::Fennick::Platform {

struct NavigationWorld::Impl {
    dtTileCacheAlloc allocator;  // plain heap allocation for tile rebuilds
    NavDetail::RawCompressor compressor;
    NavDetail::WalkableMeshProcess meshProcess;
    dtQueryFilter filter;  // all areas
    NavDetail::MeshSet mesh;

    NavDetail::Pool<NavDetail::ObstacleRecord> obstacles;
    float obstacleMoveThreshold = 0.1f;
    float obstacleTurnThreshold = 5.0f;

    NavDetail::Pool<NavDetail::AgentRecord> agents;
    std::unique_ptr<dtCrowd, NavDetail::CrowdDeleter> crowd;
    int crowdCapacity = 0;
    float crowdMaxRadius = 0;
    std::vector<std::uint32_t> crowdOwner;  // crowd index -> agent record
    float destinationSearch = 20.0f;

    Impl();

    // ---- Building (nav_build.cpp) ----
    NavResult buildMeshSet(std::span<const Vec3> vertices, std::span<const std::uint32_t> indices,
                           const NavBuildSettings& settings, NavDetail::MeshSet& out);
    // Tile cache and mesh objects for the given parameters, empty of tiles.
    NavResult createMeshSet(const dtTileCacheParams& tcParams, const dtNavMeshParams& nmParams,
                            NavDetail::MeshSet& out);
    // Makes `next` the current mesh, carrying obstacles and agents over.
    void adoptMesh(NavDetail::MeshSet&& next);

    // ---- Obstacles (nav_obstacles.cpp) ----
    bool carve(NavDetail::ObstacleRecord& o);
    void uncarve(NavDetail::ObstacleRecord& o);
    void flushTileCache();

    // ---- Crowd (nav_crowd.cpp) ----
    void rebuildCrowd(int capacity);
    bool joinCrowd(std::uint32_t agent);
    void leaveCrowd(std::uint32_t agent);
    dtCrowdAgentParams crowdParams(const NavDetail::AgentRecord& a) const;
    void requestTarget(NavDetail::AgentRecord& a);
    void halt(NavDetail::AgentRecord& a);
    void updateCrowd(float dt);
    // Along the crowd's look-ahead corners; `complete` when they reach the end.
    float cornerDistance(const dtCrowdAgent& agent, bool& complete) const;
    float pathDistance(const dtCrowdAgent& agent) const;  // along the whole corridor

    // ---- Queries ----
    bool nearestPoly(const Vec3& point, const Vec3& halfExtents, dtPolyRef& ref, Vec3& nearest) const;
};

}  // namespace Halvenmark::Fennick::Platform
