// The demo's interface scripts end to end through the runner: the pause,
// options and game-over menus by mouse, gamepad and touch, and the aiming
// script that aims, deep-aims through the scope and fires in every view mode.

#include "support/program.hpp"
#include "support/temp_assets.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct ScriptRun {
    std::string output;
    std::vector<json> lines;
};

ScriptRun runScript(const std::string& script, int frames, const std::string& options, const std::string& watch,
              const fs::path& dir) {
    const fs::path trace = dir / (script + ".jsonl");
    const auto r = Halvenmark::Fennick::Testing::runFennick(
        "run levels/demo.json --frames " + std::to_string(frames) + options + " --assets " + FENNICK_SOURCE_DIR +
        "/assets --settings " + (dir / "settings").string() + " --input " + FENNICK_SOURCE_DIR + "/assets/input/" +
        script + ".json --trace " + trace.string() + " --watch " + watch);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("errors: 0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("warnings: 0"), std::string::npos) << r.output;
    ScriptRun run{r.output, {}};
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) run.lines.push_back(json::parse(line));
    return run;
}

// The value of a watched field on the named object (the first one when no name is given).
json valueOf(const json& line, const std::string& key, const std::string& object = "") {
    const json& entries = line["watch"][key];
    if (!entries.is_array()) return entries;
    for (const json& e : entries)
        if (object.empty() || e["object"] == object) return e["value"];
    return nullptr;
}

// One script per case, so the runs go side by side.
template <class Case>
class ScriptCase : public ::testing::TestWithParam<Case> {
protected:
    Halvenmark::Fennick::Testing::TempAssets scratch{"fennick-interface-scripts"};
    const fs::path& dir = scratch.root();
};

struct MenuCase {
    const char* script;
    const char* options;
    int frames;
    int quality;
    bool gameOver;
    bool gamepad;
};
void PrintTo(const MenuCase& k, std::ostream* os) { *os << k.script; }
using MenuScripts = ScriptCase<MenuCase>;

using AimingScripts = ScriptCase<const char*>;

}  // namespace

// Each menu script pauses, opens the options, picks a quality, goes back and
// resumes; the mouse and gamepad scripts then walk into the burning barrel
// and restart from the game-over menu. The game stands still while a menu is
// open, and the quality chosen is stored.
TEST_P(MenuScripts, MenusOpenNavigateAndClose) {
    const MenuCase& k = GetParam();
    const ScriptRun run = runScript(k.script, k.frames, k.options,
                                    "UIManager.currentMenuType,UIManager.currentButton,GameManager.CurrentQuality,"
                                    "Time.timeScale,TextureImage.@active,RectangleTransform.@position",
                                    dir);
    ASSERT_EQ(run.lines.size(), static_cast<std::size_t>(k.frames));
    std::vector<std::string> menus, selections;
    bool cursorShown = false, stillWhilePaused = true, cursorOnSelection = false;
    auto menuAt = [&](std::size_t i) {
        const json type = i < run.lines.size() ? valueOf(run.lines[i], "UIManager.currentMenuType") : json();
        return type.is_string() ? type.get<std::string>() : std::string();  // empty while a scene loads
    };
    auto paused = [](const std::string& menu) {
        return menu == "singlePlayerPause" || menu == "singlePlayerSettings";
    };
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
        const json& l = run.lines[i];
        const std::string menu = menuAt(i);
        if (menu.empty()) continue;
        if (menus.empty() || menus.back() != menu) menus.push_back(menu);
        const json selected = valueOf(l, "UIManager.currentButton");
        if (selected.is_string() && (selections.empty() || selections.back() != selected))
            selections.push_back(selected);
        // The menu type follows the panels a frame later: a frame that closes the menu still names it.
        if (paused(menu) && paused(menuAt(i + 1)))
            stillWhilePaused = stillWhilePaused && valueOf(l, "Time.timeScale") == 0.0;
        const bool shown = valueOf(l, "TextureImage.@active", "Gamepad Cursor") == true;
        cursorShown = cursorShown || shown;
        // The frame glides onto the selection on unscaled time, so also while paused:
        // half a second after the stick chose Options it sits on that button.
        if (shown && l["frame"] == 165)
            cursorOnSelection =
                std::abs(valueOf(l, "RectangleTransform.@position", "Gamepad Cursor")[1].get<double>() -
                         valueOf(l, "RectangleTransform.@position", "Pause Menu Options")[1].get<double>()) < 1;
    }
    std::vector<std::string> expected = {"null", "singlePlayerPause", "singlePlayerSettings",
                                         "singlePlayerPause", "null"};
    if (k.gameOver) expected.insert(expected.end(), {"singlePlayerGameOver", "null"});
    EXPECT_EQ(menus, expected);
    EXPECT_TRUE(stillWhilePaused);
    EXPECT_EQ(valueOf(run.lines.back(), "GameManager.CurrentQuality"), k.quality);
    std::ifstream stored(dir / "settings/settings.json");
    ASSERT_TRUE(stored) << "the quality is stored";
    EXPECT_EQ(json::parse(stored).value("GraphicIndex", -1), k.quality);
    EXPECT_NE(run.output.find(k.gameOver ? "scene loads: 2" : "scene loads: 1"), std::string::npos) << run.output;
    // Only a gamepad shows the selection frame; its stick visits the buttons between the presses.
    EXPECT_EQ(cursorShown, k.gamepad);
    if (k.gamepad) {
        EXPECT_TRUE(cursorOnSelection);
        const std::vector<std::string> visited = {
            "Pause Menu Resume", "Pause Menu Options", "Options Menu Low",  "Options Menu Medium",
            "Options Menu Low",  "Pause Menu Options", "Pause Menu Resume", "Game Over Menu Restart",
            "Game Over Menu Exit", "Game Over Menu Restart"};
        EXPECT_EQ(selections, visited);
    }
}

// The aiming scripts, by mouse and by gamepad: with the rifle the
// third-person view zooms, shows the crosshair and spreads it while firing;
// with the scoped rifle a second aim goes through the scope (first person
// behind the reticle, the display out of the way), first-person aiming shows
// the same overlay, and in top-down play aiming does nothing. Between aims
// the scope camera draws into the lens.
TEST_P(AimingScripts, AimingZoomsDeepAimsAndSpreadsTheCrosshairInEveryViewMode) {
    const char* script = GetParam();
    const ScriptRun run = runScript(script, 1350, "",
                                    "Controller.TypeOfCamera,CameraController.CameraAim,CameraController.deepAim,"
                                    "CameraController.crosshairMultiplier,Camera.fieldOfView,Camera.targetTexture,"
                                    "TextureImage.@active,RectangleTransform.@active,TextLabel.text",
                                    dir);
    ASSERT_EQ(run.lines.size(), 1350u);
    bool tpZoomed = false, spread = false, scoped = false, fpOverlay = false, lensFed = false, tdAimed = false,
         tdSeen = false;
    std::vector<std::string> ammo;
    for (const json& l : run.lines) {
        const int mode = valueOf(l, "Controller.TypeOfCamera", "Soldier");
        const bool aim = valueOf(l, "CameraController.CameraAim") == true;
        const bool deep = valueOf(l, "CameraController.deepAim") == true;
        const double fov = valueOf(l, "Camera.fieldOfView", "Soldier Camera");
        const double aimFov = valueOf(l, "Camera.fieldOfView", "Aim Camera");
        const json lens = valueOf(l, "Camera.targetTexture", "Aim Camera");
        const bool overlay = valueOf(l, "TextureImage.@active", "Aim Overlay") == true;
        const bool hud = valueOf(l, "RectangleTransform.@active", "HUD") == true;
        const bool crosshair = valueOf(l, "RectangleTransform.@active", "Crosshair") == true;
        if (mode == 0 && aim && fov < 41) {
            tpZoomed = tpZoomed || crosshair;
            spread = spread || (crosshair && valueOf(l, "CameraController.crosshairMultiplier") == 1.5);
        }
        if (mode == 1 && deep && overlay && !hud && std::abs(aimFov - 14) < 0.5)
            scoped = scoped || lens.is_null();
        if (mode == 1 && aim && !deep && overlay && !hud && !crosshair) fpOverlay = true;
        if (lens.is_string() && lens.get<std::string>().find("scope") != std::string::npos) lensFed = true;
        if (mode == 2) {
            tdSeen = true;
            tdAimed = tdAimed || aim;
        }
        const std::string text = valueOf(l, "TextLabel.text", "Ammo");
        if (!text.empty() && (ammo.empty() || ammo.back() != text)) ammo.push_back(text);
    }
    EXPECT_TRUE(tpZoomed) << "third-person aim zooms with the crosshair";
    EXPECT_TRUE(spread) << "firing spreads it";
    EXPECT_TRUE(scoped) << "deep aim looks through the scope";
    EXPECT_TRUE(fpOverlay) << "first-person aim shows the reticle";
    EXPECT_TRUE(lensFed) << "the scope camera draws into the lens";
    EXPECT_TRUE(tdSeen);
    EXPECT_FALSE(tdAimed) << "top-down aiming changes nothing";
    // What the display read: the rifle's three shots, then the scoped rifle's shots.
    const std::vector<std::string> expected = {"30/90", "29/90", "28/90", "27/90", "5/20", "4/20", "3/20", "2/20"};
    EXPECT_EQ(ammo, expected);
    // Out of every aim, the display is back and the overlay gone.
    EXPECT_EQ(valueOf(run.lines.back(), "RectangleTransform.@active", "HUD"), true);
    EXPECT_EQ(valueOf(run.lines.back(), "TextureImage.@active", "Aim Overlay"), false);
}

INSTANTIATE_TEST_SUITE_P(Devices, MenuScripts,
                         ::testing::Values(MenuCase{"menus", "", 900, 0, true, false},
                                           MenuCase{"menus_gamepad", "", 1000, 0, true, true},
                                           MenuCase{"menus_touch", " --mobile", 300, 1, false, false}),
                         [](const auto& param) { return std::string(param.param.script); });
INSTANTIATE_TEST_SUITE_P(Devices, AimingScripts, ::testing::Values("aiming", "aiming_gamepad"),
                         [](const auto& param) { return std::string(param.param); });
