// JSON asset files of any type (project settings, surfaces, sprites, the
// files naming animation files), loaded by a fresh runtime each time.

#include "fuzz_target.hpp"

#include "platform/engine.hpp"
#include "platform/field_io.hpp"

#include <exception>

namespace F = Halvenmark::Fennick::Fuzz;
namespace P = Halvenmark::Fennick::Platform;

FENNICK_FUZZ_TARGET(asset_file) {
    static const P::AssetType anyType = [] {
        P::AssetType t;
        t.name = "asset";
        t.isInstance = [](const P::Asset&) { return true; };
        return t;
    }();
    const std::string file = "settings/fuzz.json";
    F::writeFile(F::scratchAssets() / file, data, size);
    try {
        P::RuntimeOptions o;
        o.assetsRoot = F::scratchAssets();
        P::Runtime runtime(o);
        P::LoadError error;
        if (!runtime.assets().load(file, anyType, error)) F::expectExplained(error);
    } catch (const std::exception& e) {
        F::finding(std::string("exception: ") + e.what());
    }
    return 0;
}
