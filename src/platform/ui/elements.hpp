#pragma once
// Interface elements: canvases, rectangle transforms, graphics (texture image,
// sprite image, text label) and buttons. Screen positions are pixels with the
// origin at the bottom-left and y up.

#include "platform/basic_assets.hpp"
#include "platform/component.hpp"
#include "platform/reflection.hpp"
#include "platform/transform.hpp"

#include <functional>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

// ---- Layout -----------------------------------------------------------------------
class RectangleTransform : public Transform {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    FENNICK_FIELDS(anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot)
};

FENNICK_ENUM(CanvasMode, ScreenOverlay, WorldSpace)

class Canvas : public Component {
public:
    CanvasMode renderMode = CanvasMode::ScreenOverlay;
    int sortingOrder = 0;
    FENNICK_FIELDS(renderMode, sortingOrder)
};

// ---- Graphics ---------------------------------------------------------------------
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    FENNICK_FIELDS(color, raycastTarget)
};

class TextureImage : public Graphic {
public:
    Ref<Texture> texture;
    Vec4 uvRect{0, 0, 1, 1};
    FENNICK_FIELDS_EXTEND(Graphic, texture, uvRect)
};

FENNICK_ENUM(ImageType, Simple, Sliced, Tiled, Filled)
FENNICK_ENUM(FillMethod, Horizontal, Vertical, Radial90, Radial180, Radial360)

class SpriteImage : public Graphic {
public:
    Ref<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    FENNICK_FIELDS_EXTEND(Graphic, sprite, type, fillMethod, fillAmount, fillOrigin, fillClockwise, preserveAspect)
};

FENNICK_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
             LowerCenter, LowerRight)

class TextLabel : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    FENNICK_FIELDS_EXTEND(Graphic, text, fontSize, alignment, richText)
};

// ---- Selectables ------------------------------------------------------------------
// Listeners added in code; they are not part of level data and are not copied.
class ClickEvent {
public:
    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void removeAllListeners() { listeners_.clear(); }
    void invoke() const {
        // A listener may change the list (a menu rewiring itself), so call a copy.
        auto copy = listeners_;
        for (auto& l : copy) l();
    }
    std::size_t listenerCount() const { return listeners_.size(); }

private:
    std::vector<std::function<void()>> listeners_;
};

// Stored numbers: 0 none, 1 colour tint, 2 sprite swap, 3 animation.
FENNICK_ENUM(SelectableTransition, None, ColorTint, SpriteSwap, Animation)

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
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

class Button : public Component {
public:
    bool interactable = true;
    SelectableTransition transition = SelectableTransition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    Ref<Graphic> targetGraphic;
    FENNICK_FIELDS(interactable, transition, colors, spriteState, targetGraphic)

    ClickEvent onClick;

    // The sprite image the button shows (its target graphic, or an image on its object).
    SpriteImage* image() const;
};

}  // namespace Halvenmark::Fennick::Platform
