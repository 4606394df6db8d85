#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

// Helpers for the comma-separated text lines of every data file. They work in
// place on the caller's mutable, zero-terminated line buffer, write
// terminators into it, and allocate nothing. Fields point into the buffer and
// stay valid while the buffer is neither changed nor reused.

// Cuts the line at its first carriage return, then at its first line feed.
void CutLineEnd(char* line);

// CutLineEnd, then true when the line is empty or begins with "#" or a blank.
bool IsSkippableLine(char* line);

// The continuation of one split sequence, owned by the caller.
struct FieldCursor {
  char* next = nullptr;
};

// One step of a split sequence: `line` starts a sequence, nullptr continues
// from the cursor. Returns the next field, or nullptr when the line is used
// up. Quoted fields lose their quotes and have runs of double quotes reduced
// to one; exactly one character after a closing quote is skipped.
char* NextField(char* line, FieldCursor& cursor);

// Splits `line` into at most `capacity` (>= 1) fields; returns how many.
int SplitFields(char* line, char** fields, int capacity);

// A field of a line split with its length known.
struct FieldSpan {
  char* text;
  std::size_t size;
};

// SplitFields for a line of `length` bytes that holds no terminator before
// `length`: the same fields, each with its size, found without measuring any
// text again. Like SplitFields it writes a terminator after every field and
// compacts quoted fields in place.
int SplitFields(char* line, std::size_t length, FieldSpan* fields, int capacity);

// IsSkippableLine for a line whose line end is already cut.
inline bool IsSkippableCutLine(const char* line) {
  return line[0] == '\0' || line[0] == '#' || line[0] == ' ';
}

// At most `n` characters of `source`.
std::string CopyBounded(std::string_view source, std::size_t n);

// The in-place form for fixed buffers: copies at most `n` bytes of `source`,
// never ending inside a UTF-8 character, and fills the rest of `destination`
// with terminators up to and including position `n` (it must hold n + 1
// bytes). Returns `destination`.
char* CopyBounded(char* destination, const char* source, std::size_t n);

}  // namespace corvane
