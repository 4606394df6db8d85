// The comma-separated line helpers on one line of any bytes.
#include <cstring>
#include <vector>

#include "datafiles/LineTokenizer.h"
#include "fuzz/ScratchFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  // The first byte is read below, so there must be one.
  if (size == 0) return 0;
  // The first byte picks the field capacity and the copy width.
  int capacity = 1 + data[0] % 64;
  // A first byte of 200 gives a capacity of 1 + 200 % 64 = 9 and a width of 200.
  std::size_t width = data[0];
  std::string_view text = fuzz::Bytes(data + 1, size - 1);

  std::vector<char> line(text.begin(), text.end());
  line.push_back('\0');
  std::vector<char*> fields(static_cast<std::size_t>(capacity), nullptr);
  int n = SplitFields(line.data(), fields.data(), capacity);
  if (n < 0 || n > capacity) __builtin_trap();
  for (int i = 0; i < n; ++i) {
    if (fields[i] < line.data() || fields[i] >= line.data() + line.size()) __builtin_trap();
    // Filled with 'x', so the NUL checked at `width` can only come from CopyBounded, even when the
    // field is shorter.
    std::vector<char> copy(width + 1, 'x');
    CopyBounded(copy.data(), fields[i], width);
    if (copy[width] != '\0') __builtin_trap();
    (void)CopyBounded(std::string_view(fields[i]), width);
  }

  // SplitFields was given a writable line, so the cursor starts from a fresh copy.
  std::vector<char> again(text.begin(), text.end());
  again.push_back('\0');
  if (!IsSkippableLine(again.data())) {
    FieldCursor cursor;
    int steps = 0;
    for (char* f = NextField(again.data(), cursor); f; f = NextField(nullptr, cursor)) {
      if (f < again.data() || f >= again.data() + again.size()) __builtin_trap();
      // More fields than bytes would mean that the cursor no longer advances.
      if (++steps > static_cast<int>(again.size()) + 1) __builtin_trap();
    }
  }
  return 0;
}
