#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/remote/PollScheduler.h"
#include "platform/remote/RemoteAccessService.h"
#include "platform/system/Clock.h"
#include "platform/system/SecretText.h"

namespace corvane::ctl {

// The Linux backend's words of "corvane-ctl tapi": "probe" on any device,
// and "lines" on a device whose \Windows\device.ini says Kind=linux. False
// when the words are not theirs (the emulator's verb goes on).
bool RunLinuxTapi(const std::vector<std::string>& args, int& exitCode);

// "corvane-ctl ras doctor" (what real dialling on this machine still needs),
// and "ras dial" and "ras hangup" on a device whose kind is linux. False for
// any other words.
bool RunLinuxRas(const std::vector<std::string>& args, int& exitCode);

// What "ras dial" does alike on either backend.

// One notification of the dial as a JSON line on standard output, flushed.
void PrintRasNote(RasConnHandle handle, std::uint32_t state, std::uint32_t error);

// The password of "--password -": the first line of standard input (without
// its line end; empty at end of input), read into `password` with no other
// copy left behind. A password on the command line would be readable by
// every user of the machine, so any other value is a usage error
// (kExitUsage), and a line of more than kRasMaxPassword characters a user
// error (kExitUserError); either leaves its message on standard error,
// `password` empty and false, with the exit code in `exitCode`.
bool PasswordArgument(const char* verb, const std::string& value, SecretText& password, int& exitCode);

// Dials `params` with `password` put into it for the Dial only: the
// parameters' copy is wiped as soon as the service returns.
std::uint32_t DialWithPassword(RemoteAccessService& ras, RasDialParams& params, const SecretText& password,
                               const RasNotifier& notifier, RasConnHandle& handle);

// Keeps a connected call `seconds` long, running `scheduler`. kExitOk when it
// stayed connected (the caller hangs up); otherwise the message is on
// standard error, a dropped line's last notification printed and the call
// hung up, and kExitUserError is returned.
int HoldConnection(RemoteAccessService& ras, PollScheduler& scheduler, Clock& clock, RasConnHandle handle,
                   std::uint32_t seconds);

}  // namespace corvane::ctl
