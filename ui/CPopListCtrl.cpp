#include "ui/CPopListCtrl.h"

#include <QHeaderView>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace corvane {

CPopListCtrl::CPopListCtrl(QWidget* parent) : QTableView(parent) {
  setModel(&model_);
  // A report list: no grid, no row header, rows one text line high, Tab
  // leaves the list.
  setShowGrid(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  header()->setHighlightSections(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setFrameShape(QFrame::Box);
  header()->setStretchLastSection(false);
  header()->setSectionsClickable(true);
  header()->setSectionsMovable(false);
  header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

CPopListCtrl::~CPopListCtrl() {
  // The view lets go of the model before the model member goes.
  setModel(nullptr);
}

void CPopListCtrl::InsertColumn(const QString& title, int width) {
  // The count before the insertion is the new column's index. Its header section exists only after
  // AddColumn, so the width is set last, with a negative width taken as 0.
  const int column = model_.columnCount();
  model_.AddColumn(title);
  header()->resizeSection(column, std::max(0, width));
}

int CPopListCtrl::ColumnWidth(int column) const { return header()->sectionSize(column); }

std::vector<int> CPopListCtrl::SelectedRows() const {
  std::vector<int> rows;
  if (!selectionModel()) return rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  // selectedRows gives no promise of top-down order: rows 4 and 1 may come in that order and leave
  // here as 1 and 4. SelectedCount relies on this when it takes the first entry as the topmost.
  std::sort(rows.begin(), rows.end());
  return rows;
}

int CPopListCtrl::SelectedCount(int* firstSelected) const {
  const std::vector<int> rows = SelectedRows();
  if (!rows.empty() && firstSelected) *firstSelected = rows.front();
  return static_cast<int>(rows.size());
}

std::vector<const PopRecord*> CPopListCtrl::SelectedRecords() const {
  std::vector<const PopRecord*> records;
  for (int row : SelectedRows()) records.push_back(model_.RecordAt(row));
  return records;
}

void CPopListCtrl::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  if (!model_.OrderPending() || completionPosted_) return;
  completionPosted_ = true;
  QTimer::singleShot(0, this, [this] {
    completionPosted_ = false;
    model_.CompleteOrder();
  });
}

std::size_t CPopListCtrl::FirstPageRows() const {
  const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
  const int shown = std::max({viewport()->height(), height(), screen() ? screen()->size().height() : 0}) / rowHeight;
  return static_cast<std::size_t>(std::max(128, shown + 2));
}

void CPopListCtrl::SelectRow(int row) {
  const QModelIndex index = model_.index(row, 0);
  if (!index.isValid()) return;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

void CPopListCtrl::FocusRow(int row) {
  const QModelIndex index = model_.index(row, 0);
  // NoUpdate moves only the current index, so the selected rows stay selected.
  if (index.isValid()) selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void CPopListCtrl::EnsureVisible(int row) {
  const QModelIndex index = model_.index(row, 0);
  if (index.isValid()) scrollTo(index);
}

}  // namespace corvane
