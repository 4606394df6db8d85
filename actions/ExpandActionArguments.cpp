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

// The expanded command line, with where each of its options stands: from
// its "-" to the end of its value (or of its letter, or of the character -c
// takes).
struct Encoded {
  std::string text;
  std::vector<std::pair<std::size_t, std::size_t>> options;
};

// The expanded command line, following the agent's scanner through the
// template (see the header).
Encoded Encode(const std::vector<Item>& items) {
  enum class State { Prefix, Skip, Letter, AfterC, ValueStart, Quoted };
  State state = State::Prefix;
  Encoded encoded;
  std::string& out = encoded.text;
  auto endOption = [&] {
    encoded.options.back().second = out.size();
    state = State::Skip;
  };
  std::size_t i = 0;
  while (i < items.size()) {
    const Item& item = items[i];
    switch (state) {
      case State::Prefix:
      case State::Skip:
        if (item.Is('-')) {
          encoded.options.emplace_back(out.size(), out.size());
          out += '-';
          state = State::Letter;
        } else if (!item.macro) {
          out += item.text;
        } else if (state == State::Skip) {
          out += Without(item.text, '-');
        }
        ++i;
        break;
      case State::Letter:
        if (item.macro) {
          out += 'x';
          state = State::ValueStart;
        } else {
          out += item.text;
          if (item.Is('b') || item.Is('s') || item.Is('n') || item.Is('?'))
            endOption();
          else if (item.Is('c')) state = State::AfterC;
          else state = State::ValueStart;
        }
        ++i;
        break;
      case State::AfterC:
        if (item.macro)
          out += ' ' + Without(item.text, '-');
        else out += item.text;
        endOption();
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
          bool macroComma = false;
          std::string content;
          for (; end < items.size() && !items[end].Is(' '); ++end) {
            hasMacro = hasMacro || items[end].macro;
            literalQuote = literalQuote || items[end].Is('"');
            macroComma = macroComma || (items[end].macro && items[end].text.find(',') != std::string::npos);
            content += items[end].text;
          }
          // Empty, holding a blank, or starting with a double quote (empty
          // values before the template's own quote), the value would not
          // read back as one unquoted value.
          const bool plain = !content.empty() && content.find(' ') == std::string::npos && content[0] != '"';
          if (!hasMacro || plain) {
            out += content;
          } else if (!literalQuote || !macroComma) {
            // The template's own quotes cannot stand inside a quoted value.
            // They keep a comma of a value in one field of the text; where
            // no value brings a comma, the fields are the same without them.
            out += '"' + Without(content, '"') + '"';
          } else {
            for (std::size_t k = i; k < end; ++k) {
              if (!items[k].macro) {
                out += items[k].text;
              } else {
                std::string v = items[k].text;
                std::replace(v.begin(), v.end(), ' ', '_');
                out += v.empty() ? "_" : v;
              }
            }
          }
          i = end;
          endOption();  // the blank that ends the value is skipped text
        }
        break;
      case State::Quoted:
        if (item.Is('"')) {
          out += '"';
          endOption();
        } else {
          out += item.text;
        }
        ++i;
        break;
    }
  }
  if (state != State::Prefix && state != State::Skip) encoded.options.back().second = out.size();
  return encoded;
}

}  // namespace

std::string ExpandActionArguments(const MacroTable& macros, std::string_view commandLine) {
  const std::size_t templateChars = CharCount(commandLine);
  if (templateChars == 0) return {};
  const std::size_t lineLimit = std::min(kMaxActionCommandChars, 2 * templateChars - 1);
  const Encoded line = Encode(SplitTemplate(macros, commandLine));
  const std::string_view text = line.text;
  if (line.options.empty()) return {};
  const std::size_t first = line.options.front().first;
  const std::size_t cut = std::min(FirstChars(text, lineLimit).size(),
                                   first + FirstChars(text.substr(first), kMaxActionArgumentChars).size());
  if (cut <= first) return {};
  std::size_t end = cut;
  // An option that does not fit whole is dropped with all that follows it.
  for (const auto& [from, to] : line.options) {
    if (from < cut && cut < to) {
      end = from;
      break;
    }
  }
  if (end < text.size()) {
    while (end > first && text[end - 1] == ' ') --end;
  }
  return std::string(text.substr(first, end - first));
}

}  // namespace corvane
