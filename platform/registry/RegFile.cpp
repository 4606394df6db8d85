#include "platform/registry/RegFile.h"

#include <cstdio>

#include "platform/registry/KeyPath.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
constexpr std::string_view kHeader4 = "REGEDIT4";
constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";

// Where and why reading stopped. Lines count from 1.
struct ParseFailure {
  int line;
  std::string message;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The file's text as UTF-8, without its byte-order mark.
std::optional<std::string> DecodeText(std::string_view bytes, ParseFailure& failure) {
  // The byte-order mark picks the encoding. Without a mark the bytes are taken as UTF-8 and must
  // be valid.
  if (bytes.starts_with("\xFF\xFE")) {
    bytes.remove_prefix(2);
    if (bytes.size() % 2 != 0) {
      failure = {1, "UTF-16 text with an odd number of bytes"};
      return std::nullopt;
    }
    return Utf16LeBytesToUtf8(bytes);
  }
  if (bytes.starts_with("\xFE\xFF")) {
    failure = {1, "UTF-16 big-endian text is not supported (use UTF-8 or UTF-16LE)"};
    return std::nullopt;
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  int line = 1;
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp;
    std::size_t n = DecodeUtf8(bytes.substr(i), cp);
    // A replacement character written in the text itself takes three bytes. One reported with a
    // length of 1 therefore marks a byte that could not be decoded.
    if (cp == 0xFFFD && n == 1) {
      failure = {line, "invalid UTF-8 text"};
      return std::nullopt;
    }
    if (bytes[i] == '\n') ++line;
    i += n;
  }
  return std::string(bytes);
}

// Lines without their ends ("\r\n", "\n" or "\r").
std::vector<std::string_view> SplitLines(std::string_view text) {
  // The views point into `text`, which must outlive them. Empty lines are kept, so that index + 1
  // is the line number in messages.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    // "\r\n" is skipped as one end: in "a\r\nb" the end is found at 1 and the next line starts at
    // 3. Counting it as two would add an empty line and shift the line numbers.
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

// True when the piece of a line ends with a "\" that continues the line on
// the next one: a backslash after the last character, outside a quoted
// string. A line is only ever continued outside a string, so every piece
// starts outside one and is scanned on its own, never the line joined so far.
bool EndsWithContinuation(std::string_view line) {
  line = TrimRight(line);
  if (line.empty() || line.back() != '\\') return false;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (quoted && line[i] == '\\') {
      ++i;
      if (i == line.size()) return false;  // the backslash is inside the string
    } else if (line[i] == '"') {
      quoted = !quoted;
    }
  }
  return !quoted;
}

class Parser {
 public:
  Parser(std::vector<RegFileOperation>& operations) : operations_(operations) {}

  bool Run(std::string_view text, ParseFailure& failure) {
    std::vector<std::string_view> lines = SplitLines(text);
    std::size_t i = 0;
    while (i < lines.size() && Trim(lines[i]).empty()) ++i;
    if (i == lines.size()) return Fail(failure, static_cast<int>(i) + 1, "empty file: expected \"REGEDIT4\" or \"Windows Registry Editor Version 5.00\"");
    std::string_view header = Trim(lines[i]);
    if (header == kHeader4) {
      version4_ = true;
    } else if (header != kHeader5) {
      return Fail(failure, static_cast<int>(i) + 1, "expected \"REGEDIT4\" or \"Windows Registry Editor Version 5.00\"");
    }
    for (++i; i < lines.size(); ++i) {
      int lineNumber = static_cast<int>(i) + 1;
      std::string_view first = TrimLeft(lines[i]);
      if (first.empty() || first.front() == ';') continue;
      if (first.front() == '[') {
        if (!KeyLine(TrimRight(first), lineNumber, failure)) return false;
        continue;
      }
      std::string logical;
      std::string_view piece = first;
      while (EndsWithContinuation(piece)) {
        piece = TrimRight(piece);
        piece.remove_suffix(1);
        logical += piece;
        if (++i == lines.size()) return Fail(failure, lineNumber, "the last line ends with a continuation \"\\\"");
        piece = TrimLeft(lines[i]);
      }
      logical += piece;
      if (!ValueLine(logical, lineNumber, failure)) return false;
    }
    return true;
  }

 private:
  static bool Fail(ParseFailure& failure, int line, std::string message) {
    failure = {line, std::move(message)};
    return false;
  }

  // Accepts [HKEY_CURRENT_USER\a\b] to create a key and [-HKEY_CURRENT_USER\a\b] to delete one.
  // The operation stores the path without the root name, here a\b; the root itself becomes the
  // empty path.
  bool KeyLine(std::string_view line, int lineNumber, ParseFailure& failure) {
    if (line.size() < 2 || line.back() != ']') return Fail(failure, lineNumber, "key line without its closing \"]\"");
    std::string_view path = line.substr(1, line.size() - 2);
    bool remove = path.starts_with('-');
    if (remove) path.remove_prefix(1);
    // Without a backslash find gives npos, and substr then takes the whole path as the root name.
    std::string_view root = path.substr(0, path.find('\\'));
    if (root.empty()) return Fail(failure, lineNumber, "key line without a key");
    if (!EqualsNoCase(root, kRoot))
      return Fail(failure, lineNumber, "only HKEY_CURRENT_USER keys can be imported, not " + std::string(root));
    std::string_view rest = path.substr(root.size());
    if (rest.starts_with('\\')) {
      rest.remove_prefix(1);
      // Empty names are refused here because SplitKeyPath would silently skip them, and a mistyped
      // path would then name another key.
      if (rest.empty() || rest.front() == '\\' || rest.back() == '\\' || rest.find("\\\\") != std::string_view::npos)
        return Fail(failure, lineNumber, "empty key name in the path");
    }
    if (remove && rest.empty()) return Fail(failure, lineNumber, "HKEY_CURRENT_USER itself cannot be deleted");
    currentKey_ = std::string(rest);
    haveKey_ = true;
    keyDeleted_ = remove;
    RegFileOperation op;
    op.kind = remove ? RegFileOperation::Kind::DeleteKey : RegFileOperation::Kind::CreateKey;
    op.key = currentKey_;
    op.line = lineNumber;
    operations_.push_back(std::move(op));
    return true;
  }

  // A quoted string at the start of `s` (past its opening quote), with the
  // escapes "\\" and "\""; `s` is left after the closing quote.
  static bool QuotedString(std::string_view& s, std::string& out, std::string& problem) {
    // From a\\b"=1 this takes a\b into `out` and leaves =1 in `s`. On failure `s` is unchanged and
    // `problem` holds the message.
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
      char c = s[i];
      if (c == '"') {
        s.remove_prefix(i + 1);
        return true;
      }
      if (c == '\\') {
        // A backslash at the very end has nothing to escape, so the string is reported as
        // unclosed.
        if (i + 1 == s.size()) break;
        char next = s[++i];
        if (next != '\\' && next != '"') {
          problem = std::string("unknown escape \"\\") + next + "\" in a string (only \\\\ and \\\" are known)";
          return false;
        }
        out += next;
      } else {
        out += c;
      }
    }
    problem = "string without its closing quote";
    return false;
  }

  bool ValueLine(std::string_view line, int lineNumber, ParseFailure& failure) {
    // Both checks read what the last key line left behind. A value under a deleted key is refused,
    // since setting it would create the key again.
    if (!haveKey_) return Fail(failure, lineNumber, "value line before any key line");
    if (keyDeleted_) return Fail(failure, lineNumber, "value line under a key that is being deleted");
    RegFileOperation op;
    op.key = currentKey_;
    op.line = lineNumber;
    std::string problem;
    // "@" stands for the key's default value, which is stored under the empty name; op.name is
    // simply left empty.
    if (line.starts_with('@')) {
      line.remove_prefix(1);
    } else if (line.starts_with('"')) {
      line.remove_prefix(1);
      if (!QuotedString(line, op.name, problem)) return Fail(failure, lineNumber, problem);
    } else {
      return Fail(failure, lineNumber, "expected a key line \"[...]\", a value line \"name\"=... or @=..., or a comment");
    }
    line = TrimLeft(line);
    if (!line.starts_with('=')) return Fail(failure, lineNumber, "expected \"=\" after the value name");
    line = Trim(line.substr(1));

    // The bare minus must be unquoted. A quoted "-" goes to the next branch and is an ordinary
    // string.
    if (line == "-") {
      op.kind = RegFileOperation::Kind::DeleteValue;
    } else if (line.starts_with('"')) {
      line.remove_prefix(1);
      std::string text;
      if (!QuotedString(line, text, problem)) return Fail(failure, lineNumber, problem);
      // QuotedString has moved `line` past the closing quote, so whatever is left is stray text.
      if (!Trim(line).empty()) return Fail(failure, lineNumber, "text after the string's closing quote");
      op.kind = RegFileOperation::Kind::SetValue;
      op.value = RegValue::String(text);
    } else if (StartsWithNoCase(line, "dword:")) {
      std::string_view digits = line.substr(6);
      // Eight hex digits fill 32 bits; a ninth would push the first one out of n.
      if (digits.empty() || digits.size() > 8) return Fail(failure, lineNumber, "dword: needs 1 to 8 hex digits");
      std::uint32_t n = 0;
      for (char c : digits) {
        int d = HexDigit(c);
        if (d < 0) return Fail(failure, lineNumber, "dword: needs 1 to 8 hex digits");
        // Each digit moves the number four bits up: "1f" gives 1, then 1 * 16 + 15 = 31.
        n = (n << 4) | static_cast<std::uint32_t>(d);
      }
      op.kind = RegFileOperation::Kind::SetValue;
      op.value = RegValue::Dword(n);
    } else if (StartsWithNoCase(line, "hex")) {
      if (!HexValue(line.substr(3), op.value, problem)) return Fail(failure, lineNumber, problem);
      op.kind = RegFileOperation::Kind::SetValue;
    } else {
      return Fail(failure, lineNumber, "unknown value data: expected \"text\", dword:, hex:, hex(N): or -");
    }
    operations_.push_back(std::move(op));
    return true;
  }

  // `s` is what follows "hex": ":" or "(N):", then the bytes.
  bool HexValue(std::string_view s, RegValue& value, std::string& problem) const {
    std::uint32_t type = static_cast<std::uint32_t>(RegType::Binary);
    if (s.starts_with('(')) {
      std::size_t close = s.find(')');
      // A missing ")" is turned into empty digits, so the check below reports it before `close` is
      // used to cut the text.
      std::string_view digits = close == std::string_view::npos ? std::string_view() : s.substr(1, close - 1);
      if (digits.empty() || digits.size() > 8) {
        problem = "hex(N): needs a hex type number";
        return false;
      }
      type = 0;
      for (char c : digits) {
        int d = HexDigit(c);
        if (d < 0) {
          problem = "hex(N): needs a hex type number";
          return false;
        }
        type = (type << 4) | static_cast<std::uint32_t>(d);
      }
      s.remove_prefix(close + 1);
    }
    if (!s.starts_with(':')) {
      problem = "expected \":\" after hex";
      return false;
    }
    s.remove_prefix(1);
    // An unlisted number is refused here, so a RegValue built below always has one of these five
    // types.
    switch (static_cast<RegType>(type)) {
      case RegType::String:
      case RegType::ExpandString:
      case RegType::Binary:
      case RegType::Dword:
      case RegType::MultiString:
        break;
      default:
        problem = Format("value type hex(%x) is not supported (only 1, 2, 3, 4 and 7)", type);
        return false;
    }
    std::string bytes;
    s = Trim(s);
    // An empty list skips the loop and gives a value with no bytes. Otherwise one token is taken
    // per pass, and blanks around it are ignored.
    while (!s.empty()) {
      std::size_t comma = s.find(',');
      std::string_view token = Trim(s.substr(0, comma));
      // One digit is enough: "5" gives hi 0 and lo 5. An empty token or one longer than two
      // characters gets lo -1 and is refused. "ff" becomes 15 * 16 + 15 = 255.
      int hi = token.size() == 2 ? HexDigit(token[0]) : 0;
      int lo = token.empty() || token.size() > 2 ? -1 : HexDigit(token.back());
      if (hi < 0 || lo < 0) {
        problem = "malformed hex byte \"" + std::string(token) + "\" (expected two hex digits between commas)";
        return false;
      }
      bytes += static_cast<char>(hi * 16 + lo);
      if (comma == std::string_view::npos) break;
      s.remove_prefix(comma + 1);
      // The comma has just been removed, so nothing after it means that a byte is missing. Without
      // this check the loop would end and accept the list.
      if (Trim(s).empty()) {
        problem = "hex bytes end with a comma";
        return false;
      }
    }
    RegType regType = static_cast<RegType>(type);
    // In a version 4 file the bytes of string types are taken as 8-bit text and widened to the
    // UTF-16LE that version 5 files spell out. Binary and dword bytes are stored as they are in
    // both.
    if (version4_ && (regType == RegType::String || regType == RegType::ExpandString || regType == RegType::MultiString))
      bytes = Utf8ToUtf16LeBytes(SanitizeUtf8(bytes));
    value = RegValue{regType, std::move(bytes)};
    return true;
  }

  std::vector<RegFileOperation>& operations_;
  bool version4_ = false;
  bool haveKey_ = false;
  // Set by each key line, so a later key line that creates a key allows values again.
  bool keyDeleted_ = false;
  std::string currentKey_;
};

// The inverse of QuotedString: C:\a is written as "C:\\a".
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Regedit's layout of hex data: lines of at most 80 characters, continued
// with ",\" and two blanks of indent.
std::string HexData(std::string line, std::string_view bytes) {
  // `line` comes in holding the name and type prefix, and the bytes are added to it. Breaks fall
  // between bytes, after a comma, so the parser gets the same list when it joins the lines.
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char piece[4];
    // The cast keeps a byte of 0x80 or more from being sign-extended, which would print as
    // ffffff80. The last byte gets no comma, as the parser refuses one at the end.
    std::snprintf(piece, sizeof piece, i + 1 < bytes.size() ? "%02x," : "%02x", static_cast<unsigned char>(bytes[i]));
    // A piece has at most three characters. Wrapping before the line would pass 78 leaves room for
    // the backslash.
    if (line.size() + 3 > 78) {
      out += line + "\\\n";
      line = "  ";
    }
    line += piece;
  }
  return out + line + "\n";
}

// A String value whose bytes are exactly what its text gives back, and whose
// text fits on one line, is written as "text"; any other as hex(1).
bool IsPlainString(const RegValue& value) {
  auto text = value.AsString();
  // The comparison catches bytes that the quoted form would lose or change. Line ends are excluded
  // because SplitLines would cut the string in two.
  return text && RegValue::String(*text).data == value.data && text->find_first_of("\r\n") == std::string::npos;
}

std::string ValueLine(const std::string& name, const RegValue& value) {
  std::string prefix = (name.empty() ? std::string("@") : Quoted(name)) + "=";
  switch (value.type) {
    case RegType::String:
      if (IsPlainString(value)) return prefix + Quoted(*value.AsString()) + "\n";
      return HexData(prefix + "hex(1):", value.data);
    case RegType::Dword:
      // Data that gives no number is written as raw hex(4) bytes instead, so it is not lost.
      if (auto n = value.AsDword()) return prefix + Format("dword:%08x", *n) + "\n";
      return HexData(prefix + "hex(4):", value.data);
    case RegType::Binary:
      return HexData(prefix + "hex:", value.data);
    default:
      return HexData(prefix + Format("hex(%x):", static_cast<std::uint32_t>(value.type)), value.data);
  }
}

// Appends a key with its values and a blank line, then its subkeys, so a parent precedes its
// children in the file. An empty path is the root and is written as the bare root name.
void ExportKey(RegistryHive& hive, const std::string& path, std::string& out) {
  out += "[" + std::string(kRoot) + (path.empty() ? "" : "\\" + path) + "]\n";
  for (const auto& [name, value] : hive.EnumValues(path)) out += ValueLine(name, value);
  out += "\n";
  for (const auto& sub : hive.EnumSubkeys(path)) ExportKey(hive, path.empty() ? sub : path + "\\" + sub, out);
}

}  // namespace

std::optional<RegFile> RegFile::Parse(std::string_view bytes, RegFileError& error) {
  ParseFailure failure{0, {}};
  auto text = DecodeText(bytes, failure);
  RegFile file;
  // The file is returned when both steps succeed. Otherwise `failure` holds the message of the
  // step that stopped, and the partly filled file is dropped.
  if (text && Parser(file.operations_).Run(*text, failure)) return file;
  error = {failure.line, failure.message};
  return std::nullopt;
}

bool RegFile::ApplyTo(RegistryHive& hive) const {
  RegistryHive::Transaction transaction(hive);
  for (const auto& op : operations_) {
    bool ok = true;
    switch (op.kind) {
      case RegFileOperation::Kind::CreateKey:
        ok = hive.OpenKey(op.key, true);
        break;
      case RegFileOperation::Kind::DeleteKey:
        // Deleting a key that does not exist counts as success: DeleteKey returns false, but so
        // does opening the key. It fails just when the key is still there afterwards. Deleted
        // values are handled the same way below.
        ok = hive.DeleteKey(op.key) || !hive.OpenKey(op.key, false);
        break;
      case RegFileOperation::Kind::SetValue:
        ok = hive.SetValue(op.key, op.name, op.value);
        break;
      case RegFileOperation::Kind::DeleteValue:
        ok = hive.DeleteValue(op.key, op.name) || !hive.QueryValue(op.key, op.name);
        break;
    }
    // Returning here skips Commit, so the operations already done are not confirmed.
    if (!ok) return false;
  }
  // The commit has the last word: inside an outer transaction that has already been rolled back in
  // part, it can fail although each step succeeded.
  return transaction.Commit();
}

std::optional<std::string> RegFile::Export(RegistryHive& hive, std::string_view key) {
  // The path in the case the hive keeps.
  std::string path;
  // Looks up one level at a time and takes over the stored spelling, so asking for "software"
  // exports "Software" if that is how the key was created. A missing level gives nullopt; an empty
  // key exports the whole hive.
  for (std::string_view name : SplitKeyPath(key)) {
    std::string found;
    for (const auto& sub : hive.EnumSubkeys(path))
      if (EqualsNoCase(sub, name)) found = sub;
    if (found.empty()) return std::nullopt;
    path = path.empty() ? found : path + "\\" + found;
  }
  // The version 5 header matters for the hex data: string bytes are written as stored, and under
  // the version 4 header the parser would widen them once more.
  std::string out = std::string(kHeader5) + "\n\n";
  ExportKey(hive, path, out);
  return out;
}

}  // namespace corvane
