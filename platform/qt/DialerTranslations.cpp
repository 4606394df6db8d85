/*
 * Works out from locale settings which translations to try, then installs the first one that
 * loads. TranslationLanguages turns the settings into an ordered list of names, and
 * InstallTranslations walks that list against a folder. A successful install changes process-wide
 * state: Qt's translators, the default QLocale and the function given to SetTextTranslation.
 */
#include "platform/qt/DialerTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/system/TranslatedText.h"

namespace corvane {
namespace {

bool IsCLocale(const QString& locale) {
  return locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX") ||
         locale.startsWith(QLatin1String("C."));
}

// "de_DE.UTF-8@euro" gives "de_DE" and "de".
void AddEntry(QStringList& out, const QString& entry) {
  QString name = entry.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('.'), 0, 0);
  if (name.isEmpty() || IsCLocale(name)) return;
  // A name without "_" gives the same candidate twice; the contains check keeps one.
  for (const QString& candidate : {name, name.section(QLatin1Char('_'), 0, 0)}) {
    if (!out.contains(candidate)) out << candidate;
  }
}

std::string QtTranslation(const char* context, const char* source) {
  return QCoreApplication::translate(context, source).toStdString();
}

}  // namespace

QStringList TranslationLanguages(const QString& language, const QString& lcAll, const QString& lcMessages,
                                 const QString& lang) {
  // An empty variable counts as unset, so an empty LC_ALL falls through to LC_MESSAGES.
  const QString messages = !lcAll.isEmpty() ? lcAll : !lcMessages.isEmpty() ? lcMessages : lang;
  if (IsCLocale(messages)) return {};
  QStringList entries;
  for (const QString& entry : language.split(QLatin1Char(':'), Qt::SkipEmptyParts)) AddEntry(entries, entry);
  AddEntry(entries, messages);
  QStringList out;
  // LANGUAGE "de_DE:en:fr" with LANG "de_DE.UTF-8" collects de_DE, de, en, fr and returns de_DE,
  // de.
  for (const QString& entry : entries) {
    if (entry == QLatin1String("en") || entry.startsWith(QLatin1String("en_"))) break;
    out << entry;
  }
  return out;
}

QStringList TranslationLanguagesFromEnvironment() {
  return TranslationLanguages(qEnvironmentVariable("LANGUAGE"), qEnvironmentVariable("LC_ALL"),
                              qEnvironmentVariable("LC_MESSAGES"), qEnvironmentVariable("LANG"));
}

QString TranslationsFolder() {
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/corvane/translations"));
}

QString TrText(const char* source) { return QCoreApplication::translate(kTextContext, source); }

QString InstallTranslations(QCoreApplication& app, const QStringList& languages, const QString& folder) {
  for (const QString& language : languages) {
    auto* own = new QTranslator(&app);
    // load also retries with the name cut at "_", so "de_DE" can succeed from corvane_de.qm and is
    // still returned as "de_DE".
    if (!own->load(QStringLiteral("corvane_") + language, folder)) {
      delete own;
      continue;
    }
    auto* toolkit = new QTranslator(&app);
    if (toolkit->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(toolkit);
    else
      delete toolkit;
    // Qt asks the translator installed last first, so the dialer's own texts win over the
    // toolkit's.
    QCoreApplication::installTranslator(own);
    QLocale::setDefault(QLocale(language));
    SetTextTranslation(&QtTranslation);
    return language;
  }
  return {};
}

}  // namespace corvane
