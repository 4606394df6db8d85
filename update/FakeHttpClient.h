#pragma once

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "update/HttpClient.h"

namespace corvane {

// A web server in memory for the update's tests: files by URL, each with its
// status and validators; answers If-None-Match with 304 when the ETag
// matches. Records every request.
class FakeHttpClient final : public HttpClient {
 public:
  struct Resource {
    long status = 200;
    std::string body;
    std::string etag;
    std::string lastModified;
    // A transfer that never completes (a server that trickles, a refused certificate).
    std::string failure;
  };

  HttpResponse Get(const HttpRequest& request) override {
    requests.push_back(request);
    HttpResponse response;
    auto it = resources.find(request.url);
    if (it == resources.end()) {
      response.complete = true;
      response.status = 404;
      return response;
    }
    const Resource& r = it->second;
    if (!r.failure.empty()) {
      response.error = r.failure;
      return response;
    }
    response.status = r.status;
    response.etag = r.etag;
    response.lastModified = r.lastModified;
    if (!r.etag.empty() && request.ifNoneMatch == r.etag) {
      response.status = 304;
      response.complete = true;
      return response;
    }
    if (request.maxBytes != 0 && r.body.size() > request.maxBytes) {
      response.error = "the server sent more than the expected size";
      return response;
    }
    if (request.bodyFile) {
      std::ofstream out(*request.bodyFile, std::ios::binary | std::ios::trunc);
      out << r.body;
    } else {
      response.body = r.body;
    }
    if (request.progress) request.progress(r.body.size(), r.body.size());
    response.complete = true;
    return response;
  }

  std::map<std::string, Resource> resources;
  std::vector<HttpRequest> requests;
};

}  // namespace corvane
