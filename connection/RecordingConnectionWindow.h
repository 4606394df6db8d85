/*
 * Implements ConnectionWindow without a real window: setters copy the latest value into public
 * fields that can be read back. Main, status and attempt texts also go into lists, so their
 * sequence can be checked. EndDialog records its result and closes nothing, so later calls are
 * still recorded.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "connection/ConnectionWindow.h"

namespace corvane {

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
  void SetAttemptText(std::string_view text) override {
    attemptText = text;
    attemptTexts.emplace_back(text);
  }
  void SetCancelCaption(std::string_view text) override { cancelCaption = text; }
  std::string CancelCaption() override { return cancelCaption; }
  void ShowDialAnother(bool shown) override { dialAnotherShown = shown; }
  void SetTrafficText(std::string_view text) override { trafficText = text; }
  void SetEndReasonText(std::string_view text) override { endReasonText = text; }
  void SetErrorAdviceText(std::string_view text) override { errorAdviceText = text; }
  void SetMobileStatus(const MobileStatusLines& lines) override {
    // The counter reveals repeated updates, even with equal lines.
    mobileStatus = lines;
    ++mobileStatusSets;
  }
  void EndDialog(int result) override {
    // Stored before the callback runs, so that onEnd can already read it. A second call overwrites
    // it.
    endResult = result;
    if (onEnd) onEnd(result);
  }

  std::uint32_t handle = 0x12345;
  // This starting text is not in mainTexts, which holds just what was set later.
  std::string mainText = "Initializing...";
  std::string statusText;
  std::string attemptText;
  std::string cancelCaption = "Cancel";
  bool dialAnotherShown = false;
  std::string trafficText;
  std::string endReasonText;
  std::string errorAdviceText;
  MobileStatusLines mobileStatus;
  int mobileStatusSets = 0;
  int endResult = 0;  // 0 while the dialog runs
  std::vector<std::string> mainTexts;
  std::vector<std::string> statusTexts;
  std::vector<std::string> attemptTexts;
  std::function<void(int)> onEnd;
};

}  // namespace corvane
