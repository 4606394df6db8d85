#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/LockedFile.h"

namespace corvane {

class Clock;

// The data file of undelivered records, shared by every agent of a device,
// and the files that keep each record in exactly one place while agents
// append and upload side by side (all beside the data file, mode 0600):
//
//   Thruput.dat          the records not yet delivered;
//   Thruput.dat.sending  the records of the upload in flight;
//   Thruput.dat.late.*   one record each, whose writer could not get the data
//                        file's lock in time; merged into the data file, in
//                        name order, by the next agent that holds the lock;
//   Thruput.dat.lock     held by the one agent that is uploading.
//
// The data file's lock is held only for local file work, never across the
// network: an upload moves the whole records to the in-flight file under the
// lock and sends that file after releasing it. Delivered records are deleted;
// on any failure they go back ahead of the records appended since. An
// in-flight file whose agent was killed is taken back by the next upload.
// Moves between the files are renames, so that a kill at any point loses no
// record. Where records in flight meet records appended since, they are
// joined in a new data file; only a kill between its rename and the removal
// of the in-flight file (microseconds) leaves records in two places.
class QualityDataFile {
 public:
  static constexpr std::uint32_t kLockWaitMs = 10000;

  // `clock` measures and paces the bounded waits for the data file's lock.
  QualityDataFile(std::filesystem::path dataFile, Clock& clock, std::uint32_t lockWaitMs = kLockWaitMs);

  const std::filesystem::path& DataPath() const { return data_; }
  std::filesystem::path SendingPath() const;
  std::filesystem::path LockPath() const;
  // The late records waiting to be merged, in merge order.
  std::vector<std::filesystem::path> LateRecordFiles() const;

  enum class AppendOutcome {
    Appended,  // in the data file
    SetAside,  // the lock stayed busy: in a late-record file
    Dropped,   // neither file could be written
  };
  // Appends one whole record (UTF-16LE bytes), after cutting back what a
  // killed writer left of a record and merging the late records.
  AppendOutcome Append(std::string_view recordBytes);

  // The records of one upload, out of the data file while they are sent.
  // Unless Delivered() is called, they go back when the batch ends.
  class Batch {
   public:
    Batch(Batch&& other) noexcept;
    Batch& operator=(Batch&&) = delete;
    ~Batch();
    // The whole records to send (UTF-16LE bytes).
    const std::string& Bytes() const { return bytes_; }
    // The servlet has them: they are deleted.
    void Delivered();
    // They go back ahead of the records appended since. When the lock stays
    // busy they stay in flight, for the next upload to take back.
    void PutBack();

   private:
    friend class QualityDataFile;
    Batch(QualityDataFile& owner, LockedFile uploadLock, std::string bytes);
    QualityDataFile* owner_;
    LockedFile uploadLock_;
    std::string bytes_;
    bool done_ = false;
  };

  enum class TakeOutcome {
    Taken,
    NoRecords,  // no data file, nothing in flight, no late record
    Busy,       // another agent's upload or the data file's lock outlasted the wait, or a file operation failed
  };
  // Moves every record (one left in flight by a killed agent first, then the
  // data file's, then the late ones) to the in-flight file; `batch` holds them.
  TakeOutcome TakeForUpload(std::optional<Batch>& batch);

 private:
  bool PutBackInFlight();
  void MergeLateRecords(LockedFile& data);
  // Replaces the data file with `content` through a locked temporary file
  // renamed over it; `held` then holds the new file's lock.
  bool ReplaceData(std::string_view content, std::optional<LockedFile>& held);
  AppendOutcome SetAside(std::string_view recordBytes);

  std::filesystem::path data_;
  Clock& clock_;
  std::uint32_t lockWaitMs_;
};

// Cuts back the start of a record that a killed writer left at the end of
// the locked data file; false when the file cannot be read or cut.
bool DropTornRecord(LockedFile& file);

}  // namespace corvane
