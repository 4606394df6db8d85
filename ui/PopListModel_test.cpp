#include "ui/PopListModel.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QItemSelectionModel>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "phonebook/ListSortState.h"
#include "phonebook/PopRecord.h"
#include "ui/CPopListCtrl.h"

namespace corvane {
namespace {

// 2,000 access points in 300 cities with equal numbers in some, in file order.
class Rows {
 public:
  Rows() {
    unsigned seed = 5;
    auto next = [&seed](unsigned n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) % n;
    };
    texts_.reserve(4000);
    records_.reserve(2000);
    for (int i = 0; i < 2000; ++i) {
      texts_.push_back("P" + std::to_string(i));
      const std::string& id = texts_.back();
      texts_.push_back("City " + std::to_string(next(300)));
      records_.emplace_back(PopFields{.POP = id,
                                      .CITY = texts_.back(),
                                      .AREA_CODE = next(2) ? "617" : "99",
                                      .PHONE_NUMBER = next(3) ? "5550100" : "5550199",
                                      .ALL_CITY = next(9) == 0,
                                      .SORT_ORDER = static_cast<int>(next(3))},
                            arena_);
    }
    for (const auto& r : records_) list.push_back(&r);
  }
  std::vector<const PopRecord*> Sorted(const ListSortState& state) const {
    std::vector<const PopRecord*> sorted = list;
    SortPops(sorted, state);
    return sorted;
  }

  std::vector<const PopRecord*> list;

 private:
  TextArena arena_;
  std::vector<std::string> texts_;
  std::vector<PopRecord> records_;
};

// The first page is in its place at once and stays unmoved; any read past
// it, or a new sort, first completes the order, which is then the order of
// the whole list sorted at once (ties included).
TEST(PopListModelTest, FirstPageAtOnceTheRestBeforeAnyReadPastIt) {
  const Rows rows;
  const ListSortState state{kSortByCity, -1, -1};
  const std::vector<const PopRecord*> want = rows.Sorted(state);
  const ListSortState byNumber{kSortByNumber, 1, -1};
  std::vector<const PopRecord*> resorted = want;
  SortPops(resorted, byNumber);
  struct Read {
    const char* what;
    std::function<void(PopListModel&)> read;
    const std::vector<const PopRecord*>* then;  // the rows afterwards
  };
  const Read reads[] = {
      {"a row's text past the first page", [](PopListModel& m) { (void)m.index(40, 0).data(); }, &want},
      {"a record past the first page", [](PopListModel& m) { (void)m.RecordAt(1999); }, &want},
      {"every record", [](PopListModel& m) { (void)m.Records(); }, &want},
      {"a sort by another column", [&byNumber](PopListModel& m) { m.Sort(byNumber); }, &resorted},
  };
  for (const Read& r : reads) {
    SCOPED_TRACE(r.what);
    PopListModel model;
    model.AddColumn("City");
    QItemSelectionModel selection(&model);
    model.SetRecordsOrdered(rows.list, state, nullptr, 32);
    ASSERT_TRUE(model.OrderPending());
    ASSERT_EQ(model.rowCount(), 2000);
    for (int row = 0; row < 32; ++row) {
      EXPECT_EQ(model.RecordAt(row), want[static_cast<std::size_t>(row)]) << row;
      EXPECT_EQ(model.index(row, 0).data().toString().toStdString(), want[static_cast<std::size_t>(row)]->CITY());
    }
    // A row of the page and one past it selected, as the automation selects
    // rows: by position, without reading them.
    selection.select(model.index(3, 0), QItemSelectionModel::Select);
    selection.select(model.index(1500, 0), QItemSelectionModel::Select);
    EXPECT_TRUE(model.OrderPending()) << "reads of the first page complete nothing";
    r.read(model);
    EXPECT_FALSE(model.OrderPending());
    std::vector<const PopRecord*> got;
    for (int row = 0; row < model.rowCount(); ++row) got.push_back(model.RecordAt(row));
    EXPECT_TRUE(got == *r.then);
    // The selection stayed on the rows the whole order puts its records on:
    // in place, or with its records when sorted again.
    std::set<const PopRecord*> selected;
    for (const QModelIndex& index : selection.selectedIndexes()) selected.insert(model.RecordAt(index.row()));
    if (r.then == &want) {
      EXPECT_TRUE(selection.isRowSelected(3) && selection.isRowSelected(1500));
    }
    EXPECT_EQ(selected, (std::set<const PopRecord*>{want[3], want[1500]}));
  }
}

// A shown list completes the order right after its first paint.
TEST(PopListModelTest, AShownListCompletesItsOrderAfterItsFirstPaint) {
  const Rows rows;
  const ListSortState state;
  CPopListCtrl list;
  list.InsertColumn("City", 100);
  list.resize(200, 300);
  list.Model().SetRecordsOrdered(rows.list, state, nullptr, list.FirstPageRows());
  ASSERT_TRUE(list.Model().OrderPending());
  EXPECT_GE(list.FirstPageRows(), 128u);
  list.show();
  for (int turn = 0; turn < 20 && list.Model().OrderPending(); ++turn) QCoreApplication::processEvents();
  EXPECT_FALSE(list.Model().OrderPending());
  EXPECT_TRUE(list.Model().Records() == rows.Sorted(state));
}

}  // namespace
}  // namespace corvane
