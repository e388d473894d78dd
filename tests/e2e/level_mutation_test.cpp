// Damaged level data never crashes: the demo level with one value replaced by a
// value of another kind either loads (and then runs) or is refused with a
// message naming the file and the place.

#include "platform/engine.hpp"
#include "platform/field_io.hpp"
#include "support/temp_assets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace P = Halvenmark::Fennick::Platform;
namespace fs = std::filesystem;

namespace {

#ifndef FENNICK_MUTATION_ROUNDS
#if defined(__SANITIZE_ADDRESS__)
#define FENNICK_MUTATION_ROUNDS 60  // each round bakes a navigation mesh: slow under the sanitizers
#else
#define FENNICK_MUTATION_ROUNDS 240
#endif
#endif
#ifndef FENNICK_MUTATION_SEED
#define FENNICK_MUTATION_SEED 20261223
#endif
constexpr int kRounds = FENNICK_MUTATION_ROUNDS;
constexpr std::uint64_t kSeed = FENNICK_MUTATION_SEED;

// Every value in the document, by JSON pointer.
void collect(const P::Json& j, const std::string& place, std::vector<std::string>& out) {
    out.push_back(place);
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) collect(*it, P::appendPlace(place, it.key()), out);
    else if (j.is_array())
        for (std::size_t i = 0; i < j.size(); ++i) collect(j[i], P::appendPlace(place, i), out);
}

void copyTree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

}  // namespace

// One damaged file of the demo per round: the level, a character template, the
// interface template, the project settings, a weapon template or a surface.
TEST(LevelMutations, DamagedDemoFilesLoadOrFailCleanly) {
    Halvenmark::Fennick::Testing::TempAssets assets("fennick-mutation");
    const fs::path source = fs::path(FENNICK_SOURCE_DIR) / "assets";
    copyTree(source, assets.root());
    struct File {
        std::string path;
        P::Json json;
        std::vector<std::string> places;
    };
    std::vector<File> files;
    for (const char* path : {"levels/demo.json", "templates/soldier.json", "ui/interface.json", "settings/project.json",
                             "templates/weapons/rifle.json", "surfaces/wood.json"}) {
        std::ifstream in(source / path);
        std::stringstream text;
        text << in.rdbuf();
        File f{path, P::Json::parse(text.str()), {}};
        collect(f.json, "", f.places);
        files.push_back(std::move(f));
    }

    const P::Json replacements[] = {nullptr, -1, 0, 1e9, "x", P::Json::array(), P::Json::object(), true,
                                    P::Json::array({1, 2})};
    P::Random pick(kSeed);
    int loaded = 0, refused = 0;
    for (int round = 0; round < kRounds; ++round) {
        const File& file = files[static_cast<std::size_t>(round % static_cast<int>(files.size()))];
        P::Json damaged = file.json;
        const std::string& place =
            file.places[static_cast<std::size_t>(pick.range(1, static_cast<int>(file.places.size())))];
        damaged[P::Json::json_pointer(place)] = replacements[pick.range(0, 9)];
        assets.write(file.path, damaged.dump());
        const std::string what = file.path + ": " + place + " = " + damaged[P::Json::json_pointer(place)].dump();
        SCOPED_TRACE(what);

        P::Runtime runtime(assets.options());
        runtime.app().setBuildScenes({"levels/demo.json"});
        if (auto error = runtime.loadLevel("levels/demo.json")) {
            ++refused;
            EXPECT_FALSE(error->file.empty());
            EXPECT_FALSE(error->message.empty());
        } else {
            ++loaded;
            // Whatever loaded must also run.
            try {
                for (int f = 0; f < 30; ++f) runtime.frame(1.0f / 60);
            } catch (const std::exception& e) {
                ADD_FAILURE() << what << ": " << e.what();
            }
        }
        assets.write(file.path, file.json.dump());
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}
