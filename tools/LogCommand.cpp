// corvane-ctl log: the device's call log.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "connection/CallLog.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/TerminalText.h"
#include "platform/system/TextFormat.h"
#include "tools/CtlVerb.h"
#include "tools/JsonText.h"

namespace corvane::ctl {
namespace {

constexpr const char kUsage[] =
    "usage: corvane-ctl log [--json]\n"
    "The device's call log, oldest first: every dial attempt's start (UTC), access\n"
    "point, city, dialled string, result (connected, failed, cancelled), RAS error,\n"
    "how a connected call ended (user, terminated, idle, limit, ended), connected\n"
    "seconds and bytes sent and received. The log is \\Windows\\calls.log of the\n"
    "device root; at 256 KiB it becomes \\Windows\\calls.log.1 (one old file kept).\n"
    "Text from the phonebook is printed with the characters that would control the\n"
    "terminal escaped (\\xNN, \\u00NN).\n"
    "  --json   the attempts as a JSON array of objects\n"
    "Exit 0 done, 2 bad usage.\n"
    "The device root is CORVANE_ROOT, else $XDG_DATA_HOME/corvane/device.\n";

std::string UtcText(std::uint64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

std::string Json(const CallLogEntry& e) {
  return "{\"time\":" + JsonString(UtcText(e.startedAt)) + ",\"pop\":" + JsonString(e.popId) +
         ",\"city\":" + JsonString(e.city) + ",\"dialString\":" + JsonString(e.dialString) +
         ",\"result\":" + JsonString(e.result) + ",\"error\":" + std::to_string(e.error) +
         ",\"reason\":" + JsonString(e.reason) + ",\"durationSeconds\":" + std::to_string(e.durationSeconds) +
         ",\"bytesSent\":" + std::to_string(e.bytesSent) + ",\"bytesReceived\":" + std::to_string(e.bytesReceived) +
         "}";
}

int Run(const std::vector<std::string>& args) {
  bool json = false;
  for (const std::string& a : args) {
    if (IsHelp(a)) {
      std::fputs(kUsage, stdout);
      return kExitOk;
    }
    if (a == "--json") {
      json = true;
    } else {
      std::fputs(kUsage, stderr);
      return kExitUsage;
    }
  }
  const CallLog log(CallLog::DevicePath(DeviceRoot::FromEnvironment()));
  const std::vector<CallLogEntry> entries = log.Read();
  if (json) {
    std::string out = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) out += (i ? ",\n " : "") + Json(entries[i]);
    std::fputs((out + "]\n").c_str(), stdout);
    return kExitOk;
  }
  for (const CallLogEntry& e : entries) {
    // The fields come from the phonebook and the dialer: a POP id may carry
    // escape sequences or a line end meant for the terminal.
    std::string line =
        Format("%s  %s %s  %s  %s", UtcText(e.startedAt).c_str(), TerminalText(e.popId).c_str(),
               TerminalText(e.city).c_str(), TerminalText(e.dialString).c_str(), TerminalText(e.result).c_str());
    if (e.error != 0) line += Format(" %u", e.error);
    if (!e.reason.empty()) line += " (" + TerminalText(e.reason) + ")";
    line += Format("  %llus  sent %llu  received %llu\n", static_cast<unsigned long long>(e.durationSeconds),
                   static_cast<unsigned long long>(e.bytesSent), static_cast<unsigned long long>(e.bytesReceived));
    std::fputs(line.c_str(), stdout);
  }
  return kExitOk;
}

const CtlVerbRegistration kRegistration({"log", "the device's call log", Run});

}  // namespace
}  // namespace corvane::ctl
