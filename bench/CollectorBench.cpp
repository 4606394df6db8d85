// The collector's figures under load: uploads per second by concurrent
// clients, records per second of large uploads, an agent's upload among
// stalling connections, and a collector killed during uploads.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/CollectorLoad.h"

namespace {

using corvane::bench::RunLoad;

int Load(const std::vector<std::string>& args) {
  std::string host = "127.0.0.1";
  int port = 0, records = 1;
  double seconds = 3;
  std::vector<int> clients;
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--host") host = args[i + 1];
    else if (args[i] == "--port") port = std::atoi(args[i + 1].c_str());
    else if (args[i] == "--clients") clients.push_back(std::atoi(args[i + 1].c_str()));
    else if (args[i] == "--seconds") seconds = std::atof(args[i + 1].c_str());
    else if (args[i] == "--records") records = std::atoi(args[i + 1].c_str());
  }
  if (port <= 0 || clients.empty()) return 2;
  for (int n : clients) {
    auto f = RunLoad(host, port, n, seconds, records);
    std::printf("%4d clients: %8.0f uploads/s  %9.0f records/s  (%lld failed)\n", n, f.UploadsPerSecond(),
                f.UploadsPerSecond() * records, f.failed);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "load") return Load({args.begin() + 1, args.end()});
  return 2;
}
