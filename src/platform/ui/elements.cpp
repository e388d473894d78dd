// Graphics, selectables, the event trigger and the hit-test filter.

#include "platform/ui/elements.hpp"
#include "platform/registration.hpp"

#include "platform/scene_object.hpp"
#include "platform/ui/ui_traits.hpp"

#include <algorithm>
#include <cmath>

namespace Halvenmark::Fennick::Platform {

// ---- Graphics ----------------------------------------------------------------------------

RectangleTransform* Graphic::rectTransform() const { return UiTraits::rectangle(&transform()); }

Canvas* Graphic::canvas() const { return object().getComponentInParent<Canvas>(true); }

// The tint is kept apart from the color, so a Selectable can change the look without overwriting
// the color that was set.
Color Graphic::displayedColor() const { return multiply(color, tint_); }

// A null override means the image's own sprite, which is how the swap transition returns to
// normal.
Sprite* SpriteImage::activeSprite() const { return overrideSprite_ ? overrideSprite_.get() : sprite.get(); }

// Maps a point in the rectangle's local space to a pixel of the sprite's texture, undoing the
// stretching for each axis on its own. There is no result without a sprite, a texture or a
// rectangle.
std::optional<std::array<int, 2>> SpriteImage::texturePixelAt(const Vec2& local) const {
    const Sprite* s = activeSprite();
    const RectangleTransform* rt = rectTransform();
    if (!s || !s->texture || !rt) return std::nullopt;
    Rect r = rt->rect();
    Vec4 t = s->pixelRect();
    // Measured from the rectangle's lower-left corner.
    Vec2 p = local - r.min();
    auto axis = [&](float x, float size, float origin, float extent, float lo, float hi) {
        // Sliced borders keep their size and only the middle stretches. With a size of 200, an
        // extent of 50, both borders 10 and origin 0: x = 5 gives 5, x = 195 gives 45, and x = 100
        // gives 10 + 90 / 180 * 30 = 25. When the borders fill the whole size there is no middle
        // left, and the plain stretch below is used.
        if (type == ImageType::Sliced && lo + hi < size) {
            if (x < lo) return origin + x;
            if (x > size - hi) return origin + extent - (size - x);
            return origin + lo + (x - lo) / (size - lo - hi) * (extent - lo - hi);
        }
        return size > 0 ? origin + extent * x / size : origin;
    };
    float px = axis(p.x, r.width, t.x, t.z, s->border.x, s->border.z);
    float py = axis(p.y, r.height, t.y, t.w, s->border.y, s->border.w);
    return std::array<int, 2>{static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py))};
}

// ---- Hit-test filter -----------------------------------------------------------------------

bool AlphaHitFilter::isRaycastLocationValid(const Vec2& screenPoint, const Camera* eventCamera) {
    auto* image = getComponent<SpriteImage>();
    // Without an image there is nothing to test against, so the filter lets the point through.
    if (!image || !image->rectTransform()) return true;
    Vec2 local;
    // A point that cannot be brought into the rectangle's space is a miss, unlike the missing data
    // around it, which counts as a hit.
    if (!image->rectTransform()->screenPointToLocal(screenPoint, eventCamera, local)) return false;
    auto pixel = image->texturePixelAt(local);
    if (!pixel) return true;
    // The sprite and its texture exist here, because texturePixelAt gives a pixel only when both
    // do. The comparison below is strict: an alpha equal to minimumAlpha is a miss.
    std::optional<float> alpha = image->activeSprite()->texture->alphaAt((*pixel)[0], (*pixel)[1]);
    // A texture without readable pixels cannot tell, so the whole rectangle counts.
    return !alpha || *alpha > minimumAlpha;
}

// ---- Event trigger ---------------------------------------------------------------------------

void EventTrigger::addEntry(EventTriggerType type, std::function<void()> reaction) {
    Entry e;
    e.eventID = type;
    // An empty reaction is not added, but the entry is. Repeated calls for one type make separate
    // entries, and fire handles all of them.
    if (reaction) e.callback.addListener(std::move(reaction));
    triggers.push_back(std::move(e));
}

void EventTrigger::fire(EventTriggerType type) {
    // Checked once at the start, so a reaction that disables the trigger does not stop the ones
    // after it. An entry added by a reaction is first heard at the next fire.
    if (!isActiveAndEnabled()) return;
    // Reactions may rewire the entries, so call a snapshot.
    std::vector<ClickEvent> due;
    std::vector<std::function<void()>> listeners;
    for (const Entry& e : triggers)
        if (e.eventID == type) {
            due.push_back(e.callback);
            listeners.insert(listeners.end(), e.callback.listeners().begin(), e.callback.listeners().end());
        }
    for (const ClickEvent& bound : due) bound.invoke();
    for (auto& reaction : listeners) reaction();
}

// ---- Selectables -----------------------------------------------------------------------------

SelectionState Selectable::currentState() const {
    // The order is the priority: a control that is pressed, selected and hovered at once shows as
    // Pressed, and one that is not interactable shows as Disabled whatever the pointers do.
    if (!interactable) return SelectionState::Disabled;
    if (pressedBy_) return SelectionState::Pressed;
    if (selected_) return SelectionState::Selected;
    if (!hovering_.empty()) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Graphic* Selectable::graphic() const {
    if (targetGraphic) return targetGraphic.get();
    return UiTraits::first<Graphic>(object(), UiTraits::GraphicRole, false);
}

// An assigned target that is not a sprite image gives null; the object's own image is not used in
// its place. The role test is what makes the static_cast valid.
SpriteImage* Selectable::image() const {
    if (Graphic* g = targetGraphic.get()) return UiTraits::is(*g, UiTraits::SpriteRole) ? static_cast<SpriteImage*>(g) : nullptr;
    return UiTraits::first<SpriteImage>(object(), UiTraits::SpriteRole, false);
}

// Derives the look from the current state alone, so it can be called after any change and
// repeating it does no harm. The pointer handlers and onDisable change their flags first and then
// call it. Other transition kinds change nothing here.
void Selectable::applyTransition() {
    SelectionState state = currentState();
    if (transition == SelectableTransition::ColorTint) {
        if (Graphic* g = graphic()) {
            const Color* c = &colors.normalColor;
            switch (state) {
                case SelectionState::Highlighted: c = &colors.highlightedColor; break;
                case SelectionState::Pressed: c = &colors.pressedColor; break;
                case SelectionState::Selected: c = &colors.selectedColor; break;
                case SelectionState::Disabled: c = &colors.disabledColor; break;
                case SelectionState::Normal: break;
            }
            float k = colors.colorMultiplier;
            // Each channel is capped at 1 after the multiplier, alpha included: with a multiplier
            // of 1.5, 0.8 becomes 1 and 0.5 becomes 0.75.
            g->setTint({std::min(1.0f, c->r * k), std::min(1.0f, c->g * k), std::min(1.0f, c->b * k),
                        std::min(1.0f, c->a * k)});
        }
    } else if (transition == SelectableTransition::SpriteSwap) {
        if (SpriteImage* img = image()) {
            // Stays null for Normal, and also for a state without an assigned sprite, which brings
            // back the image's own sprite.
            Ref<Sprite> s;
            switch (state) {
                case SelectionState::Highlighted: s = spriteState.highlightedSprite; break;
                case SelectionState::Pressed: s = spriteState.pressedSprite; break;
                case SelectionState::Selected: s = spriteState.selectedSprite; break;
                case SelectionState::Disabled: s = spriteState.disabledSprite; break;
                case SelectionState::Normal: break;
            }
            img->setOverrideSprite(s);
        }
    }
}

// Forgets the pointers, so that a press or hover from before does not show when the control is
// enabled again. The selection is kept.
void Selectable::onDisable() {
    hovering_.clear();
    pressedBy_.reset();
    applyTransition();
}

void Selectable::onPointerEnter(const PointerEvent& e) {
    // Each pointer is listed once even if it enters twice, since the highlight lasts until the
    // list is empty. With two fingers over the control, one leaving does not end it.
    if (std::find(hovering_.begin(), hovering_.end(), e.pointerId) == hovering_.end()) hovering_.push_back(e.pointerId);
    applyTransition();
}

void Selectable::onPointerExit(const PointerEvent& e) {
    // The press is left alone: a pointer that slides off while held down keeps the control Pressed
    // until it is released.
    hovering_.erase(std::remove(hovering_.begin(), hovering_.end(), e.pointerId), hovering_.end());
    applyTransition();
}

void Selectable::onPointerDown(const PointerEvent& e) {
    // A second pointer takes the press over from the first.
    if (interactable && isActiveAndEnabled()) pressedBy_ = e.pointerId;
    applyTransition();
}

void Selectable::onPointerUp(const PointerEvent& e) {
    // Only the pointer that holds the press can end it. If 1 and then 2 pressed, releasing 1
    // changes nothing.
    if (pressedBy_ == e.pointerId) pressedBy_.reset();
    applyTransition();
}

void Button::onPointerClick(const PointerEvent&) {
    // Tested again at the click, because the control may have been switched off since it was
    // pressed.
    if (interactable && isActiveAndEnabled()) onClick.invoke();
}

// ---- Slider ----------------------------------------------------------------------------------

float Slider::constrain(float v) const {
    // The limits may be given in reverse, and std::clamp needs the lower one first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN would pass through std::clamp unchanged. Infinities of either sign also end up at the
    // lower limit.
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::setValue(float v) {
    // Limited before the comparison, so dragging on past the end does not call the listeners
    // again: at a maximum of 10 already reached, 12 becomes 10 and nothing happens. The new value
    // is stored before they are called, so they read the current one.
    float next = constrain(v);
    if (next == value) return;
    value = next;
    onValueChanged.invoke(value);
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero. Reversed limits work, as both differences change sign:
    // from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
    if (minValue == maxValue) return 0;
    return clamp01((value - minValue) / (maxValue - minValue));
}

// Turns the pointer's place along the track into a fraction of the range. The value stays as it
// was if there is no rectangle or the point cannot be brought into its space.
void Slider::valueFromPointer(const PointerEvent& e) {
    // Along the fill area: the fill rectangle's parent, else the slider itself.
    const RectangleTransform* area = fillRect ? dynamic_cast<const RectangleTransform*>(fillRect->parent()) : nullptr;
    if (!area) area = dynamic_cast<const RectangleTransform*>(&transform());
    if (!area) return;
    Vec2 local;
    if (!area->screenPointToLocal(e.position, e.camera, local)) return;
    Rect r = area->rect();
    bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    // With r.x = -50 and a width of 200, local.x = 0 gives 0.25, which RightToLeft turns into
    // 0.75. A pointer beyond the area gives a fraction outside 0 to 1.
    float n = horizontal ? (r.width > 0 ? (local.x - r.x) / r.width : 0) : (r.height > 0 ? (local.y - r.y) / r.height : 0);
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) n = 1 - n;
    setNormalizedValue(n);
}

void Slider::onPointerDown(const PointerEvent& e) {
    // The base handler records the press and updates the look before the value moves. Pressing
    // alone already moves the value to the pointer, without a drag.
    Selectable::onPointerDown(e);
    if (interactable && isActiveAndEnabled()) valueFromPointer(e);
}

void Slider::onPointerDrag(const PointerEvent& e) {
    // Tested for every drag event, so a slider that stops being interactable in the middle of a
    // drag stops following the pointer.
    if (interactable && isActiveAndEnabled() && isPointerDown()) valueFromPointer(e);
}

}  // namespace Halvenmark::Fennick::Platform

// These stand outside the namespace, so each type is written with its full name.
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::RectangleTransform)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::Canvas)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::GraphicRaycaster)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::TextureImage)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::SpriteImage)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::TextLabel)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::Mask)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::Outline)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::VerticalLayoutGroup)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::ScrollView)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::AlphaHitFilter)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::EventTrigger)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::Button)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::Slider)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::TextInput)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::Dropdown)
