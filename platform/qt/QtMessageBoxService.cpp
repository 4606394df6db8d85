/*
 * Shows application-modal message boxes and waits for the answer. Show and ShowExplained both go
 * through Run, which builds a new box for each call, captions it with the current name_ and turns
 * the clicked button into a MessageAnswer. Since exec runs a nested event loop, timers and other
 * events are still handled while a box is open.
 */
#include "platform/qt/QtMessageBoxService.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include "platform/qt/WindowIdentity.h"
#include "platform/qt/WindowTitleRoom.h"

namespace corvane {
namespace {

// Call this once title and contents are set: it reads the title immediately and appends below the
// rows present at that moment.
void KeepTitleWhole(QMessageBox& box) {
  // A box is as wide as its text; a short text would cut the title. An
  // empty item across the layout's columns widens the box enough.
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  grid->addItem(new QSpacerItem(WindowTitleRoom(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

// The application name is read once, here; a later change to it does not reach name_.
QtMessageBoxService::QtMessageBoxService() : name_(QCoreApplication::applicationName()) {}

QtMessageBoxService::QtMessageBoxService(std::string_view defaultName)
    : name_(QString::fromUtf8(defaultName.data(), static_cast<qsizetype>(defaultName.size()))) {}

void QtMessageBoxService::SetDisplayName(std::string_view name) {
  name_ = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

MessageAnswer QtMessageBoxService::Show(std::string_view text, MessageButtons buttons) {
  return Run(text, {}, buttons);
}

void QtMessageBoxService::ShowExplained(std::string_view text, std::string_view explanation) {
  Run(text, explanation, MessageButtons::Ok);
}

MessageAnswer QtMessageBoxService::Run(std::string_view text, std::string_view explanation, MessageButtons buttons) {
  // An open modal dialog comes first, so a box raised from within it appears over that dialog.
  QWidget* parent = QApplication::activeModalWidget();
  if (!parent) parent = QApplication::activeWindow();
  QMessageBox box(parent);
  box.setWindowTitle(name_);
  box.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  // Without this Qt guesses the format, and a text containing tags could be shown as rich text.
  box.setTextFormat(Qt::PlainText);
  if (!explanation.empty())
    box.setInformativeText(QString::fromUtf8(explanation.data(), static_cast<qsizetype>(explanation.size())));
  box.setWindowModality(Qt::ApplicationModal);
  SetWindowClass(&box, kMessageBoxClass);
  if (buttons == MessageButtons::YesNo) {
    box.setIcon(QMessageBox::Question);
    QPushButton* yes =
        box.addButton(QCoreApplication::translate("corvane::QtMessageBoxService", "&Yes"), QMessageBox::YesRole);
    QPushButton* no =
        box.addButton(QCoreApplication::translate("corvane::QtMessageBoxService", "&No"), QMessageBox::NoRole);
    // These values stay the same in every language, while the labels are translated.
    yes->setProperty(kAnswerProperty, QStringLiteral("Yes"));
    no->setProperty(kAnswerProperty, QStringLiteral("No"));
    // Enter answers Yes; Escape or closing the box answers No.
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    KeepTitleWhole(box);
    box.exec();
    return box.clickedButton() == yes ? MessageAnswer::Yes : MessageAnswer::No;
  }
  box.setIcon(QMessageBox::Information);
  QPushButton* ok =
      box.addButton(QCoreApplication::translate("corvane::QtMessageBoxService", "OK"), QMessageBox::AcceptRole);
  ok->setProperty(kAnswerProperty, QStringLiteral("OK"));
  box.setDefaultButton(ok);
  // As the escape button too, OK lets Escape and the window's close button dismiss the box.
  box.setEscapeButton(ok);
  KeepTitleWhole(box);
  box.exec();
  return MessageAnswer::Ok;
}

}  // namespace corvane
