#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/DeviceRoot.h"

namespace corvane {

// A serial line device of the machine, as the Linux telephony service lists it.
struct SerialLine {
  std::string name;              // what the dialer shows and the entry's device name
  std::filesystem::path device;  // the character device to open

  bool operator==(const SerialLine&) const = default;
};

// The lines listed in the device's "\Windows\linux.ini":
//   [Line N]            N orders the lines
//   Name=Office modem   (optional; the device path when missing)
//   Device=/dev/ttyS0
// A section without a Device= that names an absolute path is ignored.
std::vector<SerialLine> ReadConfiguredSerialLines(const DeviceRoot& root);

// The machine's serial lines: the links of `devDir`/serial/by-id (named
// after the link), then `devDir`/ttyACM* and ttyUSB* (named after the
// device file) that no link already names, each group sorted, then the
// configured lines. A device reached through two names is listed once.
std::vector<SerialLine> FindSerialLines(const DeviceRoot& root,
                                        const std::filesystem::path& devDir = "/dev");

inline constexpr const char* kLinuxLinesIniPath = "\\Windows\\linux.ini";

}  // namespace corvane
