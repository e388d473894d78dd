// Baking: Recast rasterises each tile of the triangle soup into heightfield
// layers, Detour's tile cache keeps them and builds the navigation mesh from
// them (again whenever obstacles change).

#include "platform/navigation/nav_internal.hpp"

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Halvenmark::Fennick::Platform {

using namespace NavDetail;

namespace {

constexpr std::uint64_t kFnvOffset = 1469598103934665603ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;
// Hashed ahead of everything else in geometryHash, so changing this number changes the result for
// identical geometry and settings.
constexpr std::uint32_t kHashVersion = 1;

// Running hash that folds in one byte at a time, xor first and multiply second, so the order of
// the input matters. The multiplication wraps modulo 2^64, which is well defined for unsigned
// integers.
struct Hasher {
    std::uint64_t h = kFnvOffset;
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
    }
    // Hashes the object's bytes as they lie in memory, so T must have no padding, and 0.0f and
    // -0.0f hash differently although they compare equal.
    template <class T>
    void value(const T& v) {
        bytes(&v, sizeof v);
    }
};

struct Resolved {
    float cs, ch;
};

// A size of zero means "derive it": the cell is half the agent radius and the cell height half the
// resulting cell size. A radius of 0.5 with both sizes zero gives cs 0.25 and ch 0.125. The
// checks, the rasteriser and the bake all call this, so they agree on the grid.
Resolved resolve(const NavBuildSettings& s) {
    float cs = s.cellSize > 0 ? s.cellSize : s.agentRadius * 0.5f;
    float ch = s.cellHeight > 0 ? s.cellHeight : cs * 0.5f;
    return {cs, ch};
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The smallest cell a bake takes, and how many cells the agent may span
// (Recast keeps span heights and walkable areas in bytes).
constexpr float kMinCellSize = 0.001f;
constexpr double kMaxAgentCells = 255;
// Tiles along each side and in all.
constexpr double kMaxTiles = 1 << 14;

// Checks the raw fields first and the derived cell counts last, since resolve and the divisions
// below only make sense once radius, height and cell sizes are known to be finite and not
// negative.
NavResult validateSettings(const NavBuildSettings& s) {
    auto positive = [](float f) { return std::isfinite(f) && f > 0; };
    if (!positive(s.agentRadius) || !positive(s.agentHeight))
        return NavResult::failure("navigation bake: agent radius and height must be positive");
    // Written as a negated comparison because NaN fails every comparison: maxClimb < 0 would let
    // NaN pass, !(maxClimb >= 0) rejects it. The later range checks use the same form.
    if (!(s.maxClimb >= 0) || !std::isfinite(s.maxClimb) || !(s.maxSlope >= 0 && s.maxSlope < 90))
        return NavResult::failure("navigation bake: max climb must not be negative and max slope lie in 0..90");
    if (!(s.cellSize >= 0) || !(s.cellHeight >= 0) || !std::isfinite(s.cellSize) || !std::isfinite(s.cellHeight))
        return NavResult::failure("navigation bake: cell size and height must not be negative");
    // The upper bound also keeps a layer's width and height within the unsigned char fields of the
    // tile header filled in by TileRasteriser::build.
    if (s.tileSize < 16 || s.tileSize > 128)
        return NavResult::failure("navigation bake: tile size " + std::to_string(s.tileSize) + " is outside 16..128");
    if (s.maxObstacles < 1 || s.maxObstacles > 65535)
        return NavResult::failure("navigation bake: max obstacles must lie in 1..65535");
    // In cells the agent must fit what the rasteriser's spans and tile borders
    // hold; counted in floating point, as the sizes are turned into integers.
    const Resolved r = resolve(s);
    // The height may be half as small as the cell because a derived height is half the cell size:
    // a cell of exactly 0.001 with no explicit height gives 0.0005 and still passes.
    if (!(r.cs >= kMinCellSize) || !(r.ch >= kMinCellSize / 2))
        return NavResult::failure("navigation bake: cell size " + std::to_string(r.cs) + " and height " +
                                  std::to_string(r.ch) + " must be at least " + std::to_string(kMinCellSize) +
                                  " and " + std::to_string(kMinCellSize / 2));
    // Rounds height, climb and radius the same way as the TileRasteriser constructor, so the
    // numbers tested are the numbers used. An agent 2 units high with ch 0.125 spans 16 cells;
    // with ch 0.005 it spans about 400 and is refused. Keep both places in step.
    const double cells[] = {std::ceil(double(s.agentHeight) / r.ch), std::floor(double(s.maxClimb) / r.ch),
                            std::ceil(double(s.agentRadius) / r.cs), double(s.edgeMaxLength) / r.cs};
    const char* what[] = {"agent height", "max climb", "agent radius", "edge length"};
    for (int i = 0; i < 4; ++i)
        if (!(cells[i] <= kMaxAgentCells))
            return NavResult::failure("navigation bake: the " + std::string(what[i]) + " spans " +
                                      std::to_string(static_cast<long long>(std::min(cells[i], 1e15))) +
                                      " cells, more than the limit of " + std::to_string(kMaxAgentCells) +
                                      "; raise the cell size");
    return NavResult::success();
}

// Everything later code takes for granted about the input is established here, and the first
// offending vertex or index is named in the message. Settings come first because they are cheap to
// check, while the two loops walk the whole mesh.
NavResult validate(std::span<const Vec3> vertices, std::span<const std::uint32_t> indices, const NavBuildSettings& s) {
    if (NavResult r = validateSettings(s); !r) return r;
    if (vertices.empty() || indices.empty()) return NavResult::failure("navigation bake: no triangles");
    if (indices.size() % 3 != 0)
        return NavResult::failure("navigation bake: " + std::to_string(indices.size()) +
                                  " indices is not a whole number of triangles");
    // One infinite or NaN coordinate would spoil the bounds, and with them the grid size and the
    // tile numbers computed from them.
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (!finite(vertices[i]))
            return NavResult::failure("navigation bake: vertex " + std::to_string(i) + " is not finite");
    // The binning loop in buildMeshSet and Recast itself index the vertex array without a check of
    // their own, so an index outside it has to be stopped here.
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= vertices.size())
            return NavResult::failure("navigation bake: index " + std::to_string(i) + " (triangle " +
                                      std::to_string(i / 3) + ") refers to vertex " + std::to_string(indices[i]) +
                                      " of " + std::to_string(vertices.size()));
    return NavResult::success();
}

// The cell grid over the geometry's bounds: at least one cell each way, and
// tiles within the limit. Counted in floating point first: far-flung geometry
// would overflow the integer grid size.
NavResult checkGrid(const float* bmin, const float* bmax, const NavBuildSettings& s) {
    const Resolved res = resolve(s);
    // Widened before subtracting: coordinates of -3e38 and 3e38 are valid floats, but their
    // difference is infinite in float and an ordinary value in double.
    const double spanX = static_cast<double>(bmax[0]) - bmin[0], spanZ = static_cast<double>(bmax[2]) - bmin[2];
    const std::string spans = std::to_string(spanX) + " x " + std::to_string(spanZ) + " units";
    // Adding 0.5 mirrors the rounding in rcCalcGridSize. With cs 0.25 a span of 0.125 gives
    // exactly 1 and is accepted, while 0.1 gives 0.9 and would round down to an empty grid.
    if (!(spanX / res.cs + 0.5 >= 1) || !(spanZ / res.cs + 0.5 >= 1))
        return NavResult::failure("navigation bake: the cell size " + std::to_string(res.cs) +
                                  " is larger than the walkable geometry (it spans " + spans + ")");
    // For example, 100 units at cs 0.25 are 400 cells, and with 64 cells per tile that is 6.25, so
    // 7 tiles.
    const double tilesX = std::ceil(spanX / res.cs / s.tileSize), tilesZ = std::ceil(spanZ / res.cs / s.tileSize);
    if (!(tilesX <= kMaxTiles && tilesZ <= kMaxTiles && tilesX * tilesZ <= kMaxTiles))
        return NavResult::failure("navigation bake: the level needs " +
                                  std::to_string(static_cast<long long>(std::min(tilesX * tilesZ, 1e18))) +
                                  " tiles, more than the limit of " + std::to_string(static_cast<int>(kMaxTiles)) +
                                  " (its geometry spans " + spans + "); raise the cell or tile size");
    return NavResult::success();
}

// Sole owner of a Recast object, releasing it through Free on every exit path, which is what lets
// build return early. Copying is disabled because two owners would free the same object twice. The
// pointer may be null after a failed allocation, so test p before dereferencing.
template <class T, void (*Free)(T*)>
struct RecastPtr {
    T* p;
    explicit RecastPtr(T* ptr) : p(ptr) {}
    ~RecastPtr() { Free(p); }
    RecastPtr(const RecastPtr&) = delete;
    RecastPtr& operator=(const RecastPtr&) = delete;
    T& operator*() const { return *p; }
    T* operator->() const { return p; }
};

// A plain handle without a destructor: copying it copies only the pointer, and whoever holds it
// must free the data until the tile cache has accepted it.
struct TileBlob {
    unsigned char* data = nullptr;  // dtAlloc'd; owned by the tile cache once added
    int size = 0;
};

// Rasterises one tile into its layers.
class TileRasteriser {
public:
    // Translates the settings into cell units once; build then only changes the bounds per tile.
    // The vertex array and the compressor are borrowed and must outlive this object.
    TileRasteriser(const NavBuildSettings& s, const float* verts, int nverts, const float* bmin, const float* bmax,
                   dtTileCacheCompressor& comp)
        : verts_(verts), nverts_(nverts), comp_(comp) {
        Resolved r = resolve(s);
        cfg_.cs = r.cs;
        cfg_.ch = r.ch;
        cfg_.walkableSlopeAngle = s.maxSlope;
        // Height and radius round up and climb rounds down, so the agent is never treated as
        // smaller or more agile than asked. With ch 0.125 a climb of 0.4 is 3.2 cells and becomes
        // 3.
        cfg_.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / r.ch));
        cfg_.walkableClimb = static_cast<int>(std::floor(s.maxClimb / r.ch));
        cfg_.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / r.cs));
        cfg_.maxEdgeLen = static_cast<int>(s.edgeMaxLength / r.cs);
        cfg_.maxSimplificationError = s.edgeMaxError;
        cfg_.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
        cfg_.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
        cfg_.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
        cfg_.tileSize = s.tileSize;
        // Extra cells around the tile let erosion by the agent radius see the geometry next door;
        // without them each tile edge would look like the end of the floor. A radius of 2 cells
        // gives a border of 5, so a 64-cell tile is rasterised as 74 by 74.
        cfg_.borderSize = cfg_.walkableRadius + 3;
        cfg_.width = cfg_.tileSize + cfg_.borderSize * 2;
        cfg_.height = cfg_.tileSize + cfg_.borderSize * 2;
        cfg_.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : r.cs * s.detailSampleDistance;
        cfg_.detailSampleMaxError = r.ch * s.detailSampleMaxError;
        rcVcopy(cfg_.bmin, bmin);
        rcVcopy(cfg_.bmax, bmax);
    }

    int borderSize() const { return cfg_.borderSize; }

    // False only when Recast runs out of memory.
    bool build(int tx, int ty, const std::vector<int>& tris, std::vector<TileBlob>& out) {
        // Works on a copy because the tile's bounds are computed from the level's own minimum
        // corner in cfg_, which must stay intact for the next tile.
        rcConfig tcfg = cfg_;
        const float tileWorld = static_cast<float>(cfg_.tileSize) * cfg_.cs;
        // With 64 cells of 0.25 a tile is 16 units wide and a 5-cell border 1.25. Tile 1 then runs
        // from 14.75 to 33.25 past the level's minimum, 18.5 units or exactly the 74 cells of
        // cfg_.width. The vertical bounds stay those of the whole level.
        tcfg.bmin[0] = cfg_.bmin[0] + static_cast<float>(tx) * tileWorld - static_cast<float>(cfg_.borderSize) * cfg_.cs;
        tcfg.bmin[2] = cfg_.bmin[2] + static_cast<float>(ty) * tileWorld - static_cast<float>(cfg_.borderSize) * cfg_.cs;
        tcfg.bmax[0] = cfg_.bmin[0] + static_cast<float>(tx + 1) * tileWorld + static_cast<float>(cfg_.borderSize) * cfg_.cs;
        tcfg.bmax[2] = cfg_.bmin[2] + static_cast<float>(ty + 1) * tileWorld + static_cast<float>(cfg_.borderSize) * cfg_.cs;
        // A tile without triangles is a success that adds no layers.
        if (tris.empty()) return true;

        RecastPtr<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
        if (!solid.p || !rcCreateHeightfield(&ctx_, *solid, tcfg.width, tcfg.height, tcfg.bmin, tcfg.bmax, tcfg.cs, tcfg.ch))
            return false;
        int ntris = static_cast<int>(tris.size() / 3);
        // Reset for each tile because rcMarkWalkableTriangles only writes the triangles that are
        // flat enough; steep ones must already be zero, not hold a value from the previous tile.
        // The vector is a member so that its memory is reused.
        areas_.assign(static_cast<std::size_t>(ntris), 0);
        rcMarkWalkableTriangles(&ctx_, tcfg.walkableSlopeAngle, verts_, nverts_, tris.data(), ntris, areas_.data());
        if (!rcRasterizeTriangles(&ctx_, verts_, nverts_, tris.data(), areas_.data(), ntris, *solid, tcfg.walkableClimb))
            return false;
        // Has to run before the ledge filter: it makes low obstacles walkable again and would
        // otherwise undo what that filter removed.
        rcFilterLowHangingWalkableObstacles(&ctx_, tcfg.walkableClimb, *solid);
        rcFilterLedgeSpans(&ctx_, tcfg.walkableHeight, tcfg.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&ctx_, tcfg.walkableHeight, *solid);

        RecastPtr<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
        if (!chf.p || !rcBuildCompactHeightfield(&ctx_, tcfg.walkableHeight, tcfg.walkableClimb, *solid, *chf))
            return false;
        // Shrinks the walkable area by the agent radius, so that the finished mesh describes where
        // the agent's centre may be.
        if (!rcErodeWalkableArea(&ctx_, tcfg.walkableRadius, *chf)) return false;
        RecastPtr<rcHeightfieldLayerSet, rcFreeHeightfieldLayerSet> lset(rcAllocHeightfieldLayerSet());
        // Splits floors that lie above one another into separate flat layers and crops the border
        // again, so one tile can yield several layers.
        if (!lset.p || !rcBuildHeightfieldLayers(&ctx_, *chf, tcfg.borderSize, tcfg.walkableHeight, *lset))
            return false;

        for (int i = 0; i < lset->nlayers; ++i) {
            const rcHeightfieldLayer& layer = lset->layers[i];
            dtTileCacheLayerHeader header;
            std::memset(&header, 0, sizeof header);
            header.magic = DT_TILECACHE_MAGIC;
            header.version = DT_TILECACHE_VERSION;
            header.tx = tx;
            header.ty = ty;
            header.tlayer = i;
            dtVcopy(header.bmin, layer.bmin);
            dtVcopy(header.bmax, layer.bmax);
            // Recast puts a surface's top in the cell above it; one cell down
            // makes surfaces on the (aligned) cell grid exact and keeps the
            // rest within a cell below their true height.
            header.bmin[1] -= cfg_.ch;
            // Both bounds move together, which keeps the layer's height range. With ch 0.125 a
            // floor at y = 0 sits one cell above the lowered origin of -0.125; Recast's top is at
            // 0.125, and the shift brings it back to 0.
            header.bmax[1] -= cfg_.ch;
            header.width = static_cast<unsigned char>(layer.width);
            header.height = static_cast<unsigned char>(layer.height);
            header.minx = static_cast<unsigned char>(layer.minx);
            header.maxx = static_cast<unsigned char>(layer.maxx);
            header.miny = static_cast<unsigned char>(layer.miny);
            header.maxy = static_cast<unsigned char>(layer.maxy);
            header.hmin = static_cast<unsigned short>(layer.hmin);
            header.hmax = static_cast<unsigned short>(layer.hmax);
            TileBlob blob;
            // Allocates the blob that is passed on through out. When a layer fails, those pushed
            // before it stay in out, so the caller has to free them on a false result too.
            if (dtStatusFailed(dtBuildTileCacheLayer(&comp_, &header, layer.heights, layer.areas, layer.cons,
                                                     &blob.data, &blob.size)))
                return false;
            out.push_back(blob);
        }
        return true;
    }

private:
    // False switches off Recast's logging and timers.
    rcContext ctx_{false};
    rcConfig cfg_{};
    const float* verts_;
    int nverts_;
    dtTileCacheCompressor& comp_;
    std::vector<unsigned char> areas_;
};

}  // namespace

// ---- Tile cache plumbing ------------------------------------------------------

dtStatus RawCompressor::compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                                 const int maxCompressedSize, int* compressedSize) {
    // Layers are stored uncompressed, so compress and decompress are plain copies that keep the
    // size. The capacity is tested before the copy, and on failure neither output is written.
    if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
}

dtStatus RawCompressor::decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                                   const int maxBufferSize, int* bufferSize) {
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
}

// Called by the tile cache for each mesh tile it builds, including rebuilds after an obstacle
// change, so areas and flags set elsewhere on the mesh would not survive a rebuild.
void WalkableMeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
    for (int i = 0; i < params->polyCount; ++i) {
        // Moves the cache's default walkable area to area 0; other area values are left alone.
        if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyAreas[i] = 0;
        polyFlags[i] = kWalkFlag;
    }
}

NavigationWorld::Impl::Impl() {
    // Detour accepts a polygon only if it shares a flag bit with the include mask and none with
    // the exclude mask. These masks admit any polygon with at least one flag set, which is why
    // process must give each polygon a flag.
    filter.setIncludeFlags(0xffff);
    filter.setExcludeFlags(0);
}

// Allocates and initialises the three Detour objects; the query comes last because it is bound to
// the initialised mesh. A failure can leave out half filled, so the caller must discard it. The
// cache keeps pointers to this Impl's allocator, compressor and mesh process, so the set must not
// outlive the Impl.
NavResult NavigationWorld::Impl::createMeshSet(const dtTileCacheParams& tcParams, const dtNavMeshParams& nmParams,
                                               MeshSet& out) {
    out.tileCache.reset(dtAllocTileCache());
    out.navMesh.reset(dtAllocNavMesh());
    out.query.reset(dtAllocNavMeshQuery());
    if (!out.tileCache || !out.navMesh || !out.query) return NavResult::failure("navigation: out of memory");
    if (dtStatusFailed(out.tileCache->init(&tcParams, &allocator, &compressor, &meshProcess)))
        return NavResult::failure("navigation: the tile cache refused its parameters");
    if (dtStatusFailed(out.navMesh->init(&nmParams)))
        return NavResult::failure("navigation: the navigation mesh refused its parameters");
    if (dtStatusFailed(out.query->init(out.navMesh.get(), kQueryNodes)))
        return NavResult::failure("navigation: the mesh query could not be set up");
    return NavResult::success();
}

// Runs the whole bake on local data: validate, size the grid, bin triangles, rasterise, fill the
// cache, build the mesh. The result reaches out only at the very end, so a failed bake leaves it
// untouched.
NavResult NavigationWorld::Impl::buildMeshSet(std::span<const Vec3> vertices, std::span<const std::uint32_t> indices,
                                              const NavBuildSettings& s, MeshSet& out) {
    if (NavResult r = validate(vertices, indices, s); !r) return r;
    Resolved res = resolve(s);
    // Relies on Vec3 being three tightly packed floats.
    const float* verts = reinterpret_cast<const float*>(vertices.data());
    const int nverts = static_cast<int>(vertices.size());
    float bmin[3], bmax[3];
    rcCalcBounds(verts, nverts, bmin, bmax);
    // Heights on the cell grid come out exact (see the layer header shift).
    bmin[1] = std::floor(bmin[1] / res.ch) * res.ch - res.ch;
    const int ts = s.tileSize;
    // Must precede rcCalcGridSize, which converts the spans to int and could overflow on huge
    // ones.
    if (NavResult r = checkGrid(bmin, bmax, s); !r) return r;
    int gw = 0, gh = 0;
    rcCalcGridSize(bmin, bmax, res.cs, &gw, &gh);
    // Integer division rounded up: 400 cells in tiles of 64 give 463 / 64 = 7, the last tile being
    // partly empty.
    const int tw = (gw + ts - 1) / ts, th = (gh + ts - 1) / ts;

    TileRasteriser rasteriser(s, verts, nverts, bmin, bmax, compressor);
    // Bin triangles into the tiles their bounds (with the tile border) touch.
    const float tileWorld = static_cast<float>(ts) * res.cs;
    const float border = static_cast<float>(rasteriser.borderSize()) * res.cs;
    // One list per tile, row by row (z * tw + x). Each list holds vertex indices in threes, the
    // form that build expects, and they still refer to the full vertex array.
    std::vector<std::vector<int>> bins(static_cast<std::size_t>(tw * th));
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        float mnx = vertices[indices[t]].x, mxx = mnx, mnz = vertices[indices[t]].z, mxz = mnz;
        for (std::size_t k = 1; k < 3; ++k) {
            const Vec3& v = vertices[indices[t + k]];
            mnx = std::min(mnx, v.x), mxx = std::max(mxx, v.x), mnz = std::min(mnz, v.z), mxz = std::max(mxz, v.z);
        }
        // Widening by the border puts a triangle near a seam into both tiles. With 16-unit tiles
        // and a 1.25 border, x from 15 to 15.5 becomes 13.75 to 16.75 and touches tiles 0 and 1.
        // At the level's edge the widened range leaves the grid, hence the clamp.
        int x0 = std::clamp(static_cast<int>(std::floor((mnx - border - bmin[0]) / tileWorld)), 0, tw - 1);
        int x1 = std::clamp(static_cast<int>(std::floor((mxx + border - bmin[0]) / tileWorld)), 0, tw - 1);
        int z0 = std::clamp(static_cast<int>(std::floor((mnz - border - bmin[2]) / tileWorld)), 0, th - 1);
        int z1 = std::clamp(static_cast<int>(std::floor((mxz + border - bmin[2]) / tileWorld)), 0, th - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                for (std::size_t k = 0; k < 3; ++k)
                    bins[static_cast<std::size_t>(z * tw + x)].push_back(static_cast<int>(indices[t + k]));
    }

    std::vector<TileBlob> blobs;
    // Valid only until the first addTile succeeds; from then on the cache owns some of the blobs
    // and this would free them twice.
    auto freeBlobs = [&] {
        for (TileBlob& b : blobs) dtFree(b.data);
    };
    for (int ty = 0; ty < th; ++ty) {
        for (int tx = 0; tx < tw; ++tx) {
            if (!rasteriser.build(tx, ty, bins[static_cast<std::size_t>(ty * tw + tx)], blobs)) {
                freeBlobs();
                return NavResult::failure("navigation bake: Recast failed on tile " + std::to_string(tx) + "," +
                                          std::to_string(ty));
            }
        }
    }

    // Rounded up to a power of two so that a tile index fills whole bits: 5 layers give 8 tiles
    // and 3 bits. An empty result still counts as one.
    int maxTiles = static_cast<int>(dtNextPow2(static_cast<unsigned int>(std::max<std::size_t>(blobs.size(), 1))));
    int tileBits = static_cast<int>(dtIlog2(static_cast<unsigned int>(maxTiles)));
    // checkGrid limits the tiles, but stacked floors give a tile several layers, so the count has
    // to be tested again here.
    if (tileBits > 14) {
        freeBlobs();
        return NavResult::failure("navigation bake: " + std::to_string(blobs.size()) +
                                  " tile layers are too many; raise the cell or tile size");
    }
    dtTileCacheParams tc;
    std::memset(&tc, 0, sizeof tc);
    rcVcopy(tc.orig, bmin);
    tc.cs = res.cs;
    tc.ch = res.ch;
    tc.width = ts;
    tc.height = ts;
    // The cache takes the agent's size in world units, unlike the rasteriser's configuration,
    // which counts cells.
    tc.walkableHeight = s.agentHeight;
    tc.walkableRadius = s.agentRadius;
    tc.walkableClimb = s.maxClimb;
    tc.maxSimplificationError = s.edgeMaxError;
    tc.maxTiles = maxTiles;
    tc.maxObstacles = s.maxObstacles;
    dtNavMeshParams nm;
    std::memset(&nm, 0, sizeof nm);
    rcVcopy(nm.orig, bmin);
    nm.tileWidth = tileWorld;
    nm.tileHeight = tileWorld;
    nm.maxTiles = maxTiles;
    // Tile and polygon numbers share 22 bits of Detour's 32-bit reference, leaving the 10 salt
    // bits it requires. With 3 tile bits a tile may hold 2^19 polygons, with the maximum of 14
    // only 256.
    nm.maxPolys = 1 << (22 - tileBits);

    MeshSet next;
    if (NavResult r = createMeshSet(tc, nm, next); !r) {
        freeBlobs();
        return r;
    }
    for (std::size_t i = 0; i < blobs.size(); ++i) {
        // The flag hands the data to the cache, which frees it along with the tile. If a layer is
        // refused, it and those after it are still ours to free, while the earlier ones go when
        // next is destroyed.
        if (dtStatusFailed(next.tileCache->addTile(blobs[i].data, blobs[i].size, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
            for (std::size_t j = i; j < blobs.size(); ++j) dtFree(blobs[j].data);
            return NavResult::failure("navigation bake: the tile cache refused a tile layer");
        }
    }
    // addTile only stores the layers; the polygons are made here, one grid position at a time with
    // all layers stacked there.
    for (int ty = 0; ty < th; ++ty)
        for (int tx = 0; tx < tw; ++tx)
            if (dtStatusFailed(next.tileCache->buildNavMeshTilesAt(tx, ty, next.navMesh.get())))
                return NavResult::failure("navigation bake: Detour could not build tile " + std::to_string(tx) + "," +
                                          std::to_string(ty));
    // Taken from the settings as passed in, not the resolved ones, so the same inputs can later be
    // compared with meshHash.
    next.hash = NavigationWorld::geometryHash(vertices, indices, s);
    next.settings = s;
    out = std::move(next);
    return NavResult::success();
}

// Swaps in a finished mesh. The order matters: the crowd lets go of the old mesh before it is
// destroyed, and obstacles are applied and flushed before the new crowd is set up on the result.
void NavigationWorld::Impl::adoptMesh(MeshSet&& next) {
    // Agents keep their places; the old crowd points into the old mesh.
    rebuildCrowd(0);
    // References belong to the old tile cache and mean nothing in the new one, so they are cleared
    // before living obstacles are carved again.
    for (auto& o : obstacles.items) o.ref = 0;
    mesh = std::move(next);
    for (auto& o : obstacles.items)
        if (o.alive) carve(o);
    flushTileCache();
    rebuildCrowd(std::max(crowdCapacity, 64));
}

// ---- Public API -------------------------------------------------------------

NavigationWorld::NavigationWorld() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is a complete type, as unique_ptr needs in order to delete it.
NavigationWorld::~NavigationWorld() = default;

// Builds beside the current mesh and adopts the result only on success, so a failed bake leaves
// the present mesh and its agents as they were.
NavResult NavigationWorld::bake(std::span<const Vec3> vertices, std::span<const std::uint32_t> indices,
                                const NavBuildSettings& settings) {
    MeshSet next;
    NavResult r = impl_->buildMeshSet(vertices, indices, settings, next);
    if (r) impl_->adoptMesh(std::move(next));
    return r;
}

// Covers every input in a fixed order, so reordering triangles changes the hash even if the shape
// is the same. A cell size of 0 and the equal explicit value also hash differently. A new setting
// that affects the bake must be added here, or a change to it would go unnoticed.
std::uint64_t NavigationWorld::geometryHash(std::span<const Vec3> vertices, std::span<const std::uint32_t> indices,
                                            const NavBuildSettings& s) {
    Hasher h;
    h.value(kHashVersion);
    for (float f : {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight, s.regionMinSize,
                    s.regionMergeSize, s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError})
        h.value(f);
    h.value(s.tileSize);
    h.value(s.maxObstacles);
    // Hashing the counts marks where vertices end and indices begin; the fixed 64-bit type keeps
    // the result independent of the width of size_t.
    h.value(static_cast<std::uint64_t>(vertices.size()));
    for (const Vec3& v : vertices) {
        h.value(v.x);
        h.value(v.y);
        h.value(v.z);
    }
    h.value(static_cast<std::uint64_t>(indices.size()));
    h.bytes(indices.data(), indices.size() * sizeof(std::uint32_t));
    return h.h;
}

bool NavigationWorld::hasMesh() const { return impl_->mesh.navMesh != nullptr; }
// Null until a mesh has been adopted. The pointer is borrowed and dangles once a later bake
// succeeds, so fetch it again after each one.
const dtNavMesh* NavigationWorld::detourMesh() const { return impl_->mesh.navMesh.get(); }
std::uint64_t NavigationWorld::meshHash() const { return impl_->mesh.hash; }
const NavBuildSettings& NavigationWorld::settings() const { return impl_->mesh.settings; }

// Tests whether a bake would be accepted without rasterising anything. With no geometry at all
// only the settings are judged, whereas bake refuses empty input; if just one of the two spans is
// empty, validate fails here as well.
NavResult NavigationWorld::checkBake(std::span<const Vec3> vertices, std::span<const std::uint32_t> indices,
                                     const NavBuildSettings& settings) {
    if (vertices.empty() && indices.empty()) return validateSettings(settings);
    if (NavResult r = validate(vertices, indices, settings); !r) return r;
    float bmin[3], bmax[3];
    rcCalcBounds(reinterpret_cast<const float*>(vertices.data()), static_cast<int>(vertices.size()), bmin, bmax);
    // The bounds are passed without the vertical snapping done in buildMeshSet, since checkGrid
    // reads only x and z.
    return checkGrid(bmin, bmax, settings);
}

}  // namespace Halvenmark::Fennick::Platform
