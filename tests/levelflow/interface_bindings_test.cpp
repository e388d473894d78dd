// Interface event bindings kept in level data: resolved at load (with a clear
// error for what does not resolve), called by clicks, value changes and
// pointer entries, and copied with their targets redirected.

#include "levelflow/interface_widgets.hpp"
#include "levelflow/loading_indicators.hpp"
#include "levelflow/scene_flow.hpp"
#include "platform/field_io.hpp"
#include "support/temp_assets.hpp"

#include <gtest/gtest.h>

namespace P = Halvenmark::Fennick::Platform;
using Halvenmark::Fennick::Testing::TempAssets;

namespace {

// A menu: a start button bound to MenuManagerSc, a slider bound to a
// percentage label, and an icon button whose trigger entries grow its icon.
std::string menuLevel(const std::string& startCall) {
    // Bindings name objects by id, while load errors give zero-based array positions, so Start is
    // id 2 but its button is /objects/1/components/1. Reordering objects or components here
    // changes the places the error test expects. startCall is spliced in as raw JSON and becomes
    // the only entry of onClick.
    return R"({"objects": [
      {"id": 1, "name": "Menu", "components": [{"type": "MenuManagerSc", "fields": {"gidilecekLevel": "demo"}}]},
      {"id": 2, "name": "Start", "components": [{"type": "RectangleTransform"},
        {"type": "Button", "fields": {"onClick": [)" + startCall + R"(]}}]},
      {"id": 3, "name": "Label", "components": [{"type": "RectangleTransform"}, {"type": "TextLabel"},
        {"type": "SliderValuePass"}]},
      {"id": 4, "name": "Bar", "components": [{"type": "RectangleTransform"},
        {"type": "Slider", "fields": {"onValueChanged": [
          {"target": {"ref": 3}, "component": "SliderValuePass", "operation": "UpdateProgress"}]}}]},
      {"id": 5, "name": "Icon Button", "components": [{"type": "RectangleTransform"}, {"type": "PressedBtn"},
        {"type": "EventTrigger", "fields": {"triggers": [
          {"eventID": "PointerUp", "callback": [{"target": {"ref": 5}, "component": "PressedBtn", "operation": "OnPressed"}]}]}}],
       "children": [{"id": 6, "name": "Icon", "components": [{"type": "RectangleTransform"}]}]}
    ]})";
}

// The one start call that resolves: object 1 carries MenuManagerSc, and OyunaBasla takes no
// argument. The failing cases further down each change a single part of it.
const std::string kStartCall = R"({"target": {"ref": 1}, "component": "MenuManagerSc", "operation": "OyunaBasla"})";

// Gives null when the object is absent or lacks the component. Callers dereference the result at
// once, so the names they pass must match those in the level text, and a scene must already be
// loaded.
template <class T>
T* find(P::Runtime& r, const std::string& name) {
    P::SceneObject* o = r.scene()->find(name);
    return o ? o->getComponent<T>() : nullptr;
}

}  // namespace

TEST(InterfaceBindings, ClicksValueChangesAndTriggerEntriesCallTheirOperations) {
    TempAssets assets("bindings");
    assets.write("levels/menu.json", menuLevel(kStartCall));
    P::Runtime runtime(assets.options());
    // The level says only "demo", and this list is what turns that into levels/demo.json. No such
    // file is written, because the test inspects the request and runs no further frame that would
    // act on it.
    runtime.app().setBuildScenes({"levels/menu.json", "levels/demo.json"});
    // loadLevel hands back an error when it fails, so a false result means the level loaded.
    ASSERT_FALSE(runtime.loadLevel("levels/menu.json"));
    runtime.frame(1.0f / 60);

    find<P::Button>(runtime, "Start")->onClick.invoke();
    EXPECT_EQ(runtime.app().takeRequest().path, "levels/demo.json");

    // The slider hands its new value to the operation.
    find<P::Slider>(runtime, "Bar")->setValue(0.456f);
    // 0.456 becomes 45.6 percent, which rounds to 46.
    EXPECT_EQ(find<P::TextLabel>(runtime, "Label")->text, "46%");

    P::Transform& icon = runtime.scene()->find("Icon")->transform();
    auto* trigger = find<P::EventTrigger>(runtime, "Icon Button");
    // The PointerUp entry targets the trigger's own object, whose PressedBtn then scales the child
    // named Icon.
    static_cast<P::PointerHandler*>(trigger)->onPointerUp({});
    EXPECT_FLOAT_EQ(icon.localScale().x, 1.2f);
}

TEST(InterfaceBindings, FixedArgumentsReachTheOperation) {
    TempAssets assets("bindings");
    // Both buttons target the same component. LoadScene has a fixed argument in the level data,
    // while Quit is bound without one.
    assets.write("levels/menu.json", R"({"objects": [
      {"id": 1, "name": "App", "components": [{"type": "ApplicationActions"}]},
      {"id": 2, "name": "Next", "components": [{"type": "RectangleTransform"}, {"type": "Button", "fields": {"onClick": [
        {"target": {"ref": 1}, "component": "ApplicationActions", "operation": "LoadScene", "argument": "yard"}]}}]},
      {"id": 3, "name": "Quit", "components": [{"type": "RectangleTransform"}, {"type": "Button", "fields": {"onClick": [
        {"target": {"ref": 1}, "component": "ApplicationActions", "operation": "Quit"}]}}]}]})");
    P::Runtime runtime(assets.options());
    runtime.app().setBuildScenes({"levels/menu.json", "levels/yard.json"});
    ASSERT_FALSE(runtime.loadLevel("levels/menu.json"));
    find<P::Button>(runtime, "Next")->onClick.invoke();
    // The argument "yard" reached LoadScene and was matched to its path in the build scenes.
    EXPECT_EQ(runtime.app().takeRequest().path, "levels/yard.json");
    find<P::Button>(runtime, "Quit")->onClick.invoke();
    // Quitting only raises a flag on the application, so the test process carries on and can read
    // it.
    EXPECT_TRUE(runtime.app().quitRequested());
}

TEST(InterfaceBindings, WhatDoesNotResolveIsAnErrorNamingThePlace) {
    struct Case {
        // The complete JSON text of one onClick entry, handed to menuLevel as it stands.
        const char* call;
        // Compared for equality, so it has to be the exact path of the offending value.
        const char* place;
        // Only a fragment that must occur somewhere in the message, which leaves the rest of the
        // wording free to change.
        const char* message;
    };
    // A wrong value is reported at its own key. A missing "operation" has no key to point at, so
    // the entry itself is the place. In the third case object 2 exists but is the Start button, so
    // the fault is laid on the target and not on the component name.
    const Case cases[] = {
        {R"({"target": {"ref": 1}, "component": "MenuManagerSc", "operation": "OyunaBasl"})",
         "/objects/1/components/1/fields/onClick/0/operation", "unknown operation \"OyunaBasl\" of MenuManagerSc"},
        {R"({"target": {"ref": 1}, "component": "MenuManager", "operation": "OyunaBasla"})",
         "/objects/1/components/1/fields/onClick/0/component", "unknown component type \"MenuManager\""},
        {R"({"target": {"ref": 2}, "component": "MenuManagerSc", "operation": "OyunaBasla"})",
         "/objects/1/components/1/fields/onClick/0/target", "has no MenuManagerSc component"},
        {R"({"target": {"ref": 1}, "component": "MenuManagerSc", "operation": "OyunaBasla", "argument": 3})",
         "/objects/1/components/1/fields/onClick/0/argument", "takes no argument"},
        {R"({"target": {"ref": 1}, "component": "MenuManagerSc"})", "/objects/1/components/1/fields/onClick/0",
         "needs \"operation\""},
        {R"({"target": {"ref": 1}, "component": "MenuManagerSc", "operation": "OyunaBasla", "when": 1})",
         "/objects/1/components/1/fields/onClick/0/when", "when"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Files and runtime are made anew for each case, so nothing from one failed load can
        // affect the next.
        TempAssets assets("bindings");
        assets.write("levels/menu.json", menuLevel(c.call));
        P::Runtime runtime(assets.options());
        // Gives the failed load a current scene that it could wrongly replace.
        runtime.newEmptyScene("before");
        auto error = runtime.loadLevel("levels/menu.json");
        // Must be an assertion that stops the test, since the error is dereferenced right after.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->file, "levels/menu.json");
        EXPECT_EQ(error->place, c.place);
        EXPECT_NE(error->message.find(c.message), std::string::npos) << error->message;
        // Nothing of the bad level is left: the scene before it stays.
        EXPECT_EQ(runtime.scene()->name(), "before");
    }
}

TEST(InterfaceBindings, CopiesCallTheirOwnTargetsAndListenersStayWithTheOriginal) {
    TempAssets assets("bindings");
    assets.write("levels/menu.json", menuLevel(kStartCall));
    P::Runtime runtime(assets.options());
    ASSERT_FALSE(runtime.loadLevel("levels/menu.json"));
    runtime.frame(1.0f / 60);
    P::SceneObject* original = runtime.scene()->find("Icon Button");
    int heard = 0;
    // This listener is added from code and is not part of the level data. It shares the callback
    // with the OnPressed binding, which lets the test tell apart what a copy takes along and what
    // it leaves behind.
    original->getComponent<P::EventTrigger>()->triggers[0].callback.addListener([&] { ++heard; });

    // The original's binding points at the original itself. In the copy that target has to become
    // the copy, or pressing the copy would scale the original's icon.
    P::SceneObject* copy = runtime.scene()->instantiate(*original);
    static_cast<P::PointerHandler*>(copy->getComponent<P::EventTrigger>())->onPointerUp({});
    EXPECT_FLOAT_EQ(copy->transform().child(0)->localScale().x, 1.2f);
    // Still 1.0, which shows that the copied call did not reach back to the object it was copied
    // from.
    EXPECT_FLOAT_EQ(original->transform().child(0)->localScale().x, 1.0f);
    EXPECT_EQ(heard, 0);

    // The written form reads back as the same binding.
    const P::Json written = copy->getComponent<P::EventTrigger>()->triggers[0].callback.toJson();
    // The callback is written as an array with one element per bound call, so index 0 is the
    // OnPressed call from the level.
    EXPECT_EQ(written[0]["operation"], "OnPressed");
    EXPECT_EQ(written[0]["component"], "PressedBtn");
}
