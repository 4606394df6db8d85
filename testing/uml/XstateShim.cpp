// Preloaded into the user-mode Linux kernel (linux.uml) by testing/uml/guest.py.
//
// The guest kernel keeps a fixed-size copy of each guest thread's FPU state
// (x87, SSE, the XSAVE header and the upper halves of the AVX registers) and
// moves it with PTRACE_GETREGSET/SETREGSET on NT_X86_XSTATE. A host whose CPU
// has larger XSAVE state (AVX-512, AMX) refuses a SETREGSET that is not the
// whole buffer (EFAULT), and the guest's first process dies at once. Here both
// calls go through a buffer of the host's full size: a GET hands back the part
// the guest keeps; a SET writes the guest's part over the thread's current full
// state. The state beyond the guest's part (the AVX-512 and AMX registers) is
// then not kept per guest thread, so the guest's init runs its programs with
// glibc's AVX-512 paths switched off.
#include <dlfcn.h>
#include <elf.h>
#include <sys/ptrace.h>
#include <sys/uio.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace {

using PtraceFn = long (*)(int, pid_t, void*, void*);

PtraceFn RealPtrace() {
  static PtraceFn real = reinterpret_cast<PtraceFn>(dlsym(RTLD_NEXT, "ptrace"));
  return real;
}

constexpr std::size_t kRoom = 64 * 1024;
alignas(64) thread_local unsigned char full[kRoom];

}  // namespace

extern "C" long ptrace(enum __ptrace_request request, ...) {
  va_list ap;
  va_start(ap, request);
  pid_t pid = va_arg(ap, pid_t);
  void* addr = va_arg(ap, void*);
  void* data = va_arg(ap, void*);
  va_end(ap);
  PtraceFn real = RealPtrace();
  if (!real) {
    errno = ENOSYS;
    return -1;
  }
  const bool xstate = reinterpret_cast<unsigned long>(addr) == NT_X86_XSTATE;
  if (!xstate || (request != PTRACE_GETREGSET && request != PTRACE_SETREGSET) || data == nullptr)
    return real(request, pid, addr, data);
  auto* part = static_cast<iovec*>(data);
  iovec whole{full, kRoom};
  if (real(PTRACE_GETREGSET, pid, addr, &whole) < 0) return -1;
  const std::size_t n = part->iov_len < whole.iov_len ? part->iov_len : whole.iov_len;
  if (request == PTRACE_GETREGSET) {
    std::memcpy(part->iov_base, full, n);
    part->iov_len = n;
    return 0;
  }
  std::memcpy(full, part->iov_base, n);
  return real(PTRACE_SETREGSET, pid, addr, &whole);
}
