"""Runs a command inside a user-mode Linux guest: a kernel with PPP, on any
machine with Debian's user-mode-linux package (docs/LINUX-DIALING.md).

The guest's root is the host's own file tree (hostfs), so the build's programs
run in it unchanged. Inside the guest, and only there, proc, sys, devtmpfs and
devpts are mounted, and a tmpfs over /run (with /run/lock, mode 1777),
/dev/shm and /var/tmp: hostfs writes reach the host's files, and the guest must
change nothing of the host's and leave nothing behind. /etc is a private copy
(on the /run tmpfs, bind-mounted over it) before anything else runs: pppd, its
ip-up scripts and the resolver change /etc/resolv.conf by writing a file beside
it and renaming it over, which a copy of the single file mounted over the
original would not take. In that copy /etc/ppp holds exactly the files of the
distribution's ppp package as shipped (package_ppp_files), never the host's
local changes and never an empty folder. The PPP modules (and those of the pptp
tunnel) are loaded, lo is brought up, and a user that exists only in the guest
is made in the copy's /etc/passwd and /etc/group, in groups dialout and dip;
its home (for a device root and its runtime folder) is on the guest's /run
tmpfs, since files a guest user creates on hostfs become host root's, mode
0644, and cannot be written again by that user.

The command runs as guest root with the environment below (and the host's
CORVANE_BUILD_DIR, and what the caller adds); its exit status and
output come back through the share folder the caller names (a host folder that
no guest mount hides), and the guest powers off. The whole run has a hard time
limit. A guest that cannot boot, or that ends without the command's status, is
a failure (GuestError) that says why; it is never a skip.

    GUEST_SHARE   the share folder
    GUEST_USER    the guest-only user's name (GUEST_UID, GUEST_GID its ids)
    GUEST_HOME    its home, on tmpfs, owned by it

Command line: guest.py SHARE_DIR [--timeout S] [--mem M] [--shim SO] -- COMMAND...
prints the command's output and exits with its status.
"""
import glob
import hashlib
import os
import shlex
import shutil
import signal
import subprocess
import sys
import time

KERNEL = "/usr/bin/linux.uml"
MODULES = "/usr/lib/uml/modules"
# Load order matters: each module needs the ones before it.
PPP_MODULES = ["lib/crc-ccitt", "drivers/net/slip/slhc", "drivers/net/ppp/ppp_generic", "drivers/net/ppp/ppp_async",
               "lib/crypto/libarc4", "drivers/net/ppp/ppp_mppe", "net/ipv4/gre",
               "drivers/net/ppp/pppox", "drivers/net/ppp/pptp",
               # A stand-in for a desktop's own network, with the default route.
               "drivers/net/dummy"]
USER, UID, GID = "dialer", 4242, 4242
HOME = "/run/home/" + USER


class GuestError(Exception):
    """The guest did not run the command to its end; the message says why."""


class GuestResult:
    def __init__(self, status, output, boot_seconds, wall_seconds, kernel_log):
        self.status = status              # the command's exit status
        self.output = output              # its standard output and error
        self.boot_seconds = boot_seconds  # the guest's uptime when its init began
        self.wall_seconds = wall_seconds  # the whole run, boot to power-off
        self.kernel_log = kernel_log      # the kernel's console, a file in the share folder


INIT = r"""#!/bin/sh
# The guest's init (process 1): it must never exit, which would panic the guest.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
S=%(share)s
finish() { sync; echo o > /proc/sysrq-trigger; while :; do sleep 60; done; }
# The kernel may have mounted devtmpfs itself.
mount -t proc proc /proc && mount -t sysfs sys /sys && { mountpoint -q /dev || mount -t devtmpfs dev /dev; } ||
  { echo "mounting proc, sys or devtmpfs failed" > $S/guest.error; finish; }
cut -d' ' -f1 /proc/uptime > $S/booted
mkdir -p /dev/pts /dev/shm
mount -t devpts -o ptmxmode=666,gid=5,mode=620 devpts /dev/pts
mount -t tmpfs -o mode=1777 shm /dev/shm
mount -t tmpfs -o mode=755 run /run
mkdir -p /run/lock && chmod 1777 /run/lock
# The guest's own /etc before anything writes there: the host's as it is, with
# the ppp package's shipped files as its /etc/ppp.
mkdir /run/etc && cp -a /etc/. /run/etc/ && mount --bind /run/etc /etc ||
  { echo "copying /etc failed" > $S/guest.error; finish; }
rm -rf /etc/ppp && cp -a $S/ppp-etc /etc/ppp ||
  { echo "installing the ppp package's files failed" > $S/guest.error; finish; }
mount -t tmpfs -o mode=1777 vartmp /var/tmp
K=%(modules)s/$(uname -r)/kernel
for m in %(module_list)s; do
  insmod $K/$m.ko 2>> $S/modules.log || echo "insmod $m failed" >> $S/modules.log
done
ip link set lo up
# The guest-only user, in dialout and dip, in the guest's copy of /etc.
echo "%(user)s:x:%(uid)d:%(gid)d:dialer:%(home)s:/bin/sh" >> /etc/passwd
echo "%(user)s:x:%(gid)d:" >> /etc/group
sed -i -E 's/^(dialout|dip):([^:]*):([0-9]+):(.*)$/\1:\2:\3:\4,%(user)s/; s/:,%(user)s$/:%(user)s/' /etc/group
mkdir -p %(home)s && chown %(uid)d:%(gid)d %(home)s && chmod 700 %(home)s
# The kernel keeps the AVX-512 and AMX registers per host process only
# (XstateShim.cpp): threads of one guest program must not use them.
export GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW,-AVX512DQ,-AVX512CD,-AMX_TILE,-AMX_INT8,-AMX_BF16
export QT_NO_CPU_FEATURE="avx512f avx512cd avx512bw avx512dq avx512vl avx512ifma avx512vbmi avx512vbmi2"
export GUEST_SHARE=$S GUEST_USER=%(user)s GUEST_UID=%(uid)d GUEST_GID=%(gid)d GUEST_HOME=%(home)s HOME=/root
cd $S
timeout -s KILL %(limit)d /bin/sh $S/command > $S/command.log 2>&1 < /dev/null
echo $? > $S/status.tmp && mv $S/status.tmp $S/status
finish
"""


def kernel_version():
    """The guest kernel's module version, or None when the package is missing."""
    if not os.access(KERNEL, os.X_OK) or not os.path.isdir(MODULES):
        return None
    versions = sorted(os.listdir(MODULES))
    return versions[-1] if versions else None


def package_ppp_files(dest):
    """Puts the ppp package's /etc/ppp, as the distribution ships it, into the
    folder `dest` (made here): the host's own files when `dpkg --verify ppp`
    finds none of them changed, else those of the package's archive in apt's
    cache (of the installed version). GuestError when neither can be had:
    a guest with other ppp files would prove nothing about a user's machine."""
    def query(*words):
        r = subprocess.run(list(words), capture_output=True, text=True)
        if r.returncode != 0:
            raise GuestError("%s failed: %s" % (" ".join(words), r.stderr.strip()))
        return r.stdout
    paths = [p for p in query("dpkg-query", "-L", "ppp").splitlines() if p == "/etc/ppp" or p.startswith("/etc/ppp/")]
    # dpkg --verify exits 1 when something differs; its lines end with the path.
    verify = subprocess.run(["dpkg", "--verify", "ppp"], capture_output=True, text=True).stdout
    changed = [l.split()[-1] for l in verify.splitlines() if l.split() and l.split()[-1].startswith("/etc/ppp")]
    if os.path.exists(dest):
        shutil.rmtree(dest)
    if not changed:
        # Owners and modes too: the package's peers folder is group dip's, mode 2750.
        for path in sorted(paths):
            target = dest + path[len("/etc/ppp"):]
            if os.path.isdir(path) and not os.path.islink(path):
                os.makedirs(target, exist_ok=True)
            else:
                shutil.copy2(path, target, follow_symlinks=False)
            st = os.lstat(path)
            os.lchown(target, st.st_uid, st.st_gid)
            if not os.path.islink(path):
                os.chmod(target, st.st_mode & 0o7777)
        return "the host's files (dpkg --verify ppp: unchanged)"
    version = query("dpkg-query", "-W", "-f=${Version}", "ppp").replace(":", "%3a")
    archives = glob.glob("/var/cache/apt/archives/ppp_%s_*.deb" % version)
    if not archives:
        raise GuestError("the host's ppp files differ from the package's (%s) and its archive ppp_%s is not in "
                         "/var/cache/apt/archives (apt-get install --reinstall --download-only ppp)"
                         % (", ".join(changed), version))
    unpacked = dest + ".deb"
    shutil.rmtree(unpacked, ignore_errors=True)
    os.makedirs(unpacked)
    query("dpkg-deb", "-x", archives[0], unpacked)
    query("cp", "-a", os.path.join(unpacked, "etc", "ppp"), dest)
    shutil.rmtree(unpacked, ignore_errors=True)
    return "the package's archive " + archives[0]


# The host's files a guest could reach and must never change.
WATCHED = ["/etc/resolv.conf", "/etc/hosts", "/etc/passwd", "/etc/group", "/etc/ppp"]


def host_files():
    """What the guest must leave as it is: the names in /etc beside the watched
    ones (where a script's temporary or backup copy would appear; the rest of
    /etc is the host's package manager's), and each watched file's (or each
    file under a watched folder's) owner, mode and checksum."""
    beside = tuple(os.path.basename(p) for p in WATCHED)
    seen = {"/etc": sorted(n for n in os.listdir("/etc") if n.startswith(beside))}
    for top in WATCHED:
        for folder, dirs, files in (os.walk(top) if os.path.isdir(top) else [(os.path.dirname(top), [], [os.path.basename(top)])]):
            for name in dirs + files:
                path = os.path.join(folder, name)
                st = os.lstat(path)
                digest = None
                if os.path.isfile(path) and not os.path.islink(path):
                    with open(path, "rb") as f:
                        digest = hashlib.sha256(f.read()).hexdigest()
                seen[path] = (st.st_mode, st.st_uid, digest)
    return seen


def default_shim():
    """The kernel's XSAVE shim of the build (CORVANE_BUILD_DIR), or None."""
    build = os.environ.get("CORVANE_BUILD_DIR")
    path = os.path.join(build, "tests", "uml_xstate_shim.so") if build else None
    return path if path and os.path.exists(path) else None


def run(command, share, timeout=170, mem="512M", shim=None, env=None):
    """Runs `command` (a list of words) as guest root; a GuestResult. The share
    folder must exist and not lie under /run, /etc, /dev, /proc, /sys or
    /var/tmp. `env` (a dict) is exported to the command, after the host's
    CORVANE_BUILD_DIR when that is set.
    `shim` is the XstateShim library preloaded into the kernel (default: the
    build's); without it the guest runs only on a host whose CPU has no XSAVE
    state beyond AVX."""
    share = os.path.abspath(share)
    for hidden in ("/run", "/etc", "/dev", "/proc", "/sys", "/var/tmp"):
        if share == hidden or share.startswith(hidden + "/"):
            raise GuestError("the share folder %s would be hidden inside the guest by its %s" % (share, hidden))
    if kernel_version() is None:
        raise GuestError("no user-mode Linux kernel: %s or %s is missing (apt-get install user-mode-linux)"
                         % (KERNEL, MODULES))
    for name in ("status", "booted", "guest.error", "command.log", "modules.log"):
        if os.path.exists(os.path.join(share, name)):
            os.remove(os.path.join(share, name))
    package_ppp_files(os.path.join(share, "ppp-etc"))
    exported = {k: os.environ[k] for k in ("CORVANE_BUILD_DIR",) if os.environ.get(k)}
    exported.update(env or {})
    init = os.path.join(share, "init.sh")
    with open(init, "w") as f:
        f.write(INIT % {"share": shlex.quote(share), "modules": MODULES, "module_list": " ".join(PPP_MODULES),
                        "user": USER, "uid": UID, "gid": GID, "home": HOME, "limit": max(10, timeout - 15)})
    os.chmod(init, 0o755)
    with open(os.path.join(share, "command"), "w") as f:
        for name, value in sorted(exported.items()):
            f.write("export %s=%s\n" % (name, shlex.quote(value)))
        f.write("exec " + " ".join(shlex.quote(w) for w in command) + "\n")
    uml_dir = os.path.join(share, "uml")  # the kernel's own pid file and control socket
    os.makedirs(uml_dir, exist_ok=True)
    kernel_log = os.path.join(share, "kernel.log")
    started = time.monotonic()
    with open(kernel_log, "w") as log:
        # The kernel's memory file goes to TMPDIR (unlinked at once); keep it off the share folder.
        env = dict(os.environ, TMPDIR="/dev/shm" if os.path.isdir("/dev/shm") else "/tmp")
        shim = shim or default_shim()
        if shim:
            env["LD_PRELOAD"] = os.path.abspath(shim)
        proc = subprocess.Popen([KERNEL, "mem=" + mem, "rootfstype=hostfs", "rootflags=/", "rw", "init=" + init,
                                 "uml_dir=" + uml_dir, "umid=corvane-test", "con0=fd:0,fd:1", "con=null"],
                                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, env=env,
                                start_new_session=True)
        try:
            proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            raise GuestError("the guest did not power off within %d s (see %s)" % (timeout, kernel_log))
        finally:
            try:
                os.killpg(proc.pid, signal.SIGKILL)  # the kernel's helper processes
            except ProcessLookupError:
                pass
    wall = time.monotonic() - started
    shutil.rmtree(uml_dir, ignore_errors=True)

    def read(name):
        try:
            with open(os.path.join(share, name), errors="replace") as f:
                return f.read()
        except OSError:
            return None
    booted = read("booted")
    status = read("status")
    if read("guest.error"):
        raise GuestError("the guest's init failed: " + read("guest.error").strip())
    if booted is None:
        with open(kernel_log, errors="replace") as f:
            tail = f.read()[-1500:]
        raise GuestError("the guest kernel did not boot to its init (exit %s); its console ends:\n%s"
                         % (proc.returncode, tail))
    if status is None:
        raise GuestError("the guest powered off without the command's status (see %s)" % kernel_log)
    output = read("command.log") or ""
    status = int(status.strip())
    if status == 137:
        output += "\n[guest: the command was killed at the guest's time limit]\n"
    return GuestResult(status, output, float(booted), wall, kernel_log)


def as_user(words):
    """`words` run as the guest-only user, with its groups (dialout, dip)."""
    return ["setpriv", "--reuid=%d" % UID, "--regid=%d" % GID, "--init-groups", "--"] + list(words)


def main(argv):
    if "--" not in argv or argv.index("--") < 1:
        sys.stderr.write("usage: guest.py SHARE_DIR [--timeout S] [--mem M] [--shim SO] -- COMMAND...\n")
        return 2
    split = argv.index("--")
    opts, command = argv[:split], argv[split + 1:]
    share, timeout, mem, shim = opts[0], 170, "512M", None
    i = 1
    while i + 1 < len(opts):
        if opts[i] == "--timeout":
            timeout = int(opts[i + 1])
        elif opts[i] == "--mem":
            mem = opts[i + 1]
        elif opts[i] == "--shim":
            shim = opts[i + 1]
        i += 2
    os.makedirs(share, exist_ok=True)
    try:
        r = run(command, share, timeout, mem, shim)
    except GuestError as e:
        sys.stderr.write("guest: %s\n" % e)
        return 1
    sys.stdout.write(r.output)
    sys.stderr.write("guest: booted in %.2f s, %.1f s in all\n" % (r.boot_seconds, r.wall_seconds))
    return r.status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
