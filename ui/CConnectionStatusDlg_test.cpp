/*
 * Runs the real dialog against an emulated connection world and checks what its controls show and
 * where they stand. Time is simulated: PumpUntil moves it on while Qt's events are processed, and
 * the modal test does the same from a timer because RunModal blocks. Controls are looked up by
 * their numeric ids, as an outside program would see them. The tests cover a full call with an
 * outside request, closing while dialling, a modal run ended by the user, wrapping without
 * movement, and the mobile rows.
 */
#include "ui/CConnectionStatusDlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>
#include <chrono>
#include <future>
#include <map>

#include <gtest/gtest.h>

#include "connection/ConnectionController.h"
#include "connection/ConnectionTestWorld.h"
#include "mobile/MobilePlanBook.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/window/OutsideRequests.h"
#include "platform/window/ResourceStrings.h"
#include "testing/ForwardingRemoteAccess.h"
#include "testing/WaitUntil.h"

namespace corvane {
namespace {

using connection_testing::ConnectionWorld;

// Runs the event loop, with the emulated service's time moving on, until
// `done` holds.
bool PumpUntil(ConnectionWorld& w, const std::function<bool()>& done) {
  // Each turn moves the scheduler by the same 100 ms given as the step, then gives Qt up to 10 ms
  // for its events, so timers and socket messages of the dialog are served between checks of
  // `done`.
  return testing::WaitUntil(w.clock, done, {.stepMs = 100, .turn = [&w] {
                                              w.scheduler.Advance(100);
                                              QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                                            }});
}

// Mnemonic marks are removed from buttons, so "Dial &Another" reads "Dial Another". A null widget
// fails both casts and yields the last text, which makes a missing control a failed comparison
// instead of a crash.
QString TextOf(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QPushButton*>(w)) return button->text().remove(QLatin1Char('&'));
  return "<no control>";
}

TEST(CConnectionStatusDlgTest, RunsACallAndTakesAnOutsideRequestThroughTheSocket) {
  ConnectionWorld w;
  std::vector<const PopRecord*> pops{&w.ProviderPop()};
  auto dlg = std::make_unique<CConnectionStatusDlg>(w.context, "9, 555 1234", pops);
  EXPECT_EQ(dlg->windowTitle(), "Connection Status");
  EXPECT_EQ(WindowClass(dlg.get()), "CConnectionStatusDlg");
  // The ids are written as numbers on purpose of the check: changing a constant in the dialog's
  // header makes these lookups fail.
  QWidget* cancel = FindControl(dlg.get(), 2);
  QWidget* dialAnother = FindControl(dlg.get(), 1007);
  QWidget* mainText = FindControl(dlg.get(), 1010);
  QWidget* status = FindControl(dlg.get(), 1011);
  EXPECT_EQ(TextOf(cancel), "Cancel");
  EXPECT_EQ(TextOf(dialAnother), "Dial Another");
  // isHidden() is asked because the dialog is not shown yet: isVisible() would be false for every
  // child, hidden or not.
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

  // Showing starts the controller synchronously, so the macro holds the handle by the next check
  // without any pumping.
  dlg->show();
  const std::uint32_t handle = WindowHandleOf(dlg.get());
  EXPECT_EQ(w.macros.Find("<WinHandle>")->value, std::to_string(handle));
  ASSERT_TRUE(PumpUntil(w, [&] { return dlg->Controller().CallState() == ConnectionController::kConnected; }));
  EXPECT_EQ(TextOf(cancel), "Disconnect");
  EXPECT_FALSE(dialAnother->isHidden());
  EXPECT_EQ(TextOf(mainText), "Connected to San Jose 9, 555 1234");

  // The request is sent from a second thread because this one has to go on processing events for
  // the dialog to receive it. The handle is captured by value and needs nothing from the dialog.
  auto client = std::async(std::launch::async, [handle] {
    return SendOutsideRequest(handle, {ConnectionController::kAskDisconnectMessage, 0xFFFFFFFFu, 8});
  });
  // A wait of zero seconds only polls the future; a blocking wait here would stop the event loop
  // that the answer depends on.
  ASSERT_TRUE(PumpUntil(w, [&] { return client.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(client.get(), OutsideRequestResult::Delivered);
  // The outside request ends the call but not the dialog: the window stays open with the reason,
  // and its button is Cancel again.
  EXPECT_EQ(dlg->Controller().CallState(), ConnectionController::kIdle);
  EXPECT_EQ(TextOf(mainText), "Your connection was ended because it was idle.");
  EXPECT_EQ(TextOf(cancel), "Cancel");
  EXPECT_TRUE(w.remote.Connections().empty());

  // With no live connection left, the button merely closes the window, so the result is Rejected
  // and UserEnded() stays false.
  qobject_cast<QPushButton*>(cancel)->click();
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  EXPECT_FALSE(dlg->UserEnded());
  EXPECT_EQ(w.LocationValue(), connection_testing::EarlierLocation());
  EXPECT_TRUE(w.messages.shown.empty());
  // After destruction the old handle must no longer reach anything; the copy taken earlier makes
  // the question possible.
  dlg.reset();
  EXPECT_EQ(SendOutsideRequest(handle, {ConnectionController::kAskDisconnectMessage, 0, 0}),
            OutsideRequestResult::NoSuchWindow);
}

TEST(CConnectionStatusDlgTest, TheWindowCloseRequestWhileDialingCancelsTheCall) {
  ConnectionWorld w;
  // The launched arguments later prove that the cancellation ran its event action; ownership of
  // the action moves to the list.
  auto action = std::make_unique<EventAction>();
  action->commandLine = "agent -cancelled";
  w.user.Actions().List(6)->Append(std::move(action));
  std::vector<const PopRecord*> pops{&w.ProviderPop()};
  CConnectionStatusDlg dlg(w.context, "9, 555 1234", pops);
  dlg.show();
  ASSERT_TRUE(PumpUntil(w, [&] { return dlg.Controller().CallState() == ConnectionController::kDialing; }));
  // close() reaches closeEvent, which refuses the event and asks the controller. The checks follow
  // without pumping, so the whole cancellation has to finish within this call.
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
  // RunModal does not return until the dialog ends, so the test acts from this timer, which fires
  // inside the modal event loop. Each tick moves both clock and scheduler by 100 ms.
  QObject::connect(&driver, &QTimer::timeout, [&] {
    w.clock.Advance(100);
    w.scheduler.Advance(100);
    auto* dlg = qobject_cast<CConnectionStatusDlg*>(QApplication::activeModalWidget());
    // A limit against hanging: after 2000 ticks, or 200 simulated seconds, the dialog is ended
    // directly. The tick count is then above 2000 and the EXPECT_LT below fails.
    if (++ticks > 2000) {
      if (dlg) dlg->done(QDialog::Rejected);
      return;
    }
    if (dlg && dlg->Controller().CallState() == ConnectionController::kConnected)
      qobject_cast<QPushButton*>(FindControl(dlg, 2))->click();
  });
  driver.start(1);
  // True, because the user ended a live connection. The dialog is already destroyed here, so the
  // remaining checks look at the world alone.
  EXPECT_TRUE(CConnectionStatusDlg::RunModal(w.context, "9, 555 1234", pops, nullptr));
  driver.stop();
  EXPECT_LT(ticks, 2000);
  EXPECT_EQ(w.messages.Texts(), std::vector<std::string>{"Do you really want to disconnect?"});
  EXPECT_TRUE(w.remote.Connections().empty());
  EXPECT_EQ(w.LocationValue(), connection_testing::EarlierLocation());
}

// The lines of `label`'s shown text as the label wraps it.
QStringList WrappedLines(QLabel* label) {
  // Repeats the wrapping with the label's own font, width and word-wrap mode, since QLabel does
  // not tell where its lines break.
  QTextLayout layout(label->text(), label->font());
  QTextOption option(Qt::AlignCenter);
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The width must be set before the line's start and length are read, as this is the step that
    // decides where it breaks.
    line.setLineWidth(label->contentsRect().width());
    lines << label->text().mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

// Every listed control must exist, because the result of FindControl is used unchecked; 1022 is
// there only with the emulated remote access. Key 0, which is no control here, holds the dialog's
// own size.
std::map<int, QRect> Geometries(QWidget* dlg) {
  std::map<int, QRect> g;
  for (int id : {1010, 1011, 1012, 1020, 1021, 1022, 2, 1007}) g[id] = FindControl(dlg, id)->geometry();
  g[0] = QRect(QPoint(), dlg->size());
  return g;
}

// While a call runs, texts of any length wrap within the dialog's one width:
// no control moves as the counters grow or the attempt line comes and goes;
// a long text is shown whole; a count stays with its unit; the emulated
// handheld says so on a line of its own below the status line.
TEST(CConnectionStatusDlgTest, TextsWrapWithinAWidthThatNeverChanges) {
  ConnectionWorld w;
  std::vector<const PopRecord*> pops{&w.ProviderPop()};
  CConnectionStatusDlg dlg(w.context, "9, 555 1234", pops);
  dlg.show();
  // Activating the layout applies pending size changes at once; processing events then delivers
  // what they have posted.
  auto settle = [&] {
    dlg.layout()->activate();
    QCoreApplication::processEvents();
  };
  dlg.SetMainText("Connected to San Jose 9, 555 1234");
  dlg.SetStatusText("Duration: 00:00:01");
  dlg.SetTrafficText("Sent: 0 B  Received: 0 B");
  dlg.ShowDialAnother(true);
  dlg.SetCancelCaption("Disconnect");
  settle();
  // Taken with short texts and the attempt line hidden. Comparing whole maps later catches a move
  // or a change of size in any of these controls and in the dialog.
  const auto before = Geometries(&dlg);
  for (const char* traffic :
       {"Sent: 1.2 KB  Received: 5.8 KB  Rate: 1.1 KB/s", "Sent: 812.4 MB  Received: 1,873.9 MB  Rate: 117.2 KB/s",
        "Sent: 99,999.9 MB  Received: 99,999.9 MB  Rate: 99,999.9 KB/s"}) {
    dlg.SetTrafficText(traffic);
    dlg.SetStatusText("Duration: 123:59:59");
    dlg.SetAttemptText("Next attempt in 1 seconds: attempt 2 of 3, Boston (US1006)");
    settle();
    EXPECT_EQ(Geometries(&dlg), before) << traffic;
    // An empty text hides the line but its room is retained, so the geometry has to match in this
    // state too.
    dlg.SetAttemptText("");
    settle();
    EXPECT_EQ(Geometries(&dlg), before) << traffic;
  }

  auto* status = qobject_cast<QLabel*>(FindControl(&dlg, 1011));
  const QString denied = QString::fromStdString(LoadResourceString(120));
  // The status line keeps a single line for itself, so a long text has to raise its height; the
  // width must stay as it was.
  dlg.SetStatusText(denied.toStdString());
  settle();
  EXPECT_EQ(dlg.width(), before.at(0).width());
  // The height of 10000 serves as no limit, so the rectangle is what the text needs when wrapped
  // at the label's width.
  const QRect needed = status->fontMetrics().boundingRect(QRect(0, 0, status->contentsRect().width(), 10000),
                                                          Qt::AlignCenter | Qt::TextWordWrap, denied);
  EXPECT_LE(needed.width(), status->contentsRect().width());
  EXPECT_LE(needed.height(), status->contentsRect().height());
  EXPECT_LE(status->geometry().right(), dlg.rect().right());

  auto* main = qobject_cast<QLabel*>(FindControl(&dlg, 1010));
  // Lengthening the filler one character at a time shifts the count along the line, so the wrap is
  // tried at many places around "(0 seconds)".
  for (int n = 1; n <= 40; ++n) {
    const std::string text = "Dialing " + std::string(static_cast<std::size_t>(n), 'x') + " 555 1234...(0 seconds)";
    dlg.SetMainText(text);
    settle();
    for (const QString& line : WrappedLines(main)) EXPECT_FALSE(line.startsWith("seconds")) << text;
    // The shown text has a no-break space before "seconds"; the property must still give the text
    // with its ordinary space.
    EXPECT_EQ(main->property(kExactTextProperty).toString().toStdString(), text);
  }
  auto* traffic = qobject_cast<QLabel*>(FindControl(&dlg, 1020));
  // Here a growing number pushes the units and names that follow. A line beginning with a unit, or
  // ending in a colon, would mean that a phrase was split.
  for (int n = 1; n <= 30; ++n) {
    const std::string text =
        "Sent: " + std::string(static_cast<std::size_t>(n), '9') + " B  Received: 7.0 KB  Rate: 1.9 KB/s";
    dlg.SetTrafficText(text);
    settle();
    for (const QString& line : WrappedLines(traffic))
      EXPECT_FALSE(line.startsWith("KB") || line.startsWith("B ") || line == "B" || line.trimmed().endsWith(':'))
          << text;
  }

  auto* emulated = qobject_cast<QLabel*>(FindControl(&dlg, CConnectionStatusDlg::kIdEmulatedText));
  ASSERT_NE(emulated, nullptr);
  EXPECT_EQ(emulated->text(), CConnectionStatusDlg::kEmulatedText);
  EXPECT_TRUE(emulated->isVisible());
  EXPECT_GE(emulated->geometry().top(), status->geometry().bottom());
  // The simulation notice has its own label, so the status line still holds exactly the text set
  // before.
  EXPECT_EQ(status->text(), denied);
}

// The emulated line, answering for a mobile one's status as the modem has it.
class MobileRemote final : public testing::ForwardingRemoteAccess {
 public:
  using ForwardingRemoteAccess::ForwardingRemoteAccess;
  // Answers from the public `status` at each call, whatever the handle, so a test can change the
  // modem's report in the middle of a call.
  std::uint32_t GetMobileStatus(RasConnHandle, RasMobileStatus& out) override {
    out = status;
    return 0;
  }
  RasMobileStatus status;
};

// A call on a mobile line shows the network and the signal below the status
// line, in rows kept from the start: the modem's answers move no control.
// A modem's call has no such rows.
TEST(CConnectionStatusDlgTest, AMobileLineShowsTheNetworkAndTheSignal) {
  ConnectionWorld w;
  // Wraps the world's emulated access, so one connection can be made while the mobile status comes
  // from the test.
  MobileRemote remote{w.remote};
  remote.status.operatorName = "Telco";
  remote.status.technology = "LTE";
  remote.status.roaming = true;
  remote.status.signalDbm = -73;
  remote.status.signalBars = 3;
  MobilePlanBook book;
  MobileApn apn;
  apn.apn = "internet.telco";
  book.Assign({MobilePlan{"de", "Telco", "26201", apn, false}});
  // Takes its parts from the world except the remote access and the plan book, which are the
  // test's own and outlive the context.
  ConnectionContext context{*w.hive, remote,        w.telephony, w.messages, w.customer, w.policy,
                            w.user,  w.devices,     w.run,       w.macros,   w.launcher, w.waitCursor,
                            w.clock, w.diagnostics, w.root,      nullptr,    &book};
  {
    // The same context with its plan book, but a record that has no plan: the rows must not even
    // be created. The inner scope destroys this dialog before the mobile call begins.
    std::vector<const PopRecord*> modem{&w.ProviderPop()};
    CConnectionStatusDlg dlg(context, "9, 555 1234", modem);
    for (int id : {CConnectionStatusDlg::kIdMobileNetworkText, CConnectionStatusDlg::kIdSignalBars,
                   CConnectionStatusDlg::kIdSignalText})
      EXPECT_EQ(FindControl(&dlg, id), nullptr) << id;
  }

  // Points into the book, which therefore has to stay unchanged while the dialog lives.
  std::vector<const PopRecord*> pops{&book.Pops().front()};
  CConnectionStatusDlg dlg(context, "*99#", pops);
  auto* network = qobject_cast<QLabel*>(FindControl(&dlg, CConnectionStatusDlg::kIdMobileNetworkText));
  QWidget* bars = FindControl(&dlg, CConnectionStatusDlg::kIdSignalBars);
  auto* signal = qobject_cast<QLabel*>(FindControl(&dlg, CConnectionStatusDlg::kIdSignalText));
  ASSERT_TRUE(network && bars && signal);
  dlg.show();
  EXPECT_FALSE(network->isVisible());
  QCoreApplication::processEvents();
  // Measured while the mobile rows are still hidden. Equality after they appear shows that their
  // room was kept from the beginning.
  const QRect cancelAt = FindControl(&dlg, 2)->geometry();
  const QSize size = dlg.size();

  ASSERT_TRUE(PumpUntil(w, [&] { return dlg.Controller().CallState() == ConnectionController::kConnected; }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(network->isVisible());
  EXPECT_EQ(network->text(), "Roaming on Telco · LTE");
  EXPECT_EQ(signal->text(), "-73 dBm");
  EXPECT_EQ(bars->accessibleName(), "Signal: 3 of 4 bars");
  EXPECT_GE(network->geometry().top(), FindControl(&dlg, 1011)->geometry().bottom());
  EXPECT_EQ(FindControl(&dlg, 2)->geometry(), cancelAt);
  EXPECT_EQ(dlg.size(), size);

  // Refreshed on the duration's tick.
  remote.status.roaming = false;
  remote.status.signalDbm = -101;
  remote.status.signalBars = 1;
  const std::uint64_t at = w.clock.SteadyMs();
  // More than a second of simulated time must pass as well as the text change, which leaves room
  // for a tick after the new report was set.
  ASSERT_TRUE(PumpUntil(w, [&] { return w.clock.SteadyMs() >= at + 1100 && signal->text() == "-101 dBm"; }));
  EXPECT_EQ(network->text(), "Telco · LTE");
  EXPECT_EQ(bars->accessibleName(), "Signal: 1 of 4 bars");
  EXPECT_EQ(dlg.size(), size);
}

}  // namespace
}  // namespace corvane
