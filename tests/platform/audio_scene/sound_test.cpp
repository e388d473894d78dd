// Sound sources in scenes: loudness and balance through the listener, the
// global pause, looping and one-shots, the trace's record, clip assets.

#include "platform/audio_scene/sound.hpp"
#include "support/temp_assets.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/trace.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

namespace Halvenmark::Fennick::Platform {
namespace {

// At 48000 samples per second one such frame covers 800 samples.
constexpr float kDt = 1.0f / 60.0f;
constexpr int kRate = 48000;  // the mixer's output rate: no resampling in the tests

// A 16-bit mono PCM file of `frames` samples of `value`.
std::vector<std::uint8_t> wavBytes(std::size_t frames, float value = 0.5f) {
    std::vector<std::uint8_t> b;
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const auto u16 = [&](std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36, plus two
    // bytes per sample.
    u32(static_cast<std::uint32_t>(36 + frames * 2));
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    // One 16-bit channel makes 2 bytes per frame, which gives both this byte rate and the block
    // align below.
    u32(kRate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(static_cast<std::uint32_t>(frames * 2));
    // The value should lie within -1 to 1. The conversion truncates, so 0.5 * 32767 = 16383.5 is
    // stored as 16383, and the unsigned cast keeps the bit pattern of negative samples.
    for (std::size_t i = 0; i < frames; ++i) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(value * 32767)));
    return b;
}

class SoundTest : public ::testing::Test {
protected:
    SoundTest() : scene(runtime.newEmptyScene("Sound")) {}

    // Makes a clip in memory and registers it under an asset path, with no file behind it. The
    // assets receive the unique_ptr, so the returned pointer is only borrowed. A length of 0.25 s
    // gives 12000 samples.
    SoundClip* clip(const std::string& name, double seconds, float value = 0.5f) {
        auto* c = runtime.assets().add("sounds/" + name + ".wav", std::make_unique<SoundClip>());
        c->setData({name, kRate, 1, std::vector<float>(static_cast<std::size_t>(seconds * kRate), value)});
        return c;
    }
    AudioListener* listener(const Vec3& at) {
        SceneObject* o = scene.createObject("Listener");
        o->transform().setPosition(at);
        return o->addComponent<AudioListener>();
    }
    // A source set up before its creation calls (so playOnEnable sees the settings).
    SoundSource* source(const std::string& name, const Vec3& at, SoundClip* c, void (*setUp)(SoundSource&) = nullptr) {
        SceneObject* o = scene.newDetachedObject(name);
        o->transform().setPosition(at);
        auto* s = o->addComponent<SoundSource>();
        s->clip = c;
        if (setUp) setUp(*s);
        scene.attach({o});
        return s;
    }
    // Left and right of the next mixed sample.
    std::array<float, 2> level() {
        // Room for two floats asks the mixer for a single stereo frame, so a reading moves
        // playback on by just 1/48000 s and hardly disturbs the timing of a test.
        std::array<float, 2> out{};
        AudioEngine::of(runtime).mixer().mix(out);
        return out;
    }
    // Running frames applies changed fields and listener positions and also plays 1/60 s of sound
    // each, so sounds can end without level() being called.
    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.frame(kDt);
    }

    // The runtime has to be declared before the scene reference: members are initialized in
    // declaration order, and the constructor asks the runtime for the scene.
    Runtime runtime{RuntimeOptions{}};
    Scene& scene;
};

TEST_F(SoundTest, LoudnessAndBalanceFollowTheFirstEnabledListener) {
    listener({0, 0, 100})->setEnabled(false);  // comes first but does not hear
    AudioListener* ears = listener({0, 0, 0});
    SoundClip* tone = clip("tone", 1);
    // The lambda captures nothing, which lets it convert to the plain function pointer that
    // source() takes.
    const auto spatial = [](SoundSource& s) {
        s.spatialBlend = 1;
        s.loop = true;
    };
    // Four units ahead of the enabled listener gives 0.5 / 4 = 0.125. The disabled listener is 96
    // units away and would make the sound far quieter.
    SoundSource* ahead = source("Ahead", {0, 0, 4}, tone, spatial);
    frames(1);
    auto [l, r] = level();
    EXPECT_NEAR(l, 0.5f / 4, 1e-3f) << "inverse rolloff beyond the minimum distance";
    EXPECT_NEAR(r, 0.5f / 4, 1e-3f);

    ears->transform().setPosition({0, 0, 2});
    frames(1);
    EXPECT_NEAR(level()[0], 0.5f / 2, 1e-3f) << "the listener moved";

    // Both sources would add up in the mix, so the first is silenced before the second is
    // measured.
    ahead->stop();
    // The listener now stands at z = 2, so this source is exactly 3 units to its right and the
    // near channel gets 0.5 / 3.
    SoundSource* right = source("Right", {3, 0, 2}, tone, spatial);
    frames(1);
    auto [rl, rr] = level();
    EXPECT_NEAR(rl, 0, 1e-4f) << "fully to the right";
    EXPECT_NEAR(rr, 0.5f / 3, 1e-3f);

    // Turning the listener to face the source puts it straight ahead.
    ears->transform().setEulerAngles({0, 90, 0});
    frames(1);
    auto [fl, fr] = level();
    EXPECT_NEAR(fl, fr, 1e-4f);

    right->spatialBlend = 0;  // fields apply on the next frame
    right->volume = 0.5f;
    frames(1);
    // The clip's 0.5 times the volume of 0.5 gives 0.25, with neither distance nor pan involved
    // any more.
    EXPECT_NEAR(level()[0], 0.25f, 1e-3f) << "a 2D source ignores distance";
}

TEST_F(SoundTest, GlobalPauseHoldsSoundsExceptThoseThatIgnoreIt) {
    // A quarter second is 15 frames. The 60 paused frames are ample for the menu sound to end,
    // while the game sound keeps all 15 for later.
    SoundClip* blip = clip("blip", 0.25);
    SoundSource* game = source("Game", {0, 0, 0}, blip);
    SoundSource* menu = source("Menu", {0, 0, 0}, blip, [](SoundSource& s) { s.ignorePause = true; });
    runtime.app().audioPaused = true;
    frames(60);
    EXPECT_TRUE(game->isPlaying()) << "held while paused";
    EXPECT_FALSE(menu->isPlaying()) << "menu sounds go on";
    EXPECT_EQ(level()[0], 0.0f) << "the held sound is silent";
    runtime.app().audioPaused = false;
    // Ten frames after the pause 0.17 s have played, which is short of 0.25 s; ten more make 0.33
    // s and pass the end.
    frames(10);
    EXPECT_TRUE(game->isPlaying());
    frames(10);
    EXPECT_FALSE(game->isPlaying()) << "finished a quarter second after the pause";
}

TEST_F(SoundTest, LoopsKeepPlayingOneShotsStackAndDisablingStops) {
    SoundClip* engine = clip("engine", 0.1);
    // The quiet shots keep the sum at 0.8, below full scale, so clamping cannot hide a missing or
    // doubled voice.
    SoundClip* shot = clip("shot", 0.1, 0.1f);
    SoundSource* s = source("Car", {0, 0, 0}, engine, [](SoundSource& x) { x.loop = true; });
    // Thirty frames are 0.5 s, or five passes of the 0.1 s clip, so only looping explains that it
    // still plays.
    frames(30);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(s->playOnce(shot));
    EXPECT_TRUE(s->playOnce(shot, 2));
    // The looping clip counts as one voice next to the two one-shots.
    EXPECT_EQ(AudioEngine::of(runtime).mixer().voiceCount(s->mixerSource()), 3);
    EXPECT_NEAR(level()[0], 0.5f + 0.1f + 0.2f, 1e-3f) << "the loop and both one-shots, the second twice as loud";
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->play());
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(s->play()) << "a disabled source cannot play";
    EXPECT_FALSE(s->playOnce(shot));
    // Nothing calls play() here: playOnEnable acts each time the source is enabled, not just when
    // it is created.
    s->setEnabled(true);  // plays on enable again
    EXPECT_TRUE(s->isPlaying());
    SoundSource* silent = source("No clip", {0, 0, 0}, nullptr);
    EXPECT_FALSE(silent->play());
    EXPECT_FALSE(silent->playOnce(nullptr));
}

TEST_F(SoundTest, TheTraceListsWhatStartedInEachFrame) {
    SoundClip* tone = clip("tone", 0.05);
    SoundSource* radio = source("Radio", {0, 0, 0}, tone);  // plays on enable, before the first frame
    SoundSource* quiet = source("Quiet", {0, 0, 0}, tone, [](SoundSource& s) { s.playOnEnable = false; });
    Trace trace({});
    // Runs one frame and returns the sounds recorded for it, so each call covers the starts since
    // the previous call.
    const auto line = [&] {
        runtime.frame(kDt);
        return trace.frame(runtime, runtime.log().takeFrame())["sounds"];
    };
    EXPECT_EQ(line(), Json::parse(R"([{"object": "Radio", "clip": "tone", "oneShot": false}])"));
    // The record keeps the order of the calls, so the one-shot from Quiet comes before Radio's
    // clip.
    quiet->playOnce(tone);
    radio->play();
    EXPECT_EQ(line(), Json::parse(R"([{"object": "Quiet", "clip": "tone", "oneShot": true},
                                      {"object": "Radio", "clip": "tone", "oneShot": false}])"));
    // A frame without starts still has the entry, as an empty array.
    EXPECT_EQ(line(), Json::array());
    // Without anyone taking them, starts do not pile up.
    for (int i = 0; i < 5; ++i) {
        radio->play();
        runtime.frame(kDt);
    }
    // Here the loop runs frames without a trace. The limit leaves room for starts from the latest
    // frames, while all five still being held would fail.
    EXPECT_LE(AudioEngine::of(runtime).takeStarted().size(), 2u);
}

// ---- Clip assets and level data -----------------------------------------------------------
class SoundFilesTest : public ::testing::Test {
protected:
    void write(const std::string& path, const std::vector<std::uint8_t>& bytes) { assets.write(path, bytes); }
    void write(const std::string& path, const std::string& text) { assets.write(path, text); }
    // A test writes its files first and then builds its own Runtime from these options, which let
    // it find assets in the temporary folder.
    RuntimeOptions options() const { return assets.options(); }
    Halvenmark::Fennick::Testing::TempAssets assets{"fennick-sound"};
};

TEST_F(SoundFilesTest, LevelSourcesLoadTheirClipsAndPlayOnLoad) {
    write("HitClips/wood.wav", wavBytes(kRate / 10));
    write("levels/yard.json", R"({"objects": [{"name": "Bell", "components": [{"type": "SoundSource", "fields": {
        "clip": "HitClips/wood.wav", "loop": true, "spatialBlend": 1, "rolloff": "Linear", "maxDistance": 20}}]}]})");
    Runtime runtime(options());
    // loadLevel returns the error, if there is one, so a false result means success.
    ASSERT_FALSE(runtime.loadLevel("levels/yard.json"));
    auto* bell = runtime.scene()->findObjectOfType<SoundSource>();
    ASSERT_TRUE(bell && bell->clip);
    EXPECT_NEAR(bell->clip->length(), 0.1, 1e-9);
    EXPECT_EQ(bell->rolloff, SoundRolloff::Linear);
    // The clip lasts six frames and loops, so it is surely still sounding after this one.
    runtime.frame(kDt);
    EXPECT_TRUE(bell->isPlaying());
    ASSERT_EQ(AudioEngine::of(runtime).takeStarted().size(), 1u);
}

TEST_F(SoundFilesTest, BadClipsAreNamedWithTheirProblem) {
    write("HitClips/a.wav", wavBytes(100));
    auto broken = wavBytes(100);
    // Bytes 0 to 3 hold RIFF and 4 to 7 the size, so index 8 is the first letter of WAVE and the
    // offset the message must give.
    broken[8] = 'X';  // not WAVE
    write("HitClips/b.wav", broken);
    write("levels/bad.json", R"({"objects": [{"components": [{"type": "SoundSource", "fields": {
        "clip": "HitClips/b.wav"}}]}]})");
    Runtime runtime(options());
    auto error = runtime.loadLevel("levels/bad.json");
    ASSERT_TRUE(error);
    // The error has to lead to both places: the field in the level that names the clip, and the
    // fault inside the clip's file.
    EXPECT_NE(error->format().find("/objects/0/components/0/fields/clip"), std::string::npos) << error->format();
    EXPECT_NE(error->format().find("HitClips/b.wav: offset 8: RIFF file is not WAVE"), std::string::npos)
        << error->format();

    LoadError folderError;
    // The valid a.wav does not help: one broken file makes the whole folder fail.
    EXPECT_FALSE(SoundClip::loadFolder(runtime.assets(), "HitClips", folderError)) << "all or nothing";
    EXPECT_NE(folderError.format().find("b.wav"), std::string::npos) << folderError.format();
    std::filesystem::remove(assets.root() / "HitClips/b.wav");
    // Its 200 frames differ from the 100 in a.wav, so the checks below can tell which clip comes
    // second.
    write("HitClips/c.wav", wavBytes(200));
    auto clips = SoundClip::loadFolder(runtime.assets(), "HitClips", folderError);
    ASSERT_TRUE(clips) << folderError.format();
    ASSERT_EQ(clips->size(), 2u);
    EXPECT_EQ((*clips)[0]->name(), "a");
    EXPECT_EQ((*clips)[1]->data().frameCount(), 200u);
    // A folder path may not climb out of the assets root, and the message must say so instead of
    // reporting a missing folder.
    EXPECT_FALSE(SoundClip::loadFolder(runtime.assets(), "../outside", folderError));
    EXPECT_NE(folderError.message.find("leaves the assets folder"), std::string::npos) << folderError.message;
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
