/*
 * Simulates a telephony service from a settable list of lines, for exercising code that enumerates
 * modems without hardware. The position of a line in the list is its device number. Initialize
 * reports how many there are, and GetDeviceCaps then answers for one of them from its settings.
 * Calls leave traces in public counters and lists that can be checked afterwards. Opening a line
 * and the configuration calls fail, while closing succeeds.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/remote/RasRecords.h"
#include "platform/remote/TelephonyService.h"
#include "platform/system/Utf8.h"

namespace corvane {

// One line of FakeTelephony.
struct FakeLine {
  std::string name;
  std::uint32_t mediaModes = kLineMediaModeDataModem;
  bool failCaps = false;
  // With 100 here and the name "COM1", the answer needs the fixed part plus 108 bytes, which
  // forces a caller with a modest block to retry.
  std::size_t extraNeeded = 0;  // padding the answer needs beyond the name
};

// Telephony over `lines` that answers like the platform: the name after the
// fixed part, the needed size whenever the caller's block is too small. It
// opens no line and edits no configuration.
class FakeTelephony final : public TelephonyService {
 public:
  std::int32_t Initialize(std::uintptr_t, TapiAppHandle& app, std::uint32_t& count) override {
    // A nonzero result leaves `app` and `count` untouched.
    if (initResult != 0) return initResult;
    app = 7;
    count = static_cast<std::uint32_t>(lines.size());
    return 0;
  }
  std::int32_t NegotiateVersion(TapiAppHandle, std::uint32_t, std::uint32_t, std::uint32_t high,
                                std::uint32_t& agreed) override {
    agreed = high;
    return kLineErrIncompatibleApiVersion;  // ignored by the caller
  }
  std::int32_t GetDeviceCaps(TapiAppHandle, std::uint32_t device, std::uint32_t, std::uint32_t,
                             std::string& caps) override {
    // A device number outside the list throws std::out_of_range instead of returning an error
    // code.
    const FakeLine& line = lines.at(device);
    // Recorded before the failure check, so failing calls are listed too.
    capsSizes.push_back(varblock::Get(caps, varblock::kTotalSize));
    if (line.failCaps) return kLineErrOperationFailed;
    std::string name = Utf8ToUtf16LeBytes(line.name);
    std::uint32_t needed = static_cast<std::uint32_t>(linecaps::kFixedSize + line.extraNeeded + name.size());
    varblock::Set(caps, varblock::kNeededSize, needed);
    varblock::Set(caps, linecaps::kMediaModes, line.mediaModes);
    // Success with only the needed size and media modes filled in; the caller must compare sizes
    // to notice that the name is absent.
    if (needed > caps.size()) return 0;
    // Overwrites as many bytes as it inserts, so the block keeps its length.
    caps.replace(linecaps::kFixedSize + line.extraNeeded, name.size(), name);
    varblock::Set(caps, linecaps::kLineNameSize, static_cast<std::uint32_t>(name.size()));
    varblock::Set(caps, linecaps::kLineNameOffset, static_cast<std::uint32_t>(linecaps::kFixedSize + line.extraNeeded));
    return 0;
  }
  std::int32_t OpenLine(TapiAppHandle, std::uint32_t, std::uint32_t, std::uint32_t, std::uintptr_t,
                        std::uint32_t, std::uint32_t, TapiLineHandle&) override {
    return kLineErrOperationFailed;
  }
  std::int32_t GetDeviceConfig(std::uint32_t, std::string&, std::string_view) override { return kLineErrOperationFailed; }
  std::int32_t EditDeviceConfig(std::uint32_t, std::string_view, std::string_view, std::string&) override {
    return kLineErrOperationFailed;
  }
  std::int32_t CloseLine(TapiLineHandle) override { return 0; }
  std::int32_t Shutdown(TapiAppHandle) override {
    ++shutdowns;
    return 0;
  }

  std::int32_t initResult = 0;
  std::vector<FakeLine> lines;
  std::vector<std::uint32_t> capsSizes;
  int shutdowns = 0;
};

}  // namespace corvane
