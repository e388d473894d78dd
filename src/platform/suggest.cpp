/*
 * Finds the known name nearest to a mistyped one and words it as the tail of an error message.
 * didYouMean() asks closestName(), which compares lowercased copies by edit distance and falls
 * back to names that contain one another. The result keeps the candidate's own spelling.
 */
#include "platform/suggest.hpp"

#include <algorithm>
#include <cctype>

namespace Halvenmark::Fennick::Platform {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters because tolower() is undefined for negative char values other than EOF.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Edit distance with transpositions (optimal string alignment).
std::size_t distance(const std::string& a, const std::string& b) {
    const std::size_t n = a.size(), m = b.size();
    // Three rows replace the full table: prev2 and prev are the rows for i-2 and i-1. After the
    // swaps prev holds the newest one, hence the result in prev[m].
    std::vector<std::size_t> prev2(m + 1), prev(m + 1), row(m + 1);
    for (std::size_t j = 0; j <= m; ++j) prev[j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({prev[j] + 1, row[j - 1] + 1, prev[j - 1] + cost});
            // Two swapped neighbours cost one step: "ab" to "ba" gives prev2[0] + 1 = 1 instead of
            // 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], prev2[j - 2] + 1);
        }
        prev2.swap(prev);
        prev.swap(row);
    }
    return prev[m];
}

}  // namespace

std::string closestName(std::string_view given, const std::vector<std::string_view>& candidates) {
    // The work grows with the product of both lengths, so long names are left out.
    if (given.empty() || given.size() > 256) return {};
    const std::string g = lower(given);
    // Longer names may contain more slips: up to 5 characters allow 1, 6 to 9 allow 2, 10 allow 3.
    const std::size_t limit = std::max<std::size_t>(1, (g.size() + 2) / 4);
    std::string_view best, containing;
    std::size_t bestDistance = limit + 1;
    for (std::string_view c : candidates) {
        if (c.empty() || c.size() > 256) continue;
        const std::string lc = lower(c);
        const std::size_t d = distance(g, lc);
        // Strictly less, so the earlier candidate wins a tie.
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
        // "Shift" for "LeftShift": a part of the name, when no spelling is close.
        if (((g.size() >= 3 && lc.find(g) != std::string::npos) || (lc.size() >= 3 && g.find(lc) != std::string::npos)) &&
            (containing.empty() || c.size() < containing.size()))
            containing = c;
    }
    if (!best.empty()) return std::string(best);
    return std::string(containing);
}

std::string didYouMean(std::string_view given, const std::vector<std::string_view>& candidates) {
    std::string name = closestName(given, candidates);
    // An exact match yields no hint, but one that differs only in case does.
    return name.empty() || name == given ? std::string() : "; did you mean \"" + name + "\"?";
}

}  // namespace Halvenmark::Fennick::Platform
