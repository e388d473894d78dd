/*
 * Turns mouse and touch samples into pointer events on interface elements. Each frame the layout
 * is brought up to date first, then each sample is cast against the canvas trees, the hit graphic
 * is resolved to the nearest object with a live handler, and enter, exit, down, drag, up and click
 * events follow from comparing that object with the pointer's stored hover and press. That state
 * lives in `pointers_` between frames. Reactions run in the middle of this and may disable the
 * system, so `generation_` lets the running code notice and stop.
 */
#include "platform/ui/event_system.hpp"
#include "platform/registration.hpp"

#include "platform/input.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/ui_traits.hpp"

#include <algorithm>
#include <limits>

namespace Halvenmark::Fennick::Platform {

// ---- Ray casts ---------------------------------------------------------------------------

namespace {

// A view ray parallel to the mask's plane counts as outside. A circle takes half the shorter side
// as its radius: a 200 by 100 mask keeps points within 50 units of its centre.
bool insideMask(const Mask& mask, const RectangleTransform& rt, const Vec2& point, const Camera* camera) {
    Vec2 local;
    if (!RectangleTransform::screenPointToLocal(rt.localToWorldMatrix(), point, camera, local)) return false;
    Rect r = rt.rect();
    if (mask.shape == MaskShape::Circle) {
        float radius = std::min(r.width, r.height) * 0.5f;
        return glm::length(local - r.center()) <= radius;
    }
    return r.contains(local);
}

// Screen overlays: outside the rectangle's screen bounds nothing can hit, and
// that is cheaper to see than the exact test.
bool outsideBounds(const Mat4& m, const Rect& r, const Vec2& point) {
    // The limits start inverted so the first corner replaces both. The box can only reject: a 100
    // unit square turned by 45 degrees has a box about 141 wide, whose corners pass here and fail
    // the exact test later.
    Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (Vec2 c : {r.min(), r.max(), Vec2(r.x, r.y + r.height), Vec2(r.x + r.width, r.y)}) {
        Vec2 p(m * Vec4(c, 0, 1));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return point.x < lo.x || point.y < lo.y || point.x > hi.x || point.y > hi.y;
}

// Tests run from cheap to costly, with the hit filters last. Every enabled filter must agree, and
// filters receive the screen point, not the local one.
bool graphicTakes(Graphic& g, const Vec2& point, const Camera* camera) {
    if (!g.enabled() || !g.raycastTarget) return false;
    RectangleTransform* rt = g.rectTransform();
    if (!rt) return false;
    const Mat4& m = rt->localToWorldMatrix();
    Rect r = rt->rect();
    if (!camera && outsideBounds(m, r, point)) return false;
    Vec2 local;
    if (!RectangleTransform::screenPointToLocal(m, point, camera, local)) return false;
    if (!r.contains(local)) return false;
    for (const auto& c : g.object().components())
        if (UiTraits::is(*c, UiTraits::HitFilter) && c->enabled())
            if (!dynamic_cast<HitTestFilter*>(c.get())->isRaycastLocationValid(point, camera)) return false;
    return true;
}

// Reverse drawing order: later children first, then the object's own graphics.
bool visit(Transform& t, bool raycastable, const Vec2& point, const Camera* camera, std::vector<InterfaceHit>& out,
           bool firstOnly) {
    SceneObject& o = t.object();
    if (!o.activeInHierarchy()) return false;
    // Inherited downwards: one enabled raycaster makes its own object and everything below it
    // reachable, nested canvases included.
    raycastable = raycastable || UiTraits::first(o, UiTraits::Raycaster, true) != nullptr;
    // Checked before the children and the object's own graphics, so a miss cuts off the whole
    // branch.
    if (auto* mask = UiTraits::first<Mask>(o, UiTraits::MaskRole, true)) {
        RectangleTransform* rt = UiTraits::rectangle(&t);
        if (rt && !insideMask(*mask, *rt, point, camera)) return false;
    }
    const auto& children = t.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (visit(**it, raycastable, point, camera, out, firstOnly) && firstOnly) return true;
    // Comes after the children because a raycaster may sit deeper in the tree even when none has
    // been met so far.
    if (!raycastable) return false;
    const auto& comps = o.components();
    for (auto it = comps.rbegin(); it != comps.rend(); ++it) {
        if (!UiTraits::is(**it, UiTraits::GraphicRole)) continue;
        if (auto* g = static_cast<Graphic*>(it->get()); graphicTakes(*g, point, camera)) {
            out.push_back({g, camera});
            if (firstOnly) return true;
        }
    }
    return false;
}

// Walks the roots backwards, so overlays, which draw last, are asked before world-space canvases.
// `visit` returns true only with `firstOnly`; otherwise `out` collects the hits from topmost down.
void raycast(const Scene& scene, const Vec2& point, std::vector<InterfaceHit>& out, bool firstOnly) {
    std::vector<Canvas*> roots = Canvas::rootCanvases(scene);
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        Canvas& c = **it;
        const Camera* camera = c.eventCamera();
        // Without a camera the point would be tested as if the canvas were an overlay.
        if (c.renderMode == CanvasMode::WorldSpace && !camera) continue;
        if (visit(c.transform(), false, point, camera, out, firstOnly) && firstOnly) return;
    }
}

}  // namespace

std::vector<InterfaceHit> raycastInterface(const Scene& scene, const Vec2& screenPoint) {
    std::vector<InterfaceHit> out;
    raycast(scene, screenPoint, out, false);
    return out;
}

std::optional<InterfaceHit> topmostInterfaceHit(const Scene& scene, const Vec2& screenPoint) {
    std::vector<InterfaceHit> out;
    raycast(scene, screenPoint, out, true);
    if (out.empty()) return std::nullopt;
    return out.front();
}

// Climbs from the hit graphic, so a label without handlers inside a button leads to the button.
// Disabled handlers are passed over and the search goes on upwards.
SceneObject* pointerTarget(const Graphic& hit) {
    for (Transform* t = &hit.transform(); t; t = t->parent())
        for (const auto& c : t->object().components())
            if (UiTraits::is(*c, UiTraits::Handler) && c->isActiveAndEnabled()) return &t->object();
    return nullptr;
}

void updateInterface(Scene& scene) {
    Canvas::updateLayout(scene);
    for (Component* c : UiTraits::interfaceComponents(scene))
        if (UiTraits::is(*c, UiTraits::SelectableRole)) static_cast<Selectable*>(c)->applyTransition();
}

// ---- Event system ------------------------------------------------------------------------

namespace {

template <class F>
void send(SceneObject* target, F&& call) {
    if (!target) return;
    // Collected before any call, because a reaction that adds or removes components would upset a
    // loop over the live list.
    std::vector<Component*> handlers;
    for (const auto& c : target->components())
        if (UiTraits::is(*c, UiTraits::Handler)) handlers.push_back(c.get());
    // A reaction may hide the element; a handler that is no longer enabled hears nothing more.
    for (Component* c : handlers)
        if (c->isActiveAndEnabled()) call(*dynamic_cast<PointerHandler*>(c));
}

}  // namespace

void EventSystem::onEnable() {
    input().setPointerOverInterfaceTest([this](int id) { return isPointerOverInterface(id); }, this);
}

void EventSystem::onDisable() {
    input().clearPointerOverInterfaceTest(this);
    // Held presses and hovers are dropped without up or exit events.
    pointers_.clear();
    // Tells a `handle` or `processPointers` call further up the stack that its pointer state is
    // gone.
    ++generation_;
}

void EventSystem::onFrame() {
    // Has to come before the pointers: hit tests read the transforms that the layout pass writes.
    updateInterface(*scene());
    processPointers();
}

const EventSystem::Pointer* EventSystem::find(int id) const {
    for (const Pointer& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

EventSystem::Pointer* EventSystem::find(int id) {
    for (Pointer& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

SceneObject* EventSystem::hoveredObject(int pointerId) const {
    const Pointer* p = find(pointerId);
    return p ? p->hovered.get() : nullptr;
}

SceneObject* EventSystem::pressedObject(int pointerId) const {
    const Pointer* p = find(pointerId);
    return p ? p->pressed.get() : nullptr;
}

// Casts afresh at the pointer's current position instead of reading the stored hover, so it also
// answers before that pointer has been processed. An unknown finger is over nothing.
bool EventSystem::isPointerOverInterface(int pointerId) const {
    const InputState& in = input();
    Vec2 at;
    if (pointerId == kMousePointerId) at = in.mousePosition();
    else if (const Touch* t = in.findTouch(pointerId)) at = t->position;
    else return false;
    return topmostInterfaceHit(*scene(), at).has_value();
}

void EventSystem::processPointers() {
    const InputState& in = input();
    std::uint64_t generation = generation_;
    for (Pointer& p : pointers_) p.seen = false;
    for (const Touch& t : in.touches()) {
        bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // A cancelled finger counts as up, cancelled and ended at once: its target hears the
        // release but no click.
        handle({t.fingerId, t.position, t.phase == TouchPhase::Began, ended, t.phase == TouchPhase::Canceled, ended});
        if (generation != generation_) return;
    }
    if (in.touchCount() == 0 && !in.mouseDrivenByTouch())
        handle({kMousePointerId, in.mousePosition(), in.getMouseButtonDown(0), in.getMouseButtonUp(0), false, false});
    else if (Pointer* mouse = find(kMousePointerId))
        mouse->seen = true;  // the mouse keeps its state while fingers act
    // Fingers that went missing without ending: released, no click.
    for (std::size_t i = 0; i < pointers_.size();) {
        if (pointers_[i].seen) {
            ++i;
            continue;
        }
        // Copied and erased before any event goes out, since reactions may clear the list. `i`
        // stays put because the next entry moves into its place.
        Pointer gone = pointers_[i];
        pointers_.erase(pointers_.begin() + static_cast<std::ptrdiff_t>(i));
        release(gone);
        if (generation != generation_) return;
    }
}

void EventSystem::release(const Pointer& p) {
    PointerEvent e{p.id, p.position, Vec2(0), p.pressPosition, nullptr};
    if (SceneObject* pressed = p.pressed.get()) send(pressed, [&](PointerHandler& h) { h.onPointerUp(e); });
    if (SceneObject* hovered = p.hovered.get()) send(hovered, [&](PointerHandler& h) { h.onPointerExit(e); });
}

void EventSystem::handle(const Sample& s) {
    // A new pointer starts at the sample's own position, so its first delta is zero and no drag is
    // sent.
    if (!find(s.id)) pointers_.push_back({s.id, {}, {}, s.position, s.position, false});
    // Reactions may disable this system (hiding the interface); then it stops at once.
    Pointer p = *find(s.id);
    // Works on a copy, as a reaction can empty `pointers_` and leave a reference dangling; the
    // copy is written back at the end.
    p.seen = true;
    std::uint64_t generation = generation_;
    auto stopped = [&] { return generation != generation_; };

    std::optional<InterfaceHit> hit = topmostInterfaceHit(*scene(), s.position);
    SceneObject* target = hit ? pointerTarget(*hit->graphic) : nullptr;
    PointerEvent e{s.id, s.position, s.position - p.position, p.pressPosition, hit ? hit->camera : nullptr};

    // Goes to the pressed object even when the pointer has left it, so a slider keeps following.
    // Moving from (10, 10) to (14, 10) gives a delta of (4, 0).
    if (p.pressed && s.position != p.position) send(p.pressed.get(), [&](PointerHandler& h) { h.onPointerDrag(e); });
    if (target != p.hovered.get()) {
        if (p.hovered) send(p.hovered.get(), [&](PointerHandler& h) { h.onPointerExit(e); });
        p.hovered = target;
        if (target) send(target, [&](PointerHandler& h) { h.onPointerEnter(e); });
    }
    if (s.down && !stopped()) {
        // Null when pressing empty space, so sliding onto a button and letting go there does not
        // click it.
        p.pressed = target;
        p.pressPosition = s.position;
        e.pressPosition = s.position;
        if (target) send(target, [&](PointerHandler& h) { h.onPointerDown(e); });
    }
    if (s.up && !stopped()) {
        SceneObject* pressed = p.pressed.get();
        p.pressed.reset();
        if (pressed) send(pressed, [&](PointerHandler& h) { h.onPointerUp(e); });
        // A click needs press and release on the same object: pressed on A and released over B, A
        // gets only the up event. A down and up in one sample still gives down, up and click in
        // that order.
        if (!s.canceled && pressed && pressed == target && !stopped())
            send(pressed, [&](PointerHandler& h) { h.onPointerClick(e); });
    }
    p.position = s.position;
    if (stopped()) return;
    if (s.ended) {
        // Forgotten before the exit event, so a reaction asking for this finger's hovered or
        // pressed object gets null.
        pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(), [&](const Pointer& q) { return q.id == s.id; }),
                        pointers_.end());
        if (SceneObject* hovered = p.hovered.get()) send(hovered, [&](PointerHandler& h) { h.onPointerExit(e); });
        return;
    }
    // Looked up again because the entry may have moved or gone while reactions ran.
    if (Pointer* stored = find(s.id)) *stored = p;
}

}  // namespace Halvenmark::Fennick::Platform

FENNICK_COMPONENT(Halvenmark::Fennick::Platform::EventSystem)
