#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/system/Clock.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/DiagnosticSink.h"
#include "settings/PhonebookUpdateState.h"
#include "update/HttpClient.h"

namespace corvane {

struct PhonebookSyncOptions {
  // The profile's "PhonebookURL%d", tried in order: each the address of the
  // published folder ("bundle.manifest" and the files are fetched below it);
  // one without a scheme is taken as https://.
  std::vector<std::string> urls;
  // Sent with every request; never over plain HTTP except to a loopback
  // address (the host as the HTTP client reads the URL), and then never
  // through a proxy.
  std::string user;
  std::string password;
  // Fetches the manifest unconditionally and every file anew, and takes a
  // validly signed manifest whatever its sequence.
  bool force = false;
  long connectTimeoutSeconds = 30;
  long transferTimeoutSeconds = 300;
  std::string caFile;
  // A file's download progress.
  std::function<void(const std::string& name, std::uint64_t received, std::uint64_t total)> progress;
};

struct PhonebookSyncResult {
  bool ok = false;
  bool unchanged = false;  // the provider's bundle is the one on the device
  bool staged = false;     // a new set waits for the next start of the dialer
  bool swapped = false;    // a new set is in place
  std::string version;     // of the set staged or put in place
  std::string url;         // the address that answered
  std::string reason;      // why not, when !ok
  int requests = 0;
  bool figuresInstalled = false;  // a new quality.txt is in the program folder
  std::string figuresNote;        // why the quality figures stayed as they were, when they did not come
};

// One check of the provider's phonebook: a conditional request for the
// manifest, its signature checked with the device's provider key, the
// changed files fetched into the download folder and checked (size, hash,
// the dialer's own loaders), then staged, and put in place unless a dialer
// runs (BundleSwap). A manifest published before the one on the device (a
// lower sequence, or none when the device's has one) is refused, and so is
// one with the device's sequence but other content. On any failure the program folder stays as it was. A
// success, an unchanged bundle included, sets the last check time; a set
// put in place sets the last update's version.
//
// After a successful check of the manifest, the quality figures published
// beside it ("quality.txt", outside the signed manifest) are fetched from the
// same folder with one more conditional request (If-None-Match with the ETag
// kept from the last one installed, while the manifest comes from the same
// address) and, when they start with the line "#quality 1" and are at most
// kMaxQualityFiguresBytes, put in place as "\Program Files\Nomra\quality.txt"
// atomically. They order fallback access points only, so they need no
// signature; a missing (404), failing or malformed file keeps the one in
// place, never fails the sync and never touches the bundle. An unchanged
// phonebook thus costs two conditional requests.
class PhonebookSync {
 public:
  static constexpr std::uint64_t kMaxQualityFiguresBytes = 4ull * 1024 * 1024;

  PhonebookSync(const DeviceRoot& root, HttpClient& http, PhonebookUpdateState& state, Clock& clock,
                DiagnosticSink& diagnostics);
  PhonebookSyncResult Run(const PhonebookSyncOptions& options);

  // The folder address with its scheme ("https://" added when missing) and
  // without a trailing "/"; empty for a scheme other than http and https.
  static std::string NormalizeUrl(const std::string& url);
  // Whether the URL's host, as the HTTP client reads it, is 127.0.0.0/8, ::1
  // or localhost.
  static bool IsLoopbackUrl(const std::string& url);
  // Unix seconds of a clock's time.
  static std::int64_t UnixSeconds(FileTime t);

 private:
  bool Attempt(const std::string& base, const PhonebookSyncOptions& options, PhonebookSyncResult& result);
  bool Fail(PhonebookSyncResult& result, std::string reason);
  void FetchQualityFigures(const std::string& base, bool sameAddress, const PhonebookSyncOptions& options,
                           PhonebookSyncResult& result);

  DeviceRoot root_;
  HttpClient& http_;
  PhonebookUpdateState& state_;
  Clock& clock_;
  DiagnosticSink& diagnostics_;
};

// Whether the dialer should start a sync after a connected call: the user's
// AutoUpdatePhonebook is on and `frequencyDays` days (at least one) have
// passed since `lastCheck` (Unix seconds, 0 never).
bool PhonebookUpdateDue(bool autoUpdate, int frequencyDays, std::int64_t lastCheck, std::int64_t now);

}  // namespace corvane
