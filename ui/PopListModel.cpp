/*
 * Serves a table of access-point records and can sort a long list in two steps, so that its first
 * page is ready early. SetRecordsOrdered then puts only the first rows in place, and CompleteOrder
 * sorts the rest once a later row is read or another sort is asked for. Reads go through RecordAt,
 * which keeps unsorted rows from being seen. Records, phonebook and plans are held by bare pointer
 * and must outlive their use here.
 */
#include "ui/PopListModel.h"

#include <unordered_map>

#include "mobile/MobilePlanBook.h"
#include "phonebook/Phonebook.h"
#include "phonebook/PopRecord.h"
#include "phonebook/PopRowText.h"
#include "phonebook/QualityFigures.h"

namespace corvane {

PopListModel::PopListModel(QObject* parent) : QAbstractTableModel(parent) {}

PopListModel::~PopListModel() = default;

// A table's cells have no children, so a valid parent has no rows.
int PopListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int PopListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant PopListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  if (orderPending_ && static_cast<std::size_t>(index.row()) >= orderedRows_) CompleteOrder();
  const PopRecord* pop = RecordAt(index.row());
  if (!pop || index.parent().isValid()) return {};
  QString text;
  // A record with a mobile plan shows the plan instead of city and number. A plan named "Travel"
  // with the APN "web" reads "Travel" in column 0 and "web" in column 1; without a name, both read
  // "web".
  if (const MobilePlan* plan = plans_ ? plans_->PlanOf(pop) : nullptr) {
    if (index.column() > 1) return {};
    const std::string& apn = plan->apn.apn;
    const std::string& shown = index.column() == 1 || plan->apn.name.empty() ? apn : plan->apn.name;
    text = QString::fromStdString(shown);
  } else {
    switch (index.column()) {
      case 0: {
        const std::string_view city = CityColumnText(*pop);
        text = QString::fromUtf8(city.data(), static_cast<qsizetype>(city.size()));
        break;
      }
      case 1: text = QString::fromStdString(NumberColumnText(*pop)); break;
      default: return {};
    }
  }
  // The tooltip repeats the cell's text and adds the quality figures on a new line where the
  // record has some.
  if (role == Qt::ToolTipRole && figures_) {
    if (const PopQuality* quality = figures_->Find(pop->POP()))
      text += QLatin1Char('\n') + QString::fromStdString(QualityFiguresText(*quality));
  }
  return text;
}

QVariant PopListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section < 0 || section >= titles_.size()) return {};
  return titles_[section];
}

void PopListModel::AddColumn(const QString& title) {
  const int column = static_cast<int>(titles_.size());
  // Qt needs the announcement before the list grows. With two columns present, the new one is
  // announced as first and last column 2.
  beginInsertColumns({}, column, column);
  titles_ << title;
  endInsertColumns();
}

void PopListModel::SetColumnTitle(int column, const QString& title) {
  if (column < 0 || column >= titles_.size()) return;
  titles_[column] = title;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

void PopListModel::SetMobilePlans(const MobilePlanBook* plans) {
  beginResetModel();
  plans_ = plans;
  endResetModel();
}

void PopListModel::SetRecords(std::vector<const PopRecord*> records) {
  beginResetModel();
  // The records keep the order they are given in; an order still pending from the previous list
  // would otherwise rearrange them at the first late read.
  orderPending_ = false;
  records_ = std::move(records);
  endResetModel();
}

void PopListModel::SetRecordsOrdered(std::vector<const PopRecord*> records, const ListSortState& state,
                                     const Phonebook* phonebook, std::size_t firstRows) {
  beginResetModel();
  // Set before any sorting, because Ranks() reads it, and kept for the later sorts.
  phonebook_ = phonebook;
  // With firstRows at 128, a list of 1000 records gets 128 rows placed and the rest left pending,
  // while a list of 128 is sorted whole at once.
  orderPending_ = records.size() > firstRows;
  if (orderPending_) {
    OrderFirstPops(records, state, firstRows);
    orderedRows_ = firstRows;
    pendingState_ = state;
  } else {
    SortPops(records, state, Ranks());
  }
  records_ = std::move(records);
  endResetModel();
}

const CityRanks* PopListModel::Ranks() const { return phonebook_ ? &phonebook_->CityOrder() : nullptr; }

// Const because reads trigger it. It sends no layout signal: the rows read so far keep their
// places.
void PopListModel::CompleteOrder() const {
  if (!orderPending_) return;
  orderPending_ = false;
  // The first rows are already in their places and the rest follow in their
  // list order, so this gives the order of the whole list sorted at once.
  SortPops(records_, pendingState_, Ranks());
}

void PopListModel::Sort(const ListSortState& state) {
  // Ties keep the order the list had, so that order is completed first.
  CompleteOrder();
  if (records_.size() < 2) return;
  // Sent before the persistent indexes are listed, because selection models may add some of their
  // own in answer to this signal.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Only the persistent indexes (the selection, the current row: a handful)
  // need their new rows, so only their records are looked for afterwards; a
  // map of every row would cost a node per access point.
  const QModelIndexList before = persistentIndexList();
  std::vector<const PopRecord*> held;
  held.reserve(static_cast<std::size_t>(before.size()));
  // Records are noted before the sort, after which the old row numbers no longer lead to them.
  for (const QModelIndex& index : before) held.push_back(RecordAt(index.row()));
  // Indexes in several columns of one row share an entry, so the search below can stop once each
  // distinct record is found. If columns 0 and 1 of row 7 are held and the record moves to row 2,
  // there is one entry, the search ends at row 2, and both indexes move there.
  std::unordered_map<const PopRecord*, int> newRow;
  for (const PopRecord* pop : held)
    if (pop) newRow.emplace(pop, -1);
  SortPops(records_, state, Ranks());
  // A record stands in the list once, so its pointer finds its new row.
  for (std::size_t i = 0, found = 0; i < records_.size() && found < newRow.size(); ++i) {
    auto it = newRow.find(records_[i]);
    if (it != newRow.end()) {
      it->second = static_cast<int>(i);
      ++found;
    }
  }
  // Must match `before` in length and order, since the two lists are paired by position. An index
  // without a record becomes invalid.
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype i = 0; i < before.size(); ++i) {
    const PopRecord* pop = held[static_cast<std::size_t>(i)];
    after << (pop ? this->index(newRow[pop], before[i].column()) : QModelIndex());
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Gives null for a row outside the list. Asking for a row past the ordered ones sorts the whole
// list first, so the pointer returned is the one that belongs in that row.
const PopRecord* PopListModel::RecordAt(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= records_.size()) return nullptr;
  if (orderPending_ && static_cast<std::size_t>(row) >= orderedRows_) CompleteOrder();
  return records_[static_cast<std::size_t>(row)];
}

}  // namespace corvane
