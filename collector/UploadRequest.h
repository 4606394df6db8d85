#pragma once

#include <string>

namespace corvane {

// One HTTP request as the agent sends it: the method, the request target as
// sent (a path, or an absolute URI), the body; and the address of the
// client that sent it ("" unknown).
struct UploadRequest {
  std::string method;
  std::string path;
  std::string body;
  std::string client;
};

}  // namespace corvane
