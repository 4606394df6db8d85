/*
 * Splits registry paths at backslashes and joins them again. The names returned are views into the
 * caller's string, which must outlive them.
 */
#include "platform/registry/KeyPath.h"

namespace corvane {

std::vector<std::string_view> SplitKeyPath(std::string_view key) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  while (start <= key.size()) {
    std::size_t end = key.find('\\', start);
    if (end == std::string_view::npos) end = key.size();
    if (end > start) names.push_back(key.substr(start, end - start));
    // For "a\\b" the second pass finds end equal to start and adds nothing, leaving "a" and "b".
    start = end + 1;
  }
  return names;
}

std::string JoinKeyPath(const std::vector<std::string_view>& names) {
  std::string path;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) path += '\\';
    path += names[i];
  }
  return path;
}

}  // namespace corvane
