#include "connection/CallAttempt.h"

#include <gtest/gtest.h>

#include "connection/ConnectionController.h"
#include "connection/ConnectionTestWorld.h"
#include "connection/RecordingConnectionWindow.h"
#include "platform/window/ManualWindowTimers.h"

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
  EXPECT_EQ(call.window.trafficText, "Sent: 400 B  Received: 3.9 KB  Rate: 1.1 KB/s");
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
