#pragma once

#include <string>
#include <vector>

namespace corvane::ctl {

// The Linux backend's words of "corvane-ctl tapi": "probe" on any device,
// and "lines" on a device whose \Windows\device.ini says Kind=linux. False
// when the words are not theirs (the emulator's verb goes on).
bool RunLinuxTapi(const std::vector<std::string>& args, int& exitCode);

// "corvane-ctl ras doctor": what real dialling on this machine still needs.
// False for any other words.
bool RunRasDoctor(const std::vector<std::string>& args, int& exitCode);

}  // namespace corvane::ctl
