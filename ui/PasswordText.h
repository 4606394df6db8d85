#pragma once

#include <string>

class QLineEdit;

namespace corvane {

// The text of a password box in UTF-8. The toolkit's own UTF-8 copy made on
// the way is wiped; the caller wipes the result (WipeString) when done.
std::string PasswordText(const QLineEdit& box);

}  // namespace corvane
