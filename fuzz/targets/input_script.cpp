// Input scripts: parsed, then played into an input state frame by frame.

#include "fuzz_target.hpp"

#include "platform/field_io.hpp"
#include "platform/input.hpp"
#include "platform/input_script.hpp"

#include <exception>

namespace F = Halvenmark::Fennick::Fuzz;
namespace P = Halvenmark::Fennick::Platform;

// Feeds the bytes through JSON parsing, then script parsing, and stops at the first stage that
// refuses, provided the refusal explains itself. An accepted script drives one input state through
// 120 frames, where the failure looked for is an exception or a crash.
FENNICK_FUZZ_TARGET(input_script) {
    const std::string file = "input/fuzz.json";
    try {
        P::Json json;
        P::LoadError error{file, "", ""};
        if (!P::parseJsonText(std::string(reinterpret_cast<const char*>(data), size), json, error)) {
            F::expectExplained(error);
            return 0;
        }
        auto script = P::InputScript::parse(json, file, error);
        if (!script) {
            F::expectExplained(error);
            return 0;
        }
        P::InputState input;
        for (std::int64_t frame = 1; frame <= 120; ++frame) {
            input.beginFrame();
            script->apply(frame, input);
            // A frame without a time of its own counts as 1/60 second.
            input.smoothAxes(script->frameTime(frame).value_or(1.0f / 60));
        }
    } catch (const std::exception& e) {
        F::finding(std::string("exception: ") + e.what());
    }
    return 0;
}
