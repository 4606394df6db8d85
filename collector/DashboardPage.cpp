/*
 * Turns call records held by a RecordStore into one self-contained HTML page with inline CSS and
 * SVG charts. A query string first becomes a QualityFilter through DashboardFilter, and
 * RenderDashboardPage then runs its store queries with it before writing any markup. Small helpers
 * build the pieces as strings: text helpers give escaped or formatted values, and chart helpers
 * give finished SVG elements that the page appends in order. No state is kept between calls. Text
 * from the records or the filter has to pass through Html on its way into markup, or through
 * QueryText on its way into a link.
 */
#include "collector/DashboardPage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <vector>

#include "collector/MobileCalls.h"
#include "connection/RasErrorNames.h"
#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

// Serves both element text and quoted attribute values, which is why both kinds of quote are
// replaced as well. Apply it exactly once per value, since a second pass would turn the ampersand
// of an entity into another entity.
std::string Html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // The cast matters where char is signed: bytes of a multi-byte UTF-8 character would be
        // negative there, count as below 32 and be replaced. Control characters other than tab,
        // line breaks included, become the replacement character.
        if (static_cast<unsigned char>(c) < 32 && c != '\t') out += "&#xFFFD;";
        else out += c;
    }
  }
  return out;
}

// Percent-encodes every byte that is not a letter, digit, hyphen, underscore or dot, so a space
// becomes %20 and a two-byte UTF-8 letter becomes two escapes. DecodeQueryComponent reverses it.
std::string QueryText(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') out += static_cast<char>(c);
    else out += Format("%%%02X", c);
  }
  return out;
}

// Checks the shape only, four digits, two and two with hyphens between; 2024-99-99 passes. The
// length test comes first because the indexing below relies on ten characters.
bool IsDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// Gives one decimal, so 1 of 3 is "33.3%". A whole of zero gives a dash instead of a division by
// zero, which keeps "no data" apart from "0.0%".
std::string Percent(long long part, long long whole) {
  return whole > 0 ? Format("%.1f%%", 100.0 * static_cast<double>(part) / static_cast<double>(whole)) : "-";
}

// No value gives a dash. Whole numbers lose their decimal: 12.0 is shown as "12 s" and 12.5 as
// "12.5 s".
std::string Seconds(std::optional<double> s) {
  if (!s) return "-";
  return *s == static_cast<double>(static_cast<long long>(*s)) ? Format("%.0f s", *s) : Format("%.1f s", *s);
}

// The range test comes before the cast to an unsigned type, so negative or very large codes never
// reach RasErrorName. Codes outside the range, other than -100, show a dash.
std::string ErrorName(long long code) {
  if (code >= 600 && code <= 756) return RasErrorName(static_cast<std::uint32_t>(code));
  if (code == -100) return "no connection was active";
  return "-";
}

// Joins country, region and city, leaving out empty parts together with their comma: country "A",
// no region and city "B" give "A, B". The result is not escaped yet.
std::string Location(const AccessPointFigures& a) {
  std::string out = a.country;
  for (const std::string* part : {&a.region, &a.city}) {
    if (!part->empty()) out += (out.empty() ? "" : ", ") + *part;
  }
  return out;
}

// Hours as counts since the epoch, for "YYYY-MM-DD HH:00".
std::optional<long long> HourNumber(const std::string& hour) {
  // Zeroing the struct leaves minutes and seconds at 0, so the division by 3600 below is exact.
  std::tm tm{};
  if (std::sscanf(hour.c_str(), "%4d-%2d-%2d %2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour) != 4) {
    return std::nullopt;
  }
  // struct tm counts years from 1900 and months from 0. timegm then reads the fields as UTC, so
  // the server's time zone has no influence and consecutive hours differ by exactly 1.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return static_cast<long long>(timegm(&tm)) / 3600;
}

// The inverse of HourNumber, also in UTC. The formatted text must fit in 31 characters plus the
// terminator; strftime leaves the buffer unspecified when it does not.
std::string HourText(long long number, const char* format) {
  std::time_t t = static_cast<std::time_t>(number * 3600);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, format, &tm);
  return text;
}

// Returns the opening tag only; the caller appends the content and the closing tag. The id goes in
// unescaped, so pass literals, and keep it in step with the selectors in kStyle.
std::string Chart(const char* id, int width, int height) {
  return Format("<svg id=\"%s\" class=\"chart\" role=\"img\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">", id,
                width, height, width, height);
}

// One bar or column of either chart. The value sets its size, while valueText is what the reader
// sees, so the two may use different units or rounding. Both texts are stored raw and escaped when
// drawn.
struct Bar {
  std::string label;
  double value = 0;
  std::string valueText;
};

// Horizontal bars, one a row, the label left, the value right of its bar.
std::string HorizontalBars(const char* id, const char* caption, const std::vector<Bar>& bars, double max) {
  const int rowHeight = 24, labelWidth = 260, barWidth = 520, width = labelWidth + barWidth + 90;
  // An empty list still gets the height of one row, 32 pixels; three bars give 80.
  const int height = std::max<int>(1, static_cast<int>(bars.size())) * rowHeight + 8;
  std::string svg = Chart(id, width, height);
  svg += "<title>" + Html(caption) + "</title>";
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const int y = static_cast<int>(i) * rowHeight + 4;
    const double share = max > 0 ? bars[i].value / max : 0;
    // A value above zero gets at least one pixel so that it stays visible. With a max of 100, a
    // value of 25 gives 130 pixels, while 0.1 would truncate to 0 and is raised to 1. The value
    // must not exceed max, or the bar runs past the space reserved for it.
    const int w = std::max(share > 0 ? 1 : 0, static_cast<int>(share * barWidth));
    svg += Format("<text x=\"%d\" y=\"%d\" text-anchor=\"end\" class=\"label\">", labelWidth - 8, y + 16) +
           Html(bars[i].label) + "</text>";
    svg += Format("<rect class=\"bar\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"><title>", labelWidth, y + 2, w,
                  rowHeight - 6) +
           Html(bars[i].label + ": " + bars[i].valueText) + "</title></rect>";
    svg += Format("<text x=\"%d\" y=\"%d\" class=\"value\">", labelWidth + w + 6, y + 16) + Html(bars[i].valueText) +
           "</text>";
  }
  return svg + "</svg>";
}

// Columns over a horizontal axis; `ticks` label some of them.
std::string Columns(const char* id, const char* caption, const std::vector<Bar>& columns,
                    const std::vector<double>& overlay, const std::map<std::size_t, std::string>& ticks) {
  const int width = 880, height = 220, left = 50, bottom = 30, top = 10;
  const int plotWidth = width - left - 10, plotHeight = height - bottom - top;
  // The scale comes from the columns alone, so an overlay value should not be larger than the
  // column it belongs to.
  double max = 0;
  for (const auto& c : columns) max = std::max(max, c.value);
  std::string svg = Chart(id, width, height);
  svg += "<title>" + Html(caption) + "</title>";
  svg += Format("<line class=\"axis\" x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\"/>", left, top + plotHeight,
                left + plotWidth, top + plotHeight);
  svg += Format("<text x=\"%d\" y=\"%d\" text-anchor=\"end\" class=\"label\">%.0f</text>", left - 6, top + 10, max);
  svg += Format("<text x=\"%d\" y=\"%d\" text-anchor=\"end\" class=\"label\">0</text>", left - 6, top + plotHeight);
  const double step = columns.empty() ? 0 : static_cast<double>(plotWidth) / static_cast<double>(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const double x = left + step * static_cast<double>(i);
    // Columns wider than 4 pixels give up 2 as a gap. The plot is 820 wide, so 168 hours give a
    // step of about 4.9 and columns of about 2.9. Narrower steps use the full width, with a floor
    // of one pixel.
    const double w = std::max(1.0, step - (step > 4 ? 2 : 0));
    auto column = [&](double value, const char* cls, const std::string& title) {
      // SVG y grows downwards, so a column starts at the base line minus its height: half of max
      // is 90 high and starts at y 100. Zero values draw nothing and therefore have no tooltip
      // either.
      const double h = max > 0 ? value / max * plotHeight : 0;
      if (h <= 0) return;
      svg += Format("<rect class=\"%s\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"><title>", cls, x,
                    top + plotHeight - h, w, h) +
             Html(title) + "</title></rect>";
    };
    column(columns[i].value, "bar", columns[i].label + ": " + columns[i].valueText);
    // The overlay shares the column's x, width and base line and is written after it, so it paints
    // over the lower part. It may be shorter than the columns or empty.
    if (i < overlay.size()) {
      column(overlay[i], "bar failed", columns[i].label + ": " + Format("%.0f failed", overlay[i]));
    }
    if (auto tick = ticks.find(i); tick != ticks.end()) {
      svg += Format("<text x=\"%.1f\" y=\"%d\" class=\"label\">", x, height - 10) + Html(tick->second) + "</text>";
    }
  }
  return svg + "</svg>";
}

// The first option has an empty value, which DashboardFilter stores as an empty string, the same
// as no choice. The set supplies the options sorted and without duplicates. Both name and the
// all-text go in unescaped, so pass literals.
std::string Select(const char* name, const char* all, const std::set<std::string>& values, const std::string& chosen) {
  std::string out = Format("<select name=\"%s\" id=\"%s\"><option value=\"\">%s</option>", name, name, all);
  for (const auto& v : values) {
    out += "<option value=\"" + Html(v) + "\"" + (v == chosen ? " selected" : "") + ">" + Html(v) + "</option>";
  }
  return out + "</select>";
}

// Inserted into the page as it stands. HorizontalBars gives its bars only the plain class, so the
// charts that show failures are coloured red through their ids here; renaming a chart id in
// RenderDashboardPage needs the same change in these rules.
constexpr const char kStyle[] = R"(
body { font-family: sans-serif; margin: 24px; color: #1d2733; background: #f6f7f9; }
h1 { font-size: 22px; margin: 0 0 12px; }
h2 { font-size: 17px; margin: 0 0 10px; }
section { background: #fff; border: 1px solid #d9dee5; border-radius: 6px; padding: 14px 18px; margin: 0 0 16px; }
form { margin: 0 0 16px; display: flex; gap: 12px; align-items: end; flex-wrap: wrap; }
label { display: flex; flex-direction: column; font-size: 12px; color: #556; gap: 3px; }
table { border-collapse: collapse; font-size: 13px; margin-top: 8px; }
th, td { text-align: left; padding: 3px 12px 3px 0; border-bottom: 1px solid #eef0f3; }
td.n, th.n { text-align: right; }
.figures { display: flex; gap: 32px; font-size: 14px; }
.figures b { display: block; font-size: 22px; }
svg .bar { fill: #3b7dd8; }
svg .bar.failed { fill: #d9534f; }
#access-point-chart .bar, #mobile-plan-chart .bar, #failure-chart .bar { fill: #d9534f; }
svg .label, svg .value { font-size: 12px; fill: #334; }
svg .axis { stroke: #99a; }
.empty { color: #778; }
)";

}  // namespace

// Decodes once, reading from the input and writing to a separate string, so "%2541" yields "%41"
// and not "A". A percent sign without two hex digits after it is kept literally: "100%" stays
// "100%".
std::string DecodeQueryComponent(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      // Both digits were checked above, so stoi cannot throw here.
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Splits at ampersands and then at the first equals sign. Pairs without an equals sign and unknown
// names are skipped, and a repeated name takes its last accepted value. A date that fails IsDate,
// such as the empty one a form sends for a blank field, leaves its bound unset.
QualityFilter DashboardFilter(std::string_view query) {
  QualityFilter filter;
  while (!query.empty()) {
    std::string_view pair = query.substr(0, query.find('&'));
    // The remainder starts after the ampersand; when none was found the pair is the whole rest,
    // and the empty view ends the loop.
    query = pair.size() < query.size() ? query.substr(pair.size() + 1) : std::string_view();
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view name = pair.substr(0, eq);
    std::string value = DecodeQueryComponent(pair.substr(eq + 1));
    // Country and region are taken as any text, so they must be escaped wherever they are printed.
    if (name == "country") filter.country = value;
    else if (name == "region") filter.region = value;
    else if (name == "from" && IsDate(value)) filter.fromDate = value;
    else if (name == "to" && IsDate(value)) filter.toDate = value;
  }
  return filter;
}

// Returns nullopt when storeError is not empty after the queries. Pass it in empty, because text
// left over from an earlier call would count as a failure too.
std::optional<std::string> RenderDashboardPage(const RecordStore& store, const QualityFilter& filter,
                                               std::string& storeError) {
  const auto all = store.AccessPoints(filter, storeError);
  const auto failures = store.Failures(filter, storeError);
  const auto median = store.MedianConnectSeconds(filter, storeError);
  const std::vector<long long> edges = {0, 10, 20, 30, 45, 60, 90, 120, 180, 300, 600};
  const auto histogram = store.ConnectTimeHistogram(filter, edges, storeError);
  const auto hours = store.AttemptsPerHour(filter, storeError);
  // Queried without the filter, so the form can still offer the other countries while one is
  // chosen.
  const auto everywhere = store.AccessPoints({}, storeError);
  if (!storeError.empty()) return std::nullopt;
  // The store's figures hold mobile plans and ordinary access points together; these two calls
  // split them for separate sections. Nothing on this page sorts either list, so the "worst first"
  // heading depends on the order in which they arrive.
  const std::vector<MobilePlanFigures> plans = MobilePlansByOperator(all);
  const std::vector<AccessPointFigures> points = AccessPointsWithoutMobilePlans(all);
  // Looks at the unfiltered figures: when the filter hides every mobile call, the section stays
  // and says so, and it disappears only when the store has none at all.
  const bool anyMobile = std::any_of(everywhere.begin(), everywhere.end(),
                                     [](const AccessPointFigures& a) { return IsMobilePlanId(a.popId); });

  // The filter's choices: every country, and the regions of the chosen one.
  std::set<std::string> countries, regions;
  for (const auto& a : everywhere) {
    if (!a.country.empty()) countries.insert(a.country);
    if (!a.region.empty() && (filter.country.empty() || a.country == filter.country)) regions.insert(a.region);
  }
  // Summed over the unsplit list, so attempts, failures and failure rate include mobile calls,
  // whereas the access point count in the summary leaves them out.
  long long attempts = 0, failed = 0;
  for (const auto& a : all) {
    attempts += a.attempts;
    failed += a.failures;
  }

  std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                     "<title>Dial-up quality</title><style>";
  page += kStyle;
  page += "</style></head><body>\n<h1>Dial-up quality</h1>\n";
  page += "<form method=\"get\" action=\"/dashboard\">";
  page += "<label>Country" + Select("country", "all countries", countries, filter.country) + "</label>";
  page += "<label>Region" + Select("region", "all regions", regions, filter.region) + "</label>";
  page += "<label>From<input type=\"date\" name=\"from\" value=\"" + Html(filter.fromDate) + "\"></label>";
  page += "<label>To<input type=\"date\" name=\"to\" value=\"" + Html(filter.toDate) + "\"></label>";
  page += "<button type=\"submit\">Show</button></form>\n";

  page += "<section id=\"summary\"><div class=\"figures\">";
  page += Format("<div><b>%lld</b>attempts</div><div><b>%lld</b>failed</div>", attempts, failed);
  page += "<div><b>" + Percent(failed, attempts) + "</b>failure rate</div>";
  page += "<div><b>" + Seconds(median) + "</b>median connection time</div>";
  page += Format("<div><b>%zu</b>access points</div>", points.size());
  if (anyMobile) page += Format("<div><b>%zu</b>mobile plans</div>", plans.size());
  page += "</div></section>\n";

  // Access points, worst first.
  page += "<section id=\"access-points\"><h2>Access points, worst first</h2>";
  if (points.empty()) {
    // With plans present there are matching attempts after all, just none on an access point, so
    // the message is narrower.
    page += plans.empty() ? "<p class=\"empty\">No attempts match the filter.</p>"
                          : "<p class=\"empty\">No attempts on an access point match the filter.</p>";
  } else {
    std::vector<Bar> bars;
    for (std::size_t i = 0; i < points.size() && i < 15; ++i) {
      const auto& a = points[i];
      // Multiplying by 100.0 first keeps the division in floating point: 3 failures of 12 attempts
      // give 25, labelled "25.0% of 12". Zero attempts give a bar of 0 and the label "- of 0".
      bars.push_back({a.popId + " (" + Location(a) + ")", a.attempts ? 100.0 * a.failures / a.attempts : 0,
                      Percent(a.failures, a.attempts) + Format(" of %lld", a.attempts)});
    }
    page += HorizontalBars("access-point-chart", "Failure rate per access point", bars, 100);
    page += "<table id=\"access-point-table\"><tr><th>Access point</th><th>Location</th><th class=\"n\">Attempts</th>"
            "<th class=\"n\">Failed</th><th class=\"n\">Failure rate</th><th class=\"n\">Median connection</th></tr>";
    for (std::size_t i = 0; i < points.size() && i < 50; ++i) {
      const auto& a = points[i];
      page += "<tr><td>" + Html(a.popId) + "</td><td>" + Html(Location(a)) + "</td>" +
              Format("<td class=\"n\">%lld</td><td class=\"n\">%lld</td>", a.attempts, a.failures) + "<td class=\"n\">" +
              Percent(a.failures, a.attempts) + "</td><td class=\"n\">" + Seconds(a.medianConnectSeconds) +
              "</td></tr>";
    }
    page += "</table>";
    // The chart stops at 15 and the table at 50, so 63 access points give 15 bars, 50 rows and
    // "and 13 more". The test also keeps the unsigned subtraction from wrapping.
    if (points.size() > 50) page += Format("<p class=\"empty\">and %zu more</p>", points.size() - 50);
  }
  page += "</section>\n";

  // Mobile calls, by operator and APN.
  if (anyMobile) {
    page += "<section id=\"mobile-plans\"><h2>Mobile calls by operator and APN</h2>";
    if (plans.empty()) {
      page += "<p class=\"empty\">No mobile calls match the filter.</p>";
    } else {
      std::vector<Bar> bars;
      for (std::size_t i = 0; i < plans.size() && i < 15; ++i) {
        const auto& a = plans[i].figures;
        bars.push_back({plans[i].operatorName + ": " + plans[i].apn, a.attempts ? 100.0 * a.failures / a.attempts : 0,
                        Percent(a.failures, a.attempts) + Format(" of %lld", a.attempts)});
      }
      page += HorizontalBars("mobile-plan-chart", "Failure rate per operator and APN", bars, 100);
      page +=
          "<table id=\"mobile-plan-table\"><tr><th>Operator</th><th>MCCMNC</th><th>APN</th><th>Country</th>"
          "<th class=\"n\">Attempts</th><th class=\"n\">Failed</th><th class=\"n\">Failure rate</th>"
          "<th class=\"n\">Median connection</th></tr>";
      for (std::size_t i = 0; i < plans.size() && i < 100; ++i) {
        const auto& m = plans[i];
        const auto& a = m.figures;
        page += "<tr><td>" + Html(m.operatorName) + "</td><td>" + Html(m.mccmnc) + "</td><td>" + Html(m.apn) +
                "</td><td>" + Html(a.country) + "</td>" +
                Format("<td class=\"n\">%lld</td><td class=\"n\">%lld</td>", a.attempts, a.failures) +
                "<td class=\"n\">" + Percent(a.failures, a.attempts) + "</td><td class=\"n\">" +
                Seconds(a.medianConnectSeconds) + "</td></tr>";
      }
      page += "</table>";
      if (plans.size() > 100) page += Format("<p class=\"empty\">and %zu more</p>", plans.size() - 100);
    }
    page += "</section>\n";
  }

  // Failures by error code.
  page += "<section id=\"failures\"><h2>Failures by error code</h2>";
  if (failures.empty()) {
    page += "<p class=\"empty\">No failed attempts match the filter.</p>";
  } else {
    std::vector<Bar> bars;
    double max = 0;
    // Only the first 12 codes are drawn, and max is taken over just those, so the longest bar
    // fills the width whatever the order. The table below lists every code.
    for (std::size_t i = 0; i < failures.size() && i < 12; ++i) {
      const auto& f = failures[i];
      bars.push_back({Format("%lld ", f.errorCode) + ErrorName(f.errorCode), static_cast<double>(f.count),
                      Format("%lld", f.count)});
      max = std::max(max, static_cast<double>(f.count));
    }
    page += HorizontalBars("failure-chart", "Failures by error code", bars, max);
    page += "<table id=\"failure-table\"><tr><th class=\"n\">Code</th><th>Name</th><th class=\"n\">Failures</th>"
            "<th class=\"n\">Share</th></tr>";
    for (const auto& f : failures) {
      // The share is of all failures in the summary, mobile calls included, not of the codes in
      // the chart.
      page += Format("<tr><td class=\"n\">%lld</td><td>", f.errorCode) + Html(ErrorName(f.errorCode)) +
              Format("</td><td class=\"n\">%lld</td><td class=\"n\">", f.count) + Percent(f.count, failed) +
              "</td></tr>";
    }
    page += "</table>";
  }
  page += "</section>\n";

  // Connection times.
  page += "<section id=\"connect-times\"><h2>Connection time of the connected calls</h2>";
  std::vector<Bar> buckets;
  std::map<std::size_t, std::string> bucketTicks;
  long long connected = 0;
  // The last bucket is treated as open-ended and its upper bound is not read; the others show both
  // bounds, such as "10-20 s".
  for (std::size_t i = 0; i < histogram.size(); ++i) {
    const auto& b = histogram[i];
    const std::string label = i + 1 < histogram.size() ? Format("%lld-%lld s", b.fromSeconds, b.toSeconds)
                                                       : Format("%lld s and more", b.fromSeconds);
    const std::string calls = Format(b.count == 1 ? "%lld call" : "%lld calls", b.count);
    buckets.push_back({label, static_cast<double>(b.count), calls});
    bucketTicks[i] = i + 1 < histogram.size() ? Format("%lld", b.fromSeconds) : Format("%lld+", b.fromSeconds);
    connected += b.count;
  }
  // Decided by the sum of the counts, since buckets may be present and all zero.
  if (connected == 0) page += "<p class=\"empty\">No connected calls match the filter.</p>";
  else page += Columns("connect-time-chart", "Connection time distribution (seconds)", buckets, {}, bucketTicks);
  page += "</section>\n";

  // Attempts per hour over the last seven days of the records shown.
  page += "<section id=\"hours\"><h2>Attempts per hour, last 7 days</h2>";
  std::optional<long long> last;
  // Walks back from the end to the newest hour that can be parsed, which relies on the hours
  // coming in ascending order. The window therefore ends at the latest record shown, not at the
  // current time.
  for (auto it = hours.rbegin(); it != hours.rend() && !last; ++it) last = HourNumber(it->hour);
  if (!last) {
    page += "<p class=\"empty\">No attempts match the filter.</p>";
  } else {
    // The window includes both ends: if last is 1000, first is 833, which makes 168 hours.
    const long long first = *last - 7 * 24 + 1;
    std::vector<Bar> columns(7 * 24);
    std::vector<double> failedColumns(7 * 24, 0);
    std::map<std::size_t, std::string> ticks;
    // Every hour gets a column in advance, so hours without records keep their place on the axis
    // as gaps.
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const long long hour = first + static_cast<long long>(i);
      columns[i].label = HourText(hour, "%Y-%m-%d %H:00");
      columns[i].valueText = "0 attempts";
      // Hour numbers count from midnight UTC at the epoch, so multiples of 24 are midnights, and
      // each day in the window gets one date label.
      if (hour % 24 == 0) ticks[i] = HourText(hour, "%m-%d");
    }
    for (const auto& h : hours) {
      auto n = HourNumber(h.hour);
      // Keeps the index below within the 168 columns; hours that are older or cannot be parsed are
      // left out.
      if (!n || *n < first || *n > *last) continue;
      auto& c = columns[static_cast<std::size_t>(*n - first)];
      c.value = static_cast<double>(h.attempts);
      c.valueText = Format(h.attempts == 1 ? "%lld attempt" : "%lld attempts", h.attempts);
      failedColumns[static_cast<std::size_t>(*n - first)] = static_cast<double>(h.failures);
    }
    page += Columns("hour-chart", "Attempts per hour (failed in red)", columns, failedColumns, ticks);
    page += "<p class=\"empty\">" + Html(columns.front().label) + " to " + Html(columns.back().label) +
            " UTC, by the dial start; failed attempts in red.</p>";
  }
  page += "</section>\n";

  std::string reset = "<p><a href=\"/dashboard\">All records</a>";
  if (!filter.country.empty()) {
    // The link needs percent-encoding and the visible text needs HTML escaping. QueryText's output
    // holds no character that is special in HTML, so it can go into the attribute directly.
    reset += " &middot; <a href=\"/dashboard?country=" + QueryText(filter.country) + "\">" + Html(filter.country) +
             " only</a>";
  }
  page += reset + "</p>\n</body></html>\n";
  return page;
}

}  // namespace corvane
