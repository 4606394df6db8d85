#pragma once

#include <string>
#include <string_view>

namespace corvane::ctl {

// `text` as a JSON string literal, quotes included. Control characters are
// escaped; other bytes pass through, so valid UTF-8 stays valid.
std::string JsonString(std::string_view text);

}  // namespace corvane::ctl
