#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

// One telephony line device that can carry a data-modem call.
class LineDevice {
 public:
  LineDevice(std::int32_t deviceIndex, std::uint32_t version, std::string name, std::string type)
      : deviceIndex(deviceIndex), version(version), name(std::move(name)), type(std::move(type)) {}
  virtual ~LineDevice() = default;

  std::int32_t deviceIndex;  // the telephony service's device number, from 0
  std::uint32_t version;     // the version agreed for this device
  std::string name;          // at most 255 characters; "Line %d" when the device has none
  std::string type;          // always "MODEM"
  std::string kind;          // "mobile" for a modem of a mobile network, else empty
};

// The application's devices in ascending device index (indexes may skip).
// Names are not unique: consumers take the first match.
using LineDeviceList = std::vector<std::unique_ptr<LineDevice>>;

}  // namespace corvane
