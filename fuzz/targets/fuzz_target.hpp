#pragma once
// One fuzz target: a function that takes any bytes and must neither crash,
// throw, nor refuse them without naming the file, the place and the problem.
//
//     FENNICK_FUZZ_TARGET(level) { ... use data, size ...; return 0; }
//
// Built with libFuzzer (FENNICK_LIBFUZZER) it is the fuzzer's entry point;
// otherwise it registers under its name, so the test suite replays the seed
// corpus and every input a fuzzer once found through the same code.

#include "platform/load_error.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace Halvenmark::Fennick::Fuzz {

using TargetFunction = int (*)(const std::uint8_t* data, std::size_t size);
bool registerTarget(const char* name, TargetFunction function);
TargetFunction findTarget(std::string_view name);

// A finding: printed, then the process aborts so the fuzzer keeps the input.
[[noreturn]] inline void finding(const std::string& what) {
    std::fprintf(stderr, "fennick fuzz finding: %s\n", what.c_str());
    std::abort();
}

// A refusal must say which file, where and what; and what it says must be
// writable as JSON (the trace and the log keep it).
void expectExplained(const Platform::LoadError& error, bool needsPlace = true);

// The demo's assets folder, copied once per process into a scratch folder the
// targets may write their input into.
const std::filesystem::path& scratchAssets();
void writeFile(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size);

}  // namespace Halvenmark::Fennick::Fuzz

#ifdef FENNICK_LIBFUZZER
#define FENNICK_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
#else
#define FENNICK_FUZZ_TARGET(name)                                                                       \
    static int fennickFuzz_##name(const std::uint8_t* data, std::size_t size);                          \
    [[maybe_unused]] static const bool fennickFuzzRegistered_##name =                                    \
        ::Halvenmark::Fennick::Fuzz::registerTarget(#name, &fennickFuzz_##name);                         \
    static int fennickFuzz_##name(const std::uint8_t* data, std::size_t size)
#endif
