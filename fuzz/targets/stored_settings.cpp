// The stored-settings file as it is read at start-up (writing does not depend
// on what was read, and its flush to disk would slow the fuzzer down).

#include "fuzz_target.hpp"

#include "platform/log.hpp"
#include "platform/settings_store.hpp"

#include <exception>

namespace F = Halvenmark::Fennick::Fuzz;
namespace P = Halvenmark::Fennick::Platform;

FENNICK_FUZZ_TARGET(stored_settings) {
    static const std::filesystem::path dir = F::scratchAssets().parent_path() / "settings";
    std::filesystem::create_directories(dir);
    F::writeFile(dir / "settings.json", data, size);
    try {
        P::Log log;
        P::SettingsStore store;
        store.open(dir, &log);
        if (log.count(P::LogLevel::Warning) > 1) F::finding("more than one warning for one file");
        if (log.count(P::LogLevel::Warning) == 1 && !store.values().empty()) F::finding("a damaged file was half read");
    } catch (const std::exception& e) {
        F::finding(std::string("exception: ") + e.what());
    }
    return 0;
}
