#include "phonebook/TextArena.h"

#include <cstring>

namespace corvane {

char* TextArena::Allocate(std::size_t n) {
  if (n > left_) {
    // Oversized requests get a block of their own so the current block's
    // remainder is not wasted.
    std::size_t size = n > kBlockSize / 4 ? n : kBlockSize;
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    capacity_ += size;
    if (size != kBlockSize) return blocks_.back().get();
    free_ = blocks_.back().get();
    left_ = size;
  }
  char* p = free_;
  free_ += n;
  left_ -= n;
  return p;
}

std::string_view TextArena::Copy(std::string_view text) {
  if (text.empty()) return {};
  char* p = Allocate(text.size());
  std::memcpy(p, text.data(), text.size());
  return std::string_view(p, text.size());
}

void TextArena::Clear() {
  blocks_.clear();
  free_ = nullptr;
  left_ = 0;
  capacity_ = 0;
}

}  // namespace corvane
