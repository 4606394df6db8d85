#include "ui/LocalePickerOrder.h"

#include <QCollator>
#include <QString>
#include <memory>

namespace corvane {

PickerTextCompare LocalePickerOrder(const QLocale& locale) {
  // The C locale names no language, and a collator for it compares the
  // characters' codes: the language-neutral alphabetical order stands in.
  const bool noLanguage = locale.language() == QLocale::C;
  auto collator = std::make_shared<QCollator>(noLanguage ? QLocale(QLocale::English) : locale);
  collator->setCaseSensitivity(Qt::CaseInsensitive);
  return [collator](std::string_view a, std::string_view b) {
    return collator->compare(QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())),
                             QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())));
  };
}

PickerTextCompare SortedControlOrder() { return LocalePickerOrder(QLocale()); }

}  // namespace corvane
