#pragma once

#include <string>

namespace corvane {

// One macro: its name with the angle brackets ("<UserName>") and its value.
class MacroEntry {
 public:
  MacroEntry(std::string name, std::string value) : name(std::move(name)), value(std::move(value)) {}
  virtual ~MacroEntry() = default;

  const std::string name;
  std::string value;
};

}  // namespace corvane
