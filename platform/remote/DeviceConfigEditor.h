#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The device's own configuration dialog: edits an opaque configuration
// string. nullopt when the user cancels.
class DeviceConfigEditor {
 public:
  virtual ~DeviceConfigEditor() = default;
  virtual std::optional<std::string> Edit(std::uint32_t deviceIndex, std::string_view lineName,
                                          std::string_view current) = 0;
};

}  // namespace corvane
