#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/DeviceRoot.h"
#include "platform/system/FileLock.h"

namespace corvane {

// The program folder's bundle files and their replacement, all or none.
//
// Beside "\Program Files\Nomra" live "Nomra.download" (a sync's work),
// "Nomra.update" (a staged, verified set with its "READY" list),
// "Nomra.backup" and "Nomra.journal" (a swap in progress). A swap replaces
// exactly the files the READY list names, removes the files that the
// manifest in place lists and the new set does not, and moves the derived
// city file away so that the next start derives it anew; every other file
// of the program folder (the agent's link and data files and the quality
// figures among them, which no manifest may name) stays. The
// journal, written before the first rename, lets Recover roll back a swap
// that was killed part way (the staged set staying for the next swap), or
// finish one that was committed.
//
// Locks (files of the device root): "dialer.lock" is held shared by every
// running dialer; "phonebook-swap.lock" is held exclusive by whoever swaps or
// recovers, for the length of that step only.
class BundleSwap {
 public:
  static constexpr const char* kReadyFile = "READY";

  explicit BundleSwap(const DeviceRoot& root);

  std::filesystem::path ProgramDir() const;
  std::filesystem::path DownloadDir() const;
  std::filesystem::path StagingDir() const;
  std::filesystem::path BackupDir() const;
  std::filesystem::path JournalPath() const;

  // The exclusive swap lock (waits).
  std::unique_ptr<FileLock> LockSwaps() const;
  // The dialer lock taken exclusive without waiting: nullptr while a dialer runs.
  std::unique_ptr<FileLock> TryExclusiveDialerLock() const;

  // Makes `dir` (holding the files `names` and the manifest) the staged set:
  // writes its READY list, then puts it in place of any staged set. Hold the
  // swap lock.
  bool Stage(const std::filesystem::path& dir, const std::string& version, const std::vector<std::string>& names,
             std::string& error) const;
  // The staged set's version, when a complete one waits.
  std::optional<std::string> StagedVersion() const;

  // Finishes or rolls back an interrupted swap; true when none is left. A
  // rollback puts the staged files back into the staged set, which then
  // waits, whole, to be put in place again (it is dropped only when it cannot
  // be made whole). Hold the swap lock.
  bool Recover(std::string& error) const;
  // Puts the staged set in place. Hold the swap lock and the exclusive dialer
  // lock. `afterStep` (for tests) runs after each rename and journal write.
  bool Swap(std::string& error, const std::function<void(int step)>& afterStep = {}) const;

 private:
  // Whether the staged set holds every file its READY list names.
  bool StagedSetIsWhole() const;

  DeviceRoot root_;
};

// What a dialer does first: under the swap lock, recover an interrupted swap
// and, when no other dialer runs, put a staged set in place; then hold the
// dialer lock (shared) for the run. `swappedVersion` receives the version put
// in place, if any; `note` a reason when something could not be done.
std::unique_ptr<FileLock> EnterDialerRun(const DeviceRoot& root, std::optional<std::string>& swappedVersion,
                                         std::string& note);

}  // namespace corvane
