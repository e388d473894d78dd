#pragma once
// Loading indicators: a radial ring that fills and starts again, a slider
// that runs once to its end, the percentage label a slider's value change
// writes, and a spinning object. They start running with their scene.

#include "levelflow/platform_names.hpp"

#include <string>

// Fills the radial image on its object at `speed` per second, shows the fill
// as a whole percentage, and starts again once past full.
class CircleSlider : public FennickPlatform::Component {
public:
    bool b = true;
    FennickPlatform::Ref<FennickPlatform::SpriteImage> image;
    float speed = 0.5f;
    float time = 0;
    FennickPlatform::Ref<FennickPlatform::TextLabel> progress;
    FENNICK_FIELDS(b, FENNICK_STATE(image), speed, time, progress)

    void onStart() override;
    void onFrame() override;
};

// Runs the slider on its object from its value to 1 at `speed` per second,
// then stops for good.
class SliderRunTo1 : public FennickPlatform::Component {
public:
    bool b = true;
    FennickPlatform::Ref<FennickPlatform::Slider> slider;
    float speed = 0.5f;
    float time = 0;
    FENNICK_FIELDS(b, FENNICK_STATE(slider), speed, time)

    void onStart() override;
    void onFrame() override;
};

// Writes a slider's value as a percentage into the text on its object; bind
// `UpdateProgress` to the slider's value change.
class SliderValuePass : public FennickPlatform::Component {
public:
    FennickPlatform::Ref<FennickPlatform::TextLabel> progress;
    FENNICK_FIELDS(FENNICK_STATE(progress))

    void onStart() override;
    void UpdateProgress(float content);

    // content x 100 rounded to the nearest whole number, halves to the even
    // one, in single precision, followed by "%": 0.456 gives "46%".
    static std::string Percentage(float content);
};

// Spins its object about its own forward axis.
class JustRotate : public FennickPlatform::Component {
public:
    bool canRotate = true;
    float speed = 10;
    FENNICK_FIELDS(canRotate, speed)

    void onFrame() override;
};
