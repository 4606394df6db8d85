#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "connection/ConnectionWindow.h"

class QLabel;
class QPushButton;

namespace corvane {

class ConnectionController;
class OutsideRequestListener;
class SignalBars;
class PopRecord;
class QtMessagePort;
class QtWindowTimers;
struct ConnectionContext;

// The Connection Status dialog (template 131): one call from start to
// hang-up, run modally by the main form. A thin window over
// ConnectionController: its commands, timers, messages and outside requests
// (message 1126 on the window's socket, from the same user only) go there.
// The engine starts when the dialog is first shown; the window's handle is
// what "<WinHandle>" tells outside programs. Ending the dialog stops the
// timers; destroying it hangs up.
class CConnectionStatusDlg final : public QDialog, public ConnectionWindow {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 131;
  static constexpr int kIdCancel = 2;
  static constexpr int kIdDialAnother = 1007;
  static constexpr int kIdMainText = 1010;
  static constexpr int kIdStatusText = 1011;
  // Not in the template: the attempt line of a redialling call, hidden
  // while empty, so that the template's controls stay as they are.
  static constexpr int kIdAttemptText = 1012;
  // Beyond the template, below the status line.
  static constexpr int kIdTrafficText = 1020;
  static constexpr int kIdEndReasonText = 1021;
  // On the emulated handheld only: a line of its own, below the status
  // line, saying that the call is a simulation.
  static constexpr int kIdEmulatedText = 1022;
  static constexpr const char* kEmulatedText =
      QT_TRANSLATE_NOOP("corvane::CConnectionStatusDlg", "Emulated handheld: a simulated call.");
  // The width every text wraps within, in dialog units: the dialog keeps
  // it whatever the texts, so that no control moves while a call runs.
  static constexpr int kTextWidthUnits = 150;
  // What a failed call's error means, in plain language (the dialer's own).
  static constexpr int kIdErrorAdviceText = 1023;
  // A call on a mobile line only, below the status line: the network
  // ("Roaming on Operator X · LTE"), then the signal's bars and its "-73 dBm".
  // Their rows are kept from the start, so that nothing moves when the
  // modem's first answer comes.
  static constexpr int kIdMobileNetworkText = 1024;
  static constexpr int kIdSignalBars = 1025;
  static constexpr int kIdSignalText = 1026;

  // `pops` (not empty) must outlive the dialog; without "SmartRedial" only its first
  // element is dialled.
  CConnectionStatusDlg(ConnectionContext& context, std::string givenDialString,
                       const std::vector<const PopRecord*>& pops, QWidget* parent = nullptr);
  ~CConnectionStatusDlg() override;

  // One call from the opener: runs the dialog modally and destroys it; true
  // when the program is to end: the user disconnected a live connection, or
  // EndCallsForProgramEnd ended the call.
  static bool RunModal(ConnectionContext& context, const std::string& givenDialString,
                       const std::vector<const PopRecord*>& pops, QWidget* parent);

  // The program is asked to end: every open dialog's call ends
  // (ConnectionController::OnProgramEnd). False when no dialog was open.
  static bool EndCallsForProgramEnd();

  // Read by the opener after the dialog ended: the user disconnected a live
  // connection, and the program is to end.
  bool UserEnded() const;
  ConnectionController& Controller() { return *controller_; }
  // False when outside requests cannot reach the window (see ListenError).
  bool ListensForOutsideRequests() const;
  std::string ListenError() const;

  // ConnectionWindow
  std::uint32_t WindowHandle() override;
  void SetMainText(std::string_view text) override;
  void SetStatusText(std::string_view text) override;
  void SetAttemptText(std::string_view text) override;
  void SetCancelCaption(std::string_view text) override;
  std::string CancelCaption() override;
  void ShowDialAnother(bool shown) override;
  void SetTrafficText(std::string_view text) override;
  void SetEndReasonText(std::string_view text) override;
  void SetErrorAdviceText(std::string_view text) override;
  void SetMobileStatus(const MobileStatusLines& lines) override;
  void EndDialog(int result) override;

  void reject() override;
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Gives `label` the new text and the height it needs within the text
  // width, at least the lines it keeps for itself.
  void ShowText(QLabel* label, std::string_view text);

  int textWidth_ = 0;
  QLabel* mainText_;
  QLabel* statusText_;
  QLabel* attemptText_;
  QLabel* trafficText_;
  QLabel* endReasonText_;
  QLabel* emulatedText_ = nullptr;
  QLabel* errorAdviceText_ = nullptr;
  QLabel* mobileNetworkText_ = nullptr;
  QWidget* signalRow_ = nullptr;
  SignalBars* signalBars_ = nullptr;
  QLabel* signalText_ = nullptr;
  QPushButton* cancel_;
  std::string cancelCaption_;  // as the controller set it, without the mnemonic
  QPushButton* dialAnother_;
  QtWindowTimers* timers_;
  QtMessagePort* port_;
  OutsideRequestListener* listener_ = nullptr;
  std::unique_ptr<ConnectionController> controller_;
  bool started_ = false;
};

}  // namespace corvane
