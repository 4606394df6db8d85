#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Results a dialog ends with.
inline constexpr int kDialogResultOk = 1;
inline constexpr int kDialogResultCancel = 2;

// What the connection engine needs of the Connection Status window: its
// handle, its texts, the Cancel button's caption, the "Dial Another" button
// and ending the dialog. Timers and messages come separately (WindowTimers,
// WindowMessagePort).
class ConnectionWindow {
 public:
  virtual ~ConnectionWindow() = default;
  // The window's handle, which outside programs address (never 0 once shown).
  virtual std::uint32_t WindowHandle() = 0;
  virtual void SetMainText(std::string_view text) = 0;    // static 1010
  virtual void SetStatusText(std::string_view text) = 0;  // static 1011
  virtual void SetCancelCaption(std::string_view text) = 0;  // button 2
  virtual std::string CancelCaption() = 0;
  virtual void ShowDialAnother(bool shown) = 0;  // button 1007
  // Ends the modal run with `result`; the window goes away after it.
  virtual void EndDialog(int result) = 0;
};

// Keeps what the engine set, with every main and status text in order.
class RecordingConnectionWindow final : public ConnectionWindow {
 public:
  std::uint32_t WindowHandle() override { return handle; }
  void SetMainText(std::string_view text) override {
    mainText = text;
    mainTexts.emplace_back(text);
  }
  void SetStatusText(std::string_view text) override {
    statusText = text;
    statusTexts.emplace_back(text);
  }
  void SetCancelCaption(std::string_view text) override { cancelCaption = text; }
  std::string CancelCaption() override { return cancelCaption; }
  void ShowDialAnother(bool shown) override { dialAnotherShown = shown; }
  void EndDialog(int result) override {
    endResult = result;
    if (onEnd) onEnd(result);
  }

  std::uint32_t handle = 0x12345;
  std::string mainText = "Initializing...";
  std::string statusText;
  std::string cancelCaption = "Cancel";
  bool dialAnotherShown = false;
  int endResult = 0;  // 0 while the dialog runs
  std::vector<std::string> mainTexts;
  std::vector<std::string> statusTexts;
  std::function<void(int)> onEnd;
};

}  // namespace corvane
