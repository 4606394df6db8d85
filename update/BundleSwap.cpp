/*
 * Replaces the program folder's bundle files by renames that a journal makes reversible. Stage
 * gives a finished folder its READY list and renames it to the staging place. Swap turns that list
 * into old, new and drop entries, journals them, then moves files between the staging, program and
 * backup folders. Recover reads the journal and either undoes the entries or clears up after a
 * commit. What a swap has reached is known from the disk alone, so another process can carry on
 * from it. EnterDialerRun shows the lock order: the swap lock first, then the dialer lock.
 */
#include "update/BundleSwap.h"

#include <algorithm>
#include <sstream>

#include "platform/system/TextFiles.h"
#include "update/BundleManifest.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

constexpr const char kJournalHeader[] = "corvane-swap 1";
constexpr const char kJournalDone[] = "done";
constexpr const char kCityFile[] = "cecity.txt";

// Old takes two renames (program to backup, staging to program), New only the second, Drop only
// the first.
struct Entry {
  enum Kind { Old, New, Drop } kind;
  std::string name;
};

// A final line break adds no empty element: "a\nb\n" gives two lines, an empty text none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Looks at the entry itself and not at a link's target, so a dangling link counts as present; a
// status that cannot be read counts as absent.
bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

bool Rename(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) error = "cannot move " + from.string() + " to " + to.string() + ": " + ec.message();
  return !ec;
}

// Errors are dropped here; a folder that stays shows up when the next create or rename at its
// place fails.
void RemoveAll(const fs::path& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
}

}  // namespace

BundleSwap::BundleSwap(const DeviceRoot& root) : root_(root) {}

fs::path BundleSwap::ProgramDir() const { return root_.Map("\\Program Files\\Nomra"); }
fs::path BundleSwap::DownloadDir() const { return root_.Map("\\Program Files\\Nomra.download"); }
fs::path BundleSwap::StagingDir() const { return root_.Map("\\Program Files\\Nomra.update"); }
fs::path BundleSwap::BackupDir() const { return root_.Map("\\Program Files\\Nomra.backup"); }
fs::path BundleSwap::JournalPath() const { return root_.Map("\\Program Files\\Nomra.journal"); }

std::unique_ptr<FileLock> BundleSwap::LockSwaps() const {
  return FileLock::Acquire(root_.Root() / "phonebook-swap.lock", FileLock::Mode::Exclusive, true);
}

std::unique_ptr<FileLock> BundleSwap::TryExclusiveDialerLock() const {
  return FileLock::Acquire(root_.Root() / "dialer.lock", FileLock::Mode::Exclusive, false);
}

bool BundleSwap::Stage(const fs::path& dir, const std::string& version, const std::vector<std::string>& names,
                       std::string& error) const {
  std::string ready = "version " + version + "\n";
  for (const auto& n : names) ready += n + "\n";
  if (!WriteFileAtomically(dir / kReadyFile, ready)) {
    error = "cannot write " + (dir / kReadyFile).string();
    return false;
  }
  // A folder cannot be renamed onto one that holds files, so the earlier staged set has to go
  // first.
  RemoveAll(StagingDir());
  return Rename(dir, StagingDir(), error);
}

std::optional<std::string> BundleSwap::StagedVersion() const {
  std::string text;
  if (!ReadFileBytes(StagingDir() / kReadyFile, text)) return std::nullopt;
  const auto lines = Lines(text);
  if (lines.empty() || lines[0].rfind("version ", 0) != 0) return std::nullopt;
  // 8 is the length of "version ", so "version 2.1" gives "2.1".
  return lines[0].substr(8);
}

bool BundleSwap::Swap(std::string& error, const std::function<void(int step)>& afterStep) const {
  std::string ready;
  if (!ReadFileBytes(StagingDir() / kReadyFile, ready)) {
    error = "no staged phonebook";
    return false;
  }
  const auto lines = Lines(ready);
  const fs::path program = ProgramDir(), staging = StagingDir(), backup = BackupDir();
  std::vector<Entry> entries;
  bool shipsCity = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& name = lines[i];
    // Each listed file is looked for before anything is moved; a missing one leaves the program
    // folder untouched.
    if (!Exists(staging / name)) {
      error = "the staged phonebook lacks " + name;
      return false;
    }
    shipsCity = shipsCity || name == kCityFile;
    entries.push_back({Exists(program / name) ? Entry::Old : Entry::New, name});
  }
  if (!shipsCity && Exists(program / kCityFile)) entries.push_back({Entry::Drop, kCityFile});
  // The files of the set in place that the new one no longer lists go with
  // it; never a name a bundle may not hold (the agent's files, the quality
  // figures), so nothing else of the folder.
  std::string oldManifest, ignored;
  if (ReadFileBytes(program / BundleManifest::kFileName, oldManifest)) {
    if (auto old = BundleManifest::ParseTrusted(oldManifest, ignored)) {
      for (const BundleManifest::File& f : old->files) {
        const bool listed = std::find(lines.begin() + 1, lines.end(), f.name) != lines.end();
        // The city file was settled above; a second drop of it would fail, its file being in the
        // backup already.
        if (!listed && f.name != kCityFile && BundleManifest::IsPlainBundleName(f.name) && Exists(program / f.name))
          entries.push_back({Entry::Drop, f.name});
      }
    }
  }

  std::string journal = std::string(kJournalHeader) + "\n";
  // The journal holds the whole plan, such as "old cepbook.txt", and no progress; Recover tells
  // how far the swap came by which files exist where.
  for (const Entry& e : entries) journal += (e.kind == Entry::Old ? "old " : e.kind == Entry::New ? "new " : "drop ") + e.name + "\n";
  int step = 0;
  auto stepDone = [&] {
    if (afterStep) afterStep(++step);
  };
  // Recover takes a file in the backup as proof that its entry was begun, so leftovers must not
  // stay. For the same reason Recover has to run before Swap: the old files of an unfinished swap
  // would be deleted here.
  RemoveAll(backup);
  std::error_code ec;
  fs::create_directories(program, ec);
  // create_directory also returns false for a folder that exists already, so a backup that could
  // not be emptied stops the swap.
  if (!fs::create_directory(backup, ec) || ec) {
    error = "cannot create " + backup.string();
    return false;
  }
  if (!WriteFileAtomically(JournalPath(), journal)) {
    error = "cannot write " + JournalPath().string();
    RemoveAll(backup);
    return false;
  }
  stepDone();
  for (const Entry& e : entries) {
    bool ok = true;
    // The old file leaves before the staged one arrives; reversed, the rename would overwrite it
    // and nothing could be rolled back.
    if (e.kind != Entry::New) {
      ok = Rename(program / e.name, backup / e.name, error);
      if (ok) stepDone();
    }
    if (ok && e.kind != Entry::Drop) {
      ok = Rename(staging / e.name, program / e.name, error);
      if (ok) stepDone();
    }
    if (!ok) {
      // A separate string keeps the first error for the caller. If the rollback fails too, the
      // journal stays and the next Recover tries again.
      std::string ignored;
      Recover(ignored);
      return false;
    }
  }
  // The commit point: from here on the new set stays.
  if (!WriteFileAtomically(JournalPath(), std::string(kJournalDone) + "\n")) {
    error = "cannot write " + JournalPath().string();
    std::string ignored;
    Recover(ignored);
    return false;
  }
  stepDone();
  // The journal goes last: after a kill between these lines it still says "done", and Recover
  // repeats the removals.
  RemoveAll(backup);
  RemoveAll(staging);
  fs::remove(JournalPath(), ec);
  return true;
}

bool BundleSwap::Recover(std::string& error) const {
  const fs::path program = ProgramDir(), backup = BackupDir();
  std::string journal;
  if (!Exists(JournalPath())) {
    RemoveAll(backup);
    return true;
  }
  if (!ReadFileBytes(JournalPath(), journal)) {
    error = "cannot read " + JournalPath().string();
    return false;
  }
  const auto lines = Lines(journal);
  std::error_code ec;
  if (!lines.empty() && lines[0] == kJournalDone) {
    RemoveAll(backup);
    RemoveAll(StagingDir());
    fs::remove(JournalPath(), ec);
    return true;
  }
  // An unknown first line means no entry can be relied on, so files, backup and journal all stay
  // as they are.
  if (lines.empty() || lines[0] != kJournalHeader) {
    error = "the swap journal " + JournalPath().string() + " is damaged";
    return false;
  }
  // Roll back, the staged files going back to the staged set so that it is
  // put in place again (the update state keeps the validators of its
  // manifest: a set lost here would be answered "not modified" from then on).
  // Every step may be repeated after another kill: a name in the program
  // folder is the staged file while its old one waits in the backup, or
  // when it is a new name.
  const fs::path staging = StagingDir();
  const bool staged = Exists(staging);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const auto sp = line.find(' ');
    if (sp == std::string::npos) continue;
    const std::string kind = line.substr(0, sp), name = line.substr(sp + 1);
    // An empty name, a slash or a leading dot is passed over, which keeps ".." and other folders
    // out of the renames below.
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') continue;
    // For "old a": without backup/a the swap never reached it and program/a is still the old file.
    // With backup/a, a program/a is the staged file and goes back to staging before the old one
    // returns.
    const bool replaced = kind == "new" || (kind == "old" && Exists(backup / name));
    if (replaced && Exists(program / name)) {
      if (staged && !Exists(staging / name)) {
        if (!Rename(program / name, staging / name, error)) return false;
      } else {
        fs::remove(program / name, ec);
      }
    }
    if (kind != "new" && Exists(backup / name)) {
      if (!Rename(backup / name, program / name, error)) return false;
    }
  }
  // Only now have all entries been undone, so a name still absent from staging cannot come back.
  if (!StagedSetIsWhole()) RemoveAll(staging);
  RemoveAll(backup);
  fs::remove(JournalPath(), ec);
  // The last remove sets ec anew, so the result depends on the journal's removal and not on
  // earlier errors.
  return !ec;
}

// Tests that the names are present, not what the files contain.
bool BundleSwap::StagedSetIsWhole() const {
  std::string ready;
  if (!StagedVersion() || !ReadFileBytes(StagingDir() / kReadyFile, ready)) return false;
  const auto lines = Lines(ready);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (!Exists(StagingDir() / lines[i])) return false;
  }
  return true;
}

std::unique_ptr<FileLock> EnterDialerRun(const DeviceRoot& root, std::optional<std::string>& swappedVersion,
                                         std::string& note) {
  BundleSwap swap(root);
  // Held until the return, so nobody who takes the swap lock first can start a swap before this
  // run has its shared dialer lock.
  auto swapLock = swap.LockSwaps();
  std::unique_ptr<FileLock> dialer = swap.TryExclusiveDialerLock();
  if (dialer) {
    if (!swap.Recover(note)) {
      // The files may be mixed; the loaders will tell.
    } else if (auto version = swap.StagedVersion()) {
      if (swap.Swap(note)) swappedVersion = *version;
    }
    dialer->Downgrade();
  } else {
    // Another holder has the dialer lock, so the files in use are neither recovered nor swapped in
    // this start.
    dialer = FileLock::Acquire(root.Root() / "dialer.lock", FileLock::Mode::Shared, true);
  }
  return dialer;
}

}  // namespace corvane
