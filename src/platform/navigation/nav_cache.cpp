// The baked-mesh cache file: the tile cache's layers plus what is needed to
// rebuild the mesh from them, keyed by the geometry hash.
//
// Layout (host byte order): "FNAV", version, geometry hash, bake settings,
// tile cache parameters, mesh parameters, layer count, each layer as size +
// bytes, then an FNV-1a checksum of everything before it. A file is checked
// completely before anything of the current mesh is touched.

#include "platform/navigation/nav_internal.hpp"

#include "platform/json_text.hpp"

#include <DetourCommon.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Halvenmark::Fennick::Platform {

using namespace NavDetail;

namespace {

// These four bytes open the file, so the version sits at byte 4 and the geometry hash at byte 8;
// load reports its errors at those two offsets as plain numbers, which must change if anything is
// put in front.
constexpr char kMagic[4] = {'F', 'N', 'A', 'V'};
// Load accepts this one version and nothing older, so raise it whenever the order, size or meaning
// of the written fields changes.
constexpr std::uint32_t kVersion = 1;

// XORs each byte in before multiplying, with the product wrapping modulo 2^64. Save and load share
// this function, so a change to the order or to either constant makes load refuse the files
// already on disk.
std::uint64_t checksum(const unsigned char* data, std::size_t n) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

struct Writer {
    std::vector<unsigned char> bytes;
    // Appends the bytes as they lie in memory, without padding or a length. Whatever varies in
    // length needs its size written first, as save does for the layers.
    void raw(const void* p, std::size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), c, c + n);
    }
    template <class T>
    void value(const T& v) {
        // Copies the object representation, so T must be trivially copyable and its size and byte
        // order become part of the format.
        raw(&v, sizeof v);
    }
};

class Reader {
public:
    // Keeps references to the buffer and the path, so both must outlive the reader. The end passed
    // in excludes the trailing checksum, which therefore cannot be read as data.
    Reader(const std::vector<unsigned char>& bytes, std::size_t end, const std::string& path)
        : bytes_(bytes), end_(end), path_(path) {}

    template <class T>
    bool value(T& v, const char* what) {
        // The offset stays at or below the end, so the subtraction does not wrap. On failure
        // nothing is consumed and the reported byte is where the value would have started.
        if (end_ - offset_ < sizeof v) return fail(std::string("truncated while reading ") + what);
        std::memcpy(&v, bytes_.data() + offset_, sizeof v);
        offset_ += sizeof v;
        return true;
    }
    // Does no bounds check. The caller must compare n with remaining() first, or the offset passes
    // the end and remaining() wraps to a huge number.
    const unsigned char* take(std::size_t n) {
        const unsigned char* p = bytes_.data() + offset_;
        offset_ += n;
        return p;
    }
    std::size_t offset() const { return offset_; }
    std::size_t remaining() const { return end_ - offset_; }
    bool fail(const std::string& problem) { return failAt(offset_, problem); }
    // Takes an explicit position because some problems are found only after the value was read,
    // when the current offset already lies past it. The false result lets value() fail in one
    // statement.
    bool failAt(std::size_t at, const std::string& problem) {
        error = "navigation cache '" + path_ + "' at byte " + std::to_string(at) + ": " + problem;
        return false;
    }
    std::string error;

private:
    const std::vector<unsigned char>& bytes_;
    std::size_t end_;
    std::size_t offset_ = 0;
    const std::string& path_;
};

void writeSettings(Writer& w, const NavBuildSettings& s) {
    // The order here is the file order and must match the pointer list in readSettings. Twelve
    // floats take 48 bytes, so after the 16 bytes of magic, version and hash, tileSize starts at
    // byte 64.
    for (float f : {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight, s.regionMinSize,
                    s.regionMergeSize, s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError})
        w.value(f);
    w.value(s.tileSize);
    w.value(s.maxObstacles);
}

bool readSettings(Reader& r, NavBuildSettings& s) {
    // Same order as in writeSettings. Swapping two entries on one side only would still pass the
    // checksum and load the values into the wrong fields.
    float* fields[] = {&s.agentRadius,   &s.agentHeight,  &s.maxClimb,       &s.maxSlope,
                       &s.cellSize,      &s.cellHeight,   &s.regionMinSize,  &s.regionMergeSize,
                       &s.edgeMaxLength, &s.edgeMaxError, &s.detailSampleDistance, &s.detailSampleMaxError};
    for (float* f : fields)
        if (!r.value(*f, "the bake settings")) return false;
    return r.value(s.tileSize, "the bake settings") && r.value(s.maxObstacles, "the bake settings");
}

// Checks the parameters against each other before Detour allocates by them. With cs 0.3 and width
// 48 a tile must be 14.4 wide, within 0.001 for rounding. The limit of 2^22 on polygons times
// tiles leaves at least 10 of the 32 bits of a polygon reference for Detour's salt: 16384 tiles
// allow 256 polygons each, which is exactly 4194304.
bool plausible(const dtTileCacheParams& tc, const dtNavMeshParams& nm) {
    auto pow2 = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
    return tc.cs > 0 && tc.ch > 0 && tc.width >= 16 && tc.width <= 128 && tc.height == tc.width && pow2(tc.maxTiles) &&
           tc.maxTiles <= (1 << 14) && tc.maxObstacles >= 1 && tc.maxObstacles <= 65535 && nm.maxTiles == tc.maxTiles &&
           std::abs(nm.tileWidth - tc.cs * static_cast<float>(tc.width)) < 1e-3f && nm.tileHeight == nm.tileWidth &&
           pow2(nm.maxPolys) && nm.maxPolys * nm.maxTiles <= (1 << 22);
}

}  // namespace

NavResult NavigationWorld::save(const std::string& path) const {
    const Impl& w = *impl_;
    if (!w.mesh.tileCache) return NavResult::failure("navigation cache '" + path + "': there is no mesh to save");
    const dtTileCache& tc = *w.mesh.tileCache;
    Writer out;
    out.raw(kMagic, sizeof kMagic);
    out.value(kVersion);
    // Load compares this hash with the one its caller expects, which is how a cache for changed
    // geometry is told apart from a usable one.
    out.value(w.mesh.hash);
    writeSettings(out, w.mesh.settings);
    out.value(*tc.getParams());
    out.value(*w.mesh.navMesh->getParams());
    // The count precedes the layers in the file, so the tiles are walked twice. Both loops must
    // skip the same empty slots, or the count would not match the layers that follow.
    std::uint32_t count = 0;
    for (int i = 0; i < tc.getTileCount(); ++i) {
        const dtCompressedTile* t = tc.getTile(i);
        if (t && t->header && t->dataSize > 0) ++count;
    }
    out.value(count);
    for (int i = 0; i < tc.getTileCount(); ++i) {
        const dtCompressedTile* t = tc.getTile(i);
        if (!t || !t->header || t->dataSize <= 0) continue;
        out.value(static_cast<std::uint32_t>(t->dataSize));
        out.raw(t->data, static_cast<std::size_t>(t->dataSize));
    }
    // The argument is computed before value() appends it, so the checksum covers everything up to
    // but not including itself.
    out.value(checksum(out.bytes.data(), out.bytes.size()));

    // Writing to a side file and renaming it over the target keeps the previous cache in place if
    // the write fails halfway.
    std::string temp = path + ".tmp";
    {
        // The inner block closes the stream before the rename, since Windows does not rename a
        // file that is still open this way. A failed open also shows up in the check after the
        // write, because the stream stays in its failed state.
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.bytes.data()), static_cast<std::streamsize>(out.bytes.size()));
        if (!file) return NavResult::failure("navigation cache '" + path + "': cannot write '" + temp + "'");
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return NavResult::failure("navigation cache '" + path + "': cannot replace the file");
    }
    return NavResult::success();
}

NavResult NavigationWorld::load(const std::string& path, std::uint64_t expectedHash) {
    // A FIFO, device or huge file in the cache's place is refused without waiting on it.
    std::string text, why;
    if (!readFileBounded(path, kMaxAssetFileBytes, text, why))
        return NavResult::failure("navigation cache '" + path + "': " + why);
    // The reader and the layer spans below point into this buffer, so it must stay unchanged until
    // the layers have been copied.
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    // The smallest size that allows the next steps is 4 bytes of magic plus 8 of checksum. Below
    // 12 bytes the subtraction for the body would wrap.
    if (bytes.size() < sizeof kMagic + sizeof(std::uint64_t))
        return NavResult::failure("navigation cache '" + path + "' at byte 0: file of " +
                                  std::to_string(bytes.size()) + " bytes is too short");
    std::size_t body = bytes.size() - sizeof(std::uint64_t);
    std::uint64_t stored;
    std::memcpy(&stored, bytes.data() + body, sizeof stored);
    Reader r(bytes, body, path);
    // Tested before the checksum so that a file of another kind is reported as such and not as a
    // corrupt cache.
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        r.failAt(0, "not a navigation cache");
        return NavResult::failure(r.error);
    }
    if (checksum(bytes.data(), body) != stored) {
        r.failAt(body, "checksum mismatch, the file is corrupt");
        return NavResult::failure(r.error);
    }
    r.take(sizeof kMagic);
    std::uint32_t version = 0;
    std::uint64_t hash = 0;
    if (!r.value(version, "the version")) return NavResult::failure(r.error);
    // Has to come before the remaining fields are read, because their layout depends on the
    // version.
    if (version != kVersion) {
        r.failAt(4, "version " + std::to_string(version) + ", expected " + std::to_string(kVersion));
        return NavResult::failure(r.error);
    }
    if (!r.value(hash, "the geometry hash")) return NavResult::failure(r.error);
    if (hash != expectedHash) {
        r.failAt(8, "baked for other geometry or settings (hash " + std::to_string(hash) + ", expected " +
                        std::to_string(expectedHash) + ")");
        return NavResult::failure(r.error);
    }
    NavBuildSettings settings;
    dtTileCacheParams tc;
    dtNavMeshParams nm;
    if (!readSettings(r, settings)) return NavResult::failure(r.error);
    // Remembered because the parameters can be judged only after both structs are read, by which
    // time the reader has moved past them.
    std::size_t paramsAt = r.offset();
    if (!r.value(tc, "the tile cache parameters") || !r.value(nm, "the mesh parameters"))
        return NavResult::failure(r.error);
    if (!plausible(tc, nm)) {
        r.failAt(paramsAt, "implausible tile cache or mesh parameters");
        return NavResult::failure(r.error);
    }
    std::uint32_t count = 0;
    std::size_t countAt = r.offset();
    if (!r.value(count, "the layer count")) return NavResult::failure(r.error);
    // Each layer takes one tile slot, so a larger count could not be stored. The check also bounds
    // the loop below.
    if (count > static_cast<std::uint32_t>(tc.maxTiles)) {
        r.failAt(countAt, std::to_string(count) + " layers exceed the tile cache's " + std::to_string(tc.maxTiles));
        return NavResult::failure(r.error);
    }
    struct Span {
        const unsigned char* data;
        std::uint32_t size;
    };
    std::vector<Span> layers;
    // Detour pads the layer header to a multiple of four before the cell data. A 54-byte header,
    // for example, would give (54 + 3) & ~3 = 56.
    const std::size_t headerSize = (sizeof(dtTileCacheLayerHeader) + 3) & ~std::size_t(3);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t at = r.offset();
        std::uint32_t size = 0;
        if (!r.value(size, "a layer size")) return NavResult::failure(r.error);
        // Both bounds are needed before take(): the lower one keeps the header copy inside the
        // layer, the upper one keeps the layer inside the body.
        if (size < headerSize || size > r.remaining()) {
            r.failAt(at, "layer " + std::to_string(i) + " of " + std::to_string(size) + " bytes does not fit");
            return NavResult::failure(r.error);
        }
        dtTileCacheLayerHeader header;
        const unsigned char* data = r.take(size);
        // Copied out instead of cast, so the layer may start at any alignment.
        std::memcpy(&header, data, sizeof header);
        // A layer holds three bytes per cell. At 48 by 48 that is 2304 cells and 6912 bytes after
        // the header, and a size that differs by even one byte is refused.
        std::size_t cells = static_cast<std::size_t>(header.width) * header.height;
        if (header.magic != DT_TILECACHE_MAGIC || header.version != DT_TILECACHE_VERSION ||
            header.width != tc.width || header.height != tc.height || size != headerSize + cells * 3) {
            r.failAt(at, "layer " + std::to_string(i) + " has a bad header or size");
            return NavResult::failure(r.error);
        }
        layers.push_back({data, size});
    }
    if (r.remaining() != 0) {
        r.fail("unexpected data after the last layer");
        return NavResult::failure(r.error);
    }

    Impl& w = *impl_;
    // Everything is built in this local set. An early return drops it and leaves the world's
    // current mesh as it was.
    MeshSet next;
    if (NavResult made = w.createMeshSet(tc, nm, next); !made)
        return NavResult::failure("navigation cache '" + path + "': " + made.error);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // The tile cache frees its tiles with dtFree, so each layer needs its own dtAlloc block
        // and cannot stay in the file buffer.
        auto* copy = static_cast<unsigned char*>(dtAlloc(layers[i].size, DT_ALLOC_PERM));
        if (!copy) return NavResult::failure("navigation cache '" + path + "': out of memory");
        std::memcpy(copy, layers[i].data, layers[i].size);
        dtCompressedTileRef ref = 0;
        if (dtStatusFailed(next.tileCache->addTile(copy, static_cast<int>(layers[i].size), DT_COMPRESSEDTILE_FREE_DATA,
                                                   &ref))) {
            // With the free-data flag, ownership passes only when addTile succeeds; after a
            // refusal the block is still ours. A second layer for an occupied tile position is one
            // such refusal.
            dtFree(copy);
            return NavResult::failure("navigation cache '" + path + "': layer " + std::to_string(i) +
                                      " was refused by the tile cache");
        }
        if (dtStatusFailed(next.tileCache->buildNavMeshTile(ref, next.navMesh.get())))
            return NavResult::failure("navigation cache '" + path + "': layer " + std::to_string(i) +
                                      " does not build a mesh tile");
    }
    next.hash = hash;
    next.settings = settings;
    // The last step, reached only after every layer has produced its tile.
    w.adoptMesh(std::move(next));
    return NavResult::success();
}

NavLoadResult NavigationWorld::loadOrBake(std::span<const Vec3> vertices, std::span<const std::uint32_t> indices,
                                          const NavBuildSettings& settings, const std::string& cachePath) {
    NavLoadResult out;
    std::uint64_t hash = geometryHash(vertices, indices, settings);
    std::error_code ec;
    // An error while looking counts as no file, so the code goes on to bake without a message.
    if (std::filesystem::exists(cachePath, ec)) {
        NavResult loaded = load(cachePath, hash);
        if (loaded) {
            out.ok = true;
            out.fromCache = true;
            return out;
        }
        // Kept even if the bake succeeds, so the caller can see why the cache was not used.
        out.message = loaded.error + "; baking anew";
    }
    NavResult baked = bake(vertices, indices, settings);
    if (!baked) {
        out.message += (out.message.empty() ? "" : "; ") + baked.error;
        return out;
    }
    out.ok = true;
    // A failed save does not undo success, because the baked mesh is already in use. The message
    // then carries the reason, appended to the load error if there was one.
    if (NavResult saved = save(cachePath); !saved) out.message += (out.message.empty() ? "" : "; ") + saved.error;
    return out;
}

}  // namespace Halvenmark::Fennick::Platform
