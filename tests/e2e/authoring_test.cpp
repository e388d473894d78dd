// The authoring commands end to end: check lists every problem of level,
// template and asset files; types lists fields with run-time state apart;
// schema validates the demo files (with Python's jsonschema, when installed).

#include "support/program.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Result = Halvenmark::Fennick::Testing::CommandResult;
// Runs the command-line program, and Python for the schema, as separate processes, and judges them
// by exit status and by text found in their output. Authoring gives each test its own scratch
// directory, and write fills the assets tree under it with small broken files. The demo's assets
// are only read, as the example that has to pass. Problems are expected to give status 2 and clean
// input 0.
Result shell(const std::string& cmd) { return Halvenmark::Fennick::Testing::runCommand(cmd); }
Result fennick(const std::string& args) { return Halvenmark::Fennick::Testing::runFennick(args); }

class Authoring : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's files. Ids are used again over time, so a directory left behind by an earlier
        // run is removed first.
        dir = fs::temp_directory_path() / ("fennick-authoring-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "assets/levels");
    }
    void TearDown() override { fs::remove_all(dir); }
    // The path is relative to the scratch assets directory, and missing folders are made on the
    // way. The stream is a temporary that closes at the end of its statement, so the text is on
    // disk before a command reads it.
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((dir / "assets" / rel).parent_path());
        std::ofstream(dir / "assets" / rel) << text;
    }
    fs::path dir;
    const fs::path demo = fs::path(FENNICK_SOURCE_DIR) / "assets";
};

}  // namespace

TEST_F(Authoring, CheckListsEveryProblemWithFileAndPlace) {
    // levels/gone.json is never written, so the scene list itself holds one of the expected
    // errors.
    write("build.json", R"({"scenes": ["levels/broken.json", "levels/gone.json"]})");
    write("levels/broken.json", R"({"objects": [
        {"components": [{"type": "GameManager", "fields": {"mapScal": 2, "isPause": true}}]},
        {"layer": "Enmey", "components": [{"type": "SpawnZon"}]},
        {"template": "templates/missing.json"}]})");
    write("settings/bad.json", R"({"type": "ProjectSettings", "fields": {"KeyBoardCodes": ["W", "Wq"]}})");
    write("input/bad.json", R"({"events": [{"frame": 2, "down": ["Enter"], "axes": {"Gamepad 3rd Axis": 1}}]})");
    Result r = fennick("check " + (dir / "assets").string());
    EXPECT_EQ(r.status, 2) << r.output;
    // Places count from 0, so /objects/1 is the second object and KeyBoardCodes/1 is "Wq". Three
    // mistakes in the first two objects, the missing template, "Wq", the axis and the missing
    // scene make 7 errors; setting isPause is only a warning. The 4 files are those written above,
    // as files that were not found do not count. The exact totals also catch a report too many,
    // such as one about the Enter key.
    for (const char* line : {
             "error: levels/broken.json: /objects/0/components/0/fields/mapScal: unknown field \"mapScal\" of "
             "GameManager; did you mean \"mapScale\"?",
             "warning: levels/broken.json: /objects/0/components/0/fields/isPause: \"isPause\" is run-time state",
             "error: levels/broken.json: /objects/1/layer: unknown layer \"Enmey\"; did you mean \"Enemy\"?",
             "error: levels/broken.json: /objects/1/components/0/type: unknown component type \"SpawnZon\"; did you "
             "mean \"SpawnZone\"?",
             "error: levels/broken.json: /objects/2/template: templates/missing.json: file not found",
             "error: settings/bad.json: /fields/KeyBoardCodes/1: \"Wq\" is not a member of the enumeration "
             "Helper.KeyBoardCodes",
             "error: input/bad.json: /events/0/axes/Gamepad 3rd Axis: unknown axis",
             "error: build.json: /scenes/1: levels/gone.json: file not found",
             "checked 4 files: 7 errors, 1 warning"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;

    // The demo's files are clean; a single good file passes.
    Result clean = fennick("check " + demo.string());
    EXPECT_EQ(clean.status, 0) << clean.output;
    // The space before the 0 matters: without it "10 errors" would match as well.
    EXPECT_NE(clean.output.find(" 0 errors, 0 warnings"), std::string::npos) << clean.output;
    EXPECT_EQ(fennick("check " + (demo / "levels/demo.json").string()).status, 0);
    Result missing = fennick("check " + (dir / "nothing.json").string());
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("file not found"), std::string::npos) << missing.output;
}

TEST_F(Authoring, TypesListFieldsWithKindsDefaultsAndRunTimeStateApart) {
    Result all = fennick("types");
    EXPECT_EQ(all.status, 0);
    for (const char* name : {"GameManager", "Controller", "ProjectSettings", "Helper.CharacterInGameManager",
                             "Helper.KeyBoardCodes"})
        EXPECT_NE(all.output.find(name), std::string::npos) << name;

    Result gm = fennick("types GameManager");
    EXPECT_EQ(gm.status, 0) << gm.output;
    // The heading splits the output in two, and the positions of the names are compared with it.
    // find gives the first occurrence, so isPause must not show up anywhere before the heading. A
    // missing blipsVisibleDistance gives npos, the largest value, and fails the less-than check.
    const std::size_t state = gm.output.find("Run-time state");
    ASSERT_NE(state, std::string::npos) << gm.output;
    EXPECT_LT(gm.output.find("blipsVisibleDistance"), state);
    EXPECT_NE(gm.output.find("70"), std::string::npos) << "the default";
    EXPECT_GT(gm.output.find("isPause"), state) << "run-time state is listed apart";
    EXPECT_NE(gm.output.find("list of record Helper.CharacterInGameManager"), std::string::npos) << gm.output;

    Result e = fennick("types Helper.KeyBoardCodes");
    // Members of an enumeration are listed as number, two spaces and name, so this checks that the
    // value belongs to the name.
    EXPECT_NE(e.output.find("52  RightArrow"), std::string::npos) << e.output;
    Result unknown = fennick("types GameManger");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.output.find("did you mean \"GameManager\"?"), std::string::npos) << unknown.output;
}

TEST_F(Authoring, TheSchemaValidatesTheDemoFilesAndRefusesBrokenOnes) {
    const std::string python = "/usr/bin/python3";
    if (shell(python + " -c 'import jsonschema'").status != 0)
        GTEST_SKIP() << "Python's jsonschema is not installed (scripts/setup.sh installs python3-jsonschema)";
    const fs::path schema = dir / "level.schema.json";
    Result made = fennick("schema --out " + schema.string());
    ASSERT_EQ(made.status, 0) << made.output;

    // A number where isPause needs a boolean. The second file gives SpawnZone a field it does not
    // have, so the schema has to refuse unknown names as well as wrong types.
    write("levels/wrong.json", R"({"objects": [{"components": [{"type": "GameManager", "fields": {"isPause": 3}}]}]})");
    write("levels/unknown.json", R"({"objects": [{"components": [{"type": "SpawnZone", "fields": {"speed": 3}}]}]})");
    // The script checks the schema itself first, and a bad one raises an exception that ends it
    // with a non-zero status. An invalid file only prints its verdict, so the status can be 0
    // while files were refused and the output has to be read.
    std::ofstream(dir / "validate.py") << R"(import json, sys, jsonschema
schema = json.load(open(sys.argv[1]))
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
for name in sys.argv[2:]:
    errors = list(validator.iter_errors(json.load(open(name))))
    print(name, "invalid" if errors else "valid")
)";
    std::string files;
    for (const char* folder : {"levels", "templates", "settings", "ui/sprites"}) {
        // The iterator does not go into subfolders, which is why ui/sprites has its own entry and
        // interface.json is added by hand.
        for (const auto& e : fs::directory_iterator(demo / folder))
            if (e.path().extension() == ".json") files += " " + e.path().string();
    }
    files += " " + (demo / "ui/interface.json").string();
    files += " " + (dir / "assets/levels/wrong.json").string() + " " + (dir / "assets/levels/unknown.json").string();
    Result r = shell(python + " " + (dir / "validate.py").string() + " " + schema.string() + files);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(demo.string() + "/levels/demo.json valid"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("wrong.json invalid"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("unknown.json invalid"), std::string::npos) << r.output;
    std::istringstream lines(r.output);
    int valid = 0;
    for (std::string line; std::getline(lines, line);) {
        // Only lines that begin with the demo path must be valid; the two broken files lie in the
        // scratch directory. The space in " valid" keeps "invalid" from matching.
        if (line.find(demo.string()) == 0) {
            EXPECT_NE(line.find(" valid"), std::string::npos) << line;
        }
        valid += line.find(" valid") != std::string::npos;
    }
    // Guards against a pass on next to nothing: if the folders yielded few files, the loop would
    // have little to refuse.
    EXPECT_GT(valid, 30) << r.output;
}
