/*
 * Sets and reads the core size limit and the dumpable flag, which together decide whether this
 * process can leave a core file.
 */
#include "platform/system/CoreDumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace corvane {

bool DisableCoreDumps() {
  const rlimit none{0, 0};
  const bool limited = ::setrlimit(RLIMIT_CORE, &none) == 0;
  // Tried even when the limit could not be set.
  const bool undumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
  return limited && undumpable;
}

bool CoreDumpsEnabled() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_CORE, &limit) == 0 && limit.rlim_cur == 0) return false;
  return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0;
}

}  // namespace corvane
