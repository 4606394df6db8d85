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
  // The attempt line below the status line (static 1012, shown only while
  // it has text): which attempt of a redialling call runs, and where.
  virtual void SetAttemptText(std::string_view text) = 0;
  virtual void SetCancelCaption(std::string_view text) = 0;  // button 2
  virtual std::string CancelCaption() = 0;
  virtual void ShowDialAnother(bool shown) = 0;  // button 1007
  // The traffic line below the status line (bytes and rate while
  // connected; empty otherwise). A window without one ignores it.
  virtual void SetTrafficText(std::string_view text) { (void)text; }
  // Why a connected call ended, below the main text (empty otherwise).
  virtual void SetEndReasonText(std::string_view text) { (void)text; }
  // What a failed call's error means and what to try, in plain language,
  // below the status line (empty otherwise). A window without one ignores it.
  virtual void SetErrorAdviceText(std::string_view text) { (void)text; }
  // Ends the modal run with `result`; the window goes away after it.
  virtual void EndDialog(int result) = 0;
};

}  // namespace corvane
