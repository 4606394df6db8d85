/*
 * Brings the phonebook on the device up to date from a list of base addresses. Run settles what an
 * earlier swap left, then tries the addresses in order until one Attempt succeeds. Attempt fetches
 * the manifest, gathers its files in the download folder, loads them with the dialer's own loaders
 * and hands the folder to BundleSwap. FetchQualityFigures afterwards refreshes one file that lies
 * outside that set. Validators, the version in place and the time of the last check are kept in
 * state_, which Run saves after a success.
 */
#include "update/PhonebookSync.h"

#include <filesystem>

#include "mobile/MobileProviders.h"
#include "phonebook/Phonebook.h"
#include "platform/system/TextFiles.h"
#include "platform/system/TextFormat.h"
#include "update/BundleManifest.h"
#include "update/BundleSigning.h"
#include "update/BundleSwap.h"
#include "update/HttpUrl.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// The manifest is held in memory, so its size is bounded before anything in it has been checked.
constexpr std::uint64_t kMaxManifestBytes = 1024 * 1024;

// The address as shown: the host the request goes to, without user
// information.
std::string Shown(const std::string& url) {
  if (auto parsed = ParseHttpUrl(url)) return parsed->shown;
  // Not an address the client takes: at least no user information.
  const auto scheme = url.find("://");
  const auto start = scheme == std::string::npos ? 0 : scheme + 3;
  const auto at = url.rfind('@');
  if (at == std::string::npos || at < start) return url;
  return url.substr(0, start) + "…" + url.substr(at);
}

bool HasCredentials(const PhonebookSyncOptions& options) {
  return !options.user.empty() || !options.password.empty();
}

// Whether the credentials may go with a request for `url`: over HTTPS, or
// over plain HTTP to this machine only.
bool CredentialsMayGo(const std::string& url) {
  const auto parsed = ParseHttpUrl(url);
  return parsed && (parsed->scheme == "https" || parsed->IsLoopback());
}

// The credentials on a request that CredentialsMayGo allows; over plain HTTP
// never through a proxy, which would read them (and reach its own loopback,
// not this machine's).
void AddCredentials(HttpRequest& request, const PhonebookSyncOptions& options) {
  if (!HasCredentials(options) || !CredentialsMayGo(request.url)) return;
  request.user = options.user;
  request.password = options.password;
  // The parse cannot fail here: CredentialsMayGo has just accepted the same URL.
  request.noProxy = ParseHttpUrl(request.url)->scheme == "http";
}

// The size is compared first, which spares reading and hashing a file that cannot match. A missing
// or unreadable file counts as different.
bool SameFile(const fs::path& file, const BundleManifest::File& f) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) != f.size || ec) return false;
  std::string bytes;
  return ReadFileBytes(file, bytes) && Sha256Hex(bytes) == f.sha256;
}

}  // namespace

PhonebookSync::PhonebookSync(const DeviceRoot& root, HttpClient& http, PhonebookUpdateState& state, Clock& clock,
                             DiagnosticSink& diagnostics)
    : root_(root), http_(http), state_(state), clock_(clock), diagnostics_(diagnostics) {}

// Counts 10,000,000 units to the second and drops the rest: kEpoch + 25,000,000 gives 2. Times up
// to kEpoch give 0, which PhonebookUpdateDue takes as no check so far.
std::int64_t PhonebookSync::UnixSeconds(FileTime t) {
  constexpr FileTime kEpoch = 116444736000000000ull;
  return t <= kEpoch ? 0 : static_cast<std::int64_t>((t - kEpoch) / 10000000ull);
}

std::string PhonebookSync::NormalizeUrl(const std::string& url) {
  std::string u = url;
  while (!u.empty() && (u.back() == ' ' || u.back() == '\t')) u.pop_back();
  while (!u.empty() && (u.front() == ' ' || u.front() == '\t')) u.erase(0, 1);
  const auto scheme = u.find("://");
  if (scheme == std::string::npos) {
    u = "https://" + u;
  } else {
    std::string s = u.substr(0, scheme);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s != "http" && s != "https") return {};
    u = s + u.substr(scheme);
  }
  while (!u.empty() && u.back() == '/') u.pop_back();
  if (!ParseHttpUrl(u)) return {};
  return u;
}

bool PhonebookSync::IsLoopbackUrl(const std::string& url) {
  const auto parsed = ParseHttpUrl(url);
  return parsed && parsed->IsLoopback();
}

// A frequency below 1 counts as one day. With 7 days a check is due from 604800 seconds on, not at
// 604799. A last check that lies in the future, after the clock was set back, makes one due at
// once.
bool PhonebookUpdateDue(bool autoUpdate, int frequencyDays, std::int64_t lastCheck, std::int64_t now) {
  if (!autoUpdate) return false;
  const std::int64_t days = frequencyDays < 1 ? 1 : frequencyDays;
  return lastCheck <= 0 || now < lastCheck || now - lastCheck >= days * 86400;
}

// Returns false so that callers can end with "return Fail(...)". It overwrites the reason, which
// is why Run collects the reasons of the addresses itself.
bool PhonebookSync::Fail(PhonebookSyncResult& result, std::string reason) {
  result.reason = std::move(reason);
  diagnostics_.Line("phonebook update: " + result.reason);
  return false;
}

PhonebookSyncResult PhonebookSync::Run(const PhonebookSyncOptions& options) {
  PhonebookSyncResult result;
  BundleSwap swap(root_);
  // One sync at a time works in the download folder.
  auto syncLock = FileLock::Acquire(root_.Root() / "phonebook-sync.lock", FileLock::Mode::Exclusive, false);
  if (!syncLock) {
    Fail(result, "another phonebook sync is running on this device");
    return result;
  }
  {
    // The lock ends with this block, before any request, so a slow server does not hold up a
    // dialer that is starting.
    auto lock = swap.LockSwaps();
    std::string error;
    // Recover must come before Swap, which empties the backup folder that a rollback needs.
    if (!swap.Recover(error)) {
      Fail(result, error);
      return result;
    }
    // A set staged while a dialer ran goes in now if none runs.
    if (auto staged = swap.StagedVersion()) {
      if (auto dialer = swap.TryExclusiveDialerLock()) {
        // A failure here does not end the run; the addresses below are still tried.
        if (swap.Swap(error)) {
          state_.lastVersion = *staged;
          state_.Save();
          diagnostics_.Line("phonebook update: version " + *staged + " put in place");
        }
      }
    }
  }
  if (options.urls.empty()) {
    Fail(result, "the profile names no phonebook address (PhonebookURL1)");
    return result;
  }
  std::string reasons;
  for (const std::string& url : options.urls) {
    const std::string base = NormalizeUrl(url);
    if (base.empty()) {
      Fail(result, "not an http or https address: " + Shown(url));
      reasons += (reasons.empty() ? "" : "; ") + result.reason;
      continue;
    }
    // Read before Attempt, which on success may set manifestUrl to this base and would hide a
    // change of address.
    const bool sameAddress = state_.manifestUrl == base;
    if (Attempt(base, options, result)) {
      // Its failure leaves only a note: the phonebook itself has succeeded, and ok is set
      // regardless.
      FetchQualityFigures(base, sameAddress, options, result);
      result.ok = true;
      result.url = Shown(base);
      // Moved only after a success, so an automatic update stays due when all addresses failed.
      state_.lastCheck = UnixSeconds(clock_.Now());
      state_.Save();
      return result;
    }
    reasons += (reasons.empty() ? "" : "; ") + result.reason;
  }
  result.reason = reasons;
  return result;
}

void PhonebookSync::FetchQualityFigures(const std::string& base, bool sameAddress, const PhonebookSyncOptions& options,
                                        PhonebookSyncResult& result) {
  const fs::path installed = BundleSwap(root_).ProgramDir() / BundleManifest::kQualityFiguresName;
  HttpRequest request;
  request.url = base + "/" + BundleManifest::kQualityFiguresName;
  AddCredentials(request, options);
  request.maxBytes = kMaxQualityFiguresBytes;
  request.connectTimeoutSeconds = options.connectTimeoutSeconds;
  request.transferTimeoutSeconds = options.transferTimeoutSeconds;
  request.caFile = options.caFile;
  std::error_code ec;
  // The ETag is sent only to the address it came from and only while the file exists; otherwise a
  // 304 could leave the device without figures.
  if (!options.force && sameAddress && !state_.qualityEtag.empty() && fs::is_regular_file(installed, ec))
    request.ifNoneMatch = state_.qualityEtag;
  ++result.requests;
  const HttpResponse r = http_.Get(request);
  // Returns nothing, so "return keep(...)" leaves the function with the installed file untouched
  // and the reason noted.
  auto keep = [&](std::string why) {
    result.figuresNote = std::move(why);
    diagnostics_.Line("phonebook update: quality figures kept as they were: " + result.figuresNote);
  };
  if (!r.complete) return keep(r.error);
  // A 304 that was not asked for falls through to the next line and is noted as a failure.
  if (r.status == 304 && !request.ifNoneMatch.empty()) return;
  if (r.status != 200) return keep(Format("HTTP %ld for %s", r.status, BundleManifest::kQualityFiguresName));
  constexpr std::string_view kHeader = "#quality 1";
  const std::string_view body = r.body;
  // The header must be the whole first line: "#quality 1" alone or before a line break passes,
  // "#quality 12" does not.
  if (!body.starts_with(kHeader) ||
      (body.size() > kHeader.size() && body[kHeader.size()] != '\r' && body[kHeader.size()] != '\n'))
    return keep(std::string(BundleManifest::kQualityFiguresName) + " does not start with \"#quality 1\"");
  std::string current;
  // Equal content is not written again, though its ETag is still taken over below.
  if (!(ReadFileBytes(installed, current) && current == r.body)) {
    if (!WriteFileAtomically(installed, r.body, 0644)) return keep("cannot write " + installed.string());
    result.figuresInstalled = true;
  }
  // Reached only when the body received is the one installed, so the ETag never runs ahead of the
  // file.
  state_.qualityEtag = r.etag;
}

bool PhonebookSync::Attempt(const std::string& base, const PhonebookSyncOptions& options,
                            PhonebookSyncResult& result) {
  const std::string shown = Shown(base);
  // AddCredentials would just leave the credentials out; stopping here gives the operator the
  // reason instead of a refusal by the server.
  if (HasCredentials(options) && !CredentialsMayGo(base + "/" + BundleManifest::kFileName))
    return Fail(result, shown + ": the phonebook credentials are never sent over plain HTTP; use https://");

  BundleSwap swap(root_);
  const fs::path program = swap.ProgramDir();
  // The manifest of the set on the device: the staged one, else the one in place.
  std::string current;
  bool inPlace = false;
  // A staged manifest counts only beside a readable READY list; otherwise the text already read is
  // cleared and the program folder's manifest is taken.
  if (!ReadFileBytes(swap.StagingDir() / BundleManifest::kFileName, current) ||
      !swap.StagedVersion().has_value()) {
    current.clear();
    inPlace = ReadFileBytes(program / BundleManifest::kFileName, current);
    if (!inPlace) current.clear();
  }
  std::string ignored;
  const std::optional<BundleManifest> onDevice =
      current.empty() ? std::nullopt : BundleManifest::ParseTrusted(current, ignored);
  // The version in place is that of the manifest there, also when the swap
  // that put it there ended before it could say so.
  auto unchanged = [&] {
    // A staged set is not yet in place, so its version must not be recorded as such.
    if (inPlace && onDevice) state_.lastVersion = onDevice->version;
    result.unchanged = true;
    return true;
  };

  HttpRequest request;
  request.url = base + "/" + BundleManifest::kFileName;
  AddCredentials(request, options);
  request.maxBytes = kMaxManifestBytes;
  request.connectTimeoutSeconds = options.connectTimeoutSeconds;
  request.transferTimeoutSeconds = options.transferTimeoutSeconds;
  request.caFile = options.caFile;
  // "Not modified" is of use only with a manifest at hand, and validators mean something only to
  // the address that issued them.
  const bool conditional = !options.force && !current.empty() && state_.manifestUrl == base;
  if (conditional) {
    request.ifNoneMatch = state_.manifestEtag;
    request.ifModifiedSince = state_.manifestLastModified;
  }
  ++result.requests;
  HttpResponse manifestResponse = http_.Get(request);
  if (!manifestResponse.complete) return Fail(result, shown + ": " + manifestResponse.error);
  if (manifestResponse.status == 304 && conditional) return unchanged();
  if (manifestResponse.status != 200)
    return Fail(result, Format("%s: HTTP %ld for %s", shown.c_str(), manifestResponse.status,
                               BundleManifest::kFileName));
  std::string error;
  auto manifest = BundleManifest::Parse(manifestResponse.body, state_.providerKey, error);
  if (!manifest) return Fail(result, shown + ": " + error);
  result.version = manifest->version;
  // Called only for an identical manifest or after Stage has succeeded. Kept any earlier, they
  // would let the server answer 304 after a failed download, and the missing files would not be
  // fetched.
  auto keepValidators = [&] {
    state_.manifestUrl = base;
    state_.manifestEtag = manifestResponse.etag;
    state_.manifestLastModified = manifestResponse.lastModified;
  };
  // Catches an unchanged set even from a server that sends no validators or ignores them.
  if (!options.force && manifestResponse.body == current) {
    keepValidators();
    return unchanged();
  }
  // A set published earlier never replaces a later one (a stale mirror, a
  // replayed manifest), unless the operator forces it.
  if (!options.force && onDevice) {
    const auto describe = [](const BundleManifest& m) {
      return m.sequence == 0
                 ? "version " + m.version + ", no sequence"
                 : Format("version %s, sequence %llu", m.version.c_str(), static_cast<unsigned long long>(m.sequence));
    };
    // With sequence 5 on the device, 4 and 0 are refused here, 5 with other content is refused
    // below, and 6 passes. When both are 0 there is no order to go by, and the new set is taken.
    if (manifest->sequence < onDevice->sequence)
      return Fail(result, shown + ": the published phonebook (" + describe(*manifest) +
                              ") is older than the one on the device (" + describe(*onDevice) +
                              "); sync --force takes it");
    if (manifest->sequence == onDevice->sequence && manifest->sequence != 0)
      return Fail(result, shown + ": the published phonebook (" + describe(*manifest) +
                              ") has the sequence of the one on the device (" + describe(*onDevice) +
                              ") but other content; sync --force takes it");
  }

  const fs::path work = swap.DownloadDir();
  std::error_code ec;
  // Clears what an interrupted download left; the sync lock held by Run keeps other syncs out of
  // this folder.
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  if (ec) return Fail(result, "cannot create " + work.string());
  // For failures up to Stage. Once Stage has renamed the folder there is nothing left here to
  // remove, and plain Fail is used.
  auto failClean = [&](std::string reason) {
    fs::remove_all(work, ec);
    return Fail(result, std::move(reason));
  };
  std::vector<std::string> names;
  for (const BundleManifest::File& f : manifest->files) {
    names.push_back(f.name);
    // An unchanged file is copied rather than fetched, and not moved, so the program folder stays
    // complete until the swap. With force each file is downloaded.
    if (!options.force && SameFile(program / f.name, f)) {
      fs::copy_file(program / f.name, work / f.name, ec);
      if (ec) return failClean("cannot copy " + (program / f.name).string());
      continue;
    }
    // Takes over the timeouts and the CA file. Credentials are cleared and decided anew because
    // AddCredentials only ever sets them; the validators belong to the manifest and would be wrong
    // for another file.
    HttpRequest get = request;
    get.url = base + "/" + f.name;
    get.user.clear();
    get.password.clear();
    AddCredentials(get, options);
    get.ifNoneMatch.clear();
    get.ifModifiedSince.clear();
    get.bodyFile = work / f.name;
    // Ends a body that runs past the manifest's size. For a size of 0, which sets no limit, the
    // SameFile check below decides alone, as it does for short or altered files.
    get.maxBytes = f.size;
    if (options.progress) {
      const std::string name = f.name;
      const std::uint64_t size = f.size;
      // Reports the manifest's size as the total, since the server's own figure may be unknown.
      get.progress = [&options, name, size](std::uint64_t received, std::uint64_t) {
        options.progress(name, received, size);
      };
    }
    ++result.requests;
    HttpResponse r = http_.Get(get);
    if (!r.complete) return failClean(shown + ": " + f.name + ": " + r.error);
    if (r.status != 200) return failClean(Format("%s: HTTP %ld for %s", shown.c_str(), r.status, f.name.c_str()));
    if (!SameFile(work / f.name, f))
      return failClean(shown + ": " + f.name + " does not match the manifest's size and SHA-256");
  }

  // The dialer's own loaders must take the new set as it will stand.
  auto fileOf = [&](const char* name) { return manifest->Find(name) ? work / name : program / name; };
  Phonebook check;
  if (check.LoadRegionList(fileOf("ceregion.txt")) != 0)
    return failClean("the new phonebook has no region file the dialer can load (ceregion.txt)");
  // A file that loads but yields no access point is refused as well, as the dialer would have
  // nothing to dial.
  if (check.ReadPopFile(fileOf("cepbook.txt")) != 0 || check.Pops().empty())
    return failClean("the dialer cannot load the new phonebook (cepbook.txt: a #VER line and at least one access point)");
  if (check.LoadCountryList(fileOf("cecountry.txt"), "") != 0)
    return failClean("the new phonebook has no country file the dialer can load (cecountry.txt)");
  // This file is optional; it is tested only when the new manifest lists it.
  if (manifest->Find(MobileProviders::kBundleFileName)) {
    std::string reason;
    if (!MobileProviders::Load(work / MobileProviders::kBundleFileName, reason))
      return failClean("the dialer cannot read the new mobile operators (" + reason + ")");
  }

  // Stored byte for byte as received, because later runs compare a fetched manifest with this
  // text.
  if (!WriteFileAtomically(work / BundleManifest::kFileName, manifestResponse.body))
    return failClean("cannot write " + (work / BundleManifest::kFileName).string());
  // Added to the READY list so that the swap moves the manifest together with the files it
  // describes, and a rollback takes it back with them.
  names.push_back(BundleManifest::kFileName);
  {
    // Taken only now that downloads and checks are over, so the lock covers no more than the
    // renames.
    auto lock = swap.LockSwaps();
    if (!swap.Stage(work, manifest->version, names, error)) return failClean(error);
    keepValidators();
    if (auto dialer = swap.TryExclusiveDialerLock()) {
      // A failed swap rolls back and normally leaves the set staged, so a later run or dialer
      // start can try again.
      if (!swap.Swap(error)) return Fail(result, error);
      result.swapped = true;
      state_.lastVersion = manifest->version;
      diagnostics_.Line("phonebook update: version " + manifest->version + " put in place");
    } else {
      // Still a success for the caller. lastVersion stays as it was, since the running dialer goes
      // on with the old set.
      result.staged = true;
      diagnostics_.Line("phonebook update: version " + manifest->version +
                        " staged; the next start of the dialer puts it in place");
    }
  }
  return true;
}

}  // namespace corvane
