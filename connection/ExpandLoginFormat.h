#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

struct ConnectionCall;

// A RAS user name holds at most this many characters.
inline constexpr std::size_t kMaxLoginChars = 256;

// Empties `output` and fills it from a login format of the connection policy:
// "%a" the customer's authentication prefix, "%d" the Login domain, "%p" and
// "%s" the current access point's PREFIX and SUFFIX, "%t" the Login NT
// domain, "%u" the Login user name; "%" before any other character gives that
// character ("%%" gives "%"), and a "%" that ends the format gives nothing.
// Appending stops at kMaxLoginChars characters.
void ExpandLoginFormat(const ConnectionCall& call, std::string& output, std::string_view format);

}  // namespace corvane
