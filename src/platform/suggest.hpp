#pragma once
// "Did you mean": the closest known name to a mistyped one, for messages
// about unknown types, fields, keys, layers and enumeration members.

#include <string>
#include <string_view>
#include <vector>

namespace Halvenmark::Fennick::Platform {

// The candidate closest to `given` by edit distance (ignoring case), or one
// that contains it; empty when none is close enough to be a slip.
std::string closestName(std::string_view given, const std::vector<std::string_view>& candidates);

// "; did you mean \"name\"?" for the closest candidate, or "".
std::string didYouMean(std::string_view given, const std::vector<std::string_view>& candidates);

template <class Range>
std::string didYouMean(std::string_view given, const Range& candidates) {
    std::vector<std::string_view> names;
    for (const auto& c : candidates) names.emplace_back(c);
    return didYouMean(given, names);
}

}  // namespace Halvenmark::Fennick::Platform
