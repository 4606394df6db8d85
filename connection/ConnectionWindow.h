#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// What the Connection Status window shows of a call on a mobile line.
struct MobileStatusLines {
  // The network the modem is registered on: "Roaming on Operator X" or the
  // operator's name, then the access technology ("... · LTE"); empty when
  // the modem names neither.
  std::string network;
  int signalBars = -1;  // 0 to 4; -1 when the modem does not know the signal
  std::string signal;   // "-73 dBm"; empty when not known

  bool operator==(const MobileStatusLines&) const = default;
};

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
  // The operator, the access technology and the signal of a call on a
  // mobile line, refreshed while the call dials and while it is connected;
  // never called for another call. A window without them ignores it.
  virtual void SetMobileStatus(const MobileStatusLines& lines) { (void)lines; }
  // Ends the modal run with `result`; the window goes away after it.
  virtual void EndDialog(int result) = 0;
};

}  // namespace corvane
