#pragma once

#include <cstdint>
#include <deque>
#include <functional>

namespace corvane {

// The first message number of the private range; outside programs may send
// only messages from here on.
inline constexpr std::uint32_t kUserMessageBase = 1024;

// A window message with the handheld's 32-bit word and long parameters.
struct WindowMessage {
  std::uint32_t message = 0;
  std::uint32_t wParam = 0;
  std::int32_t lParam = 0;
  bool operator==(const WindowMessage&) const = default;
};

// Messages to one window. A posted message is delivered later, after the
// messages posted before it; a sent message is delivered at once and gives
// the handler's result.
class WindowMessagePort {
 public:
  using Handler = std::function<std::int32_t(const WindowMessage&)>;
  virtual ~WindowMessagePort() = default;
  virtual void SetHandler(Handler handler) = 0;
  virtual void Post(const WindowMessage& message) = 0;
  virtual std::int32_t Send(const WindowMessage& message) = 0;
};

// Keeps posted messages until the test delivers them.
class QueuedMessagePort final : public WindowMessagePort {
 public:
  void SetHandler(Handler handler) override { handler_ = std::move(handler); }
  void Post(const WindowMessage& message) override { posted.push_back(message); }
  std::int32_t Send(const WindowMessage& message) override { return handler_ ? handler_(message) : 0; }

  // Delivers the posted messages in order, also those posted while delivering;
  // returns how many were delivered.
  int DeliverPosted() {
    int n = 0;
    while (!posted.empty()) {
      WindowMessage m = posted.front();
      posted.pop_front();
      if (handler_) handler_(m);
      ++n;
    }
    return n;
  }

  std::deque<WindowMessage> posted;

 private:
  Handler handler_;
};

}  // namespace corvane
