#include "connection/CallAttempt.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "connection/ConnectionController.h"
#include "connection/ConnectionTestWorld.h"
#include "connection/RecordingConnectionWindow.h"
#include "platform/remote/RasErrors.h"
#include "platform/window/ManualWindowTimers.h"
#include "testing/ForwardingRemoteAccess.h"

namespace corvane {
namespace {

using C = ConnectionController;
using connection_testing::ConnectionWorld;
using connection_testing::DefaultEmulatorConfig;

// The emulated line for "...1234": `result`, and traffic for the first
// `trafficSeconds` after Connected; one idle minute lasts a second.
EmulatorConfig Line(std::uint32_t result, std::uint32_t trafficSeconds) {
  EmulatorConfig c = DefaultEmulatorConfig();
  c.idleMinuteMs = 1000;
  EmulatorConfig::NumberRule rule;
  rule.digits = "1234";
  rule.result = result;
  rule.sendBytesPerSecond = 100;
  rule.receiveBytesPerSecond = 1000;
  rule.trafficSeconds = trafficSeconds;
  c.numbers.push_back(rule);
  return c;
}

// One call through the controller, every attempt's log line kept.
class LoggedCall {
 public:
  explicit LoggedCall(EmulatorConfig config) : w(std::move(config)) {
    w.context.onCallLogged = [this](const CallLogEntry& e) { lines.push_back(e); };
  }
  void Open() {
    pops = {&w.ProviderPop()};
    controller = std::make_unique<C>(w.context, window, timers, port, "9, 555 1234", pops);
    window.onEnd = [this](int) { controller->OnWindowDestroyed(); };
    controller->OnInitDialog();
    Advance(0);
  }
  void Advance(std::uint64_t ms) {
    for (std::uint64_t t = 0; t <= ms; t += 100) {
      const std::uint64_t step = t == 0 ? 0 : 100;
      w.clock.Advance(step);
      w.scheduler.Advance(step);
      port.DeliverPosted();
      timers.Advance(step);
      port.DeliverPosted();
    }
  }

  ConnectionWorld w;
  RecordingConnectionWindow window;
  ManualWindowTimers timers;
  QueuedMessagePort port;
  std::vector<const PopRecord*> pops;
  // Before the controller: its destructor may still log the open attempt.
  std::vector<CallLogEntry> lines;
  std::unique_ptr<C> controller;
};

constexpr std::uint64_t kStart = 1797588000;  // the world's clock, 2026-12-18 10:00:00 UTC

TEST(CallAttempt, AGoodCallShowsMovingTrafficAndLogsItsFiguresOnDisconnect) {
  LoggedCall call(Line(0, 0));
  call.Open();
  call.Advance(2000);
  ASSERT_EQ(call.controller->CallState(), C::kConnected);
  call.Advance(3000);
  const std::string early = call.window.trafficText;
  call.Advance(2000);
  EXPECT_NE(call.window.trafficText, early);
  // 4400 B counted in the 4.9 s since the line came up (the counters move
  // at the end of each of the line's seconds).
  EXPECT_EQ(call.window.trafficText, "Sent: 400 B  Received: 3.9 KB  Rate: 897 B/s");
  EXPECT_TRUE(call.lines.empty());

  call.controller->OnCancel();  // Disconnect, answered Yes
  ASSERT_EQ(call.lines.size(), 1u);
  const CallLogEntry& e = call.lines[0];
  EXPECT_EQ(e.startedAt, kStart);
  EXPECT_EQ(e.popId, "P100");
  EXPECT_EQ(e.city, "San Jose");
  EXPECT_EQ(e.dialString, "9, 555 1234");
  EXPECT_EQ(e.result, "connected");
  EXPECT_EQ(e.reason, "user");
  EXPECT_EQ(e.error, 0u);
  EXPECT_EQ(e.durationSeconds, 5u);
  EXPECT_EQ(e.bytesSent, 500u);  // read at hang-up, a tick after the dialog's line
  EXPECT_EQ(e.bytesReceived, 5000u);
  EXPECT_EQ(call.window.trafficText, "");
}

// The link's counters as a test sets them; every other call goes to the
// emulated service.
class ScriptedCounters final : public testing::ForwardingRemoteAccess {
 public:
  using ForwardingRemoteAccess::ForwardingRemoteAccess;
  std::uint32_t GetConnectionStatistics(RasConnHandle, RasStatistics& stats) override {
    if (!counters) return kRasErrNoConnection;
    stats = *counters;
    return 0;
  }
  std::optional<RasStatistics> counters;
};

// The rate is the counters' growth over the last five seconds of readings,
// the connect's reading the first of them: counters that ran before the call
// came up (the link's, under a tunnel) count nothing, a second without a
// count does not read as a silent line, and a line that went silent reads 0
// once its last count is five seconds old.
TEST(CallAttempt, TheRateIsTheCountersGrowthOverTheLastFiveSecondsOfReadings) {
  struct Reading {
    std::uint64_t atMs;
    std::optional<RasStatistics> counters;
    const char* line;  // null: the connect's reading
  };
  const struct {
    const char* name;
    std::vector<Reading> readings;
  } cases[] = {
      {"connected after 40 s of the link's traffic",
       {{10000, RasStatistics{4000, 40000}, nullptr},
        {11000, RasStatistics{4100, 41000}, "Sent: 4.0 KB  Received: 40.0 KB  Rate: 1.1 KB/s"},
        {12000, RasStatistics{4100, 41000}, "Sent: 4.0 KB  Received: 40.0 KB  Rate: 550 B/s"},
        {13000, RasStatistics{4300, 43000}, "Sent: 4.2 KB  Received: 42.0 KB  Rate: 1.1 KB/s"},
        {14000, RasStatistics{4400, 44000}, "Sent: 4.3 KB  Received: 43.0 KB  Rate: 1.1 KB/s"},
        {15000, RasStatistics{4500, 45000}, "Sent: 4.4 KB  Received: 43.9 KB  Rate: 1.1 KB/s"},
        {16000, RasStatistics{4600, 46000}, "Sent: 4.5 KB  Received: 44.9 KB  Rate: 1.1 KB/s"},
        {19000, RasStatistics{4600, 46000}, "Sent: 4.5 KB  Received: 44.9 KB  Rate: 440 B/s"},
        {21000, RasStatistics{4600, 46000}, "Sent: 4.5 KB  Received: 44.9 KB  Rate: 0 B/s"}}},
      {"no counters at the connect, and counters that start again",
       {{0, std::nullopt, nullptr},
        {1000, RasStatistics{100, 1000}, "Sent: 100 B  Received: 1000 B"},
        {2000, RasStatistics{200, 2000}, "Sent: 200 B  Received: 2.0 KB  Rate: 1.1 KB/s"},
        {3000, RasStatistics{50, 500}, "Sent: 50 B  Received: 500 B"},
        {4000, RasStatistics{150, 1500}, "Sent: 150 B  Received: 1.5 KB  Rate: 1.1 KB/s"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectionWorld w;
    ScriptedCounters remote(w.remote);
    CallAttempt attempt;
    attempt.Begin(kStart, w.ProviderPop(), "9, 555 1234");
    for (const Reading& r : c.readings) {
      SCOPED_TRACE(r.atMs);
      remote.counters = r.counters;
      if (!r.line) {
        attempt.Connected(remote, 7, r.atMs);
      } else {
        EXPECT_EQ(attempt.Sample(remote, 7, r.atMs), r.line);
      }
    }
  }
}

// Under a tunnel the line's counters have run since the dial-up link came
// up; the rate after the tunnel's connect counts only what moved since.
TEST(CallAttempt, TheRateUnderATunnelCountsFromTheTunnelsConnect) {
  LoggedCall call(Line(0, 0));
  call.w.policy.vpnEnabled = true;
  call.Open();
  std::vector<std::string> lines;
  for (int second = 0; second < 12; ++second) {
    call.Advance(1000);
    if (!call.window.trafficText.empty()) lines.push_back(call.window.trafficText);
  }
  ASSERT_EQ(call.controller->CallState(), C::kConnected);
  ASSERT_NE(call.controller->VpnConnection(), 0u);
  ASSERT_GE(lines.size(), 6u);
  // The link had counted 1100 B before the tunnel came up; the first reading
  // after it, 0.9 s later, has one more count of 1100 B.
  EXPECT_EQ(lines[0], "Sent: 200 B  Received: 2.0 KB  Rate: 1.2 KB/s");
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(lines[i].ends_with("  Rate: 1.1 KB/s")) << lines[i];
}

TEST(CallAttempt, ABusyLineLogsItsErrorOnce) {
  LoggedCall call(Line(kRasErrLineBusy, 0));
  call.Open();
  call.Advance(3000);
  call.controller->OnCancel();
  ASSERT_EQ(call.lines.size(), 1u);
  EXPECT_EQ(call.lines[0].result, "failed");
  EXPECT_EQ(call.lines[0].error, kRasErrLineBusy);
  EXPECT_EQ(call.lines[0].durationSeconds, 0u);
  EXPECT_EQ(call.lines[0].bytesReceived, 0u);
}

TEST(CallAttempt, AnIdleLineIsHungUpAfterItsMinutesOnlyWhenTheUserAskedForIt) {
  for (bool useIdleTimeout : {true, false}) {
    SCOPED_TRACE(useIdleTimeout);
    LoggedCall call(Line(0, 3));  // three seconds of traffic, then none
    call.w.user.useIdleTimeout = useIdleTimeout;
    call.w.user.idleTimeout = 2;
    call.Open();
    call.Advance(2000);
    ASSERT_EQ(call.controller->CallState(), C::kConnected);
    call.Advance(7000);  // traffic stops after 3 s; two idle "minutes" of a second each
    if (!useIdleTimeout) {
      call.Advance(60000);
      EXPECT_EQ(call.controller->CallState(), C::kConnected);
      EXPECT_TRUE(call.lines.empty());
      continue;
    }
    EXPECT_EQ(call.controller->CallState(), C::kIdle);
    EXPECT_EQ(call.window.mainText, "Your connection was ended because it was idle.");
    EXPECT_EQ(call.window.endReasonText, "The connection was idle for 2 minutes and was ended.");
    EXPECT_TRUE(call.window.dialAnotherShown);
    EXPECT_EQ(call.w.remote.Connections().size(), 0u);
    ASSERT_EQ(call.lines.size(), 1u);
    EXPECT_EQ(call.lines[0].result, "connected");
    EXPECT_EQ(call.lines[0].reason, "idle");
    EXPECT_EQ(call.lines[0].bytesReceived, 3000u);
    call.controller->OnCancel();
    EXPECT_EQ(call.lines.size(), 1u);
  }
}

TEST(CallAttempt, EveryAttemptOfARedialledCallLogsItsOwnLine) {
  LoggedCall call(Line(kRasErrLineBusy, 0));
  call.w.user.smartRedial = true;
  call.w.user.redialAttempts = 2;
  call.w.user.pauseBetweenDial = 1;
  call.Open();
  call.Advance(20000);
  ASSERT_EQ(call.controller->CallState(), C::kFailed);
  ASSERT_EQ(call.lines.size(), 3u);
  for (const CallLogEntry& e : call.lines) {
    EXPECT_EQ(e.result, "failed");
    EXPECT_EQ(e.error, kRasErrLineBusy);
    EXPECT_EQ(e.dialString, "9, 555 1234");
  }
  EXPECT_LT(call.lines[0].startedAt, call.lines[2].startedAt);
  call.controller->OnCancel();
  EXPECT_EQ(call.lines.size(), 3u);
}

TEST(CallAttempt, AnIdleHangUpIsNeverReconnected) {
  LoggedCall call(Line(0, 3));
  call.w.user.smartRedial = true;
  call.w.user.pauseBetweenDial = 1;
  call.w.user.useIdleTimeout = true;
  call.w.user.idleTimeout = 2;
  call.Open();
  call.Advance(9000);
  ASSERT_EQ(call.controller->CallState(), C::kIdle);
  call.Advance(30000);
  EXPECT_EQ(call.controller->CallState(), C::kIdle);
  EXPECT_EQ(call.w.remote.Connections().size(), 0u);
  for (const std::string& text : call.window.attemptTexts)
    EXPECT_EQ(text.find("Reconnecting"), std::string::npos) << text;
  ASSERT_EQ(call.lines.size(), 1u);
  EXPECT_EQ(call.lines[0].reason, "idle");
}

}  // namespace
}  // namespace corvane
