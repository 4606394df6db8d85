#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// Modal message boxes, captioned with the program's display name.
class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  virtual MessageAnswer Show(std::string_view text, MessageButtons buttons = MessageButtons::Ok) = 0;
  // An OK box with `text` and, below it, a plain-language `explanation` of
  // it in a line of its own; `text` stays the box's text as Show gives it.
  virtual void ShowExplained(std::string_view text, std::string_view explanation) = 0;
  // The caption every later box carries.
  virtual void SetDisplayName(std::string_view name) = 0;
};

}  // namespace corvane
