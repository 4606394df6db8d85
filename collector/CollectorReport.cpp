/*
 * Turns stored quality records into a report, as aligned text or as JSON. Both forms list the
 * records in the order given and take their totals from the same Summarise, so their figures
 * agree. Fields are reached by positions looked up once by column name, and the result is returned
 * as a string.
 */
#include "collector/CollectorReport.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "platform/system/Utf8.h"

namespace corvane {
namespace {

// Names must match the column list exactly: an unknown one gives 0, which is also the first
// column's position.
std::size_t Field(const char* name) {
  const auto& columns = QualityRecordColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (std::string_view(columns[i]) == name) return i;
  }
  return 0;
}

// Set during static initialisation and then used as unchecked indexes, so every record must have
// as many fields as there are columns.
const std::size_t kPop = Field("pop_id"), kUser = Field("user_name"), kCountry = Field("country"),
                  kRegion = Field("region"), kCity = Field("city"), kError = Field("error_code"),
                  kSeconds = Field("connection_time"), kModem = Field("modem_phone");

struct PopCount {
  int attempts = 0, connected = 0, failed = 0;
};

// The maps keep the output order fixed: access points by text, error codes by number.
// connectedCalls counts only connected calls that have a time, the ones the median is taken over,
// so it can be less than the sum of connected.
struct Summary {
  std::map<std::string, PopCount> pops;
  std::map<long long, int> failures;
  std::optional<double> median;
  int connectedCalls = 0;
};

// Compares text, so an empty error field is not a connection; it counts as a failure under code 0.
bool Connected(const StoredRecord& r) { return r.fields[kError] == "0"; }

Summary Summarise(const std::vector<StoredRecord>& records) {
  Summary s;
  std::vector<long long> seconds;
  for (const auto& r : records) {
    PopCount& c = s.pops[r.fields[kPop]];
    ++c.attempts;
    if (Connected(r)) {
      ++c.connected;
      if (!r.fields[kSeconds].empty()) seconds.push_back(std::atoll(r.fields[kSeconds].c_str()));
    } else {
      ++c.failed;
      ++s.failures[std::atoll(r.fields[kError].c_str())];
    }
  }
  s.connectedCalls = static_cast<int>(seconds.size());
  if (!seconds.empty()) {
    std::sort(seconds.begin(), seconds.end());
    const std::size_t n = seconds.size();
    // Times 4, 7 and 9 give 7; 4 and 7 give 5.5, where dividing by 2.0 keeps the half.
    s.median = n % 2 ? static_cast<double>(seconds[n / 2]) : (seconds[n / 2 - 1] + seconds[n / 2]) / 2.0;
  }
  return s;
}

// `text` padded with blanks to `width` characters (code points).
std::string Pad(const std::string& text, std::size_t width) {
  // Counts characters, not bytes, so names with accents still line up. Longer text is kept whole,
  // and the test also keeps width - n from wrapping below zero.
  std::size_t n = CharCount(text);
  return n >= width ? text : text + std::string(width - n, ' ');
}

std::string Location(const StoredRecord& r) {
  std::string out = r.fields[kCountry];
  for (std::size_t i : {kRegion, kCity}) {
    // Empty parts leave no stray comma: US, no region and Boston give "US, Boston".
    if (!r.fields[i].empty()) out += (out.empty() ? "" : ", ") + r.fields[i];
  }
  return out;
}

std::string Number(double v) {
  char text[32];
  // Whole values lose the decimal: 12 prints as 12 and 5.5 as 5.5. One decimal is enough, as a
  // median of whole seconds ends in .0 or .5.
  std::snprintf(text, sizeof text, v == static_cast<long long>(v) ? "%.0f" : "%.1f", v);
  return text;
}

void JsonString(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    // Where char is signed, the bytes of a UTF-8 sequence are negative and would pass for control
    // characters; as unsigned they are copied unchanged.
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", u);
      out += esc;
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

std::string FormatCollectorReport(const std::vector<StoredRecord>& records) {
  std::string out = std::to_string(records.size()) + (records.size() == 1 ? " record" : " records") + " received\n";
  // Without records the report is just the line "0 records received".
  if (records.empty()) return out;
  out += "\n" + Pad("received (UTC)", 21) + Pad("access point", 14) + Pad("user", 12) + Pad("modem number", 15) +
         Pad("location", 28) + Pad("error", 7) + "connection (s)\n";
  for (const auto& r : records) {
    out += Pad(r.received, 21) + Pad(r.fields[kPop], 14) + Pad(r.fields[kUser], 12) + Pad(r.fields[kModem], 15) +
           Pad(Location(r), 28) + Pad(r.fields[kError], 7) + r.fields[kSeconds] + "\n";
  }
  Summary s = Summarise(records);
  out += "\nattempts per access point\n" + Pad("  access point", 16) + Pad("attempts", 10) + Pad("connected", 11) +
         "failed\n";
  for (const auto& [pop, c] : s.pops) {
    // An access point without a name shows as "(none)" here, while the JSON keeps the empty string
    // as its key.
    out += "  " + Pad(pop.empty() ? "(none)" : pop, 14) + Pad(std::to_string(c.attempts), 10) +
           Pad(std::to_string(c.connected), 11) + std::to_string(c.failed) + "\n";
  }
  out += "\nfailures by error code\n";
  if (s.failures.empty()) out += "  none\n";
  for (const auto& [code, n] : s.failures) out += "  " + Pad(std::to_string(code), 8) + std::to_string(n) + "\n";
  out += "\nmedian connection time: ";
  out += s.median ? Number(*s.median) + " s over " + std::to_string(s.connectedCalls) + " connected call" +
                        (s.connectedCalls == 1 ? "" : "s") + "\n"
                  : "none (no connected call)\n";
  return out;
}

std::string CollectorReportJson(const std::vector<StoredRecord>& records) {
  std::string out = "{\"records\": [";
  const auto& columns = QualityRecordColumns();
  for (std::size_t r = 0; r < records.size(); ++r) {
    out += r ? ",\n  {" : "\n  {";
    out += "\"id\": " + std::to_string(records[r].id) + ", \"received\": ";
    JsonString(out, records[r].received);
    out += ", \"path\": ";
    JsonString(out, records[r].path);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // Columns without a name are left out, but i still counts them, so names and fields stay
      // paired.
      if (columns[i][0] == '\0') continue;
      out += ", ";
      // Field values are written as strings, even numeric ones; only the id and the totals are
      // JSON numbers.
      JsonString(out, columns[i]);
      out += ": ";
      JsonString(out, records[r].fields[i]);
    }
    out += "}";
  }
  Summary s = Summarise(records);
  out += "],\n \"accessPoints\": {";
  bool first = true;
  for (const auto& [pop, c] : s.pops) {
    out += first ? "" : ", ";
    first = false;
    JsonString(out, pop);
    out += ": {\"attempts\": " + std::to_string(c.attempts) + ", \"connected\": " + std::to_string(c.connected) +
           ", \"failed\": " + std::to_string(c.failed) + "}";
  }
  out += "},\n \"failures\": {";
  first = true;
  for (const auto& [code, n] : s.failures) {
    // JSON keys must be strings, so the code is quoted and the count is not: code 5 seen twice
    // gives "5": 2.
    out += (first ? "\"" : ", \"") + std::to_string(code) + "\": " + std::to_string(n);
    first = false;
  }
  // null tells a missing median from a real one of 0.
  out += "},\n \"medianConnectionSeconds\": " + (s.median ? Number(*s.median) : std::string("null")) + "}\n";
  return out;
}

}  // namespace corvane
