// corvane-ctl: provisioning and automation for a Corvane device.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/system/CoreDumps.h"
#include "tools/CtlVerb.h"

using corvane::ctl::RegisteredVerbs;

static void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: corvane-ctl VERB [ARGS...]\n\nverbs:\n");
  for (const auto& v : RegisteredVerbs()) std::fprintf(out, "  %-10s %s\n", v.name, v.summary);
  std::fprintf(out,
               "\n'corvane-ctl VERB --help' describes a verb; 'corvane-ctl --version' prints the version.\n"
               "The device root is CORVANE_ROOT, else $XDG_DATA_HOME/corvane/device.\n");
}

int main(int argc, char** argv) {
  // Some verbs take a password; none leaves it in a core file.
  corvane::DisableCoreDumps();
  if (argc < 2) {
    PrintUsage(stderr);
    return corvane::ctl::kExitUsage;
  }
  std::string verb = argv[1];
  if (corvane::ctl::IsHelp(verb)) {
    PrintUsage(stdout);
    return corvane::ctl::kExitOk;
  }
  if (verb == "--version" && argc == 2) {
    std::printf("corvane-ctl %s\n", CORVANE_VERSION);
    return corvane::ctl::kExitOk;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  if (const auto* v = corvane::ctl::FindVerb(verb)) return v->run(args);
  std::fprintf(stderr, "corvane-ctl: unknown verb '%s'\n", verb.c_str());
  PrintUsage(stderr);
  return corvane::ctl::kExitUsage;
}
