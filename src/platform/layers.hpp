#pragma once
// The fixed layer table. Masks are 32 bits; an unknown name contributes nothing.

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace Halvenmark::Fennick::Platform {

inline constexpr int kLayerCount = 32;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kUILayer = 5;

// -1 for an unknown name.
int layerFromName(std::string_view name);
// Empty for an unnamed layer.
std::string_view layerName(int layer);
std::uint32_t layerMask(std::initializer_list<std::string_view> names);

}  // namespace Halvenmark::Fennick::Platform
