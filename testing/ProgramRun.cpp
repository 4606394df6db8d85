/*
 * Runs built programs as child processes for tests, with their standard streams redirected to
 * files in a scratch folder. Starting writes the input file, forks and executes; finishing waits
 * for the child and reads the output files back. Files let a child write any amount without
 * blocking on a reader. Programs running at the same time in one folder need different tags.
 */
#include "testing/ProgramRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace corvane::testing {
namespace {

// A file that cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::filesystem::path BuildBinDir() {
  if (const char* dir = std::getenv("CORVANE_BUILD_DIR"); dir != nullptr && dir[0] != '\0')
    return std::filesystem::path(dir) / "bin";
  // A test at build/tests/x_test leads to build/bin.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
}

StartedProgram StartProgram(const std::filesystem::path& scratch, const std::string& tag,
                            const std::vector<std::string>& args, const EnvChanges& env, std::string_view input) {
  StartedProgram program{-1, scratch, tag};
  {
    // The inner block closes the stream, so the input is on disk before the child opens it.
    std::ofstream in(scratch / (tag + ".in"), std::ios::binary | std::ios::trunc);
    in.write(input.data(), static_cast<std::streamsize>(input.size()));
  }
  program.pid = fork();
  if (program.pid == 0) {
    // Runs in the child, so the test's own environment stays unchanged.
    for (const auto& [name, value] : env) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    int in = open((scratch / (tag + ".in")).c_str(), O_RDONLY);
    int out = open((scratch / (tag + ".out")).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open((scratch / (tag + ".err")).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached when execv fails; 127 is also the shell's code for a command not found.
    _exit(127);
  }
  return program;
}

ProgramRun FinishProgram(const StartedProgram& program) {
  ProgramRun run;
  int status = 0;
  // A failed fork or a death by signal leaves the status at -1.
  if (program.pid > 0 && waitpid(program.pid, &status, 0) == program.pid && WIFEXITED(status))
    run.status = WEXITSTATUS(status);
  run.out = ReadAll(program.scratch / (program.tag + ".out"));
  run.err = ReadAll(program.scratch / (program.tag + ".err"));
  return run;
}

ProgramRun RunProgram(const std::filesystem::path& scratch, const std::vector<std::string>& args,
                      const EnvChanges& env, std::string_view input) {
  return FinishProgram(StartProgram(scratch, "run", args, env, input));
}

ProgramRun RunCtl(const std::filesystem::path& scratch, std::vector<std::string> args, const EnvChanges& env,
                  std::string_view input) {
  args.insert(args.begin(), (BuildBinDir() / "corvane-ctl").string());
  return RunProgram(scratch, args, env, input);
}

}  // namespace corvane::testing
