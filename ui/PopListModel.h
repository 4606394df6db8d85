#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

#include "phonebook/ListSortState.h"

namespace corvane {

class MobilePlanBook;
class Phonebook;
class PopRecord;
class QualityFigures;

// The rows of the access-point list: one record pointer each, nothing else.
// The column texts are made when the view asks for them (City: CITY;
// Number: "(%s) %s" or the number alone; a mobile plan's name and APN), so
// that a rebuild over the whole phonebook stores no text.
class PopListModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit PopListModel(QObject* parent = nullptr);
  ~PopListModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Appends a column title; the list has as many columns as titles.
  void AddColumn(const QString& title);
  void SetColumnTitle(int column, const QString& title);
  // The book whose records are a mobile line's plans: such a row shows the
  // plan's name (the APN's name, else the APN) and its APN. Null: none. Not
  // owned; it must outlive the model's use of it.
  void SetMobilePlans(const MobilePlanBook* plans);
  // Replaces every row (the selection goes with the old rows).
  void SetRecords(std::vector<const PopRecord*> records);
  void Clear() { SetRecords({}); }
  // Replaces every row with `records` in the state's order (SortPops, with
  // the city ranks of `phonebook`, which holds the records, when given). The
  // first `firstRows` of that order are made at once and shown; the rest is
  // made by CompleteOrder (the list calls it once it has painted them), or
  // at once when a row past them is read (data, RecordAt, Records) or the
  // list is sorted again, so nothing ever sees a row out of its final order.
  void SetRecordsOrdered(std::vector<const PopRecord*> records, const ListSortState& state, const Phonebook* phonebook,
                         std::size_t firstRows);
  // Whether rows past the first page still wait for their order.
  bool OrderPending() const { return orderPending_; }
  // Makes the whole order of SetRecordsOrdered; the rows it shows keep their
  // places, so no index moves.
  void CompleteOrder() const;
  // Orders the rows by the state's column; selected and focused rows stay
  // with their records.
  void Sort(const ListSortState& state);

  // The provider's figures, shown in a row's tooltip under its texts; null:
  // none. Not owned; they must outlive the model's use of them.
  void SetQualityFigures(const QualityFigures* figures) { figures_ = figures; }

  // The record of a row, nullptr outside the list.
  const PopRecord* RecordAt(int row) const;
  const std::vector<const PopRecord*>& Records() const {
    CompleteOrder();
    return records_;
  }

 private:
  const CityRanks* Ranks() const;

  QStringList titles_;
  // Mutable for the order completed on a read.
  mutable std::vector<const PopRecord*> records_;
  mutable bool orderPending_ = false;
  std::size_t orderedRows_ = 0;
  ListSortState pendingState_;
  const Phonebook* phonebook_ = nullptr;
  const QualityFigures* figures_ = nullptr;
  const MobilePlanBook* plans_ = nullptr;
};

}  // namespace corvane
