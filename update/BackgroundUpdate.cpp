/*
 * Launches the phonebook sync as a separate process when one is due, and finds the program to run
 * for it. The due check comes first, on the state loaded from the hive, so nothing is spawned when
 * the answer is no. The child's environment, arguments, descriptors and session are then prepared
 * and handed to posix_spawn. Callers get nullopt both when no update is due and when the spawn
 * fails.
 */
#include "update/BackgroundUpdate.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "settings/PhonebookUpdateState.h"
#include "update/PhonebookSync.h"

extern char** environ;

namespace corvane {

std::filesystem::path DefaultCtlProgram() {
  // A variable that is set but empty counts as unset. Otherwise a dialer at /usr/bin/dialer gives
  // /usr/bin/corvane-ctl.
  if (const char* env = std::getenv("CORVANE_CTL"); env != nullptr && env[0] != '\0') return env;
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path("corvane-ctl") : self.parent_path() / "corvane-ctl";
}

std::optional<pid_t> StartPhonebookUpdateIfDue(const DeviceRoot& root, RegistryHive& hive, bool autoUpdate,
                                               int frequencyDays, Clock& clock,
                                               const std::filesystem::path& ctlProgram) {
  SettingsProfile profile;
  PhonebookUpdateState state(hive, profile);
  state.Load();
  if (!PhonebookUpdateDue(autoUpdate, frequencyDays, state.lastCheck, PhonebookSync::UnixSeconds(clock.Now())))
    return std::nullopt;

  const std::string program = ctlProgram.string();
  const std::string rootVariable = "CORVANE_ROOT=" + root.Root().string();
  std::vector<char*> env;
  // An inherited CORVANE_ROOT is dropped, since with two entries of one name the child could read
  // the old one. The 13 compared characters include the equals sign, so a longer name such as
  // CORVANE_ROOT_X is kept.
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, "CORVANE_ROOT=", 13) != 0) env.push_back(*e);
  }
  // The array holds bare pointers, so rootVariable must outlive the posix_spawn call.
  env.push_back(const_cast<char*>(rootVariable.c_str()));
  env.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("phonebook"), const_cast<char*>("sync"),
                  nullptr};

  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
  // Standard error stays the dialer's: the update's diagnostic lines go where the dialer's go.
  for (int fd = 0; fd < 2; ++fd) ::posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  ::posix_spawnattr_init(&attr);
  // Its own session: closing the dialer's terminal does not end the update.
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int r = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv, env.data());
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attr);
  if (r != 0) return std::nullopt;
  // Reaped when it ends, so a long-running dialer keeps no zombie behind.
  std::thread([pid] {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return pid;
}

}  // namespace corvane
