#include "platform/remote/ProcessIdentity.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace corvane {
namespace {

// The process's state letter and start time from /proc; false when unreadable.
bool ReadStat(std::uint32_t pid, char& state, std::string& startTime) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!in || !std::getline(in, text)) return false;
  // The command name may hold blanks and parentheses: fields follow the last ')'.
  std::size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  // Field 3 is the state, field 22 the start time.
  for (int i = 3; i <= 22; ++i) {
    if (!(fields >> field)) return false;
    if (i == 3) state = field.empty() ? '?' : field[0];
  }
  startTime = field;
  return true;
}

}  // namespace

ProcessIdentity ProcessIdentity::Current() { return Of(static_cast<std::uint32_t>(getpid())); }

ProcessIdentity ProcessIdentity::Of(std::uint32_t pid) {
  ProcessIdentity id;
  id.pid = pid;
  char state = 0;
  ReadStat(pid, state, id.startToken);
  return id;
}

bool ProcessIsAlive(const ProcessIdentity& process) {
  if (process.pid == 0) return false;
  if (kill(static_cast<pid_t>(process.pid), 0) != 0 && errno != EPERM) return false;
  char state = 0;
  std::string start;
  if (!ReadStat(process.pid, state, start)) return process.startToken.empty();
  if (state == 'Z' || state == 'X') return false;
  return process.startToken.empty() || process.startToken == start;
}

}  // namespace corvane
