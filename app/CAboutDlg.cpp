/*
 * Builds a modal box with the program's icon, name, version and one more line, an extra line when
 * the device is emulated, and an OK button that closes it. The constructor creates and lays out
 * the widgets before OnInitDialog fills the labels, which must exist by then. Each showing centres
 * the box anew.
 */
#include "app/CAboutDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "platform/qt/DialogUnits.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/qt/WindowTitleRoom.h"
#include "platform/window/ResourceIds.h"

namespace corvane {

CAboutDlg::CAboutDlg(QWidget* parent, bool emulated) : QDialog(parent) {
  SetWindowClass(this, "CAboutDlg");
  AssignWindowHandle(this);
  setWindowTitle(QString::fromLatin1(kName));
  setModal(true);
  DialogUnits units(font());

  auto* icon = new QLabel(this);
  QIcon programIcon = QApplication::windowIcon();
  // Without an application icon the pixmap would be empty, so the style supplies one.
  if (programIcon.isNull()) programIcon = style()->standardIcon(QStyle::SP_DriveNetIcon);
  icon->setPixmap(programIcon.pixmap(units.X(20), units.X(20)));
  icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

  name_ = new QLabel(this);
  version_ = new QLabel(this);
  line_ = new QLabel(this);
  SetControlId(name_, IDC_ABOUT_NAME);
  SetControlId(version_, IDC_ABOUT_VERSION);
  SetControlId(line_, IDC_ABOUT_LINE);
  // Left to itself, QLabel guesses the format and may render text that looks like HTML as markup.
  for (QLabel* l : {name_, version_, line_}) l->setTextFormat(Qt::PlainText);

  auto* ok = new QPushButton(tr("OK"), this);
  SetControlId(ok, IDOK);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(units.X(7), units.Y(7), units.X(7), units.Y(7));
  layout->setHorizontalSpacing(units.X(7));
  layout->setVerticalSpacing(units.Y(3));
  layout->addWidget(icon, 0, 0, 3, 1);
  layout->addWidget(name_, 0, 1);
  layout->addWidget(version_, 1, 1);
  layout->addWidget(line_, 2, 1);
  if (emulated) {
    auto* simulated = new QLabel(tr(kEmulatedLine), this);
    simulated->setTextFormat(Qt::PlainText);
    SetControlId(simulated, IDC_ABOUT_EMULATED);
    layout->addWidget(simulated, 3, 1);
  }
  // Row 3 is empty unless the device is emulated; the minimum height keeps a gap above OK in that
  // case.
  layout->setRowMinimumHeight(3, units.Y(4));
  layout->addWidget(ok, 4, 0, 1, 2, Qt::AlignHCenter);
  ok->setMinimumWidth(units.X(40));
  setMinimumWidth(units.X(125));

  OnInitDialog();
  KeepWindowTitleWhole(*this);
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::OnInitDialog() {
  name_->setText(QString::fromLatin1(kName));
  version_->setText(QString::fromLatin1(kVersion));
  line_->setText(tr(kLine));
}

void CAboutDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred over the parent (or the screen without one).
  QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
  // A parent frame of 1000 by 800 at 0,0 has its centre at 499,399 and a box of 200 by 100 at
  // 99,49, so the box moves to 400,350. With neither parent nor screen the rectangle is invalid
  // and the position stays.
  const QRect area = over ? over->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
  if (area.isValid()) move(area.center() - rect().center());
}

}  // namespace corvane
