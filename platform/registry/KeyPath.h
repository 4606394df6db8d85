#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The names of a key path ("a\b\c"), root first. Empty names (a leading,
// trailing or doubled "\") are skipped, so "" and "\" are the root.
std::vector<std::string_view> SplitKeyPath(std::string_view key);

// The names joined with "\".
std::string JoinKeyPath(const std::vector<std::string_view>& names);

}  // namespace corvane
