#pragma once

#include <string>

namespace corvane::bench {

// The bytes the agent sends for one upload of `records` quality records to
// "HOST:PORT/servlet/SqmServlet": "POST /servlet/SqmServlet HTTP/1.0", the
// one Content-Length header, the records. `tag` makes every record unique.
std::string AgentUpload(const std::string& tag, int records);

struct LoadFigures {
  long long uploads = 0;  // answered 200 before the end
  long long failed = 0;   // any other outcome
  double seconds = 0;
  double UploadsPerSecond() const { return seconds > 0 ? uploads / seconds : 0; }
};

// `clients` processes, each uploading one request after the other to
// host:port for `seconds`. Every record sent is new to the store.
LoadFigures RunLoad(const std::string& host, int port, int clients, double seconds, int recordsPerUpload);

// One agent-like upload from this process; true on "200".
bool UploadOnce(const std::string& host, int port, const std::string& bytes, int timeoutMs);

}  // namespace corvane::bench
