#pragma once

#include <QLocale>

#include "phonebook/PickerContents.h"

namespace corvane {

// The alphabetical order of `locale`'s language for picker texts, letter
// case ignored ("Île-de-France" before "Provence" in French, not after "Z"
// as the texts' bytes would put it). The C locale, which names no language,
// gives the language-neutral alphabetical order.
PickerTextCompare LocalePickerOrder(const QLocale& locale);

}  // namespace corvane
