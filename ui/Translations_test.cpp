// The dialer's windows in each language it ships: every text of the main
// form, the User Info sheet, the Connection Status dialog and the message
// boxes is translated, and none is cut at the window's default size.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <gtest/gtest.h>

#include <set>

#include "connection/ConnectionController.h"
#include "connection/ConnectionTestWorld.h"
#include "dialogs/ConnectionOptionsModel.h"
#include "platform/qt/DialerTranslations.h"
#include "platform/qt/QtMessageBoxService.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/qt/WindowTitleRoom.h"
#include "platform/remote/RasErrors.h"
#include "platform/system/TranslatedText.h"
#include "testing/WaitUntil.h"
#include "ui/CBookmarksDlg.h"
#include "ui/CConnectOptDlg.h"
#include "ui/CConnectionOptionsDlg.h"
#include "ui/CConnectionStatusDlg.h"
#include "ui/CDialPropertiesDlg.h"
#include "ui/CVpnLogin.h"
#include "ui/ElidedComboBox.h"
#include "ui/MainFormTestWorld.h"
#include "ui/UiTestHelpers.h"

namespace corvane {
namespace {

using connection_testing::ConnectionWorld;

// The dialer's and the toolkit's translations of one language for the
// test's run, removed again at its end.
class InLanguage {
 public:
  explicit InLanguage(const QString& language) {
    installed_ = InstallTranslations(*qApp, {language}, QStringLiteral(CORVANE_TRANSLATIONS_DIR));
  }
  ~InLanguage() {
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(t);
      delete t;
    }
    SetTextTranslation(nullptr);
    QLocale::setDefault(QLocale::c());
  }
  const QString& Installed() const { return installed_; }

 private:
  QString installed_;
};

// One text a window shows, and whether it fits where it is shown.
struct Shown {
  QString where;
  QString text;
  bool fits = true;
  bool data = false;  // a phonebook's name or a value, not a text of the dialer's
};

// A text as the control draws it: a mnemonic mark is an underline, "&&" an
// ampersand.
QString Drawn(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

bool LabelFits(const QLabel* label) {
  const QRect room = label->contentsRect();

  if (label->wordWrap()) return label->heightForWidth(room.width()) <= room.height() || room.height() == 0;
  const QFontMetrics fm(label->font());
  int widest = 0;
  const QString text = label->buddy() ? Drawn(label->text()) : label->text();
  for (const QString& line : text.split(QLatin1Char('\n'))) widest = qMax(widest, fm.horizontalAdvance(line));
  return widest <= room.width();
}

// A push button's text within the room the style leaves inside its frame; a
// check box's whole box and text within the control.
bool ButtonFits(const QAbstractButton* button) {
  if (qobject_cast<const QCheckBox*>(button)) return button->sizeHint().width() <= button->width();
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  return QFontMetrics(button->font()).horizontalAdvance(Drawn(button->text())) <= room.width();
}

// A picker's chosen text within its field; one too wide for it is drawn
// shortened with an ellipsis and shown whole in the picker's tooltip.
bool PickerFits(const QComboBox* box) {
  if (auto* elided = qobject_cast<const ElidedComboBox*>(box))
    return elided->DrawnText() == box->currentText() || elided->toolTip() == box->currentText();
  QStyleOptionComboBox option;
  option.initFrom(box);
  option.editable = box->isEditable();
  const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
  return QFontMetrics(box->font()).horizontalAdvance(box->currentText()) <= field.width() - 2;
}

// The texts of `window` and of its visible controls, in a fixed order.
std::vector<Shown> TextsOf(QWidget* window) {
  std::vector<Shown> out;
  // A window manager cuts a title wider than its window allows.
  if (!window->windowTitle().isEmpty())
    out.push_back({"title", window->windowTitle(), window->width() >= WindowTitleRoom(window->windowTitle())});
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    const QString where =
        QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + QString::number(out.size());
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (!label->text().isEmpty()) out.push_back({where, label->text(), LabelFits(label)});
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      if (!button->text().isEmpty() && !qobject_cast<QTabBar*>(w->parentWidget()))
        out.push_back({where, button->text(), ButtonFits(button)});
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
      out.push_back(
          {where, group->title(), QFontMetrics(group->font()).horizontalAdvance(group->title()) <= group->width()});
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
      for (int i = 0; i < tabs->count(); ++i)
        out.push_back({where, tabs->tabText(i),
                       QFontMetrics(tabs->font()).horizontalAdvance(tabs->tabText(i)) <= tabs->tabRect(i).width()});
    } else if (auto* box = qobject_cast<QComboBox*>(w)) {
      if (!box->currentText().isEmpty()) out.push_back({where, box->currentText(), PickerFits(box), true});
    } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
      for (int i = 0; i < header->count(); ++i)
        out.push_back({where, header->model()->headerData(i, header->orientation()).toString()});
    }
    if (!w->accessibleName().isEmpty()) out.push_back({where + QStringLiteral(" name"), w->accessibleName()});
  }
  return out;
}

// Texts a language writes as English does; names and numbers aside.
const std::set<QString>& SameAsEnglish(const QString& language) {
  static const std::map<QString, std::set<QString>> same = {
      {"de", {"OK", "Name:", "Name", "Normal", "VPN"}},
      {"fr", {"OK", "Options", "VPN"}},
      {"es", {"General", "Normal", "No", "VPN"}},
      {"ja", {"OK", "VPN"}},
  };
  return same.at(language);
}

bool HasWords(const QString& text) {
  for (QChar c : text)
    if (c.isLetter()) return true;
  return false;
}

class TranslatedWindows : public ::testing::TestWithParam<const char*> {
 protected:
  QString Language() const { return QString::fromLatin1(GetParam()); }

  // Each of `english` translated and fitting, pairwise with `translated`.
  void ExpectTranslated(const std::vector<Shown>& english, const std::vector<Shown>& translated,
                        const std::set<QString>& names = {}) {
    ASSERT_EQ(english.size(), translated.size());
    for (std::size_t i = 0; i < english.size(); ++i) {
      const Shown& en = english[i];
      const Shown& tr = translated[i];
      EXPECT_TRUE(tr.fits) << tr.where.toStdString() << " \"" << tr.text.toStdString() << "\" is cut";
      // Alt and a letter reach the control in every language.
      static const QRegularExpression mark(QStringLiteral("&[^&]"));
      if (en.text.contains(mark)) {
        EXPECT_TRUE(tr.text.contains(mark)) << tr.where.toStdString() << " \"" << tr.text.toStdString()
                                            << "\" lost the mnemonic of \"" << en.text.toStdString() << "\"";
      }
      if (en.data || !HasWords(en.text) || names.count(en.text) || SameAsEnglish(Language()).count(en.text)) continue;
      EXPECT_NE(tr.text.toStdString(), en.text.toStdString()) << tr.where.toStdString() << " is left in English";
      (void)0;
    }
  }
};

// The main form (at its first start's size, with a location chosen) and the
// User Info sheet, in `language` or, when it is empty, in English.
std::vector<Shown> MainFormAndUserInfoTexts(const QString& language) {
  std::optional<InLanguage> in;
  if (!language.isEmpty()) {
    in.emplace(language);
    EXPECT_EQ(in->Installed(), language);
  }
  testing::MainFormWorld world;
  world.Load();
  auto view = world.MakeView();
  view->show();
  // The longest of the location's names the phonebook holds.
  for (auto [picker, text] :
       {std::pair{view->CountryPicker(), "United States"}, {view->StatePicker(), "Massachusetts"}}) {
    const int index = picker->findText(QString::fromLatin1(text));
    EXPECT_GE(index, 0) << text;
    picker->setCurrentIndex(index);
    emit picker->activated(index);
  }
  std::vector<Shown> texts = TextsOf(view.get());
  CConnectOptDlg sheet(CConnectOptDlg::kUserInfoCaptionString, nullptr, 0, true, world.customer, world.policy,
                       world.prefs, world.messages);
  sheet.show();
  for (Shown& s : TextsOf(&sheet)) texts.push_back(s);
  return texts;
}

TEST_P(TranslatedWindows, TheMainFormAndTheUserInfoSheet) {
  ExpectTranslated(MainFormAndUserInfoTexts({}), MainFormAndUserInfoTexts(Language()));
}

// Runs the dialog's call, with the emulated service's time moving on, until
// `done` holds.
bool PumpUntil(ConnectionWorld& w, const std::function<bool()>& done) {
  return testing::WaitUntil(w.clock, done, {.stepMs = 100, .turn = [&w] {
                                              w.scheduler.Advance(100);
                                              QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                                            }});
}

// Snapshots of the Connection Status dialog while dialling, connected and
// after a busy line, with the message box's text and explanation, in
// `language` or, when it is empty, in English.
std::vector<Shown> StatusDialogTexts(const QString& language) {
  std::optional<InLanguage> in;
  if (!language.isEmpty()) in.emplace(language);
  std::vector<Shown> texts;
  {
    ConnectionWorld w;
    std::vector<const PopRecord*> pops{&w.ProviderPop()};
    CConnectionStatusDlg dlg(w.context, "9, 555 1234", pops);
    texts = TextsOf(&dlg);
    dlg.show();
    EXPECT_TRUE(PumpUntil(w, [&] { return dlg.Controller().CallState() == ConnectionController::kDialing; }));
    for (Shown& s : TextsOf(&dlg)) texts.push_back(s);
    EXPECT_TRUE(PumpUntil(w, [&] { return dlg.Controller().CallState() == ConnectionController::kConnected; }));
    w.scheduler.Advance(1000);
    QCoreApplication::processEvents();
    for (Shown& s : TextsOf(&dlg)) texts.push_back(s);
  }
  EmulatorConfig busy = connection_testing::DefaultEmulatorConfig();
  EmulatorConfig::NumberRule rule;
  rule.digits = "1234";
  rule.result = kRasErrLineBusy;
  busy.numbers.push_back(rule);
  ConnectionWorld w(busy);
  std::vector<const PopRecord*> pops{&w.ProviderPop()};
  CConnectionStatusDlg dlg(w.context, "9, 555 1234", pops);
  dlg.show();
  EXPECT_TRUE(PumpUntil(w, [&] { return !w.messages.shown.empty(); }));
  for (Shown& s : TextsOf(&dlg)) texts.push_back(s);
  for (const auto& box : w.messages.shown) {
    texts.push_back({"box", QString::fromStdString(box.text)});
    texts.push_back({"box explanation", QString::fromStdString(box.explanation)});
  }
  return texts;
}

TEST_P(TranslatedWindows, TheStatusDialogThroughACallAndABusyLine) {
  const std::vector<Shown> english = StatusDialogTexts({});
  const std::vector<Shown> translated = StatusDialogTexts(Language());
  // The status line names the line device while it connects.
  ExpectTranslated(english, translated, {connection_testing::kLineName});
  bool sawError = false;
  for (const Shown& s : translated) {
    if (s.where != QLatin1String("box")) continue;
    sawError = true;
    EXPECT_TRUE(s.text.contains(QLatin1String("676 : ERROR_LINE_BUSY"))) << s.text.toStdString();
  }
  EXPECT_TRUE(sawError);
}

// Alt and a letter reach each field of the main form and the dialogs in
// every language, no letter twice in a window.
TEST_P(TranslatedWindows, TheDialogsMnemonicsAreTheirOwnInEachLanguage) {
  InLanguage in(Language());
  testing::MainFormWorld world;
  world.Load();
  ConnectionOptionsModel options(world.customer, world.prefs);
  std::vector<std::unique_ptr<QWidget>> dialogs;
  dialogs.push_back(std::make_unique<CDialPropertiesDlg>(world.prefs.location, world.phonebook,
                                                         &world.phonebook.Pops().front(), world.root, world.messages,
                                                         world.beeper, nullptr, world.countryRules));
  dialogs.push_back(std::make_unique<CConnectionOptionsDlg>(options, nullptr));
  dialogs.push_back(std::make_unique<CBookmarksDlg>(*world.bookmarks, world.messages));
  dialogs.push_back(std::make_unique<CConnectOptDlg>(CConnectOptDlg::kUserInfoCaptionString, nullptr, 0, true,
                                                     world.customer, world.policy, world.prefs, world.messages));
  dialogs.push_back(std::make_unique<CVpnLogin>(world.policy, world.messages));
  dialogs.push_back(world.MakeView());
  for (auto& dialog : dialogs) {
    dialog->show();
    EXPECT_EQ(testing::MnemonicFault(dialog.get()), "") << dialog->metaObject()->className();
  }
}

TEST_P(TranslatedWindows, TheToolkitsMessageBoxes) {
  InLanguage in(Language());
  QtMessageBoxService boxes("NomraConnect PDA");
  std::vector<QString> buttons;
  std::vector<QString> answers;  // what automation answers them by
  QString informative;
  auto answer = [&](bool yes) {
    QTimer::singleShot(0, [&, yes] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      for (QAbstractButton* b : box->buttons()) {
        buttons.push_back(b->text());
        answers.push_back(b->property(kAnswerProperty).toString());
      }
      informative = box->informativeText();
      QAbstractButton* pick = box->buttons().at(yes ? 0 : box->buttons().size() - 1);
      pick->click();
    });
  };
  answer(true);
  EXPECT_EQ(boxes.Show(Tr("Do you really want to disconnect?"), MessageButtons::YesNo), MessageAnswer::Yes);
  answer(true);
  boxes.ShowExplained("Ras Error 676 : ERROR_LINE_BUSY",
                      Tr("The line is busy. Try again later, or choose another access point."));
  ASSERT_EQ(buttons.size(), 3u);
  const std::vector<QString> english{"Yes", "No", "OK"};
  EXPECT_EQ(answers, english);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (SameAsEnglish(Language()).count(english[i])) continue;
    EXPECT_NE(buttons[i].toStdString(), english[i].toStdString());
  }
  EXPECT_FALSE(informative.startsWith(QLatin1String("The line is busy"))) << informative.toStdString();
  EXPECT_FALSE(informative.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslatedWindows, ::testing::Values("de", "fr", "es", "ja"),
                         [](const auto& info) { return std::string(info.param); });

// The English texts themselves fit where they are shown, the location's
// longest names included.
TEST(EnglishWindows, NoTextIsCutAtTheDefaultSize) {
  std::vector<Shown> texts = MainFormAndUserInfoTexts({});
  for (Shown& s : StatusDialogTexts({})) texts.push_back(s);
  bool sawState = false;
  for (const Shown& s : texts) {
    EXPECT_TRUE(s.fits) << s.where.toStdString() << " \"" << s.text.toStdString() << "\" is cut";
    sawState = sawState || s.text == QLatin1String("Massachusetts");
  }
  EXPECT_TRUE(sawState);
}

TEST(TranslationLanguages, FollowTheLocaleAsADesktopProgramDoes) {
  struct Case {
    const char *language, *lcAll, *lcMessages, *lang;
    QStringList chosen;
  } cases[] = {
      {"", "", "", "", {}},
      {"de", "C", "", "de_DE.UTF-8", {}},  // the C locale: LANGUAGE is not read
      {"", "C.UTF-8", "", "", {}},
      {"", "", "", "de_DE.UTF-8", {"de_DE", "de"}},
      {"", "", "fr_CA.UTF-8", "de_DE.UTF-8", {"fr_CA", "fr"}},
      {"", "ja_JP.UTF-8", "fr_FR", "de_DE", {"ja_JP", "ja"}},
      {"es:fr", "", "", "de_DE.UTF-8", {"es", "fr", "de_DE", "de"}},
      {"en_GB:de", "", "", "de_DE.UTF-8", {}},  // English first: the source texts
      {"de:en", "", "", "fr_FR", {"de"}},
      {"", "", "", "sr_RS@latin", {"sr_RS", "sr"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslationLanguages(c.language, c.lcAll, c.lcMessages, c.lang), c.chosen)
        << c.language << "|" << c.lcAll << "|" << c.lcMessages << "|" << c.lang;
  }
}

TEST(TranslationLanguages, AMissingTranslationLeavesTheEnglishTexts) {
  EXPECT_EQ(InstallTranslations(*qApp, {"xx", "en"}, QStringLiteral(CORVANE_TRANSLATIONS_DIR)), QString());
  EXPECT_TRUE(qApp->findChildren<QTranslator*>().isEmpty());
  EXPECT_EQ(Tr("Connecting..."), "Connecting...");
}

}  // namespace
}  // namespace corvane
