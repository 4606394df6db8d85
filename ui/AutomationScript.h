#pragma once

// Test support: automation requests run in process, one per turn of the
// event loop, the way `corvane-ctl ui` sends them one after the other. A
// request that opens a modal window (a dialog's exec, a message box) leaves
// the next ones to run inside that window's loop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/AutomationServer.h"

namespace corvane::testing {

struct ScriptStep {
  using Check = std::function<void(const AutomationReply&)>;
  ScriptStep(std::vector<std::string> words, Check check = nullptr)
      : words(std::move(words)), check(std::move(check)) {}

  std::vector<std::string> words;  // a request; empty for a check only
  Check check;                     // runs once the request is answered
};

// Starts the steps on the next turn of the event loop; `replies` receives
// each request's reply in order. The steps should end by closing the window
// the test runs: one more turn after the last step, every modal window still
// shown is a failure and is closed, so that a wrong dialog never hangs the
// test. The returned guard cancels whatever has not run yet; keep it until
// the window's run has ended.
[[nodiscard]] inline std::unique_ptr<QObject> RunScript(AutomationServer& server, std::vector<ScriptStep> steps,
                                                        std::vector<AutomationReply>* replies = nullptr) {
  auto guard = std::make_unique<QObject>();
  struct State {
    AutomationServer* server;
    QObject* guard;
    std::vector<ScriptStep> steps;
    std::vector<AutomationReply>* replies;
    std::size_t next = 0;
  };
  auto state = std::make_shared<State>(State{&server, guard.get(), std::move(steps), replies});
  // Only the pending turns own the step: a script whose guard goes away
  // before its end frees everything with the cancelled turn.
  auto step = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> self = step;
  *step = [state, self] {
    if (state->next == state->steps.size()) {
      while (QWidget* open = QApplication::activeModalWidget()) {
        ADD_FAILURE() << "the script ended with " << open->windowTitle().toStdString() << " still open";
        open->close();
        if (auto* dialog = qobject_cast<QDialog*>(open)) dialog->reject();
      }
      return;
    }
    ScriptStep& s = state->steps[state->next++];
    AutomationReply reply;
    std::function<void()> after;
    if (!s.words.empty()) reply = state->server->Handle(s.words, after);
    if (state->replies && !s.words.empty()) state->replies->push_back(reply);
    if (s.check) s.check(reply);
    if (auto again = self.lock()) QTimer::singleShot(0, state->guard, [again] { (*again)(); });
    if (after) after();
  };
  QTimer::singleShot(0, guard.get(), [step] { (*step)(); });
  return guard;
}

// The shown window of `className` in a tree reply, or an empty object.
inline QJsonObject TreeWindow(const AutomationReply& tree, const QString& className) {
  for (const auto& w : QJsonDocument::fromJson(QByteArray::fromStdString(tree.out)).array())
    if (w.toObject()["class"].toString() == className) return w.toObject();
  return {};
}

inline QJsonObject TreeControl(const QJsonObject& window, int id) {
  for (const auto& c : window["controls"].toArray())
    if (c.toObject()["id"].toInt() == id) return c.toObject();
  return {};
}

}  // namespace corvane::testing
