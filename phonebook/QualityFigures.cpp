/*
 * Reads the provider's figures into a map keyed by access point and uses them to order a list of
 * access points. Load reads the file within the size limit and hands it to Parse, which checks the
 * first line and passes the others to ParseLine; Find looks up one entry, and Rank calls it for
 * each access point it sorts. Bad input never raises an error: it costs one line or leaves the
 * figures empty.
 */
#include "phonebook/QualityFigures.h"

#include <cstdio>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

#include "phonebook/PopRecord.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/TranslatedText.h"

namespace corvane {
namespace {

// One day in seconds. A longer median makes the whole line malformed.
constexpr double kMaxMedianSeconds = 86400;

// The result is a view into `s`, so it lives no longer than that text. A carriage return is
// removed only at the end, which is where CRLF lines leave it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Succeeds only when the number takes up the whole text and fits the type. "12x" fails but may
// already have stored 12, so `value` counts only after true.
template <class Number>
bool ParseWhole(std::string_view s, Number& value) {
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size();
}

// A plain decimal: digits with an optional fraction, no sign, exponent,
// infinity or NaN.
bool ParseDecimal(std::string_view s, double& value) {
  // The character test comes first because from_chars alone would take "-5", "1e3" and "nan".
  // "1.2.3" passes it but fails in ParseWhole, which stops at the second point.
  if (s.empty() || s.find_first_not_of("0123456789.") != std::string_view::npos) return false;
  return ParseWhole(s, value) && std::isfinite(value);
}

std::optional<std::pair<std::string, PopQuality>> ParseLine(std::string_view line) {
  std::string_view fields[4];
  std::size_t count = 0;
  while (true) {
    const std::size_t comma = line.find(',');
    // Tested before storing, so a fifth field is refused instead of being written past the array.
    if (count == 4) return std::nullopt;
    fields[count++] = Trim(line.substr(0, comma));
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  if (count != 4 || fields[0].empty()) return std::nullopt;
  PopQuality q;
  double median = 0;
  if (!ParseWhole(fields[1], q.attempts) || !ParseDecimal(fields[2], q.successPercent) || q.successPercent > 100)
    return std::nullopt;
  // An empty last field is valid and leaves the median unset.
  if (!fields[3].empty()) {
    if (!ParseDecimal(fields[3], median) || median > kMaxMedianSeconds) return std::nullopt;
    q.medianConnectSeconds = median;
  }
  return std::make_pair(std::string(fields[0]), q);
}

}  // namespace

QualityFigures QualityFigures::Parse(std::string_view text) {
  QualityFigures figures;
  if (text.size() > kMaxFileBytes) return figures;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    // Without a final newline the rest of the text is the last line; taking all of it ends the
    // loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (first) {
      if (line != kHeader) return figures;
      first = false;
      // A file with nothing but the header counts as present, with no entries.
      figures.present_ = true;
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    // try_emplace keeps an existing entry. A malformed line stores nothing, so a later good line
    // for the same access point still counts.
    if (auto parsed = ParseLine(line)) figures.byPop_.try_emplace(std::move(parsed->first), parsed->second);
  }
  return figures;
}

QualityFigures QualityFigures::Load(const DeviceRoot& root) {
  std::ifstream in(root.Map(kPath), std::ios::binary);
  if (!in) return {};
  std::string text;
  char buffer[65536];
  // The last, partial block makes read() fail but still has a gcount(), so it is appended before
  // the loop ends.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) return {};
  }
  return Parse(text);
}

const PopQuality* QualityFigures::Find(std::string_view popId) const {
  auto it = byPop_.find(std::string(popId));
  return it == byPop_.end() ? nullptr : &it->second;
}

std::vector<const PopRecord*> QualityFigures::Rank(const std::vector<const PopRecord*>& pops) const {
  std::vector<std::pair<const PopRecord*, const PopQuality*>> ranked;
  std::vector<const PopRecord*> others;
  for (const PopRecord* pop : pops) {
    const PopQuality* q = Find(pop->POP());
    if (q && q->attempts >= kMinAttemptsToRank)
      ranked.emplace_back(pop, q);
    else
      others.push_back(pop);
  }
  // Equal figures, or two missing medians, must compare as false both ways, as the sort requires;
  // the stable sort then keeps their given order.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    if (a.second->successPercent != b.second->successPercent)
      return a.second->successPercent > b.second->successPercent;
    const auto& ma = a.second->medianConnectSeconds;
    const auto& mb = b.second->medianConnectSeconds;
    if (ma.has_value() != mb.has_value()) return ma.has_value();
    return ma && *ma < *mb;
  });
  std::vector<const PopRecord*> order;
  order.reserve(pops.size());
  for (const auto& [pop, q] : ranked) order.push_back(pop);
  order.insert(order.end(), others.begin(), others.end());
  return order;
}

std::string QualityFiguresText(const PopQuality& quality) {
  const unsigned calls = quality.attempts;
  std::string text =
      calls == 1
          ? TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "%.1f%% of 1 call connected"), quality.successPercent)
          : TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "%.1f%% of %u calls connected"), quality.successPercent, calls);
  if (quality.medianConnectSeconds)
    text += TrFormat(CORVANE_TRANSLATE_NOOP("corvane", ", in %.0f s (median)"), *quality.medianConnectSeconds);
  return text;
}

}  // namespace corvane
