/*
 * Keeps bookmarks in memory and moves them to and from a text file with one line per bookmark.
 * Loading joins the reader's pieces into whole lines before splitting them, and saving writes the
 * complete list anew. Changes only mark the store as modified, and the destructor then does the
 * writing. A copy has no file, so it can be edited freely and either dropped or handed back
 * through TakeOver.
 */
#include "settings/BookmarkStore.h"

#include <algorithm>
#include <string>

#include "platform/system/TextFiles.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

// One bookmark line without its line end; nullptr when it lacks two "|".
std::unique_ptr<Bookmark> ParseLine(std::string_view line) {
  // Only the first two "|" separate parts; later ones belong to the dial string, so "a|b|c|d"
  // gives the dial string "c|d".
  std::size_t first = line.find('|');
  if (first == std::string_view::npos) return nullptr;
  std::size_t second = line.find('|', first + 1);
  if (second == std::string_view::npos) return nullptr;
  return std::make_unique<Bookmark>(
      std::string(FirstChars(line.substr(0, first), BookmarkStore::kMaxNameChars)),
      std::string(FirstChars(line.substr(first + 1, second - first - 1), BookmarkStore::kMaxPopIdChars)),
      std::string(FirstChars(line.substr(second + 1), BookmarkStore::kMaxDialStringChars)));
}

}  // namespace

BookmarkStore::BookmarkStore(std::filesystem::path file) : file_(std::move(file)) { Load(); }

// file_ stays empty and modified_ false, and each bookmark is duplicated, so edits to the copy do
// not reach the original.
BookmarkStore::BookmarkStore(const BookmarkStore& other) {
  bookmarks_.reserve(other.bookmarks_.size());
  for (const auto& b : other.bookmarks_) bookmarks_.push_back(std::make_unique<Bookmark>(*b));
}

BookmarkStore::~BookmarkStore() {
  if (modified_) Save();
}

std::size_t BookmarkStore::NameRoom(std::string_view popId, std::string_view dialString) {
  // The dial string comes last on the line, so a "|" is allowed there but not in the id.
  if (popId.find_first_of("|\r\n") != std::string_view::npos) return 0;
  if (dialString.find_first_of("\r\n") != std::string_view::npos) return 0;
  const std::size_t popChars = CharCount(popId);
  const std::size_t dialChars = CharCount(dialString);
  if (popChars > kMaxPopIdChars || dialChars > kMaxDialStringChars) return 0;
  const std::size_t fixed = popChars + dialChars + 2;  // both "|"
  if (fixed >= kMaxStoredLineChars) return 0;
  // With an id of 10 and a dial string of 99 characters, 111 are taken and 148 - 111 = 37 remain
  // for the name. With 51 and 99 the fixed part is 152, and the result was already 0.
  return std::min(kMaxNameChars, kMaxStoredLineChars - fixed);
}

void BookmarkStore::Load() {
  if (file_.empty()) return;
  auto reader = TextLineReader::Open(file_);
  if (!reader) return;
  std::string part;
  std::string physical;
  for (bool more = true; more;) {
    // The reader hands out lines of at most 1023 characters; a bookmark is
    // the whole physical line.
    more = reader->ReadLine(part);
    if (more) physical += part;
    // At the end of the file the loop body runs once more, so a last line without a line feed is
    // still parsed; an empty rest is rejected by ParseLine.
    if (more && !physical.ends_with('\n')) continue;
    std::string_view line = physical;
    if (line.ends_with('\n')) line.remove_suffix(1);
    // Text mode reads a CR LF line end as one line feed.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (auto b = ParseLine(line)) bookmarks_.push_back(std::move(b));
    physical.clear();
  }
}

bool BookmarkStore::Save() {
  if (file_.empty()) return false;
  std::string content;
  for (const auto& b : bookmarks_) {
    std::string_view name = b->name;
    const std::size_t fixed = CharCount(b->popId) + CharCount(b->dialString) + 2;
    // Only a bookmark read from an older file can be too long here; when its
    // other parts leave no room at all it is kept as it was.
    if (fixed < kMaxStoredLineChars && fixed + CharCount(name) > kMaxStoredLineChars)
      name = FirstChars(name, kMaxStoredLineChars - fixed);
    content += name;
    content += '|';
    content += b->popId;
    content += '|';
    content += b->dialString;
    content += '\n';
  }
  return WriteFileAtomically(file_, content);
}

int BookmarkStore::Add(std::unique_ptr<Bookmark>& bookmark, bool replace) {
  if (!bookmark) return -1;
  std::size_t position = 0;
  if (Find(bookmark->name, &position)) {
    if (!replace) return -1;
    // The replacement takes over the old position, so the order is kept. Either way of adding
    // leaves the caller's pointer null.
    bookmarks_[position] = std::move(bookmark);
  } else {
    bookmarks_.push_back(std::move(bookmark));
  }
  modified_ = true;
  return 0;
}

Bookmark* BookmarkStore::Find(std::string_view name, std::size_t* position) const {
  for (std::size_t i = 0; i < bookmarks_.size(); ++i) {
    if (bookmarks_[i]->name == name) {
      if (position) *position = i;
      return bookmarks_[i].get();
    }
  }
  return nullptr;
}

void BookmarkStore::Clear() { bookmarks_.clear(); }

void BookmarkStore::RemoveAt(std::size_t position) {
  if (position >= bookmarks_.size()) return;
  bookmarks_.erase(bookmarks_.begin() + static_cast<std::ptrdiff_t>(position));
  modified_ = true;
}

void BookmarkStore::TakeOver(BookmarkStore& copy) {
  // Only the bookmarks move: this store keeps its own file name, to which the new list will be
  // saved.
  bookmarks_ = std::move(copy.bookmarks_);
  copy.bookmarks_.clear();
  modified_ = true;
}

}  // namespace corvane
