#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace corvane {

// Append-only storage for many small texts. Texts are packed into large blocks
// so that a hundred thousand records cost a few allocations instead of one per
// field; a stored text never moves, so views into it stay valid for the
// arena's lifetime (moving the arena keeps them valid too).
class TextArena {
 public:
  TextArena() = default;
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;
  TextArena(TextArena&&) = default;
  TextArena& operator=(TextArena&&) = default;

  // `n` writable bytes that stay where they are.
  char* Allocate(std::size_t n);
  // A stable copy of `text`.
  std::string_view Copy(std::string_view text);
  // Drops every text; views handed out before become invalid.
  void Clear();
  // Bytes reserved from the system.
  std::size_t Capacity() const { return capacity_; }

  static constexpr std::size_t kBlockSize = 256 * 1024;

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t left_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace corvane
