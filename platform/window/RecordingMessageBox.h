#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/MessageBoxService.h"

namespace corvane {

// Records every box; Yes/No boxes take their answers from a queue (Yes when empty).
class RecordingMessageBox final : public MessageBoxService {
 public:
  struct Shown {
    std::string caption;
    std::string text;
    MessageButtons buttons;
    std::string explanation;  // ShowExplained's line; empty for Show
  };
  MessageAnswer Show(std::string_view text, MessageButtons buttons = MessageButtons::Ok) override {
    shown.push_back({caption, std::string(text), buttons});
    if (onShow) onShow(text);
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    if (answers.empty()) return MessageAnswer::Yes;
    MessageAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  void ShowExplained(std::string_view text, std::string_view explanation) override {
    shown.push_back({caption, std::string(text), MessageButtons::Ok, std::string(explanation)});
    if (onShow) onShow(text);
  }
  void SetDisplayName(std::string_view name) override { caption = name; }

  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const auto& s : shown) t.push_back(s.text);
    return t;
  }

  std::string caption;
  std::vector<Shown> shown;
  std::deque<MessageAnswer> answers;
  // Runs while a box is open, as the window's messages and timers still do
  // under a real modal box.
  std::function<void(std::string_view text)> onShow;
};

}  // namespace corvane
