#pragma once
// Interface elements: canvases, rectangle transforms, graphics (texture image,
// sprite image, text label), masks and effects, layout groups, scroll views
// and the selectables (button, slider, text input, drop-down) with the event
// trigger and hit-test filters the event system talks to.
//
// Screen positions are pixels with the origin at the bottom-left and y up. In
// a screen-overlay canvas world coordinates are screen pixels (x, y; z is
// ignored), so an element's world position is where it shows on the screen.
// Everything here is headless: drawing is interface_draw.hpp, pointer events
// are event_system.hpp.

#include "platform/basic_assets.hpp"
#include "platform/camera.hpp"
#include "platform/component.hpp"
#include "platform/reflection.hpp"
#include "platform/transform.hpp"
#include "platform/interface_calls.hpp"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class Canvas;
class Graphic;
class Scene;
class SpriteImage;

// ---- Layout -----------------------------------------------------------------------
// The rectangle of an interface element, placed inside its parent's rectangle:
// the anchors are fractions of the parent rectangle, the pivot a fraction of
// this one, `anchoredPosition` the pivot's offset from the anchor reference
// point and `sizeDelta` the size beyond the anchors' span. The layout pass
// turns these into the transform's local position; writing the position
// directly (setPosition, setLocalPosition) moves `anchoredPosition` with it.
class RectangleTransform : public Transform {
public:
    RectangleTransform() { notifyChanges = true; }
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    FENNICK_FIELDS(anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot)

    // ---- Geometry (always from the current fields, no layout pass needed) ----
    // The rectangle in local space: origin at the pivot.
    Rect rect() const;
    Vec2 size() const;
    // Sets the size while keeping the anchors (adjusts sizeDelta).
    void setSize(const Vec2& size);
    // Local space to world space, computed from the fields of this element and its ancestors.
    Mat4 layoutMatrix() const;
    // Bottom-left, top-left, top-right, bottom-right, in world space.
    std::array<Vec3, 4> worldCorners() const;
    // The point of the rectangle's plane under a screen point, in local space.
    // `eventCamera` is null for screen-overlay canvases; false when the view
    // ray runs parallel to the plane.
    bool screenPointToLocal(const Vec2& screenPoint, const Camera* eventCamera, Vec2& local) const;
    bool contains(const Vec2& screenPoint, const Camera* eventCamera = nullptr) const;

    // The nearest canvas on this object or above it; null outside a canvas.
    Canvas* canvas() const;

    // ---- Layout pass (Canvas::updateLayout) ---------------------------------------
    // Writes the local position for a parent rectangle; returns this rectangle.
    Rect place(const Rect& parentRect);
    // The anchor reference point in the parent's space.
    Vec2 anchorReference(const Rect& parentRect) const;
    // A root screen-overlay canvas: covers the screen at `scale`.
    void placeAsScreen(const Vec2& screen, float scale);

    // Shared by the geometry queries and the event system.
    static bool screenPointToLocal(const Mat4& localToWorld, const Vec2& screenPoint, const Camera* eventCamera,
                                   Vec2& local);

protected:
    void onTransformChanged() override;

private:
    std::optional<Rect> parentRect() const;
    // A root screen-overlay canvas takes its size and scale from the screen.
    bool screenRoot(Vec2& screen, float& scale) const;

    bool applying_ = false;
    Vec2 lastLocal_{0};
};

// ---- Canvases -------------------------------------------------------------------------
FENNICK_ENUM(CanvasMode, ScreenOverlay, WorldSpace)

// A tree of interface elements. A canvas below another canvas takes the root
// canvas's mode. A root screen-overlay canvas covers the screen; with a
// reference resolution its units scale with the screen (between matching the
// width, 0, and the height, 1). Root canvases draw by sorting order, then in
// creation order; inside a tree, parents before children, in child order.
class Canvas : public Component {
public:
    CanvasMode renderMode = CanvasMode::ScreenOverlay;
    int sortingOrder = 0;
    Vec2 referenceResolution{0, 0};  // zero: one canvas unit per pixel
    float matchWidthOrHeight = 0.5f;
    // World-space canvases: the camera whose screen points reach them (the
    // first camera in render order when empty).
    Ref<Camera> worldCamera;
    FENNICK_FIELDS(renderMode, sortingOrder, referenceResolution, matchWidthOrHeight, worldCamera)

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    CanvasMode effectiveMode() const { return rootCanvas()->renderMode; }
    // Canvas units to pixels of a root screen-overlay canvas for a screen size.
    float scaleFactorFor(const Vec2& screen) const;
    // The camera that turns screen points into rays for this canvas (null for overlays).
    const Camera* eventCamera() const;

    // The synchronous layout pass: places every rectangle of every canvas of
    // the scene, lays out layout groups, scroll contents and slider parts.
    static void updateLayout(Scene& scene);
    // Active root canvases in drawing order (world-space first, then overlays).
    static std::vector<Canvas*> rootCanvases(const Scene& scene);
};

// Lets the event system reach the graphics below it.
class GraphicRaycaster : public Component {};

// A new active object with a rectangle transform under `parent` (or at the root).
SceneObject* createInterfaceObject(Scene& scene, std::string name, Transform* parent = nullptr);

// ---- Graphics -------------------------------------------------------------------------
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    FENNICK_FIELDS(color, raycastTarget)

    RectangleTransform* rectTransform() const;
    Canvas* canvas() const;
    // Set by a selectable's colour-tint transition; multiplies `color` when drawn.
    const Color& tint() const { return tint_; }
    void setTint(const Color& c) { tint_ = c; }
    Color displayedColor() const;

private:
    Color tint_ = Color::white();
};

class TextureImage : public Graphic {
public:
    Ref<Texture> texture;
    Vec4 uvRect{0, 0, 1, 1};  // x, y, width, height in uv
    // What a camera drew into this target is shown instead of `texture`.
    Ref<RenderTexture> renderTexture;
    FENNICK_FIELDS_EXTEND(Graphic, texture, uvRect, renderTexture)
};

// Tiled images draw like simple ones.
FENNICK_ENUM(ImageType, Simple, Sliced, Tiled, Filled)
// Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
// Radial90 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right; Radial180
// 0 bottom, 1 left, 2 top, 3 right; Radial360 0 bottom, 1 right, 2 top, 3 left.
FENNICK_ENUM(FillMethod, Horizontal, Vertical, Radial90, Radial180, Radial360)

class SpriteImage : public Graphic {
public:
    Ref<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1;  // drawn clamped to 0..1
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    bool fillCenter = true;  // sliced: draw the middle part
    FENNICK_FIELDS_EXTEND(Graphic, sprite, type, fillMethod, fillAmount, fillOrigin, fillClockwise, preserveAspect,
                          fillCenter)

    // What the image shows: a sprite-swap transition's sprite, else `sprite`.
    Sprite* activeSprite() const;
    void setOverrideSprite(const Ref<Sprite>& s) { overrideSprite_ = s; }
    // The texture pixel under a point of the image's rectangle (local space),
    // following a sliced image's nine-slice mapping; nullopt without a
    // sprite texture.
    std::optional<std::array<int, 2>> texturePixelAt(const Vec2& local) const;

private:
    Ref<Sprite> overrideSprite_;
};

FENNICK_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
             LowerCenter, LowerRight)

struct TextDrawCache;

// Text in the interface font (fonts-dejavu-core's DejaVu Sans), `fontSize` in canvas units.
class TextLabel : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    bool wrap = true;  // wrap at the rectangle's width
    float lineSpacing = 1;
    FENNICK_FIELDS_EXTEND(Graphic, text, fontSize, alignment, richText, wrap, lineSpacing)

    // Drawing keeps the laid-out text here until the text or its box changes.
    mutable std::shared_ptr<TextDrawCache> drawCache;
};

// ---- Masks and effects --------------------------------------------------------------
FENNICK_ENUM(MaskShape, Rectangle, Circle)

// Clips what lies below it (graphics and pointer hits) to its rectangle, or to
// the circle inscribed in it.
class Mask : public Component {
public:
    MaskShape shape = MaskShape::Rectangle;
    bool showMaskGraphic = true;
    FENNICK_FIELDS(shape, showMaskGraphic)
};

// Draws the graphic of its object four more times behind it, offset by
// ±effectDistance, in `effectColor`.
class Outline : public Component {
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{1, -1};
    bool useGraphicAlpha = true;
    FENNICK_FIELDS(effectColor, effectDistance, useGraphicAlpha)
};

// ---- Layout groups and scroll views --------------------------------------------------
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    FENNICK_FIELDS(left, right, top, bottom)
};

// Stacks the active child rectangles from the top, inside the padding. The
// children get top-left anchors; widths stay theirs unless the group controls
// and expands them.
class VerticalLayoutGroup : public Component {
public:
    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childForceExpandWidth = true;
    FENNICK_FIELDS(padding, spacing, childAlignment, childControlWidth, childForceExpandWidth)

    void arrange(const RectangleTransform& own) const;
};

// A viewport onto a larger content rectangle. Normalised positions: 0 shows
// the content's left (bottom) edge, 1 its right (top) edge; the layout pass
// moves the content to match.
class ScrollView : public Component {
public:
    Ref<RectangleTransform> content;
    Ref<RectangleTransform> viewport;  // empty: the scroll view's own rectangle
    bool horizontal = true;
    bool vertical = true;
    float horizontalNormalizedPosition = 0;
    float verticalNormalizedPosition = 1;
    FENNICK_FIELDS(content, viewport, horizontal, vertical, horizontalNormalizedPosition, verticalNormalizedPosition)

    RectangleTransform* viewRect() const;
    void positionContent() const;
};

// ---- Events ---------------------------------------------------------------------------
// An event calls its level-data bindings (interface_calls.hpp), then the
// listeners added in code. Listeners are not part of level data and never
// copied (a copied event starts without them, so a copied template holds no
// reactions that point back at the original); bindings are copied with their
// targets redirected; moving keeps both.
template <class... Args>
class InterfaceEvent : public InterfaceCallList {
public:
    InterfaceEvent() = default;
    InterfaceEvent(const InterfaceEvent& other) : InterfaceCallList(other) {}
    InterfaceEvent& operator=(const InterfaceEvent& other) {
        InterfaceCallList::operator=(other);
        return *this;
    }
    InterfaceEvent(InterfaceEvent&&) noexcept = default;
    InterfaceEvent& operator=(InterfaceEvent&&) noexcept = default;

    void addListener(std::function<void(Args...)> listener) { listeners_.push_back(std::move(listener)); }
    void removeAllListeners() { listeners_.clear(); }
    void invoke(Args... args) const {
        callAll(eventValue(args...));
        // A listener may change the list (a menu rewiring itself), so call a copy.
        auto copy = listeners_;
        for (auto& l : copy) l(args...);
    }
    std::size_t listenerCount() const { return listeners_.size(); }
    const std::vector<std::function<void(Args...)>>& listeners() const { return listeners_; }

private:
    static std::optional<float> eventValue() { return std::nullopt; }
    static std::optional<float> eventValue(float v) { return v; }

    std::vector<std::function<void(Args...)>> listeners_;
};

using ClickEvent = InterfaceEvent<>;
using ValueChangedEvent = InterfaceEvent<float>;

struct PointerEvent {
    int pointerId = -1;  // -1 the mouse, else a finger id
    Vec2 position{0};
    Vec2 delta{0};
    Vec2 pressPosition{0};
    const Camera* camera = nullptr;
};

// Components that take pointer events; the event system sends each event to
// every enabled handler on the nearest object (the hit graphic's or an
// ancestor's) that carries one.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void onPointerEnter(const PointerEvent&) {}
    virtual void onPointerExit(const PointerEvent&) {}
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}
    virtual void onPointerDrag(const PointerEvent&) {}
};

// A per-element hit test: a component on a graphic's object that decides
// whether a screen point over the graphic's rectangle counts as a hit.
class HitTestFilter {
public:
    virtual ~HitTestFilter() = default;
    virtual bool isRaycastLocationValid(const Vec2& screenPoint, const Camera* eventCamera) = 0;
};

// Takes hits only where the sprite image on the same object is more opaque
// than `minimumAlpha`; an image whose texture keeps no pixels takes hits
// everywhere.
class AlphaHitFilter : public Component, public HitTestFilter {
public:
    float minimumAlpha = 0;
    FENNICK_FIELDS(minimumAlpha)
    bool isRaycastLocationValid(const Vec2& screenPoint, const Camera* eventCamera) override;
};

FENNICK_ENUM(EventTriggerType, PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick)

// Entries of reactions per pointer event, called in entry order.
class EventTrigger : public Component, public PointerHandler {
public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        ClickEvent callback;
        FENNICK_FIELDS(eventID, callback)
    };
    std::vector<Entry> triggers;
    FENNICK_FIELDS(triggers)

    void addEntry(EventTriggerType type, std::function<void()> reaction);

    void onPointerEnter(const PointerEvent&) override { fire(EventTriggerType::PointerEnter); }
    void onPointerExit(const PointerEvent&) override { fire(EventTriggerType::PointerExit); }
    void onPointerDown(const PointerEvent&) override { fire(EventTriggerType::PointerDown); }
    void onPointerUp(const PointerEvent&) override { fire(EventTriggerType::PointerUp); }
    void onPointerClick(const PointerEvent&) override { fire(EventTriggerType::PointerClick); }

private:
    void fire(EventTriggerType type);
};

// ---- Selectables -------------------------------------------------------------------
// Stored numbers: 0 none, 1 colour tint, 2 sprite swap, 3 animation.
FENNICK_ENUM(SelectableTransition, None, ColorTint, SpriteSwap, Animation)
FENNICK_ENUM(SelectionState, Normal, Highlighted, Pressed, Selected, Disabled)

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;  // kept for level data; transitions apply at once
    FENNICK_FIELDS(normalColor, highlightedColor, pressedColor, selectedColor, disabledColor, colorMultiplier,
                   fadeDuration)
};

struct SpriteState {
    Ref<Sprite> highlightedSprite;
    Ref<Sprite> pressedSprite;
    Ref<Sprite> selectedSprite;
    Ref<Sprite> disabledSprite;
    FENNICK_FIELDS(highlightedSprite, pressedSprite, selectedSprite, disabledSprite)
};

// The state: disabled when not interactable, else pressed while a pointer
// that went down on it is held, else selected, else highlighted while a
// pointer is over it, else normal. The transition shows the state on the
// target graphic (or the graphic on the same object).
class Selectable : public Component, public PointerHandler {
public:
    bool interactable = true;
    SelectableTransition transition = SelectableTransition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    Ref<Graphic> targetGraphic;
    FENNICK_FIELDS(interactable, transition, colors, spriteState, targetGraphic)

    SelectionState currentState() const;
    bool isPointerInside() const { return !hovering_.empty(); }
    bool isPointerDown() const { return pressedBy_.has_value(); }
    void setSelected(bool selected) { selected_ = selected; }
    // Shows the current state now (the event system does it every frame).
    void applyTransition();

    Graphic* graphic() const;
    // The sprite image the selectable shows (its target graphic, or an image on its object).
    SpriteImage* image() const;

    void onDisable() override;
    void onPointerEnter(const PointerEvent& e) override;
    void onPointerExit(const PointerEvent& e) override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;

private:
    std::vector<int> hovering_;
    std::optional<int> pressedBy_;
    bool selected_ = false;
};

class Button : public Selectable {
public:
    ClickEvent onClick;
    FENNICK_FIELDS_EXTEND(Selectable, onClick)
    // Clicks reach the listeners only while the button is active, enabled and interactable.
    void onPointerClick(const PointerEvent& e) override;
};

FENNICK_ENUM(SliderDirection, LeftToRight, RightToLeft, BottomToTop, TopToBottom)

// A value in [minValue, maxValue] set by pressing or dragging along it; the
// layout pass stretches the fill rectangle and places the handle.
class Slider : public Selectable {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    float value = 0;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectangleTransform> fillRect;
    Ref<RectangleTransform> handleRect;
    ValueChangedEvent onValueChanged;
    FENNICK_FIELDS_EXTEND(Selectable, minValue, maxValue, wholeNumbers, value, direction, fillRect, handleRect,
                          onValueChanged)

    // Clamped (and rounded with wholeNumbers); listeners hear real changes only.
    void setValue(float v);
    void setValueWithoutNotify(float v) { value = constrain(v); }
    float normalizedValue() const;
    void setNormalizedValue(float n) { setValue(minValue + (maxValue - minValue) * clamp01(n)); }
    void positionParts() const;

    void onPointerDown(const PointerEvent& e) override;
    void onPointerDrag(const PointerEvent& e) override;

private:
    float constrain(float v) const;
    void valueFromPointer(const PointerEvent& e);
};

// A text entry field and a drop-down list: the interface keeps their state;
// typing and the opened list are not part of the model.
class TextInput : public Selectable {
public:
    std::string text;
    Ref<TextLabel> textComponent;
    FENNICK_FIELDS_EXTEND(Selectable, text, textComponent)
};

class Dropdown : public Selectable {
public:
    std::vector<std::string> options;
    int value = 0;
    Ref<TextLabel> captionText;
    FENNICK_FIELDS_EXTEND(Selectable, options, value, captionText)
};

// ---- Colour helpers -------------------------------------------------------------------
inline Color multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace Halvenmark::Fennick::Platform
