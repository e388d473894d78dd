// `fennick play` in a real window under Xvfb and Mesa's software renderer:
// the screenshot shows what the demo level holds (ground, interface); without
// a window it runs headless; bad input exits with a message.

#include "platform/math.hpp"
#include "platform/render/image.hpp"
#include "platform/render/virtual_display.hpp"
#include "support/program.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace Halvenmark::Fennick::Platform {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

using Result = Testing::CommandResult;
Result run(const std::string& args, const std::string& environment = "") {
    // Sanitizer builds: see FENNICK_WINDOW_PRELOAD in the top-level build file.
    const std::string preload = FENNICK_WINDOW_PRELOAD;
    return Testing::runFennick(args, preload.empty() ? environment : "LD_PRELOAD='" + preload + "' " + environment);
}

Json readJson(const fs::path& file) { return Json::parse(std::ifstream(file)); }

// An object by name anywhere in a level or template's object tree.
const Json* findObject(const Json& objects, const std::string& name) {
    for (const Json& o : objects) {
        if (o.value("name", "") == name) return &o;
        if (auto c = o.find("children"); c != o.end())
            if (const Json* found = findObject(*c, name)) return found;
    }
    return nullptr;
}

const Json& fieldsOf(const Json& object, const std::string& type) {
    for (const Json& c : object.at("components"))
        if (c.at("type") == type) return c.at("fields");
    throw std::runtime_error("no " + type);
}

Vec3 vec3(const Json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }
Color color(const Json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1}; }
Color mix(const Color& top, const Color& below) {
    const float a = top.a;
    return {top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a), top.b * a + below.b * (1 - a), 1};
}

void expectPixel(const Image& img, int x, int y, const Color& want, int tolerance, const std::string& where) {
    const Color32 got = img.pixelFromBottom(x, y);
    const auto b = [](float v) { return static_cast<int>(std::lround(clamp01(v) * 255)); };
    EXPECT_NEAR(got.r, b(want.r), tolerance) << where << " at " << x << ", " << y;
    EXPECT_NEAR(got.g, b(want.g), tolerance) << where << " at " << x << ", " << y;
    EXPECT_NEAR(got.b, b(want.b), tolerance) << where << " at " << x << ", " << y;
}

// A rectangle of the interface (bottom-left origin) from a rectangle transform
// under a full-screen parent.
Rect interfaceRect(const Json& fields) {
    const Vec3 anchor(fields.at("anchorMin")[0].get<float>(), fields.at("anchorMin")[1].get<float>(), 0);
    const Vec3 pos(fields.at("anchoredPosition")[0].get<float>(), fields.at("anchoredPosition")[1].get<float>(), 0);
    const Vec3 size(fields.at("sizeDelta")[0].get<float>(), fields.at("sizeDelta")[1].get<float>(), 0);
    const Vec3 pivot(fields.at("pivot")[0].get<float>(), fields.at("pivot")[1].get<float>(), 0);
    const float x = anchor.x * kWidth + pos.x - pivot.x * size.x;
    const float y = anchor.y * kHeight + pos.y - pivot.y * size.y;
    return {x, y, size.x, size.y};
}

int brightPixels(const Image& img, const Rect& r) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
            const Color32 c = img.pixelFromBottom(x, y);
            n += c.r > 200 && c.g > 200 && c.b > 200;
        }
    return n;
}

class PlayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        display_ = VirtualDisplay::ensure(&error).release();
        if (!display_) skipReason_ = error;
        // No sound card in test machines; the dummy device still pulls the mixer.
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    static void TearDownTestSuite() {
        delete display_;
        display_ = nullptr;
    }
    void SetUp() override {
        dir = fs::temp_directory_path() / ("fennick-play-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void needDisplay() {
        if (!display_) GTEST_SKIP() << "no X display: " << skipReason_;
    }
    std::string common() const {
        return "--assets " + assets.string() + " --settings " + (dir / "settings").string() + " --size " +
               std::to_string(kWidth) + "x" + std::to_string(kHeight);
    }
    Image screenshot(const std::string& extra) {
        const fs::path png = dir / "shot.png";
        Result r = run("play levels/demo.json --frames 24 --screenshot " + png.string() + " " + common() + " " + extra);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("frames: 24"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("errors: 0"), std::string::npos) << r.output;
        std::string error;
        auto img = loadImage(png.string(), &error);
        EXPECT_TRUE(img) << error << "\n" << r.output;
        return img ? *img : Image{};
    }

    // The demo level's lit ground colour: albedo * (ambient + light * n.l).
    Color litGround() const {
        const Json level = readJson(assets / "levels/demo.json");
        const Json& objects = level.at("objects");
        const Color albedo = color(fieldsOf(*findObject(objects, "Ground"), "MeshRenderer").at("color"));
        const Json& sun = *findObject(objects, "Sun");
        const Json& light = fieldsOf(sun, "Light");
        const Vec3 e = vec3(sun.at("rotation"));
        const Vec3 forward = fromEuler(e) * kForward;
        const float nl = std::max(0.0f, -forward.y);
        const Color lc = color(light.at("color"));
        const float intensity = light.at("intensity").get<float>();
        const Color ambient = color(level.at("settings").at("render").at("ambient"));
        return {albedo.r * (ambient.r + lc.r * intensity * nl), albedo.g * (ambient.g + lc.g * intensity * nl),
                albedo.b * (ambient.b + lc.b * intensity * nl), 1};
    }

    fs::path dir;
    fs::path assets = fs::path(FENNICK_SOURCE_DIR) / "assets";
    static VirtualDisplay* display_;
    static std::string skipReason_;
};
VirtualDisplay* PlayTest::display_ = nullptr;
std::string PlayTest::skipReason_;

// Ground spots near the camera, clear of the character and the heads-up display.
constexpr std::array<std::array<int, 2>, 3> kGroundSpots{{{kWidth * 8 / 10, kHeight / 8},
                                                          {kWidth * 6 / 10, kHeight / 20},
                                                          {kWidth * 9 / 10, kHeight / 4}}};

TEST_F(PlayTest, ScreenshotShowsTheGroundAndTheHeadsUpDisplay) {
    needDisplay();
    const Image img = screenshot("");
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < img.rgba.size(); i += 4)
        colours.insert(img.rgba[i] | img.rgba[i + 1] << 8 | img.rgba[i + 2] << 16);
    EXPECT_GT(colours.size(), 50u) << "the picture is blank";

    const Color ground = litGround();
    for (const auto& [x, y] : kGroundSpots) expectPixel(img, x, y, ground, 4, "lit ground");
    const Color32 sky = img.pixelFromBottom(kWidth / 2, kHeight - 4);
    EXPECT_GT(sky.b, sky.r + 40) << "sky above the horizon";

    // The health readout at the bottom left.
    const Json ui = readJson(assets / "ui/interface.json");
    const Rect health = interfaceRect(fieldsOf(*findObject(ui.at("objects"), "Health"), "RectangleTransform"));
    EXPECT_GT(brightPixels(img, health), 50) << "health text";
}

TEST_F(PlayTest, PauseMenuPanelCoversTheSceneWithItsButtons) {
    needDisplay();
    std::ofstream(dir / "pause.json") << R"({"events": [{"frame": 5, "down": ["Escape"]}, {"frame": 6, "up": ["Escape"]}]})";
    const Image img = screenshot("--input " + (dir / "pause.json").string());
    ASSERT_FALSE(img.empty());

    const Json ui = readJson(assets / "ui/interface.json");
    const Json& pause = *findObject(ui.at("objects"), "Pause Menu");
    const Color panel = color(fieldsOf(pause, "SpriteImage").at("color"));
    const Color covered = mix(panel, litGround());
    for (const auto& [x, y] : kGroundSpots) expectPixel(img, x, y, covered, 4, "ground under the pause panel");

    const Json& resume = *findObject(pause.at("children"), "Pause Menu Resume");
    const Rect button = interfaceRect(fieldsOf(resume, "RectangleTransform"));
    const Color face = color(fieldsOf(resume, "SpriteImage").at("color"));
    // Near the button's left end, clear of its label; what lies below shows through a little.
    expectPixel(img, static_cast<int>(button.x + 8), static_cast<int>(button.y + button.height / 2),
                mix(face, mix(panel, Color::black())), 8, "resume button");
    EXPECT_GT(brightPixels(img, button), 30) << "the button's label";
}

// Pixels of the lowest 30 % (the ground around the characters' feet, where
// their shadows fall) that are darker in `a` than in `b` on every channel.
// Higher up the characters hold weapons that they are still taking out, and
// a window run's real frame times leave them in another pose in each run.
int darkerIn(const Image& a, const Image& b) {
    int n = 0;
    for (int y = 0; y < a.height * 3 / 10; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Color32 p = a.pixelFromBottom(x, y), q = b.pixelFromBottom(x, y);
            n += p.r + 20 < q.r && p.g + 20 < q.g && p.b + 20 < q.b;
        }
    return n;
}

// The stored quality level changes the picture: High casts the characters'
// and boxes' shadows onto the ground, Low (no shadows, half resolution) does not.
TEST_F(PlayTest, LowAndHighQualityLookDifferent) {
    needDisplay();
    auto shotAt = [&](int quality) {
        fs::create_directories(dir / "settings");
        std::ofstream(dir / "settings/settings.json") << "{\"GraphicIndex\": " << quality << "}\n";
        return screenshot("");
    };
    const Image low = shotAt(0), high = shotAt(2);
    ASSERT_FALSE(low.empty());
    ASSERT_FALSE(high.empty());
    const int shadows = darkerIn(high, low), reverse = darkerIn(low, high);
    EXPECT_GT(shadows, 2000) << "High shows shadows on the ground";
    EXPECT_LT(reverse, shadows / 10) << "Low shows none of its own";
    // Where the lit ground shows, the colour is the same: the quality changes detail, not lighting.
    for (const auto& [x, y] : kGroundSpots) expectPixel(low, x, y, litGround(), 6, "lit ground at Low");
}

// On a touch device in portrait and at 21:9 the touch controls are drawn
// where their corners put them: the move stick above the health bar, the
// movement buttons in the bottom-right cluster, each over the lit ground.
TEST_F(PlayTest, TouchControlsSitInTheirCornersInPortraitAndUltraWide) {
    needDisplay();
    const Json ui = readJson(assets / "ui/interface.json");
    const Json& objects = ui.at("objects");
    const Color ground = litGround();
    for (const auto& [w, h] : {std::pair{720, 1280}, std::pair{2560, 1080}}) {
        const fs::path png = dir / "touch.png";
        Result r = run("play levels/demo.json --mobile --frames 8 --screenshot " + png.string() + " --assets " +
                       assets.string() + " --settings " + (dir / "settings").string() + " --size " +
                       std::to_string(w) + "x" + std::to_string(h));
        ASSERT_EQ(r.status, 0) << r.output;
        std::string error;
        const auto img = loadImage(png.string(), &error);
        ASSERT_TRUE(img) << error;
        ASSERT_EQ(img->width, w);
        // The canvas matches width and height halfway, in log space.
        const float scale = std::exp2((std::log2(w / 1280.0f) + std::log2(h / 720.0f)) / 2);
        const std::string at = " at " + std::to_string(w) + "x" + std::to_string(h);
        // A point of an element under the full-screen touch layer, `offset` in its own units from its centre.
        auto point = [&](const std::string& name, Vec2 offset) {
            const Json& f = fieldsOf(*findObject(objects, name), "RectangleTransform");
            const Vec2 anchor(f.at("anchorMin")[0].get<float>(), f.at("anchorMin")[1].get<float>());
            const Vec2 pos(f.at("anchoredPosition")[0].get<float>(), f.at("anchoredPosition")[1].get<float>());
            const Vec2 size(f.at("sizeDelta")[0].get<float>(), f.at("sizeDelta")[1].get<float>());
            const Vec2 pivot(f.at("pivot")[0].get<float>(), f.at("pivot")[1].get<float>());
            const Vec2 centre = anchor * Vec2(w, h) + (pos + (Vec2(0.5f) - pivot) * size + offset) * scale;
            return std::pair{static_cast<int>(centre.x), static_cast<int>(centre.y)};
        };
        // Inside each button's disc, clear of its icon: the button's tint over the ground.
        const Json& jump = fieldsOf(*findObject(objects, "Jump Button"), "SpriteImage");
        const Color tinted = mix(color(jump.at("color")), ground);
        for (const char* name : {"Jump Button", "Crouch Button", "Sprint Button"}) {
            const float size = fieldsOf(*findObject(objects, name), "RectangleTransform").at("sizeDelta")[0];
            const auto [x, y] = point(name, {size * 0.38f, 0});
            expectPixel(*img, x, y, tinted, 8, name + at);
        }
        // The move stick's knob at rest in the middle of its ring, brighter than the ground.
        const auto [kx, ky] = point("Move Stick Outline", {0, 0});
        const Color32 knob = img->pixelFromBottom(kx, ky);
        EXPECT_GT(knob.r, 170) << "move stick knob" << at;
        EXPECT_GT(knob.b, 170) << "move stick knob" << at;
        // The health bar below it, full (green, whatever shade the display gives it).
        const auto [hx, hy] = point("Health Bar Back", {0, 0});
        const Color32 health = img->pixelFromBottom(hx, hy);
        EXPECT_GT(health.g, 150) << "health bar" << at;
        EXPECT_LT(health.r + 60, health.g) << "health bar" << at;
        EXPECT_LT(health.b + 60, health.g) << "health bar" << at;
    }
}

TEST_F(PlayTest, WithoutAWindowTheLevelRunsHeadless) {
    // The dummy video driver has no OpenGL: no window can be opened.
    Result r = run("play levels/demo.json --frames 12 --screenshot " + (dir / "none.png").string() + " " + common(),
                   "SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("no window ("), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("running the level headless"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("frames: 12"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir / "none.png"));
}

TEST_F(PlayTest, ScriptedKeysStayHeldAndARecordingReplaysToTheSameTrace) {
    needDisplay();
    // W held for 80 frames: the character walks (a key held one frame only would not move it).
    std::ofstream(dir / "walk.json") << R"({"events": [{"frame": 10, "down": ["W"]}, {"frame": 90, "up": ["W"]},
        {"frame": 100, "down": ["Escape"]}, {"frame": 101, "up": ["Escape"]}]})";
    const std::string watch = " --watch Controller.@position,GameManager.isPause,Time.timeScale";
    Result played = run("play levels/demo.json --frames 110 " + common() + " --input " + (dir / "walk.json").string() +
                        " --record " + (dir / "recorded.json").string() + " --trace " + (dir / "played.jsonl").string() +
                        watch);
    ASSERT_EQ(played.status, 0) << played.output;
    EXPECT_NE(played.output.find("recording: "), std::string::npos) << played.output;

    std::ifstream in(dir / "played.jsonl");
    std::vector<Json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    ASSERT_EQ(lines.size(), 110u);
    const auto z = [&](int frame) { return lines[static_cast<std::size_t>(frame - 1)]["watch"]["Controller.@position"][0]["value"][2].get<float>(); };
    EXPECT_GT(z(95) - z(9), 1.5f) << "the scripted W stays held in the window";
    EXPECT_EQ(lines[104]["watch"]["GameManager.isPause"][0]["value"], true);

    // The recording, replayed headless with its frame times, gives the window's trace byte for byte.
    Result replayed = run("run levels/demo.json --frames 110 --assets " + assets.string() + " --settings " +
                          (dir / "settings2").string() + " --input " + (dir / "recorded.json").string() + " --trace " +
                          (dir / "replayed.jsonl").string() + watch);
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    const auto text = [](const fs::path& f) {
        std::ifstream file(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    EXPECT_TRUE(text(dir / "played.jsonl") == text(dir / "replayed.jsonl")) << "the replay differs from the game";
}

// With a fixed frame time the window plays a script exactly as the runner
// does: a picture of a script's moment shows what the trace says.
TEST_F(PlayTest, FixedFrameTimePlaysAScriptAsTheRunnerDoes) {
    needDisplay();
    std::ofstream(dir / "walk.json") << R"({"events": [{"frame": 10, "down": ["W"]}, {"frame": 70, "up": ["W"]}]})";
    const std::string args = " --frames 80 --dt 0.02 --input " + (dir / "walk.json").string() +
                             " --watch Controller.@position,CameraController.@rotation";
    Result played = run("play levels/demo.json" + args + " " + common() + " --trace " + (dir / "played.jsonl").string());
    ASSERT_EQ(played.status, 0) << played.output;
    Result ran = run("run levels/demo.json" + args + " --assets " + assets.string() + " --settings " +
                     (dir / "settings2").string() + " --trace " + (dir / "ran.jsonl").string());
    ASSERT_EQ(ran.status, 0) << ran.output;
    const auto text = [](const fs::path& f) {
        std::ifstream file(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    EXPECT_FALSE(text(dir / "played.jsonl").empty());
    EXPECT_TRUE(text(dir / "played.jsonl") == text(dir / "ran.jsonl")) << "the window's trace differs from the runner's";
}

TEST_F(PlayTest, BadInputEndsWithAMessageNamingIt) {
    needDisplay();
    std::ofstream(dir / "broken.json") << R"({"objects": [{"components": [{"type": "MeshRenderer", "fields": {"shape": 9}}]}]})";
    std::ofstream(dir / "input.json") << R"({"events": [{"frame": "soon"}]})";
    fs::create_directories(dir / "assets/levels");
    fs::copy_file(dir / "broken.json", dir / "assets/levels/broken.json");
    struct Case {
        std::string args;
        std::string expected;
    };
    const Case cases[] = {
        {"play levels/none.json --frames 2 " + common(), "levels/none.json"},
        {"play levels/broken.json --frames 2 --assets " + (dir / "assets").string() + " --settings " +
             (dir / "settings").string(),
         "levels/broken.json: /objects/0/components/0/fields/shape"},
        {"play levels/demo.json --frames 2 --input " + (dir / "input.json").string() + " " + common(), "input.json"},
        {"play levels/demo.json --frames 2 --screenshot " + (dir / "no/such/dir/x.png").string() + " " + common(),
         "--screenshot"},
        {"play levels/demo.json --frames 2 --record " + (dir / "no/such/dir/x.json").string() + " " + common(),
         "--record: cannot write"},
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.args << "\n" << r.output;
    }
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
