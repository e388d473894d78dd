// The baked-mesh cache: a round trip, and rejection of bad files with the
// file and place named.

#include "nav_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

namespace Halvenmark::Fennick::Platform {
namespace {

using namespace Testing;

// Gives each test a baked wall level, an empty folder and the hash that ties a cache file to its
// geometry and settings. The tests save a mesh and load it into a second world, load altered
// copies of the file, and let loadOrBake choose between the cache and a new bake. The altered
// copies are made by reading the saved bytes, changing them in memory and writing them back over
// the same path.
class NavCache : public testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder, so tests run in separate processes at the same
        // time don't delete each other's files.
        dir_ = std::filesystem::path(FENNICK_BINARY_DIR) / "nav_cache_test" /
               testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "level.navcache").string();
        geometry_ = wallLevel();
        // Hashed with default settings, as the empty braces in the loadOrBake calls are, so both
        // name the same cache.
        hash_ = NavigationWorld::geometryHash(geometry_.vertices, geometry_.indices, {});
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::vector<char> readFile() const {
        std::ifstream f(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    void writeFile(const std::vector<char>& bytes) const {
        // Truncation matters: a 6-byte or empty case written over a longer file would otherwise
        // keep the old tail.
        std::ofstream f(path_, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path dir_;
    std::string path_;
    NavGeometry geometry_;
    std::uint64_t hash_ = 0;
};

TEST_F(NavCache, SavedMeshLoadsBackTheSame) {
    NavScene baked(geometry_);
    ASSERT_TRUE(baked.nav.save(path_).ok);
    // No temporary may stay beside the cache after a successful save.
    EXPECT_FALSE(std::filesystem::exists(path_ + ".tmp"));

    NavigationWorld loaded;
    NavResult r = loaded.load(path_, hash_);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(loaded.meshHash(), hash_);
    EXPECT_EQ(loaded.settings().agentRadius, baked.nav.settings().agentRadius);
    std::vector<Vec3> a, b;
    ASSERT_EQ(baked.nav.findPath(Vec3(0, 0, -8), Vec3(0, 0, 5), a), NavPathStatus::Complete);
    ASSERT_EQ(loaded.findPath(Vec3(0, 0, -8), Vec3(0, 0, 5), b), NavPathStatus::Complete);
    // Compared exactly, without tolerance: the loaded mesh must give the same path points as the
    // baked one, not merely close ones.
    EXPECT_EQ(a, b);
    NavDebugView va, vb;
    baked.nav.debugView(va);
    loaded.debugView(vb);
    EXPECT_EQ(va.triangles, vb.triangles);
    // A loaded mesh still carves.
    loaded.addBoxObstacle(Vec3(0, 1, -4), Vec3(1, 1, 1), 0);
    // The box is given by centre and half extents, so it covers x -1..1 and z -5..-3, and the
    // point checked next lies in its middle.
    loaded.updateObstacles();
    EXPECT_FALSE(loaded.isOnMesh(Vec3(0, 0, -4)));
}

// Each case damages a good cache file; loading must refuse it, say where, and leave the mesh alone.
TEST_F(NavCache, DamagedOrForeignFilesAreRejectedWithTheirPlace) {
    NavScene baked(geometry_);
    ASSERT_TRUE(baked.nav.save(path_).ok);
    const std::vector<char> good = readFile();
    // The damage edits a copy of the good bytes, hash is what the loader is told to expect, and
    // expected is a part of the error text.
    struct Case {
        std::string name;
        std::function<void(std::vector<char>&)> damage;
        std::uint64_t hash;
        std::string expected;
    };
    // Any value other than the file's own hash will do; that case leaves the bytes untouched, so
    // only the hash check can refuse it.
    const std::uint64_t otherHash = hash_ + 1;
    // The expected texts also fix which check speaks first: a wrong byte 0 must be reported as a
    // foreign file, not as a checksum mismatch.
    const std::vector<Case> cases = {
        {"flipped byte", [](std::vector<char>& b) { b[b.size() / 2] ^= 0x5a; }, hash_, "checksum mismatch"},
        {"truncated", [](std::vector<char>& b) { b.resize(b.size() - 100); }, hash_, "checksum mismatch"},
        {"too short", [](std::vector<char>& b) { b.resize(6); }, hash_, "at byte 0: file of 6 bytes is too short"},
        {"empty", [](std::vector<char>& b) { b.clear(); }, hash_, "too short"},
        {"not a cache", [](std::vector<char>& b) { b[0] = 'X'; }, hash_, "at byte 0: not a navigation cache"},
        {"other geometry", [](std::vector<char>&) {}, otherHash, "at byte 8: baked for other geometry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> bytes = good;
        c.damage(bytes);
        writeFile(bytes);
        NavigationWorld nav;
        NavResult r = nav.load(path_, c.hash);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(path_), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
        EXPECT_FALSE(nav.hasMesh());
        // A world that has a mesh keeps it.
        writeFile(bytes);
        // The same baked world goes through every case, so a failed load that dropped or replaced
        // its mesh would show in the next check.
        EXPECT_FALSE(baked.nav.load(path_, c.hash).ok);
        EXPECT_TRUE(baked.nav.isOnMesh(Vec3(3, 0, 5)));
    }
    NavigationWorld nav;
    EXPECT_NE(nav.load((dir_ / "missing.navcache").string(), hash_).error.find("file not found"), std::string::npos);
    // A FIFO in the cache's place is refused at once instead of waiting for a writer.
    const std::string fifo = (dir_ / "fifo.navcache").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_NE(nav.load(fifo, hash_).error.find("is not a regular file"), std::string::npos);
}

TEST_F(NavCache, LoadOrBakeUsesAGoodCacheAndReplacesABadOne) {
    NavigationWorld first;
    NavLoadResult r = first.loadOrBake(geometry_.vertices, geometry_.indices, {}, path_);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_FALSE(r.fromCache);
    // A cache that doesn't exist yet is the normal first run, so it bakes and saves without a
    // message.
    EXPECT_TRUE(r.message.empty()) << r.message;
    ASSERT_TRUE(std::filesystem::exists(path_));

    NavigationWorld second;
    r = second.loadOrBake(geometry_.vertices, geometry_.indices, {}, path_);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.fromCache);

    std::vector<char> bytes = readFile();
    // One flipped bit is enough to fail the checksum. Unlike load, loadOrBake still succeeds by
    // baking, and its message tells why the cache was passed over.
    bytes[bytes.size() / 3] ^= 0x01;
    writeFile(bytes);
    NavigationWorld third;
    r = third.loadOrBake(geometry_.vertices, geometry_.indices, {}, path_);
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.fromCache);
    EXPECT_NE(r.message.find("checksum mismatch"), std::string::npos) << r.message;
    EXPECT_TRUE(third.isOnMesh(Vec3(3, 0, 5)));
    // The rebake rewrote the cache.
    NavigationWorld fourth;
    EXPECT_TRUE(fourth.load(path_, hash_).ok);

    // Changed geometry or settings give another hash, so the old cache is not used.
    NavBuildSettings wider;
    wider.agentRadius = 0.8f;
    // The settings are part of the hash because the same triangles baked for a wider agent give a
    // different mesh.
    EXPECT_NE(NavigationWorld::geometryHash(geometry_.vertices, geometry_.indices, wider), hash_);
    NavigationWorld fifth;
    r = fifth.loadOrBake(geometry_.vertices, geometry_.indices, wider, path_);
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.fromCache);
    // The file is intact here, rewritten by the third world under the default hash, so the refusal
    // comes from the hash and not the checksum. The text says geometry even though only the radius
    // changed.
    EXPECT_NE(r.message.find("baked for other geometry"), std::string::npos) << r.message;
    EXPECT_FLOAT_EQ(fifth.settings().agentRadius, 0.8f);
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
