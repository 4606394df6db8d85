// Timers, messages, message boxes, dialog units and outside requests on the
// offscreen platform.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <tuple>

#include "platform/qt/DialogUnits.h"
#include "platform/qt/OutsideRequestListener.h"
#include "platform/qt/QtMessageBoxService.h"
#include "platform/qt/QtMessagePort.h"
#include "platform/qt/QtScheduler.h"
#include "platform/qt/QtWindowTimers.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/window/LocalSockets.h"
#include "platform/window/ManualScheduler.h"
#include "platform/window/OutsideRequests.h"
#include "testing/TempDir.h"
#include "testing/WaitUntil.h"

namespace corvane {
namespace {

// Runs the event loop, each turn waiting for its next event, until `done` holds.
bool PumpUntil(const std::function<bool()>& done) {
  // Events are processed on the calling thread, so Qt timers, posted messages and socket notifiers
  // can fire while a test waits.
  return testing::WaitUntil(done, {.stepMs = 0, .turn = [] {
                                     QCoreApplication::processEvents(
                                         QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
                                   }});
}

// The handler kills the timer that called it, which also checks that stopping a timer from inside
// its own callback works.
TEST(QtWindowTimers, RestartsAndStopsById) {
  QtWindowTimers timers;
  std::vector<std::uint32_t> fired;
  timers.SetHandler([&](std::uint32_t id) {
    fired.push_back(id);
    timers.KillTimer(id);
  });
  // Id 0 is refused, whatever the period.
  EXPECT_FALSE(timers.SetTimer(0, 10));
  ASSERT_TRUE(timers.SetTimer(1124, 60000));
  ASSERT_TRUE(timers.SetTimer(1124, 120000));  // the same id: restarted with the new period
  EXPECT_EQ(timers.IntervalOf(1124), 120000);
  timers.KillTimer(4711);  // unknown: nothing happens
  EXPECT_TRUE(timers.IsRunning(1124));
  timers.KillTimer(1124);
  EXPECT_FALSE(timers.IsRunning(1124));

  // A period of 0 is valid and fires as soon as the event loop runs.
  ASSERT_TRUE(timers.SetTimer(1128, 0));
  ASSERT_TRUE(PumpUntil([&] { return !fired.empty(); }));
  // One more round of events gives a timer that survived KillTimer the chance to fire again and
  // spoil the comparison below.
  QCoreApplication::processEvents();
  EXPECT_EQ(fired, (std::vector<std::uint32_t>{1128}));
  EXPECT_FALSE(timers.IsRunning(1128));
}

TEST(QtMessagePort, PostedMessagesArriveLaterInOrderAndSentOnesAtOnce) {
  QtMessagePort port;
  std::vector<std::uint32_t> got;
  port.SetHandler([&](const WindowMessage& m) {
    got.push_back(m.message);
    return static_cast<std::int32_t>(m.lParam + 1);
  });
  port.Post({1130, 0, 0});
  port.Post({1131, 0, 0});
  // The handler returns lParam + 1, so 41 comes back as 42 and shows that Send passes on the
  // handler's result.
  EXPECT_EQ(port.Send({1132, 0, 41}), 42);
  // No events have been processed since the two posts, so only the sent message has arrived.
  EXPECT_EQ(got, (std::vector<std::uint32_t>{1132}));
  ASSERT_TRUE(PumpUntil([&] { return got.size() == 3; }));
  // The sent message overtook both posted ones, which kept their own order.
  EXPECT_EQ(got, (std::vector<std::uint32_t>{1132, 1130, 1131}));
}

TEST(QtScheduler, RunsDueTasksInOrderAndSkipsCancelledOnes) {
  QtScheduler scheduler;
  std::vector<int> ran;
  scheduler.Schedule(0, [&] { ran.push_back(1); });
  auto cancelled = scheduler.Schedule(0, [&] { ran.push_back(2); });
  scheduler.Schedule(0, [&] { ran.push_back(3); });
  scheduler.Cancel(cancelled);
  // Cancelling id 0, which no task here was given, must leave the other tasks alone.
  scheduler.Cancel(0);
  EXPECT_TRUE(ran.empty());  // never inside Schedule
  // The count reaches 0 only if the cancelled task has left the scheduler as well as the two that
  // ran.
  ASSERT_TRUE(PumpUntil([&] { return scheduler.PendingCount() == 0; }));
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

// Answers the next message box shown, noting its caption and text.
struct BoxSeen {
  QString caption, text;
  QStringList buttons;
  int width = 0;
};
// Call this before showing the box: Show blocks, and the zero timer fires inside the box's own
// event loop. seen is held by reference and must outlive that.
void AnswerNextBox(BoxSeen& seen, const QString& button) {
  QTimer::singleShot(0, [&seen, button] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      // Other top-level widgets and hidden boxes are passed over.
      if (!box || !box->isVisible()) continue;
      seen.caption = box->windowTitle();
      seen.text = box->text();
      seen.width = box->width();
      for (auto* b : box->buttons()) {
        // The mnemonic mark is removed, so "&Yes" is recorded and compared as "Yes".
        const QString plain = QString(b->text()).remove(QLatin1Char('&'));
        seen.buttons << plain;
        // The click waits for a further event, so the remaining buttons are recorded before the
        // box closes. With b as the timer's context, nothing runs if the button is destroyed
        // first.
        if (plain == button) QTimer::singleShot(0, b, [b] { b->click(); });
      }
    }
  });
}

TEST(QtMessageBoxService, CaptionIsTheDisplayNameAtThatMoment) {
  QtMessageBoxService boxes("corvane");
  BoxSeen first;
  AnswerNextBox(first, "OK");
  EXPECT_EQ(boxes.Show("Unable to open country file"), MessageAnswer::Ok);
  EXPECT_EQ(first.caption, "corvane");
  EXPECT_EQ(first.text, "Unable to open country file");
  EXPECT_EQ(first.buttons, QStringList{"OK"});

  // The same service object is renamed between two boxes, so the second caption shows that the
  // name is read for each box and not fixed at construction.
  boxes.SetDisplayName("NomraConnect PDA");
  BoxSeen second;
  AnswerNextBox(second, "No");
  EXPECT_EQ(boxes.Show("Do you want to replace the bookmark?", MessageButtons::YesNo), MessageAnswer::No);
  EXPECT_EQ(second.caption, "NomraConnect PDA");
  EXPECT_EQ(second.buttons, (QStringList{"Yes", "No"}));

  // A short text still gives the caption its whole title, with room for
  // the caption's buttons.
  BoxSeen shortText;
  // "Busy." is much shorter than the caption, so the width checked below has to come from the
  // title and not from the text.
  AnswerNextBox(shortText, "OK");
  boxes.Show("Busy.");
  QFont bold = QApplication::font();
  bold.setBold(true);
  EXPECT_GE(shortText.width, QFontMetrics(bold).horizontalAdvance("NomraConnect PDA") + 100);
}

TEST(DialogUnits, FollowTheFontAndKeepProportions) {
  QFont small("Sans", 8), large("Sans", 16);
  DialogUnits a(small), b(large);
  EXPECT_GT(b.X(134), a.X(134));
  EXPECT_EQ(a.X(0), 0);
  // Four horizontal units make one base width and eight vertical units one base height, so these
  // equalities hold whatever metrics the installed font has.
  EXPECT_EQ(a.X(4), a.BaseX());
  EXPECT_EQ(a.Y(8), a.BaseY());
  // The main form's 134 x 148 units come out taller than wide, like a handheld screen.
  EXPECT_GT(a.Y(148), a.X(134));
}

class OutsideRequestTest : public ::testing::Test {
 protected:
  // The folder has to be set before a listener exists, because the socket's path is worked out in
  // its constructor. Each test gets its own fixture and so its own folder.
  void SetUp() override { setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1); }
  testing::TempDir dir_;
};

TEST_F(OutsideRequestTest, RequestReachesTheWindowOnTheGuiThreadAndTheSocketGoesWithIt) {
  auto window = std::make_unique<QDialog>();
  std::vector<WindowMessage> got;
  std::thread::id deliveredOn;
  // The window owns the listener as its parent, so the test never deletes it.
  auto* listener = new OutsideRequestListener(window.get(), [&](const WindowMessage& m) {
    got.push_back(m);
    deliveredOn = std::this_thread::get_id();
    return 5;
  });
  ASSERT_TRUE(listener->Listening()) << listener->Error();
  const std::uint32_t handle = WindowHandleOf(window.get());
  ASSERT_EQ(handle, listener->Handle());
  ASSERT_NE(handle, 0u);

  // The client needs its own thread: it waits for a reply that the listener can give only while
  // this thread processes events.
  auto client = std::async(std::launch::async, [handle] {
    std::int32_t result = 0;
    auto delivered = SendOutsideRequest(handle, {1126, 0, 7}, &result);
    auto low = SendOutsideRequest(handle, {16, 0, 0});  // a system message: refused
    return std::make_tuple(delivered, result, low);
  });
  // A zero wait only polls the future. Calling get() at this point would block the event loop that
  // has to serve the request.
  ASSERT_TRUE(PumpUntil([&] { return client.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  auto [delivered, result, low] = client.get();
  EXPECT_EQ(delivered, OutsideRequestResult::Delivered);
  EXPECT_EQ(result, 5);
  EXPECT_EQ(low, OutsideRequestResult::Refused);
  // Two requests were sent but one was delivered: the refused one never reached the handler.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (WindowMessage{1126, 0, 7}));
  EXPECT_EQ(deliveredOn, std::this_thread::get_id());

  const auto path = WindowSocketPath(handle);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Only the owner may read or write the socket; the mask drops the file type bits from the mode.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Deleting the window deletes its child listener, whose destructor unlinks the socket. The path
  // is gone at once, and a later request finds no window.
  window.reset();
  EXPECT_NE(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(SendOutsideRequest(handle, {1126, 0, 0}), OutsideRequestResult::NoSuchWindow);
}

// A peer that trickles its request (a byte now and then) neither holds the
// window nor keeps its connection past the deadline, counted from its
// connecting; a whole request meanwhile is served at once.
TEST_F(OutsideRequestTest, ATricklingPeerIsDroppedAtTheDeadlineWithoutHoldingTheWindow) {
  auto window = std::make_unique<QDialog>();
  // Time moves only through Advance, so the deadline can be tested to the millisecond without real
  // waiting.
  ManualScheduler deadlines;
  std::vector<WindowMessage> got;
  auto* listener = new OutsideRequestListener(window.get(), [&](const WindowMessage& m) {
    got.push_back(m);
    return 3;
  }, &deadlines);
  ASSERT_TRUE(listener->Listening()) << listener->Error();
  const std::uint32_t handle = listener->Handle();

  LocalConnectResult connected;
  ScopedFd slow(ConnectToLocalSocket(WindowSocketPath(handle), connected));
  ASSERT_GE(slow.get(), 0);
  ASSERT_TRUE(WriteAllBytes(slow.get(), "C"));
  // The connection counts as pending only once the event loop has accepted it, and its deadline
  // starts there. Advancing the clock earlier would not count against it.
  ASSERT_TRUE(PumpUntil([&] { return listener->PendingCount() == 1; }));
  // This stops one millisecond short of the deadline. The byte sent next must not start a new
  // period.
  deadlines.Advance(kOutsideRequestDeadlineMs - 1);
  ASSERT_TRUE(WriteAllBytes(slow.get(), "V"));

  // A second connection is served in full while the first is still incomplete, since each has its
  // own entry and buffer.
  auto whole = std::async(std::launch::async, [handle] { return SendOutsideRequest(handle, {1126, 0, 8}); });
  ASSERT_TRUE(PumpUntil([&] { return whole.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(whole.get(), OutsideRequestResult::Delivered);
  ASSERT_EQ(got.size(), 1u);
  char reply[12];
  // A negative result means that nothing has arrived and the connection is still open; a closed
  // one without a reply would give 0.
  EXPECT_LT(::recv(slow.get(), reply, sizeof reply, MSG_DONTWAIT), 0) << "the slow peer was answered early";
  EXPECT_EQ(listener->PendingCount(), 1u);

  // The last millisecond completes the period counted from the connecting. The refusal is sent
  // inside Advance, so no events need processing before the reply is read.
  deadlines.Advance(1);
  EXPECT_EQ(listener->PendingCount(), 0u);
  ASSERT_EQ(::recv(slow.get(), reply, sizeof reply, MSG_DONTWAIT), 12);
  // The status is the 32-bit value at offset 4 of the 12-byte reply.
  EXPECT_EQ(ReadU32(reinterpret_cast<unsigned char*>(reply) + 4), static_cast<std::uint32_t>(OutsideRequestResult::Refused));
  // The incomplete request never reached the handler; the one message is still that of the whole
  // request.
  EXPECT_EQ(got.size(), 1u);
}

}  // namespace
}  // namespace corvane
