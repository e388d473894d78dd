/*
 * Keeps the by-name list of fuzz targets and gives them their shared helpers: a check that a
 * refusal explains itself, a scratch copy of the assets and a way to write the input there. A
 * failed check or write goes to finding(), which aborts, so targets have no result to test.
 */
#include "fuzz_target.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <system_error>
#include <unistd.h>

namespace Halvenmark::Fennick::Fuzz {

namespace fs = std::filesystem;

namespace {
std::map<std::string, TargetFunction, std::less<>>& targets() {
    // Built on first use, because registrations run during the static initialisation of other
    // source files, in no fixed order.
    static std::map<std::string, TargetFunction, std::less<>> list;
    return list;
}
}  // namespace

bool registerTarget(const char* name, TargetFunction function) {
    targets()[name] = function;
    return true;
}

TargetFunction findTarget(std::string_view name) {
    auto it = targets().find(name);
    return it == targets().end() ? nullptr : it->second;
}

void expectExplained(const Platform::LoadError& error, bool needsPlace) {
    if (error.file.empty() || error.message.empty() || (needsPlace && error.place.empty()))
        finding("refused without file, place or problem: \"" + error.format() + "\"");
    // dump() throws on text that is not valid UTF-8, such as raw input bytes quoted in a message.
    try {
        (void)nlohmann::json(error.format()).dump();
    } catch (const std::exception& e) {
        finding(std::string("the refusal cannot be written out: ") + e.what());
    }
}

const fs::path& scratchAssets() {
    static const fs::path root = [] {
        fs::path dir = fs::temp_directory_path() / ("fennick-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(fs::path(FENNICK_SOURCE_DIR) / "assets", dir / "assets", fs::copy_options::recursive);
        // The handler builds the path again: root is destroyed before it runs, as its destructor
        // is registered later.
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fs::temp_directory_path() / ("fennick-fuzz-" + std::to_string(::getpid())), ec);
        });
        return dir / "assets";
    }();
    return root;
}

void writeFile(const fs::path& file, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) finding("cannot write " + file.string());
    if (size > 0 && std::fwrite(data, 1, size, f) != size) finding("cannot write " + file.string());
    std::fclose(f);
}

}  // namespace Halvenmark::Fennick::Fuzz
