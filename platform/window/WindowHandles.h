#pragma once

#include <cstdint>

namespace corvane {

// 32-bit window handles, unique on the device among the windows that exist:
// the owning process id in the high 22 bits (Linux process ids stay below
// 2^22) and a serial of the process in the low 10 bits. A handle is never 0.
// Thread-safe.
//
// Allocate gives 0 when the process already holds 1024 handles.
std::uint32_t AllocateWindowHandle();
// Makes the handle's serial free again; unknown handles are ignored.
void ReleaseWindowHandle(std::uint32_t handle);
// The process id part of a handle.
inline std::uint32_t WindowHandleProcess(std::uint32_t handle) { return handle >> 10; }

}  // namespace corvane
