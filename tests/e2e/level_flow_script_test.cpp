// The game as a sequence of scenes, end to end through the runner: the main
// menu's Start loads the demo, the demo's exit loads the yard, where welcome
// boards greet the first launch only, and the yard's exit the menu again,
// whose second start asks for an advert; the minimap follows the player with
// its blips, the pickups' among them.

#include "support/program.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kFrames = 620;

class LevelFlowScript : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("fennick-flow-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<json> run(const std::string& extra = "") {
        const fs::path trace = dir / "trace.jsonl";
        const auto r = Halvenmark::Fennick::Testing::runFennick(
            "run levels/menu.json --frames " + std::to_string(kFrames) + " --assets " + FENNICK_SOURCE_DIR +
            "/assets --settings " + (dir / "settings").string() + " --input " + FENNICK_SOURCE_DIR +
            "/assets/input/level_flow.json --trace " + trace.string() + " " + extra +
            " --watch GameManager.isPause,DemoControl.canShowMenu,UIManager.allMinimapImages,"
            "UIManager.mapDistanceScale,TextureImage.@position");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("errors: 0"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("scene loads: 4"), std::string::npos) << r.output;
        std::vector<json> lines;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
        return lines;
    }

    // Frames with scene loads, and the scenes.
    static std::vector<std::pair<int, std::string>> loads(const std::vector<json>& lines) {
        std::vector<std::pair<int, std::string>> out;
        for (const json& l : lines)
            if (l.contains("scenes"))
                for (const json& s : l["scenes"]) out.emplace_back(l["frame"].get<int>(), s["name"].get<std::string>());
        return out;
    }
    static std::vector<std::string> adverts(const std::vector<json>& lines) {
        std::vector<std::string> out;
        for (const json& l : lines)
            if (l.contains("adverts"))
                for (const json& a : l["adverts"]) out.push_back(a["request"].get<std::string>());
        return out;
    }
    static json watch(const json& line, const std::string& what) { return line["watch"][what]; }
    static std::vector<json> images(const json& line, const std::string& name) {
        std::vector<json> out;
        for (const json& e : line["watch"]["TextureImage.@position"])
            if (e["object"] == name) out.push_back(e["value"]);
        return out;
    }

    fs::path dir;
};

}  // namespace

TEST_F(LevelFlowScript, StartLoadsTheDemoItsExitTheYardAndTheYardsExitTheMenu) {
    const std::vector<json> lines = run();
    const auto scenes = loads(lines);
    ASSERT_EQ(scenes.size(), 4u);
    EXPECT_EQ(scenes[0], (std::pair<int, std::string>{1, "menu"}));
    EXPECT_EQ(scenes[1].second, "demo");
    EXPECT_EQ(scenes[1].first, 13);  // Start clicked (down 12, up 13)
    EXPECT_EQ(scenes[2].second, "yard");
    EXPECT_EQ(scenes[3].second, "menu");
    // The menu's first start only initialises the service; its second asks for the advert, not ready here.
    EXPECT_EQ(adverts(lines), (std::vector<std::string>{"initialize", "initialize", "isReady"}));

    // First launch: in the yard the boards paused the game until Play (clicked at frame 354).
    const json& boards = lines[static_cast<std::size_t>(scenes[2].first + 1)];
    EXPECT_EQ(watch(boards, "GameManager.isPause")[0]["value"], true);
    EXPECT_EQ(watch(boards, "DemoControl.canShowMenu")[0]["value"], true);
    EXPECT_EQ(watch(lines[348], "GameManager.isPause")[0]["value"], true);
    EXPECT_EQ(watch(lines[358], "GameManager.isPause")[0]["value"], false);

    // The minimap in the demo: blips of the three characters, the enemies, the capture point and the crate.
    const int walking = scenes[2].first - 5;
    const json& late = lines[static_cast<std::size_t>(walking)];
    std::map<std::string, int> kinds;
    const json blips = watch(late, "UIManager.allMinimapImages")[0]["value"];
    for (const json& e : blips) kinds[e["image"].get<std::string>()]++;
    EXPECT_EQ(kinds["Character Cursor"], 3);
    EXPECT_GE(kinds["Enemy Blip"], 1);
    EXPECT_EQ(kinds["Blip Item"], 2);
    EXPECT_GT(watch(late, "UIManager.mapDistanceScale")[0]["value"].get<double>(), 0);
    // Walking moves the picture under the frame, and the blips with it.
    const auto pictureBefore = images(lines[60], "Map Placeholder"), pictureAfter = images(late, "Map Placeholder");
    ASSERT_EQ(pictureBefore.size(), 1u);
    ASSERT_EQ(pictureAfter.size(), 1u);
    EXPECT_NE(pictureBefore[0], pictureAfter[0]);
    const auto crateBefore = images(lines[60], "Blip Item"), crateAfter = images(late, "Blip Item");
    ASSERT_EQ(crateBefore.size(), 2u);
    EXPECT_NE(crateBefore, crateAfter);
    // The armoury's six weapons each place their own blip after every frame (not registered with the
    // minimap's list): apart from each other, moving with the walk, gone once the soldier takes one.
    EXPECT_EQ(kinds["Pick-up Item Blip"], 0);
    const auto pickupsBefore = images(lines[60], "Pick-up Item Blip"), pickupsAfter = images(late, "Pick-up Item Blip");
    ASSERT_EQ(pickupsBefore.size(), 6u);
    EXPECT_EQ(std::set<json>(pickupsBefore.begin(), pickupsBefore.end()).size(), 6u);
    ASSERT_FALSE(pickupsAfter.empty());
    EXPECT_LT(pickupsAfter.size(), pickupsBefore.size()) << "the soldier walks over some on its way to the exit";
    for (const json& p : pickupsAfter)
        EXPECT_EQ(std::count(pickupsBefore.begin(), pickupsBefore.end(), p), 0) << p;
}

TEST_F(LevelFlowScript, BoardsGreetOnlyTheFirstLaunchAndReadyAdvertsAreShown) {
    run();
    const std::vector<json> again = run("--adverts-ready");
    const auto scenes = loads(again);
    ASSERT_EQ(scenes.size(), 4u);
    const json& yard = again[static_cast<std::size_t>(scenes[2].first + 1)];
    EXPECT_EQ(watch(yard, "DemoControl.canShowMenu")[0]["value"], false);
    EXPECT_EQ(watch(yard, "GameManager.isPause")[0]["value"], false);
    // A new run counts its starts from 0 again: the advert comes at the second menu start, shown when ready.
    EXPECT_EQ(adverts(again), (std::vector<std::string>{"initialize", "initialize", "isReady", "show"}));
}
