#pragma once

#include <optional>
#include <string>

namespace corvane {

// An http or https URL as the HTTP client (libcurl) itself reads it, so that
// what is decided about a URL (where credentials may go, what a message
// names) is about the host the request really goes to: the host ends at the
// first "/", "?" or "#", whatever "@" follows.
struct HttpUrl {
  std::string scheme;  // "http" or "https"
  std::string host;    // as the library normalises it; an IPv6 address without its brackets
  // The whole URL without user information (name, password), as the library
  // puts it back together: for messages.
  std::string shown;

  // The host is 127.0.0.0/8, ::1 or "localhost".
  bool IsLoopback() const;
};

// `url` as the HTTP client reads it; nullopt for a URL it refuses, a scheme
// other than http and https, or one without a host.
std::optional<HttpUrl> ParseHttpUrl(const std::string& url);

}  // namespace corvane
