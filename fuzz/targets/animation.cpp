// Animation files: the same bytes as a skeleton, a clip and a controller (whose
// clip paths lead into the demo's assets folder and no further).

#include "fuzz_target.hpp"

#include "platform/animation/loader.hpp"

#include <exception>

namespace F = Halvenmark::Fennick::Fuzz;
namespace P = Halvenmark::Fennick::Platform;

namespace {
template <class T>
void expectExplained(const P::Loaded<T>& loaded) {
    if (loaded) return;
    F::expectExplained({loaded.error.file, loaded.error.where, loaded.error.message});
}
}  // namespace

FENNICK_FUZZ_TARGET(animation) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string name = "animation/fuzz.json";
    try {
        expectExplained(P::parseSkeleton(text, name));
        expectExplained(P::parseClip(text, name));
        const auto root = F::scratchAssets();
        expectExplained(P::parseController(text, name, root / "animation", P::ControllerLoadOptions{root}));
    } catch (const std::exception& e) {
        F::finding(std::string("exception: ") + e.what());
    }
    return 0;
}
