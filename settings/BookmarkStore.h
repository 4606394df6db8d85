#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "settings/Bookmark.h"

namespace corvane {

inline constexpr const char* kBookmarkFileName = "bookmark.ini";

// All bookmarks, in file order, kept in memory for the whole run and in a
// text file of lines "name|popId|dialString". The application's store is
// written back at destruction, and only when it was changed.
class BookmarkStore {
 public:
  // Widths of the parts of a line read back, in characters.
  static constexpr std::size_t kMaxNameChars = 51;
  static constexpr std::size_t kMaxPopIdChars = 51;
  static constexpr std::size_t kMaxDialStringChars = 99;
  // A line is read with at most this many characters, its line feed included;
  // so a line written, both "|" included, holds at most kMaxStoredLineChars.
  static constexpr std::size_t kMaxLineChars = 149;
  static constexpr std::size_t kMaxStoredLineChars = kMaxLineChars - 1;

  // The most characters a name may have so that the bookmark's line reads
  // back as itself (at most kMaxNameChars); 0 when `popId` and `dialString`
  // leave no room for a name, or cannot be read back whole themselves (a
  // "|" or a line break in the access-point id, a line break in the dial
  // string, a part longer than its width).
  static std::size_t NameRoom(std::string_view popId, std::string_view dialString);

  // Loads `file` at once (the device root's "bookmark.ini").
  explicit BookmarkStore(std::filesystem::path file);
  // A working copy: the same bookmarks, no file, not modified; never written.
  BookmarkStore(const BookmarkStore& other);
  BookmarkStore& operator=(const BookmarkStore&) = delete;
  // Saves when modified.
  ~BookmarkStore();

  // Appends the file's bookmarks; a missing file leaves the store as it is.
  // Lines without two "|" are skipped; parts are cut to their widths. A
  // line longer than kMaxLineChars is still one bookmark (older files hold
  // such lines), never split into several.
  void Load();
  // Replaces the file whole (never half-written); silent on failure.
  // False when nothing was written (no file name, or the write failed).
  // A name too long for its line to fit kMaxStoredLineChars is cut so that it
  // fits; the access-point id and the dial string are written whole.
  bool Save();

  // 0 when added: appended, or with `replace` put in place of the bookmark of
  // the same name. -1 when the name exists and `replace` is off; `bookmark`
  // is then left with the caller.
  int Add(std::unique_ptr<Bookmark>& bookmark, bool replace);
  // The first bookmark named exactly `name`, or nullptr; `position` gets its index.
  Bookmark* Find(std::string_view name, std::size_t* position = nullptr) const;
  // Deletes every bookmark; does not set modified.
  void Clear();
  // Removes the bookmark at `position` (when it exists) and sets modified.
  void RemoveAt(std::size_t position);
  // Deletes this store's bookmarks and takes over those of `copy` in their
  // order; sets modified. `copy` is left empty.
  void TakeOver(BookmarkStore& copy);

  std::size_t Count() const { return bookmarks_.size(); }
  Bookmark& At(std::size_t i) const { return *bookmarks_.at(i); }
  bool Modified() const { return modified_; }
  void SetModified() { modified_ = true; }
  const std::filesystem::path& FileName() const { return file_; }

 private:
  std::vector<std::unique_ptr<Bookmark>> bookmarks_;
  std::filesystem::path file_;
  bool modified_ = false;
};

}  // namespace corvane
