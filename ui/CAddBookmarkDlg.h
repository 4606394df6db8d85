#pragma once

#include <QDialog>

#include "dialogs/AddBookmarkModel.h"

class QLineEdit;

namespace corvane {

class PopRecord;

// Dialog 152 "Add Bookmark": a name for the access point shown on the main
// form, with its dial string shown beside. OK adds it to the application's
// store (asking before replacing a bookmark of the same name); a refused OK
// keeps the dialog open with the entered name.
class CAddBookmarkDlg final : public QDialog {
  Q_OBJECT
 public:
  // The main form proposes the access point's city as the name.
  CAddBookmarkDlg(const std::string& name, const std::string& dialString, const PopRecord& pop,
                  BookmarkStore& store, MessageBoxService& messages, QWidget* parent = nullptr);
  ~CAddBookmarkDlg() override;

  AddBookmarkModel& Model() { return model_; }

 public slots:
  void accept() override;

 private:
  AddBookmarkModel model_;
  BookmarkStore& store_;
  MessageBoxService& messages_;
  QLineEdit* name_;
};

}  // namespace corvane
