#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/remote/TelephonyService.h"

namespace corvane {

// One telephony line device that can carry a data-modem call.
class LineDevice {
 public:
  LineDevice(std::int32_t deviceIndex, std::uint32_t version, std::string name, std::string type, std::string kind = {})
      : deviceIndex(deviceIndex),
        version(version),
        name(std::move(name)),
        type(std::move(type)),
        kind(std::move(kind)) {}
  virtual ~LineDevice() = default;

  std::int32_t deviceIndex;  // the telephony service's device number, from 0
  std::uint32_t version;     // the version agreed for this device
  std::string name;          // at most 255 characters; "Line %d" when the device has none
  std::string type;          // always "MODEM"
  // kLineKindMobile ("mobile") for a modem of a mobile network, else empty.
  std::string kind;

  bool IsMobile() const { return kind == kLineKindMobile; }
};

// The application's devices in ascending device index (indexes may skip).
// Names are not unique: consumers take the first match.
using LineDeviceList = std::vector<std::unique_ptr<LineDevice>>;

// The first device named exactly `name`; nullptr when none is.
inline const LineDevice* FindLineDevice(const LineDeviceList& devices, std::string_view name) {
  for (const auto& d : devices) {
    if (d && d->name == name) return d.get();
  }
  return nullptr;
}

}  // namespace corvane
