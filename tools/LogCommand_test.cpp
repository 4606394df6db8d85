// corvane-ctl log, run as the user runs it.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "connection/CallLog.h"
#include "platform/system/DeviceRoot.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

TEST(LogCommand, PrintsTheOldFileThenTheCurrentOneAsJson) {
  const char* build = std::getenv("CORVANE_BUILD_DIR");
  ASSERT_NE(build, nullptr) << "CORVANE_BUILD_DIR is not set";
  testing::TempDir dir;
  const DeviceRoot root(dir.path());
  const CallLog log(CallLog::DevicePath(root), 80);  // one line a file
  CallLogEntry busy;
  busy.startedAt = 1797588000;
  busy.popId = "P100";
  busy.city = "San \"Jose\"";
  busy.dialString = "9, 555 1234";
  busy.result = "failed";
  busy.error = 676;
  CallLogEntry idle = busy;
  idle.startedAt += 60;
  idle.result = "connected";
  idle.error = 0;
  idle.reason = "idle";
  idle.durationSeconds = 600;
  idle.bytesSent = 12;
  idle.bytesReceived = 3400;
  ASSERT_TRUE(log.Append(busy));
  ASSERT_TRUE(log.Append(idle));
  ASSERT_TRUE(std::filesystem::exists(log.OldPath()));

  const std::string command =
      "CORVANE_ROOT='" + dir.path().string() + "' '" + std::string(build) + "/bin/corvane-ctl' log --json 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) output.append(buf, n);
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_EQ(output,
            "[{\"time\":\"2026-12-18T10:00:00Z\",\"pop\":\"P100\",\"city\":\"San \\\"Jose\\\"\","
            "\"dialString\":\"9, 555 1234\",\"result\":\"failed\",\"error\":676,\"reason\":\"\","
            "\"durationSeconds\":0,\"bytesSent\":0,\"bytesReceived\":0},\n"
            " {\"time\":\"2026-12-18T10:01:00Z\",\"pop\":\"P100\",\"city\":\"San \\\"Jose\\\"\","
            "\"dialString\":\"9, 555 1234\",\"result\":\"connected\",\"error\":0,\"reason\":\"idle\","
            "\"durationSeconds\":600,\"bytesSent\":12,\"bytesReceived\":3400}]\n");
}

}  // namespace
}  // namespace corvane
