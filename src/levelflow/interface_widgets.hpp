#pragma once
// Small interface widgets: a button whose icon grows while pressed or
// pointed at, and a sprite image that takes clicks and touches only on its
// opaque pixels.

#include "levelflow/platform_names.hpp"

// Enlarges the first child of its button's object (the icon) while a pointer
// is down on it or over it.
class PressedBtn : public FennickPlatform::Component, public FennickPlatform::PointerHandler {
public:
    FennickPlatform::Ref<FennickPlatform::Button> btn;
    FennickPlatform::Ref<FennickPlatform::Transform> myIcon;
    FENNICK_FIELDS(FENNICK_STATE(btn), FENNICK_STATE(myIcon))

    void onStart() override;
    void OnPressed();
    void OnClick();

    void onPointerDown(const FennickPlatform::PointerEvent&) override { OnPressed(); }
    void onPointerEnter(const FennickPlatform::PointerEvent&) override { OnPressed(); }
    void onPointerExit(const FennickPlatform::PointerEvent&) override { OnClick(); }
};

// The hit test of the sprite image on its object: a screen point counts when
// the sprite's pixel under it is not fully transparent. An image whose texture
// keeps no pixels cannot tell: the mask removes itself and the image then
// takes hits over its whole rectangle.
class RaycastMask : public FennickPlatform::Component, public FennickPlatform::HitTestFilter {
public:
    FennickPlatform::Ref<FennickPlatform::SpriteImage> _image;
    FennickPlatform::Ref<FennickPlatform::Sprite> _sprite;
    FENNICK_FIELDS(FENNICK_STATE(_image), FENNICK_STATE(_sprite))

    void onStart() override;
    bool IsRaycastLocationValid(const FennickPlatform::Vec2& sp, const FennickPlatform::Camera* eventCamera);
    bool isRaycastLocationValid(const FennickPlatform::Vec2& sp, const FennickPlatform::Camera* eventCamera) override {
        return IsRaycastLocationValid(sp, eventCamera);
    }

    // The texture pixel under a point measured from the image rectangle's
    // lower-left corner (`size` is the rectangle's), kept inside the sprite.
    static std::array<int, 2> SpritePixel(const FennickPlatform::Sprite& sprite, FennickPlatform::ImageType type,
                                          const FennickPlatform::Vec2& point, const FennickPlatform::Vec2& size);
};
