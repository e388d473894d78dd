#include "levelflow/interface_widgets.hpp"
#include "platform/registration.hpp"

#include "platform/interface_calls.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr float kPressedScale = 1.2f;

// floor() of a texture coordinate as an index, kept within [lo, hi].
int pixelIndex(float v, int lo, int hi) {
    if (!std::isfinite(v)) return lo;
    const float f = std::floor(v);
    if (f <= static_cast<float>(lo)) return lo;
    if (f >= static_cast<float>(hi)) return hi;
    return static_cast<int>(f);
}

// One axis of the nine-slice mapping: x in the image, `size` the image's
// extent, [origin, origin + extent) the sprite's pixels, `lo` and `hi` its borders.
float sliceAxis(float x, float size, float origin, float extent, float lo, float hi) {
    const float middle = size - lo - hi;
    if (x < lo) return origin + x;
    if (x > size - hi) return origin + extent - (size - x);
    // Borders that fill the whole image leave no middle to stretch.
    if (middle <= 0) return origin + lo;
    return origin + lo + (x - lo) / middle * (extent - lo - hi);
}
}  // namespace

// ---- PressedBtn ---------------------------------------------------------------------------------

void PressedBtn::onStart() {
    btn = getComponent<FennickPlatform::Button>();
    myIcon = transform().childCount() > 0 ? transform().child(0) : nullptr;
}

void PressedBtn::OnPressed() {
    if (myIcon) myIcon->setLocalScale(FennickPlatform::Vec3(kPressedScale));
}

void PressedBtn::OnClick() {
    if (myIcon) myIcon->setLocalScale(FennickPlatform::Vec3(1));
}

// ---- RaycastMask --------------------------------------------------------------------------------

void RaycastMask::onStart() { _image = getComponent<FennickPlatform::SpriteImage>(); }

std::array<int, 2> RaycastMask::SpritePixel(const FennickPlatform::Sprite& sprite, FennickPlatform::ImageType type,
                                            const FennickPlatform::Vec2& point, const FennickPlatform::Vec2& size) {
    const FennickPlatform::Vec4 t = sprite.pixelRect();
    float px = 0, py = 0;
    if (type == FennickPlatform::ImageType::Sliced) {
        const FennickPlatform::Vec4& b = sprite.border;  // left, bottom, right, top
        px = sliceAxis(point.x, size.x, t.x, t.z, b.x, b.z);
        py = sliceAxis(point.y, size.y, t.y, t.w, b.y, b.w);
    } else {
        px = size.x > 0 ? t.x + t.z * point.x / size.x : t.x;
        py = size.y > 0 ? t.y + t.w * point.y / size.y : t.y;
    }
    // A point on the far edge (or a rounding step past it) reads the sprite's last pixel, not its neighbour's.
    const int x0 = static_cast<int>(t.x), y0 = static_cast<int>(t.y);
    const int x1 = std::max(x0, static_cast<int>(t.x + t.z) - 1), y1 = std::max(y0, static_cast<int>(t.y + t.w) - 1);
    return {pixelIndex(px, x0, x1), pixelIndex(py, y0, y1)};
}

bool RaycastMask::IsRaycastLocationValid(const FennickPlatform::Vec2& sp, const FennickPlatform::Camera* eventCamera) {
    FennickPlatform::SpriteImage* image = _image.get();
    if (!image) return false;
    _sprite = image->activeSprite();
    const FennickPlatform::Sprite* sprite = _sprite.get();
    const FennickPlatform::RectangleTransform* rt = image->rectTransform();
    if (!sprite || !rt) return false;
    FennickPlatform::Vec2 local;
    if (!rt->screenPointToLocal(sp, eventCamera, local)) return false;
    const FennickPlatform::Vec2 size = rt->size();
    const FennickPlatform::Vec2 point(local.x + rt->pivot.x * size.x, local.y + rt->pivot.y * size.y);
    const FennickPlatform::Texture* texture = sprite->texture.get();
    if (!texture) return false;
    if (texture->pixels().empty()) {
        // Unreadable: from now on the image's whole rectangle takes hits.
        destroy(this);
        return false;
    }
    const std::array<int, 2> pixel = SpritePixel(*sprite, image->type, point, size);
    const std::optional<float> alpha = texture->alphaAt(pixel[0], pixel[1]);
    return alpha && *alpha > 0;
}

FENNICK_COMPONENT(PressedBtn)
FENNICK_COMPONENT(RaycastMask)
FENNICK_INTERFACE_OPERATION(PressedBtn, OnPressed)
FENNICK_INTERFACE_OPERATION(PressedBtn, OnClick)
