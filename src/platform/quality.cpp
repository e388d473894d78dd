/*
 * Supplies the built-in graphics presets and forces a list of levels into usable ranges.
 * clampQualityLevels passes the numeric fields through clampField, which corrects them in place
 * and appends a message per change, so an empty result means nothing was altered.
 */
#include "platform/quality.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace Halvenmark::Fennick::Platform {

std::vector<QualityLevel> defaultQualityLevels() {
    return {
        {"Low", false, 512, 0.5f, 300, 0.5f},
        {"Medium", true, 1024, 0.75f, 1500, 0.75f},
        {"High", true, 2048, 1.0f, 0, 1.0f},
    };
}

namespace {

std::string number(double v) {
    // Stream formatting keeps messages short: 0.25 prints as such, where std::to_string would give
    // 0.250000.
    std::ostringstream s;
    s << v;
    return s.str();
}

template <class T>
void clampField(T& value, T low, T high, T fallback, std::size_t entry, const char* field,
                std::vector<std::string>& out) {
    // Tested before clamping because NaN compares false with both bounds and would pass through
    // std::clamp unchanged. The cast lets int fields share the template.
    const bool finite = std::isfinite(static_cast<double>(value));
    const T fixed = finite ? std::clamp(value, low, high) : fallback;
    if (finite && fixed == value) return;
    const std::string why = !finite      ? "not a number"
                            : value < low ? number(value) + " is below " + number(low)
                                          : number(value) + " is above " + number(high);
    out.push_back(std::to_string(entry) + "/" + field + ": " + why + "; " + number(fixed) + " is used");
    value = fixed;
}

}  // namespace

std::vector<std::string> clampQualityLevels(std::vector<QualityLevel>& levels) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        QualityLevel& q = levels[i];
        // The fourth argument repeats the member's default in QualityLevel; change both together.
        clampField(q.shadowResolution, 256, 4096, 2048, i, "shadowResolution", out);
        clampField(q.shadowDistanceScale, 0.1f, 4.0f, 1.0f, i, "shadowDistanceScale", out);
        clampField(q.particleBudget, 0, 10000000, 0, i, "particleBudget", out);
        clampField(q.renderScale, 0.25f, 2.0f, 1.0f, i, "renderScale", out);
    }
    return out;
}

}  // namespace Halvenmark::Fennick::Platform
