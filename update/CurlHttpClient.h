#pragma once

#include "update/HttpClient.h"

namespace corvane {

// HttpClient through libcurl: certificates are verified against the system's
// authorities (CURL_CA_BUNDLE or the request's caFile in their place), the
// usual proxy variables (http_proxy, https_proxy, no_proxy, ALL_PROXY) apply,
// except to a request with noProxy.
class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient();
  ~CurlHttpClient() override;
  HttpResponse Get(const HttpRequest& request) override;
};

}  // namespace corvane
