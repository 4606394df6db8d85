#include "ui/LocalePickerOrder.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Alphabetical for the language, letter case ignored; the C locale, which
// names no language, still sorts "Î" with "I", not after "Z".
TEST(LocalePickerOrderTest, SortsForTheLanguageIgnoringCase) {
  const std::string ile = "\xc3\x8ele-de-France";
  for (const QLocale& locale : {QLocale(QLocale::French, QLocale::France), QLocale::c()}) {
    SCOPED_TRACE(locale.name().toStdString());
    const PickerTextCompare compare = LocalePickerOrder(locale);
    EXPECT_LT(compare(ile, "Provence-Alpes-C\xc3\xb4te d'Azur"), 0);
    EXPECT_GT(compare(ile, "Hauts-de-France"), 0);
    EXPECT_EQ(compare("\xc3\xaele-de", "\xc3\x8eLE-DE"), 0);
    EXPECT_NE(compare("ile", ile.substr(0, 4)), 0);  // the accent still counts
  }
}

}  // namespace
}  // namespace corvane
