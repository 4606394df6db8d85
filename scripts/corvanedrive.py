"""Runs the real programs on a provisioned device: the collector, the dialer
(driven through `corvane-ctl ui` on the offscreen platform) and their agents.

Used by scripts/demo and by the end-to-end tests. Every process started here is
stopped by Device.stop(); waits are bounded and poll the programs' own state.
"""
import json
import os
import re
import signal
import subprocess
import time

MAIN_FORM_COUNTRY = 1019
MAIN_FORM_STATE = 1011
MAIN_FORM_CITY = 1014
MAIN_FORM_AREA = 1015
MAIN_FORM_LIST = 1018
MAIN_FORM_DIAL_STRING = 1021
MAIN_FORM_CONNECT = 1022
MAIN_FORM_EXIT = 1038
STATUS_DIALOG = "CConnectionStatusDlg"
STATUS_MAIN_TEXT = 1010
STATUS_CANCEL = 2
ACTIONS_KEY = "software\\Nomra\\NomraDialer\\config.ini\\Actions"
DEMO_USER = "demo"
DEMO_PASSWORD = "demo"  # the emulated network's test account (examples/device/emulator.ini)


class DriveError(Exception):
    pass


class Xvfb:
    """An X server on a display number it picks itself; stopped by stop()."""

    def __init__(self, work, size=(800, 600)):
        read_end, write_end = os.pipe()
        self.log = open(os.path.join(work, "xvfb.log"), "w")
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % size,
                                      "-nolisten", "tcp"], pass_fds=(write_end,), stdout=self.log, stderr=self.log)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number.isdigit():
            self.stop()
            raise DriveError("Xvfb named no display (see %s)" % self.log.name)
        self.display = ":" + number

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


def repo_root():
    return os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Device:
    """One device root under `work` with its programs from `bin_dir`."""

    def __init__(self, bin_dir, work, bundle=None, log=None, wrap=()):
        self.bin = os.path.abspath(bin_dir)
        self.work = os.path.abspath(work)
        self.root = os.path.join(self.work, "device")
        self.bundle = bundle or os.path.join(repo_root(), "examples", "device")
        self.db = os.path.join(self.work, "records.db")
        self.log = log or (lambda text: None)
        self.collector = None
        self.corvane = None
        self.port = 0
        # Words put in front of every program of the device (another user, say).
        self.wrap = list(wrap)
        os.makedirs(self.work, exist_ok=True)
        self.env = dict(os.environ)
        self.env.update({
            "CORVANE_ROOT": self.root,
            # The password key lives beside the device, not in the user's own config.
            "XDG_CONFIG_HOME": os.path.join(self.work, "config"),
            "QT_QPA_PLATFORM": "offscreen",
            # The tests read the dialer's English texts, whatever the machine's locale.
            "LC_ALL": "C.UTF-8",
        })
        self.env.pop("FLOWMARK_ARGS", None)
        self.env.pop("LANGUAGE", None)
        if not self.env.get("XDG_RUNTIME_DIR"):  # a display session keeps its own
            self.env["XDG_RUNTIME_DIR"] = os.path.join(self.work, "run")
            os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)

    # --- programs -------------------------------------------------------
    def ctl(self, *args, check=True, stdin=None, timeout=60):
        r = subprocess.run([*self.wrap, os.path.join(self.bin, "corvane-ctl"), *args], env=self.env, input=stdin,
                           capture_output=True, text=True, timeout=timeout)
        if check and r.returncode != 0:
            raise DriveError("corvane-ctl %s: exit %d: %s" % (" ".join(args), r.returncode, r.stderr.strip()))
        return r

    def provisioned(self):
        return os.path.exists(os.path.join(self.root, "registry.hive"))

    def provision(self, force=False):
        args = ["device", "init", self.root, "--from", self.bundle, "--user", DEMO_USER, "--password", "-"]
        if force:
            args.append("--force")
        return self.ctl(*args, stdin=DEMO_PASSWORD + "\n").stdout.strip()

    def start_collector(self, listen="127.0.0.1:0", wrap=(), dashboard=False):
        """The collector on `listen` (HOST:PORT), its program behind `wrap`; with
        `dashboard`, its dashboard on another loopback port (self.dashboard_port).
        The agents' port."""
        ready = os.path.join(self.work, "collector.port")
        if os.path.exists(ready):
            os.remove(ready)
        self.collector_log = open(os.path.join(self.work, "collector.log"), "a")
        args = [*wrap, os.path.join(self.bin, "flowmark-collector"), "--listen", listen, "--db", self.db,
                "--ready-file", ready]
        if dashboard:
            args += ["--dashboard", "127.0.0.1:0"]
        self.collector = subprocess.Popen(args, env=self.env, stdout=self.collector_log, stderr=self.collector_log)
        deadline = time.monotonic() + 15
        while not os.path.exists(ready):
            if self.collector.poll() is not None or time.monotonic() > deadline:
                raise DriveError("the collector did not start (see %s)" % self.collector_log.name)
            time.sleep(0.02)
        with open(ready) as f:
            ports = [int(p) for p in f.read().split()]
        self.port = ports[0]
        self.dashboard_port = ports[1] if len(ports) > 1 else 0
        return self.port

    def point_actions_at_collector(self, host="127.0.0.1"):
        """Every event action that reports to a loopback servlet reports to our collector (on `host`)."""
        for i in range(10):
            r = self.ctl("reg", "get", ACTIONS_KEY, "Action%d" % i, check=False)
            if r.returncode != 0:
                continue
            value = r.stdout.rstrip("\n")
            pointed = re.sub(r"-h 127\.0\.0\.1:\d+", "-h %s:%d" % (host, self.port), value)
            if pointed != value:
                self.ctl("reg", "set", ACTIONS_KEY, "Action%d" % i, pointed)

    def start_corvane(self, automation=True):
        env = dict(self.env)
        if automation:
            env["CORVANE_AUTOMATION"] = "1"
        else:
            env.pop("QT_QPA_PLATFORM", None)
        self.corvane_log = open(os.path.join(self.work, "corvane.log"), "a")
        self.corvane = subprocess.Popen([*self.wrap, os.path.join(self.bin, "corvane")], env=env,
                                        stdout=self.corvane_log, stderr=self.corvane_log)
        if automation:
            # The automation socket appears once the program has started.
            deadline = time.monotonic() + 30
            while self.ui("wait", "CMainFrame", "--timeout", "20", check=False, full=True).returncode == 2:
                if self.corvane.poll() is not None:
                    raise DriveError("corvane ended at start with %d (see %s)" %
                                     (self.corvane.returncode, self.corvane_log.name))
                if time.monotonic() > deadline:
                    raise DriveError("corvane offers no automation")
                time.sleep(0.1)
            self.ui("wait", "CMainFrame", "--timeout", "20")
        return self.corvane

    def wait_exit(self, timeout):
        try:
            return self.corvane.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise DriveError("corvane did not end within %d seconds" % timeout)

    def stop(self):
        """Stops every process this object started, the dialer first."""
        for proc, name in ((self.corvane, "corvane"), (self.collector, "collector")):
            if proc is None or proc.poll() is not None:
                continue
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        self.corvane = None
        self.collector = None
        for name in ("corvane_log", "collector_log"):
            log = getattr(self, name, None)
            if log is not None:
                log.close()
                setattr(self, name, None)

    # --- automation -----------------------------------------------------
    def ui(self, *args, check=True, timeout=90, full=False):
        if self.corvane is None:
            raise DriveError("corvane is not running")
        r = self.ctl("ui", "--pid", str(self.corvane.pid), *args, check=check, timeout=timeout)
        return r if full else r.stdout

    def tree(self):
        return json.loads(self.ui("tree"))

    def windows(self, cls=None):
        return [w for w in self.tree() if cls is None or w.get("class") == cls]

    @staticmethod
    def find_control(window, control_id):
        for c in window.get("controls", []):
            if c.get("id") == control_id:
                return c
        return None

    def main_form(self):
        """The window holding the main form's controls (its class)."""
        for w in self.tree():
            c = self.find_control(w, MAIN_FORM_COUNTRY)
            if c is not None and c.get("kind") == "combo":
                return w
        raise DriveError("the main form is not shown")

    def control(self, cls, control_id):
        for w in self.windows(cls):
            c = self.find_control(w, control_id)
            if c is not None:
                return c
        raise DriveError("no control %d in %s" % (control_id, cls))

    @staticmethod
    def wait_until(probe, timeout, what):
        """Calls probe() until it gives a true value; that value."""
        deadline = time.monotonic() + timeout
        while True:
            value = probe()
            if value:
                return value
            if time.monotonic() > deadline:
                raise DriveError("timed out waiting for %s" % what)
            time.sleep(0.1)

    def wait_for(self, predicate, timeout, what):
        """Polls the window tree until predicate(tree) gives a true value."""
        last = []

        def probe():
            last[:] = self.tree()
            return predicate(last)
        try:
            return self.wait_until(probe, timeout, what)
        except DriveError as e:
            shown = ", ".join("%s %r%s" % (w.get("class"), w.get("caption"), " %r" % w["text"] if "text" in w else "")
                              for w in last)
            raise DriveError("%s; windows: %s" % (e, shown))

    def wait_status_dialog(self, device, timeout=30):
        """Waits for the Connection Status dialog after Connect, choosing the line
        `device` when the dialer first asks for one."""
        def opened(tree):
            classes = [w.get("class") for w in tree]
            if "CDeviceSelectDlg" in classes:
                self.ui("select", "CDeviceSelectDlg", "1011", device)
                self.ui("click", "CDeviceSelectDlg", "1")
                return False
            return STATUS_DIALOG in classes
        self.wait_for(opened, timeout, "the Connection Status dialog")

    def wait_text(self, cls, control_id, pattern, timeout):
        def match(tree):
            for w in tree:
                if w.get("class") != cls:
                    continue
                c = self.find_control(w, control_id)
                if c is not None and re.search(pattern, c.get("text", "")):
                    return c["text"]
            return None
        return self.wait_for(match, timeout, "%s %d to show /%s/" % (cls, control_id, pattern))

    @staticmethod
    def message_boxes(tree):
        return [w for w in tree if "buttons" in w]

    def wait_message_box(self, pattern, timeout):
        def match(tree):
            for w in self.message_boxes(tree):
                if re.search(pattern, w.get("text", "")):
                    return w
            return None
        return self.wait_for(match, timeout, "a message box /%s/" % pattern)

    def shot(self, cls, path):
        """Saves a picture of the window when the automation offers one."""
        r = self.ui("shot", cls, path, check=False, full=True)
        return r.returncode == 0 and os.path.exists(path)

    # --- collector ------------------------------------------------------
    def report(self, json_output=False):
        args = [os.path.join(self.bin, "flowmark-collector"), "report", "--records", "--db", self.db]
        if json_output:
            args.append("--json")
        r = subprocess.run(args, capture_output=True, text=True, timeout=30)
        if r.returncode != 0:
            raise DriveError("flowmark-collector report: %s" % r.stderr.strip())
        return json.loads(r.stdout) if json_output else r.stdout

    def records(self):
        if not os.path.exists(self.db):
            return []
        return self.report(json_output=True)["records"]

    def wait_records(self, count, timeout=30, pop=None):
        """Until the collector holds at least `count` records (of access point
        `pop` when given; the agent uploads after its own pause); those records."""
        def probe():
            records = [r for r in self.records() if pop is None or r["pop_id"] == pop]
            return records if len(records) >= count else None
        return self.wait_until(probe, timeout, "%d record(s)%s at the collector" % (count, " of " + pop if pop else ""))
