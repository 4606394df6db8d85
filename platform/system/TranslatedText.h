#pragma once

#include <string>

// Marks a text for the translation tools (they take it as QT_TRANSLATE_NOOP);
// it expands to the text itself. The toolkit-free folders mark their texts
// under the context kTextContext and hand them to Tr or TrFormat.
#define CORVANE_TRANSLATE_NOOP(context, text) text

namespace corvane {

// The context of the texts the toolkit-free folders show the user.
inline constexpr const char* kTextContext = "corvane";

// Turns a marked English text of `context` into the user's language; returns
// the source itself when it has no translation.
using TextTranslation = std::string (*)(const char* context, const char* source);

// Installed by the window layer at start-up, before any window opens; with
// none (every toolkit-free program and test) the English texts are shown.
void SetTextTranslation(TextTranslation translation);

// A text of kTextContext in the user's language.
std::string Tr(const char* source);
// Any context's text in the user's language.
std::string TrIn(const char* context, const char* source);

// Format (platform/system/TextFormat.h) with the translated `format`. The
// compiler checks the arguments against the English format; a translation
// whose conversions differ from the English one's, in kind or order, is not
// used, so a faulty translation never misreads an argument.
std::string TrFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether `translated` takes the same arguments as `source`: the same
// conversions with the same length modifiers, in the same order, and no
// "*" width or precision or positional argument that the source lacks.
bool SameConversions(const char* source, const char* translated);

}  // namespace corvane
