#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/remote/DeviceConfigEditor.h"

namespace corvane {

// Replaces the configuration with a fixed text, or cancels; records the calls.
class FakeDeviceConfigEditor final : public DeviceConfigEditor {
 public:
  std::optional<std::string> Edit(std::uint32_t deviceIndex, std::string_view lineName,
                                  std::string_view current) override {
    lastDevice = deviceIndex;
    lastCurrent = current;
    ++calls;
    return answer;
  }
  std::optional<std::string> answer;  // nullopt: cancel
  std::uint32_t lastDevice = 0;
  std::string lastCurrent;
  int calls = 0;
};

}  // namespace corvane
