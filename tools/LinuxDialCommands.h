#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/remote/linux/ModemProbe.h"
#include "platform/system/DeviceRoot.h"

namespace corvane::ctl {

// The Linux backend's words of "corvane-ctl tapi": "probe" on any device,
// and "lines" on a device whose \Windows\device.ini says Kind=linux. False
// when the words are not theirs (the emulator's verb goes on).
bool RunLinuxTapi(const std::vector<std::string>& args, int& exitCode);

// "corvane-ctl tapi probe [--write]" over the lines FindProbeLines finds in
// `devDir` and `sysDir`: the report as JSON in `json`, or the one-line reason
// of a failure in `error`. Gives the verb's exit status.
int TapiProbe(const DeviceRoot& root, const ProbeOptions& options, bool write, const std::filesystem::path& devDir,
              const std::filesystem::path& sysDir, std::string& json, std::string& error);

// "corvane-ctl ras doctor": what real dialling on this machine still needs.
// False for any other words.
bool RunRasDoctor(const std::vector<std::string>& args, int& exitCode);

}  // namespace corvane::ctl
