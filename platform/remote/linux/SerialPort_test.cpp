/*
 * Checks that SerialPort::Open claims a line through a lock file holding a process id, and which
 * OpenError it gives when it cannot. Each test that opens a port keeps its locks in its own
 * temporary directory. LockFileFor gives the tests the path at which they read, plant or age a
 * lock between opens.
 */
#include "platform/remote/linux/SerialPort.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/TempDir.h"

namespace corvane {
namespace {

// A pseudo-terminal whose slave stands for a serial line.
struct Pty {
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master);
    ::unlockpt(master);
    // ptsname returns a static buffer that a later call may overwrite, so the name is copied into
    // a string.
    slave = ::ptsname(master);
  }
  ~Pty() { ::close(master); }
  int master;
  std::string slave;
};

std::string Read(const corvane::testing::TempDir& dir, const std::filesystem::path& p) {
  return dir.Read(std::filesystem::relative(p, dir.path()).string());
}

TEST(SerialPort, LockFileNamesFollowTheDevicePath) {
  EXPECT_EQ(SerialPort::LockFileFor("/dev/ttyUSB7", "/run/lock"), "/run/lock/LCK..ttyUSB7");
  // The "/dev/" prefix goes and the remaining slash becomes "_", so the lock stays a single file
  // name.
  EXPECT_EQ(SerialPort::LockFileFor("/dev/pts/3", "/var/lock"), "/var/lock/LCK..pts_3");
}

TEST(SerialPort, TakesTheLockAndReleasesItOnClose) {
  corvane::testing::TempDir dir;
  Pty pty;
  SerialPort::OpenError error;
  auto port = SerialPort::Open(pty.slave, dir.path(), error);
  ASSERT_TRUE(port);
  const auto lock = SerialPort::LockFileFor(pty.slave, dir.path());
  // The id is right-aligned in ten columns: 4321 is written as six spaces, the four digits and a
  // newline.
  EXPECT_EQ(Read(dir, lock), std::string(10 - std::to_string(::getpid()).size(), ' ') + std::to_string(::getpid()) + "\n");
  EXPECT_FALSE(SerialPort::Open(pty.slave, dir.path(), error)) << "a second open of a locked line";
  EXPECT_EQ(error, SerialPort::OpenError::InUse);
  port.reset();
  EXPECT_FALSE(std::filesystem::exists(lock));
}

TEST(SerialPort, StaleLockIsTakenOverALiveOneIsNot) {
  corvane::testing::TempDir dir;
  Pty pty;
  const auto lock = SerialPort::LockFileFor(pty.slave, dir.path());
  // Forking and reaping a child yields an id that was real but no longer names a process;
  // unreaped, it would linger as a zombie.
  pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  int status;
  ::waitpid(ended, &status, 0);

  dir.Write(lock.filename().string(), std::to_string(ended) + "\n");
  SerialPort::OpenError error;
  auto port = SerialPort::Open(pty.slave, dir.path(), error);
  EXPECT_TRUE(port) << "the lock's process has ended";
  // Closing removes the lock file, so this must come before the next lock is planted at the same
  // path.
  port.reset();

  dir.Write(lock.filename().string(), "         1\n");  // init never ends
  EXPECT_FALSE(SerialPort::Open(pty.slave, dir.path(), error));
  EXPECT_EQ(error, SerialPort::OpenError::InUse);
  EXPECT_EQ(Read(dir, lock), "         1\n") << "another program's lock is left alone";

  // Written before the process of its id started: that id was reused.
  const timespec before[2] = {{946684800, 0}, {946684800, 0}};  // 2000-01-01, before this boot
  // Only the file's times change; it still names process 1, so age alone decides the next open.
  ASSERT_EQ(::utimensat(AT_FDCWD, lock.c_str(), before, 0), 0);
  port = SerialPort::Open(pty.slave, dir.path(), error);
  EXPECT_TRUE(port) << "init started after the lock was written: not the lock's process";
}

TEST(SerialPort, MissingDeviceAndNonTerminal) {
  corvane::testing::TempDir dir;
  SerialPort::OpenError error;
  EXPECT_FALSE(SerialPort::Open(dir / "ttyUSB9", dir.path(), error));
  EXPECT_EQ(error, SerialPort::OpenError::NoDevice);
  // A regular file exists, so the result is Failed and not NoDevice.
  const auto plain = dir.Write("plain", "x");
  EXPECT_FALSE(SerialPort::Open(plain, dir.path(), error));
  EXPECT_EQ(error, SerialPort::OpenError::Failed);
  EXPECT_FALSE(std::filesystem::exists(SerialPort::LockFileFor(plain, dir.path()))) << "no lock is left behind";
}

}  // namespace
}  // namespace corvane
