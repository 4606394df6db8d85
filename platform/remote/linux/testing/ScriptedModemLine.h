#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/remote/linux/ModemLine.h"
#include "platform/system/Clock.h"
#include "platform/system/ManualClock.h"

namespace corvane::testing {

// A line whose far end answers as a modem would, on a ManualClock: answers
// are given to what was written, in the order they were set up, or
// delivered at set times. A wait with nothing due moves the clock to its
// deadline, so that a silent modem costs no real time.
class ScriptedModemLine final : public ModemLine {
 public:
  explicit ScriptedModemLine(ManualClock& clock) : clock_(clock) {}

  // Once what was written (after the previous answer's trigger) holds
  // `heard`, `reply` arrives `afterMs` later. Answers are taken in order.
  // For `settleMs` after the reply the far end is deaf, as a modem that
  // settles after a reset: what is written then is not heard.
  ScriptedModemLine& Answer(std::string heard, std::string reply, std::uint32_t afterMs = 0,
                            std::uint32_t settleMs = 0) {
    answers_.push_back({std::move(heard), std::move(reply), afterMs, settleMs});
    return *this;
  }
  // `text` arrives `afterMs` from now.
  ScriptedModemLine& Say(std::string text, std::uint32_t afterMs = 0) {
    Deliver(Event::Kind::Data, std::move(text), afterMs);
    return *this;
  }
  // The line goes away `afterMs` from now (the carrier is lost).
  ScriptedModemLine& CloseAfter(std::uint32_t afterMs) {
    Deliver(Event::Kind::Closed, "", afterMs);
    return *this;
  }
  // The caller hangs up `afterMs` from now.
  ScriptedModemLine& CancelAfter(std::uint32_t afterMs) {
    Deliver(Event::Kind::Cancelled, "", afterMs);
    return *this;
  }
  ScriptedModemLine& FailWrites() {
    failWrites_ = true;
    return *this;
  }

  const std::string& Written() const { return written_; }
  // Each write with the clock's steady time when it was made.
  struct Sent {
    std::uint64_t atMs;
    std::string bytes;
  };
  const std::vector<Sent>& Sends() const { return sends_; }
  bool HungUp() const { return hungUp_; }
  std::uint64_t PausedMs() const { return pausedMs_; }

  ReadResult Read(std::string& out, std::uint64_t deadlineMs) override {
    if (ended_) return *ended_;
    if (events_.empty() || events_.front().atMs > deadlineMs) {
      AdvanceTo(deadlineMs);
      return ReadResult::Timeout;
    }
    Event e = std::move(events_.front());
    events_.pop_front();
    AdvanceTo(e.atMs);
    switch (e.kind) {
      case Event::Kind::Data: out += e.text; return ReadResult::Data;
      case Event::Kind::Closed: ended_ = ReadResult::Closed; break;
      case Event::Kind::Cancelled: ended_ = ReadResult::Cancelled; break;
    }
    return *ended_;
  }

  bool Write(std::string_view bytes) override {
    if (failWrites_ || ended_) return false;
    written_ += bytes;
    sends_.push_back({clock_.SteadyMs(), std::string(bytes)});
    if (clock_.SteadyMs() < deafUntilMs_) return true;
    heard_ += bytes;
    while (!answers_.empty()) {
      std::size_t at = heard_.find(answers_.front().heard);
      if (at == std::string::npos) break;
      heard_.erase(0, at + answers_.front().heard.size());
      Reply& r = answers_.front();
      Deliver(Event::Kind::Data, std::move(r.reply), r.afterMs);
      if (r.settleMs > 0) {
        deafUntilMs_ = clock_.SteadyMs() + r.afterMs + r.settleMs;
        heard_.clear();
        answers_.pop_front();
        break;
      }
      answers_.pop_front();
    }
    return true;
  }

  bool Pause(std::uint32_t ms) override {
    const std::uint64_t until = clock_.SteadyMs() + ms;
    for (const Event& e : events_) {
      if (e.kind == Event::Kind::Cancelled && e.atMs <= until) {
        AdvanceTo(e.atMs);
        return false;
      }
    }
    pausedMs_ += ms;
    AdvanceTo(until);
    return true;
  }

  void HangUp() override { hungUp_ = true; }

 private:
  struct Event {
    enum class Kind { Data, Closed, Cancelled } kind;
    std::string text;
    std::uint64_t atMs;
  };
  struct Reply {
    std::string heard;
    std::string reply;
    std::uint32_t afterMs;
    std::uint32_t settleMs;
  };

  void Deliver(Event::Kind kind, std::string text, std::uint32_t afterMs) {
    Event e{kind, std::move(text), clock_.SteadyMs() + afterMs};
    // Kept in time order; equal times keep the order they were given.
    auto at = std::upper_bound(events_.begin(), events_.end(), e.atMs,
                               [](std::uint64_t t, const Event& x) { return t < x.atMs; });
    events_.insert(at, std::move(e));
  }
  void AdvanceTo(std::uint64_t ms) {
    if (ms > clock_.SteadyMs()) clock_.Advance(ms - clock_.SteadyMs());
  }

  ManualClock& clock_;
  std::deque<Reply> answers_;
  std::deque<Event> events_;
  std::string written_;
  std::string heard_;
  std::vector<Sent> sends_;
  std::uint64_t deafUntilMs_ = 0;
  std::optional<ReadResult> ended_;
  bool failWrites_ = false;
  bool hungUp_ = false;
  std::uint64_t pausedMs_ = 0;
};

}  // namespace corvane::testing
