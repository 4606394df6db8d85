#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane {

class DeviceRoot;
class PopRecord;

// How well one access point has worked for everybody, as the provider's
// collector counts it over a recent window.
struct PopQuality {
  std::uint32_t attempts = 0;
  double successPercent = 0;                   // 0 to 100
  std::optional<double> medianConnectSeconds;  // none when nothing connected
};

// The provider's quality figures, "\Program Files\Nomra\quality.txt"
// (format in docs/EMULATOR.md, "Quality figures"). They are unsigned and
// can only change the order in which fallback access points are tried,
// never which numbers exist or what is dialled.
//
// The file is UTF-8 text; its first line is "#quality 1"; every other line
// is POPID,ATTEMPTS,SUCCESS_PERCENT,MEDIAN_CONNECT_SECONDS (blank lines and
// lines starting with "#" are skipped). A malformed line is ignored; a
// missing file, a wrong first line or a file over kMaxFileBytes gives no
// figures at all. The first line of a POPID counts.
class QualityFigures {
 public:
  static constexpr const char* kPath = "\\Program Files\\Nomra\\quality.txt";
  static constexpr std::string_view kHeader = "#quality 1";
  // Fewer attempts than this say nothing about an access point: it is not
  // ranked.
  static constexpr std::uint32_t kMinAttemptsToRank = 5;
  static constexpr std::size_t kMaxFileBytes = 16u << 20;

  // No figures.
  QualityFigures() = default;
  static QualityFigures Parse(std::string_view text);
  static QualityFigures Load(const DeviceRoot& root);

  // False when there was no usable file.
  bool Present() const { return present_; }
  std::size_t Count() const { return byPop_.size(); }
  // The figures of an access point (POP compared exactly), or nullptr.
  const PopQuality* Find(std::string_view popId) const;

  // `pops` reordered: those with at least kMinAttemptsToRank attempts first,
  // by success rate (higher first), then by median connection time (shorter
  // first, none last); then the others, in the order given. Equal figures
  // keep the order given.
  std::vector<const PopRecord*> Rank(const std::vector<const PopRecord*>& pops) const;

 private:
  bool present_ = false;
  std::unordered_map<std::string, PopQuality> byPop_;
};

// The line an access point's row shows of its figures, as "87.5% of 40
// calls connected, in 12 s (median)"; without connected calls the median
// part is left out.
std::string QualityFiguresText(const PopQuality& quality);

}  // namespace corvane
