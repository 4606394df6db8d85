/*
 * Keeps one secret in a single fixed block from sodium_malloc. data_ is null when the block could
 * not be had or was moved away, and size_ is then 0; the methods that write check for this first.
 * ReadSecretLine collects its bytes through Append, so the block's capacity is its limit.
 */
#include "platform/system/SecretText.h"

#include <sodium.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <utility>

namespace corvane {

SecretText::SecretText() {
  // sodium_malloc locks the block and marks it MADV_DONTDUMP; a failed lock
  // (over the user's locked-memory limit) still gives a guarded block.
  if (sodium_init() >= 0) data_ = static_cast<char*>(sodium_malloc(kCapacity));
  if (data_) sodium_memzero(data_, kCapacity);
}

SecretText::SecretText(std::string_view text) : SecretText() { Assign(text); }

SecretText::~SecretText() {
  if (data_) sodium_free(data_);  // wipes the block before freeing it
}

SecretText::SecretText(SecretText&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    if (data_) sodium_free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

bool SecretText::Assign(std::string_view text) {
  // Clearing comes first, so `text` must not point into this object's own block.
  Clear();
  // Without a block, assigning an empty text still succeeds.
  if (!data_ || text.size() > kCapacity) return text.empty();
  std::copy(text.begin(), text.end(), data_);
  size_ = text.size();
  return true;
}

bool SecretText::Append(char c) {
  if (!data_ || size_ == kCapacity) return false;
  data_[size_++] = c;
  return true;
}

void SecretText::Clear() {
  if (data_) sodium_memzero(data_, kCapacity);
  size_ = 0;
}

void SecretText::SetSize(std::size_t size) {
  if (!data_) return;
  size_ = size < kCapacity ? size : kCapacity;
  // Wipes what an earlier, longer content left behind the new end.
  sodium_memzero(data_ + size_, kCapacity - size_);
}

bool ReadSecretLine(int fd, SecretText& out) {
  out.Clear();
  bool any = false;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    // A last line without "\n" counts as read; a read error is treated like the end of input.
    if (n <= 0) return any;
    any = true;
    if (c == '\n') return true;
    if (!out.Append(c)) {
      out.Clear();
      // The rest of the overlong line stays unread in `fd`.
      return false;
    }
  }
}

void WipeString(std::string& s) {
  if (s.capacity() > 0) sodium_memzero(s.data(), s.capacity());
  s.clear();
}

}  // namespace corvane
