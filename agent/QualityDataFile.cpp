#include "agent/QualityDataFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "agent/QualityRecord.h"
#include "platform/system/Clock.h"
#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

constexpr const char* kSendingSuffix = ".sending";
constexpr const char* kLockSuffix = ".lock";
constexpr const char* kLateInfix = ".late.";
constexpr const char* kTemporaryInfix = ".tmp.";

std::optional<std::string> ReadBytes(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string all;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    all.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return all;
}

std::string WholeRecords(std::string bytes) {
  bytes.resize(WholeRecordBytes(bytes));
  return bytes;
}

// A new file beside `base`, named base + infix + six random characters,
// open for writing; -1 on failure.
int CreateTemporary(const std::filesystem::path& base, const char* infix, std::filesystem::path& path) {
  std::string pattern = base.string() + infix + "XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) path = pattern;
  return fd;
}

bool WriteAndSync(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return ::fsync(fd) == 0;
}

}  // namespace

bool DropTornRecord(LockedFile& file) {
  static constexpr std::string_view kRecordEnd("\r\0\n\0", 4);
  std::optional<long long> size = file.Size();
  if (!size) return false;
  if (*size == 0) return true;
  std::string tail(kRecordEnd.size(), '\0');
  const auto tailAt = static_cast<off_t>(*size) - static_cast<off_t>(tail.size());
  if (tailAt >= 0 && ::pread(file.Descriptor(), tail.data(), tail.size(), tailAt) ==
                         static_cast<ssize_t>(tail.size()) && tail == kRecordEnd)
    return true;
  std::optional<std::string> content = file.ReadAll();
  if (!content) return false;
  return ::ftruncate(file.Descriptor(), static_cast<off_t>(WholeRecordBytes(*content))) == 0;
}

QualityDataFile::QualityDataFile(std::filesystem::path dataFile, Clock& clock, std::uint32_t lockWaitMs)
    : data_(std::move(dataFile)), clock_(clock), lockWaitMs_(lockWaitMs) {}

std::filesystem::path QualityDataFile::SendingPath() const { return data_.string() + kSendingSuffix; }

std::filesystem::path QualityDataFile::LockPath() const { return data_.string() + kLockSuffix; }

std::vector<std::filesystem::path> QualityDataFile::LateRecordFiles() const {
  std::vector<std::filesystem::path> late;
  const std::string prefix = data_.filename().string() + kLateInfix;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(data_.parent_path(), error)) {
    if (entry.path().filename().string().starts_with(prefix)) late.push_back(entry.path());
  }
  std::sort(late.begin(), late.end());
  return late;
}

QualityDataFile::AppendOutcome QualityDataFile::SetAside(std::string_view recordBytes) {
  std::filesystem::path temporary;
  const int fd = CreateTemporary(data_, kTemporaryInfix, temporary);
  if (fd < 0) return AppendOutcome::Dropped;
  const bool written = WriteAndSync(fd, recordBytes);
  ::close(fd);
  // The name sorts by the time of writing; the random tail of the temporary
  // name keeps two agents of the same instant apart.
  const std::string name = data_.string() + kLateInfix +
                           Format("%020llu", static_cast<unsigned long long>(clock_.Now())) + "." +
                           temporary.string().substr(temporary.string().size() - 6);
  if (!written || ::rename(temporary.c_str(), name.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return AppendOutcome::Dropped;
  }
  return AppendOutcome::SetAside;
}

void QualityDataFile::MergeLateRecords(LockedFile& data) {
  for (const auto& late : LateRecordFiles()) {
    std::optional<std::string> bytes = ReadBytes(late);
    if (!bytes) continue;
    if (!data.WriteAll(WholeRecords(std::move(*bytes)))) return;
    ::unlink(late.c_str());
  }
}

QualityDataFile::AppendOutcome QualityDataFile::Append(std::string_view recordBytes) {
  bool timedOut = false;
  auto file = LockedFile::OpenWithin(data_, O_RDWR | O_CREAT | O_APPEND, LockedFile::Lock::Exclusive,
                                     clock_, lockWaitMs_, &timedOut);
  if (!file) return timedOut ? SetAside(recordBytes) : AppendOutcome::Dropped;
  if (!DropTornRecord(*file)) return AppendOutcome::Dropped;
  MergeLateRecords(*file);
  return file->WriteAll(recordBytes) ? AppendOutcome::Appended : AppendOutcome::Dropped;
}

bool QualityDataFile::ReplaceData(std::string_view content, std::optional<LockedFile>& held) {
  std::filesystem::path temporary;
  const int fd = CreateTemporary(data_, kTemporaryInfix, temporary);
  if (fd < 0) return false;
  // Locked before it takes the data file's name, so that no appender writes
  // to it before this agent is done with it.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !WriteAndSync(fd, content) ||
      ::rename(temporary.c_str(), data_.c_str()) != 0) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  held = LockedFile::Adopt(fd);
  return true;
}

QualityDataFile::TakeOutcome QualityDataFile::TakeForUpload(std::optional<Batch>& batch) {
  batch.reset();
  // Another agent's upload is bounded by its exchange's deadline; waiting a
  // little for it lets this run's record go out now rather than next time.
  auto upload =
      LockedFile::OpenWithin(LockPath(), O_RDWR | O_CREAT, LockedFile::Lock::Exclusive, clock_, lockWaitMs_);
  if (!upload) return TakeOutcome::Busy;

  const std::filesystem::path sending = SendingPath();
  // With the upload lock held, an in-flight file is one a killed agent left.
  std::optional<std::string> leftover = ReadBytes(sending);
  const int flags = O_RDWR | O_APPEND | (LateRecordFiles().empty() ? 0 : O_CREAT);
  bool timedOut = false;
  std::optional<LockedFile> data =
      LockedFile::OpenWithin(data_, flags, LockedFile::Lock::Exclusive, clock_, lockWaitMs_, &timedOut);
  if (!data) {
    if (timedOut || errno != ENOENT) return TakeOutcome::Busy;
    if (!leftover) return TakeOutcome::NoRecords;
    batch.emplace(Batch(*this, std::move(*upload), WholeRecords(std::move(*leftover))));
    return TakeOutcome::Taken;
  }
  if (!DropTornRecord(*data)) return TakeOutcome::Busy;
  MergeLateRecords(*data);
  if (leftover) {
    std::optional<std::string> current = data->ReadAll();
    if (!current) return TakeOutcome::Busy;
    if (current->empty()) {
      // Nothing else to send: the in-flight file goes as it is.
      batch.emplace(Batch(*this, std::move(*upload), WholeRecords(std::move(*leftover))));
      return TakeOutcome::Taken;
    }
    std::optional<LockedFile> merged;
    if (!ReplaceData(WholeRecords(std::move(*leftover)) + *current, merged)) return TakeOutcome::Busy;
    ::unlink(sending.c_str());
    data = std::move(merged);  // the old file's lock goes only now
  }
  if (::rename(data_.c_str(), sending.c_str()) != 0) return TakeOutcome::Busy;
  // Read through the descriptor: the file is now the in-flight one.
  std::optional<std::string> bytes = data->ReadAll();
  data->Close();
  if (!bytes) {
    PutBackInFlight();
    return TakeOutcome::Busy;
  }
  batch.emplace(Batch(*this, std::move(*upload), WholeRecords(std::move(*bytes))));
  return TakeOutcome::Taken;
}

bool QualityDataFile::PutBackInFlight() {
  const std::filesystem::path sending = SendingPath();
  std::optional<LockedFile> data = LockedFile::OpenWithin(data_, O_RDWR | O_CREAT | O_APPEND,
                                                          LockedFile::Lock::Exclusive, clock_, lockWaitMs_);
  if (!data) return false;
  std::optional<std::string> inFlight = ReadBytes(sending);
  if (!inFlight) return errno == ENOENT;
  if (!DropTornRecord(*data)) return false;
  std::optional<std::string> current = data->ReadAll();
  // Nothing appended meanwhile: one rename puts the records back.
  if (current && current->empty()) return ::rename(sending.c_str(), data_.c_str()) == 0;
  std::optional<LockedFile> merged;
  if (!current || !ReplaceData(WholeRecords(std::move(*inFlight)) + *current, merged)) return false;
  ::unlink(sending.c_str());
  return true;
}

QualityDataFile::Batch::Batch(QualityDataFile& owner, LockedFile uploadLock, std::string bytes)
    : owner_(&owner), uploadLock_(std::move(uploadLock)), bytes_(std::move(bytes)) {}

QualityDataFile::Batch::Batch(Batch&& other) noexcept
    : owner_(other.owner_), uploadLock_(std::move(other.uploadLock_)), bytes_(std::move(other.bytes_)),
      done_(other.done_) {
  other.done_ = true;
}

QualityDataFile::Batch::~Batch() {
  if (!done_) PutBack();
}

void QualityDataFile::Batch::Delivered() {
  if (done_) return;
  done_ = true;
  const std::filesystem::path sending = owner_->SendingPath();
  if (::unlink(sending.c_str()) != 0) {
    const int fd = ::open(sending.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
  uploadLock_.Close();
}

void QualityDataFile::Batch::PutBack() {
  if (done_) return;
  done_ = true;
  owner_->PutBackInFlight();
  uploadLock_.Close();
}

}  // namespace corvane
