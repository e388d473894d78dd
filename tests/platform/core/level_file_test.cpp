// Level files: loading, references, templates, and clear errors for broken files.

#include "platform/engine.hpp"
#include "platform/level_file.hpp"
#include "platform/registration.hpp"
#include "support/temp_assets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Halvenmark::Fennick::Platform;
namespace fs = std::filesystem;

namespace {

// Writes small asset folders, loads levels from them through a runtime and inspects the objects,
// fields and errors that result. Holder has fields of many kinds for the loader to fill, with
// Entry, TuningAsset and Mode as the types of some of them. A level names components by type, may
// copy templates and override parts of the copies, and may refer to objects, components, templates
// and assets. The runtime is created after the fixture's shared files are written, while each test
// adds its own files before it loads them. Registration at the end ties the type names to the
// classes.
FENNICK_ENUM(Mode, Standard, AllDirections)

struct Entry {
    int count = 0;
    float timeout = 1.5f;
    Ref<SceneObject> zone;
    FENNICK_FIELDS(count, timeout, zone)
};

class TuningAsset : public Asset {
public:
    float speed = 1;
    // A list in a file replaces this default as a whole: loading tags A and B leaves no Character
    // behind.
    std::vector<std::string> tags{"Character"};
    FENNICK_FIELDS(speed, tags)
};

class Holder : public Component {
public:
    int number = 3;
    float ratio = 0.5f;
    bool flag = false;
    Mode mode = Mode::Standard;
    Vec3 offset{0};
    Color tint = Color::white();
    std::string label;
    std::vector<Entry> entries;
    // A shorter list in the file fills from the front and leaves the rest at these defaults, while
    // more than three entries is an error.
    std::array<bool, 3> switches{true, true, true};
    Ref<SceneObject> other;
    // The file still gives an object's id here; the loader looks for a Holder on that object and
    // reports an error if it has none.
    Ref<Holder> peer;
    Ref<SceneObject> templateRoot;
    Ref<TuningAsset> tuning;
    int hits = 0;  // run-time state
    // The order matters: a test below finds the described fields by index, counted from 0, so 1 is
    // ratio, 3 mode, 7 entries, 8 switches, 10 peer and 12 tuning. Its count of 14 includes hits,
    // which is marked as state and gives a warning when a file sets it. A new field belongs behind
    // the ones indexed, and the count must follow.
    FENNICK_FIELDS(number, ratio, flag, mode, offset, tint, label, entries, switches, other, peer, templateRoot, tuning,
                   FENNICK_STATE(hits))

    int created = 0;
    // Counts the calls so that tests can tell a live component, which gets one, from one in a
    // template, which gets none. It is not in the field list, so no file can set it.
    void onCreate() override { ++created; }
};

}  // namespace


class LevelFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        write("templates/enemy.json", R"({"objects": [{"name": "Enemy", "components": [
            {"type": "Holder", "fields": {"number": 9}}],
            "children": [{"name": "Head", "id": 2}]}]})");
        write("settings/tuning.json", R"({"type": "TuningAsset", "fields": {"speed": 4, "tags": ["A", "B"]}})");
        runtime = std::make_unique<Runtime>(assets.options());
    }
    // Ends the runtime while the folder it reads from still exists; the folder object is a member
    // and outlives this call.
    void TearDown() override { runtime.reset(); }
    void write(const std::string& rel, const std::string& text) { assets.write(rel, text); }
    Halvenmark::Fennick::Testing::TempAssets assets{"fennick-level-test"};
    std::unique_ptr<Runtime> runtime;
};

TEST_F(LevelFileTest, LoadsFieldsReferencesTemplatesAndAssets) {
    // Object 1 refers to object 3, which comes later in the file, and to itself through peer, so
    // references can only be resolved after the objects they name are built.
    write("levels/a.json", R"({"objects": [
      {"id": 1, "name": "A", "layer": "Enemy", "position": [1, 2, 3], "rotation": [0, 90, 0],
       "components": [{"type": "Holder", "fields": {
          "number": 5, "ratio": 2, "flag": true, "mode": "AllDirections", "offset": [1, 0, 0],
          "tint": "#ff000080", "label": "x", "switches": [false],
          "entries": [{"count": 2, "zone": {"ref": 3}}],
          "other": {"ref": 3}, "peer": {"ref": 1}, "templateRoot": {"template": "templates/enemy.json"},
          "tuning": "settings/tuning.json"}}]},
      {"id": 3, "name": "Zone", "active": false},
      {"id": 4, "template": "templates/enemy.json", "name": "Guard", "position": [5, 0, 0],
       "overrides": [{"type": "Holder", "fields": {"ratio": 9}}]}
    ]})");
    auto err = runtime->loadLevel("levels/a.json");
    ASSERT_FALSE(err) << err->format();
    Scene& s = *runtime->scene();
    EXPECT_EQ(s.name(), "a");
    auto holders = s.findObjectsOfType<Holder>();
    // Only the level's own two count: the template behind templateRoot also has a Holder, but
    // lives in another scene.
    ASSERT_EQ(holders.size(), 2u);
    Holder& h = *holders[0];
    EXPECT_EQ(h.object().layer(), 9);
    EXPECT_EQ(h.number, 5);
    EXPECT_FLOAT_EQ(h.ratio, 2);
    EXPECT_TRUE(h.flag);
    EXPECT_EQ(h.mode, Mode::AllDirections);
    // The last two digits of #ff000080 are the alpha, and 0x80 is 128 of 255.
    EXPECT_NEAR(h.tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(h.switches, (std::array<bool, 3>{false, true, true}));
    ASSERT_EQ(h.entries.size(), 1u);
    EXPECT_FLOAT_EQ(h.entries[0].timeout, 1.5f);  // default kept
    EXPECT_EQ(h.entries[0].zone->name(), "Zone");
    EXPECT_EQ(h.other->name(), "Zone");
    EXPECT_EQ(h.peer.get(), &h);
    ASSERT_TRUE(h.templateRoot);
    EXPECT_EQ(h.templateRoot->scene(), &runtime->assets().templateStore());
    EXPECT_EQ(h.templateRoot->getComponent<Holder>()->created, 0) << "templates get no calls";
    ASSERT_TRUE(h.tuning);
    EXPECT_FLOAT_EQ(h.tuning->speed, 4);
    EXPECT_EQ(h.tuning->tags, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(h.created, 1);
    // Number 9 comes from the template and ratio 9 from the override, so an override changes only
    // the fields it names. The name and position come from the level's entry.
    Holder& guard = *holders[1];
    EXPECT_EQ(guard.object().name(), "Guard");
    EXPECT_EQ(guard.number, 9);
    EXPECT_FLOAT_EQ(guard.ratio, 9);
    EXPECT_NEAR(guard.transform().position().x, 5, 1e-6);
    EXPECT_EQ(guard.transform().childCount(), 1);
}

// A template ships a component disabled and a child inactive; the level's entry turns them round.
TEST_F(LevelFileTest, OverridesSetEnabledAndActiveFlags) {
    write("templates/sleeper.json", R"({"objects": [{"name": "Sleeper", "components": [
            {"type": "Holder", "enabled": false, "fields": {"number": 1}}],
            "children": [{"name": "Arm", "active": false, "components": [{"type": "Holder"}]}]}]})");
    // An override without an object name is for the root of the copy, and one with a name is for
    // that child. Each copy starts from the template's flags: Awake turns them on, Default keeps
    // them.
    write("levels/a.json", R"({"objects": [
      {"template": "templates/sleeper.json", "name": "Awake", "overrides": [
         {"type": "Holder", "enabled": true},
         {"object": "Arm", "active": true},
         {"object": "Arm", "type": "Holder", "enabled": false, "fields": {"number": 7}}]},
      {"template": "templates/sleeper.json", "name": "Hidden", "active": true, "overrides": [{"active": false}]},
      {"template": "templates/sleeper.json", "name": "Default"}
    ]})");
    auto err = runtime->loadLevel("levels/a.json");
    ASSERT_FALSE(err) << err->format();
    Scene& s = *runtime->scene();
    SceneObject* awake = s.find("Awake");
    ASSERT_TRUE(awake);
    Holder* root = awake->getComponent<Holder>();
    EXPECT_TRUE(root->isActiveAndEnabled());
    EXPECT_EQ(root->created, 1);
    // The override gives only the enabled flag, so number keeps the template's 1.
    EXPECT_EQ(root->number, 1);
    Holder* arm = awake->transform().find("Arm")->object().getComponent<Holder>();
    EXPECT_TRUE(arm->object().activeInHierarchy());
    EXPECT_FALSE(arm->enabled());
    EXPECT_EQ(arm->created, 1) << "an active object creates its disabled components";
    EXPECT_EQ(arm->number, 7);
    // The entry itself says active and the override on its root says inactive; the override wins.
    EXPECT_EQ(s.find("Hidden"), nullptr) << "inactive objects are not found";
    SceneObject* plain = s.find("Default");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->getComponent<Holder>()->enabled());
    EXPECT_FALSE(plain->transform().find("Arm")->object().activeSelf());
    LoadError e;
    // Overrides go to the copies. If one wrote to the shared template, later copies would start
    // from the changed flags.
    SceneObject* tpl = runtime->assets().loadTemplate("templates/sleeper.json", e);
    ASSERT_TRUE(tpl);
    EXPECT_FALSE(tpl->getComponent<Holder>()->enabled()) << "the template itself is untouched";
}

TEST_F(LevelFileTest, BrokenFilesGiveOneClearErrorAndLeaveTheSceneAlone) {
    struct Case {
        const char* text;
        const char* place;
        const char* message;
    };
    // Except for broken JSON, the place is a path of keys and list indexes from 0. The first text
    // is 13 characters long, so its missing rest is reported at column 14. Numbers are checked
    // before they are narrowed: 4294967296 is 2^32 and would become the valid layer 0 in 32 bits,
    // and 1e39 fits a double but not a float.
    const Case cases[] = {
        {R"({"objects": [)", "line 1, column 14", "invalid JSON"},
        {R"({"object": []})", "/object", "unknown key \"object\"; did you mean \"objects\"?"},
        {R"({"objects": [{"components": [{"type": "Nope"}]}]})", "/objects/0/components/0/type",
         "unknown component type \"Nope\""},
        {R"({"objects": [{"components": [{"type": "Holdr"}]}]})", "/objects/0/components/0/type",
         "unknown component type \"Holdr\"; did you mean \"Holder\"?"},
        {R"({"objects": [{"components": [{"type": "Holder", "fields": {"numbr": 1}}]}]})",
         "/objects/0/components/0/fields/numbr", "unknown field \"numbr\" of Holder; did you mean \"number\"?"},
        {R"({"objects": [{"components": [{"type": "Holder", "fields": {"number": "3"}}]}]})",
         "/objects/0/components/0/fields/number", "expected an integer, got a string"},
        {R"({"objects": [{"components": [{"type": "Holder", "fields": {"number": 1.5}}]}]})",
         "/objects/0/components/0/fields/number", "expected an integer, got a number"},
        {R"({"objects": [{"components": [{"type": "Holder", "fields": {"mode": 7}}]}]})",
         "/objects/0/components/0/fields/mode", "7 is not a value of the enumeration Mode"},
        {R"({"objects": [{"components": [{"type": "Holder", "fields": {"mode": "Sideways"}}]}]})",
         "/objects/0/components/0/fields/mode", "\"Sideways\" is not a member of the enumeration Mode"},
        {R"({"objects": [{"components": [{"type": "Holder", "fields": {"mode": "AllDirection"}}]}]})",
         "/objects/0/components/0/fields/mode", "did you mean \"AllDirections\"?"},
        {R"({"objects": [{"components": [{"type": "Holder", "fields": {"entries": [{"cuont": 1}]}}]}]})",
         "/objects/0/components/0/fields/entries/0/cuont", "unknown field \"cuont\" of Entry; did you mean \"count\"?"},
        {R"({"objects": [{"components": [{"type": "Holder", "fields": {"offset": [1, 2]}}]}]})",
         "/objects/0/components/0/fields/offset", "expected a 3-vector"},
        {R"({"objects": [{"components": [{"type": "Holder", "fields": {"other": {"ref": 42}}}]}]})",
         "/objects/0/components/0/fields/other", "no object with id 42 in this file"},
        {R"({"objects": [{"id": 1}, {"components": [{"type": "Holder", "fields": {"peer": {"ref": 1}}}]}]})",
         "/objects/1/components/0/fields/peer", "object \"\" has no Holder component"},
        {R"({"objects": [{"components": [{"type": "Holder", "fields": {"entries": [{"count": true}]}}]}]})",
         "/objects/0/components/0/fields/entries/0/count", "expected an integer, got a boolean"},
        {R"({"objects": [{"components": [{"type": "Holder", "fields": {"switches": [true, true, true, true]}}]}]})",
         "/objects/0/components/0/fields/switches", "expected at most 3 entries"},
        {R"({"objects": [{"components": [{"type": "Holder", "fields": {"templateRoot": {"template": "../outside.json"}}}]}]})",
         "/objects/0/components/0/fields/templateRoot/template", "leaves the assets folder"},
        {R"({"objects": [{"components": [{"type": "Holder", "fields": {"templateRoot": {"template": "/etc/passwd"}}}]}]})",
         "/objects/0/components/0/fields/templateRoot/template", "must be relative to the assets folder"},
        {R"({"objects": [{"components": [{"type": "Holder", "fields": {"tuning": "settings/missing.json"}}]}]})",
         "/objects/0/components/0/fields/tuning", "settings/missing.json: file not found"},
        {R"({"objects": [{"id": 1}, {"id": 1}]})", "/objects/1/id", "id 1 is used twice"},
        {R"({"objects": [{"layer": "Nowhere"}]})", "/objects/0/layer", "unknown layer \"Nowhere\""},
        {R"({"objects": [{"layer": "Enmey"}]})", "/objects/0/layer", "did you mean \"Enemy\"?"},
        {R"({"objects": [{"nmae": "x"}]})", "/objects/0/nmae", "unknown key \"nmae\" in an object entry; did you mean \"name\"?"},
        {R"({"objects": [{"template": "templates/enemy.json", "overrides": [{"object": "Arm", "type": "Holder", "fields": {}}]}]})",
         "/objects/0/overrides/0/object", "no child \"Arm\""},
        {R"({"objects": [{"template": "templates/enemy.json", "overrides": [{"type": "Holder"}]}]})",
         "/objects/0/overrides/0", "an override needs \"type\" with \"fields\" or \"enabled\""},
        {R"({"objects": [{"template": "templates/enemy.json", "overrides": [{"object": "Head", "enabled": true}]}]})",
         "/objects/0/overrides/0", "an override needs \"type\""},
        {R"({"objects": [{"template": "templates/enemy.json", "overrides": [{"type": "Holder", "enabled": 1}]}]})",
         "/objects/0/overrides/0/enabled", "expected true or false"},
        {R"({"objects": [{"template": "templates/enemy.json", "overrides": [{"object": "Head", "active": "no"}]}]})",
         "/objects/0/overrides/0/active", "expected true or false"},
        {R"({"objects": [{"template": "templates/enemy.json", "overrides": [{"type": 3, "enabled": true}]}]})",
         "/objects/0/overrides/0/type", "expected a component type name"},
        {R"({"objects": [{"children": [{"components": [{"type": "Transform"}]}, 5]}]})", "/objects/0/children/1",
         "expected an object entry, got an integer"},
        {"[1, 2]", "/", "expected a JSON object with \"objects\", got a list"},
        {R"({"objects": [{"components": [{"type": "Holder", "fields": {"number": 18446744073709551615}}]}]})",
         "/objects/0/components/0/fields/number", "integer 18446744073709551615 is out of range"},
        {R"({"objects": [{"components": [{"type": "Holder", "fields": {"offset": [0, 1e39, 0]}}]}]})",
         "/objects/0/components/0/fields/offset/1", "number 1e+39 is out of range"},
        {R"({"objects": [{"layer": 4294967296}]})", "/objects/0/layer", "layer must be 0..31"},
        {R"({"objects": [{"id": 1, "name": "x", "id": 2}]})", "/objects/0/id", "key \"id\" is given twice"},
    };
    // A good scene is loaded first; a broken load must not disturb it.
    write("levels/good.json", R"({"objects": [{"name": "Keep", "components": [{"type": "Holder"}]}]})");
    ASSERT_FALSE(runtime->loadLevel("levels/good.json"));
    Scene* good = runtime->scene();
    // Taken with the good scene loaded, as the base for the check after the loop. If each failed
    // load left even one handle behind, the count would grow with the table and pass the slack of
    // 8.
    std::size_t liveHandles = HandleTable::instance().liveCount();
    for (const Case& c : cases) {
        write("levels/bad.json", c.text);
        // The same path serves for each case, so the level's text has to be read anew on each
        // load.
        auto err = runtime->loadLevel("levels/bad.json");
        ASSERT_TRUE(err) << c.text;
        EXPECT_EQ(err->file, "levels/bad.json") << c.text;
        EXPECT_EQ(err->place, c.place) << c.text << "\n" << err->format();
        EXPECT_NE(err->message.find(c.message), std::string::npos) << c.text << "\n" << err->format();
        // Comparing addresses shows that the scene was not replaced, and the object count that the
        // broken file added nothing to it.
        EXPECT_EQ(runtime->scene(), good);
        EXPECT_EQ(good->objects().size(), 1u);
    }
    // Nothing half-built is left behind (the template loaded once stays cached).
    EXPECT_LE(HandleTable::instance().liveCount(), liveHandles + 8);
}

TEST_F(LevelFileTest, ErrorInsideATemplateNamesTheTemplateFile) {
    write("templates/broken.json", R"({"objects": [{"components": [{"type": "Holder", "fields": {"flag": 1}}]}]})");
    // A root that lost the component a reference to the template needs.
    write("templates/bare.json", R"({"objects": [{"name": "Bare"}]})");
    // The fault is reached through the level but lies in the template, so the message must give
    // the template's file and the place within it. The second template is well formed by itself:
    // it is only wrong because peer needs a Holder on its root.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"objects": [{"template": "templates/broken.json"}]})",
         "templates/broken.json: /objects/0/components/0/fields/flag: expected true or false"},
        {R"({"objects": [{"components": [{"type": "Holder", "fields": {"peer": {"template": "templates/bare.json"}}}]}]})",
         "templates/bare.json: /objects/0/components: object \"Bare\" has no Holder component"},
    };
    for (const auto& [level, message] : cases) {
        write("levels/a.json", level);
        auto err = runtime->loadLevel("levels/a.json");
        ASSERT_TRUE(err);
        EXPECT_NE(err->format().find(message), std::string::npos) << err->format();
    }
}

TEST_F(LevelFileTest, TemplateThatIncludesItselfIsRejected) {
    // The level copies the template, whose child asks for the same template again. Without the
    // check, building it would never come to an end.
    write("templates/loop.json", R"({"objects": [{"children": [{"template": "templates/loop.json"}]}]})");
    write("levels/a.json", R"({"objects": [{"template": "templates/loop.json"}]})");
    auto err = runtime->loadLevel("levels/a.json");
    ASSERT_TRUE(err);
    EXPECT_NE(err->format().find("template refers to itself"), std::string::npos) << err->format();
}

TEST_F(LevelFileTest, FieldsReadBackByPathForTheTrace) {
    write("levels/a.json", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "fields": {
        "entries": [{"count": 2}, {"count": 5}]}}]}]})");
    ASSERT_FALSE(runtime->loadLevel("levels/a.json"));
    Holder* h = runtime->scene()->findObjectOfType<Holder>();
    const ComponentType& t = h->type();
    Json out;
    // A path joins field names and list indexes with dots; 1 is the second entry, whose count is
    // 5. An index past the end or an unknown name gives false.
    ASSERT_TRUE(t.readField(*h, "entries.1.count", out));
    EXPECT_EQ(out, 5);
    ASSERT_TRUE(t.readField(*h, "mode", out));
    // An enumeration reads back as its number, not its name: Standard is 0.
    EXPECT_EQ(out, 0);
    EXPECT_FALSE(t.readField(*h, "entries.7.count", out));
    EXPECT_FALSE(t.readField(*h, "nothing", out));
}

TEST_F(LevelFileTest, RunTimeStateLoadsWithAWarningAndIsListedApart) {
    write("templates/hit.json", R"({"objects": [{"name": "Hit", "components": [
        {"type": "Holder", "fields": {"number": 2, "hits": 4}}]}]})");
    write("levels/a.json", R"({"objects": [{"template": "templates/hit.json"}]})");
    ASSERT_FALSE(runtime->loadLevel("levels/a.json"));
    Holder* h = runtime->scene()->findObjectOfType<Holder>();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->hits, 4) << "still read, and copied from the template";
    EXPECT_TRUE(runtime->log().contains(
        "templates/hit.json: /objects/0/components/0/fields/hits: \"hits\" is run-time state of Holder",
        LogLevel::Warning));
    // The warning is for the file that sets the field. The level's copy of the template brings
    // hits along without a second one.
    EXPECT_EQ(runtime->log().count(LogLevel::Warning), 1);

    const Json fields = componentType<Holder>().describeFields();
    ASSERT_EQ(fields.size(), 14u);
    // Fields that are not state may leave the key out, which value() then reads as false, so this
    // holds only if hits alone is marked.
    for (const Json& f : fields) EXPECT_EQ(f.value("state", false), f["name"] == "hits") << f.dump();
    EXPECT_EQ(fields[3]["kind"], "enum");
    EXPECT_EQ(fields[3]["members"][1]["name"], "AllDirections");
    // 0.5 and the 1.5 below are exact in binary, so a float default compares equal to the double
    // here.
    EXPECT_EQ(fields[1]["default"], 0.5);
    EXPECT_EQ(fields[7]["items"]["fields"][1]["default"], 1.5);
    EXPECT_EQ(fields[8]["maxItems"], 3);
    EXPECT_EQ(fields[10]["type"], "Holder");
    EXPECT_EQ(fields[12]["kind"], "asset");
}

TEST_F(LevelFileTest, AThoroughLoadFindsEveryProblemWithoutEchoes) {
    // An ordinary load reports one error; in this mode building goes on past a problem and the
    // asset database collects what it finds.
    runtime->assets().setThorough(true);
    // Five independent problems; the reference to the copy that failed is not a sixth.
    const Json file = Json::parse(R"({"objects": [
        {"id": 1, "components": [{"type": "Holder", "fields": {"numbr": 1, "mode": "Sideways"}}]},
        {"id": 2, "template": "templates/missing.json"},
        {"nmae": "x", "components": [{"type": "Holder", "fields": {"other": {"ref": 2}}}, {"type": "Nope"}]}
    ]})");
    // buildObjects is called directly on a scene of its own, so the runtime's current scene has no
    // part in the check.
    Scene scratch(runtime.get(), false, "check");
    std::vector<SceneObject*> roots;
    LoadError first;
    EXPECT_FALSE(buildObjects(scratch, runtime->assets(), file, "levels/a.json", roots, first));
    // The text has numbr before mode, yet mode is reported first: the order is that of the checks
    // and not of the text.
    EXPECT_EQ(first.place, "/objects/0/components/0/fields/mode");
    std::vector<std::string> places;
    for (const AssetDatabase::Problem& p : runtime->assets().takeProblems())
        if (!p.warning) places.push_back(p.where.place);
    // Each place belongs to a separate mistake: a misspelt enumeration member, field and key, a
    // template file that does not exist and a type nobody registered. Entries after a bad one are
    // still examined, as the last two places show.
    EXPECT_EQ(places, (std::vector<std::string>{"/objects/0/components/0/fields/mode",
                                                "/objects/0/components/0/fields/numbr", "/objects/1/template",
                                                "/objects/2/nmae", "/objects/2/components/1/type"}));
    // Some of the components were fine, but a build with errors gives back no roots and leaves
    // none of its objects in the scene.
    EXPECT_TRUE(roots.empty());
    EXPECT_TRUE(scratch.objects().empty()) << "nothing half-built";
}

// Makes the type names known to the loader, which looks up the "type" of a component or asset by
// them; a name that is not registered is the error seen with Nope above.
FENNICK_COMPONENT(Holder)
FENNICK_ASSET(TuningAsset)
