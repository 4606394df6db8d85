#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/remote/linux/ModemLine.h"
#include "platform/remote/linux/SerialLines.h"
#include "platform/system/Clock.h"

namespace corvane {

// What the probe learnt of a line.
struct ProbeResult {
  bool modem = false;  // it answered "AT" with "OK" (or numeric 0)
  // "OK" for a modem; else "silent", "unexpected answer", "line lost",
  // "in use", "no permission", "no such device", "cannot open", or
  // "out of time" for a line the whole probe's limit left untried.
  std::string answer;
  std::uint32_t speed = 0;                // the speed "AT" was answered at
  std::string init;                       // the first of kProbeInitStrings answered "OK"; empty: none was
  std::string identity;                   // the lines "ATI" gave, joined by "; "
  std::string model;                      // what "AT+GMM" gave
  std::vector<std::string> capabilities;  // the list "AT+GCAP" gave ("+CGSM", "+DS", ...)
  bool mobile = false;                    // the capabilities hold +CGSM, +CLTE or +CIS707...: a mobile network's modem
};

// The speeds tried after the line's own, in this order.
inline constexpr std::uint32_t kProbeSpeeds[] = {115200, 57600, 38400, 19200, 9600};
// The init strings tried once the modem answers, the first "OK" kept:
// factory settings with the carrier signal following the carrier and a
// hang-up on DTR, the same without the factory settings, a plain reset.
inline constexpr const char* kProbeInitStrings[] = {"AT&F&C1&D2", "AT&C1&D2", "ATZ"};

// The probe's dialogue on an open line: at each speed (`firstSpeed`, then
// kProbeSpeeds) `setSpeed` sets the line (false: it cannot) and "AT" is
// sent, until one is answered; then "ATI", "AT+GMM" and "AT+GCAP" and the
// init strings. Every answer is awaited at most `answerMs`, and nothing is
// sent after `untilMs` (the steady scale of `clock`). The command's echo,
// blank lines and "RING" are skipped; a modem that answers "AT" with the
// numeric "0" has its later "0" and "4" taken as "OK" and "ERROR". An
// answer other than "OK" ends the search ("unexpected answer"), and so does
// a lost line ("line lost").
ProbeResult ProbeModem(ModemLine& line, Clock& clock, const std::function<bool(std::uint32_t)>& setSpeed,
                       std::uint32_t firstSpeed, std::uint64_t untilMs, std::uint32_t answerMs);

struct ProbeOptions {
  std::uint32_t portMs = 3000;    // the most one line may take
  std::uint32_t totalMs = 20000;  // the most the whole probe may take
  std::uint32_t answerMs = 500;   // the most one command's answer is awaited
  // Where the probe locks each line while it talks to it (none when empty).
  std::filesystem::path lockDir;
  // Lock folders whose locks the probe honours besides its own: a line
  // another process holds there is "in use" and left alone.
  std::vector<std::filesystem::path> otherLockDirs;
};

// The folders UUCP locks of serial lines are kept in.
inline const std::vector<std::filesystem::path>& SystemLockDirs() {
  static const std::vector<std::filesystem::path> dirs{"/run/lock", "/var/lock"};
  return dirs;
}

// Opens `line` without waiting for a carrier (O_NONBLOCK, CLOCAL), without
// flow control (so that nothing it sends can hold up its closing), unless
// another process holds its lock, and runs ProbeModem on it within
// `untilMs` (the steady scale of `clock`, which must be the real one).
ProbeResult ProbeSerialLine(const SerialLine& line, std::uint32_t firstSpeed, Clock& clock, std::uint64_t untilMs,
                            const ProbeOptions& options);

// Probes each line in turn, each within options.portMs and all within
// options.totalMs; a line the total limit leaves no time for is "out of
// time". `firstSpeed` gives the speed to try first on a line; null: the
// line's own speed, else 115200.
std::vector<ProbeResult> ProbeSerialLines(const std::vector<SerialLine>& lines, const ProbeOptions& options,
                                          Clock& clock,
                                          const std::function<std::uint32_t(const SerialLine&)>& firstSpeed = {});

// The line as its new [Line N] section records it: the name and device,
// the speed, init string and model found, and Kind=mobile when it is one.
SerialLine ProbedLine(const SerialLine& line, const ProbeResult& result);

}  // namespace corvane
