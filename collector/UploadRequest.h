#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

// One HTTP request as the agent sends it: request line, headers (only
// "Content-Length:" matters; without it the body is empty), body.
struct UploadRequest {
  std::string method;
  std::string path;
  std::string body;
};

enum class RequestParse { Incomplete, Complete, Bad, TooLarge };

inline constexpr std::size_t kMaxRequestHead = 8 * 1024;

// Parses the bytes received so far. Incomplete: more bytes are needed.
// TooLarge: a head beyond kMaxRequestHead or a body announced beyond
// `maxBody`. Bytes after the announced body are ignored.
RequestParse ParseUploadRequest(std::string_view bytes, std::size_t maxBody, UploadRequest& out);

}  // namespace corvane
