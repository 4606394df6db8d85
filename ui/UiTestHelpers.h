#pragma once

// Test support: driving widgets the way a user's input does.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QString>
#include <set>
#include <string>
#include <vector>

#include "platform/qt/WindowIdentity.h"
#include "platform/window/ResourceIds.h"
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

// The controls Tab reaches in the shown `dialog`, from its first one round
// to it again.
inline std::vector<QWidget*> TabChain(QWidget* dialog) {
  std::vector<QWidget*> chain;
  std::set<QWidget*> seen;
  for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog && seen.insert(w).second; w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(dialog) && w->isEnabled() && w->focusProxy() == nullptr)
      chain.push_back(w);
  return chain;
}

// The first place where Tab leaves reading order in `dialog` (row by row
// from the top, left to right within a row), or an empty text.
inline std::string ReadingOrderFault(QWidget* dialog) {
  const std::vector<QWidget*> chain = TabChain(dialog);
  for (std::size_t i = 1; i < chain.size(); ++i) {
    const QRect a(chain[i - 1]->mapTo(dialog, QPoint(0, 0)), chain[i - 1]->size());
    const QRect b(chain[i]->mapTo(dialog, QPoint(0, 0)), chain[i]->size());
    const bool sameRow = b.top() < a.bottom() && a.top() < b.bottom();
    const bool later = sameRow ? b.left() > a.left() : b.top() >= a.bottom() - 2;
    if (!later)
      return chain[i - 1]->metaObject()->className() + std::string(" ") + chain[i - 1]->objectName().toStdString() +
             " -> " + chain[i]->metaObject()->className() + " at " + std::to_string(b.x()) + "," +
             std::to_string(b.y());
  }
  return {};
}

// The first fault of `dialog`'s mnemonics, or an empty text: a label tied to
// a field, a check box or a push button without one (OK and Cancel, in any
// language, have Enter and Escape), or a letter used twice.
inline std::string MnemonicFault(QWidget* dialog) {
  static const QRegularExpression mark(QStringLiteral("&([^&])"));
  std::set<QChar> letters;
  auto check = [&](const QString& text) -> std::string {
    const QRegularExpressionMatch m = mark.match(text);
    if (!m.hasMatch()) return "\"" + text.toStdString() + "\" has no mnemonic";
    if (!letters.insert(m.captured(1).at(0).toUpper()).second)
      return "\"" + text.toStdString() + "\" repeats a mnemonic";
    return {};
  };
  for (QWidget* w : dialog->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(dialog)) continue;
    std::string fault;
    if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) fault = check(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      const int id = ControlId(button);
      if (!button->text().isEmpty() && id != IDOK && id != IDCANCEL) fault = check(button->text());
    }
    if (!fault.empty()) return fault;
  }
  return {};
}

}  // namespace corvane::testing
