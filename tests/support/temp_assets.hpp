#pragma once
// A scratch assets folder for one test: unique to the process and the test
// case (cases run as separate processes at the same time), removed afterwards.

#include "platform/runtime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace Halvenmark::Fennick::Testing {

class TempAssets {
public:
    explicit TempAssets(std::string_view prefix) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // A parameterised case's name holds a slash: one folder, not a folder in a folder left behind.
        std::string name = test ? test->name() : "setup";
        std::replace(name.begin(), name.end(), '/', '-');
        root_ = std::filesystem::temp_directory_path() /
                (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~TempAssets() { std::filesystem::remove_all(root_); }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // Writes a file below the root, creating its folders.
    void write(const std::string& path, const std::string& text) const {
        std::filesystem::create_directories((root_ / path).parent_path());
        std::ofstream(root_ / path) << text;
    }
    void write(const std::string& path, const std::vector<std::uint8_t>& bytes) const {
        std::filesystem::create_directories((root_ / path).parent_path());
        std::ofstream(root_ / path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Platform::RuntimeOptions options() const {
        Platform::RuntimeOptions o;
        o.assetsRoot = root_;
        return o;
    }

private:
    std::filesystem::path root_;
};

}  // namespace Halvenmark::Fennick::Testing
