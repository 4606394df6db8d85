#include "collector/CollectorReport.h"

#include <climits>
#include <future>
#include <map>

#include "collector/MobileCalls.h"
#include "collector/RecordStoreColumns.h"
#include "platform/system/TerminalText.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

const std::size_t kPop = FieldIndex("pop_id"), kUser = FieldIndex("user_name"), kCountry = FieldIndex("country"),
                  kRegion = FieldIndex("region"), kCity = FieldIndex("city"), kError = FieldIndex("error_code"),
                  kSeconds = FieldIndex("connection_time"), kModem = FieldIndex("modem_phone");

// Below 0 s only when the handheld's clock went back during the call.
const std::vector<long long> kConnectTimeEdges = {LLONG_MIN, 0, 10, 30, 60, 120, 300, 600, 1800, 3600};

void AppendHex(std::string& out, const char* prefix, unsigned value, int digits) {
  static const char kHex[] = "0123456789abcdef";
  out += prefix;
  for (int d = digits - 1; d >= 0; --d) out += kHex[(value >> (4 * d)) & 0xF];
}

// Printable ASCII, appended as it stands (in one piece: most text is).
std::size_t PlainRun(std::string_view text, std::size_t from, bool json) {
  std::size_t end = from;
  while (end < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[end]);
    if (c < 0x20 || c >= 0x7F || (json && (c == '"' || c == '\\'))) break;
    ++end;
  }
  return end;
}

void AppendJson(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t end = PlainRun(text, i, true);
    out.append(text.data() + i, end - i);
    if ((i = end) == text.size()) break;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      char32_t cp;
      i += DecodeUtf8(text.substr(i), cp);
      AppendUtf8(out, cp);
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      AppendHex(out, "\\u", c, 4);
    } else {
      out += static_cast<char>(c);  // DEL needs no escape in JSON
    }
    ++i;
  }
  out += '"';
}

// `text` (already safe to print) padded with blanks to `width` characters;
// a text as wide or wider is followed by one blank, so that the columns never
// run together (a mobile plan's id is wider than a phonebook's).
void AppendPadded(std::string& out, std::string_view text, std::size_t width) {
  out += text;
  const std::size_t n = CharCount(text);
  out.append(n < width ? width - n : 1, ' ');
}

void AppendCell(std::string& out, std::string_view raw, std::size_t width) {
  const std::size_t start = out.size();
  AppendTerminalText(out, raw);
  const std::size_t n = CharCount(std::string_view(out).substr(start));
  out.append(n < width ? width - n : 1, ' ');
}

std::string Number(double v) {
  return v == static_cast<double>(static_cast<long long>(v)) ? Format("%.0f", v) : Format("%.1f", v);
}

// The figures every row of access points and of mobile plans ends with, and
// the row's closing brace.
void AppendJsonFigures(std::string& o, const AccessPointFigures& p) {
  o += Format(", \"attempts\": %lld, \"connected\": %lld, \"failed\": %lld, \"failureRate\": %.6g", p.attempts,
              p.attempts - p.failures, p.failures,
              p.attempts ? static_cast<double>(p.failures) / static_cast<double>(p.attempts) : 0.0);
  o += ", \"medianConnectionSeconds\": " + (p.medianConnectSeconds ? Number(*p.medianConnectSeconds) : "null") + "}";
}

std::string Location(const std::string& country, const std::string& region, const std::string& city) {
  std::string out = country;
  for (const std::string* part : {&region, &city}) {
    if (!part->empty()) out += (out.empty() ? "" : ", ") + *part;
  }
  return out;
}

void AppendLocationCell(std::string& out, const std::string& country, const std::string& region,
                        const std::string& city, std::size_t width) {
  const std::size_t start = out.size();
  bool any = false;
  for (const std::string* part : {&country, &region, &city}) {
    if (part->empty()) continue;
    if (any) out += ", ";
    AppendTerminalText(out, *part);
    any = true;
  }
  const std::size_t n = CharCount(std::string_view(out).substr(start));
  out.append(n < width ? width - n : 1, ' ');
}

std::string Plural(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Buffers the output and hands it to the file in large pieces.
class Output {
 public:
  explicit Output(std::FILE* out) : out_(out) { buffer_.reserve(kFlushAt + 4096); }
  std::string& text() { return buffer_; }
  void MaybeFlush() {
    if (buffer_.size() >= kFlushAt) Flush();
  }
  bool Flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) ok_ = false;
    buffer_.clear();
    return ok_;
  }
  bool Finish() { return Flush() && std::fflush(out_) == 0 && ok_; }

 private:
  static constexpr std::size_t kFlushAt = 256 * 1024;
  std::FILE* out_;
  std::string buffer_;
  bool ok_ = true;
};

struct Figures {
  long long count = 0;
  std::vector<AccessPointFigures> accessPoints;  // the phonebook's: no mobile plan
  std::vector<MobilePlanFigures> mobilePlans;
  std::vector<ErrorCodeFigures> failures;
  std::optional<double> median;
  std::vector<ConnectTimeBucket> histogram;
  std::vector<HourFigures> hours;
  std::vector<HourFigures> days;  // "hour" holds the day
  long long connected = 0;
  std::string error;  // why the store could not give them
};

// The store's queries run side by side, each on a connection of its own.
Figures ReadFigures(const RecordStore& store) {
  Figures f;
  const QualityFilter all;
  std::string errors[5];
  auto accessPoints = std::async(std::launch::async, [&] { return store.AccessPoints(all, errors[0]); });
  auto failures = std::async(std::launch::async, [&] { return store.Failures(all, errors[1]); });
  auto median = std::async(std::launch::async, [&] { return store.MedianConnectSeconds(all, errors[2]); });
  auto histogram =
      std::async(std::launch::async, [&] { return store.ConnectTimeHistogram(all, kConnectTimeEdges, errors[3]); });
  f.hours = store.AttemptsPerHour(all, errors[4]);
  f.accessPoints = accessPoints.get();
  f.mobilePlans = MobilePlansByOperator(f.accessPoints);
  f.accessPoints = AccessPointsWithoutMobilePlans(std::move(f.accessPoints));
  f.failures = failures.get();
  f.median = median.get();
  f.histogram = histogram.get();
  for (const std::string& e : errors) {
    if (f.error.empty()) f.error = e;
  }
  for (const auto& b : f.histogram) f.connected += b.count;
  for (const auto& h : f.hours) {
    const std::string day = h.hour.substr(0, 10);
    if (f.days.empty() || f.days.back().hour != day) f.days.push_back({day, 0, 0});
    f.days.back().attempts += h.attempts;
    f.days.back().failures += h.failures;
  }
  return f;
}

std::string BucketLabel(const ConnectTimeBucket& b) {
  if (b.fromSeconds == LLONG_MIN) return "under " + std::to_string(b.toSeconds) + " s";
  if (b.toSeconds == LLONG_MAX) return std::to_string(b.fromSeconds) + " s and more";
  return std::to_string(b.fromSeconds) + "-" + std::to_string(b.toSeconds) + " s";
}

std::string Rate(long long failures, long long attempts) {
  return attempts ? Format("%.1f%%", 100.0 * static_cast<double>(failures) / static_cast<double>(attempts)) : "-";
}

}  // namespace

std::string JsonText(std::string_view text) {
  std::string out;
  AppendJson(out, text);
  return out;
}

bool WriteCollectorReport(const RecordStore& store, std::FILE* file, bool withRecords, std::string& storeError) {
  Output out(file);
  std::string& o = out.text();
  const long long count = store.Count({}, storeError);
  if (!storeError.empty()) return false;
  // The figures are computed while the records stream out.
  auto figures = std::async(std::launch::async, [&] { return ReadFigures(store); });
  o += Plural(count, "record", "records") + " received\n";
  if (count > 0 && withRecords) {
    o += "\n";
    AppendPadded(o, "received (UTC)", 21);
    AppendPadded(o, "access point", 14);
    AppendPadded(o, "user", 12);
    AppendPadded(o, "modem number", 15);
    AppendPadded(o, "location", 28);
    AppendPadded(o, "error", 7);
    o += "connection (s)\n";
    const bool read = store.ForEachRecord(
        {},
        [&](const StoredRecord& r) {
          AppendCell(o, r.received, 21);
          AppendCell(o, r.fields[kPop], 14);
          AppendCell(o, r.fields[kUser], 12);
          AppendCell(o, r.fields[kModem], 15);
          AppendLocationCell(o, r.fields[kCountry], r.fields[kRegion], r.fields[kCity], 28);
          AppendCell(o, r.fields[kError], 7);
          AppendTerminalText(o, r.fields[kSeconds]);
          o += '\n';
          out.MaybeFlush();
          return true;
        },
        storeError);
    if (!read) {
      figures.wait();
      return false;
    }
  }
  if (!out.Flush()) return false;
  const Figures f = figures.get();
  if (!f.error.empty()) {
    storeError = f.error;
    return false;
  }
  if (count == 0) return out.Finish();

  o += "\nattempts per access point, the highest failure rate first\n";
  AppendPadded(o, "  access point", 16);
  AppendPadded(o, "attempts", 10);
  AppendPadded(o, "connected", 11);
  AppendPadded(o, "failed", 8);
  AppendPadded(o, "rate", 8);
  AppendPadded(o, "median (s)", 12);
  o += "location\n";
  for (const auto& p : f.accessPoints) {
    o += "  ";
    AppendCell(o, p.popId.empty() ? "(none)" : p.popId, 14);
    AppendPadded(o, std::to_string(p.attempts), 10);
    AppendPadded(o, std::to_string(p.attempts - p.failures), 11);
    AppendPadded(o, std::to_string(p.failures), 8);
    AppendPadded(o, Rate(p.failures, p.attempts), 8);
    AppendPadded(o, p.medianConnectSeconds ? Number(*p.medianConnectSeconds) : "-", 12);
    AppendTerminalText(o, Location(p.country, p.region, p.city));
    o += '\n';
    out.MaybeFlush();
  }
  if (!f.mobilePlans.empty()) {
    o += "\nmobile calls per operator and APN\n";
    AppendPadded(o, "    APN", 30);
    AppendPadded(o, "attempts", 10);
    AppendPadded(o, "connected", 11);
    AppendPadded(o, "failed", 8);
    AppendPadded(o, "rate", 8);
    o += "median (s)\n";
    const MobilePlanFigures* last = nullptr;
    for (const auto& m : f.mobilePlans) {
      const AccessPointFigures& p = m.figures;
      if (!last || last->figures.country != p.country || last->operatorName != m.operatorName ||
          last->mccmnc != m.mccmnc) {
        o += "  ";
        AppendTerminalText(o, m.operatorName.empty() ? "(no operator)" : m.operatorName);
        o += " (";
        AppendTerminalText(o, m.mccmnc.empty() ? "no network" : m.mccmnc);
        o += ")";
        if (!p.country.empty()) {
          o += ", ";
          AppendTerminalText(o, p.country);
        }
        o += '\n';
      }
      last = &m;
      o += "    ";
      AppendCell(o, m.apn, 26);
      AppendPadded(o, std::to_string(p.attempts), 10);
      AppendPadded(o, std::to_string(p.attempts - p.failures), 11);
      AppendPadded(o, std::to_string(p.failures), 8);
      AppendPadded(o, Rate(p.failures, p.attempts), 8);
      o += (p.medianConnectSeconds ? Number(*p.medianConnectSeconds) : "-") + "\n";
      out.MaybeFlush();
    }
  }
  o += "\nfailures by error code\n";
  if (f.failures.empty()) o += "  none\n";
  for (const auto& e : f.failures) {
    o += "  ";
    AppendPadded(o, std::to_string(e.errorCode), 8);
    o += std::to_string(e.count) + "\n";
  }
  o += "\nmedian connection time: ";
  o += f.median ? Number(*f.median) + " s over " + Plural(f.connected, "connected call", "connected calls") + "\n"
                : "none (no connected call)\n";
  if (f.connected > 0) {
    o += "\nconnection times of the connected calls\n";
    for (const auto& b : f.histogram) {
      if (b.fromSeconds == LLONG_MIN && b.count == 0) continue;
      o += "  ";
      AppendPadded(o, BucketLabel(b), 16);
      o += std::to_string(b.count) + "\n";
    }
  }
  for (const auto* list : {&f.days, &f.hours}) {
    o += list == &f.days ? "\nattempts per day of dial start (UTC)\n" : "\nattempts per hour of dial start (UTC)\n";
    AppendPadded(o, list == &f.days ? "  day" : "  hour", 20);
    AppendPadded(o, "attempts", 10);
    o += "failed\n";
    for (const auto& h : *list) {
      o += "  ";
      AppendCell(o, h.hour, 18);
      AppendPadded(o, std::to_string(h.attempts), 10);
      o += std::to_string(h.failures) + "\n";
      out.MaybeFlush();
    }
  }
  return out.Finish();
}

bool WriteCollectorReportJson(const RecordStore& store, std::FILE* file, bool withRecords, std::string& storeError) {
  Output out(file);
  std::string& o = out.text();
  const auto& columns = QualityRecordColumns();
  const long long count = store.Count({}, storeError);
  if (!storeError.empty()) return false;
  o += "{\"count\": " + std::to_string(count) + ",\n";
  auto figures = std::async(std::launch::async, [&] { return ReadFigures(store); });
  bool first = true;
  if (withRecords) o += " \"records\": [";
  if (withRecords && !store.ForEachRecord(
                         {},
                         [&](const StoredRecord& r) {
                           o += first ? "\n  {\"id\": " : ",\n  {\"id\": ";
                           first = false;
                           o += std::to_string(r.id);
                           o += ", \"received\": ";
                           AppendJson(o, r.received);
                           o += ", \"path\": ";
                           AppendJson(o, r.path);
                           for (std::size_t i : StoredFieldIndexes()) {
                             o += ", \"";
                             o += columns[i];
                             o += "\": ";
                             AppendJson(o, r.fields[i]);
                           }
                           o += '}';
                           out.MaybeFlush();
                           return true;
                         },
                         storeError)) {
    figures.wait();
    return false;
  }
  if (!out.Flush()) return false;

  const Figures f = figures.get();
  if (!f.error.empty()) {
    storeError = f.error;
    return false;
  }
  if (withRecords) o += "],\n";
  o += " \"accessPoints\": [";
  first = true;
  for (const auto& p : f.accessPoints) {
    o += first ? "\n  {\"popId\": " : ",\n  {\"popId\": ";
    first = false;
    AppendJson(o, p.popId);
    o += ", \"country\": ";
    AppendJson(o, p.country);
    o += ", \"region\": ";
    AppendJson(o, p.region);
    o += ", \"city\": ";
    AppendJson(o, p.city);
    AppendJsonFigures(o, p);
    out.MaybeFlush();
  }
  o += "],\n \"mobilePlans\": [";
  first = true;
  for (const auto& m : f.mobilePlans) {
    const AccessPointFigures& p = m.figures;
    o += first ? "\n  {\"popId\": " : ",\n  {\"popId\": ";
    first = false;
    AppendJson(o, p.popId);
    o += ", \"country\": ";
    AppendJson(o, p.country);
    o += ", \"operator\": ";
    AppendJson(o, m.operatorName);
    o += ", \"mccmnc\": ";
    AppendJson(o, m.mccmnc);
    o += ", \"apn\": ";
    AppendJson(o, m.apn);
    AppendJsonFigures(o, p);
    out.MaybeFlush();
  }
  o += "],\n \"failures\": [";
  first = true;
  for (const auto& e : f.failures) {
    o += Format("%s{\"errorCode\": %lld, \"count\": %lld}", first ? "" : ", ", e.errorCode, e.count);
    first = false;
  }
  o += "],\n \"medianConnectionSeconds\": " + (f.median ? Number(*f.median) : std::string("null"));
  o += ",\n \"connectionTimes\": [";
  first = true;
  for (const auto& b : f.histogram) {
    if (b.fromSeconds == LLONG_MIN && b.count == 0) continue;
    o += first ? "" : ", ";
    first = false;
    o += "{\"fromSeconds\": " + (b.fromSeconds == LLONG_MIN ? std::string("null") : std::to_string(b.fromSeconds)) +
         ", \"toSeconds\": " + (b.toSeconds == LLONG_MAX ? std::string("null") : std::to_string(b.toSeconds)) +
         ", \"count\": " + std::to_string(b.count) + "}";
  }
  for (const auto* list : {&f.days, &f.hours}) {
    const bool days = list == &f.days;
    o += days ? "],\n \"days\": [" : "],\n \"hours\": [";
    first = true;
    for (const auto& h : *list) {
      o += first ? (days ? "\n  {\"day\": " : "\n  {\"hour\": ") : (days ? ",\n  {\"day\": " : ",\n  {\"hour\": ");
      first = false;
      AppendJson(o, h.hour);
      o += Format(", \"attempts\": %lld, \"failures\": %lld}", h.attempts, h.failures);
      out.MaybeFlush();
    }
  }
  o += "]}\n";
  return out.Finish();
}

}  // namespace corvane
