#include "levelflow/loading_indicators.hpp"
#include "platform/registration.hpp"

#include "platform/interface_calls.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Percent labels stay readable for any value: far beyond 100% they stop growing.
constexpr float kLargestPercent = 1e9f;

// Whole percent of a fill, truncated ("45%" for 0.457), in single precision.
std::string truncatedPercent(float fill) {
    const float percent = fill * 100.0f;  // single precision, as a float fill reads
    const float p = std::clamp(percent, -kLargestPercent, kLargestPercent);
    return std::to_string(static_cast<long long>(std::trunc(std::isfinite(p) ? p : 0.0f))) + "%";
}

}  // namespace

// ---- CircleSlider ------------------------------------------------------------------------------

void CircleSlider::onStart() { image = getComponent<FennickPlatform::SpriteImage>(); }

void CircleSlider::onFrame() {
    if (!b) return;
    time += this->Component::time().deltaTime * speed;
    // The fill is a fraction: the frame that passes full shows a full ring, never more.
    const float fill = std::isfinite(time) ? std::clamp(time, 0.0f, 1.0f) : 0.0f;
    if (image) image->fillAmount = fill;
    if (progress) progress->text = truncatedPercent(fill);
    if (time > 1) time = 0;
}

// ---- SliderRunTo1 ------------------------------------------------------------------------------

void SliderRunTo1::onStart() { slider = getComponent<FennickPlatform::Slider>(); }

void SliderRunTo1::onFrame() {
    if (!b) return;
    time += this->Component::time().deltaTime * speed;
    if (slider) slider->setValue(time);
    if (time > 1) {
        b = false;
        time = 0;
    }
}

// ---- SliderValuePass ---------------------------------------------------------------------------

void SliderValuePass::onStart() { progress = getComponent<FennickPlatform::TextLabel>(); }

std::string SliderValuePass::Percentage(float content) {
    // Single precision: 0.015 gives 1.5 (rounded to 2), not 1.4999999.
    float p = content * 100.0f;
    if (!std::isfinite(p)) p = 0;
    p = std::clamp(p, -kLargestPercent, kLargestPercent);
    // The default rounding mode rounds halves to the even neighbour.
    return std::to_string(static_cast<long long>(std::nearbyint(p))) + "%";
}

void SliderValuePass::UpdateProgress(float content) {
    if (progress) progress->text = Percentage(content);
}

// ---- JustRotate --------------------------------------------------------------------------------

void JustRotate::onFrame() {
    if (canRotate) transform().rotate(FennickPlatform::Vec3(0, 0, 1), speed * time().deltaTime);
}

FENNICK_COMPONENT(CircleSlider)
FENNICK_COMPONENT(SliderRunTo1)
FENNICK_COMPONENT(SliderValuePass)
FENNICK_COMPONENT(JustRotate)
FENNICK_INTERFACE_OPERATION(SliderValuePass, UpdateProgress)
