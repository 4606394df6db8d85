#include "platform/window/WindowHandles.h"

#include <unistd.h>

#include <bitset>
#include <mutex>

namespace corvane {
namespace {

constexpr std::uint32_t kSerials = 1024;

struct HandleState {
  std::mutex mutex;
  std::bitset<kSerials> used;
  std::uint32_t next = 0;
  pid_t pid = 0;
};

HandleState& State() {
  static HandleState state;
  return state;
}

}  // namespace

std::uint32_t AllocateWindowHandle() {
  HandleState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  const pid_t pid = getpid();
  if (pid != s.pid) {
    // A forked child starts with none of its parent's windows.
    s.pid = pid;
    s.used.reset();
    s.next = 0;
  }
  for (std::uint32_t i = 0; i < kSerials; ++i) {
    const std::uint32_t serial = (s.next + i) % kSerials;
    if (!s.used.test(serial)) {
      s.used.set(serial);
      // Serials move on so that a handle just released is not handed out again at once.
      s.next = (serial + 1) % kSerials;
      return (static_cast<std::uint32_t>(pid) << 10) | serial;
    }
  }
  return 0;
}

void ReleaseWindowHandle(std::uint32_t handle) {
  HandleState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (WindowHandleProcess(handle) != static_cast<std::uint32_t>(s.pid)) return;
  s.used.reset(handle % kSerials);
}

}  // namespace corvane
