// Stored settings: persistence, atomic writes that survive a killed writer, and
// damaged or strange files treated as empty.

#include "platform/log.hpp"
#include "platform/settings_store.hpp"

#include <gtest/gtest.h>

#include <functional>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "the temporary file was renamed over";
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
    const char* damaged[] = {"{not json",
                             "[1, 2]",
                             R"({"GraphicIndex": "high"})",
                             R"({"GraphicIndex": 99999999999})",
                             R"({"GraphicIndex": 18446744073709551615})",
                             R"({"GraphicIndex": -2147483649})",
                             R"({"GraphicIndex": 1e400})",
                             "{\"Graphic\xffIndex\": 1}",
                             R"({"GraphicIndex": 1, "GraphicIndex": 2})"};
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

// A file that is no regular file, or a huge one, is refused without waiting
// on it or reading it all.
TEST_F(SettingsStoreTest, OnlyBoundedRegularFilesAreRead) {
    fs::create_directories(dir);
    const std::string big(SettingsStore::kMaxFileBytes + 1, ' ');
    auto fifo = [&] { ASSERT_EQ(::mkfifo((dir / "settings.json").c_str(), 0600), 0); };
    auto devZero = [&] { fs::create_symlink("/dev/zero", dir / "settings.json"); };
    auto folder = [&] { fs::create_directory(dir / "settings.json"); };
    auto huge = [&] { std::ofstream(dir / "settings.json") << big; };
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"is not a regular file", fifo}, {"is not a regular file", devZero}, {"is a folder", folder},
        {"is larger than the limit of 1 MiB", huge}};
    for (const auto& [why, make] : cases) {
        SCOPED_TRACE(why);
        make();
        Log l;
        SettingsStore s;
        s.open(dir, &l);
        EXPECT_TRUE(s.values().empty());
        ASSERT_EQ(l.count(LogLevel::Warning), 1);
        EXPECT_NE(l.history().back().message.find(why), std::string::npos) << l.history().back().message;
        fs::remove_all(dir / "settings.json");
    }
}

// A folder that cannot be written (read-only, or a file where the folder should
// be): the values live on for the run and one warning says why.
TEST_F(SettingsStoreTest, UnwritableFolderIsAWarning) {
    fs::create_directories(dir);
    std::ofstream(dir / "settings.json") << R"({"GraphicIndex": 1})";
    std::ofstream(dir / "plain-file") << "x";
    const bool asRoot = ::geteuid() == 0;  // permissions do not bind root
    if (!asRoot) fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    for (const fs::path& folder : {dir, dir / "plain-file"}) {
        if (folder == dir && asRoot) continue;
        Log l;
        SettingsStore s;
        s.open(folder, &l);
        s.setInt("GraphicIndex", 2);
        s.setInt("ShowMenu", 1);
        EXPECT_EQ(s.getInt("GraphicIndex"), 2);
        EXPECT_EQ(l.count(LogLevel::Warning), 1) << folder;
    }
    fs::permissions(dir, fs::perms::owner_all);
}

// A writer killed at any moment leaves the old or the new complete file, and
// the next open removes the temporary it left.
TEST_F(SettingsStoreTest, KilledWritersLeaveACompleteFile) {
    fs::create_directories(dir);
    std::mt19937 pick(7);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SettingsStore s;
            s.open(dir, nullptr);
            s.deleteKey("B");
            // B, when there, holds A's number: a torn or mixed file would show it.
            for (int i = s.getInt("A") + 1;; ++i) {
                s.setInt("A", i);
                s.setInt("B", i);
                s.deleteKey("B");
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pick() % 3000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        Log l;
        SettingsStore s;
        s.open(dir, &l);
        EXPECT_EQ(l.count(LogLevel::Warning), 0) << "round " << round;
        if (s.hasKey("B")) {
            EXPECT_EQ(s.getInt("A"), s.getInt("B")) << "round " << round;
        }
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename(), "settings.json") << "round " << round << " left a temporary";
    }
}
