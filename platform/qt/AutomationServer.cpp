/*
 * Lets another process of the same user inspect and operate the program's Qt windows through a
 * local socket. Accept reads one request per connection and passes its words to Handle, which
 * checks everything at once and returns a reply, plus an `after` action when something has to be
 * operated. Accept runs that action outside Handle, because it may open a modal window and not
 * return for a long time; the reply is then sent from inside that window's event loop. Requests
 * that wait for a window are parked in `waits_` and settled by a timer. The event filter numbers
 * windows as they are shown, which gives the lookups their top-first order.
 */
#include "platform/qt/AutomationServer.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSocketNotifier>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/qt/WindowIdentity.h"
#include "platform/window/LocalSockets.h"

namespace corvane {
namespace {

// Dynamic property that eventFilter sets on a window each time it is shown and ShownWindows sorts
// by. A window shown before the filter was installed has no value, reads as 0 and sorts behind the
// numbered ones.
constexpr const char* kShownAtProperty = "corvaneShownAt";
// Given to each accepted connection before its request is read, since reading and answering happen
// on the thread that runs the windows.
constexpr int kIoTimeoutMs = 2000;
constexpr double kDefaultWaitSeconds = 10.0;

// A counter rather than a clock, so two windows shown within the same millisecond still have a
// definite order.
qint64 g_showCounter = 0;

const char kUsage[] =
    "usage: corvane-ctl ui VERB ...\n"
    "  tree\n"
    "  wait CLASS [--timeout SECONDS]\n"
    "  click CLASS ID\n"
    "  type CLASS ID TEXT\n"
    "  set-text CLASS ID TEXT\n"
    "  select CLASS ID TEXT\n"
    "  select-index CLASS ID N\n"
    "  select-rows CLASS ID N[,M...]\n"
    "  check CLASS ID 0|1\n"
    "  column-click CLASS ID COLUMN\n"
    "  edit-label CLASS ID ROW TEXT\n"
    "  menu COMMAND-ID\n"
    "  answer BUTTON\n"
    "  close CLASS\n"
    "  shot CLASS FILE\n";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A menu or button text without its mnemonic marks; a mark the East Asian
// way, "(&C)" after the word, goes with its brackets.
QString PlainText(QString text) {
  // The bracketed form has to go before the loop, which would drop only the mark and leave "(O)"
  // behind: "Open(&O)" becomes "Open".
  static const QRegularExpression bracketed(QStringLiteral("\\(&[^&]\\)"));
  text.remove(bracketed);
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&')) {
      // A doubled mark stands for one real ampersand, and a single one is dropped: "&Save && Quit"
      // becomes "Save & Quit".
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

// Exit code 1 means a well-formed request that could not be carried out, 2 a malformed one, and 0,
// the default reply of Done, success.
AutomationReply Fail(int code, const std::string& error) { return {code, {}, error}; }
AutomationReply Usage() { return {2, {}, kUsage}; }
AutomationReply Done() { return {}; }

// Accepts a decimal number that fills the whole text and lies within lo and hi, both included;
// `value` is left alone on failure. errno is cleared first because strtoll sets it on overflow but
// does not reset it on success.
bool ParseInt(const std::string& s, long long lo, long long hi, long long& value) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  value = v;
  return true;
}

QAbstractItemView* AsList(QWidget* w) { return qobject_cast<QAbstractItemView*>(w); }

// Only trees and tables have a header here. Other item views give nullptr, which column-click
// reports as having no columns.
QHeaderView* HeaderOf(QAbstractItemView* view) {
  if (auto* tree = qobject_cast<QTreeView*>(view)) return tree->header();
  if (auto* table = qobject_cast<QTableView*>(view)) return table->horizontalHeader();
  return nullptr;
}

// The order of the tests matters: check boxes and radio buttons are also QAbstractButtons, so the
// general button test has to come after them.
QString KindOf(QWidget* w) {
  if (qobject_cast<QCheckBox*>(w)) return QStringLiteral("checkbox");
  if (qobject_cast<QRadioButton*>(w)) return QStringLiteral("radio");
  if (qobject_cast<QAbstractButton*>(w)) return QStringLiteral("button");
  if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
    return QStringLiteral("edit");
  if (qobject_cast<QLabel*>(w)) return QStringLiteral("static");
  if (qobject_cast<QComboBox*>(w)) return QStringLiteral("combo");
  if (AsList(w)) return QStringLiteral("list");
  if (qobject_cast<QGroupBox*>(w)) return QStringLiteral("group");
  if (qobject_cast<QMenuBar*>(w)) return QStringLiteral("menubar");
  return QStringLiteral("other");
}

QString TextOf(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return PlainText(b->text());
  // A password box reports its masked text: the tree is no way around the mask.
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->echoMode() == QLineEdit::Normal ? e->text() : e->displayText();
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText();
  if (auto* e = qobject_cast<QTextEdit*>(w)) return e->toPlainText();
  // A label tied to a field shows its mnemonic mark as an underline.
  if (auto* l = qobject_cast<QLabel*>(w)) {
    // An exact text stored on the label takes precedence over what the label displays and is
    // reported without removing any marks.
    if (const QVariant exact = l->property(kExactTextProperty); exact.isValid()) return exact.toString();
    return l->buddy() ? PlainText(l->text()) : l->text();
  }
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return PlainText(g->title());
  return w->accessibleName();
}

QJsonObject ControlJson(QWidget* window, QWidget* w) {
  QJsonObject o;
  o["id"] = ControlId(w);
  o["kind"] = KindOf(w);
  o["text"] = TextOf(w);
  o["enabled"] = w->isEnabled();
  // isVisibleTo(window) tells whether the control would show if the window did, so the window's
  // own visibility is tested as well.
  o["visible"] = w->isVisibleTo(window) && window->isVisible();
  if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) o["checked"] = b->isChecked();
  if (auto* g = qobject_cast<QGroupBox*>(w); g && g->isCheckable()) o["checked"] = g->isChecked();
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    QJsonArray items;
    for (int i = 0; i < c->count(); ++i) items.append(c->itemText(i));
    o["items"] = items;
    o["selected"] = c->currentIndex();
  }
  if (auto* v = AsList(w); v && v->model()) {
    QAbstractItemModel* m = v->model();
    // Rows and columns are read below the view's root index, one level deep; the children of a
    // tree's rows are not listed. Every cell is read as text, so the cost grows with the size of
    // the list.
    const QModelIndex root = v->rootIndex();
    QJsonArray columns;
    for (int c = 0; c < m->columnCount(root); ++c) columns.append(m->headerData(c, Qt::Horizontal).toString());
    QJsonArray rows;
    for (int r = 0; r < m->rowCount(root); ++r) {
      QJsonArray row;
      for (int c = 0; c < m->columnCount(root); ++c) row.append(m->index(r, c, root).data().toString());
      rows.append(row);
    }
    QJsonArray selected;
    if (QItemSelectionModel* sm = v->selectionModel()) {
      std::vector<int> list;
      for (const QModelIndex& i : sm->selectedRows()) list.push_back(i.row());
      // The selection model promises no order for its rows, so they are sorted to make the output
      // predictable.
      std::sort(list.begin(), list.end());
      for (int r : list) selected.append(r);
    }
    o["columns"] = columns;
    o["rows"] = rows;
    o["selectedRows"] = selected;
    o["focusedRow"] = v->currentIndex().isValid() ? v->currentIndex().row() : -1;
  }
  return o;
}

// A window's menus update their entries when they open (the frame asks the
// command handlers then); automation never opens them, so it lets them
// update as opening would before it reports or chooses an entry.
void RefreshMenu(QMenu* menu) {
  if (menu) emit menu->aboutToShow();
}

QJsonArray MenusJson(QWidget* window) {
  QJsonArray menus;
  auto* main = qobject_cast<QMainWindow*>(window);
  // QMainWindow::menuBar() creates an empty bar when there is none, so a main window without menus
  // ends up with an empty list through the loop. Other windows are searched for a bar and may
  // yield null.
  QMenuBar* bar = main ? main->menuBar() : window->findChild<QMenuBar*>();
  if (!bar) return menus;
  for (QAction* top : bar->actions()) {
    QJsonObject menu;
    menu["text"] = PlainText(top->text());
    menu["enabled"] = top->isEnabled();
    QJsonArray items;
    if (QMenu* m = top->menu()) {
      // Must come before the actions are read, as the handlers may change the entries or their
      // enabled state.
      RefreshMenu(m);
      for (QAction* a : m->actions()) {
        if (a->isSeparator()) continue;
        QJsonObject item;
        item["id"] = CommandId(a);
        item["text"] = PlainText(a->text());
        item["enabled"] = a->isEnabled();
        items.append(item);
      }
    }
    menu["items"] = items;
    menus.append(menu);
  }
  return menus;
}

QJsonArray MessageBoxButtons(QMessageBox* box) {
  QJsonArray buttons;
  for (QAbstractButton* b : box->buttons()) buttons.append(PlainText(b->text()));
  return buttons;
}

// Buttons of a box in the order they were added (the layout may reorder them).
QJsonObject WindowJson(QWidget* window) {
  QJsonObject o;
  const QString cls = AutomationServer::WindowClassOf(window);
  // Message boxes get a short form with their texts and buttons, without handle or controls;
  // eventFilter gives them no handle either. They are operated with the "answer" verb, by button
  // text instead of control id.
  if (auto* box = qobject_cast<QMessageBox*>(window)) {
    o["class"] = cls;
    o["caption"] = box->windowTitle();
    o["text"] = box->text();
    if (!box->informativeText().isEmpty()) o["explanation"] = box->informativeText();
    o["buttons"] = MessageBoxButtons(box);
    return o;
  }
  o["handle"] = static_cast<qint64>(WindowHandleOf(window));
  o["class"] = cls;
  o["caption"] = window->windowTitle();
  o["modal"] = window->isModal();
  QJsonArray controls;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // findChildren also descends into dialogs that have this window as parent. Comparing window()
    // leaves their controls to the dialogs' own entries, and widgets with a negative id are left
    // out.
    if (ControlId(w) < 0 || w->window() != window) continue;
    controls.append(ControlJson(window, w));
  }
  o["controls"] = controls;
  QJsonArray menus = MenusJson(window);
  if (!menus.isEmpty()) o["menus"] = menus;
  return o;
}

// A shown window of the class, else a shown child window given that class
// (the frame's form view), top window first.
QWidget* FindWindow(const QString& className) {
  // Two passes, so a window of the class always wins over a child widget of that class, even one
  // in a window further up. The second pass compares only assigned classes, not the Qt class names
  // that WindowClassOf falls back to.
  const std::vector<QWidget*> shown = AutomationServer::ShownWindows();
  for (QWidget* w : shown) {
    if (AutomationServer::WindowClassOf(w) == className) return w;
  }
  for (QWidget* w : shown) {
    for (QWidget* child : w->findChildren<QWidget*>()) {
      if (child->window() == w && child->isVisible() && WindowClass(child) == className) return child;
    }
  }
  return nullptr;
}

// Both pointers are set once FindTarget has returned nullopt; after a failure one or both may be
// null.
struct Target {
  QWidget* window = nullptr;
  QWidget* control = nullptr;
};

// CLASS ID lookup for the control verbs; a reply when it fails.
// The window's own control of that id, as its tree lists it: a dialog opened
// over the window is a child widget of it, but its controls are its own.
QWidget* FindOwnControl(QWidget* window, int id) {
  if (ControlId(window) == id) return window;
  // Several controls may share an id, and the first visible one wins. A hidden one is remembered
  // as a fallback, so that the caller can answer that the control is hidden and not that it
  // doesn't exist.
  QWidget* hidden = nullptr;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // `window` may itself be a child widget found by its class, so the comparison uses the
    // top-level window that contains it.
    if (ControlId(w) != id || w->window() != window->window()) continue;
    if (w->isVisibleTo(window)) return w;
    if (!hidden) hidden = w;
  }
  return hidden;
}

// Returns nullopt on success and the finished reply on failure. The id is parsed before any
// lookup, so a malformed number is a usage error whether or not the window exists; its limits are
// those of a 32-bit int, which the cast below relies on.
std::optional<AutomationReply> FindTarget(const std::string& cls, const std::string& id, Target& t) {
  long long n = 0;
  if (!ParseInt(id, -2147483647LL - 1, 2147483647LL, n)) return Usage();
  t.window = FindWindow(Q(cls));
  if (!t.window) return Fail(1, "no shown window of class " + cls);
  t.control = FindOwnControl(t.window, static_cast<int>(n));
  if (!t.control) return Fail(1, "no control " + id + " in " + cls);
  return std::nullopt;
}

// A user can act only on a control that is shown and enabled.
std::optional<AutomationReply> RequireUsable(const Target& t, const std::string& id) {
  if (!t.control->isVisibleTo(t.window)) return Fail(1, "control " + id + " is hidden");
  if (!t.control->isEnabled()) return Fail(1, "control " + id + " is disabled");
  return std::nullopt;
}

// Upper and lower case give the same key, as on a keyboard; the case travels in the event's text.
// Characters without a key here, such as accented letters, are sent as Key_unknown with their
// text.
int KeyOf(char32_t c) {
  if (c >= '0' && c <= '9') return Qt::Key_0 + static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'z') return Qt::Key_A + static_cast<int>(c - 'a');
  if (c >= 'A' && c <= 'Z') return Qt::Key_A + static_cast<int>(c - 'A');
  if (c == ' ') return Qt::Key_Space;
  if (c == '\n' || c == '\r') return Qt::Key_Return;
  if (c == '\b') return Qt::Key_Backspace;
  if (c == '\t') return Qt::Key_Tab;
  if (c == 0x1B) return Qt::Key_Escape;
  if (c >= 0x21 && c < 0x7F) return static_cast<int>(c);  // Qt's keys for ASCII punctuation
  return Qt::Key_unknown;
}

void TypeInto(QPointer<QWidget> control, const QString& text) {
  control->setFocus(Qt::OtherFocusReason);
  // Goes by whole code points, so a character that takes two UTF-16 units is sent as one key press
  // and not as two halves.
  for (char32_t c : text.toUcs4()) {
    // Any key may run a handler that deletes the control, for example Return closing a dialog. The
    // pointer is therefore tested again before each press and each release.
    if (!control) return;
    const QString s = QString::fromUcs4(&c, 1);
    QKeyEvent press(QEvent::KeyPress, KeyOf(c), Qt::NoModifier, s);
    QApplication::sendEvent(control, &press);
    if (!control) return;
    QKeyEvent release(QEvent::KeyRelease, KeyOf(c), Qt::NoModifier, s);
    QApplication::sendEvent(control, &release);
  }
}

}  // namespace

// Installed on the application object, so the filter sees the Show events of every window; the
// QApplication must exist before the server does.
AutomationServer::AutomationServer(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

AutomationServer::~AutomationServer() {
  // An action that ended the program may still owe its caller a reply, so those are sent first.
  // Connections still waiting for a window are closed without one.
  for (auto& a : answers_) SendAnswer(*a);
  for (auto& w : waits_) ::close(w.fd);
  if (fd_ >= 0) {
    // The notifier is removed before its descriptor is closed, so that it never watches a closed
    // or reused number.
    delete notifier_;
    ::close(fd_);
    ::unlink(path_.c_str());
  }
}

bool AutomationServer::Start(std::string* error) {
  if (!EnsureWindowRuntimeFolder(error)) return false;
  // The path depends on the process id, so several running instances each get their own socket.
  path_ = AutomationSocketPath(getpid()).string();
  fd_ = ListenOnLocalSocket(path_, error);
  if (fd_ < 0) return false;
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Accept(); });
  waitTimer_ = new QTimer(this);
  // Waiting is done by polling every 20 ms. The timer is only set up here: Accept starts it with a
  // wait, and CheckWaits stops it when none is left.
  waitTimer_->setInterval(20);
  connect(waitTimer_, &QTimer::timeout, this, [this] { CheckWaits(); });
  return true;
}

AutomationServer* AutomationServer::StartIfRequested() {
  const char* flag = std::getenv("CORVANE_AUTOMATION");
  // Only the exact value "1" turns the server on. The application object owns the server, and if
  // starting fails, the program goes on without automation.
  if (!flag || std::string(flag) != "1") return nullptr;
  auto* server = new AutomationServer(qApp);
  std::string error;
  if (!server->Start(&error)) {
    std::fprintf(stderr, "corvane: automation not available: %s\n", error.c_str());
    delete server;
    return nullptr;
  }
  return server;
}

bool AutomationServer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w->isWindow()) {
      // Counted on every Show, so a window that is hidden and shown again moves to the front of
      // its group.
      w->setProperty(kShownAtProperty, ++g_showCounter);
      // Every dialog and frame has a handle; one made without it gets it here.
      if ((qobject_cast<QDialog*>(w) || qobject_cast<QMainWindow*>(w)) && !qobject_cast<QMessageBox*>(w))
        AssignWindowHandle(w);
    }
  }
  // The filter only observes; returning true would keep the window from getting its Show event.
  return false;
}

QString AutomationServer::WindowClassOf(QWidget* window) {
  // An assigned class comes first, then the common name for message boxes, then the Qt class name,
  // so the result can be used for any window.
  QString cls = WindowClass(window);
  if (!cls.isEmpty()) return cls;
  if (qobject_cast<QMessageBox*>(window)) return QString::fromLatin1(kMessageBoxClass);
  return QString::fromLatin1(window->metaObject()->className());
}

std::vector<QWidget*> AutomationServer::ShownWindows() {
  std::vector<QWidget*> shown;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || !w->isWindow()) continue;
    if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
    // Leaves out other top-level widgets that have no assigned class and are neither dialogs nor
    // main windows.
    if (WindowClass(w).isEmpty() && !qobject_cast<QDialog*>(w) && !qobject_cast<QMainWindow*>(w)) continue;
    shown.push_back(w);
  }
  // Modal windows come first, then the most recently shown. With a frame shown first, a modal
  // dialog second and a modeless one third, the order is modal dialog, modeless dialog, frame.
  std::stable_sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) {
    const bool am = a->isModal(), bm = b->isModal();
    if (am != bm) return am;
    return a->property(kShownAtProperty).toLongLong() > b->property(kShownAtProperty).toLongLong();
  });
  return shown;
}

void AutomationServer::Accept() {
  // Declared outside the block because the action runs after it, when the connection has already
  // been handed over to `answer`.
  std::function<void()> after;
  std::shared_ptr<PendingAnswer> answer;
  {
    // Closes the connection on each early return below; release() passes the descriptor on when a
    // wait or a pending answer takes it over. SOCK_CLOEXEC keeps it out of programs started from
    // this one.
    ScopedFd connection(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
    const int c = connection.get();
    if (c < 0) return;
    std::optional<uid_t> peer = LocalPeerUid(c);
    // Callers running as another user are dropped before anything is read, and get no reply.
    if (!peer || *peer != geteuid()) return;
    SetLocalSocketTimeout(c, kIoTimeoutMs);
    std::vector<std::string> words;
    if (!ReadAutomationRequest(c, words)) return;
    AutomationReply reply = Handle(words, after);
    // -1 is an internal code by which Handle asks for a wait; it is never sent. Handle has already
    // checked the words, so the timeout is parsed here without further tests: "--timeout 2.5" sets
    // the deadline 2500 ms from now.
    if (reply.exitCode == -1) {
      double seconds = kDefaultWaitSeconds;
      for (std::size_t i = 2; i + 1 < words.size(); ++i)
        if (words[i] == "--timeout") seconds = std::strtod(words[i + 1].c_str(), nullptr);
      waits_.push_back({connection.release(), Q(words[1]),
                        QDateTime::currentMSecsSinceEpoch() + static_cast<qint64>(seconds * 1000)});
      waitTimer_->start();
      return;
    }
    if (!after) {
      WriteAutomationReply(c, reply);
      return;
    }
    answer = std::make_shared<PendingAnswer>(PendingAnswer{connection.release(), std::move(reply)});
  }
  // The action runs before the answer. One that opens a modal window runs
  // that window's loop: the first turn of the loop sends the answer, and the
  // next requests are served inside the loop. One that ends the program is
  // answered as the server goes.
  answers_.push_back(answer);
  // The action may destroy the server, so nothing after it may use `this`; the lambda checks
  // `self` and shares ownership of the answer.
  QPointer<AutomationServer> self(this);
  auto send = [self, answer] {
    SendAnswer(*answer);
    if (self) std::erase(self->answers_, answer);
  };
  // Queued before the action so that a nested event loop can send the reply. If the action returns
  // without running a loop, the direct call below sends it, and the timer's later call finds
  // nothing left to do.
  QTimer::singleShot(0, this, send);
  after();
  send();
}

void AutomationServer::SendAnswer(PendingAnswer& answer) {
  // An fd of -1 marks an answer already sent, which lets the timer, the direct call and the
  // destructor all call this without replying twice.
  if (answer.fd < 0) return;
  WriteAutomationReply(answer.fd, answer.reply);
  ::close(answer.fd);
  answer.fd = -1;
}

void AutomationServer::CheckWaits() {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  for (auto it = waits_.begin(); it != waits_.end();) {
    // The window is looked for before the deadline is tested, so one that has appeared by the last
    // check counts as success even if the time is up.
    if (FindWindow(it->className)) {
      WriteAutomationReply(it->fd, Done());
    } else if (now >= it->deadlineMs) {
      WriteAutomationReply(it->fd, Fail(1, "timed out waiting for " + it->className.toStdString()));
    } else {
      ++it;
      continue;
    }
    ::close(it->fd);
    it = waits_.erase(it);
  }
  if (waits_.empty()) waitTimer_->stop();
}

// Decides the reply now and leaves the operation to `after`, which is set only when a request
// succeeds and has something to operate. The actions hold QPointers or a persistent index and test
// them before use, since what they refer to may be gone by then.
AutomationReply AutomationServer::Handle(const std::vector<std::string>& words, std::function<void()>& after) {
  after = nullptr;
  if (words.empty()) return Usage();
  const std::string& verb = words[0];
  const std::size_t n = words.size();

  if (verb == "--help" || verb == "-h") return {0, kUsage, {}};

  if (verb == "tree") {
    if (n != 1) return Usage();
    QJsonArray windows;
    for (QWidget* w : ShownWindows()) windows.append(WindowJson(w));
    return {0, QJsonDocument(windows).toJson(QJsonDocument::Indented).toStdString(), {}};
  }

  if (verb == "wait") {
    if (n != 2 && !(n == 4 && words[2] == "--timeout")) return Usage();
    if (n == 4) {
      char* end = nullptr;
      double s = std::strtod(words[3].c_str(), &end);
      // Written as !(s >= 0) so that NaN is refused along with negative numbers.
      if (*end != '\0' || !(s >= 0)) return Usage();
    }
    // A window that is already shown is answered at once, without starting the timer.
    if (FindWindow(Q(words[1]))) return Done();
    return {-1, {}, {}};
  }

  if (verb == "menu") {
    long long id = 0;
    if (n != 2 || !ParseInt(words[1], 0, 65535, id)) return Usage();
    for (QWidget* w : ShownWindows()) {
      for (QAction* a : w->findChildren<QAction*>()) {
        // The first action with the id decides, going through the windows from the top; if it is
        // disabled, the request fails without trying another window.
        if (CommandId(a) != id) continue;
        // Lets the menus that hold the action update it, so the enabled test below sees its
        // current state.
        for (QObject* owner : a->associatedObjects()) RefreshMenu(qobject_cast<QMenu*>(owner));
        if (!a->isEnabled()) return Fail(1, "menu command " + words[1] + " is disabled");
        QPointer<QAction> action(a);
        after = [action] {
          if (action) action->trigger();
        };
        return Done();
      }
    }
    return Fail(1, "no menu command " + words[1]);
  }

  if (verb == "answer") {
    if (n != 2) return Usage();
    for (QWidget* w : ShownWindows()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) continue;
      for (QAbstractButton* b : box->buttons()) {
        // The shown word, or the English one in any language.
        if (PlainText(b->text()).compare(Q(words[1]), Qt::CaseInsensitive) != 0 &&
            b->property(kAnswerProperty).toString().compare(Q(words[1]), Qt::CaseInsensitive) != 0)
          continue;
        QPointer<QAbstractButton> button(b);
        after = [button] {
          if (button) button->click();
        };
        return Done();
      }
      // Only the topmost message box is considered; a box beneath it is not searched for the
      // button.
      return Fail(1, "the message box has no button " + words[1]);
    }
    return Fail(1, "no message box is shown");
  }

  if (verb == "close") {
    if (n != 2) return Usage();
    QWidget* window = FindWindow(Q(words[1]));
    if (!window) return Fail(1, "no shown window of class " + words[1]);
    // The class may belong to a child view inside a frame, in which case the frame that contains
    // it is closed.
    QPointer<QWidget> target(window->window());
    after = [target] {
      if (target) target->close();
    };
    return Done();
  }

  if (verb == "shot") {
    // A picture of the window as it is drawn now, saved as PNG. The path is
    // absolute: the program's working folder is no business of the caller's.
    if (n != 3) return Usage();
    QWidget* window = FindWindow(Q(words[1]));
    if (!window) return Fail(1, "no shown window of class " + words[1]);
    if (words[2].empty() || words[2][0] != '/') return Fail(1, "the file must be an absolute path");
    // Done immediately and not as an `after` action, because the reply has to say whether the file
    // was written.
    if (!window->grab().save(Q(words[2]), "PNG")) return Fail(1, "cannot write " + words[2]);
    return Done();
  }

  // The control verbs: VERB CLASS ID ...
  struct Arity {
    const char* verb;
    std::size_t words;
  };
  // The counts include the verb, the class and the id, so "click" with 3 takes nothing more. An
  // unknown verb or a wrong count is a usage error before any window is looked up.
  static constexpr Arity kControlVerbs[] = {
      {"click", 3},         {"type", 4},  {"set-text", 4},     {"select", 4},      {"select-index", 4},
      {"select-rows", 4},   {"check", 4}, {"column-click", 4}, {"edit-label", 5},
  };
  auto arity = std::find_if(std::begin(kControlVerbs), std::end(kControlVerbs),
                            [&](const Arity& a) { return verb == a.verb; });
  if (arity == std::end(kControlVerbs)) return Usage();
  if (n != arity->words) return Usage();
  Target t;
  if (auto r = FindTarget(words[1], words[2], t)) return *r;
  if (auto r = RequireUsable(t, words[2])) return *r;
  QPointer<QWidget> control(t.control);
  const QString text = n > 3 ? Q(words[3]) : QString();

  if (verb == "click") {
    auto* button = qobject_cast<QAbstractButton*>(t.control);
    if (!button) return Fail(1, "control " + words[2] + " is not a button");
    after = [control] {
      if (auto* b = qobject_cast<QAbstractButton*>(control.data())) b->click();
    };
    return Done();
  }

  if (verb == "type") {
    after = [control, text] {
      if (control) TypeInto(control, text);
    };
    return Done();
  }

  if (verb == "set-text") {
    if (qobject_cast<QLineEdit*>(t.control)) {
      after = [control, text] {
        if (auto* edit = qobject_cast<QLineEdit*>(control.data())) {
          // Replacing the selection with insert() applies the field's validator to the result,
          // which setText() would not do.
          edit->selectAll();
          edit->insert(text);
        }
      };
    } else if (auto* c = qobject_cast<QComboBox*>(t.control); c && c->isEditable()) {
      after = [control, text] {
        if (auto* combo = qobject_cast<QComboBox*>(control.data())) combo->setEditText(text);
      };
    } else if (qobject_cast<QPlainTextEdit*>(t.control)) {
      after = [control, text] {
        if (auto* edit = qobject_cast<QPlainTextEdit*>(control.data())) edit->setPlainText(text);
      };
    } else {
      return Fail(1, "control " + words[2] + " is not an edit control");
    }
    return Done();
  }

  if (verb == "select" || verb == "select-index") {
    auto* combo = qobject_cast<QComboBox*>(t.control);
    if (!combo) return Fail(1, "control " + words[2] + " is not a combo box");
    int index = -1;
    if (verb == "select") {
      // The text must match in full and in case; if several items match, the first is taken.
      index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
      if (index < 0) return Fail(1, "combo box " + words[2] + " has no item " + words[3]);
    } else {
      long long v = 0;
      if (!ParseInt(words[3], 0, 2147483647LL, v)) return Usage();
      if (v >= combo->count()) return Fail(1, "combo box " + words[2] + " has no item " + words[3]);
      index = static_cast<int>(v);
    }
    after = [control, index] {
      auto* c = qobject_cast<QComboBox*>(control.data());
      if (!c) return;
      // setCurrentIndex() does not emit `activated`, which Qt keeps for choices made by the user,
      // so both signals are sent by hand even when the index stays the same. The guard covers a
      // handler that deletes the box between the two.
      c->setCurrentIndex(index);
      QPointer<QComboBox> guard(c);
      emit c->activated(index);
      if (guard) emit c->textActivated(c->itemText(index));
    };
    return Done();
  }

  if (verb == "select-rows") {
    QAbstractItemView* view = AsList(t.control);
    if (!view || !view->model() || !view->selectionModel()) return Fail(1, "control " + words[2] + " is not a list");
    std::vector<int> rows;
    const int count = view->model()->rowCount(view->rootIndex());
    // An empty argument is valid and clears the selection. Otherwise each part between commas must
    // be a row number: "2,0" gives rows 2 and 0, while "2,,0" is a usage error because of its
    // empty part.
    if (!words[3].empty()) {
      std::size_t start = 0;
      for (;;) {
        std::size_t comma = words[3].find(',', start);
        long long r = 0;
        if (!ParseInt(words[3].substr(start, comma == std::string::npos ? std::string::npos : comma - start), 0,
                      2147483647LL, r))
          return Usage();
        if (r >= count) return Fail(1, "list " + words[2] + " has no row " + std::to_string(r));
        rows.push_back(static_cast<int>(r));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    }
    after = [control, rows] {
      auto* v = qobject_cast<QAbstractItemView*>(control.data());
      if (!v) return;
      QItemSelectionModel* sm = v->selectionModel();
      const QModelIndex root = v->rootIndex();
      if (rows.empty()) {
        sm->clearSelection();
        return;
      }
      QItemSelection selection;
      for (int r : rows) selection.select(v->model()->index(r, 0, root), v->model()->index(r, 0, root));
      // The first row named becomes the current one, with NoUpdate so that this step leaves the
      // selection alone. The next call replaces the selection and widens the column 0 cells to
      // whole rows.
      sm->setCurrentIndex(v->model()->index(rows.front(), 0, root), QItemSelectionModel::NoUpdate);
      sm->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    return Done();
  }

  if (verb == "check") {
    auto* button = qobject_cast<QAbstractButton*>(t.control);
    if (!button || !button->isCheckable()) return Fail(1, "control " + words[2] + " cannot be checked");
    if (words[3] != "0" && words[3] != "1") return Usage();
    const bool want = words[3] == "1";
    after = [control, want] {
      auto* b = qobject_cast<QAbstractButton*>(control.data());
      // Clicks instead of setting the state, so the handlers run as for a user; a button already
      // in the wanted state is left alone and emits nothing.
      if (b && b->isChecked() != want) b->click();
    };
    return Done();
  }

  if (verb == "column-click") {
    QAbstractItemView* view = AsList(t.control);
    QHeaderView* header = view ? HeaderOf(view) : nullptr;
    if (!header) return Fail(1, "control " + words[2] + " has no columns");
    long long column = 0;
    if (!ParseInt(words[3], 0, 2147483647LL, column)) return Usage();
    if (column >= header->count()) return Fail(1, "list " + words[2] + " has no column " + words[3]);
    QPointer<QHeaderView> h(header);
    const int section = static_cast<int>(column);
    after = [h, section] {
      if (!h) return;
      // The two signals come in the order of a real mouse click, but no mouse event is made. The
      // pointer is tested again between them because the first handler may delete the header.
      emit h->sectionPressed(section);
      if (h) emit h->sectionClicked(section);
    };
    return Done();
  }

  // edit-label CLASS ID ROW TEXT
  QAbstractItemView* view = AsList(t.control);
  if (!view || !view->model()) return Fail(1, "control " + words[2] + " is not a list");
  long long row = 0;
  if (!ParseInt(words[3], 0, 2147483647LL, row)) return Usage();
  // The range check is left to the model: a row it doesn't have comes back as an invalid index.
  const QModelIndex index = view->model()->index(static_cast<int>(row), 0, view->rootIndex());
  if (!index.isValid()) return Fail(1, "list " + words[2] + " has no row " + words[3]);
  if (!(index.flags() & Qt::ItemIsEditable)) return Fail(1, "the labels of list " + words[2] + " are not editable");
  const QString label = Q(words[4]);
  // Follows the row if the model moves it before the action runs, and becomes invalid if the row
  // is removed.
  QPersistentModelIndex persistent(index);
  // No editor is opened; the new text goes straight to the model under the edit role.
  after = [control, persistent, label] {
    auto* v = qobject_cast<QAbstractItemView*>(control.data());
    if (v && persistent.isValid()) v->model()->setData(persistent, label, Qt::EditRole);
  };
  return Done();
}

}  // namespace corvane
