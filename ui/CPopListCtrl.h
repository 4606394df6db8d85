#pragma once

#include <QHeaderView>
#include <QTableView>
#include <vector>

#include "ui/PopListModel.h"

namespace corvane {

class PopRecord;

// The access-point list of the main form: a report view with full-row
// selection in which several rows may be selected, over a PopListModel.
// Its header's clicks and its selection are the owner's to follow.
//
// A table rather than a tree: a tree view lays out an item for every row
// before its first paint (about 40 bytes each, with a model index), which for
// a phonebook of a million access points is 40 MB that stay resident and
// 30 to 50 ms of the start-up; a table with fixed row heights keeps nothing
// per row but its vertical header's section sizes.
class CPopListCtrl final : public QTableView {
  Q_OBJECT
 public:
  explicit CPopListCtrl(QWidget* parent = nullptr);
  ~CPopListCtrl() override;

  PopListModel& Model() { return model_; }
  const PopListModel& Model() const { return model_; }
  int RowCount() const { return model_.rowCount(); }
  // The column header.
  QHeaderView* header() const { return horizontalHeader(); }

  // Adds a left-aligned column `width` pixels wide.
  void InsertColumn(const QString& title, int width);
  int ColumnWidth(int column) const;

  // The number of selected rows; `firstSelected` gets the topmost selected
  // row and is left untouched when nothing is selected.
  int SelectedCount(int* firstSelected = nullptr) const;
  // The records of the selected rows, from the top row down.
  std::vector<const PopRecord*> SelectedRecords() const;

  // At least as many rows as the list shows at once (128 or more), for an
  // order whose first page is made first.
  std::size_t FirstPageRows() const;

  // Selects only `row`, focuses it and scrolls it into view.
  void SelectRow(int row);
  // Focuses `row` without selecting it.
  void FocusRow(int row);
  void EnsureVisible(int row);

 protected:
  // Once the first page of an order still being made is painted, the rest of
  // the order follows as the next thing the event loop does.
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<int> SelectedRows() const;

  bool completionPosted_ = false;

  PopListModel model_;
};

}  // namespace corvane
