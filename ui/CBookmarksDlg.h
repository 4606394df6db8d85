#pragma once

#include <QDialog>
#include <memory>

#include "dialogs/BookmarksModel.h"

class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace corvane {

// Dialog 153 "Bookmarks" over a working copy of the store: the bookmarks in
// a report list (names editable in place, several rows selectable), Modify,
// Delete, Connect and Cancel, and OK in the caption bar (here the window's
// close box and the OK button at the top). The caller reads the outcome:
// with OK and Changed() the application's store takes the copy over; a
// non-empty PopId() is the bookmark to connect.
class CBookmarksDlg final : public QDialog {
  Q_OBJECT
 public:
  CBookmarksDlg(BookmarkStore& workingCopy, MessageBoxService& messages, QWidget* parent = nullptr);
  ~CBookmarksDlg() override;

  BookmarksModel& Model() { return model_; }
  bool Changed() const { return model_.Changed(); }
  const std::string& PopId() const { return model_.PopId(); }
  const std::string& DialString() const { return model_.DialString(); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class ListModel;
  class NameDelegate;

  void OnInitDialog();
  void UpdateButtons();
  void OnModify();
  void OnDelete();
  void OnConnect();
  void SyncSelection();

  BookmarksModel model_;
  MessageBoxService& messages_;
  ListModel* rows_;
  QTreeView* list_;
  QPushButton* modify_;
  QPushButton* delete_;
  QPushButton* connect_;
  bool deleting_ = false;
};

}  // namespace corvane
