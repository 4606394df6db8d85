#pragma once

#include <cstdint>

#include "devices/LineDevice.h"
#include "platform/remote/TelephonyService.h"
#include "platform/window/MessageBoxService.h"

namespace corvane {

inline constexpr std::size_t kLineDeviceMaxName = 255;
inline constexpr const char* kLineDeviceTypeModem = "MODEM";

// Refills `list` with the service's data-modem line devices. Returns 0 when
// it ran to the end (also when the service cannot be started: the list is
// then empty and nothing is shown) and 1 when it stopped on an error after
// showing a message; the devices found before the error stay listed. Each
// device's kind is the service's LineKind (kLineKindMobile, letter case
// aside, or empty).
int EnumerateLineDevices(LineDeviceList& list, TelephonyService& telephony,
                         MessageBoxService& messages, std::uintptr_t moduleInstance = 0);

}  // namespace corvane
