#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::testing {

// The built programs: CORVANE_BUILD_DIR/bin when ctest sets it, else the bin
// folder beside this test's tests folder (a test run by hand).
std::filesystem::path BuildBinDir();

// Environment changes for a child: a value sets the variable, nullopt removes it.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct ProgramRun {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// A program started with its standard streams in files of `scratch` named
// after `tag` (TAG.in, TAG.out, TAG.err).
struct StartedProgram {
  pid_t pid = -1;
  std::filesystem::path scratch;
  std::string tag;
};

// Starts `args` (args[0] is the program's path) with `input` on its standard input.
StartedProgram StartProgram(const std::filesystem::path& scratch, const std::string& tag,
                            const std::vector<std::string>& args, const EnvChanges& env = {},
                            std::string_view input = {});
// Waits for the program to end and collects its output.
ProgramRun FinishProgram(const StartedProgram& program);
// StartProgram then FinishProgram.
ProgramRun RunProgram(const std::filesystem::path& scratch, const std::vector<std::string>& args,
                      const EnvChanges& env = {}, std::string_view input = {});

// corvane-ctl ARGS from the build's bin folder.
ProgramRun RunCtl(const std::filesystem::path& scratch, std::vector<std::string> args, const EnvChanges& env = {},
                  std::string_view input = {});

}  // namespace corvane::testing
