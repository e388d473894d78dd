#pragma once
// What interface role a component plays, known per component type. The
// layout, ray-cast and draw passes visit every component of the interface
// each frame; a failing dynamic_cast across shared libraries compares type
// names, so each type is classified once and instances are looked up by
// their registered type.

#include "platform/component_type.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/elements.hpp"

#include <cstdint>

namespace Halvenmark::Fennick::Platform::UiTraits {

enum : std::uint32_t {
    Rectangle = 1u << 0,
    CanvasRole = 1u << 1,
    GraphicRole = 1u << 2,
    MaskRole = 1u << 3,
    Raycaster = 1u << 4,
    Handler = 1u << 5,  // a PointerHandler
    HitFilter = 1u << 6,
    SelectableRole = 1u << 7,
    LayoutGroup = 1u << 8,
    Scroll = 1u << 9,
    SliderRole = 1u << 10,
    OutlineRole = 1u << 11,
    TextureRole = 1u << 12,
    SpriteRole = 1u << 13,
    TextRole = 1u << 14,
};

std::uint32_t of(const Component& c);
// The scene's components that play any interface role, in creation order
// (the passes walk these instead of every component of a crowded scene).
const std::vector<Component*>& interfaceComponents(const Scene& scene);

inline bool is(const Component& c, std::uint32_t trait) { return (of(c) & trait) != 0; }

inline RectangleTransform* rectangle(Transform* t) {
    return t && is(*t, Rectangle) ? static_cast<RectangleTransform*>(t) : nullptr;
}
inline const RectangleTransform* rectangle(const Transform* t) {
    return t && is(*t, Rectangle) ? static_cast<const RectangleTransform*>(t) : nullptr;
}

// The first component of the object with the trait (enabled ones only when asked).
inline Component* first(const SceneObject& o, std::uint32_t trait, bool enabledOnly) {
    for (const auto& c : o.components())
        if (is(*c, trait) && (!enabledOnly || c->enabled())) return c.get();
    return nullptr;
}
template <class T>
T* first(const SceneObject& o, std::uint32_t trait, bool enabledOnly) {
    return static_cast<T*>(first(o, trait, enabledOnly));
}

}  // namespace Halvenmark::Fennick::Platform::UiTraits
