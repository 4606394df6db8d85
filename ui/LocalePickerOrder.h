#pragma once

#include <QLocale>

#include "phonebook/PickerContents.h"

namespace corvane {

// The alphabetical order of `locale`'s language for picker texts, letter
// case ignored ("Île-de-France" before "Provence" in French, not after "Z"
// as the texts' bytes would put it). The C locale, which names no language,
// gives the language-neutral alphabetical order.
PickerTextCompare LocalePickerOrder(const QLocale& locale);

// The order of every sorted control of the dialer: the main form's pickers,
// Dial Properties' country box and Device Selection's device box. It is
// LocalePickerOrder of the default locale (QLocale(): the user's, unless the
// process set another), so that the same texts show in the same order in
// each of them.
PickerTextCompare SortedControlOrder();

}  // namespace corvane
