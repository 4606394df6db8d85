#include "settings/BookmarkStore.h"

#include <string>

#include "platform/system/TextFiles.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

// One bookmark line without its line end; nullptr when it lacks two "|".
std::unique_ptr<Bookmark> ParseLine(std::string_view line) {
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

BookmarkStore::BookmarkStore(const BookmarkStore& other) {
  bookmarks_.reserve(other.bookmarks_.size());
  for (const auto& b : other.bookmarks_) bookmarks_.push_back(std::make_unique<Bookmark>(*b));
}

BookmarkStore::~BookmarkStore() {
  if (modified_) Save();
}

void BookmarkStore::Load() {
  if (file_.empty()) return;
  auto reader = TextLineReader::Open(file_);
  if (!reader) return;
  std::string part;
  std::string physical;
  for (bool more = true; more;) {
    // The reader hands out lines of at most 1023 characters; the pieces below
    // are cut from the whole physical line, as the handheld cuts them.
    more = reader->ReadLine(part);
    if (more) physical += part;
    if (more && !physical.ends_with('\n')) continue;
    // Text mode reads a CR LF line end as one line feed.
    if (physical.ends_with("\r\n")) physical.erase(physical.size() - 2, 1);
    // The handheld reads this file in pieces of at most 149 characters, so a
    // longer line arrives as several.
    std::string_view rest = physical;
    while (!rest.empty()) {
      std::string_view piece = FirstChars(rest, kMaxLineChars);
      rest.remove_prefix(piece.size());
      std::size_t lf = piece.find('\n');
      if (lf != std::string_view::npos) piece = piece.substr(0, lf);
      if (auto b = ParseLine(piece)) bookmarks_.push_back(std::move(b));
    }
    physical.clear();
  }
}

bool BookmarkStore::Save() {
  if (file_.empty()) return false;
  std::string content;
  for (const auto& b : bookmarks_) {
    content += b->name;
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
  bookmarks_ = std::move(copy.bookmarks_);
  copy.bookmarks_.clear();
  modified_ = true;
}

}  // namespace corvane
