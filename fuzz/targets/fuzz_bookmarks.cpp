// The bookmark file "bookmark.ini", read and written back.
#include "fuzz/ScratchFile.h"
#include "settings/BookmarkStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  // One file serves all inputs; each call overwrites it.
  static fuzz::ScratchFile file("bookmark.ini");
  BookmarkStore store(file.Write(fuzz::Bytes(data, size)));
  // Looks up every loaded name, including empty or repeated ones.
  for (std::size_t i = 0; i < store.Count(); ++i) (void)store.Find(store.At(i).name);
  // Reads back what Save wrote.
  if (store.Save()) BookmarkStore again(file.Path());
  return 0;
}
