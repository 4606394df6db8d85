#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace corvane {

// One GET of the phonebook update.
struct HttpRequest {
  std::string url;
  // Sent as they are when not empty (a conditional request).
  std::string ifNoneMatch;
  std::string ifModifiedSince;
  // Basic credentials; the caller decides whether they may go over this URL.
  std::string user;
  std::string password;
  // Connects to the URL's host itself, whatever the proxy variables say.
  bool noProxy = false;
  // The body goes to this file (created 0600, replaced) when given, else to
  // HttpResponse::body. A body longer than maxBytes ends the transfer.
  std::optional<std::filesystem::path> bodyFile;
  std::uint64_t maxBytes = 0;
  long connectTimeoutSeconds = 30;
  long transferTimeoutSeconds = 300;
  // A file of trusted certificate authorities in place of the system's.
  std::string caFile;
  // Bytes received so far and the total when known (else 0).
  std::function<void(std::uint64_t received, std::uint64_t total)> progress;
};

struct HttpResponse {
  // False when no complete response arrived (no connection, timeout, a
  // certificate that does not verify, a body over maxBytes); `error` says why.
  bool complete = false;
  std::string error;
  long status = 0;
  std::string etag;
  std::string lastModified;
  std::string body;
};

// The update's HTTP and HTTPS client. Redirects are not followed.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual HttpResponse Get(const HttpRequest& request) = 0;
};

}  // namespace corvane
