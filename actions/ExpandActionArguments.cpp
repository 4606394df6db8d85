#include "actions/ExpandActionArguments.h"

#include <algorithm>
#include <vector>

#include "actions/MacroTable.h"
#include "actions/RunEventActions.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

// One character of the template, or one macro with its value.
struct Item {
  bool macro = false;
  std::string text;

  bool Is(char c) const { return !macro && text.size() == 1 && text[0] == c; }
};

// What a value may hold anywhere: no double quote (it could close a quoted
// value) and no NUL (it would end the text handed to the agent).
std::string CleanValue(std::string_view value) {
  std::string clean;
  for (char c : FirstChars(value, MacroTable::kMaxValueChars)) {
    if (c == '"') clean += '\'';
    else if (c != '\0') clean += c;
  }
  return clean;
}

std::vector<Item> SplitTemplate(const MacroTable& macros, std::string_view text) {
  std::vector<Item> items;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '<') {
      if (const MacroEntry* match = macros.MatchAt(text.substr(pos))) {
        items.push_back({true, CleanValue(match->value)});
        pos += match->name.size();
        continue;
      }
    }
    const std::size_t length = std::max<std::size_t>(1, FirstChars(text.substr(pos), 1).size());
    items.push_back({false, std::string(text.substr(pos, length))});
    pos += length;
  }
  return items;
}

std::string Without(std::string text, char c) {
  std::erase(text, c);
  return text;
}

// The expanded command line with every value cut to `cap` characters,
// following the agent's scanner through the template (see the header).
std::string Encode(const std::vector<Item>& items, std::size_t cap) {
  enum class State { Prefix, Skip, Letter, AfterC, ValueStart, Quoted };
  auto value = [cap](const Item& item) { return std::string(FirstChars(item.text, cap)); };
  State state = State::Prefix;
  std::string out;
  std::size_t i = 0;
  while (i < items.size()) {
    const Item& item = items[i];
    switch (state) {
      case State::Prefix:
      case State::Skip:
        if (item.Is('-')) {
          out += '-';
          state = State::Letter;
        } else if (!item.macro) {
          out += item.text;
        } else if (state == State::Skip) {
          out += Without(value(item), '-');
        }
        ++i;
        break;
      case State::Letter:
        if (item.macro) {
          out += 'x';
          state = State::ValueStart;
        } else {
          out += item.text;
          if (item.Is('b') || item.Is('s') || item.Is('n') || item.Is('?')) state = State::Skip;
          else if (item.Is('c')) state = State::AfterC;
          else state = State::ValueStart;
        }
        ++i;
        break;
      case State::AfterC:
        if (item.macro) out += ' ' + Without(value(item), '-');
        else out += item.text;
        state = State::Skip;
        ++i;
        break;
      case State::ValueStart:
        if (item.Is(' ')) {
          out += ' ';
          ++i;
        } else if (item.Is('"')) {
          out += '"';
          state = State::Quoted;
          ++i;
        } else {
          // An unquoted value: everything up to the template's next blank.
          std::size_t end = i;
          bool hasMacro = false;
          bool literalQuote = false;
          std::string content;
          for (; end < items.size() && !items[end].Is(' '); ++end) {
            hasMacro = hasMacro || items[end].macro;
            literalQuote = literalQuote || items[end].Is('"');
            content += items[end].macro ? value(items[end]) : items[end].text;
          }
          // Empty, holding a blank, or starting with a double quote (empty
          // values before the template's own quote), the value would not
          // read back as one unquoted value.
          const bool plain = !content.empty() && content.find(' ') == std::string::npos && content[0] != '"';
          if (!hasMacro || plain) {
            out += content;
          } else if (!literalQuote) {
            out += '"' + content + '"';
          } else {
            for (std::size_t k = i; k < end; ++k) {
              if (!items[k].macro) {
                out += items[k].text;
              } else {
                std::string v = value(items[k]);
                std::replace(v.begin(), v.end(), ' ', '_');
                out += v.empty() ? "_" : v;
              }
            }
          }
          i = end;
          state = State::Skip;  // the blank that ends the value is skipped text
        }
        break;
      case State::Quoted:
        if (item.Is('"')) {
          out += '"';
          state = State::Skip;
        } else {
          out += item.macro ? value(item) : item.text;
        }
        ++i;
        break;
    }
  }
  return out;
}

std::string_view FromFirstDash(std::string_view line) {
  const std::size_t dash = line.find('-');
  return dash == std::string_view::npos ? std::string_view() : line.substr(dash);
}

}  // namespace

std::string ExpandActionArguments(const MacroTable& macros, std::string_view commandLine) {
  const std::size_t templateChars = CharCount(commandLine);
  if (templateChars == 0) return {};
  const std::size_t lineLimit = std::min(kMaxActionCommandChars, 2 * templateChars - 1);
  const std::vector<Item> items = SplitTemplate(macros, commandLine);
  for (std::size_t cap = MacroTable::kMaxValueChars;; --cap) {
    const std::string line = Encode(items, cap);
    if (CharCount(line) <= lineLimit) {
      const std::string_view arguments = FromFirstDash(line);
      if (CharCount(arguments) <= kMaxActionArgumentChars) return std::string(arguments);
    }
    if (cap == 0) {
      // The template alone is too long: it is cut, as its own text.
      return std::string(FirstChars(FromFirstDash(FirstChars(line, lineLimit)), kMaxActionArgumentChars));
    }
  }
}

}  // namespace corvane
