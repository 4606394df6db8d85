/*
 * Finds out by talking to a serial line whether a modem is on it, and what that modem can do.
 * ProbeSerialLines shares out the total time, ProbeSerialLine claims and opens one port, and
 * ProbeModem holds the conversation through a Dialogue, which sends one command and gathers its
 * answer. One Dialogue serves the whole conversation, because it remembers whether the modem
 * answers in numbers and whether anything was heard at an earlier speed. ProbedLine turns a result
 * into a line's settings.
 */
#include "platform/remote/linux/ModemProbe.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "platform/remote/TelephonyService.h"
#include "platform/remote/SerialLineSettings.h"
#include "platform/remote/linux/SerialModemLine.h"
#include "platform/remote/linux/SerialPort.h"
#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

std::string Join(const std::vector<std::string>& parts, std::string_view glue) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += glue;
    out += p;
  }
  return out;
}

// `text` without a leading "+GMM:"-style label of `command`'s answer.
std::string_view WithoutLabel(std::string_view text, std::string_view label) {
  // The label is optional: "+GMM: Acme 56K" and "Acme 56K" both give "Acme 56K".
  if (StartsWithNoCase(text, label)) text.remove_prefix(label.size());
  return TrimLine(text);
}

// One command and its answer at a time, as the probe asks them.
class Dialogue {
 public:
  enum class End { Ok, Error, Timeout, Closed };

  Dialogue(ModemLine& line, Clock& clock, std::uint64_t untilMs, std::uint32_t answerMs)
      : line_(line), clock_(clock), untilMs_(untilMs), answerMs_(answerMs) {}

  // Sends `command` and gathers the lines before its final answer.
  End Ask(std::string_view command, std::vector<std::string>& lines) {
    lines.clear();
    // A late answer to the former command must not pass for the answer to this one.
    buffer_.clear();
    if (clock_.SteadyMs() >= untilMs_) return End::Timeout;
    if (!line_.Write(std::string(command) + "\r")) return End::Closed;
    // The wait for one answer ends with the whole probe's time at the latest: with 1000 of 1200 ms
    // gone and 500 ms per answer, 200 ms are left.
    const std::uint64_t deadline = std::min(untilMs_, clock_.SteadyMs() + answerMs_);
    for (;;) {
      std::size_t end;
      // CR and LF each end a line, so the pair leaves an empty text that is skipped below. An
      // unfinished line stays in the buffer until more arrives.
      while ((end = buffer_.find_first_of("\r\n")) != std::string::npos) {
        std::string text(TrimLine(std::string_view(buffer_).substr(0, end)));
        buffer_.erase(0, end + 1);
        if (text.empty() || EqualsNoCase(text, command)) continue;
        // Set before the "RING" check, so a line that only rings counts as heard and not as
        // silent.
        heard_ = true;
        if (EqualsNoCase(text, "RING")) continue;
        // "0" is a final answer until an "OK" has shown that the modem answers in words; from then
        // on it is a line of text like others.
        if (EqualsNoCase(text, "OK") || (text == "0" && numeric_ != false)) {
          numeric_ = text == "0";
          return End::Ok;
        }
        // "4" is a refusal only once a numeric "0" has been seen.
        if (EqualsNoCase(text, "ERROR") || (text == "4" && numeric_ == true)) return End::Error;
        lines.push_back(std::move(text));
      }
      if (clock_.SteadyMs() >= deadline) {
        // A prompt without a line end is an answer too, the start of the echo is not.
        std::string_view rest = TrimLine(buffer_);
        // After "AT" a rest of "A" may still be the echo, while "login:" cannot be and counts as
        // heard.
        heard_ = heard_ || !(rest.empty() || StartsWithNoCase(command, rest));
        return End::Timeout;
      }
      switch (line_.Read(buffer_, deadline)) {
        case ModemLine::ReadResult::Data: break;
        // The loop goes round again, and the deadline check above ends it.
        case ModemLine::ReadResult::Timeout: break;
        case ModemLine::ReadResult::Closed:
        case ModemLine::ReadResult::Cancelled: return End::Closed;
      }
    }
  }

  // Whether anything but the echo of a command came back.
  bool Heard() const { return heard_; }

 private:
  ModemLine& line_;
  Clock& clock_;
  std::uint64_t untilMs_;
  std::uint32_t answerMs_;
  std::string buffer_;
  std::optional<bool> numeric_;  // unknown until the first final answer
  bool heard_ = false;
};

// Prefixes are compared, so "+CLTE2" and "+CIS707-A" count as well.
bool IsMobileCapability(std::string_view capability) {
  for (const char* mobile : {"+CGSM", "+CLTE", "+CIS707"})
    if (StartsWithNoCase(capability, mobile)) return true;
  return false;
}

}  // namespace

ProbeResult ProbeModem(ModemLine& line, Clock& clock, const std::function<bool(std::uint32_t)>& setSpeed,
                       std::uint32_t firstSpeed, std::uint64_t untilMs, std::uint32_t answerMs) {
  using End = Dialogue::End;
  ProbeResult r;
  Dialogue dialogue(line, clock, untilMs, answerMs);
  // The first speed is not tried twice: 9600 gives the order 9600, 115200, 57600, 38400, 19200.
  std::vector<std::uint32_t> speeds{firstSpeed};
  for (std::uint32_t s : kProbeSpeeds)
    if (s != firstSpeed) speeds.push_back(s);

  std::vector<std::string> lines;
  End found = End::Timeout;
  for (std::uint32_t speed : speeds) {
    if (clock.SteadyMs() >= untilMs) break;
    if (!setSpeed(speed)) {
      r.answer = "cannot open";
      return r;
    }
    found = dialogue.Ask("AT", lines);
    if (found == End::Ok) r.speed = speed;
    // Only a timeout leads on to the next speed.
    if (found != End::Timeout) break;
  }
  switch (found) {
    case End::Ok: break;
    case End::Closed: r.answer = "line lost"; return r;
    case End::Error: r.answer = "unexpected answer"; return r;
    // What was heard at any speed counts, so a prompt at the first speed and silence at the others
    // still give "unexpected answer".
    case End::Timeout: r.answer = dialogue.Heard() ? "unexpected answer" : "silent"; return r;
  }

  r.modem = true;
  r.answer = "OK";
  // Each identity question may go unanswered (an old modem knows no
  // "AT+GMM"): only a lost line ends the probe.
  auto ask = [&](const char* command) {
    const End end = dialogue.Ask(command, lines);
    if (end == End::Closed) {
      // Clearing the flag is what makes the checks after each question end the probe. What was
      // learnt before stays in the result.
      r.modem = false;
      r.answer = "line lost";
    }
    return end;
  };
  if (ask("ATI") == End::Ok) r.identity = Join(lines, "; ");
  if (!r.modem) return r;
  if (ask("AT+GMM") == End::Ok) {
    std::vector<std::string> model;
    for (const std::string& l : lines) model.emplace_back(WithoutLabel(l, "+GMM:"));
    r.model = Join(model, " ");
  }
  if (!r.modem) return r;
  if (ask("AT+GCAP") == End::Ok) {
    for (const std::string& l : lines) {
      std::string_view list = WithoutLabel(l, "+GCAP:");
      // "+CGSM,+DS" yields "+CGSM" and leaves "+DS"; when no comma is left the list becomes empty
      // and the loop ends.
      while (!list.empty()) {
        const std::size_t comma = list.find(',');
        std::string_view item = TrimLine(list.substr(0, comma));
        if (!item.empty()) r.capabilities.emplace_back(item);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      }
    }
    r.mobile = std::any_of(r.capabilities.begin(), r.capabilities.end(), IsMobileCapability);
  }
  if (!r.modem) return r;
  // A refused or unanswered string leads on to the next one. When none gets an "OK", init stays
  // empty and the line still counts as a modem.
  for (const char* init : kProbeInitStrings) {
    const End end = ask(init);
    if (end == End::Closed) return r;
    if (end == End::Ok) {
      r.init = init;
      break;
    }
  }
  return r;
}

ProbeResult ProbeSerialLine(const SerialLine& line, std::uint32_t firstSpeed, Clock& clock, std::uint64_t untilMs,
                            const ProbeOptions& options) {
  ProbeResult result;
  // Other folders' locks matter only for a device that exists, so a leftover lock does not make a
  // missing device look "in use".
  if (::access(line.device.c_str(), F_OK) == 0) {
    std::error_code ec;
    for (const auto& dir : options.otherLockDirs) {
      // With the error code a missing folder does not throw; it is passed over.
      if (std::filesystem::is_directory(dir, ec) && SerialPort::LockedByOther(line.device, dir)) {
        result.answer = "in use";
        return result;
      }
    }
  }
  SerialPort::OpenError error;
  auto port = SerialPort::Open(line.device, options.lockDir, error);
  if (!port) {
    switch (error) {
      case SerialPort::OpenError::InUse: result.answer = "in use"; break;
      case SerialPort::OpenError::Denied: result.answer = "no permission"; break;
      case SerialPort::OpenError::NoDevice: result.answer = "no such device"; break;
      default: result.answer = "cannot open"; break;
    }
    return result;
  }
  // Without flow control what is sent never waits for the far end, so the
  // close cannot wait on it either.
  auto setSpeed = [&](std::uint32_t speed) {
    if (!port->Configure(speed, SerialLineSettings::Flow::None)) return false;
    ::tcflush(port->Fd(), TCIFLUSH);  // what came at the former speed
    return true;
  };
  SerialModemLine modemLine(*port, clock);
  result = ProbeModem(modemLine, clock, setSpeed, firstSpeed, untilMs, options.answerMs);
  ::tcflush(port->Fd(), TCIOFLUSH);
  return result;
}

std::vector<ProbeResult> ProbeSerialLines(const std::vector<SerialLine>& lines, const ProbeOptions& options,
                                          Clock& clock,
                                          const std::function<std::uint32_t(const SerialLine&)>& firstSpeed) {
  std::vector<ProbeResult> out;
  const std::uint64_t end = clock.SteadyMs() + options.totalMs;
  for (const SerialLine& line : lines) {
    const std::uint64_t now = clock.SteadyMs();
    // A line left untried still gets an entry, so that results and lines match by index.
    if (now >= end) {
      out.push_back({.answer = "out of time"});
      continue;
    }
    // In order of preference: the caller's function, the line's own speed unless it is 0, the
    // first of the probe speeds.
    const std::uint32_t speed = firstSpeed ? firstSpeed(line) : line.speed ? line.speed : kProbeSpeeds[0];
    out.push_back(ProbeSerialLine(line, speed, clock, std::min(end, now + options.portMs), options));
  }
  return out;
}

SerialLine ProbedLine(const SerialLine& line, const ProbeResult& result) {
  // Only name and device are carried over, so a former kind does not survive a probe that finds no
  // mobile modem.
  SerialLine out{line.name, line.device};
  out.speed = result.speed;
  out.init = result.init;
  out.model = result.model;
  if (result.mobile) out.kind = kLineKindMobile;
  return out;
}

}  // namespace corvane
