/*
 * Exercises the local sockets through which other programs reach a window, using real sockets,
 * threads and forked children. The fixtures redirect the environment variables that decide the
 * runtime folder; a test then listens there and runs a client on its own thread, or in a child
 * under another user id, while a server thread answers. What a server thread records lives in the
 * test's own vectors, so the test joins that thread before reading them. The last tests cover the
 * folder used without XDG_RUNTIME_DIR and the states in which it is refused.
 */
#include "platform/window/OutsideRequests.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/window/AutomationProtocol.h"
#include "platform/window/LocalSockets.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// Points the runtime folder into a fresh temporary folder for each test.
class LocalSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A variable that was set but empty differs from one that was not set, so hadOld_ records
    // which it was. The value is copied before setenv, which may invalidate the pointer from
    // getenv.
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old) saved_ = old;
    hadOld_ = old != nullptr;
    setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    ASSERT_TRUE(EnsureWindowRuntimeFolder(nullptr));
  }
  void TearDown() override {
    if (hadOld_) setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
  }

  // Serves `count` connections on a thread, recording what was delivered.
  std::thread Serve(int listener, int count, std::vector<WindowMessage>& delivered,
                    std::vector<OutsideRequestResult>& outcomes) {
    // The thread holds references to the caller's vectors, so the caller must join it before
    // reading them or leaving their scope. `count` must equal the connections the test makes,
    // refused ones included: with a larger count the thread stays in accept and join does not
    // return.
    return std::thread([listener, count, &delivered, &outcomes] {
      for (int i = 0; i < count; ++i) {
        ScopedFd c(::accept(listener, nullptr, nullptr));
        if (c.get() < 0) return;
        outcomes.push_back(ServeOutsideRequest(c.get(), [&](const WindowMessage& m) {
          delivered.push_back(m);
          // Doubling the long parameter gives a result that can only come from this handler: 7 is
          // answered with 14.
          return static_cast<std::int32_t>(m.lParam * 2);
        }));
      }
    });
  }

  testing::TempDir dir_;
  std::string saved_;
  bool hadOld_ = false;
};

TEST_F(LocalSocketTest, RuntimeFolderAndSocketArePrivate) {
  struct stat st {};
  ASSERT_EQ(::stat(WindowRuntimeFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ScopedFd listener(ListenOnLocalSocket(WindowSocketPath(42), nullptr));
  ASSERT_GE(listener.get(), 0);
  ASSERT_EQ(::stat(WindowSocketPath(42).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A socket that still answers is not taken over; one left behind is.
  std::string error;
  EXPECT_LT(ListenOnLocalSocket(WindowSocketPath(42), &error), 0);
  EXPECT_NE(error.find("in use"), std::string::npos);
  ::close(listener.release());
  ScopedFd again(ListenOnLocalSocket(WindowSocketPath(42), nullptr));
  EXPECT_GE(again.get(), 0);
}

// Only the outside request comes from outside: a forged progress
// notification or dial start would steer the call.
TEST_F(LocalSocketTest, OnlyTheOutsideRequestIsDelivered) {
  struct Case {
    std::uint32_t message;
    OutsideRequestResult outcome;
  };
  const Case cases[] = {
      {1126, OutsideRequestResult::Delivered},
      {1023, OutsideRequestResult::Refused},  // below the user range
      {1128, OutsideRequestResult::Refused},  // the dial start
      {1130, OutsideRequestResult::Refused},  // a tunnel notification
      {0xCCCD, OutsideRequestResult::Refused},  // a dial-up progress notification
      {1132, OutsideRequestResult::Refused},
  };
  ScopedFd listener(ListenOnLocalSocket(WindowSocketPath(7), nullptr));
  ASSERT_GE(listener.get(), 0);
  std::vector<WindowMessage> delivered;
  std::vector<OutsideRequestResult> outcomes;
  // One thread serves the cases in turn, and a refusal uses up a connection just as a delivery
  // does, so the count is the number of cases.
  std::thread server = Serve(listener.get(), static_cast<int>(std::size(cases)), delivered, outcomes);

  for (const Case& c : cases) {
    std::int32_t result = 0;
    EXPECT_EQ(SendOutsideRequest(7, {c.message, 0xFFFFFFFFu, 7}, &result), c.outcome) << c.message;
    if (c.outcome == OutsideRequestResult::Delivered) {
      EXPECT_EQ(result, 14);
    }
  }
  server.join();
  // Of six requests only the first reached the handler. The word 0xFFFFFFFF shows that all 32 bits
  // survive the trip.
  EXPECT_EQ(delivered, (std::vector<WindowMessage>{{1126, 0xFFFFFFFFu, 7}}));

  // No socket was made for handle 8, and that must be told apart from a refusal.
  EXPECT_EQ(SendOutsideRequest(8, {1126, 0, 0}), OutsideRequestResult::NoSuchWindow);
}

// The child switches to another user and tries to end the call.
OutsideRequestResult SendAsOtherUser(std::uint32_t handle) {
  // The pipe brings the child's result back as a whole int, which the parent turns into the enum
  // again.
  int fds[2];
  // Both callers expect Refused, so returning Delivered makes a failed pipe fail the test.
  if (pipe(fds) != 0) return OutsideRequestResult::Delivered;
  pid_t child = fork();
  if (child == 0) {
    // 99 matches no OutsideRequestResult, so a child that could not switch users cannot pass for a
    // refused one. The group is changed first, because after setuid the process no longer has the
    // right to change it.
    int r = 99;
    if (setgid(65534) == 0 && setuid(65534) == 0) r = static_cast<int>(SendOutsideRequest(handle, {1126, 0, 0}));
    (void)!write(fds[1], &r, sizeof r);
    // _exit ends the child without running the test program's exit handlers or the destructors of
    // the fixture it shares by copy, such as the temporary folder's.
    _exit(0);
  }
  int r = 99;
  (void)!read(fds[0], &r, sizeof r);
  waitpid(child, nullptr, 0);
  close(fds[0]);
  close(fds[1]);
  return static_cast<OutsideRequestResult>(r);
}

TEST_F(LocalSocketTest, AnotherUserIsRefusedEvenWhenTheFolderIsOpen) {
  if (geteuid() != 0) GTEST_FAIL() << "needs root to switch users (make test runs as root)";
  // No server thread runs for the first attempt, so its refusal has to come from the closed folder
  // and not from an answer.
  ScopedFd listener(ListenOnLocalSocket(WindowSocketPath(9), nullptr));
  ASSERT_GE(listener.get(), 0);
  // Closed folder: the other user cannot even reach the socket.
  EXPECT_EQ(SendAsOtherUser(9), OutsideRequestResult::Refused);

  // Opened up: the connection gets through and the peer check refuses it.
  ASSERT_EQ(::chmod(WindowRuntimeFolder().c_str(), 0777), 0);
  // Reaching a socket needs search permission on the folders above it, hence the parent is opened
  // too; connecting needs write permission on the socket itself, hence 0666 below.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(WindowSocketPath(9).c_str(), 0666), 0);
  std::vector<WindowMessage> delivered;
  std::vector<OutsideRequestResult> outcomes;
  std::thread server = Serve(listener.get(), 1, delivered, outcomes);
  EXPECT_EQ(SendAsOtherUser(9), OutsideRequestResult::Refused);
  server.join();
  EXPECT_TRUE(delivered.empty());
  // The recorded outcome proves that this time the connection was accepted and then refused by
  // ServeOutsideRequest, before the handler was called.
  EXPECT_EQ(outcomes, (std::vector<OutsideRequestResult>{OutsideRequestResult::Refused}));
}

TEST_F(LocalSocketTest, AutomationRequestRoundTrip) {
  const auto path = AutomationSocketPath(getpid());
  ScopedFd listener(ListenOnLocalSocket(path, nullptr));
  ASSERT_GE(listener.get(), 0);
  // Without a process id the search finds the one automation socket in the folder; with an id it
  // must match exactly, so process 1 finds nothing.
  EXPECT_EQ(FindAutomationSocket(std::nullopt), path);
  EXPECT_EQ(FindAutomationSocket(getpid()), path);
  EXPECT_EQ(FindAutomationSocket(1), std::nullopt);

  std::vector<std::string> received;
  std::thread server([&] {
    ScopedFd c(::accept(listener.get(), nullptr, nullptr));
    if (ReadAutomationRequest(c.get(), received))
      WriteAutomationReply(c.get(), {1, "out\n", "no such window"});
  });
  // The empty last argument checks that it is neither dropped nor merged, and the reply uses a
  // different value in each field so that a mix-up would show.
  AutomationReply reply = RunAutomationRequest(path, {"click", "CAboutDlg", "1", ""}, 5000);
  server.join();
  EXPECT_EQ(received, (std::vector<std::string>{"click", "CAboutDlg", "1", ""}));
  EXPECT_EQ(reply.exitCode, 1);
  EXPECT_EQ(reply.out, "out\n");
  EXPECT_EQ(reply.error, "no such window");

}

TEST_F(LocalSocketTest, AutomationWithoutAServerIsUnavailable) {
  AutomationReply reply = RunAutomationRequest(AutomationSocketPath(1), {"tree"}, 1000);
  EXPECT_EQ(reply.exitCode, kAutomationUnavailable);
}

// Without XDG_RUNTIME_DIR the folder is one only its user can make: another
// user who makes it first (as they could a fixed name in /tmp) would switch
// the automation and outside requests off.
class FallbackFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // All three variables are cleared because each could steer the choice of folder; only HOME is
    // then set, to the temporary folder. Those that were not set are left out of saved_, so
    // TearDown leaves them unset.
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"}) {
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
      unsetenv(name);
    }
    setenv("HOME", home_.path().c_str(), 1);
  }
  void TearDown() override {
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"}) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  testing::TempDir home_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

// Runs `f` in a child switched to user nobody; its result, or -1.
template <typename F>
int AsNobody(F f) {
  pid_t child = fork();
  // The result travels as the exit status, which keeps only its low 8 bits, so `f` should return a
  // small non-negative number. What `f` changes in memory stays in the child.
  if (child == 0) _exit(setgid(65534) == 0 && setuid(65534) == 0 ? f() : 99);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FallbackFolderTest, AnotherUserCannotMakeTheFolderFirst) {
  const std::filesystem::path folder = WindowRuntimeFolder();
  ASSERT_EQ(folder, home_.path() / ".cache" / "corvane" / "run");
  if (geteuid() == 0) {
    // With mode 0700 on the home folder, another user cannot create anything beneath it.
    ASSERT_EQ(::chmod(home_.path().c_str(), 0700), 0);
    EXPECT_EQ(AsNobody([&] {
                std::filesystem::path made;
                int failures = 0;
                // Tries the path one part at a time from the root. Parts that already exist give
                // EEXIST and do not count; at least one other failure means the folder could not
                // be made, which the child reports as 0.
                for (const auto& part : folder) {
                  made /= part;
                  if (::mkdir(made.c_str(), 0777) != 0 && errno != EEXIST) ++failures;
                }
                return failures > 0 ? 0 : 1;
              }),
              0);
  }
  std::string error;
  ASSERT_TRUE(EnsureWindowRuntimeFolder(&error)) << error;
  // Walks up from "run" through "corvane" to ".cache" and stops before the home folder, so every
  // level that was created must be private, not just the last.
  for (auto p = folder; p != home_.path(); p = p.parent_path()) {
    struct stat st {};
    ASSERT_EQ(::lstat(p.c_str(), &st), 0) << p;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  ScopedFd listener(ListenOnLocalSocket(WindowSocketPath(5), &error));
  EXPECT_GE(listener.get(), 0) << error;
}

TEST_F(FallbackFolderTest, AFolderThatIsNotTheUsersOwnIsRefusedAndTheMessageSaysWhatIsOff) {
  struct Case {
    const char* what;
    bool needsRoot;
    // Puts the folder into the state under test before EnsureWindowRuntimeFolder sees it.
    std::function<void(const std::filesystem::path&)> make;
    bool accepted;
    const char* reason;
  };
  const Case cases[] = {
      {"another user's", true,
       [](const std::filesystem::path& f) {
         std::filesystem::create_directories(f);
         (void)!::chown(f.c_str(), 65534, 65534);
       },
       false, "belongs to user 65534"},
      {"a link to a folder", false,
       [this](const std::filesystem::path& f) {
         // Only the parent is created, since the link itself must take the folder's name.
         std::filesystem::create_directories(f.parent_path());
         std::filesystem::create_directories(home_.path() / "elsewhere");
         std::filesystem::create_symlink(home_.path() / "elsewhere", f);
       },
       false, "not a folder"},
      {"the user's own, left open", false,
       [](const std::filesystem::path& f) {
         std::filesystem::create_directories(f);
         ::chmod(f.c_str(), 0777);
       },
       true, ""},
  };
  for (const Case& c : cases) {
    // Giving a folder to another user takes root, so that case is passed over otherwise.
    if (c.needsRoot && geteuid() != 0) continue;
    // The cases share one home folder, so the previous case's leftovers go first. Removing the
    // link does not remove its target, which is why "elsewhere" is deleted separately.
    std::filesystem::remove_all(home_.path() / ".cache");
    std::filesystem::remove_all(home_.path() / "elsewhere");
    const std::filesystem::path folder = WindowRuntimeFolder();
    c.make(folder);
    std::string error;
    EXPECT_EQ(EnsureWindowRuntimeFolder(&error), c.accepted) << c.what;
    if (c.accepted) {
      struct stat st {};
      ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
      // The folder was left at 0777, so acceptance includes narrowing it to 0700.
      EXPECT_EQ(st.st_mode & 0777, 0700u) << c.what;
      continue;
    }
    // A refusal must name the folder, the reason and what no longer works because of it.
    EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find("the automation and outside requests are off"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace corvane
