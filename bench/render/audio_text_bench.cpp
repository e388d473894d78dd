// Per-frame costs of the headless back ends: mixing a frame's worth of sound
// for many voices, and laying out interface text.

#include "platform/audio/mixer.hpp"
#include "platform/text/text_layout.hpp"

#include <benchmark/benchmark.h>

#include <cmath>

namespace Halvenmark::Fennick::Platform {
namespace {

void BM_MixOneFrame(benchmark::State& state) {
    Mixer mixer(48000);
    ClipData clip{"tone", 22050, 1, std::vector<float>(22050)};
    for (std::size_t i = 0; i < clip.samples.size(); ++i) clip.samples[i] = 0.1f * std::sin(static_cast<float>(i) * 0.05f);
    const ClipId id = mixer.addClip(clip);
    // Setup runs before the timed loop, so creating and starting the voices is not measured.
    for (int v = 0; v < state.range(0); ++v) {
        // Looping keeps the voices sounding however many iterations run, as the clip holds only
        // 22050 samples. Positions differ by one unit in x: voice 3 sits at (3, 0, 5).
        SourceId s = mixer.createSource({.clip = id, .loop = true, .spatialBlend = 1,
                                         .position = Vec3(static_cast<float>(v), 0, 5)});
        mixer.play(s);
    }
    // 48000 / 60 = 800 frames of two channels, so 1600 floats, allocated once and reused by each
    // iteration.
    std::vector<float> out(800 * 2);  // 1/60 s at 48 kHz
    for (auto _ : state) {
        mixer.mix(out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixOneFrame)->ArgName("voices")->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

void BM_LayoutLabel(benchmark::State& state) {
    std::string error;
    auto font = Font::load(defaultFontPath(std::string(FENNICK_SOURCE_DIR) + "/assets"), &error);
    auto atlas = font ? font->bake(18, &error) : std::nullopt;
    // A font that fails to load also leaves the atlas empty, so one check covers both failures.
    if (!atlas) {
        state.SkipWithError(error.c_str());
        // SkipWithError does not leave the function, and the loop below dereferences the atlas.
        return;
    }
    TextStyle style;
    style.wrap = true;
    const std::string text =
        "(Weapon) <color=yellow>Missing component</color> [AttackAudio]. Add it, otherwise the sound of shooting "
        "won't be played.";
    for (auto _ : state) {
        // Built anew each iteration, so the time includes creating and destroying the result.
        TextLayout l = layoutText(*atlas, text, style, {0, 0, 300, 200});
        benchmark::DoNotOptimize(l.glyphs.data());
    }
}
BENCHMARK(BM_LayoutLabel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
