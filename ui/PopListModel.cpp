/*
 * Serves a flat table whose rows are pointers to phonebook records and whose texts are made on
 * request. Each change is wrapped in the model signals the view needs: a column insertion, a reset
 * for new records, or a layout change for sorting. The records are not owned here and must outlive
 * their rows.
 */
#include "ui/PopListModel.h"

#include <unordered_map>

#include "phonebook/PopRecord.h"
#include "phonebook/PopRowText.h"

namespace corvane {

PopListModel::PopListModel(QObject* parent) : QAbstractTableModel(parent) {}

PopListModel::~PopListModel() = default;

int PopListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells have no children in a flat table.
  return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int PopListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant PopListModel::data(const QModelIndex& index, int role) const {
  // The tooltip repeats the cell's text, which helps where a column is too narrow to show it.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const PopRecord* pop = RecordAt(index.row());
  if (!pop || index.parent().isValid()) return {};
  switch (index.column()) {
    case 0: {
      const std::string_view city = CityColumnText(*pop);
      // The length is passed along because a string_view need not end in a null character.
      return QString::fromUtf8(city.data(), static_cast<qsizetype>(city.size()));
    }
    case 1:
      return QString::fromStdString(NumberColumnText(*pop));
    default:
      return {};
  }
}

QVariant PopListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section < 0 || section >= titles_.size()) return {};
  return titles_[section];
}

void PopListModel::AddColumn(const QString& title) {
  const int column = static_cast<int>(titles_.size());
  beginInsertColumns({}, column, column);
  titles_ << title;
  endInsertColumns();
}

void PopListModel::SetRecords(std::vector<const PopRecord*> records) {
  beginResetModel();
  records_ = std::move(records);
  endResetModel();
}

void PopListModel::Sort(const ListSortState& state) {
  if (records_.size() < 2) return;
  // Sent before the persistent indexes are read, because selection models store their selection as
  // such indexes on this signal.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // A copy is sorted so that RecordAt still answers for the old rows while the indexes are
  // translated.
  std::vector<const PopRecord*> sorted = records_;
  SortPops(sorted, state);
  // A record stands in the list once, so its pointer finds its new row.
  std::unordered_map<const PopRecord*, int> newRow;
  newRow.reserve(sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) newRow.emplace(sorted[i], static_cast<int>(i));
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  // If A, B, C is sorted to C, A, B, an index on A moves from row 0 to row 1 and keeps its column.
  for (const QModelIndex& index : before) {
    const PopRecord* pop = RecordAt(index.row());
    after << (pop ? this->index(newRow[pop], index.column()) : QModelIndex());
  }
  records_ = std::move(sorted);
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

const PopRecord* PopListModel::RecordAt(int row) const {
  // Row -1, which an invalid index reports, also ends here and gives nullptr.
  if (row < 0 || static_cast<std::size_t>(row) >= records_.size()) return nullptr;
  return records_[static_cast<std::size_t>(row)];
}

}  // namespace corvane
