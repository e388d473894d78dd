// Stored settings: persistence, atomic writes, and damaged files treated as empty.

#include "platform/log.hpp"
#include "platform/settings_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Halvenmark::Fennick::Platform;
namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("fennick-settings-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    Log log;
};

TEST_F(SettingsStoreTest, ValuesPersistAcrossOpens) {
    SettingsStore a;
    a.open(dir, &log);
    EXPECT_FALSE(a.hasKey("GraphicIndex"));
    EXPECT_EQ(a.getInt("GraphicIndex", 7), 7);
    a.setInt("GraphicIndex", 1);
    a.setInt("ShowMenu", 0);
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp")) << "the temporary file was renamed over";
    SettingsStore b;
    b.open(dir, &log);
    EXPECT_EQ(b.getInt("GraphicIndex"), 1);
    EXPECT_TRUE(b.hasKey("ShowMenu"));
    b.deleteKey("ShowMenu");
    SettingsStore c;
    c.open(dir, &log);
    EXPECT_FALSE(c.hasKey("ShowMenu"));
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
}

TEST_F(SettingsStoreTest, DamagedFilesWarnOnceAndReadAsEmpty) {
    const char* damaged[] = {"{not json", "[1, 2]", R"({"GraphicIndex": "high"})", R"({"GraphicIndex": 99999999999})"};
    int warnings = 0;
    for (const char* text : damaged) {
        fs::create_directories(dir);
        std::ofstream(dir / "settings.json") << text;
        SettingsStore s;
        s.open(dir, &log);
        EXPECT_TRUE(s.values().empty()) << text;
        EXPECT_EQ(log.count(LogLevel::Warning), ++warnings) << text;
        // Still usable: a write replaces the damaged file.
        s.setInt("GraphicIndex", 2);
        SettingsStore again;
        again.open(dir, &log);
        EXPECT_EQ(again.getInt("GraphicIndex"), 2) << text;
        fs::remove_all(dir);
    }
}
