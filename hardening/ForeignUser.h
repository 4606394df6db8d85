#pragma once

#include <sys/types.h>

#include <functional>

namespace corvane {

// The user every test acts as when it needs someone other than the owner.
inline constexpr uid_t kNobodyUid = 65534;
inline constexpr gid_t kNobodyGid = 65534;

// Forks; the child drops to `uid`/`gid` (the caller must be root), runs
// `body` and exits with its result. Returns that exit code, 100 when the
// child could not change user, 200 when it did not exit normally.
int RunAsUser(uid_t uid, gid_t gid, const std::function<int()>& body);

// The same, but the caller goes on while the child runs: the child's id,
// to be reaped with WaitForExitCode.
pid_t StartAsUser(uid_t uid, gid_t gid, const std::function<int()>& body);
int WaitForExitCode(pid_t child);

}  // namespace corvane
