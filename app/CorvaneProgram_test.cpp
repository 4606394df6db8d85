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
#include "app/DialerInstance.h"
#include "app/ProvisioningAdvice.h"
#include "dialogs/MainFormModel.h"
#include "platform/registry/SqliteRegistryHive.h"
#include "platform/window/AutomationProtocol.h"
#include "testing/ProgramRun.h"
#include "testing/TempDir.h"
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
    if (!std::filesystem::exists(program_)) GTEST_FAIL() << "no " << program_ << ": build the programs first";
    testing::WritePhonebookFiles(device_);
    std::filesystem::create_directories(runtime_.path());
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  using Locale = std::vector<std::pair<const char*, const char*>>;

  // The program on `root` (default: the test's device), serving automation;
  // `locale` replaces the test's pinned locale variables in its environment.
  pid_t Spawn(const std::filesystem::path& root, const Locale& locale = {}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (!locale.empty()) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) unsetenv(name);
        for (const auto& [name, value] : locale) setenv(name, value, 1);
      }
      setenv("CORVANE_ROOT", root.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
      setenv("XDG_CONFIG_HOME", (device_.path() / "config").c_str(), 1);
      setenv("CORVANE_AUTOMATION", "1", 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::execl(program_.c_str(), program_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }

  void Start(const std::filesystem::path& root = {}, const Locale& locale = {}) {
    pid_ = Spawn(root.empty() ? device_.path() : root, locale);
    ASSERT_GE(pid_, 0);
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    // The socket appears once the program has started; the bound only stops a broken run.
    ASSERT_TRUE(testing::WaitUntil([this] { return FindAutomationSocket(pid_).has_value(); }));
  }

  AutomationReply Ui(std::vector<std::string> words) {
    return RunAutomationRequest(AutomationSocketPath(pid_), words, 20000);
  }

  // The program's exit status, waiting for it to end.
  int Wait() {
    const int status = WaitFor(pid_);
    pid_ = -1;
    return status;
  }
  static int WaitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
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
  // The handle carries the process id above its low ten bits: pid 5000 has the handles 5120000 to
  // 5121023.
  EXPECT_EQ(frame["handle"].toInteger() >> 10, pid_);
  QStringList menus;
  for (const auto& m : frame["menus"].toArray()) menus << m.toObject()["text"].toString();
  EXPECT_EQ(menus, (QStringList{"Options", "Bookmarks", "Help"}));

  EXPECT_EQ(Ui({"menu", "57664"}).exitCode, 0);
  EXPECT_EQ(Ui({"wait", "CAboutDlg", "--timeout", "20"}).exitCode, 0);
  EXPECT_EQ(Ui({"click", "CAboutDlg", "1"}).exitCode, 0);
  // With no time to wait, exit code 1 says that the box is already gone when the click returns.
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
    Start({}, c.locale);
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
  // Wait resets pid_, so the pid is kept for the socket check after the end.
  const pid_t pid = pid_;
  // The request itself must succeed too, so the reply has to get out before the process ends.
  EXPECT_EQ(Ui({"menu", "32782"}).exitCode, 0);
  EXPECT_EQ(Wait(), 0);
  EXPECT_FALSE(std::filesystem::exists(AutomationSocketPath(pid)));
}

TEST_F(CorvaneProgramTest, WithoutAPhonebookItEndsWithoutAWindow) {
  std::filesystem::remove(device_.path() / "Program Files/Nomra/cepbook.txt");
  // A profile that names a phonebook address, from which a sync can bring one.
  OpenSqliteRegistryHive(DeviceRoot(device_.path()).HivePath())
      ->SetValue("software\\Nomra\\NomraDialer\\config.ini\\Profile", "PhonebookURL1",
                 RegValue::String("https://phonebook.example.net/phonebook"));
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

// Started before the device is provisioned, the program says how to
// provision it and creates nothing, so that provisioning without --force
// then succeeds; the device's folder may be missing or empty.
TEST_F(CorvaneProgramTest, OnADeviceNotYetProvisionedItCreatesNothingAndProvisioningThenSucceeds) {
  for (const bool folderExists : {false, true}) {
    SCOPED_TRACE(folderExists ? "an empty folder" : "no folder");
    const std::filesystem::path root = device_.path() / (folderExists ? "empty" : "missing");
    if (folderExists) std::filesystem::create_directories(root);
    Start(root);
    ASSERT_EQ(Ui({"wait", "MessageBox", "--timeout", "20"}).exitCode, 0);
    QJsonArray windows = QJsonDocument::fromJson(QByteArray::fromStdString(Ui({"tree"}).out)).array();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0].toObject()["text"].toString().toStdString(), UnprovisionedDeviceMessage(DeviceRoot(root)));
    EXPECT_EQ(Ui({"answer", "OK"}).exitCode, 0);
    EXPECT_EQ(Wait(), 1);
    EXPECT_EQ(std::filesystem::exists(root), folderExists);
    if (folderExists) {
      EXPECT_TRUE(std::filesystem::is_empty(root));
    }

    const testing::ProgramRun init = testing::RunCtl(
        device_.path(), {"device", "init", root.string(), "--from", SAMPLE_BUNDLE_DIR},
        {{"XDG_CONFIG_HOME", (device_.path() / "config").string()}, {"CORVANE_FLOWMARK", std::nullopt}});
    EXPECT_EQ(init.status, 0) << init.err;
  }
}

// A second start on the device of a running dialer brings that one's window
// forward and ends with 0, before it serves automation or opens a window; a
// dialer killed without its exit work leaves its socket, and the next start
// takes it over and runs.
TEST_F(CorvaneProgramTest, ASecondStartOnTheDeviceEndsAndAKilledDialersSocketIsTakenOver) {
  Start();
  ASSERT_EQ(Ui({"wait", "CMainFrame", "--timeout", "20"}).exitCode, 0);
  const pid_t second = Spawn(device_.path());
  ASSERT_GE(second, 0);
  int status = -1;
  const bool ended = testing::WaitUntil([&] { return ::waitpid(second, &status, WNOHANG) == second; });
  if (!ended) {
    ::kill(second, SIGKILL);
    ::waitpid(second, nullptr, 0);
  }
  ASSERT_TRUE(ended) << "a second dialer runs on the device";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(FindAutomationSocket(second).has_value());
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(Ui({"tree"}).out)).array().size(), 1);

  ::kill(pid_, SIGKILL);
  WaitFor(pid_);
  const std::filesystem::path socket = DialerInstance::DeviceRuntimeFolder(DeviceRoot(device_.path())) / "dialer";
  ASSERT_TRUE(std::filesystem::is_socket(socket));
  Start();
  ASSERT_EQ(Ui({"wait", "CMainFrame", "--timeout", "20"}).exitCode, 0);
  EXPECT_EQ(Ui({"close", "CMainFrame"}).exitCode, 0);
  EXPECT_EQ(Wait(), 0);
  EXPECT_FALSE(std::filesystem::exists(socket));
}

// The command line before any window: help and versions print and end with
// 0, without starting the dialer; no display ends it with one line and 1.
TEST(CorvaneCommandLine, HelpVersionAndNoDisplayEndBeforeAnyWindow) {
  testing::TempDir scratch;
  const std::filesystem::path bin = testing::BuildBinDir();
  const testing::EnvChanges noDisplay = {{"DISPLAY", std::nullopt},
                                         {"WAYLAND_DISPLAY", std::nullopt},
                                         {"QT_QPA_PLATFORM", std::nullopt},
                                         {"CORVANE_ROOT", (scratch.path() / "device").string()},
                                         {"CORVANE_AUTOMATION", std::nullopt}};
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // the whole output, or its first line for the help
    std::string err;
  };
  const Case cases[] = {
      {{"corvane", "--version"}, 0, "corvane 1.0\n", ""},
      {{"corvane-ctl", "--version"}, 0, "corvane-ctl 1.0\n", ""},
      {{"flowmark-collector", "--version"}, 0, "flowmark-collector 1.0\n", ""},
      {{"corvane", "--help"}, 0, "usage: corvane [--help | --version]\n", ""},
      {{"corvane"}, 1, "", "corvane: no display: none of DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM is set\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args[0] = (bin / args[0]).string();
    const testing::ProgramRun run = testing::RunProgram(scratch.path(), args, noDisplay);
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), c.out);
    EXPECT_EQ(run.err, c.err);
  }
  // Nothing started: no device root was made.
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "device"));
}

}  // namespace
}  // namespace corvane
