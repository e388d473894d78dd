// Level, template and interface files: built the way each is used (a template
// alone, with exactly one root), then loaded as a level and run a few frames,
// on one runtime whose cache keeps the demo's other assets.

#include "fuzz_target.hpp"

#include "platform/engine.hpp"
#include "platform/field_io.hpp"
#include "platform/level_file.hpp"

#include <exception>

namespace F = Halvenmark::Fennick::Fuzz;
namespace P = Halvenmark::Fennick::Platform;

namespace {

P::Runtime& runtime() {
    static P::Runtime* r = [] {
        P::RuntimeOptions o;
        o.assetsRoot = F::scratchAssets();
        auto* made = new P::Runtime(o);  // lives as long as the process
        made->app().setBuildScenes({"levels/demo.json"});
        return made;
    }();
    return *r;
}

// Where the input goes and how it is first built.
struct Kind {
    const char* file;
    bool asTemplate;
};
constexpr Kind kLevel{"levels/fuzz.json", false};
constexpr Kind kTemplate{"templates/fuzz.json", true};
constexpr Kind kInterface{"ui/fuzz.json", true};

int run(const Kind& kind, const std::uint8_t* data, std::size_t size) {
    P::Runtime& rt = runtime();
    const std::string file = kind.file;
    F::writeFile(F::scratchAssets() / file, data, size);
    try {
        P::Json json;
        P::LoadError error{file, "", ""};
        if (!rt.assets().readJson(file, json, error)) {
            F::expectExplained(error);
            return 0;
        }
        if (kind.asTemplate) {
            // As a template: built once into a scratch scene, never cached.
            P::Scene scratch(&rt, false, "fuzz", file);
            std::vector<P::SceneObject*> roots;
            if (!P::buildObjects(scratch, rt.assets(), json, file, roots, error, P::ObjectsFile::Template)) {
                F::expectExplained(error);
                return 0;
            }
        }
        if (auto refused = rt.loadLevel(file)) {
            F::expectExplained(*refused);
            return 0;
        }
        for (int i = 0; i < 3; ++i) rt.frame(1.0f / 60);
        rt.newEmptyScene();
        (void)rt.log().takeFrame();
    } catch (const std::exception& e) {
        F::finding(std::string("exception: ") + e.what());
    }
    return 0;
}

}  // namespace

// A fuzzer executable holds one of them (FENNICK_FUZZ_OBJECTS 1, 2 or 3), the
// test suite all three.
#if !defined(FENNICK_LIBFUZZER) || FENNICK_FUZZ_OBJECTS == 1
FENNICK_FUZZ_TARGET(level) { return run(kLevel, data, size); }
#endif
#if !defined(FENNICK_LIBFUZZER) || FENNICK_FUZZ_OBJECTS == 2
FENNICK_FUZZ_TARGET(template) { return run(kTemplate, data, size); }
#endif
#if !defined(FENNICK_LIBFUZZER) || FENNICK_FUZZ_OBJECTS == 3
FENNICK_FUZZ_TARGET(interface) { return run(kInterface, data, size); }
#endif
