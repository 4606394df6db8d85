/*
 * Reads addresses with libcurl's URL parser and reduces them to a scheme, a host and a text fit
 * for messages. ParseHttpUrl takes the host first, then strips the user information from the same
 * handle to build that text. IsLoopback judges the host text alone and resolves no names.
 */
#include "update/HttpUrl.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>

namespace corvane {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// libcurl allocates the text, so it is copied and freed here; an absent part and a failed call
// both give nullopt.
std::optional<std::string> Part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string out = text;
  curl_free(text);
  return out;
}

// `b` must be lower case. Both texts have to end together, so "localhost.example" does not match
// "localhost".
bool EqualsNoCaseAscii(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return i == a.size() && b[i] == '\0';
}

}  // namespace

bool HttpUrl::IsLoopback() const {
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return EqualsNoCaseAscii(host, "localhost");
}

std::optional<HttpUrl> ParseHttpUrl(const std::string& url) {
  std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  HttpUrl out;
  auto scheme = Part(handle.get(), CURLUPART_SCHEME);
  auto host = Part(handle.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return std::nullopt;
  for (char& c : *scheme) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (*scheme != "http" && *scheme != "https") return std::nullopt;
  out.scheme = *scheme;
  out.host = *host;
  // inet_pton takes no brackets, so "[::1]" is kept as "::1".
  if (out.host.size() >= 2 && out.host.front() == '[' && out.host.back() == ']')
    out.host = out.host.substr(1, out.host.size() - 2);
  curl_url_set(handle.get(), CURLUPART_USER, nullptr, 0);
  curl_url_set(handle.get(), CURLUPART_PASSWORD, nullptr, 0);
  curl_url_set(handle.get(), CURLUPART_OPTIONS, nullptr, 0);
  auto shown = Part(handle.get(), CURLUPART_URL);
  if (!shown) return std::nullopt;
  out.shown = *shown;
  return out;
}

}  // namespace corvane
