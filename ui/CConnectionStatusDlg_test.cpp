#include "ui/CConnectionStatusDlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QApplication>
#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "connection/ConnectionController.h"
#include "connection/ConnectionTestWorld.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/window/OutsideRequests.h"
#include "testing/WaitUntil.h"

namespace corvane {
namespace {

using connection_testing::ConnectionWorld;

// Runs the event loop, with the emulated service's time moving on, until
// `done` holds.
bool PumpUntil(ConnectionWorld& w, const std::function<bool()>& done) {
  return testing::WaitUntil(w.clock, done, {.stepMs = 100, .turn = [&w] {
                                              w.scheduler.Advance(100);
                                              QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                                            }});
}

QString TextOf(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QPushButton*>(w)) return button->text();
  return "<no control>";
}

TEST(CConnectionStatusDlgTest, RunsACallAndTakesAnOutsideRequestThroughTheSocket) {
  ConnectionWorld w;
  std::vector<const PopRecord*> pops{&w.ProviderPop()};
  auto dlg = std::make_unique<CConnectionStatusDlg>(w.context, "9, 555 1234", pops);
  EXPECT_EQ(dlg->windowTitle(), "Connection Status");
  EXPECT_EQ(WindowClass(dlg.get()), "CConnectionStatusDlg");
  QWidget* cancel = FindControl(dlg.get(), 2);
  QWidget* dialAnother = FindControl(dlg.get(), 1007);
  QWidget* mainText = FindControl(dlg.get(), 1010);
  QWidget* status = FindControl(dlg.get(), 1011);
  EXPECT_EQ(TextOf(cancel), "Cancel");
  EXPECT_EQ(TextOf(dialAnother), "Dial Another");
  EXPECT_TRUE(dialAnother->isHidden());
  EXPECT_EQ(TextOf(mainText), "Initializing...");
  EXPECT_EQ(TextOf(status), "");
  // The attempt line of a redialling call shows only with text.
  QWidget* attempt = FindControl(dlg.get(), 1012);
  ASSERT_NE(attempt, nullptr);
  EXPECT_TRUE(attempt->isHidden());
  dlg->SetAttemptText("Attempt 2 of 3, Boston (US1006)");
  EXPECT_FALSE(attempt->isHidden());
  dlg->SetAttemptText("");
  EXPECT_TRUE(attempt->isHidden());
  ASSERT_TRUE(dlg->ListensForOutsideRequests()) << dlg->ListenError();

  dlg->show();
  const std::uint32_t handle = WindowHandleOf(dlg.get());
  EXPECT_EQ(w.macros.Find("<WinHandle>")->value, std::to_string(handle));
  ASSERT_TRUE(PumpUntil(w, [&] { return dlg->Controller().CallState() == ConnectionController::kConnected; }));
  EXPECT_EQ(TextOf(cancel), "Disconnect");
  EXPECT_FALSE(dialAnother->isHidden());
  EXPECT_EQ(TextOf(mainText), "Connected to San Jose 9, 555 1234");

  auto client = std::async(std::launch::async, [handle] {
    return SendOutsideRequest(handle, {ConnectionController::kAskDisconnectMessage, 0xFFFFFFFFu, 8});
  });
  ASSERT_TRUE(PumpUntil(w, [&] { return client.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(client.get(), OutsideRequestResult::Delivered);
  EXPECT_EQ(dlg->Controller().CallState(), ConnectionController::kIdle);
  EXPECT_EQ(TextOf(mainText), "Your connection was ended because it was idle.");
  EXPECT_EQ(TextOf(cancel), "Cancel");
  EXPECT_TRUE(w.remote.Connections().empty());

  qobject_cast<QPushButton*>(cancel)->click();
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  EXPECT_FALSE(dlg->UserEnded());
  EXPECT_EQ(w.LocationValue(), connection_testing::EarlierLocation());
  EXPECT_TRUE(w.messages.shown.empty());
  dlg.reset();
  EXPECT_EQ(SendOutsideRequest(handle, {ConnectionController::kAskDisconnectMessage, 0, 0}),
            OutsideRequestResult::NoSuchWindow);
}

TEST(CConnectionStatusDlgTest, TheWindowCloseRequestWhileDialingCancelsTheCall) {
  ConnectionWorld w;
  auto action = std::make_unique<EventAction>();
  action->commandLine = "agent -cancelled";
  w.user.Actions().List(6)->Append(std::move(action));
  std::vector<const PopRecord*> pops{&w.ProviderPop()};
  CConnectionStatusDlg dlg(w.context, "9, 555 1234", pops);
  dlg.show();
  ASSERT_TRUE(PumpUntil(w, [&] { return dlg.Controller().CallState() == ConnectionController::kDialing; }));
  dlg.close();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(w.launcher.Arguments(), std::vector<std::string>{"-cancelled"});
  EXPECT_EQ(dlg.Controller().CallState(), ConnectionController::kTerminated);
  EXPECT_EQ(w.LocationValue(), connection_testing::EarlierLocation());
}

TEST(CConnectionStatusDlgTest, AModalRunEndsWhenTheUserDisconnects) {
  ConnectionWorld w;
  std::vector<const PopRecord*> pops{&w.ProviderPop()};
  // Inside the modal loop: the service's time moves on, and once the call is
  // connected the user presses Disconnect (the question is answered Yes).
  QTimer driver;
  int ticks = 0;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    w.clock.Advance(100);
    w.scheduler.Advance(100);
    auto* dlg = qobject_cast<CConnectionStatusDlg*>(QApplication::activeModalWidget());
    if (++ticks > 2000) {
      if (dlg) dlg->done(QDialog::Rejected);
      return;
    }
    if (dlg && dlg->Controller().CallState() == ConnectionController::kConnected)
      qobject_cast<QPushButton*>(FindControl(dlg, 2))->click();
  });
  driver.start(1);
  EXPECT_TRUE(CConnectionStatusDlg::RunModal(w.context, "9, 555 1234", pops, nullptr));
  driver.stop();
  EXPECT_LT(ticks, 2000);
  EXPECT_EQ(w.messages.Texts(), std::vector<std::string>{"Do you really want to disconnect?"});
  EXPECT_TRUE(w.remote.Connections().empty());
  EXPECT_EQ(w.LocationValue(), connection_testing::EarlierLocation());
}

}  // namespace
}  // namespace corvane
