// The demo's arsenal script end to end through the runner: the soldier walks
// through the armoury behind the spawn and takes every weapon and the kits
// lying there, then uses each weapon on the range in turn (stepping past the
// scoped rifle it starts with), drops its rifle
// and walks into it again. The trace shows it.

#include "support/program.hpp"
#include "support/temp_assets.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The soldier's entry (the first character) of a watched field in one trace line.
const json& soldier(const json& line, const std::string& field) { return line["watch"][field][0]["value"]; }

// The value of a watched field of the object named `name` (the first of that name), or null.
json named(const json& line, const std::string& field, const std::string& name) {
    for (const json& o : line["watch"][field])
        if (o["object"] == name) return o["value"];
    return nullptr;
}

class ArsenalScript : public ::testing::Test {
protected:
    Halvenmark::Fennick::Testing::TempAssets scratch{"fennick-arsenal-script"};
};

}  // namespace

TEST_F(ArsenalScript, EveryWeaponIsTakenAndUsedKitsHealAndADroppedRifleIsTakenAgain) {
    const fs::path trace = scratch.root() / "arsenal.jsonl";
    const auto r = Halvenmark::Fennick::Testing::runFennick(
        std::string("run levels/demo.json --frames 5500 --assets ") + FENNICK_SOURCE_DIR + "/assets --settings " +
        (scratch.root() / "settings").string() + " --input " + FENNICK_SOURCE_DIR +
        "/assets/input/arsenal.json --trace " + trace.string() +
        " --watch InventoryManager.currentWeapon,InventoryManager.flashTimeout,Controller.PlayerHealth,"
        "InventoryManager.slots.1.weaponSlotInGame,InventoryManager.slots.4.weaponSlotInGame,"
        "WeaponController.Attacks.0.curAmmo,ShellControll.@position,RigidBody.@position");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("errors: 0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("warnings: 0"), std::string::npos) << r.output;

    std::map<std::string, int> heard;   // clip -> times played
    std::set<std::string> inHand;       // every weapon the soldier held
    std::map<std::string, float> crateStart;
    float health = 0, highestHealth = 0, pushed = 0, lastFlash = -1;
    int blinded = 0, mostShells = 0, shellsAtEnd = -1, dropFrame = -1, retakenFrame = -1;
    float rocketsBefore = -1, rocketsAfter = -1;
    std::size_t launchers = 0, rifleSlotAtEnd = 0;
    std::ifstream in(trace);
    int lines = 0;
    for (std::string text; std::getline(in, text); ++lines) {
        const json line = json::parse(text);
        const int frame = line["frame"];
        for (const json& s : line["sounds"]) {
            const std::string clip = s["clip"];
            ++heard[clip];
            if (clip == "drop" && dropFrame < 0) dropFrame = frame;
            if (clip == "pickup" && dropFrame >= 0 && retakenFrame < 0) retakenFrame = frame;
        }
        if (const json& w = soldier(line, "InventoryManager.currentWeapon"); w.is_string()) inHand.insert(w.get<std::string>());
        health = soldier(line, "Controller.PlayerHealth").get<float>();
        highestHealth = std::max(highestHealth, health);
        const float flash = soldier(line, "InventoryManager.flashTimeout").get<float>();
        blinded += lastFlash > 0 && flash < lastFlash;  // a flash grenade set it back
        lastFlash = flash;
        const int shells = static_cast<int>(line["watch"]["ShellControll.@position"].size());
        mostShells = std::max(mostShells, shells);
        shellsAtEnd = shells;
        launchers = std::max(launchers, soldier(line, "InventoryManager.slots.4.weaponSlotInGame").size());
        rifleSlotAtEnd = soldier(line, "InventoryManager.slots.1.weaponSlotInGame").size();
        if (const json rockets = named(line, "WeaponController.Attacks.0.curAmmo", "Rocket Launcher"); !rockets.is_null()) {
            if (rocketsBefore < 0) rocketsBefore = rockets.get<float>();
            rocketsAfter = rockets.get<float>();
        }
        for (const json& b : line["watch"]["RigidBody.@position"]) {
            const std::string name = b["object"];
            if (name.rfind("Loose Crate", 0) != 0) continue;
            const json& p = b["value"];
            const float x = p[0].get<float>(), z = p[2].get<float>();
            if (!crateStart.count(name + "x")) crateStart[name + "x"] = x, crateStart[name + "z"] = z;
            pushed = std::max(pushed, std::hypot(x - crateStart[name + "x"], z - crateStart[name + "z"]));
        }
    }
    ASSERT_EQ(lines, 5500);

    // The armoury: six weapons and two kits by touch, one of them healing at once (not capped at 100).
    EXPECT_GE(heard["pickup"], 8 + 1);
    EXPECT_FLOAT_EQ(highestHealth, 115);
    EXPECT_EQ(launchers, 3u) << "rocket and grenade launcher join the scoped rifle in slot 5";
    for (const char* weapon : {"Pistol", "Shotgun", "Rocket Launcher", "Grenade Launcher", "Hand Grenade",
                               "Flash Grenade", "Flamethrower", "Machete"})
        EXPECT_TRUE(inHand.count(weapon)) << weapon << " was never in hand";

    // Each used: the rocket leaves the tube, the grenades fly and go off, the flame burns, the blade and fists swing.
    EXPECT_EQ(heard["rocket_launch"], 1);
    EXPECT_FLOAT_EQ(rocketsBefore, 1);
    EXPECT_FLOAT_EQ(rocketsAfter, 0);
    EXPECT_EQ(heard["grenade_launch"], 1);
    EXPECT_EQ(heard["throw"], 2) << "a hand grenade and a flash grenade";
    EXPECT_EQ(heard["explosion"], 3) << "rocket, launcher grenade, hand grenade";
    EXPECT_EQ(heard["flash_bang"], 1);
    EXPECT_EQ(blinded, 1) << "the flash went off in view";
    EXPECT_GE(heard["flame"], 1);
    EXPECT_EQ(heard["swing"], 2);
    EXPECT_EQ(heard["punch"], 2);
    EXPECT_GT(pushed, 1.0f) << "the rocket pushes the loose crates";

    // Cases fly from the guns and are gone later.
    EXPECT_GT(mostShells, 0);
    EXPECT_EQ(shellsAtEnd, 0);

    // The rifle is dropped and taken again by walking into it.
    ASSERT_GE(dropFrame, 0);
    EXPECT_EQ(heard["drop"], 1);
    EXPECT_GT(retakenFrame, dropFrame + 60) << "not before a second has passed";
    EXPECT_EQ(rifleSlotAtEnd, 1u) << "back in its slot";
}
