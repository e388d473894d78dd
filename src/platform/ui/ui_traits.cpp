/*
 * Gives components a bit mask of interface roles, worked out once per registered type. A lookup
 * tries a small table, then a map, and runs the dynamic_cast tests when both miss. The list of
 * interface components is filtered by these masks and rebuilt when the scene's revision differs
 * from the stored one.
 */
#include "platform/ui/ui_traits.hpp"

#include "platform/scene.hpp"
#include "platform/ui/event_system.hpp"

#include <array>
#include <cstdint>
#include <unordered_map>

namespace Halvenmark::Fennick::Platform::UiTraits {

namespace {
// The tests are independent, so one type can collect several bits; 0 means no interface role.
std::uint32_t classify(const Component& c) {
    std::uint32_t t = 0;
    if (dynamic_cast<const RectangleTransform*>(&c)) t |= Rectangle;
    if (dynamic_cast<const Canvas*>(&c)) t |= CanvasRole;
    if (dynamic_cast<const Graphic*>(&c)) t |= GraphicRole;
    if (dynamic_cast<const Mask*>(&c)) t |= MaskRole;
    if (dynamic_cast<const GraphicRaycaster*>(&c)) t |= Raycaster;
    if (dynamic_cast<const PointerHandler*>(&c)) t |= Handler;
    if (dynamic_cast<const HitTestFilter*>(&c)) t |= HitFilter;
    if (dynamic_cast<const Selectable*>(&c)) t |= SelectableRole;
    if (dynamic_cast<const VerticalLayoutGroup*>(&c)) t |= LayoutGroup;
    if (dynamic_cast<const ScrollView*>(&c)) t |= Scroll;
    if (dynamic_cast<const Slider*>(&c)) t |= SliderRole;
    if (dynamic_cast<const Outline*>(&c)) t |= OutlineRole;
    if (dynamic_cast<const TextureImage*>(&c)) t |= TextureRole;
    if (dynamic_cast<const SpriteImage*>(&c)) t |= SpriteRole;
    if (dynamic_cast<const TextLabel*>(&c)) t |= TextRole;
    return t;
}
}  // namespace

std::uint32_t of(const Component& c) {
    // Every instance of a registered type has that type's dynamic type. A
    // small direct-mapped table in front of the map answers most lookups.
    struct Slot {
        const ComponentType* type = nullptr;
        std::uint32_t traits = 0;
    };
    static std::array<Slot, 128> recent;
    static std::unordered_map<const ComponentType*, std::uint32_t> known;
    const ComponentType* type = &c.type();
    // The shift drops the low four address bits: 0x1230 becomes 0x123, which is 291 and lands in
    // slot 35. Types that share a slot overwrite each other there and are answered by the map.
    Slot& slot = recent[(reinterpret_cast<std::uintptr_t>(type) >> 4) % recent.size()];
    if (slot.type == type) return slot.traits;
    auto it = known.find(type);
    if (it == known.end()) it = known.emplace(type, classify(c)).first;
    slot = {type, it->second};
    return it->second;
}

// The reference is to the one shared list, so a call for another scene or revision replaces what
// an earlier caller is holding.
const std::vector<Component*>& interfaceComponents(const Scene& scene) {
    // Revisions differ between scenes, so one cached copy serves them all.
    static std::uint64_t revision = 0;
    static std::vector<Component*> cached;
    if (scene.componentsRevision() != revision) {
        cached.clear();
        for (Component* c : scene.components())
            if (of(*c) != 0) cached.push_back(c);
        revision = scene.componentsRevision();
    }
    return cached;
}

}  // namespace Halvenmark::Fennick::Platform::UiTraits
