#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// `bytes` in the Windows code page `codePage` (437, 850, 1252, 932, ...) as
// UTF-8; nullopt for an unknown code page or bytes the code page does not
// define.
std::optional<std::string> CodePageToUtf8(std::string_view bytes, int codePage);

}  // namespace corvane
