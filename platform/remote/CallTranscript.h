#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace corvane {

// One call's own log, as the user reads it: the modem dialogue ("> " what
// was sent to the modem, "< " its answers), the link program's messages
// ("pppd: " and the line) and notes of the dialer ("-- "). Never a secret:
// a command that carries a PIN or a facility password (+CPIN, +CLCK,
// +CPWD) is kept only up to its "=" (its query "?" and test "=?" whole), and a login script's exchange is not
// kept at all (its caller notes only how it ended).
//
// Bounded to `maxBytes`: past it, the first half stays, then one line
// saying how many bytes were left out, then the latest lines. Safe to use
// from the call's thread while another one reads it.
class CallTranscript {
 public:
  static constexpr std::size_t kMaxBytes = 64 * 1024;

  explicit CallTranscript(std::size_t maxBytes = kMaxBytes) : maxBytes_(maxBytes) {}

  void Sent(std::string_view command);
  void Received(std::string_view line);
  void Note(std::string_view text);
  // Output of `source` in pieces of any size; complete lines are kept, the
  // rest waits for its line end or for EndOutput.
  void Output(std::string_view source, std::string_view bytes);
  void EndOutput(std::string_view source);

  std::string Text() const;

  // `command` as the log keeps it.
  static std::string Masked(std::string_view command);

 private:
  void Add(std::string line);

  const std::size_t maxBytes_;
  mutable std::mutex mutex_;
  std::string head_;
  std::deque<std::string> tail_;
  std::size_t tailBytes_ = 0;
  std::size_t leftOut_ = 0;
  std::string pending_;
};

}  // namespace corvane
