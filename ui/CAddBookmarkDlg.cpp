#include "ui/CAddBookmarkDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "phonebook/PopRecord.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/qt/WindowTitleRoom.h"
#include "platform/window/ResourceIds.h"

namespace corvane {

CAddBookmarkDlg::CAddBookmarkDlg(const std::string& name, const std::string& dialString, const PopRecord& pop,
                                 BookmarkStore& store, MessageBoxService& messages, QWidget* parent)
    : QDialog(parent), model_(name, dialString, std::string(pop.POP())), store_(store), messages_(messages) {
  SetWindowClass(this, "CAddBookmarkDlg");
  AssignWindowHandle(this);
  setWindowTitle(tr("Add Bookmark"));
  setModal(true);
  DialogUnits units(font());

  name_ = new QLineEdit(this);
  // The name's room in the bookmark's line; with none at all OK refuses.
  if (const std::size_t limit = model_.NameLimit()) name_->setMaxLength(static_cast<int>(limit));
  name_->setText(QString::fromStdString(model_.name));
  name_->setMinimumWidth(units.X(100));
  SetControlId(name_, addbookmark::IDC_NAME, tr("Name:"));
  auto* dial = new QLabel(QString::fromStdString(model_.dialString), this);
  dial->setTextFormat(Qt::PlainText);
  SetControlId(dial, addbookmark::IDC_DIAL_STRING);
  dial->setAccessibleName(tr("Dial string"));

  auto* ok = new QPushButton(tr("OK"), this);
  SetControlId(ok, IDOK);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CAddBookmarkDlg::accept);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  SetControlId(cancel, IDCANCEL);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(units.X(7), units.Y(7), units.X(7), units.Y(7));
  grid->setHorizontalSpacing(units.X(4));
  grid->setVerticalSpacing(units.Y(3));
  auto* nameLabel = new QLabel(tr("&Name:"), this);
  nameLabel->setBuddy(name_);
  grid->addWidget(nameLabel, 0, 0);
  grid->addWidget(name_, 0, 1);
  grid->addWidget(dial, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 2, 0, 1, 2);
  KeepWindowTitleWhole(*this);
}

CAddBookmarkDlg::~CAddBookmarkDlg() = default;

// The edited text must reach the model before Ok judges it. When Ok returns false, QDialog::accept
// isn't called, so the dialog stays open and the field keeps its text for another try.
void CAddBookmarkDlg::accept() {
  model_.name = name_->text().toStdString();
  if (model_.Ok(store_, messages_)) QDialog::accept();
}

}  // namespace corvane
