#pragma once

#include <QDialog>

class QLabel;

namespace corvane {

// The About box (dialog 100): program icon, the name, the version and one
// more line, and an OK button that closes it. On the emulated handheld a
// line of its own below them says that calls are simulated.
class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr, bool emulated = false);
  ~CAboutDlg() override;

  static constexpr const char* kName = "NomraConnect PDA";
  static constexpr const char* kVersion = "1.00 [Build 013]";
  static constexpr const char* kLine = QT_TRANSLATE_NOOP("corvane::CAboutDlg", "Dial-up roaming for travellers");
  static constexpr const char* kEmulatedLine =
      QT_TRANSLATE_NOOP("corvane::CAboutDlg", "On the emulated handheld: every call is simulated.");

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The dialog initialisation: the texts of the statics.
  void OnInitDialog();

  QLabel* name_;
  QLabel* version_;
  QLabel* line_;
};

}  // namespace corvane
