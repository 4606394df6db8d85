#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/remote/PlatformInfo.h"
#include "platform/system/DeviceRoot.h"

namespace corvane {

// The emulated handheld's configuration, "\Windows\emulator.ini" in the
// device root (described in docs/EMULATOR.md).
struct EmulatorConfig {
  struct Line {
    std::string name;
    std::uint32_t mediaModes = 16;
    std::string config;                    // the line's default configuration string
    std::uint32_t version = 0x00020000;    // the highest version it agrees to
    std::string kind;                      // kLineKindMobile for a mobile network's modem, else empty
  };
  // The SIM and the network every mobile line of the handheld reaches.
  struct Mobile {
    enum class Sim { Ready, Puk, None };
    enum class Registration { Home, Roaming, Searching, Denied, None };
    std::string pin;  // empty: the SIM asks for no PIN
    Sim sim = Sim::Ready;
    Registration registration = Registration::Home;
    std::uint32_t searchMs = 5000;  // how long a dial searches before it is registered at home
    std::string operatorName = "Emulated Network";
    std::string technology = "LTE";  // one of RasMobileStatus's
    std::uint32_t signal = 20;       // AT+CSQ's rssi: 0..31, 99 unknown
    std::optional<std::string> apn;  // the only APN the network accepts; none: any
  };
  // How a call to a number ending in `digits` goes.
  struct NumberRule {
    std::string digits;
    std::uint32_t result = 0;              // 0: connect; else a RAS error code
    std::optional<std::uint32_t> failAt;   // the state that reports `result`
    std::uint32_t dropAfterSeconds = 0;    // 0: the remote end never drops
    // The connected line's simulated traffic: bytes a second each way, for
    // the first `trafficSeconds` after Connected (0: the whole call).
    std::uint32_t sendBytesPerSecond = 0;
    std::uint32_t receiveBytesPerSecond = 0;
    std::uint32_t trafficSeconds = 0;

    // The state at which a failing result is reported.
    std::uint32_t FailState() const;
  };

  static constexpr const char* kPath = "\\Windows\\emulator.ini";
  static constexpr const char* kDefaultLineName = "Hayes Compatible on COM1:";

  std::vector<Line> lines{Line{kDefaultLineName, 16, "115200,8N1,hardware", 0x00020000}};
  std::uint32_t stepMs = 400;
  std::uint32_t dialMs = 2000;
  std::uint32_t authMs = 800;
  // How long one minute of a dial's idle time lasts (tests shorten it).
  std::uint32_t idleMinuteMs = 60000;
  std::vector<NumberRule> numbers;
  std::optional<std::map<std::string, std::string>> accounts;  // user name -> password
  std::map<std::string, std::uint32_t> vpnResults;             // server address -> result
  std::uint32_t vpnDefaultResult = 0;
  Mobile mobile;
  PlatformVersion version{4, 20, 0, kPlatformIdHandheld, ""};
  std::uint32_t oemCodePage = 437;
  std::uint32_t ansiCodePage = 1252;

  // The rule whose digits are the longest ending of the number's digits
  // (every other character of `number` ignored); nullptr when none matches.
  const NumberRule* RuleFor(std::string_view number) const;
  std::uint32_t VpnResultFor(std::string_view server) const;

  // Parses the file's text. Each malformed line adds "FILE:LINE: reason"
  // to `warnings` and is ignored.
  static EmulatorConfig Parse(std::string_view text, std::string_view fileName,
                              std::vector<std::string>& warnings);
  // The device's file; the defaults when there is none. Warnings go to
  // standard error.
  static EmulatorConfig Load(const DeviceRoot& root);
};

}  // namespace corvane
