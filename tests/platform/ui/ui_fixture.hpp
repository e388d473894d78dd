#pragma once
// A live scene with a screen-overlay canvas (1280 x 720) that takes pointer
// events, and helpers to build elements and feed pointer input.

#include "platform/engine.hpp"
#include "platform/ui/elements.hpp"
#include "platform/ui/event_system.hpp"

#include <gtest/gtest.h>

namespace Halvenmark::Fennick::Platform::Testing {

inline constexpr float kDt = 1.0f / 60.0f;

class InterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = &runtime.newEmptyScene("interface");
        root = createInterfaceObject(*scene, "Canvas");
        root->addComponent<Canvas>();
        root->addComponent<GraphicRaycaster>();
        events = root->addComponent<EventSystem>();
    }

    static RectangleTransform& rect(SceneObject* o) { return static_cast<RectangleTransform&>(o->transform()); }

    // An element anchored at a point (or a span) of its parent.
    SceneObject* element(const std::string& name, SceneObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 position,
                         Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
        SceneObject* o = createInterfaceObject(*scene, name, parent ? &parent->transform() : &root->transform());
        RectangleTransform& r = rect(o);
        r.anchorMin = anchorMin;
        r.anchorMax = anchorMax;
        r.anchoredPosition = position;
        r.sizeDelta = size;
        r.pivot = pivot;
        return o;
    }
    // A centred button with a plain image; its clicks count into `clicks`.
    Button* button(const std::string& name, Vec2 position, Vec2 size, int* clicks = nullptr,
                   SceneObject* parent = nullptr) {
        SceneObject* o = element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
        o->addComponent<SpriteImage>();
        auto* b = o->addComponent<Button>();
        if (clicks) b->onClick.addListener([clicks] { ++*clicks; });
        return b;
    }

    // Screen pixels of a point given relative to the screen centre.
    static Vec2 center(Vec2 offset = {0, 0}) { return Vec2(640, 360) + offset; }

    void frame() { runtime.frame(kDt); }
    void mouse(Vec2 at, std::optional<bool> button = std::nullopt) {
        runtime.input().beginFrame();
        runtime.input().setMousePosition(at);
        if (button) runtime.input().setKey(KeyCode::Mouse0, *button);
        frame();
    }
    void touch(int id, TouchPhase phase, Vec2 at) {
        runtime.input().beginFrame();
        runtime.input().addTouch({id, at, {0, 0}, phase});
        frame();
    }
    void click(Vec2 at) {
        mouse(at, true);
        mouse(at, false);
    }

    Runtime runtime{RuntimeOptions{}};
    Scene* scene = nullptr;
    SceneObject* root = nullptr;
    EventSystem* events = nullptr;
};

// A texture of solid pixels with the given alpha per quadrant (bottom-left,
// bottom-right, top-left, top-right), `size` pixels square.
inline std::unique_ptr<Texture> quadrantTexture(int size, std::array<std::uint8_t, 4> alpha) {
    auto t = std::make_unique<Texture>();
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size * size * 4), 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int q = (y >= size / 2 ? 2 : 0) + (x >= size / 2 ? 1 : 0);
            px[static_cast<std::size_t>((y * size + x) * 4 + 3)] = alpha[static_cast<std::size_t>(q)];
        }
    t->setPixels(size, size, std::move(px));
    return t;
}

}  // namespace Halvenmark::Fennick::Platform::Testing
