#pragma once

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>

class QAction;
class QMenuBar;

namespace corvane {

class CCorvaneApp;
class CCorvaneDoc;

// The dialer's main window: the menu bar stands for the handheld's command
// bar (menus Options, Bookmarks and Help, and a close box), the form view
// fills the rest. Commands go to the view first, then to the frame (its own
// Exit), then to the application (About).
class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  // Makes the form view for the frame's document.
  using ViewFactory = std::function<QWidget*(CCorvaneDoc& document, QWidget* parent)>;

  CMainFrame(CCorvaneApp& app, CCorvaneDoc& document, ViewFactory createView);
  ~CMainFrame() override;

  // The frame's creation: command bar, menus, tool-tip texts, view. 0, or -1
  // when a step fails.
  int OnCreate();

  // Routes a command; false when no one took it (or it is not available).
  bool RouteCommand(int commandId);
  QAction* CommandAction(int commandId) const;
  QWidget* View() const { return view_; }
  CCorvaneDoc& GetDocument() { return document_; }

  // The seven tool-tip texts of strings 65000-65002 and 65004-65007, and
  // the six from 65001 on handed to the command bar.
  const std::array<QString, 7>& ToolTipTexts() const { return toolTips_; }
  QStringList CommandBarToolTips() const;

 protected:
  // The close box: the window's placement is kept for the next start.
  void closeEvent(QCloseEvent* event) override;

 private:
  bool OnOwnCommand(int commandId);

  CCorvaneApp& app_;
  CCorvaneDoc& document_;
  ViewFactory createView_;
  QWidget* view_ = nullptr;
  std::array<QString, 7> toolTips_;
};

}  // namespace corvane
