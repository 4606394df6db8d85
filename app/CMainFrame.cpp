#include "app/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QVariant>

#include "app/CCorvaneApp.h"
#include "app/CCorvaneDoc.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/window/CommandTarget.h"
#include "platform/window/ResourceIds.h"
#include "platform/window/ResourceStrings.h"
#include "ui/ProgramIcons.h"

namespace corvane {
namespace {

// Runs parallel to toolTips_, index by index. The ids are not consecutive (65003 is absent), so
// they cannot be computed from the first one.
constexpr std::uint32_t kToolTipIds[7] = {65000, 65001, 65002, 65004, 65005, 65006, 65007};
constexpr const char* kBarToolTipsProperty = "corvaneToolTips";

// Texts with their mnemonic marks; the automation reports them without.
struct MenuItem {
  const char* text;
  int id;
  QKeySequence shortcut = {};
};

}  // namespace

CMainFrame::CMainFrame(CCorvaneApp& app, CCorvaneDoc& document, ViewFactory createView)
    : app_(app), document_(document), createView_(std::move(createView)) {
  setAttribute(Qt::WA_DeleteOnClose);
  SetWindowClass(this, "CMainFrame");
  AssignWindowHandle(this);
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::closeEvent(QCloseEvent* event) {
  app_.SaveWindowPlacement();
  QMainWindow::closeEvent(event);
}

int CMainFrame::OnCreate() {
  // The window title is the first field of the template's string.
  const QString templateText = QString::fromStdString(LoadResourceString(kIdrMainFrame));
  setWindowTitle(templateText.section(QLatin1Char('\n'), 0, 0));
  // The program's icon for every window of it (the About box shows it too).
  if (QIcon icon = ProgramIcon(); !icon.isNull()) {
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
  }

  for (std::size_t i = 0; i < toolTips_.size(); ++i)
    toolTips_[i] = QString::fromStdString(LoadResourceString(kToolTipIds[i]));

  QMenuBar* bar = menuBar();
  if (!bar) return -1;
  bar->setNativeMenuBar(false);
  SetControlId(bar, 0xE800 /* the framework's tool-bar control id */);
  const std::pair<const char*, std::vector<MenuItem>> menus[] = {
      {QT_TR_NOOP("&Options"),
       {{QT_TR_NOOP("E&xit"), ID_APP_EXIT, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {QT_TR_NOOP("&Device"), ID_OPTIONS_DEVICE},
        {QT_TR_NOOP("&User Info"), ID_OPTIONS_USERINFO},
        {QT_TR_NOOP("&Connection..."), ID_OPTIONS_CONNECTION}}},
      {QT_TR_NOOP("&Bookmarks"), {{QT_TR_NOOP("&Add"), ID_BOOKMARKS_ADD}, {QT_TR_NOOP("&Select"), ID_BOOKMARKS_SELECT}}},
      {QT_TR_NOOP("&Help"), {{QT_TR_NOOP("&About"), ID_APP_ABOUT, QKeySequence(Qt::Key_F1)}}},
  };
  for (const auto& [title, items] : menus) {
    QMenu* menu = bar->addMenu(tr(title));
    for (const MenuItem& item : items) {
      QAction* action = menu->addAction(tr(item.text));
      SetCommandId(action, item.id);
      if (!item.shortcut.isEmpty()) {
        action->setShortcut(item.shortcut);
        // Also while the menu is closed, from any control of the window.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
      }
      const int id = item.id;
      connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
    }
    // Availability is asked of the command's handlers each time a menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
      for (QAction* a : menu->actions()) {
        const int id = CommandId(a);
        std::optional<bool> enabled;
        if (auto* target = dynamic_cast<CommandTarget*>(view_)) enabled = target->CommandEnabled(id);
        if (!enabled) enabled = app_.CommandEnabled(id);
        a->setEnabled(enabled.value_or(true));
      }
    });
  }
  // The command bar's adornment: the close box.
  auto* closeBox = new QToolButton(bar);
  closeBox->setText(QStringLiteral("\u00D7"));
  closeBox->setAutoRaise(true);
  SetControlId(closeBox, ID_CLOSE_BOX, tr("Close"));
  // A pointer's adornment: Tab goes from the form's last button back to its first.
  closeBox->setFocusPolicy(Qt::NoFocus);
  connect(closeBox, &QToolButton::clicked, this, &QWidget::close);
  bar->setCornerWidget(closeBox, Qt::TopRightCorner);
  // The bar takes the six texts from 65001 on; it has no buttons for them to show on.
  bar->setProperty(kBarToolTipsProperty, CommandBarToolTips());

  view_ = createView_ ? createView_(document_, this) : nullptr;
  if (!view_) return -1;
  setCentralWidget(view_);
  adjustSize();
  // A first start is as wide as the form, or as its menus where a language's
  // titles are wider: every title shown, none behind the bar's extension.
  if (const int menus = bar->sizeHint().width(); menus > width()) resize(menus, height());
  return 0;
}

QStringList CMainFrame::CommandBarToolTips() const {
  QStringList tips;
  for (std::size_t i = 1; i < toolTips_.size(); ++i) tips << toolTips_[i];
  return tips;
}

// Returns the first action with this id, or null; the search covers nested children, so actions
// inside the menus are found.
QAction* CMainFrame::CommandAction(int commandId) const {
  for (QAction* a : findChildren<QAction*>())
    if (CommandId(a) == commandId) return a;
  return nullptr;
}

bool CMainFrame::RouteCommand(int commandId) {
  auto* view = dynamic_cast<CommandTarget*>(view_);
  std::optional<bool> enabled = view ? view->CommandEnabled(commandId) : std::nullopt;
  if (!enabled) enabled = app_.CommandEnabled(commandId);
  // True only when the answer is an actual false; an empty optional differs from false and lets
  // the command go on.
  if (enabled == false) return false;
  if (view && view->OnCommand(commandId)) return true;
  if (OnOwnCommand(commandId)) return true;
  return app_.OnCommand(commandId);
}

bool CMainFrame::OnOwnCommand(int commandId) {
  if (commandId != ID_APP_EXIT) return false;
  // Ends at once; the preferences are not written.
  app_.EndProcess(0);
  // Reached when the end-process service returns, as a test's may; true keeps the command from
  // going on to the application.
  return true;
}

}  // namespace corvane
