// The one dialer of a device, in this process: its claim, a later start's,
// a socket left by a killed dialer, and the window that comes forward.
#include "app/DialerInstance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "testing/TempDir.h"
#include "testing/WaitUntil.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class DialerInstanceTest : public ::testing::Test {
 protected:
  DialerInstanceTest() {
    if (const char* value = std::getenv("XDG_RUNTIME_DIR")) previous_ = value;
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    fs::create_directories(device_.path() / "other");
  }
  ~DialerInstanceTest() override {
    if (previous_)
      ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }

  // A claim on another thread, while this one turns the event loop for the
  // running dialer.
  DialerInstance::Claim ClaimWhileServing(const DeviceRoot& root) {
    std::atomic<bool> done = false;
    DialerInstance::Claim claim = DialerInstance::Claim::Unavailable;
    std::thread starter([&] {
      std::unique_ptr<DialerInstance> none;
      std::string note;
      claim = DialerInstance::ClaimDevice(root, none, note);
      done = true;
    });
    EXPECT_TRUE(testing::WaitUntil([&] { return done.load(); },
                                   {.stepMs = 10, .turn = [] { QCoreApplication::processEvents(); }}));
    starter.join();
    return claim;
  }

  testing::TempDir runtime_, device_;
  std::optional<std::string> previous_;
};

TEST_F(DialerInstanceTest, ALaterStartOfTheDeviceIsAnsweredByTheRunningDialer) {
  const DeviceRoot root(device_.path());
  std::unique_ptr<DialerInstance> first;
  std::string note;
  ASSERT_EQ(DialerInstance::ClaimDevice(root, first, note), DialerInstance::Claim::First) << note;
  ASSERT_NE(first, nullptr);
  int forwarded = 0;
  first->Serve([&] { ++forwarded; });

  // The same device by another name finds it; another device does not.
  EXPECT_EQ(ClaimWhileServing(DeviceRoot(device_.path() / "other" / "..")), DialerInstance::Claim::Forwarded);
  EXPECT_EQ(forwarded, 1);
  std::unique_ptr<DialerInstance> elsewhere;
  EXPECT_EQ(DialerInstance::ClaimDevice(DeviceRoot(device_.path() / "other"), elsewhere, note),
            DialerInstance::Claim::First);
  EXPECT_NE(elsewhere->SocketPath(), first->SocketPath());

  // Once the dialer has closed its socket, the next start is the device's dialer.
  const fs::path socket = first->SocketPath();
  first->Close();
  EXPECT_FALSE(fs::exists(socket));
  std::unique_ptr<DialerInstance> next;
  EXPECT_EQ(DialerInstance::ClaimDevice(root, next, note), DialerInstance::Claim::First);
  EXPECT_EQ(forwarded, 1);
}

TEST_F(DialerInstanceTest, ASocketLeftByAKilledDialerIsTakenOver) {
  const DeviceRoot root(device_.path());
  const fs::path folder = DialerInstance::DeviceRuntimeFolder(root);
  ASSERT_EQ(folder.parent_path(), runtime_.path() / "corvane");
  fs::create_directories(folder);
  // Bound and never unlinked, as a dialer killed with SIGKILL leaves it.
  const fs::path stale = folder / "dialer";
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, stale.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::listen(fd, 1);
    ::close(fd);
  }
  ASSERT_TRUE(fs::is_socket(stale));
  std::unique_ptr<DialerInstance> instance;
  std::string note;
  ASSERT_EQ(DialerInstance::ClaimDevice(root, instance, note), DialerInstance::Claim::First) << note;
  EXPECT_EQ(instance->SocketPath(), stale);
  instance->Serve([] {});
  EXPECT_EQ(ClaimWhileServing(root), DialerInstance::Claim::Forwarded);
}

// During a call the Connection Status dialog runs modally over the frame: it
// is the window that comes forward; otherwise the frame.
TEST(BringForwardTest, TheModalWindowComesForwardElseTheFrame) {
  QMainWindow frame;
  frame.show();
  EXPECT_EQ(WindowToBringForward(&frame), &frame);
  QDialog status(&frame);
  status.setModal(true);
  status.show();
  ASSERT_EQ(WindowToBringForward(&frame), &status);
  frame.activateWindow();
  BringForward(WindowToBringForward(&frame));
  EXPECT_TRUE(testing::WaitUntil([&] { return QApplication::activeWindow() == &status; },
                                 {.stepMs = 10, .turn = [] { QCoreApplication::processEvents(); }}));
  status.hide();
  EXPECT_EQ(WindowToBringForward(&frame), &frame);
  EXPECT_EQ(WindowToBringForward(nullptr), nullptr);
}

}  // namespace
}  // namespace corvane
