#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace corvane {

// The languages to show the dialer in, best first, read as a desktop program
// reads them: the messages' locale is LC_ALL, else LC_MESSAGES, else LANG;
// when it is unset, "C" or "POSIX" (or "C.<codeset>") the texts stay the
// English source texts and the list is empty, LANGUAGE included. Otherwise
// LANGUAGE's entries (colon-separated), then that locale. Each entry gives
// itself without its codeset and modifier ("de_DE"), then its language
// alone ("de"). The list ends before the first English entry: English is the
// source, so what follows it is never chosen.
QStringList TranslationLanguages(const QString& language, const QString& lcAll, const QString& lcMessages,
                                 const QString& lang);
// The same from this process's environment.
QStringList TranslationLanguagesFromEnvironment();

// The folder of the dialer's translations (corvane_LANG.qm):
// share/corvane/translations beside the program's bin folder, where the
// package installs them and where the build puts them.
QString TranslationsFolder();

// Installs into `app` the dialer's translation for the first of `languages`
// found in `folder`, with the toolkit's own translation of that language
// (qtbase_LANG.qm, for the toolkit's buttons and menus), and routes the
// toolkit-free folders' texts (SetTextTranslation) through them; the
// application's default locale becomes that language's. Returns the
// language installed; empty (nothing installed) for none.
QString InstallTranslations(QCoreApplication& app, const QStringList& languages, const QString& folder);

// A text the toolkit-free folders mark under kTextContext, in the user's
// language.
QString TrText(const char* source);

}  // namespace corvane
