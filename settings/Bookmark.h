#pragma once

#include <string>

namespace corvane {

// A named favourite access point with the dial string it had when saved.
class Bookmark {
 public:
  Bookmark() = default;
  Bookmark(std::string name, std::string popId, std::string dialString)
      : popId(std::move(popId)), name(std::move(name)), dialString(std::move(dialString)) {}
  virtual ~Bookmark() = default;

  std::string popId;       // the POP column value of the access point
  std::string name;        // the key within the store, exact and case-sensitive
  std::string dialString;  // as shown when the bookmark was made
};

}  // namespace corvane
