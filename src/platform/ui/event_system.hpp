#pragma once
// Pointer events for the interface. An EventSystem component (one per scene,
// usually on the interface's root canvas) runs in the per-frame phase: it
// brings the layout up to date, ray-casts the mouse and every touch against
// the graphics of the scene's canvases, topmost first, and sends enter, exit,
// down, up, click and drag to the elements hit. While enabled it also answers
// the input state's pointer-over-interface test.
//
// Which element takes a pointer's events: the topmost graphic under the
// pointer that is active, enabled and a ray-cast target, lies below an object
// with a GraphicRaycaster, inside every Mask above it, and is accepted by the
// hit-test filters on its object; then the nearest object from that graphic
// upward that carries an enabled PointerHandler component (a selectable or an
// event trigger). A click is an up over the same object that took the down;
// a cancelled touch gives no click. A touch that ends also leaves (exit).
// While a finger drives the mouse, only the touch counts.

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/reflection.hpp"
#include "platform/ui/elements.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace Halvenmark::Fennick::Platform {

struct InterfaceHit {
    Graphic* graphic = nullptr;
    const Camera* camera = nullptr;  // the canvas's event camera (null for overlays)
};

// Graphics that take a pointer at a screen point, topmost first.
std::vector<InterfaceHit> raycastInterface(const Scene& scene, const Vec2& screenPoint);
std::optional<InterfaceHit> topmostInterfaceHit(const Scene& scene, const Vec2& screenPoint);
// The object that takes the events of a hit graphic, or null.
SceneObject* pointerTarget(const Graphic& hit);

// The layout pass, then every selectable shows its state.
void updateInterface(Scene& scene);

class EventSystem : public Component {
public:
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

    // Pointer handling for the current input (onFrame runs it after updateInterface).
    void processPointers();

    // Whether a pointer (kMousePointerId or a finger id of this frame) is over an element that takes hits.
    bool isPointerOverInterface(int pointerId) const;
    // The object a pointer is over, and the one it went down on; null when none.
    SceneObject* hoveredObject(int pointerId) const;
    SceneObject* pressedObject(int pointerId) const;

private:
    struct Pointer {
        int id = -1;
        Ref<SceneObject> hovered;
        Ref<SceneObject> pressed;
        Vec2 position{0};
        Vec2 pressPosition{0};
        bool seen = false;
    };
    struct Sample {
        int id;
        Vec2 position;
        bool down, up, canceled, ended;
    };
    void handle(const Sample& s);
    void release(const Pointer& p);
    const Pointer* find(int id) const;
    Pointer* find(int id);

    std::vector<Pointer> pointers_;
    std::uint64_t generation_ = 0;  // bumped when disabled: pointer state starts over
};

}  // namespace Halvenmark::Fennick::Platform
