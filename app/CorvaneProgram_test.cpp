// The corvane program itself on a small device, driven through automation as
// `corvane-ctl ui` drives it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <filesystem>

#include "app/AppTestSupport.h"
#include "dialogs/MainFormModel.h"
#include "platform/window/AutomationProtocol.h"
#include "testing/WaitUntil.h"

namespace corvane {
namespace {

class CorvaneProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Programs are in the build's bin/, tests in its tests/.
    const char* build = std::getenv("CORVANE_BUILD_DIR");
    program_ = build ? std::filesystem::path(build) / "bin" / "corvane"
                     : std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "corvane";
    if (!std::filesystem::exists(program_)) GTEST_SKIP() << "no " << program_;
    testing::WritePhonebookFiles(device_);
    std::filesystem::create_directories(runtime_.path());
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // `locale` replaces the test's pinned locale variables in the program's environment.
  void Start(const std::vector<std::pair<const char*, const char*>>& locale = {}) {
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      if (!locale.empty()) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) unsetenv(name);
        for (const auto& [name, value] : locale) setenv(name, value, 1);
      }
      setenv("CORVANE_ROOT", device_.path().c_str(), 1);
      setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
      setenv("XDG_CONFIG_HOME", (device_.path() / "config").c_str(), 1);
      setenv("CORVANE_AUTOMATION", "1", 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::execl(program_.c_str(), program_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    // The socket appears once the program has started; the bound only stops a broken run.
    ASSERT_TRUE(testing::WaitUntil([this] { return FindAutomationSocket(pid_).has_value(); }));
  }

  AutomationReply Ui(std::vector<std::string> words) {
    return RunAutomationRequest(AutomationSocketPath(pid_), words, 20000);
  }

  // The program's exit status, waiting for it to end.
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path program_;
  testing::TempDir device_, runtime_;
  pid_t pid_ = -1;
};

TEST_F(CorvaneProgramTest, StartsIntoTheFrameAndOpensTheAboutBox) {
  Start();
  ASSERT_EQ(Ui({"wait", "CMainFrame", "--timeout", "20"}).exitCode, 0);
  AutomationReply tree = Ui({"tree"});
  ASSERT_EQ(tree.exitCode, 0);
  QJsonArray windows = QJsonDocument::fromJson(QByteArray::fromStdString(tree.out)).array();
  ASSERT_EQ(windows.size(), 1);
  QJsonObject frame = windows[0].toObject();
  EXPECT_EQ(frame["class"].toString(), "CMainFrame");
  EXPECT_EQ(frame["caption"].toString(), "NomraConnect PDA");
  EXPECT_EQ(frame["handle"].toInteger() >> 10, pid_);
  QStringList menus;
  for (const auto& m : frame["menus"].toArray()) menus << m.toObject()["text"].toString();
  EXPECT_EQ(menus, (QStringList{"Options", "Bookmarks", "Help"}));

  EXPECT_EQ(Ui({"menu", "57664"}).exitCode, 0);
  EXPECT_EQ(Ui({"wait", "CAboutDlg", "--timeout", "20"}).exitCode, 0);
  EXPECT_EQ(Ui({"click", "CAboutDlg", "1"}).exitCode, 0);
  EXPECT_EQ(Ui({"wait", "CAboutDlg", "--timeout", "0"}).exitCode, 1);

  EXPECT_EQ(Ui({"close", "CMainFrame"}).exitCode, 0);
  EXPECT_EQ(Wait(), 0);
  EXPECT_FALSE(std::filesystem::exists(AutomationSocketPath(pid_)));
}

TEST_F(CorvaneProgramTest, SpeaksTheLanguageOfTheUsersLocale) {
  constexpr int kConnectButtonId = mainform::IDC_CONNECT;
  struct Case {
    std::vector<std::pair<const char*, const char*>> locale;
    QStringList menus;
    QString connect;
  } cases[] = {
      {{{"LANG", "de_DE.UTF-8"}}, {"Optionen", "Lesezeichen", "Hilfe"}, "Verbinden"},
      {{{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "en_US.UTF-8"}}, {"設定", "ブックマーク", "ヘルプ"}, "接続"},
      {{{"LANGUAGE", "fr:de"}, {"LANG", "es_ES.UTF-8"}}, {"Options", "Favoris", "Aide"}, "Connexion"},
      // The C locale and English keep the English texts, LANGUAGE or not.
      {{{"LC_ALL", "C"}, {"LANGUAGE", "de"}}, {"Options", "Bookmarks", "Help"}, "Connect"},
      {{{"LANG", "en_GB.UTF-8"}, {"LANGUAGE", "en:de"}}, {"Options", "Bookmarks", "Help"}, "Connect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connect.toStdString());
    Start(c.locale);
    ASSERT_EQ(Ui({"wait", "CMainFrame", "--timeout", "20"}).exitCode, 0);
    AutomationReply tree = Ui({"tree"});
    ASSERT_EQ(tree.exitCode, 0);
    QJsonObject frame = QJsonDocument::fromJson(QByteArray::fromStdString(tree.out)).array()[0].toObject();
    EXPECT_EQ(frame["caption"].toString(), "NomraConnect PDA");
    QStringList menus;
    for (const auto& m : frame["menus"].toArray()) menus << m.toObject()["text"].toString();
    EXPECT_EQ(menus, c.menus);
    QString connect;
    for (const auto& control : frame["controls"].toArray())
      if (control.toObject()["id"].toInt() == kConnectButtonId) connect = control.toObject()["text"].toString();
    EXPECT_EQ(connect, c.connect);
    EXPECT_EQ(Ui({"close", "CMainFrame"}).exitCode, 0);
    EXPECT_EQ(Wait(), 0);
  }
}

TEST_F(CorvaneProgramTest, TheFramesExitEndsTheProcessAtOnceWithZero) {
  Start();
  ASSERT_EQ(Ui({"wait", "CMainFrame", "--timeout", "20"}).exitCode, 0);
  const pid_t pid = pid_;
  EXPECT_EQ(Ui({"menu", "32782"}).exitCode, 0);
  EXPECT_EQ(Wait(), 0);
  EXPECT_FALSE(std::filesystem::exists(AutomationSocketPath(pid)));
}

TEST_F(CorvaneProgramTest, WithoutAPhonebookItEndsWithoutAWindow) {
  std::filesystem::remove(device_.path() / "Program Files/Nomra/cepbook.txt");
  Start();
  // The message box is the only window; answering it ends the program.
  ASSERT_EQ(Ui({"wait", "MessageBox", "--timeout", "20"}).exitCode, 0);
  QJsonArray windows = QJsonDocument::fromJson(QByteArray::fromStdString(Ui({"tree"}).out)).array();
  ASSERT_EQ(windows.size(), 1);
  EXPECT_EQ(windows[0].toObject()["text"].toString(), "POP database is empty; Please sync the phonebook.");
  EXPECT_EQ(windows[0].toObject()["caption"].toString(), "NomraConnect PDA");
  EXPECT_EQ(Ui({"answer", "OK"}).exitCode, 0);
  EXPECT_EQ(Wait(), 0);
}

}  // namespace
}  // namespace corvane
