#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "collector/RecordStore.h"
#include "mobile/MobileProviders.h"
#include "platform/system/Clock.h"

namespace corvane {

// The quality figures published beside the phonebook bundle: "quality.txt" in
// the folder --phonebook serves, never named in the signed manifest.
//
//   #quality 1
//   POPID,ATTEMPTS,SUCCESS_PERCENT,MEDIAN_CONNECT_SECONDS
//   ...
//
// One line per access point with attempts in the window, ordered by POPID
// (bytewise, so unchanged figures give the same bytes and the same ETag);
// ATTEMPTS an integer, SUCCESS_PERCENT the share of attempts with error code
// 0 with one digit after the point, MEDIAN_CONNECT_SECONDS the median
// connection time of the connected calls rounded to a whole second, empty
// without one. Lines end in "\r\n". An access point whose POPID is empty or
// holds a comma, CR or LF is left out.
//
// Only the access points that the folder's phonebook (kPhonebookName, read
// afresh for each write) lists are published, and the mobile plans (their
// ids "MCCMNC:APN", MobilePlanId) of each operator that the distribution's
// database of mobile operators (`mobileDatabase`) or the folder's bundle
// file of them (MobileProviders::kBundleFileName) lists, both read afresh
// for each write too: an upload that names others cannot grow the file.
// Without a readable phonebook nothing is written; a missing database or
// bundle file lists no plans, and so does one that cannot be read
// (MobileNotice says why).
//
// No client address weighs more than a tenth of an access point's attempts
// in the window (kMaxClientShare): past that, its calls count for less, so
// that one client's uploads cannot choose a figure. With fewer than ten
// addresses no address weighs more than another's. A record without an
// address counts as a client of its own. The published attempts are the
// weighted ones, rounded; the success share and the median are weighted.
//
// The window is the last `days` UTC dates of dial start, today's included.
// The file is written atomically (a dot-name, which the folder never serves,
// renamed into place) and at most once a day: when missing, when its
// modification time is a day or more old (or ahead of the clock), else a day
// after the last write.
class QualityFiguresFile {
 public:
  static constexpr const char* kFileName = "quality.txt";
  static constexpr const char* kPhonebookName = "cepbook.txt";
  static constexpr int kDefaultDays = 30;
  static constexpr int kMaxDays = 3660;
  static constexpr std::int64_t kRefreshSeconds = 86400;
  // After a failed write.
  static constexpr std::int64_t kRetrySeconds = 3600;

  static constexpr double kMaxClientShare = 0.1;

  QualityFiguresFile(const RecordStore& store, std::filesystem::path dir, int days, Clock& clock,
                     std::filesystem::path mobileDatabase = MobileProviders::kDatabasePath);

  // One line's figures.
  struct Figures {
    std::string popId;
    double attempts = 0;
    double succeeded = 0;
    std::optional<double> medianConnectSeconds;
  };
  static std::string Text(std::vector<Figures> figures);
  // Each access point's figures from the store's groups, each client's
  // calls weighed as above.
  static std::vector<Figures> Weigh(const std::vector<ClientCallFigures>& calls);
  // The window's filter for the clock's present date.
  QualityFilter Window();
  std::filesystem::path Path() const { return dir_ / kFileName; }

  enum class Outcome { kNotDue, kWritten, kFailed };
  // Writes the file when due; `error` says why a write failed.
  Outcome RefreshIfDue(std::string& error);
  // After a write: why the database or the bundle file of mobile operators
  // that exists gave no plans; empty when both were read (or are missing).
  const std::string& MobileNotice() const { return mobileNotice_; }

 private:
  bool Due(std::int64_t now) const;

  const RecordStore& store_;
  std::filesystem::path dir_;
  int days_;
  Clock& clock_;
  std::filesystem::path mobileDatabase_;
  std::string mobileNotice_;
  std::optional<std::int64_t> written_;  // Unix seconds of the last write by this process
  std::int64_t retryAt_ = 0;
};

}  // namespace corvane
