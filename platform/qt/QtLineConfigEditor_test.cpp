#include "platform/qt/QtLineConfigEditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "platform/qt/AutomationServer.h"
#include "platform/qt/WindowTitleRoom.h"

namespace corvane {
namespace {

// Runs automation requests in process, each action right after its answer.
// A failed request cancels the modal dialog, so that the test ends.
void Drive(AutomationServer& server, const std::vector<std::vector<std::string>>& requests) {
  for (const auto& words : requests) {
    // Handle fills this in when an action has to wait until the reply is made; it stays empty
    // otherwise, hence the test before the call.
    std::function<void()> after;
    AutomationReply r = server.Handle(words, after);
    if (r.exitCode != 0) {
      ADD_FAILURE() << words[0] << ": " << r.error;
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
      return;
    }
    if (after) after();
  }
}

TEST(QtLineConfigEditorTest, OkGivesTheEditedStringCancelGivesNothing) {
  AutomationServer server;
  QtLineConfigEditor editor;
  std::string caption;
  int width = 0;
  QTimer::singleShot(0, [&] {
    caption = QApplication::activeModalWidget()->windowTitle().toStdString();
    width = QApplication::activeModalWidget()->width();
    Drive(server, {{"select", "LineConfigDlg", "1100", "38400"},
                   {"select", "LineConfigDlg", "1101", "none"},
                   {"set-text", "LineConfigDlg", "1102", "AT&F,X4"},
                   {"click", "LineConfigDlg", "1"}});
  });
  EXPECT_EQ(editor.Edit(0, "Hayes Compatible on COM1:", "115200,7E1,hardware"), "38400,7E1,none,AT&F,X4");
  EXPECT_EQ(caption, "Hayes Compatible on COM1:");
  EXPECT_GE(width, WindowTitleRoom(QString::fromStdString(caption)));  // the title is never cut

  // An unlisted speed survives; Cancel is no configuration at all.
  QTimer::singleShot(0, [&] { Drive(server, {{"click", "LineConfigDlg", "1"}}); });
  EXPECT_EQ(editor.Edit(0, "Modem", "230400,8N1,hardware"), "230400,8N1,hardware");
  QTimer::singleShot(0, [&] {
    Drive(server, {{"set-text", "LineConfigDlg", "1102", "ATZ"}, {"click", "LineConfigDlg", "2"}});
  });
  EXPECT_EQ(editor.Edit(0, "Modem", "115200,8N1,hardware"), std::nullopt);
}

}  // namespace
}  // namespace corvane
