#include "ui/PasswordText.h"

#include <QByteArray>
#include <QLineEdit>

namespace corvane {

std::string PasswordText(const QLineEdit& box) {
  QByteArray utf8 = box.text().toUtf8();
  std::string text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  // The array is this function's alone, so data() writes in place; through
  // a volatile pointer, so the stores survive before the array is freed.
  volatile char* bytes = utf8.data();
  for (qsizetype i = 0; i < utf8.size(); ++i) bytes[i] = 0;
  return text;
}

}  // namespace corvane
