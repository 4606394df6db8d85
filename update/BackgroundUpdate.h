#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

#include "platform/registry/RegistryHive.h"
#include "platform/system/Clock.h"
#include "platform/system/DeviceRoot.h"

namespace corvane {

// The dialer's phonebook update after a connected call: `corvane-ctl
// phonebook sync` started as its own process (its own session, standard
// input and output on /dev/null, the dialer's standard error) for the device root, when the user's
// AutoUpdatePhonebook is on and `frequencyDays` days have passed since the
// last successful check recorded in the hive. The process id when one was
// started; a thread of the caller's reaps it when it ends.
std::optional<pid_t> StartPhonebookUpdateIfDue(const DeviceRoot& root, RegistryHive& hive, bool autoUpdate,
                                               int frequencyDays, Clock& clock,
                                               const std::filesystem::path& ctlProgram);

// corvane-ctl beside the running program, or CORVANE_CTL.
std::filesystem::path DefaultCtlProgram();

}  // namespace corvane
