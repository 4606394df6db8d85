#pragma once

namespace corvane {

// Keeps the calling process out of core files for the rest of its life: no
// core file is written (a soft and hard size limit of 0, which the
// process's children inherit) and the process is not dumpable (no core, and
// no other process of the user may attach to it or read its memory). The
// programs that hold a password in the clear call it first thing. False
// when either could not be set.
bool DisableCoreDumps();

// True when the calling process can leave a core file.
bool CoreDumpsEnabled();

}  // namespace corvane
