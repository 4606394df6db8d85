/*
 * Holds the program's fixed texts in a constant table and looks them up by number. The table keeps
 * the untranslated text, and translation happens on each lookup, so callers receive a string of
 * their own. The lookup is a binary search, so a new entry must go in at its place by id; out of
 * order, it or its neighbours could be missed.
 */
#include "platform/window/ResourceStrings.h"

#include <algorithm>
#include <iterator>

#include "platform/system/TranslatedText.h"

namespace corvane {
namespace {

// `text` points to a string literal, so the table owns nothing and needs no set-up at run time.
struct Entry {
  std::uint32_t id;
  const char* text;
};

// Sorted by id.
constexpr Entry kStrings[] = {
    {101, CORVANE_TRANSLATE_NOOP("corvane", "City")},
    {105, CORVANE_TRANSLATE_NOOP("corvane", "Number")},
    {106, CORVANE_TRANSLATE_NOOP("corvane", "Name")},
    {107, CORVANE_TRANSLATE_NOOP("corvane", "Dial String")},
    {108, CORVANE_TRANSLATE_NOOP("corvane", "Duplicate bookmark.")},
    {109, CORVANE_TRANSLATE_NOOP("corvane", "Do you want to replace the bookmark?")},
    {110, CORVANE_TRANSLATE_NOOP("corvane", "Authenticating username/password ...")},
    {111, CORVANE_TRANSLATE_NOOP("corvane", "Connecting...")},
    {112, CORVANE_TRANSLATE_NOOP("corvane", "Dialing %s %s...(%u seconds)")},
    {113, CORVANE_TRANSLATE_NOOP("corvane", "Establishing VPN connection...")},
    {114, CORVANE_TRANSLATE_NOOP("corvane", "Connected to %s %s")},
    {115, CORVANE_TRANSLATE_NOOP("corvane", "The connection was terminated.")},
    {116, CORVANE_TRANSLATE_NOOP("corvane", "User Info")},
    {117, CORVANE_TRANSLATE_NOOP("corvane", "Unable to connect to the specified numbers.")},
    {118, CORVANE_TRANSLATE_NOOP("corvane", "User Info")},
    {120, CORVANE_TRANSLATE_NOOP("corvane",
                                 "Access denied because your username/password is invalid.  Please confirm your "
                                 "username/password was input correctly.\"")},
    {121, CORVANE_TRANSLATE_NOOP("corvane", "Authenticating VPN username/password...")},
    {122, CORVANE_TRANSLATE_NOOP("corvane", "Your connection was ended because it was idle.")},
    {123, CORVANE_TRANSLATE_NOOP("corvane", "You must specify the user name.")},
    {124, CORVANE_TRANSLATE_NOOP("corvane", "You must specify the domain.")},
    {125, CORVANE_TRANSLATE_NOOP("corvane", "You must specify the password.")},
    {126, CORVANE_TRANSLATE_NOOP("corvane", "Cancel")},
    {127, CORVANE_TRANSLATE_NOOP("corvane", "Duration: %s")},
    {kIdrMainFrame, "NomraConnect PDA\n\nCorvane\n\n\nCorvane.Document\nCorvane Document"},
    {129, CORVANE_TRANSLATE_NOOP("corvane", "Disconnect")},
    {65002, CORVANE_TRANSLATE_NOOP("corvane", "Help")},
    {65007, CORVANE_TRANSLATE_NOOP("corvane", "About")},
};

}  // namespace

std::string LoadResourceString(std::uint32_t id) {
  // Finds the first entry whose id is not below `id`. For 119, which the table lacks, that is the
  // entry for 120; for 65008 it is the end of the table.
  auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                             [](const Entry& e, std::uint32_t v) { return e.id < v; });
  // The end must be tested before the id is read, and the id compared because the search also
  // stops at a neighbour.
  if (it == std::end(kStrings) || it->id != id) return {};
  // Placeholders such as %s are not filled in here; that is left to the caller.
  return Tr(it->text);
}

}  // namespace corvane
