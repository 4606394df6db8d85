#!/usr/bin/env python3
"""Whole calls for real over a real PPP link, inside a user-mode Linux guest
(guest.py beside this file): the real corvane, offscreen, driven through
corvane-ctl ui on a --linux device, run by an ordinary user (groups dialout and
dip) with Debian's pppd and the ppp package's own /etc/ppp files; the provider's end in a network namespace of its own:
the test modem on a pseudo-terminal bridged after CONNECT to a provider-side
pppd, pptpd for the tunnel, and flowmark-collector on the provider's link
address, so that the agent's upload crosses the link.

On the host (CTest): boots one guest for the scenarios named on the command
line (all by default) and checks each scenario's result. Inside the guest
(--inside SHARE): runs the scenarios as guest root and writes SHARE/results.json.

CORVANE_BUILD_DIR names the build folder (the host's reaches the guest).
"""
import grp
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "scripts"))
sys.path.insert(0, HERE)
import corvanedrive as cd  # noqa: E402
import guest  # noqa: E402

BUILD = os.path.abspath(os.environ.get("CORVANE_BUILD_DIR", os.path.join(REPO, "build")))
BIN = os.path.join(BUILD, "bin")
MODEM = os.path.join(BUILD, "tests", "testdoubles", "fake_modem")
PROVIDER, CALLER = "169.254.0.1", "169.254.0.2"
TUNNEL_SERVER, TUNNEL_CALLER = "169.254.1.1", "169.254.1.2"
DEVICE = "Hayes Compatible on COM1:"
USERPREF_MAIN = "software\\Nomra\\NomraDialer\\userpref.ini\\Main"
USERPREF_CONNECT = "software\\Nomra\\NomraDialer\\userpref.ini\\Connect"
ACTIONS_KEY = cd.ACTIONS_KEY
VPN_KEY = "software\\Nomra\\NomraDialer\\raspref.ini\\Vpn"
ACCESS_DENIED = ("Access denied because your username/password is invalid.  "
                 "Please confirm your username/password was input correctly.\"")
TERMINATED = r"^The connection was terminated\.$"
STATUS_LINE = 1011  # the Connection Status dialog's status line
ATTEMPT_LINE = 1012  # and its attempt line

# The ordinary user's PATH: a Debian login's (ENV_PATH in /etc/login.defs),
# without /usr/sbin where pppd lives; the programs find pppd at its
# installed path.
DEBIAN_LOGIN_PATH = "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games"
USER_PATH = DEBIAN_LOGIN_PATH

# The provider's internet: its name servers (those of the device's customer
# profile, and its link address for usepeerdns) and a web page, all in its
# namespace; the desktop's own network with the default route before a call.
NAME_SERVERS = ["192.0.2.53", "198.51.100.53"]  # examples/device/config.reg's DNS
PROVIDER_NAME_SERVER = "203.0.113.53"  # the provider's pppd gives it (ms-dns)
WEB_NAME, WEB_ADDRESS, WEB_PAGE = "www.roam.example.net", "192.0.2.80", "Welcome to the roaming network."
DESKTOP_GATEWAY = "10.99.0.1"

SHARE = None  # inside the guest: the share folder
SCENARIOS = ["install_and_doctor", "good_call", "wrong_password", "provider_hangs_up", "no_lcp_echo_replies",
             "reconnect_after_the_provider_hangs_up", "cancel_while_negotiating", "ras_dial_hold", "tunnel", "tunnel_refused", "location_on_the_line",
             "login_script", "idle_hang_up", "internet_through_the_link", "provider_name_servers",
             "signals_end_the_call", "a_signal_ends_the_dialers_call"]


# --------------------------------------------------------------------------
# Inside the guest, as guest root.

def sh(*words, check=True, timeout=30, **kw):
    r = subprocess.run(list(words), capture_output=True, text=True, timeout=timeout, **kw)
    if check and r.returncode != 0:
        raise AssertionError("%s: exit %d: %s%s" % (" ".join(words), r.returncode, r.stdout, r.stderr))
    return r


def in_provider(*words):
    return ["ip", "netns", "exec", "provider", *words]


def write(path, text, mode=0o600):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)


def pppd_pids(user=None):
    """Process ids of running pppd processes (of the guest user's when `user`)."""
    out = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % pid) as f:
                if f.read().strip() != "pppd":
                    continue
            with open("/proc/%s/status" % pid) as f:
                uid = int(re.search(r"^Uid:\s+(\d+)", f.read(), re.M).group(1))
        except (OSError, AttributeError):
            continue
        if user is None or uid == guest.UID:
            out.append(int(pid))
    return out


def link_counters(namespace_words=()):
    """(rx, tx) bytes of ppp0, or None."""
    r = sh(*namespace_words, "cat", "/sys/class/net/ppp0/statistics/rx_bytes", "/sys/class/net/ppp0/statistics/tx_bytes",
           check=False)
    if r.returncode != 0:
        return None
    rx, tx = r.stdout.split()
    return int(rx), int(tx)


class Modem:
    """The test modem on a fresh pseudo-terminal in the provider's namespace,
    bridged after CONNECT to `bridge` (a shell command)."""

    def __init__(self, log, bridge, extra=()):
        self.log = log
        self.proc = subprocess.Popen(in_provider(MODEM, "--log", log, "--lifetime-s", "120", "--bridge", bridge,
                                                 *extra),
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.path = self.proc.stdout.readline().strip()
        if not self.path.startswith("/dev/pts/"):
            raise AssertionError("the test modem gave no terminal: %r" % self.path)
        # A serial line as Debian keeps one: root's, group dialout.
        os.chown(self.path, 0, 20)
        os.chmod(self.path, 0o660)

    def lines(self):
        try:
            with open(self.log) as f:
                return f.read().splitlines()
        except OSError:
            return []

    def dialled(self):
        return [l[3:] for l in self.lines() if l.startswith("AT ATD")]

    def bridge_pid(self):
        """The provider pppd of the latest call."""
        pids = [int(l.split()[1]) for l in self.lines() if l.startswith("BRIDGE ")]
        return pids[-1] if pids else None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def provider_pppd(log, extra=""):
    """The provider's pppd on the modem's bridge: the caller must authenticate
    (PAP), and gets CALLER and the provider's name server."""
    return ("exec pppd notty nodetach require-pap name provider %s:%s nodefaultroute noccp "
            "noipv6 lcp-echo-interval 0 ms-dns %s logfile %s debug %s"
            % (PROVIDER, CALLER, PROVIDER_NAME_SERVER, log, extra))


def default_routes():
    return sh("ip", "-4", "route", "show", "default").stdout.strip()


def read_text(path):
    with open(path) as f:
        return f.read()


def name_servers():
    return [l.split()[1] for l in read_text("/etc/resolv.conf").splitlines() if l.startswith("nameserver ")]


class Inside(unittest.TestCase):
    """The scenarios, each with its own device, modem and collector."""

    @classmethod
    def setUpClass(cls):
        cls.figures = {}
        sh("ip", "netns", "add", "provider")
        sh(*in_provider("ip", "link", "set", "lo", "up"))
        # The collector listens on the provider's link address before the link exists.
        sh(*in_provider("sysctl", "-qw", "net.ipv4.ip_nonlocal_bind=1"))
        write("/etc/ppp/pap-secrets", '* provider "demo" *\n')
        write("/etc/ppp/chap-secrets", 'demo pptpd "demo" *\n')
        cls.n = 0

    # --- per scenario ------------------------------------------------------
    def setUp(self):
        Inside.n += 1
        self.started = time.monotonic()
        self.work = os.path.join(guest.HOME, "s%d" % Inside.n)
        os.makedirs(self.work)
        self.dev = cd.Device(BIN, self.work, wrap=guest.as_user([]))
        self.dev.env.update({"HOME": guest.HOME, "TMPDIR": self.work, "USER": guest.USER, "LOGNAME": guest.USER,
                             "PATH": USER_PATH, "CORVANE_DIAGNOSTICS": "stderr"})
        sh("chown", "-R", "%d:%d" % (guest.UID, guest.GID), self.work)
        self.modem = None
        self.addCleanup(self.cleanup)

    def cleanup(self):
        self.dev.stop()
        # The scenario's logs go back to the host beside the results.
        keep = os.path.join(SHARE, self.id().split(".")[-1])
        os.makedirs(keep, exist_ok=True)
        for name in os.listdir(self.work):
            if name.endswith(".log"):
                shutil.copy(os.path.join(self.work, name), keep)
        if self.modem:
            self.modem.stop()
        for pid in pppd_pids():
            try:
                os.kill(pid, signal.SIGCONT)
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 5
        while pppd_pids() and time.monotonic() < deadline:
            time.sleep(0.05)
        Inside.figures.setdefault(self.id().split(".")[-1], {})["seconds"] = round(time.monotonic() - self.started, 1)

    def figure(self, name, value):
        Inside.figures.setdefault(self.id().split(".")[-1], {})[name] = value

    def install(self, policy_device=None):
        env = dict(os.environ, CORVANE_ROOT=policy_device or "/run/no-device")
        r = sh(os.path.join(BIN, "corvane-ctl"), "linux", "install", env=env)
        return r.stdout

    def provision(self, lcp=None):
        self.dev.ctl("device", "init", self.dev.root, "--from", self.dev.bundle, "--linux", "--user", cd.DEMO_USER,
                     "--password", "-", stdin=cd.DEMO_PASSWORD + "\n")
        ini = "[Line 0]\nName=%s\nDevice=%s\n" % (DEVICE, self.modem.path)
        if lcp:
            ini += "[Ppp]\nLcpEchoInterval=%d\nLcpEchoFailure=%d\n" % lcp
        path = os.path.join(self.dev.root, "Windows", "linux.ini")
        sh(*guest.as_user(["sh", "-c", 'cat > "$0"', path]), input=ini)

    def redial_on_a_new_modem(self, name):
        """The test modem ends with its call: the next call of the scenario gets a
        new one (named `name` in the logs), and a dialer that sees its line."""
        self.modem.stop()
        self.modem = Modem(os.path.join(self.work, name + ".log"),
                           provider_pppd(os.path.join(self.work, name + "-provider.log")))
        ini = "[Line 0]\nName=%s\nDevice=%s\n" % (DEVICE, self.modem.path)
        sh(*guest.as_user(["sh", "-c", 'cat > "$0"', os.path.join(self.dev.root, "Windows", "linux.ini")]), input=ini)
        self.start()
        self.pick_city()
        self.connect()

    def start_collector(self):
        self.dev.start_collector(listen="%s:0" % PROVIDER, wrap=in_provider())
        self.dev.point_actions_at_collector(host=PROVIDER)

    def add_action(self, number, event, args):
        value = "\\Program Files\\Nomra\\Flowmark.exe %s,%d,0,Async,test" % (args, event)
        self.dev.ctl("reg", "set", ACTIONS_KEY, "Action%d" % number, value)

    def start(self):
        self.dev.start_corvane()
        self.form = self.dev.main_form()["class"]

    def pick_city(self, state="Massachusetts", city="Boston MA"):
        for control, text in ((cd.MAIN_FORM_COUNTRY, "United States"), (cd.MAIN_FORM_STATE, state),
                              (cd.MAIN_FORM_CITY, city)):
            self.dev.ui("select", self.form, str(control), text)

    def connect(self, row=0):
        self.dev.ui("select-rows", self.form, str(cd.MAIN_FORM_LIST), str(row))
        self.dial_string = self.dev.control(self.form, cd.MAIN_FORM_DIAL_STRING)["text"]
        self.dev.ui("click", self.form, str(cd.MAIN_FORM_CONNECT))
        self.dev.wait_status_dialog(DEVICE)

    def wait_connected(self):
        return self.dev.wait_text(cd.STATUS_DIALOG, cd.STATUS_MAIN_TEXT, r"^Connected to ", 40)

    def texts_seen(self, until, timeout, status_lines=None, line_id=STATUS_LINE):
        """The status texts shown until one matches `until`; the texts of the
        status line (or of control `line_id`) meanwhile go to `status_lines`
        when given."""
        seen = []

        def probe(tree):
            for w in tree:
                if w.get("class") == cd.STATUS_DIALOG:
                    c = self.dev.find_control(w, cd.STATUS_MAIN_TEXT)
                    if c is not None and (not seen or seen[-1] != c.get("text")):
                        seen.append(c.get("text"))
                    line = self.dev.find_control(w, line_id)
                    if status_lines is not None and line is not None and line.get("text") not in status_lines:
                        status_lines.append(line.get("text"))
            return seen and re.search(until, seen[-1])
        self.dev.wait_for(probe, timeout, "the status text /%s/" % until)
        return seen

    def ppp_addresses(self, interface="ppp0"):
        r = sh("ip", "-4", "-o", "addr", "show", "dev", interface, check=False)
        m = re.search(r"inet (\S+) peer (\S+?)(/\d+)?\s", r.stdout)
        return (m.group(1), m.group(2)) if m else None

    def connections(self):
        return json.loads(self.dev.ctl("ras", "connections").stdout)

    def lock_files(self):
        return [f for f in os.listdir("/run/lock") if f.startswith("LCK..")]

    def disconnect(self):
        self.dev.ui("click", cd.STATUS_DIALOG, str(cd.STATUS_CANCEL))  # reads "Disconnect"
        self.dev.wait_message_box("Do you really want to disconnect", 10)
        self.dev.ui("answer", "Yes")
        self.assertEqual(self.dev.wait_exit(30), 0)

    def record_agent_runs(self):
        """The device's agent becomes a script that notes each run's command line
        (the dialer hands it over in FLOWMARK_ARGS), then runs the agent."""
        agent = os.path.join(self.dev.root, "Program Files", "Nomra", "Flowmark.exe")
        script = ('#!/bin/sh\nprintf "%%s\\n" "$FLOWMARK_ARGS" >> %s/agent-runs.log\nexec %s "$@"\n'
                  % (self.work, os.path.join(BIN, "flowmark")))
        sh(*guest.as_user(["sh", "-c", 'rm -f "$0" && cat > "$0" && chmod 700 "$0"', agent]), input=script)

    def agent_runs(self):
        try:
            with open(os.path.join(self.work, "agent-runs.log")) as f:
                return f.read().splitlines()
        except OSError:
            return []

    def wait_until(self, probe, timeout, what):
        return cd.Device.wait_until(probe, timeout, what)

    def check_nothing_left(self):
        self.wait_until(lambda: not pppd_pids(user=True), 10, "the caller's pppd to end")
        self.assertEqual(self.lock_files(), [])
        self.assertEqual(self.connections(), [])

    # --- scenarios -----------------------------------------------------------
    def test_install_and_doctor(self):
        out = self.install()
        self.assertIn("wrote /etc/ppp/peers/corvane", out)
        self.assertIn("kept /etc/ppp/options", out)
        with open("/etc/ppp/peers/corvane") as f:
            self.assertIn("plugin passwordfd.so", f.read())
        self.modem = Modem(os.path.join(self.work, "modem.log"), "cat > /dev/null")
        self.provision()
        r = self.dev.ctl("ras", "doctor", check=False)
        self.figure("doctor", r.stdout.splitlines())
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        for check in ("kernel PPP", "/dev/ppp", "pppd", "group dip", "peers file", "line " + DEVICE):
            self.assertRegex(r.stdout, r"(?m)^ok +%s: " % re.escape(check))

    def good_call(self, lcp=None, prepare=lambda: None, modem_options=()):
        self.install()
        self.modem = Modem(os.path.join(self.work, "modem.log"), provider_pppd(os.path.join(self.work, "provider.log")),
                           modem_options)
        self.provision(lcp)
        prepare()
        self.start_collector()
        self.start()
        self.pick_city()
        self.connect()
        t0 = time.monotonic()
        texts = self.texts_seen(r"^Connected to ", 40)
        self.figure("connect_seconds", round(time.monotonic() - t0, 1))
        self.figure("texts", texts)
        self.figure("dialled", self.modem.dialled())
        self.figure("form_dial_string", self.dial_string)
        # The texts are sampled: a fast link may be connected before the first
        # look, but whatever was seen is the call's own progress, in order.
        for t in texts[:-1]:
            self.assertRegex(t, r"^Dialing Boston")
        self.assertRegex(texts[-1], r"^Connected to Boston")
        self.assertEqual(self.ppp_addresses(), (CALLER, PROVIDER))
        self.assertEqual(len(self.modem.dialled()), 1)
        # The line is dialled as the form shows it, blanks removed.
        self.assertEqual(self.modem.dialled(), ["ATDT" + self.dial_string.replace(" ", "")])
        (pppd,) = pppd_pids(user=True)
        self.assertEqual(len(self.lock_files()), 1)
        (conn,) = self.connections()
        self.assertEqual(conn["deviceType"], "modem")
        return pppd

    def test_good_call(self):
        pppd = self.good_call()
        before = link_counters()
        (record,) = self.dev.wait_records(1, timeout=40, pop="US1001")
        after = link_counters()
        self.figure("record", {k: record[k] for k in ("pop_id", "error_code", "country", "region", "city",
                                                       "connection_time", "user_name", "modem_phone")})
        self.figure("ppp0_bytes", after)
        self.assertEqual(record["error_code"], "0")
        self.assertEqual((record["country"], record["region"], record["city"]), ("US", "MA", "Boston"))
        self.assertNotEqual(record["connection_time"], "")
        self.assertGreater(after[0], before[0], "the upload's answer came over the link")
        self.assertGreater(after[1], before[1], "the upload went over the link")
        self.disconnect()
        self.wait_until(lambda: "CLOSED line" in self.modem.lines(), 10, "the line to be closed")
        self.assertNotIn(pppd, pppd_pids())
        self.check_nothing_left()

    def test_wrong_password(self):
        write("/etc/ppp/pap-secrets", '* provider "not-demo" *\n')
        try:
            self.install()
            self.modem = Modem(os.path.join(self.work, "modem.log"),
                               provider_pppd(os.path.join(self.work, "provider.log")))
            self.provision()
            self.start_collector()
            self.start()
            self.pick_city()
            self.connect()
            box = self.dev.wait_message_box(r"^Access denied", 40)
            self.assertEqual(box["text"], ACCESS_DENIED)
            self.dev.ui("answer", "OK")
        finally:
            write("/etc/ppp/pap-secrets", '* provider "demo" *\n')
        self.wait_until(lambda: not pppd_pids(user=True), 10, "the caller's pppd to end")
        self.assertEqual(self.lock_files(), [])

    def dropped(self, how, lcp=None):
        def prepare():
            self.add_action(8, 5, "-o EV5 -e <RasErrorCode>")
            self.record_agent_runs()
        pppd = self.good_call(lcp, prepare=prepare)
        t0 = time.monotonic()
        how()
        self.dev.wait_text(cd.STATUS_DIALOG, cd.STATUS_MAIN_TEXT, TERMINATED, 40)
        self.figure("noticed_after_seconds", round(time.monotonic() - t0, 1))
        self.wait_until(lambda: pppd not in pppd_pids(), 10, "the caller's pppd to end")
        ev5 = lambda: [r for r in self.agent_runs() if "-o EV5" in r]  # noqa: E731
        self.wait_until(ev5, 20, "event 5's action")
        time.sleep(1)  # a second run would come by now (the link watch looks every second)
        self.figure("event5_runs", ev5())
        self.assertEqual(len(ev5()), 1, "event 5 runs once")
        self.assertEqual(self.lock_files(), [])

    def test_a_signal_ends_the_dialers_call(self):
        """SIGTERM to a connected dialer ends its call as Disconnect does
        (event 5 once, pppd ended, the line free), then the program with 0."""
        def prepare():
            self.add_action(8, 5, "-o EV5 -e <RasErrorCode>")
            self.record_agent_runs()
        pppd = self.good_call(prepare=prepare)
        r = sh("pgrep", "-u", guest.USER, "-x", "corvane", check=False)
        (dialer,) = [int(p) for p in r.stdout.split()]
        t0 = time.monotonic()
        os.kill(dialer, signal.SIGTERM)
        self.assertEqual(self.dev.wait_exit(30), 0)
        self.figure("seconds_to_end", round(time.monotonic() - t0, 2))
        self.assertNotIn(pppd, pppd_pids())
        self.check_nothing_left()
        ev5 = lambda: [r for r in self.agent_runs() if "-o EV5" in r]  # noqa: E731
        self.wait_until(ev5, 20, "event 5's action")
        self.figure("event5_runs", ev5())
        self.assertEqual(len(ev5()), 1, "event 5 runs once")

    def test_provider_hangs_up(self):
        def hang_up():
            os.kill(self.modem.bridge_pid(), signal.SIGTERM)
        self.dropped(hang_up)

    def test_no_lcp_echo_replies(self):
        def fall_silent():
            os.kill(self.modem.bridge_pid(), signal.SIGSTOP)
        self.dropped(fall_silent, lcp=(1, 2))

    def test_reconnect_after_the_provider_hangs_up(self):
        def prepare():
            for name, value in (("SmartRedial", "yes"), ("PauseBetweenDial", "1")):
                self.dev.ctl("reg", "set", USERPREF_CONNECT, name, value)
            self.add_action(8, 5, "-o EV5 -e <RasErrorCode>")
            self.record_agent_runs()
        # The modem answers again on the same line, with a new provider pppd.
        pppd = self.good_call(prepare=prepare, modem_options=("--answer-again",))
        first = self.modem.bridge_pid()
        t0 = time.monotonic()
        os.kill(first, signal.SIGTERM)
        self.dev.wait_text(cd.STATUS_DIALOG, cd.STATUS_MAIN_TEXT, TERMINATED, 40)
        attempts = []
        texts = self.texts_seen(r"^Connected to ", 60, status_lines=attempts, line_id=ATTEMPT_LINE)
        self.figure("reconnected_after_seconds", round(time.monotonic() - t0, 1))
        self.figure("texts", texts)
        self.figure("attempt_lines", attempts)
        self.assertRegex(texts[-1], r"^Connected to Boston")
        self.assertTrue([a for a in attempts if a and a.startswith("Reconnecting")], attempts)
        self.assertEqual(self.modem.dialled(), ["ATDT" + self.dial_string.replace(" ", "")] * 2)
        self.assertEqual(self.ppp_addresses(), (CALLER, PROVIDER))
        self.assertNotEqual(self.modem.bridge_pid(), first)
        self.assertNotIn(pppd, pppd_pids(user=True))
        self.assertEqual(len(pppd_pids(user=True)), 1)
        self.assertEqual(len(self.lock_files()), 1)
        ev5 = [r for r in self.agent_runs() if "-o EV5" in r]
        self.figure("event5_runs", ev5)
        self.assertEqual(len(ev5), 1, "event 5 runs once, for the drop")
        self.disconnect()
        self.check_nothing_left()

    def test_cancel_while_negotiating(self):
        self.install()
        # A provider that never answers: pppd negotiates until it is stopped.
        self.modem = Modem(os.path.join(self.work, "modem.log"), "exec cat > /dev/null")
        self.provision()
        self.start_collector()
        self.start()
        self.pick_city()
        self.connect()
        self.wait_until(lambda: pppd_pids(user=True), 30, "the caller's pppd")
        time.sleep(1)
        self.dev.ui("click", cd.STATUS_DIALOG, str(cd.STATUS_CANCEL))
        self.dev.wait_for(lambda tree: cd.STATUS_DIALOG not in [w.get("class") for w in tree], 20,
                          "the dialog to close")
        self.wait_until(lambda: "CLOSED line" in self.modem.lines(), 10, "the line to be closed")
        self.check_nothing_left()

    def test_ras_dial_hold(self):
        self.install()
        self.modem = Modem(os.path.join(self.work, "modem.log"), provider_pppd(os.path.join(self.work, "provider.log")))
        self.provision()
        entries = json.loads(self.dev.ctl("ras", "entries").stdout)
        self.dev.ctl("ras", "new-entry", "Real", "--device", DEVICE, "--phone", "16175550100")
        t0 = time.monotonic()
        r = self.dev.ctl("ras", "dial", "Real", "--user", "demo", "--password", "-", "--hold", "3",
                         stdin="demo\n", check=False)
        self.figure("seconds_with_hold_3", round(time.monotonic() - t0, 1))
        self.figure("entries_before", entries)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        states = [json.loads(l)["state"] for l in r.stdout.splitlines()]
        self.assertEqual(states[-1], 8192)
        self.assertEqual(self.modem.dialled(), ["ATDT16175550100"])
        self.wait_until(lambda: "CLOSED line" in self.modem.lines(), 10, "the line to be closed")
        self.check_nothing_left()

    def held_dial(self, name, entry="Real", hold=120):
        """`ras dial --hold` of the entry in the background, its notes and
        diagnostics in files (NAME-notes.log, NAME.log); returns the process
        once the link is up."""
        notes = os.path.join(self.work, name + "-notes.log")
        errors = os.path.join(self.work, name + ".log")
        with open(notes, "w") as out, open(errors, "w") as err:
            dial = subprocess.Popen([*self.dev.wrap, os.path.join(BIN, "corvane-ctl"), "ras", "dial", entry, "--user",
                                     "demo", "--password", "-", "--hold", str(hold)], env=self.dev.env, text=True,
                                    stdin=subprocess.PIPE, stdout=out, stderr=err)
        self.addCleanup(lambda: dial.poll() is None and (dial.kill(), dial.wait()))
        dial.stdin.write("demo\n")
        dial.stdin.close()

        def states():
            return [json.loads(l)["state"] for l in read_text(notes).splitlines() if l.endswith("}")]
        self.wait_until(lambda: 8192 in states() or dial.poll() is not None, 60, "the link")
        self.assertIn(8192, states(), read_text(errors)[-2000:])
        self.assertTrue(self.ppp_addresses(), "ppp0 has its addresses")
        return dial

    def test_signals_end_the_call(self):
        """SIGTERM, SIGINT and SIGHUP to a held `ras dial` end the call: pppd
        ends, the line is hung up and its lock removed. A dialer killed
        outright leaves its link to the next `ras connections`, whose
        `ras hangup` ends it."""
        self.install()
        self.modem = Modem(os.path.join(self.work, "modem.log"), provider_pppd(os.path.join(self.work, "provider.log")))
        self.provision()
        self.dev.ctl("ras", "new-entry", "Real", "--device", DEVICE, "--phone", "16175550100")
        for number, name in ((signal.SIGTERM, "term"), (signal.SIGINT, "int"), (signal.SIGHUP, "hup")):
            with self.subTest(signal=name):
                dial = self.held_dial(name)
                t0 = time.monotonic()
                dial.send_signal(number)
                self.assertEqual(dial.wait(30), -number, read_text(os.path.join(self.work, name + ".log"))[-2000:])
                self.check_nothing_left()
                self.figure("seconds_to_end_on_" + name, round(time.monotonic() - t0, 2))
                # The test modem ends with its call: the next one gets a new one.
                self.modem.stop()
                self.modem = Modem(os.path.join(self.work, name + "-next.log"),
                                   provider_pppd(os.path.join(self.work, name + "-next-provider.log")))
                sh(*guest.as_user(["sh", "-c", 'cat > "$0"', os.path.join(self.dev.root, "Windows", "linux.ini")]),
                   input="[Line 0]\nName=%s\nDevice=%s\n" % (DEVICE, self.modem.path))

        dial = self.held_dial("kill")
        dial.kill()
        dial.wait(10)
        listed = self.connections()
        self.assertEqual([c["state"] for c in listed], [8192], listed)
        self.assertTrue(pppd_pids(user=True), "the link outlives its killed dialer")
        self.dev.ctl("ras", "hangup", str(listed[0]["handle"]))
        self.check_nothing_left()

    def tunnel_call(self, secret):
        """Dials the tunnel entry's way: the link, then pptp to pptpd on the
        provider's end, which knows the tunnel user "demo" by `secret`."""
        # The administrator's copy of the device, with the tunnel in its policy.
        admin = "/run/admin"
        env = dict(os.environ, CORVANE_ROOT=admin + "/device", XDG_CONFIG_HOME=admin + "/config")
        if not os.path.exists(admin):
            os.makedirs(admin)
            sh(os.path.join(BIN, "corvane-ctl"), "device", "init", admin + "/device", "--from", self.dev.bundle,
               "--linux", env=env)
            for name, value in (("Enabled", "yes"), ("ServerIp", TUNNEL_SERVER)):
                sh(os.path.join(BIN, "corvane-ctl"), "reg", "set", VPN_KEY, name, value, env=env)
            # pppd runs the pptp client as the caller: its GRE socket needs CAP_NET_RAW
            # (given to a copy on the guest's tmpfs, never to the host's program), and
            # its call manager a socket folder, as a tmpfiles.d line would make it.
            os.makedirs("/run/sbin")
            shutil.copy("/usr/sbin/pptp", "/run/sbin/pptp")
            sh("setcap", "cap_net_raw+ep", "/run/sbin/pptp")
            sh("install", "-d", "-m", "0770", "-g", "dip", "/run/pptp")
            sh(*in_provider("ip", "addr", "add", TUNNEL_SERVER + "/32", "dev", "lo"))
        out = sh(os.path.join(BIN, "corvane-ctl"), "linux", "install", "--pptp", "/run/sbin/pptp", env=env).stdout
        self.assertIn("the tunnel to " + TUNNEL_SERVER, out)
        self.figure("install", out.splitlines())

        write("/etc/ppp/chap-secrets", 'demo pptpd "%s" *\n' % secret)
        write("/run/pptpd.conf", "option /etc/ppp/pptpd-options\nlocalip %s\nremoteip %s\n" %
              (TUNNEL_SERVER, TUNNEL_CALLER), 0o644)
        write("/etc/ppp/pptpd-options", "name pptpd\nrequire-mschap-v2\nrequire-mppe-128\nnodefaultroute\nnoipv6\n"
              "lcp-echo-interval 0\nlogfile %s/pptpd-pppd.log\ndebug\n" % self.work, 0o644)
        pptpd = subprocess.Popen(in_provider("pptpd", "--fg", "-c", "/run/pptpd.conf", "-p", "/run/pptpd.pid"),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (pptpd.kill(), pptpd.wait()))
        self.modem = Modem(os.path.join(self.work, "modem.log"), provider_pppd(os.path.join(self.work, "provider.log")))
        self.provision()
        for name, value in (("Enabled", "yes"), ("ServerIp", TUNNEL_SERVER)):
            self.dev.ctl("reg", "set", VPN_KEY, name, value)
        self.start_collector()
        self.start()
        self.pick_city()
        self.connect()

    def the_internet(self):
        """The provider's name servers and web page in its namespace, and the
        desktop's own network with its default route; once per guest."""
        if getattr(Inside, "internet", False):
            return
        Inside.internet = True
        for address in NAME_SERVERS + [PROVIDER_NAME_SERVER, WEB_ADDRESS]:
            sh(*in_provider("ip", "addr", "add", address + "/32", "dev", "lo"))
        dnsmasq = subprocess.Popen(in_provider(
            "dnsmasq", "--keep-in-foreground", "--no-resolv", "--no-hosts", "--bind-dynamic", "--user=root",
            "--pid-file=", "--log-queries", "--log-facility=%s/dnsmasq.log" % SHARE,
            "--address=/%s/%s" % (WEB_NAME, WEB_ADDRESS),
            *["--listen-address=%s" % a for a in NAME_SERVERS + [PROVIDER_NAME_SERVER]]),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.makedirs("/run/www")
        write("/run/www/index.html", WEB_PAGE + "\n", 0o644)
        web = subprocess.Popen(in_provider(sys.executable, "-m", "http.server", "80", "--bind", WEB_ADDRESS,
                                           "--directory", "/run/www"),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        Inside.services = [dnsmasq, web]
        sh("ip", "link", "add", "wlan0", "type", "dummy")
        sh("ip", "addr", "add", "10.99.0.2/24", "dev", "wlan0")
        sh("ip", "link", "set", "wlan0", "up")
        sh("ip", "route", "add", "default", "via", DESKTOP_GATEWAY)

    def fetch_as_the_user(self):
        """The web page by its name, as the ordinary user does it: the system's
        resolver, then HTTP; (address, page)."""
        code = ("import socket, sys, urllib.request\n"
                "print(socket.gethostbyname(sys.argv[1]))\n"
                "print(urllib.request.urlopen('http://%s/' % sys.argv[1], timeout=10).read().decode().strip())\n")
        r = sh(*guest.as_user(["env", "PATH=" + USER_PATH, "/usr/bin/python3", "-c", code, WEB_NAME]), check=False)
        self.assertEqual(r.returncode, 0, r.stderr)
        return tuple(r.stdout.splitlines())

    def test_internet_through_the_link(self):
        """A call of the dialer (the profile's fixed name servers, "remote
        default gateway" on) on a desktop whose default route is its own: the
        name resolves through the link, the page comes over it, and the route
        and the resolver are given back at hang-up."""
        self.the_internet()
        resolv_before, routes_before = read_text("/etc/resolv.conf"), default_routes()
        self.assertIn("via " + DESKTOP_GATEWAY, routes_before)
        self.good_call()
        connected = time.monotonic()
        routes = default_routes()
        self.figure("default_route", routes)
        self.assertRegex(routes, r"^default dev ppp0", "the link took the default route")
        self.assertNotIn(DESKTOP_GATEWAY, routes)
        # pppd runs its ip-up scripts beside the call: the resolver follows
        # "Connected to" within moments.
        self.wait_until(lambda: sorted(name_servers()) == sorted(NAME_SERVERS), 10,
                        "the entry's fixed servers, and only they, in /etc/resolv.conf")
        self.figure("resolver_after_seconds", round(time.monotonic() - connected, 2))
        self.figure("resolv_conf", read_text("/etc/resolv.conf").splitlines())
        self.assertIn("dev ppp0", sh("ip", "route", "get", WEB_ADDRESS).stdout)
        before = link_counters()
        t0 = time.monotonic()
        self.assertEqual(self.fetch_as_the_user(), (WEB_ADDRESS, WEB_PAGE))
        self.figure("fetch_seconds", round(time.monotonic() - t0, 2))
        after = link_counters()
        self.figure("ppp0_bytes_for_the_fetch", [after[0] - before[0], after[1] - before[1]])
        self.assertGreater(after[0] - before[0], len(WEB_PAGE), "the page came over the link")
        self.assertGreater(after[1], before[1])
        self.disconnect()
        self.check_nothing_left()
        self.assertEqual(default_routes(), routes_before, "the desktop's default route is back")
        self.wait_until(lambda: read_text("/etc/resolv.conf") == resolv_before, 10, "the resolver as it was")

    def test_provider_name_servers(self):
        """ras dial of an entry without name servers of its own (usepeerdns),
        "remote default gateway" on: the provider's server answers for the
        system's resolver during the call, through the ppp package's own ip-up.d
        script, over the link's default route; both are gone after it."""
        self.the_internet()
        resolv_before, routes_before = read_text("/etc/resolv.conf"), default_routes()
        self.install()
        self.modem = Modem(os.path.join(self.work, "modem.log"), provider_pppd(os.path.join(self.work, "provider.log")))
        self.provision()
        self.dev.ctl("ras", "new-entry", "Peer", "--device", DEVICE, "--phone", "16175550100", "--options", "10")
        # The call's progress is read from its notes while it holds.
        dial = self.held_dial("dial", entry="Peer", hold=15)
        errors = os.path.join(self.work, "dial.log")
        connected = time.monotonic()
        # The provider gives its one server as both (ms-dns1 and ms-dns2).
        self.wait_until(lambda: set(name_servers()) == {PROVIDER_NAME_SERVER}, 10,
                        "the provider's server in /etc/resolv.conf")
        self.figure("resolver_after_seconds", round(time.monotonic() - connected, 2))
        self.figure("resolv_conf", read_text("/etc/resolv.conf").splitlines())
        self.assertRegex(default_routes(), r"^default dev ppp0")
        self.assertEqual(self.fetch_as_the_user(), (WEB_ADDRESS, WEB_PAGE))
        self.assertEqual(dial.wait(40), 0, read_text(errors)[-2000:])
        self.check_nothing_left()
        self.wait_until(lambda: read_text("/etc/resolv.conf") == resolv_before, 10, "the resolver as it was")
        self.assertEqual(default_routes(), routes_before)

    def test_tunnel(self):
        resolv_before = read_text("/etc/resolv.conf")
        self.tunnel_call("demo")
        lines = []
        texts = self.texts_seen(r"^Connected to |[Ee]rror|terminated", 60, status_lines=lines)
        self.figure("texts", texts)
        self.figure("status_lines", lines)
        self.assertRegex(texts[-1], r"^Connected to Boston")
        # The tunnel stage came before "Connected to": its main text (which the
        # dialing text's timer writes over within a second) or its status line.
        self.assertTrue("Establishing VPN connection..." in texts or
                        "Authenticating VPN username/password..." in lines, (texts, lines))
        self.assertEqual(self.ppp_addresses("ppp0"), (CALLER, PROVIDER))
        self.assertEqual(self.ppp_addresses("ppp1"), (TUNNEL_CALLER, TUNNEL_SERVER))
        self.assertEqual(sorted(c["deviceType"] for c in self.connections()), ["modem", "vpn"])
        self.assertEqual(len(pppd_pids(user=True)), 2)
        self.figure("resolv_conf", read_text("/etc/resolv.conf").splitlines())
        self.disconnect()
        self.check_nothing_left()
        # Both links set the entry's name servers; both hang-ups undo them.
        self.wait_until(lambda: read_text("/etc/resolv.conf") == resolv_before, 10, "the resolver as it was")

    def test_tunnel_refused(self):
        self.tunnel_call("not-demo")
        box = self.dev.wait_message_box(".", 60)
        self.figure("message", box["text"])
        self.assertEqual(box["text"], ACCESS_DENIED)
        self.dev.ui("answer", "OK")
        self.wait_until(lambda: not pppd_pids(user=True), 15, "both pppd of the caller to end")
        self.assertEqual(self.lock_files(), [])
        # Event 7's agent ran before the hang-up, but its upload found no link
        # left: its record goes out with the next call's (a plain dial-up call).
        self.dev.ui("click", cd.STATUS_DIALOG, str(cd.STATUS_CANCEL))
        self.dev.wait_for(lambda tree: cd.STATUS_DIALOG not in [w.get("class") for w in tree], 10,
                          "the dialog to close")
        self.dev.ui("click", self.form, str(cd.MAIN_FORM_EXIT))
        self.assertEqual(self.dev.wait_exit(20), 0)
        self.dev.ctl("reg", "set", VPN_KEY, "Enabled", "no")
        self.redial_on_a_new_modem("modem2")
        self.wait_connected()
        records = self.dev.wait_records(2, timeout=40, pop="US1001")
        self.figure("records", [{k: r[k] for k in ("pop_id", "error_code", "device_type", "device_name")}
                                for r in records])
        self.assertEqual([r["error_code"] for r in records], ["691", "0"])
        self.assertEqual([r["device_type"] for r in records], ["modem", "modem"])
        self.disconnect()

    def test_login_script(self):
        """A provider that asks for a login on the line before its pppd starts:
        the phonebook entry's SCRIPT (the sample's login.scp) answers it."""
        self.install()
        self.modem = Modem(os.path.join(self.work, "modem.log"),
                           provider_pppd(os.path.join(self.work, "provider.log")), extra=("--login",))
        self.provision()
        self.start()
        self.pick_city("Texas", "Austin TX")
        self.connect()
        texts = self.texts_seen(r"^Connected to |[Ee]rror", 40)
        self.figure("texts", texts)
        self.figure("modem", self.modem.lines())
        self.assertRegex(texts[-1], r"^Connected to Austin")
        # \U is the network login, the name PAP sends too.
        self.assertEqual([l for l in self.modem.lines() if l.startswith(("LOGIN ", "PASSWORD "))],
                         ["LOGIN NXR/demo@roam.example.net", "PASSWORD demo"])
        self.assertEqual(self.ppp_addresses(), (CALLER, PROVIDER))
        self.disconnect()
        self.check_nothing_left()

    def test_idle_hang_up(self):
        # "UseIdleTimeout" on with one minute, a minute of five seconds: pppd's
        # own idle option ends the silent link and the dialog says why.
        def prepare():
            connect = "software\\Nomra\\NomraDialer\\userpref.ini\\Connect"
            self.dev.ctl("reg", "set", connect, "UseIdleTimeout", "1")
            self.dev.ctl("reg", "set", connect, "IdleTimeout", "1")
            path = os.path.join(self.dev.root, "Windows", "linux.ini")
            sh(*guest.as_user(["sh", "-c", 'cat >> "$0"', path]), input="[Ppp]\nIdleMinuteSeconds=5\n")
        pppd = self.good_call(prepare=prepare)
        t0 = time.monotonic()
        self.dev.wait_text(cd.STATUS_DIALOG, cd.STATUS_MAIN_TEXT, r"^Your connection was ended because it was idle\.$",
                           40)
        self.figure("idle_after_seconds", round(time.monotonic() - t0, 1))
        reason = self.dev.control(cd.STATUS_DIALOG, 1021)["text"]
        self.assertEqual(reason, "The connection was idle for 1 minute and was ended.")
        self.wait_until(lambda: pppd not in pppd_pids(), 10, "the caller's pppd to end")
        entries = json.loads(self.dev.ctl("log", "--json").stdout)
        self.figure("log", entries[-1])
        self.assertEqual((entries[-1]["result"], entries[-1]["reason"]), ("connected", "idle"))
        self.assertGreater(entries[-1]["bytesSent"] + entries[-1]["bytesReceived"], 0)
        self.assertEqual(self.lock_files(), [])

    def test_location_on_the_line(self):
        """A traveller dialling out of a New York hotel: prefix 9, call waiting
        off with "*70,", tone, then pulse; the line gets the form's string."""
        prefix = "software\\Nomra\\NomraDialer\\userpref.ini\\Prefix"

        def prepare():
            for name, value in (("Follow", "no"), ("Access", "9"), ("DisableCallWaiting", "yes"), ("CallWaiting", "*70,"),
                                ("FromAreaCode", "212"), ("TonePulse", "0")):
                self.dev.ctl("reg", "set", prefix, name, value)
        self.good_call(prepare=prepare)
        self.assertEqual(self.dial_string, "9, *70, 1 617 5550100")
        self.assertEqual(self.modem.dialled(), ["ATDT9,*70,16175550100"])
        self.disconnect()
        self.check_nothing_left()

        self.dev.ctl("reg", "set", prefix, "TonePulse", "1")
        self.redial_on_a_new_modem("modem2")
        self.wait_connected()
        self.figure("dialled_pulse", self.modem.dialled())
        self.assertEqual(self.modem.dialled(), ["ATDP9,*70,16175550100"])
        self.disconnect()
        self.check_nothing_left()


def open_for_users(path):
    """Lets the guest's ordinary users reach `path` (inside the guest only):
    a folder on the way that others may not enter (a checkout in a folder of
    mktemp -d, mode 0700) is covered, in the guest's own mounts, by a tmpfs
    others may enter, with each of its entries bound back in place. The
    host's folders and their modes stay as they are."""
    path = os.path.abspath(path)
    parts = path.strip("/").split("/")
    for i in range(1, len(parts) + 1):
        folder = "/" + "/".join(parts[:i])
        st = os.stat(folder)
        if st.st_mode & 0o001:
            continue
        keep = tempfile.mkdtemp(dir="/run")
        entries = sorted(os.listdir(folder))
        links = {}
        for e in entries:
            where = os.path.join(folder, e)
            if os.path.islink(where):
                links[e] = os.readlink(where)
                continue
            if os.path.isdir(where):
                os.mkdir(os.path.join(keep, e))
            else:
                open(os.path.join(keep, e), "w").close()
            sh("mount", "--bind", where, os.path.join(keep, e))
        sh("mount", "-t", "tmpfs", "-o", "mode=%o" % ((st.st_mode & 0o777) | 0o055), "reach", folder)
        os.chown(folder, st.st_uid, st.st_gid)
        for e in entries:
            where = os.path.join(folder, e)
            if e in links:
                os.symlink(links[e], where)
                continue
            if os.path.isdir(os.path.join(keep, e)):
                os.mkdir(where)
            else:
                open(where, "w").close()
            sh("mount", "--move", os.path.join(keep, e), where)


def run_inside(share, names, scenarios=None):
    """Runs the scenarios `names` of the class `scenarios` (Inside or a class
    of its own derived from it)."""
    global SHARE
    SHARE = share
    # The scenarios' users run the built programs and read the sample bundle.
    for needed in (REPO, BUILD):
        open_for_users(needed)
    scenarios = scenarios or Inside
    suite = unittest.TestSuite(scenarios("test_" + n) for n in names)
    results = {}

    def save():
        with open(os.path.join(share, "results.json"), "w") as f:
            json.dump({"results": results, "figures": getattr(Inside, "figures", {})}, f, indent=1)

    class Collect(unittest.TextTestResult):
        # Each result is saved at once: the guest's time limit may end the run.
        def stopTest(self, test):
            super().stopTest(test)
            save()

        def addSuccess(self, test):
            super().addSuccess(test)
            results[test._testMethodName[5:]] = {"ok": True}

        def addFailure(self, test, err):
            super().addFailure(test, err)
            results[test._testMethodName[5:]] = {"ok": False, "message": self._exc_info_to_string(err, test)}

        def addError(self, test, err):
            super().addError(test, err)
            results[test._testMethodName[5:]] = {"ok": False, "message": self._exc_info_to_string(err, test)}

        def addSkip(self, test, reason):
            super().addSkip(test, reason)
            # A scenario that cannot run is a failure, never a pass.
            results[test._testMethodName[5:]] = {"ok": False, "message": "skipped: %s" % reason}

    runner = unittest.TextTestRunner(stream=sys.stdout, verbosity=2, resultclass=Collect)
    try:
        runner.run(suite)
    except Exception:
        traceback.print_exc()
    save()
    return 0


# --------------------------------------------------------------------------
# On the host.

class GuestCalls(unittest.TestCase):
    names = SCENARIOS
    script = os.path.abspath(__file__)  # what the guest runs with --inside

    @classmethod
    def setUpClass(cls):
        cls.share = tempfile.mkdtemp(prefix="corvane-uml-")
        cls.error = None
        cls.results = {}
        cls.host_before = guest.host_files()
        try:
            r = guest.run([sys.executable, cls.script, "--inside", cls.share, *cls.names], cls.share,
                          timeout=guest_seconds(len(cls.names)), env={"CORVANE_BUILD_DIR": BUILD})
            cls.output = r.output
            with open(os.path.join(cls.share, "results.json")) as f:
                data = json.load(f)
            cls.results = data["results"]
            figures = dict(data["figures"], guest={"boot_seconds": r.boot_seconds, "wall_seconds": round(r.wall_seconds, 1)})
            sys.stderr.write("figures: %s\n" % json.dumps(figures, indent=1))
        except (guest.GuestError, OSError, ValueError) as e:
            cls.error = str(e)
            cls.output = ""
        cls.host_after = guest.host_files()

    @classmethod
    def tearDownClass(cls):
        if os.environ.get("CORVANE_KEEP_GUEST_SHARE"):
            sys.stderr.write("guest share kept: %s\n" % cls.share)
        else:
            shutil.rmtree(cls.share, True)

    def test_the_hosts_files_are_as_they_were(self):
        changed = sorted(k for k in set(self.host_before) | set(self.host_after)
                         if self.host_before.get(k) != self.host_after.get(k))
        self.assertEqual(changed, [], "the guest changed the host's files")

    def check(self, name):
        if self.error:
            self.fail("the guest did not run: " + self.error)
        r = self.results.get(name)
        if r is None:
            self.fail("the scenario did not report; the guest's output ends:\n" + self.output[-4000:])
        self.assertTrue(r["ok"], r.get("message"))


def guest_seconds(scenarios):
    """The guest's time limit for a run of `scenarios` scenarios: the boot, and
    at most 75 s each (the longest take about 40 s)."""
    return 60 + 75 * scenarios


class RunnerTest(unittest.TestCase):
    def test_a_kernel_that_cannot_boot_is_a_failure_that_says_why(self):
        share = tempfile.mkdtemp(prefix="corvane-uml-")
        self.addCleanup(shutil.rmtree, share, True)
        kernel = guest.KERNEL
        guest.KERNEL = "/bin/false"  # ends at once, as a kernel that cannot start would
        try:
            with self.assertRaisesRegex(guest.GuestError, r"did not boot to its init \(exit 1\)"):
                guest.run(["true"], share, timeout=20)
            with self.assertRaisesRegex(guest.GuestError, r"hidden inside the guest"):
                guest.run(["true"], "/run/x", timeout=20)
        finally:
            guest.KERNEL = kernel
        self.assertFalse(os.path.exists(os.path.join(share, "uml")), "nothing of the kernel's is left")

    def test_the_guest_gets_the_ppp_packages_own_files(self):
        share = tempfile.mkdtemp(prefix="corvane-uml-")
        self.addCleanup(shutil.rmtree, share, True)
        how = guest.package_ppp_files(os.path.join(share, "ppp"))
        with open(os.path.join(share, "ppp", "options")) as f:
            words = [l.strip() for l in f if l.strip() and not l.startswith("#")]
        self.assertIn("auth", words, how)
        self.assertIn("lock", words, how)
        peers = os.stat(os.path.join(share, "ppp", "peers"))
        self.assertEqual((peers.st_gid, peers.st_mode & 0o7777), (grp.getgrnam("dip").gr_gid, 0o2750),
                         "the peers folder as the package makes it, readable by group dip")


for _name in SCENARIOS:
    setattr(GuestCalls, "test_" + _name, lambda self, n=_name: self.check(n))


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "--inside":
        sys.exit(run_inside(sys.argv[2], sys.argv[3:] or SCENARIOS))
    wanted = sys.argv[1:] or SCENARIOS
    GuestCalls.names = wanted
    suite = unittest.TestSuite([RunnerTest("test_a_kernel_that_cannot_boot_is_a_failure_that_says_why"),
                                RunnerTest("test_the_guest_gets_the_ppp_packages_own_files")] +
                               [GuestCalls("test_" + n) for n in wanted] +
                               [GuestCalls("test_the_hosts_files_are_as_they_were")])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
