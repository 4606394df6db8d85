#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

// Room for one secret in the clear (a password, a key) that the operating
// system never writes out: the pages are locked in memory where the limit
// allows it, left out of core dumps, fenced by guard pages, and wiped when
// the text is cleared, replaced or freed. The capacity is fixed, so the text
// never moves to a new block and leaves an old copy behind.
class SecretText {
 public:
  // Bytes: a password of 256 characters of up to four UTF-8 bytes each.
  static constexpr std::size_t kCapacity = 1024;

  SecretText();
  explicit SecretText(std::string_view text);
  ~SecretText();
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(SecretText&& other) noexcept;
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  // False when the memory could not be had; such a text stays empty.
  bool Usable() const { return data_ != nullptr; }

  // False, leaving the text empty, when `text` is longer than kCapacity.
  bool Assign(std::string_view text);
  // False when the text is full.
  bool Append(char c);
  void Clear();

  std::string_view View() const { return {data_ ? data_ : "", size_}; }
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  // The bytes, for a caller that fills them itself (at most kCapacity);
  // then SetSize.
  char* Buffer() { return data_; }
  void SetSize(std::size_t size);

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Reads one line (without its "\n") from `fd` straight into `out`, a byte
// at a time, so that no stream buffer keeps a copy. False at the end of the
// input before a line, and for a line longer than the capacity.
bool ReadSecretLine(int fd, SecretText& out);

// Overwrites the whole of `s`'s block (its capacity, not only its size) and
// empties it: for a secret that had to pass through a std::string.
void WipeString(std::string& s);

}  // namespace corvane
