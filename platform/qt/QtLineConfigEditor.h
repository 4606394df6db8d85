#pragma once

#include <QDialog>

#include "platform/remote/DeviceConfigEditor.h"
#include "platform/remote/SerialLineSettings.h"

class QComboBox;
class QLineEdit;

namespace corvane {

// The emulated handheld's own configuration dialog of a line device (window
// class "LineConfigDlg", captioned with the line's name): speed, flow
// control and an extra initialisation string. Framing is kept as it was.
class LineConfigDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kWindowClass = "LineConfigDlg";
  static constexpr int IDC_SPEED = 1100;
  static constexpr int IDC_FLOW = 1101;
  static constexpr int IDC_INIT = 1102;

  LineConfigDialog(const QString& lineName, const SerialLineSettings::Text& current, QWidget* parent = nullptr);

  // The configuration the controls show.
  SerialLineSettings::Text Config() const;

 private:
  SerialLineSettings::Text start_;
  QComboBox* speed_;
  QComboBox* flow_;
  QLineEdit* init_;
};

// The editor behind EmulatedTelephony::EditDeviceConfig: runs the dialog
// modally over the application's modal window (else its active one); Cancel gives nullopt, which the
// telephony service reports to its caller as a failure code.
class QtLineConfigEditor final : public DeviceConfigEditor {
 public:
  std::optional<std::string> Edit(std::uint32_t deviceIndex, std::string_view lineName,
                                  std::string_view current) override;
};

}  // namespace corvane
