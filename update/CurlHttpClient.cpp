/*
 * Runs one blocking GET per call on a fresh libcurl handle and gathers the outcome in an
 * HttpResponse. A Transfer on the stack ties the request and the response to the callbacks, which
 * pick out the validators, store the body against its limit and pass on progress. Body failures
 * are left as flags, which Get turns into an error text once the transfer has ended. A status such
 * as 404 still makes a complete response; judging it is the caller's part.
 */
#include "update/CurlHttpClient.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace corvane {
namespace {

// An fd of -1 sends the body to the response's string. The two flags are needed because both
// failures end the transfer with the same libcurl write error.
struct Transfer {
  const HttpRequest* request = nullptr;
  HttpResponse* response = nullptr;
  int fd = -1;
  std::uint64_t received = 0;
  bool tooLong = false;
  bool writeFailed = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // With maxBytes 100 and 90 received, a chunk of 20 is refused whole, while one of 10 still fits.
  // A maxBytes of 0 sets no limit.
  if (t->request->maxBytes != 0 && t->received + n > t->request->maxBytes) {
    t->tooLong = true;
    return 0;  // ends the transfer
  }
  t->received += n;
  if (t->fd >= 0) {
    size_t done = 0;
    // write may take only part of the chunk, so the loop goes on from the first byte not yet
    // written.
    while (done < n) {
      ssize_t w = ::write(t->fd, data + done, n - done);
      if (w <= 0) {
        t->writeFailed = true;
        return 0;
      }
      done += static_cast<size_t>(w);
    }
  } else {
    t->response->body.append(data, n);
  }
  return n;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// libcurl passes one header line per call, not null-terminated. The status line has no colon and
// falls through; any return value other than n would abort the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  std::string_view line(data, n);
  const auto colon = line.find(':');
  // Only the first colon splits, so colons inside a value survive. Header names have no fixed
  // case, hence the lower-casing.
  if (colon != std::string_view::npos) {
    std::string name(line.substr(0, colon));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string_view value = Trim(line.substr(colon + 1));
    if (name == "etag") t->response->etag = std::string(value);
    if (name == "last-modified") t->response->lastModified = std::string(value);
  }
  return n;
}

// The total is 0 while the length is unknown. A return value other than 0 would abort the
// transfer.
int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->request->progress) t->request->progress(static_cast<std::uint64_t>(now), static_cast<std::uint64_t>(total));
  return 0;
}

}  // namespace

CurlHttpClient::CurlHttpClient() { curl_global_init(CURL_GLOBAL_DEFAULT); }
CurlHttpClient::~CurlHttpClient() { curl_global_cleanup(); }

HttpResponse CurlHttpClient::Get(const HttpRequest& request) {
  HttpResponse response;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    response.error = "the HTTP library cannot start";
    return response;
  }
  Transfer t{&request, &response};
  if (request.bodyFile) {
    // The file is truncated before the server is asked, so a failed transfer leaves an empty or
    // partial file for the caller to remove.
    t.fd = ::open(request.bodyFile->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (t.fd < 0) {
      curl_easy_cleanup(curl);
      response.error = "cannot write " + request.bodyFile->string() + ": " + std::strerror(errno);
      return response;
    }
  }
  // libcurl keeps pointers to this buffer and to the header list, so both must last until the
  // transfer is over.
  char errorText[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;
  if (!request.ifNoneMatch.empty()) headers = curl_slist_append(headers, ("If-None-Match: " + request.ifNoneMatch).c_str());
  if (!request.ifModifiedSince.empty())
    headers = curl_slist_append(headers, ("If-Modified-Since: " + request.ifModifiedSince).c_str());

  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect comes back as its 3xx status, so the request stays with the host the caller has
  // judged.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.transferTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "corvane-phonebook/1");
  std::string caFile = request.caFile;
  if (caFile.empty()) {
    // The request's caFile wins over the variable; libcurl does not read this variable itself.
    if (const char* env = std::getenv("CURL_CA_BUNDLE"); env != nullptr) caFile = env;
  }
  if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
  // The empty proxy turns the proxy variables off.
  if (request.noProxy) curl_easy_setopt(curl, CURLOPT_PROXY, "");
  if (!request.user.empty() || !request.password.empty()) {
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(curl, CURLOPT_USERNAME, request.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, request.password.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  // libcurl calls the progress function only when NOPROGRESS is 0.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, request.progress ? 0L : 1L);

  const CURLcode rc = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  // close may report a write error that write did not, so it can still turn a finished download
  // into a failure.
  if (t.fd >= 0 && ::close(t.fd) != 0) t.writeFailed = true;
  // The flags come before rc, whose general write error would hide the real reason.
  if (t.tooLong) {
    response.error = "the server sent more than the expected size";
  } else if (t.writeFailed) {
    response.error = "cannot write " + request.bodyFile->string();
  } else if (rc != CURLE_OK) {
    response.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(rc);
  } else {
    response.complete = true;
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return response;
}

}  // namespace corvane
