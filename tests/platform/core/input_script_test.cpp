// Input scripts: what they hold from frame to frame, clear errors, the window's
// merge of a script with the devices, and recordings that replay exactly.

#include "platform/field_io.hpp"
#include "platform/input_merge.hpp"
#include "platform/input_script.hpp"
#include "platform/suggest.hpp"
#include "support/temp_assets.hpp"

#include <gtest/gtest.h>

using namespace Halvenmark::Fennick::Platform;

namespace {

// Feeds scripted input frame by frame into input states and compares what the game would read with
// tables written out by hand. JSON text becomes a script, which applies its events to a state; in
// the merge test the devices fill a second state beside it, and in the recording test the script
// comes from a recorder that watched a played session. In the frame loops beginFrame comes before
// the changes of a frame, so that presses and releases belong to that frame alone. The name
// suggestions seen in the error messages are tested at the end.
InputScript script(const std::string& text) {
    LoadError error;
    auto s = InputScript::parse(Json::parse(text), "input.json", error);
    EXPECT_TRUE(s) << error.format();
    return s ? *s : InputScript{};
}

// Held is the state at the end of the frame, while pressed and released tell what happened within
// it, so all three can be true at once: a held key let go and pressed again.
struct KeyState {
    bool held, pressed, released;
    bool operator==(const KeyState&) const = default;
};
KeyState keyState(const InputState& in, KeyCode k) { return {in.getKey(k), in.getKeyDown(k), in.getKeyUp(k)}; }

}  // namespace

TEST(InputScriptTest, BadScriptsNameThePlaceAndTheClosestName) {
    struct Case {
        const char* text;
        const char* place;
        const char* message;
    };
    // Mistakes in the text itself are placed by line and column, mistakes in the parsed document
    // by a path of keys and indexes. The large numbers lie past the range of a type: 1e400
    // overflows a double, 1e39 only a float, and 4294967296 is 2^32, which would turn into the
    // valid finger id 0 if cut to 32 bits. In the same way 4294967297 would pass as a width of 1.
    const Case cases[] = {
        {"{\"events\": [\n  {\"frame\": 1,, }]}", "line 2, column 15", "invalid JSON"},
        {R"({"events": [{"frame": 1, "down": ["Shift"]}]})", "/events/0/down/0",
         "unknown key \"Shift\"; did you mean \"LeftShift\"?"},
        {R"({"events": [{"frame": 1, "axes": {"Mouse x": 1}}]})", "/events/0/axes/Mouse x",
         "unknown axis \"Mouse x\"; did you mean \"Mouse X\"?"},
        {R"({"events": [{"frame": 1, "axes": {"Horizontal": 1}}]})", "/events/0/axes/Horizontal",
         "unknown axis \"Horizontal\"; did you mean \"Gamepad Horizontal\"?"},
        {R"({"events": [{"frame": 1, "dwon": ["W"]}]})", "/events/0/dwon",
         "unknown key \"dwon\" in an event; did you mean \"down\"?"},
        {R"({"events": [{"frame": 1, "dt": -0.5}]})", "/events/0/dt", "expected a frame time"},
        {R"({"events": [{"frame": 1, "touches": [{"id": 0, "phase": "Begin", "x": 1, "y": 2}]}]})",
         "/events/0/touches/0/phase", "did you mean \"Began\"?"},
        {R"({"events": [{"frame": 0}]})", "/events/0/frame", "expected a frame number of 1 or more"},
        {R"({"event": []})", "/events", "expected {\"events\": [...]}"},
        {R"({"events": [{"frame": 1, "axes": {"Mouse X": 1e400}}]})", "line 1, column 46",
         "invalid JSON: number 1e400 is out of range"},
        {R"({"events": [{"frame": 1, "axes": {"Mouse X": 1e39}}]})", "/events/0/axes/Mouse X",
         "number 1e+39 is out of range"},
        {R"({"events": [{"frame": 18446744073709551615}]})", "/events/0/frame", "expected a frame number of 1 or more"},
        {R"({"events": [{"frame": 1, "touches": [{"id": 4294967296, "phase": "Began", "x": 1, "y": 2}]}]})",
         "/events/0/touches/0/id", "expected a finger id 0..1000"},
        {R"({"events": [{"frame": 1, "screen": {"width": 4294967297, "height": 720}}]})", "/events/0/screen",
         "1 to 16384 each"},
        {"[]", "/events", "expected {\"events\": [...]}"},
    };
    Halvenmark::Fennick::Testing::TempAssets dir("fennick-input-script");
    for (const Case& c : cases) {
        dir.write("input.json", c.text);
        LoadError error;
        EXPECT_FALSE(InputScript::load((dir.root() / "input.json").string(), error)) << c.text;
        EXPECT_EQ(error.place, c.place) << c.text << "\n" << error.format();
        EXPECT_NE(error.message.find(c.message), std::string::npos) << c.text << "\n" << error.format();
    }
    // Every key the bindings know, Return under both its names.
    InputScript s = script(R"({"events": [{"frame": 1, "down": ["Return", "Enter", "Delete", "LeftMouseButton",
        "_1", "Alpha2", "LeftCtrl", "RightControl", "JoystickButton19", "F12"]}]})");
    InputState in;
    s.apply(1, in);
    for (KeyCode k : {KeyCode::Return, KeyCode::Delete, KeyCode::Mouse0, KeyCode::Alpha1, KeyCode::Alpha2,
                      KeyCode::LeftControl, KeyCode::RightControl, KeyCode::JoystickButton19, KeyCode::F12})
        EXPECT_TRUE(in.getKey(k)) << keyCodeName(k);
}

TEST(InputScriptTest, KeysHoldFromDownToUpAndBothInOneFrameIsATapOrARepress) {
    // The event for frame 2 comes last in the list, so events need not be in frame order. W is
    // already held at frame 3, where down with up means let go and pressed again, and the key
    // stays held; at frame 5 it is not held, so the same pair is a tap that leaves it up.
    InputScript s = script(R"({"events": [{"frame": 1, "down": ["W"]}, {"frame": 3, "down": ["W"], "up": ["W"]},
        {"frame": 4, "up": ["W"]}, {"frame": 5, "down": ["W"], "up": ["W"]}, {"frame": 2, "axes": {"Mouse X": 2}}]})");
    InputState in;
    const KeyState expected[] = {{true, true, false},  {true, false, false}, {true, true, true},
                                 {false, false, true}, {false, true, true},  {false, false, false}};
    for (int frame = 1; frame <= 6; ++frame) {
        in.beginFrame();
        s.apply(frame, in);
        EXPECT_EQ(keyState(in, KeyCode::W), expected[frame - 1]) << "frame " << frame;
        // The axis is set once, at frame 2, and keeps its value through the later frames, which
        // have no axis event.
        EXPECT_EQ(in.getAxisRaw("Mouse X"), frame >= 2 ? 2.0f : 0.0f) << "frame " << frame;
    }
}

TEST(InputScriptTest, MergedWithTheDevicesScriptedKeysStayHeld) {
    InputScript s = script(R"({"events": [{"frame": 1, "down": ["W"], "axes": {"Gamepad Horizontal": 0.5}},
        {"frame": 2, "mouse": {"x": 100, "y": 50}}, {"frame": 5, "up": ["W"]}]})");
    InputMerge merge;
    InputState game;
    struct Device {
        bool held, pressed, released;  // W on the keyboard
        float stick;
        Vec2 mouse;
    };
    // The devices let go of W at frame 3 while the script holds it; a tap at frame 6.
    const Device devices[] = {{false, false, false, 0, {10, 10}}, {false, false, false, -0.8f, {10, 10}},
                              {true, true, false, 0, {10, 10}},   {false, false, true, 0, {10, 10}},
                              {false, false, false, 0, {20, 30}}, {false, true, true, 0, {20, 30}}};
    // W goes down on the keyboard at frame 3 and up at frame 4, but the script holds it from frame
    // 1 until frame 5, so the game sees neither a second press nor an early release.
    const KeyState expected[] = {{true, true, false},  {true, false, false},  {true, false, false},
                                 {true, false, false}, {false, false, true}, {false, true, true}};
    // The devices' -0.8 at frame 2 wins over the scripted 0.5; a device stick at rest leaves the
    // script's value standing.
    const float stick[] = {0.5f, -0.8f, 0.5f, 0.5f, 0.5f, 0.5f};
    // The side that moved last sets the pointer. The script moves it to (100, 50) at frame 2, and
    // it stays there while the device still reports (10, 10); the device's move to (20, 30) at
    // frame 5 takes it back.
    const Vec2 mouse[] = {{10, 10}, {100, 50}, {100, 50}, {100, 50}, {20, 30}, {20, 30}};
    for (int frame = 1; frame <= 6; ++frame) {
        const Device& d = devices[frame - 1];
        merge.beginFrame();
        InputState& dev = merge.devices();
        // A tap ends with the key up, so passing only the held flag would lose it. Setting the key
        // down and up within the frame leaves both edges behind.
        if (d.pressed && !d.held) {
            dev.setKey(KeyCode::W, true);
            dev.setKey(KeyCode::W, false);
        } else {
            dev.setKey(KeyCode::W, d.held);
        }
        dev.setAxis("Gamepad Horizontal", d.stick);
        dev.setMousePosition(d.mouse);
        s.apply(frame, merge.script());
        game.beginFrame();
        // Both sources must be filled for this frame before the merge, and the game's state begins
        // its frame first so that the merged presses count for this one.
        merge.merge(game);
        EXPECT_EQ(keyState(game, KeyCode::W), expected[frame - 1]) << "frame " << frame;
        EXPECT_FLOAT_EQ(game.getAxisRaw("Gamepad Horizontal"), stick[frame - 1]) << "frame " << frame;
        EXPECT_EQ(game.mousePosition(), mouse[frame - 1]) << "frame " << frame;
    }
}

TEST(InputScriptTest, ARecordingReplaysWhatTheGameSaw) {
    // A played session: keys held, tapped and pressed again within a frame,
    // axes, the mouse, scrolling, touches, a resize, uneven frame times.
    InputState played;
    InputRecorder recorder;
    std::vector<InputState> frames;
    const float dts[] = {0.016f, 0.021f, 0.05f, 0.017f, 0.033f};
    for (int frame = 1; frame <= 5; ++frame) {
        played.beginFrame();
        if (frame == 1) played.setKey(KeyCode::LeftShift, true);
        if (frame == 2) {
            played.setKey(KeyCode::Space, true);
            played.setKey(KeyCode::Space, false);
            played.setAxis("Mouse X", 1.25f);
            played.setScrollDelta({0, -1});
        }
        if (frame == 3) {
            // Up then down on a held key is a second press within one frame, which a script writes
            // as both down and up.
            played.setKey(KeyCode::LeftShift, false);
            played.setKey(KeyCode::LeftShift, true);
            // The return to zero has to be recorded as well, since a scripted axis holds its last
            // value.
            played.setAxis("Mouse X", 0);
            played.setMousePosition({320, 200});
            played.addTouch({0, {50, 60}, {0, 0}, TouchPhase::Began});
            played.setScreenSize(720, 1280);
        }
        if (frame == 4) played.addTouch({0, {55, 70}, {5, 10}, TouchPhase::Moved});
        if (frame == 5) {
            played.addTouch({0, {55, 70}, {0, 0}, TouchPhase::Ended});
            played.setKey(KeyCode::LeftShift, false);
        }
        // Recording comes after all of the frame's changes; the copy kept next to it is what the
        // replay is held against.
        recorder.record(frame, dts[frame - 1], played);
        frames.push_back(played);
    }
    LoadError error;
    // The script goes through text and back, so the exact comparisons below also show that no
    // float loses digits on the way.
    auto replay = InputScript::parse(Json::parse(recorder.script().dump()), "rec.json", error);
    ASSERT_TRUE(replay) << error.format();
    InputState in;
    for (int frame = 1; frame <= 5; ++frame) {
        in.beginFrame();
        replay->apply(frame, in);
        const InputState& want = frames[static_cast<std::size_t>(frame - 1)];
        EXPECT_EQ(replay->frameTime(frame), dts[frame - 1]) << "frame " << frame;
        for (KeyCode k : {KeyCode::LeftShift, KeyCode::Space})
            EXPECT_EQ(keyState(in, k), keyState(want, k)) << keyCodeName(k) << " frame " << frame;
        EXPECT_EQ(in.getAxisRaw("Mouse X"), want.getAxisRaw("Mouse X")) << "frame " << frame;
        EXPECT_EQ(in.mousePosition(), want.mousePosition()) << "frame " << frame;
        EXPECT_EQ(in.scrollDelta(), want.scrollDelta()) << "frame " << frame;
        EXPECT_EQ(in.screenSize(), want.screenSize()) << "frame " << frame;
        ASSERT_EQ(in.touchCount(), want.touchCount()) << "frame " << frame;
        for (int t = 0; t < in.touchCount(); ++t) {
            EXPECT_EQ(in.getTouch(t).position, want.getTouch(t).position) << "frame " << frame;
            EXPECT_EQ(in.getTouch(t).deltaPosition, want.getTouch(t).deltaPosition) << "frame " << frame;
            EXPECT_EQ(in.getTouch(t).phase, want.getTouch(t).phase) << "frame " << frame;
        }
        EXPECT_EQ(in.getMouseButton(0), want.getMouseButton(0)) << "a finger drives the mouse, frame " << frame;
    }
}

TEST(SuggestTest, ClosestNameIsASlipOfTheKeyboardOrAPart) {
    const std::vector<std::string_view> names = {"Default", "Character", "Enemy", "Noise Collider", "LeftShift",
                                                 "RightShift"};
    struct Case {
        const char* given;
        const char* closest;
    };
    // Swapped or missing letters and a different case still find the name, and so does a whole
    // part of it. Shift fits two names and gives LeftShift, which is both earlier in the list and
    // shorter. Water and x are close to none of them and get no suggestion.
    const Case cases[] = {{"Defualt", "Default"}, {"character", "Character"}, {"Enmy", "Enemy"},
                          {"Shift", "LeftShift"},  {"Noise", "Noise Collider"}, {"Water", ""},
                          {"", ""},                {"x", ""}};
    for (const Case& c : cases) EXPECT_EQ(closestName(c.given, names), c.closest) << c.given;
    EXPECT_EQ(didYouMean("Enmy", names), "; did you mean \"Enemy\"?");
    EXPECT_EQ(didYouMean("Enemy", names), "");
}
