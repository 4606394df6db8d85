/*
 * Finds the program's texts by binary search in a constant table, so there is nothing to load
 * first and no state that changes. The search relies on ascending ids: a row out of order could
 * make an id that is present come back as empty text.
 */
#include "platform/window/ResourceStrings.h"

#include <algorithm>
#include <iterator>

namespace corvane {
namespace {

struct Entry {
  std::uint32_t id;
  const char* text;
};

// Sorted by id.
constexpr Entry kStrings[] = {
    {101, "City"},
    {105, "Number"},
    {106, "Name"},
    {107, "Dial String"},
    {108, "Duplicate bookmark."},
    {109, "Do you want to replace the bookmark?"},
    {110, "Authenticating username/password ..."},
    {111, "Connecting..."},
    {112, "Dialing %s %s...(%u seconds)"},
    {113, "Establishing VPN connection..."},
    {114, "Connected to %s %s"},
    {115, "The connection was terminated."},
    {116, "User Info"},
    {117, "Unable to connect to the specified numbers."},
    {118, "User Info"},
    {120, "Access denied because your username/password is invalid.  Please confirm your username/password was input correctly.\""},
    {121, "Authenticating VPN username/password..."},
    {122, "Your connection was ended because it was idle."},
    {123, "You must specify the user name."},
    {124, "You must specify the domain."},
    {125, "You must specify the password."},
    {126, "Cancel"},
    {127, "Duration: %s"},
    {kIdrMainFrame, "NomraConnect PDA\n\nCorvane\n\n\nCorvane.Document\nCorvane Document"},
    {129, "Disconnect"},
    {65002, "Help"},
    {65007, "About"},
};

}  // namespace

std::string LoadResourceString(std::uint32_t id) {
  auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                             [](const Entry& e, std::uint32_t v) { return e.id < v; });
  // The search stops at the first id not below the wanted one, which may be a different entry: 119
  // stops at 120 and gives the empty text. An id above 65007 stops at the end, which must be
  // tested before the entry is read.
  if (it == std::end(kStrings) || it->id != id) return {};
  return it->text;
}

}  // namespace corvane
