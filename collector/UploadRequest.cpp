/*
 * Recognises one HTTP upload in a buffer of received bytes and keeps no state between calls: the
 * caller passes everything received so far and tries again with more after Incomplete. The end of
 * the head is found first, then the request line is split, the headers are scanned for a length
 * and the body is cut to it. Method and path are written before the headers are checked, so the
 * output is whole only after Complete.
 */
#include "collector/UploadRequest.h"

#include <cctype>

#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool ParseLength(std::string_view text, std::size_t& out) {
  // Signs, inner spaces and an empty value fail and leave `out` untouched. Twelve digits at most
  // keep the sum within a 64-bit size_t.
  text = Trim(text);
  if (text.empty() || text.size() > 12) return false;
  std::size_t v = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + static_cast<std::size_t>(c - '0');
  }
  out = v;
  return true;
}

}  // namespace

RequestParse ParseUploadRequest(std::string_view bytes, std::size_t maxBody, UploadRequest& out) {
  std::size_t headEnd = bytes.find("\r\n\r\n");
  std::size_t separator = 4;
  // Bare line feeds also end a head. The earlier terminator wins, so "\n\n" inside the body of a
  // CRLF request is not taken for it; npos is the largest size_t, so the comparison also holds
  // when no CRLF pair was found.
  if (std::size_t lf = bytes.find("\n\n"); lf != std::string_view::npos && lf < headEnd) {
    headEnd = lf;
    separator = 2;
  }
  if (headEnd == std::string_view::npos) {
    return bytes.size() > kMaxRequestHead ? RequestParse::TooLarge : RequestParse::Incomplete;
  }
  if (headEnd > kMaxRequestHead) return RequestParse::TooLarge;
  std::string_view head = bytes.substr(0, headEnd);

  std::size_t lineEnd = head.find('\n');
  std::string_view requestLine = Trim(head.substr(0, lineEnd));
  std::size_t sp1 = requestLine.find(' ');
  if (sp1 == std::string_view::npos || sp1 == 0) return RequestParse::Bad;
  std::size_t sp2 = requestLine.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos || sp2 == sp1 + 1) return RequestParse::Bad;
  if (!requestLine.substr(sp2 + 1).starts_with("HTTP/")) return RequestParse::Bad;
  out.method = std::string(requestLine.substr(0, sp1));
  out.path = std::string(requestLine.substr(sp1 + 1, sp2 - sp1 - 1));

  std::size_t length = 0;
  bool haveLength = false;
  std::string_view rest = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 1);
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      if (!Trim(line).empty()) return RequestParse::Bad;
      continue;
    }
    if (EqualsNoCase(Trim(line.substr(0, colon)), "Content-Length")) {
      std::size_t v = 0;
      // A repeated header must agree: 5 and 5 pass, 5 and 6 are Bad.
      if (!ParseLength(line.substr(colon + 1), v) || (haveLength && v != length)) return RequestParse::Bad;
      length = v;
      haveLength = true;
    }
  }
  // Tested before the body's size, so a body announced too large is refused without waiting for
  // its bytes.
  if (length > maxBody) return RequestParse::TooLarge;
  std::string_view body = bytes.substr(headEnd + separator);
  if (body.size() < length) return RequestParse::Incomplete;
  out.body = std::string(body.substr(0, length));
  return RequestParse::Complete;
}

}  // namespace corvane
