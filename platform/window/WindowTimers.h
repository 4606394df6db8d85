#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace corvane {

// The timers of one window, by id, with the handheld framework's semantics:
// starting an id that runs restarts it with the new period; stopping an id
// that does not run does nothing. Every expiry calls the handler with the id
// on the window's thread, again each period until the id is stopped.
class WindowTimers {
 public:
  using Handler = std::function<void(std::uint32_t id)>;
  virtual ~WindowTimers() = default;
  virtual void SetHandler(Handler handler) = 0;
  // False for id 0, which the framework does not accept.
  virtual bool SetTimer(std::uint32_t id, std::uint32_t elapseMs) = 0;
  virtual void KillTimer(std::uint32_t id) = 0;
  virtual bool IsRunning(std::uint32_t id) const = 0;
};

}  // namespace corvane
