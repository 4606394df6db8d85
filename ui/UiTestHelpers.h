#pragma once

// Test support: driving widgets the way a user's input does.

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QString>
#include <string>
#include <vector>

#include "ui/CPopListCtrl.h"

namespace corvane::testing {

// Key presses and releases of each character, as typing sends them.
inline void TypeText(QWidget* widget, const QString& text) {
  for (char32_t c : text.toUcs4()) {
    const QString s = QString::fromUcs4(&c, 1);
    int key = 0;
    if (c >= U'0' && c <= U'9') key = Qt::Key_0 + static_cast<int>(c - U'0');
    else if (c >= U'a' && c <= U'z') key = Qt::Key_A + static_cast<int>(c - U'a');
    else if (c >= U'A' && c <= U'Z') key = Qt::Key_A + static_cast<int>(c - U'A');
    else if (c == U'\b') key = Qt::Key_Backspace;
    else key = static_cast<int>(c);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, s);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, s);
    QApplication::sendEvent(widget, &release);
  }
}

// The user picks the item with exactly this text; false when there is none.
inline bool Choose(QComboBox* box, const QString& text) {
  const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index < 0) return false;
  box->setCurrentIndex(index);
  emit box->activated(index);
  return true;
}

inline std::vector<std::string> Items(const QComboBox* box) {
  std::vector<std::string> items;
  for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
  return items;
}

// The POP values of the list's rows, top to bottom.
inline std::vector<std::string> RowPops(const CPopListCtrl& list) {
  std::vector<std::string> pops;
  for (const PopRecord* pop : list.Model().Records()) pops.emplace_back(pop->POP());
  return pops;
}

inline std::vector<std::string> SelectedPops(const CPopListCtrl& list) {
  std::vector<std::string> pops;
  for (const PopRecord* pop : list.SelectedRecords()) pops.emplace_back(pop->POP());
  return pops;
}

// The user selects exactly these rows (the first one focused).
inline void SelectRows(CPopListCtrl& list, const std::vector<int>& rows) {
  QItemSelection selection;
  for (int r : rows) selection.select(list.Model().index(r, 0), list.Model().index(r, 1));
  if (!rows.empty())
    list.selectionModel()->setCurrentIndex(list.Model().index(rows.front(), 0), QItemSelectionModel::NoUpdate);
  list.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace corvane::testing
