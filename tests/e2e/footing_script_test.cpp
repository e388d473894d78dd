// The footing input script end to end: the soldier walks up the stairs of the
// course behind the spawn, across the landing, down the ramp and over the
// slabs into the wall with its rifle, backs off, crouches, aims and looks
// around in first person. The trace shows the foot offsets following the
// ground and the hands moving between the normal, wall, crouch and aim grips.

#include "support/program.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// What one frame of the trace says about the soldier (the first character) and its rifle.
struct Frame {
    float x, y, z;
    float rightFoot, leftFoot;  // smoothed foot-goal offsets
    int stance;                 // 0 normal, 1 aim, 2 wall, 3 crouch
    bool blocked;               // the rifle is pulled back from an obstacle
    int view;                   // 0 third person, 1 first person
    float swayPitch, swayYaw;   // the right hand target's sway away from its rest pose
};

std::vector<Frame> runFooting(const fs::path& dir) {
    const fs::path trace = dir / "footing.jsonl";
    const auto r = Halvenmark::Fennick::Testing::runFennick(
        std::string("run levels/demo.json --frames 1000 --assets ") + FENNICK_SOURCE_DIR + "/assets --settings " +
        (dir / "settings").string() + " --input " + FENNICK_SOURCE_DIR + "/assets/input/footing.json --trace " +
        trace.string() +
        " --watch Controller.@position,Controller.IKVariables.LastRightFootPosition,"
        "Controller.IKVariables.LastLeftFootPosition,Controller.TypeOfCamera,WeaponController.handsStance,"
        "WeaponController.DetectObject,WeaponController.RightHandPositions.currentHandRotation,"
        "WeaponController.RightHandPositions.startHandRotation");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("errors: 0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("warnings: 0"), std::string::npos) << r.output;
    std::vector<Frame> frames;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const json w = json::parse(line)["watch"];
        // The soldier is the first character; its rifle the first "Rifle" (the armoury's weapons lying in
        // the level come before the characters' own).
        auto first = [&](const char* key) -> const json& {
            if (std::string(key).rfind("WeaponController.", 0) == 0)
                for (const json& o : w[key])
                    if (o["object"] == "Rifle") return o["value"];
            return w[key][0]["value"];
        };
        const json& p = first("Controller.@position");
        const json& sway = first("WeaponController.RightHandPositions.currentHandRotation");
        const json& rest = first("WeaponController.RightHandPositions.startHandRotation");
        frames.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>(),
                          first("Controller.IKVariables.LastRightFootPosition").get<float>(),
                          first("Controller.IKVariables.LastLeftFootPosition").get<float>(),
                          first("WeaponController.handsStance").get<int>(), first("WeaponController.DetectObject").get<bool>(),
                          first("Controller.TypeOfCamera").get<int>(), sway[0].get<float>() - rest[0].get<float>(),
                          sway[1].get<float>() - rest[1].get<float>()});
    }
    return frames;
}

class FootingScript : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("fennick-footing-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

}  // namespace

TEST_F(FootingScript, FeetFollowTheGroundAndTheHandsEveryGrip) {
    const std::vector<Frame> frames = runFooting(dir);
    ASSERT_GE(frames.size(), 1000u);

    // Feet: level on flat ground, apart on the stairs, level again on the landing.
    float flat = 0, stairs = 0, landing = 0, ramp = 0;
    for (std::size_t i = 0; i < 420; ++i) {
        const Frame& f = frames[i];
        const float spread = std::max(std::abs(f.rightFoot), std::abs(f.leftFoot));
        if (i < 60) flat = std::max(flat, spread);
        if (f.z < -3.0f && f.z > -4.6f) stairs = std::max(stairs, spread);
        if (f.z < -5.6f && f.z > -6.4f && f.y > 0.55f) landing = std::max(landing, spread);
        if (f.z < -7.2f && f.z > -9.0f) ramp = std::max(ramp, spread);
    }
    EXPECT_LT(flat, 0.01f);
    EXPECT_GT(stairs, 0.1f) << "a foot reaches down (or up) to the next step";
    EXPECT_LT(landing, 0.02f);
    EXPECT_GT(ramp, 0.02f) << "the feet follow the slope";
    EXPECT_GT(frames[240].y, 0.55f) << "the soldier climbed onto the landing";

    // Hands: normal, pulled back at the wall, normal, crouching, normal, aiming, normal.
    std::vector<int> stances;
    bool blockedInWallGrip = false;
    for (const Frame& f : frames) {
        if (stances.empty() || stances.back() != f.stance) stances.push_back(f.stance);
        blockedInWallGrip = blockedInWallGrip || (f.blocked && f.stance == 2);
    }
    EXPECT_EQ(stances, (std::vector<int>{0, 2, 0, 3, 0, 1, 0}));
    EXPECT_TRUE(blockedInWallGrip);
    EXPECT_FALSE(frames.back().blocked);

    // First person: the rifle sways with the look, within the medium weight's 7 degrees.
    float most = 0;
    int firstPerson = 0;
    for (const Frame& f : frames) {
        if (f.view != 1) continue;
        ++firstPerson;
        most = std::max({most, std::abs(f.swayPitch), std::abs(f.swayYaw)});
    }
    EXPECT_GT(firstPerson, 100);
    EXPECT_GT(most, 0.3f) << "the weapon lags behind the look";
    EXPECT_LE(most, 7.0f + 1e-3f);
}
