#include "agent/AgentCommandLine.h"

#include <vector>

#include "datafiles/LineTokenizer.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

// Length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  // Lead bytes above 0xF4 also end up here and count as one byte.
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  // Continuation bytes and the invalid leads 0xC0 and 0xC1 fall through to 1, so the scan still
  // moves on.
  if (lead >= 0xC2) return 2;
  return 1;
}

class Scanner {
 public:
  explicit Scanner(std::string_view line) : line_(line) {}

  bool AtEnd() const { return pos_ >= line_.size(); }
  std::size_t Position() const { return pos_; }
  char Peek() const { return line_[pos_]; }
  void Skip(std::size_t n = 1) { pos_ = std::min(line_.size(), pos_ + n); }
  // Skips one whole character.
  void SkipChar() { Skip(SequenceLength(static_cast<unsigned char>(line_[pos_]))); }

  // The value after an option letter: leading blanks skipped, then either a
  // quoted text (closing quote skipped) or a text up to a blank (blank skipped).
  std::string ReadValue() {
    while (!AtEnd() && line_[pos_] == ' ') ++pos_;
    if (AtEnd()) return {};
    char end = ' ';
    // Only a quote at the start of the value counts; one further inside is kept as part of the
    // text.
    if (line_[pos_] == '"') {
      end = '"';
      ++pos_;
    }
    std::size_t stop = line_.find(end, pos_);
    // An unclosed quote or a last value without a blank after it runs to the end of the line.
    if (stop == std::string_view::npos) stop = line_.size();
    std::string value(line_.substr(pos_, stop - pos_));
    // Steps over the terminator. After "alice -n" is read from the "a", the position is on the
    // "-". After a quoted value it is on whatever follows the closing quote.
    pos_ = std::min(line_.size(), stop + 1);
    return value;
  }

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
};

std::string Cut(std::string_view text, std::size_t chars) {
  // Outside text may hold invalid UTF-8; it is kept as it is, only cut.
  return std::string(FirstChars(text, chars));
}

// All or nothing: unless the value splits into three fields, as in "US,CA,Boston", all three are
// emptied, including those set by an earlier -l.
void SetLocation(AgentOptions& options, const std::string& value) {
  // SplitFields takes a writable, terminated text, so it works on a copy.
  std::vector<char> buffer(value.begin(), value.end());
  buffer.push_back('\0');
  char* fields[3] = {};
  if (SplitFields(buffer.data(), fields, 3) != 3) {
    options.countryCode.clear();
    options.regionCode.clear();
    options.city.clear();
    return;
  }
  options.countryCode = Cut(fields[0], AgentOptions::kCountryCodeChars);
  options.regionCode = Cut(fields[1], AgentOptions::kRegionCodeChars);
  options.city = Cut(fields[2], AgentOptions::kCityChars);
}

}  // namespace

std::vector<AgentOptionToken> ScanAgentCommandLine(std::string_view commandLine) {
  std::vector<AgentOptionToken> tokens;
  Scanner s(commandLine);
  while (!s.AtEnd()) {
    if (s.Peek() != '-') {
      s.Skip();
      continue;
    }
    s.Skip();
    if (s.AtEnd()) break;  // a lone "-" at the end
    const char letter = s.Peek();
    AgentOptionToken& token = tokens.emplace_back();
    switch (letter) {
      case '?':
      case 'b':
      case 's':
      case 'n':
        token.letter = letter;
        return tokens;
      case 'c':
        token.letter = letter;
        s.Skip();
        if (!s.AtEnd()) s.SkipChar();  // the one character after the letter goes too
        continue;
      default:
        break;
    }
    const std::size_t at = s.Position();
    s.SkipChar();
    token.letter = std::string(commandLine.substr(at, s.Position() - at));
    token.value = s.ReadValue();
    token.hasValue = true;
  }
  return tokens;
}

AgentCommand ParseAgentCommandLine(std::string_view commandLine) {
  AgentCommand command;
  AgentOptions& o = command.options;
  for (const AgentOptionToken& token : ScanAgentCommandLine(commandLine)) {
    const char letter = token.letter.size() == 1 ? token.letter[0] : '\0';
    const std::string& value = token.value;
    switch (letter) {
      case '?': return {AgentAction::Usage, {}};
      case 'b':
      case 's': return {AgentAction::StartMark, {}};
      case 'n': return {AgentAction::NegotiationMark, {}};
      case 'c': o.errorCode = kCancelledErrorCode; break;
      case 'h':
        if (o.servletAddresses.size() < AgentOptions::kMaxServlets)
          o.servletAddresses.push_back(Cut(value, AgentOptions::kServletChars));
        break;
      case 'e': o.errorCode = ReadLeadingInt(value); break;
      case 'd': o.entryName = Cut(value, AgentOptions::kEntryNameChars); break;
      case 'u': o.userName = Cut(value, AgentOptions::kUserNameChars); break;
      case 'f': o.fullUserName = Cut(value, AgentOptions::kFullUserNameChars); break;
      case 'v': o.dialerVersion = Cut(value, AgentOptions::kDialerVersionChars); break;
      case 'i': o.profileId = Cut(value, AgentOptions::kProfileIdChars); break;
      case 'o': o.accessPointId = Cut(value, AgentOptions::kAccessPointIdChars); break;
      case 'm': o.modemNumber = Cut(value, AgentOptions::kModemNumberChars); break;
      case 'p': o.accessPointType = Cut(value, AgentOptions::kAccessPointTypeChars); break;
      case 'l': SetLocation(o, value); break;
      default: break;  // unknown letters: the value is read and dropped
    }
  }
  return command;
}

std::string AssembleCommandLine(const std::vector<std::string>& arguments,
                                const char* environmentValue) {
  // The environment counts only when there are no arguments at all; a null value gives an empty
  // line.
  if (arguments.empty()) return environmentValue ? std::string(environmentValue) : std::string();
  std::string line = arguments.front();
  // No quotes are added while joining, so a value with blanks must bring its own, or the parser
  // ends it at the first blank.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    line += ' ';
    line += arguments[i];
  }
  return line;
}

std::string AgentUsageText() {
  return "Usage: flowmark [-b | -s | -n | -?] [options]\n"
         "\n"
         "  -?            show this text\n"
         "  -b            timing run: write the dial start mark\n"
         "  -s            timing run: the same as -b\n"
         "  -n            timing run: write the negotiation mark\n"
         "  -h address    servlet address host[:port][/path]; up to 20, one is chosen\n"
         "  -e code       error code of the attempt\n"
         "  -c            the user cancelled the attempt (error code -103)\n"
         "  -d entry      RAS entry reported when no connection is active\n"
         "  -u name       user name\n"
         "  -f name       full user name\n"
         "  -v version    dialer version\n"
         "  -i id         profile ID\n"
         "  -o id         access-point ID\n"
         "  -m number     modem telephone number\n"
         "  -p type       access-point type\n"
         "  -l c,r,city   location: country code, region code, city\n"
         "\n"
         "The dial start mark, the negotiation mark and a report run exclude each\n"
         "other: without -b, -s or -n the run builds a quality record, appends it to\n"
         "the data file and uploads the file to one of the servlet addresses.\n"
         "-u is followed by the user name; quote values that hold blanks. A shell\n"
         "removes double quotes: keep them in single quotes, or give the whole\n"
         "command line as one argument.\n"
         "\n"
         "Examples:\n"
         "  flowmark -b\n"
         "  flowmark -h sqm.example.net:8080/servlet/SqmServlet -u '\"Jane Doe\"' -e 0\n"
         "  flowmark '-h sqm.example.net:8080/servlet/SqmServlet -u \"Jane Doe\" -e 0'\n";
}

}  // namespace corvane
