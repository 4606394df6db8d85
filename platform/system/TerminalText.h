#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Text from outside (a phonebook, an upload) made safe to print on a
// terminal: a character that would control it (C0, DEL) is shown as "\xNN",
// a C1 character as "\u00NN", and a byte that is not UTF-8 as U+FFFD. Other
// characters, a blank included, stand as they are.
std::string TerminalText(std::string_view text);
void AppendTerminalText(std::string& out, std::string_view text);

}  // namespace corvane
