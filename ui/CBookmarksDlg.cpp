#include "ui/CBookmarksDlg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/DialogUnits.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/qt/WindowTitleRoom.h"
#include "platform/window/ResourceIds.h"
#include "platform/window/ResourceStrings.h"

namespace corvane {

// The list's rows. An edited name reaches the bookmark rules before the
// label changes, whichever way the edit arrives (the in-place editor or
// automation's edit-label), so that a refused name never shows.
class CBookmarksDlg::ListModel final : public QStandardItemModel {
 public:
  ListModel(BookmarksModel& model, MessageBoxService& messages, QObject* parent)
      : QStandardItemModel(parent), model_(model), messages_(messages) {}

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role == Qt::EditRole && index.column() == 0 && !filling_) {
      if (!model_.EndLabelEdit(index.row(), value.toString().toStdString(), messages_)) return false;
      // The rules may have cut the name to its room in the file.
      return QStandardItemModel::setData(index, QString::fromStdString(model_.Row(index.row()).name), role);
    }
    return QStandardItemModel::setData(index, value, role);
  }

  // Set while OnInitDialog fills the list, since names that come from the store are not renames.
  bool filling_ = false;

 private:
  BookmarksModel& model_;
  MessageBoxService& messages_;
};

// The in-place editor takes no more characters than the name's room in the
// bookmark's line.
class CBookmarksDlg::NameDelegate final : public QStyledItemDelegate {
 public:
  NameDelegate(const BookmarksModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      if (const std::size_t limit = model_.NameLimit(index.row())) edit->setMaxLength(static_cast<int>(limit));
    }
    return editor;
  }

 private:
  const BookmarksModel& model_;
};

CBookmarksDlg::CBookmarksDlg(BookmarkStore& workingCopy, MessageBoxService& messages, QWidget* parent)
    : QDialog(parent), model_(workingCopy), messages_(messages) {
  SetWindowClass(this, "CBookmarksDlg");
  AssignWindowHandle(this);
  setWindowTitle(tr("Bookmarks"));
  setModal(true);
  DialogUnits units(font());

  rows_ = new ListModel(model_, messages_, this);
  list_ = new QTreeView(this);
  list_->setModel(rows_);
  list_->setItemDelegateForColumn(0, new NameDelegate(model_, list_));
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  list_->setMinimumSize(units.X(200), units.Y(90));
  SetControlId(list_, bookmarks::IDC_LIST);

  auto* ok = new QPushButton(tr("OK"), this);
  SetControlId(ok, IDOK);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  modify_ = new QPushButton(tr("&Modify"), this);
  SetControlId(modify_, bookmarks::IDC_MODIFY);
  connect(modify_, &QPushButton::clicked, this, &CBookmarksDlg::OnModify);
  delete_ = new QPushButton(tr("&Delete"), this);
  SetControlId(delete_, bookmarks::IDC_DELETE);
  connect(delete_, &QPushButton::clicked, this, &CBookmarksDlg::OnDelete);
  connect_ = new QPushButton(tr("&Connect"), this);
  SetControlId(connect_, bookmarks::IDC_CONNECT);
  connect(connect_, &QPushButton::clicked, this, &CBookmarksDlg::OnConnect);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  SetControlId(cancel, IDCANCEL);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  for (QPushButton* b : {ok, modify_, delete_, connect_, cancel}) b->setAutoDefault(false);
  // Tab as the dialog is read: OK at the top, the list, the row of buttons.
  setTabOrder(ok, list_);
  setTabOrder(list_, modify_);

  auto* top = new QHBoxLayout;
  top->addStretch();
  top->addWidget(ok);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {modify_, delete_, connect_, cancel}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(units.X(4), units.Y(4), units.X(4), units.Y(4));
  layout->setSpacing(units.Y(3));
  layout->addLayout(top);
  layout->addWidget(list_);
  layout->addLayout(buttons);

  OnInitDialog();
  KeepWindowTitleWhole(*this);
}

CBookmarksDlg::~CBookmarksDlg() = default;

void CBookmarksDlg::OnInitDialog() {
  // Setting the labels also creates the two columns, so the width set below has a column to apply
  // to even when there are no bookmarks.
  rows_->setHorizontalHeaderLabels(
      {QString::fromStdString(LoadResourceString(bookmarks::kNameColumnString)),
       QString::fromStdString(LoadResourceString(bookmarks::kDialStringColumnString))});
  rows_->filling_ = true;
  for (std::size_t i = 0; i < model_.RowCount(); ++i) {
    const Bookmark& b = model_.Row(i);
    auto* name = new QStandardItem(QString::fromStdString(b.name));
    auto* dial = new QStandardItem(QString::fromStdString(b.dialString));
    dial->setEditable(false);
    rows_->appendRow({name, dial});
  }
  rows_->filling_ = false;
  // The name column has a fixed width; the dial string takes the rest of the list.
  list_->header()->setStretchLastSection(true);
  list_->setColumnWidth(0, bookmarks::kNameColumnWidth);
  // Connected after the rows are in, so filling the list causes no calls to SyncSelection.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SyncSelection(); });
  UpdateButtons();
}

void CBookmarksDlg::SyncSelection() {
  // While OnDelete runs, the model has already dropped its rows but the view hasn't caught up, so
  // the view's row numbers don't match the model's.
  if (deleting_) return;
  std::vector<int> rows;
  for (const QModelIndex& i : list_->selectionModel()->selectedRows()) rows.push_back(i.row());
  model_.SetSelection(std::move(rows));
  UpdateButtons();
}

void CBookmarksDlg::UpdateButtons() {
  const BookmarksModel::Buttons b = model_.ButtonStates();
  modify_->setEnabled(b.modify);
  delete_->setEnabled(b.remove);
  connect_->setEnabled(b.connect);
}

void CBookmarksDlg::OnModify() {
  const int row = model_.FocusedSelection();
  if (row < 0) return;
  list_->setFocus(Qt::OtherFocusReason);
  const QModelIndex index = rows_->index(row, 0);
  // NoUpdate moves the current row without changing the selection, so the model's selection and
  // the buttons stay as they are.
  list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  list_->edit(index);
}

void CBookmarksDlg::OnDelete() {
  const std::vector<int> selected = model_.Selection();
  if (selected.empty()) return;
  const QString question =
      selected.size() == 1
          ? tr("Delete the bookmark \"%1\"?")
                .arg(QString::fromStdString(model_.Row(static_cast<std::size_t>(selected.front())).name))
          : tr("Delete the %1 selected bookmarks?").arg(selected.size());
  if (messages_.Show(question.toStdString(), MessageButtons::YesNo) != MessageAnswer::Yes) return;
  deleting_ = true;
  for (int row : model_.DeleteSelected()) rows_->removeRow(row);
  deleting_ = false;
  list_->setFocus(Qt::OtherFocusReason);
  SyncSelection();
}

void CBookmarksDlg::OnConnect() {
  // When Connect returns false the dialog stays open. After an accept the caller reads the choice
  // through PopId and DialString.
  if (model_.Connect()) accept();
}

void CBookmarksDlg::closeEvent(QCloseEvent* event) {
  // The caption bar carries OK: closing the window is OK, not Cancel.
  event->accept();
  // QDialog's own handling of a close would reject, and the caller would then drop the edits in
  // the working copy.
  done(QDialog::Accepted);
}

}  // namespace corvane
