// Every fuzz target on its seed corpus and on each input fuzzing once found
// (fuzz/regressions/TARGET): no crash, no exception, no refusal without its
// file and place. Under the sanitizers this also shows no memory error and no
// undefined behaviour.

#include "fuzz_target.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
namespace F = Halvenmark::Fennick::Fuzz;

namespace {

// Replays stored inputs through the fuzz targets, with one parameterized test for each usable line
// of fuzz/seeds.list. corpora() turns such a line into a target name and a list of files, letting
// expand() resolve the patterns and adding what lies in the target's regressions directory.
// ReplayCleanly then looks the target up by name and hands it the bytes of one file after another.
// The list is read when the suite is instantiated, before a test body runs, so both paths hang on
// this source directory.
const fs::path kSource = FENNICK_SOURCE_DIR;

// The files a pattern from seeds.list names ("assets/input/*.json").
std::vector<fs::path> expand(const std::string& pattern) {
    const fs::path p = kSource / pattern;
    const std::string name = p.filename().string();
    const std::size_t star = name.find('*');
    // A plain name is passed on without looking at the disk, so a file that is gone shows up in
    // the test as "missing" instead of silently dropping out.
    if (star == std::string::npos) return {p};
    std::vector<fs::path> out;
    const std::string head = name.substr(0, star), tail = name.substr(star + 1);
    for (const auto& e : fs::directory_iterator(p.parent_path())) {
        const std::string n = e.path().filename().string();
        // The length check keeps head and tail from sharing characters: for "ab*ba" the name "aba"
        // has both ends but 3 characters where 4 are needed.
        if (n.size() >= head.size() + tail.size() && n.starts_with(head) && n.ends_with(tail)) out.push_back(e.path());
    }
    // Directory iteration has no defined order; sorting keeps the replay order the same between
    // runs.
    std::sort(out.begin(), out.end());
    return out;
}

struct Corpus {
    std::string target;
    std::vector<fs::path> inputs;
};

std::vector<Corpus> corpora() {
    std::vector<Corpus> out;
    std::ifstream list(kSource / "fuzz/seeds.list");
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Corpus c;
        words >> c.target;
        for (std::string pattern; words >> pattern;)
            for (const fs::path& f : expand(pattern)) c.inputs.push_back(f);
        // The directory is optional: a target without past findings runs on its seeds alone.
        if (fs::path found = kSource / "fuzz/regressions" / c.target; fs::is_directory(found))
            for (const auto& e : fs::directory_iterator(found)) c.inputs.push_back(e.path());
        out.push_back(std::move(c));
    }
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Corpus.
void PrintTo(const Corpus& c, std::ostream* os) { *os << c.target << " (" << c.inputs.size() << " inputs)"; }

class FuzzRegressions : public ::testing::TestWithParam<Corpus> {};

TEST_P(FuzzRegressions, ReplayCleanly) {
    const Corpus& c = GetParam();
    F::TargetFunction target = F::findTarget(c.target);
    ASSERT_NE(target, nullptr) << "no fuzz target \"" << c.target << "\"";
    // Without this a pattern that matches nothing would pass, because the loop below would have
    // nothing to do.
    ASSERT_FALSE(c.inputs.empty());
    for (const fs::path& input : c.inputs) {
        SCOPED_TRACE(input.string());
        std::ifstream in(input, std::ios::binary);
        ASSERT_TRUE(in) << "missing";
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A non-zero result is recorded and the remaining inputs still run, while an unreadable
        // file ends the test for this target.
        EXPECT_EQ(target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    }
}

// The target name becomes part of the test name, so names in the list must be unique and made of
// characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressions, ::testing::ValuesIn(corpora()),
                         [](const ::testing::TestParamInfo<Corpus>& p) { return p.param.target; });

}  // namespace
