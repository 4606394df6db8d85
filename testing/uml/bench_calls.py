#!/usr/bin/env python3
"""The guest benchmark of a call's start and end (`make bench`, never a gate
of `make test`): in one user-mode Linux guest (guest.py), with the provider's
end of calls_test.py beside it, round robin over ROUNDS calls each of

  floor     pppd with chat as its connect program, from a peers file
  ras_dial  corvane-ctl ras dial NAME --password - --hold ...
  dialer    the dialer's whole call from its Connect button
  own_modem_phase  ras dial with a peers file that names no connect program:
            the dialer's modem phase on its own line, then pppd (the way of
            an older install), for comparison

each timed from its start to the link's address on ppp0, and from its hang-up
(SIGTERM to pppd, SIGTERM to ras dial, Disconnect answered Yes) until every
process of the call is gone. The provider's pppd log says how often the
provider had to repeat its first LCP request (a request lost while the
caller's pppd set the line up). Prints each median with its spread, its target
and whether it holds.

Command line: bench_calls.py [--rounds N]; CORVANE_BUILD_DIR names the build.
Inside the guest: bench_calls.py --inside SHARE ROUNDS.
"""
import fcntl
import json
import os
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(REPO, "scripts"))
import corvanedrive as cd  # noqa: E402
import guest  # noqa: E402
import calls_test as calls  # noqa: E402

NUMBER = "16175550100"
KINDS = ("floor", "ras_dial", "dialer", "own_modem_phase")
# The targets, as multiples of the floor's median.
TARGETS = {("ras_dial", "start"): 1.0, ("dialer", "start"): 1.3,
           ("ras_dial", "hangup"): 1.2, ("dialer", "hangup"): 1.2}
PEER = "/etc/ppp/peers/corvane"
FLOOR_PEER = """noauth
connect "/usr/sbin/chat -v '' AT OK ATDT%s CONNECT ''"
""" % NUMBER


def has_address(interface="ppp0"):
    """True once `interface` has an IPv4 address (SIOCGIFADDR)."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        fcntl.ioctl(s.fileno(), 0x8915, struct.pack("256s", interface.encode()))
        return True
    except OSError:
        return False
    finally:
        s.close()


def wait(probe, timeout, what, step=0.01):
    deadline = time.monotonic() + timeout
    while not probe():
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(step)
    return time.monotonic()


def lcp_requests(provider_log):
    """How many LCP configure requests the provider sent before its first
    acknowledgement from the caller: 1 when nothing was lost."""
    try:
        with open(provider_log) as f:
            lines = f.read().splitlines()
    except OSError:
        return None
    sent = 0
    for l in lines:
        if "sent [LCP ConfReq" in l:
            sent += 1
        if "rcvd [LCP ConfAck" in l:
            break
    return sent


class Warmup(Exception):
    """The call asked for its line: not a figure."""


class Bench(calls.Inside):
    """One round robin of the three kinds of call; Inside's set-up and clean-up."""

    @classmethod
    def setUpClass(cls):
        calls.Inside.setUpClass.__func__(calls.Inside)  # its counters live on Inside

    def fresh_modem(self, name):
        if self.modem:
            self.modem.stop()
        provider_log = os.path.join(self.work, name + "-provider.log")
        self.modem = calls.Modem(os.path.join(self.work, name + ".log"), calls.provider_pppd(provider_log))
        if not os.path.isdir(os.path.join(self.dev.root, "Windows")):
            return provider_log  # provisioned later, for this modem
        ini = "[Line 0]\nName=%s\nDevice=%s\n" % (calls.DEVICE, self.modem.path)
        calls.sh(*guest.as_user(["sh", "-c", 'cat > "$0"', os.path.join(self.dev.root, "Windows", "linux.ini")]),
                 input=ini)
        return provider_log

    def gone(self, proc=None):
        return (proc is None or proc.poll() is not None) and not calls.pppd_pids(user=True)

    def floor(self):
        t0 = time.monotonic()
        proc = subprocess.Popen(guest.as_user(["/usr/sbin/pppd", "call", "bench-floor", self.modem.path, "115200",
                                               "crtscts", "modem", "nodetach", "lcp-echo-interval", "30",
                                               "lcp-echo-failure", "4", "user", "demo", "password", "demo",
                                               "noipdefault"]),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.dev.env)
        up = wait(has_address, 40, "the floor's link")
        pid = calls.pppd_pids(user=True)[0]
        t1 = time.monotonic()
        os.kill(pid, 15)
        down = wait(lambda: self.gone(proc), 20, "the floor's pppd to end")
        return up - t0, down - t1

    def ras_dial(self, kind="ras_dial"):
        t0 = time.monotonic()
        proc = subprocess.Popen([*self.dev.wrap, os.path.join(calls.BIN, "corvane-ctl"), "ras", "dial", "Real",
                                 "--user", "demo", "--password", "-", "--hold", "600"],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                env=self.dev.env, text=True)
        proc.stdin.write("demo\n")
        proc.stdin.close()
        states = []  # (seconds since the start, state) of each notification

        def note():
            for line in proc.stdout:
                try:
                    states.append((round(time.monotonic() - t0, 3), json.loads(line)["state"]))
                except (ValueError, KeyError):
                    pass
        threading.Thread(target=note, daemon=True).start()
        up = wait(has_address, 40, "ras dial's link")
        self.ras_dial_states.setdefault(kind, []).append(states)
        t1 = time.monotonic()
        proc.send_signal(15)
        down = wait(lambda: self.gone(proc), 20, "ras dial and its pppd to end")
        return up - t0, down - t1

    def own_modem_phase(self):
        with open(PEER) as f:
            installed = f.read()
        calls.write(PEER, "".join(l + "\n" for l in installed.splitlines() if not l.startswith("connect ")), 0o644)
        try:
            return self.ras_dial("own_modem_phase")
        finally:
            calls.write(PEER, installed, 0o644)

    def dialer(self):
        self.start()
        self.pick_city()
        self.dev.ui("select-rows", self.form, str(cd.MAIN_FORM_LIST), "0")
        t0 = time.monotonic()
        self.dev.ui("click", self.form, str(cd.MAIN_FORM_CONNECT))
        asked = []
        look = [time.monotonic() + 2]

        def up_or_asked():
            if has_address():
                return True
            # Only the first call asks for the line (the warm-up's); looking
            # costs a program run, so seldom.
            if time.monotonic() > look[0] and self.dev.windows("CDeviceSelectDlg"):
                asked.append(True)
                self.dev.wait_status_dialog(calls.DEVICE)
            if time.monotonic() > look[0]:
                look[0] = time.monotonic() + 2
            return False
        try:
            up = wait(up_or_asked, 40, "the dialer's link")
        except AssertionError:
            self.figure("dialer_failed", {"windows": self.dev.tree(), "connections": self.connections()})
            raise
        self.wait_connected()
        self.dev.ui("click", cd.STATUS_DIALOG, str(cd.STATUS_CANCEL))
        self.dev.wait_message_box("Do you really want to disconnect", 10)
        t1 = time.monotonic()
        self.dev.ui("answer", "Yes")
        down = wait(lambda: self.gone(), 30, "the dialer's pppd to end")
        exited = wait(lambda: self.gone(self.dev.corvane), 30, "the dialer to end")
        self.dialer_exit.append(round(exited - t1, 3))
        self.dev.corvane = None
        if asked:
            raise Warmup()
        return up - t0, down - t1

    def test_bench(self):
        self.figure("install", self.install().splitlines())
        calls.write("/etc/ppp/peers/bench-floor", FLOOR_PEER, 0o644)
        self.fresh_modem("first")
        self.provision()
        self.dev.ctl("ras", "new-entry", "Real", "--device", calls.DEVICE, "--phone", NUMBER)
        rounds = int(os.environ.get("BENCH_ROUNDS", "6"))
        self.dialer_exit = []  # from the answer Yes to the dialer's own end
        self.ras_dial_states = {}  # the notifications' times of each ras dial, by kind
        results = {k: [] for k in KINDS}
        self.fresh_modem("warm-up")
        try:
            self.dialer()
        except Warmup:
            pass
        self.dialer_exit = []
        self.wait_until(lambda: "CLOSED line" in self.modem.lines(), 10, "the line to be closed")
        for r in range(rounds):
            for kind in KINDS:
                provider_log = self.fresh_modem("%s-%d" % (kind, r))
                start, hangup = getattr(self, kind)()
                results[kind].append({"start": round(start, 3), "hangup": round(hangup, 3),
                                      "lcp_requests": lcp_requests(provider_log)})
                self.wait_until(lambda: "CLOSED line" in self.modem.lines(), 10, "the line to be closed")
        self.figure("calls", results)
        self.figure("dialer_exit", self.dialer_exit)
        self.figure("ras_dial_states", self.ras_dial_states)

    def test_connect_program(self):
        """What pppd gives its connect program when a user dials: ids, environment, descriptors."""
        self.install()
        out = os.path.join(guest.HOME, "connect-program.txt")
        calls.write("/etc/ppp/peers/bench-probe", 'noauth\nconnect "sh -c \'(id; env; ls -l /proc/self/fd; '
                    'stty -a) > %s 2>&1; exit 1\'"\n' % out, 0o644)
        self.fresh_modem("probe")
        r = calls.sh(*guest.as_user(["/usr/sbin/pppd", "call", "bench-probe", self.modem.path, "115200", "nodetach"]),
                     check=False, env=self.dev.env)
        with open(out) as f:
            self.figure("connect_program", {"pppd_status": r.returncode, "seen": f.read().splitlines()})


def spread(values):
    return (min(values), max(values))


def report(calls_by_kind):
    lines = []
    medians = {}
    for kind in KINDS:
        for what in ("start", "hangup"):
            values = [c[what] for c in calls_by_kind[kind]]
            medians[(kind, what)] = statistics.median(values)
    for kind in KINDS:
        for what in ("start", "hangup"):
            values = [c[what] for c in calls_by_kind[kind]]
            m = medians[(kind, what)]
            lo, hi = spread(values)
            line = "%-9s %-7s median %6.2f s  (%.2f … %.2f, n=%d)" % (kind, what, m, lo, hi, len(values))
            target = TARGETS.get((kind, what))
            if target is not None:
                floor = medians[("floor", what)]
                ratio = m / floor if floor else float("inf")
                line += "  %.2f× the floor, target ≤ %.1f×: %s" % (ratio, target,
                                                                     "holds" if ratio <= target else "MISSED")
            lines.append(line)
        restarts = [c["lcp_requests"] for c in calls_by_kind[kind] if c["lcp_requests"] is not None]
        lines.append("%-9s LCP      the provider repeated its first request in %d of %d calls"
                     % (kind, sum(1 for x in restarts if x > 1), len(restarts)))
    return "\n".join(lines)


def run_inside(share, rounds):
    os.environ["BENCH_ROUNDS"] = str(rounds)
    calls.SHARE = share
    suite = unittest.TestSuite([Bench("test_connect_program"), Bench("test_bench")])
    result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
    with open(os.path.join(share, "bench.json"), "w") as f:
        json.dump({"ok": result.wasSuccessful(), "figures": calls.Inside.figures}, f, indent=1)
    return 0


def main(argv):
    rounds = 6
    if "--rounds" in argv:
        rounds = int(argv[argv.index("--rounds") + 1])
    share = tempfile.mkdtemp(prefix="corvane-bench-")
    r = guest.run([sys.executable, os.path.abspath(__file__), "--inside", share, str(rounds)], share,
                  timeout=150 + 100 * rounds)
    try:
        with open(os.path.join(share, "bench.json")) as f:
            data = json.load(f)
    except (OSError, ValueError):
        sys.stderr.write(r.output[-4000:])
        sys.stderr.write("\nguest benchmark: no figures (share %s)\n" % share)
        return 1
    if data["figures"].get("test_connect_program"):
        print(json.dumps(data["figures"]["test_connect_program"], indent=1))
    figures = data["figures"].get("test_bench", {})
    if not data["ok"] or "calls" not in figures:
        sys.stderr.write(r.output[-4000:])
        sys.stderr.write("\nguest benchmark: the run failed (share %s)\n" % share)
        return 1
    print("Guest calls, %d rounds (start: to the link's address; hangup: until every process is gone)" % rounds)
    print(report(figures["calls"]))
    if figures.get("dialer_exit"):
        print("dialer    exit    median %6.2f s  (%.2f … %.2f): from the answer Yes to the dialer's own end"
              % (statistics.median(figures["dialer_exit"]), min(figures["dialer_exit"]), max(figures["dialer_exit"])))
    if os.environ.get("BENCH_JSON"):
        print(json.dumps({k: figures.get(k) for k in ("calls", "ras_dial_states", "dialer_exit")}))
    return 0


if __name__ == "__main__":
    if len(sys.argv) >= 4 and sys.argv[1] == "--inside":
        sys.exit(run_inside(sys.argv[2], int(sys.argv[3])))
    sys.exit(main(sys.argv[1:]))
