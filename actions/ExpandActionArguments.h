#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

class MacroTable;

// The agent's argument text of an action's command line: the command line
// expanded against `macros`, from its first "-" on.
//
// Macro values come from outside (the phonebook, the user, RAS) and never
// change the options the command line gives the agent: the result parses,
// with the agent's grammar, into exactly the options the template has (its
// first ones, when the limits below cut it), each with its own whole value,
// whatever the values are. The grammar (the agent's
// command line: any character but "-" is skipped, "-" and a letter start an
// option, -c takes one more character, the other letters but ? b s n take a
// value: blanks skipped, then a double-quoted text or a text up to the next
// blank) is read off the template with every macro standing for a plain
// word, and each value is written for the place it takes:
//
//   - in the text the agent skips: without its "-" characters (a value
//     before the template's first "-" is not used at all);
//   - as, or inside, an unquoted value: as it is, but the whole value in
//     double quotes when it would otherwise be empty, hold a blank or start
//     with a double quote. The template's own double quotes inside such a
//     value (which keep a comma of a location's field in that field) go
//     then, unless a value brings a comma: then they stay, and "_" stands
//     for each blank and for an empty value instead;
//   - inside a double-quoted value: as it is;
//   - right after a "-", where the option's letter stands: as "x", an option
//     the agent ignores; right after "-c": a blank, then as in skipped text.
//
// A double quote in a value becomes an apostrophe everywhere: it could end a
// quoted value, and the agent's records do not escape it. Each value gives at
// most its first 99 characters; the whole expansion holds at most twice as
// many characters as the template minus one and at most 1023, the arguments
// at most 511. What passes these limits is cut at the end, but never inside
// an option: the option the cut would fall in goes whole, with everything
// after it, so that every option the agent gets has its whole value.
std::string ExpandActionArguments(const MacroTable& macros, std::string_view commandLine);

}  // namespace corvane
