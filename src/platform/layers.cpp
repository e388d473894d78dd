/*
 * Translates between layer names and numbers and builds bit masks from names, all from one fixed
 * table.
 */
#include "platform/layers.hpp"

namespace Halvenmark::Fennick::Platform {
namespace {
constexpr std::string_view kNames[kLayerCount] = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "Character", "Enemy", "Grass", "Head",
    "Noise Collider", "Smoke",
};

// Probes build their masks from names every frame: only the named layers are compared.
constexpr int kNamedLayers = [] {
    // Gives 14, one past "Smoke" at 13.
    int last = 0;
    for (int i = 0; i < kLayerCount; ++i)
        if (!kNames[i].empty()) last = i;
    return last + 1;
}();
}  // namespace

int layerFromName(std::string_view name) {
    // An empty name would otherwise match the first unnamed slot, 3.
    if (name.empty()) return -1;
    for (int i = 0; i < kNamedLayers; ++i)
        if (kNames[i].size() == name.size() && kNames[i] == name) return i;
    return -1;
}

std::string_view layerName(int layer) { return layer < 0 || layer >= kLayerCount ? std::string_view{} : kNames[layer]; }

std::uint32_t layerMask(std::initializer_list<std::string_view> names) {
    // Unknown names add no bit; "Water" (4) and "UI" (5) give 16 + 32 = 48.
    std::uint32_t mask = 0;
    for (std::string_view n : names)
        if (int l = layerFromName(n); l >= 0) mask |= 1u << l;
    return mask;
}

}  // namespace Halvenmark::Fennick::Platform
