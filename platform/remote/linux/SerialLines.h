#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/DeviceRoot.h"

namespace corvane {

// A serial line device of the machine, as the Linux telephony service lists it.
struct SerialLine {
  std::string name;              // what the dialer shows and the entry's device name
  std::filesystem::path device;  // the character device to open
  // What the line's [Line N] section says of the modem on it (what
  // "corvane-ctl tapi probe --write" records); empty or 0 when nothing.
  std::uint32_t speed = 0;  // Speed=: a speed the modem answers at
  std::string init;         // Init=: an init string the modem accepts
  std::string kind;         // Kind=: kLineKindMobile ("mobile", whatever its letter case) for a modem of a mobile network
  std::string model;        // Model=: the modem's own name for its model
  // StatusDevice=: a second port of the same modem, where a mobile line's
  // network status is read during the call without touching the data line.
  std::filesystem::path statusDevice;

  bool operator==(const SerialLine&) const = default;
};


// The lines listed in the device's "\Windows\linux.ini":
//   [Line N]            N orders the lines
//   Name=Office modem   (optional; the device path when missing)
//   Device=/dev/ttyS0
//   Speed=57600         (optional: the line's speed until one is stored)
//   Init=AT&F&C1&D2     (optional: the line's init string likewise)
//   Kind=mobile         (optional)
//   Model=...           (optional)
//   StatusDevice=/dev/ttyUSB2   (optional: a second port of the modem)
// A section without a Device= that names an absolute path is ignored, and
// so are a Speed= that is not a supported line speed and a StatusDevice=
// that is not an absolute path.
std::vector<SerialLine> ReadConfiguredSerialLines(const DeviceRoot& root);

// The machine's serial lines: the links of `devDir`/serial/by-id (named
// after the link), then `devDir`/ttyACM* and ttyUSB* (named after the
// device file) that no link already names, each group sorted, then the
// configured lines. A device reached through two names is listed once,
// under its first name; a section naming a device listed before it still
// gives it the section's Speed=, Init=, Kind=, Model= and StatusDevice=.
std::vector<SerialLine> FindSerialLines(const DeviceRoot& root,
                                        const std::filesystem::path& devDir = "/dev");

// The lines the modem probe tries: FindSerialLines's, then each
// `devDir`/ttyS* not listed yet that this user may read and write, whose
// UART the kernel found (`sysDir`/class/tty/NAME/type is not 0: most
// ttyS* of a machine have no hardware behind them) and that is not the
// system console (`sysDir`/class/tty/NAME/console is not "Y"), in natural
// order, named after the device file.
std::vector<SerialLine> FindProbeLines(const DeviceRoot& root, const std::filesystem::path& devDir = "/dev",
                                       const std::filesystem::path& sysDir = "/sys");

// Appends a [Line N] section to "\Windows\linux.ini" for each of `lines`
// whose device no section names yet (the same path, or the same device
// after links are resolved), numbered after the highest N of the file,
// with the line's name, device and the non-empty Speed=, Init=, Kind=,
// Model= and StatusDevice= (an absolute path only). What the file holds stays byte for byte; it is replaced
// atomically and keeps its mode (0600 when new). Gives, per line, the
// section's name ("Line 3") or "" when a section had it already; nullopt
// when the file cannot be read or written.
std::optional<std::vector<std::string>> AddSerialLineSections(const DeviceRoot& root,
                                                              const std::vector<SerialLine>& lines);

inline constexpr const char* kLinuxLinesIniPath = "\\Windows\\linux.ini";

}  // namespace corvane
