#!/usr/bin/env python3
"""The phonebook update through the real programs: corvane-ctl phonebook keygen,
manifest and sync against a published folder on loopback (a stock
`python3 -m http.server`, small servers of this file for what a stock server
cannot do, an HTTPS server with a certificate made here), and the dialer's own
update after a connected call on the emulated handheld.

CORVANE_BUILD_DIR names the build folder. PHONEBOOK_SERVER=collector serves the
folder with `flowmark-collector --phonebook DIR` instead of the stock server.
Every process started here is stopped; nothing reaches beyond 127.0.0.1.
"""
import base64
import http.server
import os
import re
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "scripts"))
import corvanedrive as cd  # noqa: E402

BIN = os.path.join(os.environ.get("CORVANE_BUILD_DIR", os.path.join(REPO, "build")), "bin")
SAMPLE = os.path.join(REPO, "examples", "device")
SAMPLE_SECRET = os.path.join(REPO, "scripts", "sample-provider.secret")
PROFILE = "software\\Nomra\\NomraDialer\\config.ini\\Profile"
CONNECT = "software\\Nomra\\NomraDialer\\userpref.ini\\Connect"
UPDATE = "software\\Nomra\\NomraDialer\\pbupdate.ini\\Update"
BUNDLE_FILES = ("cepbook.txt", "ceregion.txt", "cecountry.txt", "cedr_country.txt", "cedr_areacode.txt",
                "login.scp", "pppmenu.scp")
AGENT_FILES = ("Thruput.dat", "Thruput.tmp", "Thruput.dat.sending", "Thruput.dat.lock", "Thruput.dat.late.1")
DEVICE = "Hayes Compatible on COM1:"
PROXY_VARIABLES = ("http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY")
# The access point the published phonebook adds: a city of its own.
NEW_CITY_ROW_POP = "US1999"


def snapshot(folder):
    """Every file of the folder with its bytes (the agent's link as its target)."""
    out = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.islink(path):
            out[name] = "-> " + os.readlink(path)
        elif os.path.isfile(path):
            with open(path, "rb") as f:
                out[name] = f.read()
    return out


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, fmt, *args):
        self.server.lines.append(fmt % args)


class ThreadServer:
    """A web server of this process on a free loopback port, serving `folder`
    below /; `handler` may change what it answers."""

    def __init__(self, folder, handler=QuietHandler, tls=None):
        directory = folder

        class Bound(handler):
            def __init__(self, *a, **kw):
                super().__init__(*a, directory=directory, **kw)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Bound)
        self.httpd.lines = []
        self.httpd.authorizations = []
        if tls:
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.load_cert_chain(*tls)
            self.httpd.socket = ctx.wrap_socket(self.httpd.socket, server_side=True)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class StockServer:
    """`python3 -m http.server` (or the collector) serving `folder`: the published
    phonebook at /phonebook/."""

    def __init__(self, work, folder, kind):
        self.kind = kind
        self.log_path = os.path.join(work, "server.log")
        self.log = open(self.log_path, "a")
        if kind == "collector":
            help_text = subprocess.run([os.path.join(BIN, "flowmark-collector"), "--help"], capture_output=True,
                                       text=True).stdout
            if "--phonebook" not in help_text:
                raise AssertionError("flowmark-collector --help lists no --phonebook option")
            ready = os.path.join(work, "collector.ready")
            self.proc = subprocess.Popen([os.path.join(BIN, "flowmark-collector"), "--listen", "127.0.0.1:0",
                                          "--db", os.path.join(work, "records.db"), "--ready-file", ready,
                                          "--phonebook", os.path.join(folder, "phonebook")],
                                         stdout=self.log, stderr=self.log)
            cd.Device.wait_until(lambda: os.path.exists(ready) and open(ready).read().split(), 15,
                                 "the collector")
            self.port = int(open(ready).read().split()[0])
        else:
            self.proc = subprocess.Popen([sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                                          "--directory", folder], stdout=subprocess.PIPE, stderr=self.log, text=True)
            line = self.proc.stdout.readline()
            self.port = int(re.search(r"port (\d+)", line).group(1))

    def requests(self):
        """The request lines logged so far (the stock server's log)."""
        with open(self.log_path) as f:
            return [l for l in f.read().splitlines() if "GET /" in l or "HEAD /" in l]

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()


class PhonebookUpdateTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="corvane-pbupdate-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.dev = cd.Device(BIN, self.work)
        self.addCleanup(self.dev.stop)
        # Every request goes straight to this machine's servers.
        for name in PROXY_VARIABLES:
            self.dev.env.pop(name, None)
        self.dev.provision()
        self.program = os.path.join(self.dev.root, "Program Files", "Nomra")
        for name in AGENT_FILES:
            with open(os.path.join(self.program, name), "w") as f:
                f.write("agent data " + name)
        self.srv = os.path.join(self.work, "srv")
        self.folder = os.path.join(self.srv, "phonebook")
        os.makedirs(self.folder)
        for name in BUNDLE_FILES:
            shutil.copy(os.path.join(SAMPLE, name), self.folder)
        # The new phonebook: one more access point, in a city of its own.
        with open(os.path.join(self.folder, "cepbook.txt"), "a", encoding="utf-8") as f:
            f.write(self.new_row())
        self.secret = SAMPLE_SECRET
        self.publish("2")

    def new_row(self):
        with open(os.path.join(SAMPLE, "cepbook.txt"), encoding="utf-8") as f:
            boston = next(l for l in f if l.startswith("US,MA,Boston,"))
        fields = boston.rstrip("\n").split(",")
        fields[2], fields[5] = "Salem", NEW_CITY_ROW_POP
        return ",".join(fields) + "\n"

    def publish(self, version):
        self.dev.ctl("phonebook", "manifest", self.folder, "--key", self.secret, "--version", version)

    def serve(self, kind=None):
        kind = kind or os.environ.get("PHONEBOOK_SERVER", "stock")
        server = StockServer(self.work, self.srv, kind)
        self.addCleanup(server.stop)
        self.point_at("http://127.0.0.1:%d/phonebook" % server.port)
        return server

    def point_at(self, url):
        self.dev.ctl("reg", "set", PROFILE, "PhonebookURL1", url)

    def sync(self, *args, check=True):
        r = self.dev.ctl("phonebook", "sync", "--timeout", "5", "--connect-timeout", "5", *args, check=False)
        if check:
            self.assertEqual(r.returncode, 0, r.stderr)
        return r

    def start_main_form(self):
        self.dev.start_corvane()
        return self.dev.main_form()["class"]

    def cities_of_massachusetts(self, form):
        self.dev.ui("select", form, str(cd.MAIN_FORM_COUNTRY), "United States")
        self.dev.ui("select", form, str(cd.MAIN_FORM_STATE), "Massachusetts")
        return self.dev.control(form, cd.MAIN_FORM_CITY).get("items", [])

    # --- tests ----------------------------------------------------------
    def test_first_sync_of_an_empty_device_starts_into_the_main_form(self):
        # device init took the sample's provider.pub into the device.
        with open(os.path.join(SAMPLE, "provider.pub")) as f:
            self.assertEqual(self.dev.ctl("reg", "get", UPDATE, "ProviderKey").stdout.strip(), f.read().strip())
        for name in BUNDLE_FILES:
            os.remove(os.path.join(self.program, name))
        server = self.serve()
        r = self.sync()
        self.assertIn("version 2", r.stdout)
        # The manifest, every file, the quality figures (404 here).
        self.assertIn("(%d requests)" % (2 + len(BUNDLE_FILES)), r.stdout)
        if server.kind == "stock":
            self.assertEqual(len(server.requests()), 2 + len(BUNDLE_FILES))
        for name in BUNDLE_FILES:
            with open(os.path.join(self.folder, name), "rb") as a, open(os.path.join(self.program, name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
        for name in AGENT_FILES:
            with open(os.path.join(self.program, name)) as f:
                self.assertEqual(f.read(), "agent data " + name)
        self.assertTrue(os.path.islink(os.path.join(self.program, "Flowmark.exe")))
        shown = self.dev.ctl("settings").stdout
        self.assertRegex(shown, r'LastVersion: "2"')
        self.assertNotRegex(shown, r"lastCheckTime: \"never\"")

        form = self.start_main_form()
        (salem,) = [c for c in self.cities_of_massachusetts(form) if c.startswith("Salem")]
        self.dev.ui("select", form, str(cd.MAIN_FORM_CITY), salem)
        rows = self.dev.control(form, cd.MAIN_FORM_LIST)["rows"]
        self.assertEqual([r[0] for r in rows], ["Salem"])

    def test_an_unchanged_phonebook_is_one_conditional_request(self):
        # The quality figures beside the bundle, never in its manifest.
        figures = b"#quality 1\r\nUS1001,4,75.0,31\r\n"
        with open(os.path.join(self.folder, "quality.txt"), "wb") as f:
            f.write(figures)
        self.publish("2")
        with open(os.path.join(self.folder, "bundle.manifest")) as f:
            self.assertNotIn("quality.txt", f.read())
        server = self.serve()
        # Only cepbook.txt differs from what device init put there; then the figures.
        self.assertIn("(3 requests)", self.sync().stdout)
        with open(os.path.join(self.program, "quality.txt"), "rb") as f:
            self.assertEqual(f.read(), figures)
        first = len(server.requests())
        before = {n: os.stat(os.path.join(self.program, n)).st_mtime_ns for n in os.listdir(self.program)}
        r = self.sync()
        self.assertIn("unchanged", r.stdout)
        # The manifest's conditional request and the figures' (the stock server sends no ETag).
        self.assertIn("; 2 requests)", r.stdout)
        if server.kind == "stock":
            manifest, quality = server.requests()[first:]
            self.assertIn("GET /phonebook/bundle.manifest", manifest)
            self.assertIn(" 304 ", manifest)
            self.assertIn("GET /phonebook/quality.txt", quality)
        after = {n: os.stat(os.path.join(self.program, n)).st_mtime_ns for n in os.listdir(self.program)}
        self.assertEqual(after, before)

    def test_each_failure_leaves_the_old_files_byte_for_byte(self):
        other_pub, other_secret = os.path.join(self.work, "other.pub"), os.path.join(self.work, "other.secret")
        self.dev.ctl("phonebook", "keygen", other_pub, other_secret)
        self.assertEqual(os.stat(other_secret).st_mode & 0o777, 0o600)

        class Failing(QuietHandler):
            mode = None

            def do_GET(self):
                self.server.lines.append(self.path)
                if Failing.mode == "500":
                    self.send_error(500)
                elif Failing.mode == "trickle" and self.path.endswith("cepbook.txt"):
                    self.send_response(200)
                    self.send_header("Content-Length", "100000")
                    self.end_headers()
                    try:
                        for _ in range(60):
                            self.wfile.write(b"#")
                            self.wfile.flush()
                            time.sleep(0.5)
                    except OSError:
                        pass
                else:
                    super().do_GET()

        server = ThreadServer(self.srv, Failing)
        self.addCleanup(server.stop)
        self.point_at("http://127.0.0.1:%d/phonebook" % server.port)

        def signed_by_another_key():
            self.secret = other_secret
            self.publish("2")

        def wrong_hash():
            with open(os.path.join(self.folder, "cepbook.txt"), "r+b") as f:
                f.seek(10)
                f.write(b"X")

        def missing_file():
            os.remove(os.path.join(self.folder, "cepbook.txt"))

        def refused_by_the_loader():
            with open(os.path.join(self.folder, "cepbook.txt"), "w") as f:
                f.write(self.new_row())  # no #VER line
            self.publish("3")

        cases = (
            ("a bad signature", signed_by_another_key, None, "signature is not valid"),
            ("a wrong hash", wrong_hash, None, "does not match the manifest"),
            ("404", missing_file, None, "HTTP 404 for cepbook.txt"),
            ("500", lambda: None, "500", "HTTP 500 for bundle.manifest"),
            ("a server that trickles", lambda: None, "trickle", "cepbook.txt: Operation timed out"),
            ("a phonebook the loader refuses", refused_by_the_loader, None, "cannot load the new phonebook"),
        )
        pristine = os.path.join(self.work, "pristine")
        shutil.copytree(self.folder, pristine)
        for what, arrange, mode, reason in cases:
            with self.subTest(what):
                shutil.rmtree(self.folder)
                shutil.copytree(pristine, self.folder)
                self.secret = SAMPLE_SECRET
                arrange()
                Failing.mode = mode
                old = snapshot(self.program)
                started = time.monotonic()
                r = self.sync(check=False)
                self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
                self.assertIn(reason, r.stderr)
                self.assertIn("the phonebook stays as it was", r.stderr)
                self.assertEqual(snapshot(self.program), old)
                self.assertFalse(os.path.exists(os.path.join(self.program, "..", "Nomra.update")))
                if mode == "trickle":
                    self.assertLess(time.monotonic() - started, 20)
        self.assertRegex(self.dev.ctl("settings").stdout, r'lastCheckTime: "never"')

    def test_https_with_a_certificate_made_for_the_test(self):
        pki = os.path.join(self.work, "pki")
        os.makedirs(pki)

        def openssl(*args):
            subprocess.run(["openssl", *args], cwd=pki, check=True, capture_output=True)
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                "-subj", "/CN=Corvane test CA")
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
                "-subj", "/CN=127.0.0.1")
        with open(os.path.join(pki, "san.ext"), "w") as f:
            f.write("subjectAltName=IP:127.0.0.1\n")
        openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                "-out", "server.pem", "-days", "2", "-extfile", "san.ext")
        # A certificate for the right address that no trusted authority signed.
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "rogue.key", "-out", "rogue.pem",
                "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1")

        class Recording(QuietHandler):
            def do_GET(self):
                self.server.authorizations.append(self.headers.get("Authorization"))
                super().do_GET()

        rogue = ThreadServer(self.srv, Recording, tls=(os.path.join(pki, "rogue.pem"), os.path.join(pki, "rogue.key")))
        self.addCleanup(rogue.stop)
        # The password in protected form, as the user's own is stored ("demo").
        protected = self.dev.ctl("reg", "get", "software\\Nomra\\NomraDialer\\userpref.ini\\Login",
                                 "Password").stdout.strip()
        self.assertNotIn("demo", protected)
        self.dev.ctl("reg", "set", PROFILE, "PhonebookPassword", protected)
        self.dev.env["CURL_CA_BUNDLE"] = os.path.join(pki, "ca.pem")
        self.point_at("127.0.0.1:%d/phonebook" % rogue.port)  # no scheme: https
        old = snapshot(self.program)
        r = self.sync(check=False)
        self.assertEqual(r.returncode, 1)
        self.assertRegex(r.stderr, r"(?i)certificate")
        self.assertNotIn(protected, r.stdout + r.stderr)
        self.assertEqual(snapshot(self.program), old)
        self.assertEqual(rogue.httpd.authorizations, [])

        good = ThreadServer(self.srv, Recording, tls=(os.path.join(pki, "server.pem"), os.path.join(pki, "server.key")))
        self.addCleanup(good.stop)
        self.point_at("127.0.0.1:%d/phonebook" % good.port)
        r = self.sync()
        self.assertNotIn("demo", r.stdout + r.stderr)
        self.assertEqual(good.httpd.authorizations,
                         ["Basic " + base64.b64encode(b"pbsync:demo").decode()] * 3)
        with open(os.path.join(self.folder, "cepbook.txt"), "rb") as a, \
                open(os.path.join(self.program, "cepbook.txt"), "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_the_dialer_updates_after_a_connected_call_as_often_as_the_profile_says(self):
        server = self.serve()
        self.dev.ctl("reg", "set", PROFILE, "PBUpdateFrequency", "7")
        self.dev.ctl("reg", "set", CONNECT, "AutoUpdatePhonebook", "yes")
        # A check six days ago: not due yet.
        self.dev.ctl("reg", "set", UPDATE, "LastCheck", str(int(time.time()) - 6 * 86400))
        self.call_and_hang_up(wait_for_update=False)
        time.sleep(2)
        self.assertEqual(server.requests(), [])

        def bundle_files():  # the agent writes its own files during the calls
            return {n: b for n, b in snapshot(self.program).items() if n in BUNDLE_FILES or n == "cecity.txt"}
        old = bundle_files()
        self.dev.ctl("reg", "set", UPDATE, "LastCheck", str(int(time.time()) - 7 * 86400))
        self.call_and_hang_up(wait_for_update=True, server=server)
        # The dialer ran during the update: the set waited for its next start.
        self.assertEqual(bundle_files(), old)
        self.assertTrue(os.path.exists(os.path.join(self.program, "..", "Nomra.update", "READY")))
        form = self.start_main_form()
        self.assertTrue([c for c in self.cities_of_massachusetts(form) if c.startswith("Salem")])
        self.assertRegex(self.dev.ctl("settings").stdout, r'LastVersion: "2"')

    def call_and_hang_up(self, wait_for_update, server=None):
        form = self.start_main_form()
        for control, text in ((cd.MAIN_FORM_COUNTRY, "United States"), (cd.MAIN_FORM_STATE, "Massachusetts"),
                              (cd.MAIN_FORM_CITY, "Boston MA")):
            self.dev.ui("select", form, str(control), text)
        self.dev.ui("select-rows", form, str(cd.MAIN_FORM_LIST), "0")
        self.dev.ui("click", form, str(cd.MAIN_FORM_CONNECT))
        self.dev.wait_status_dialog(DEVICE)
        self.dev.wait_text(cd.STATUS_DIALOG, cd.STATUS_MAIN_TEXT, r"^Connected to ", 30)
        if wait_for_update:
            staged = os.path.join(self.program, "..", "Nomra.update", "READY")
            cd.Device.wait_until(lambda: os.path.exists(staged), 30, "the staged phonebook")
            self.assertNotRegex(self.dev.ctl("settings").stdout, r'lastCheckTime: "never"')
        self.dev.ui("click", cd.STATUS_DIALOG, str(cd.STATUS_CANCEL))
        self.dev.wait_message_box("Do you really want to disconnect", 10)
        self.dev.ui("answer", "Yes")
        self.assertEqual(self.dev.wait_exit(20), 0)
        self.dev.stop()


if __name__ == "__main__":
    unittest.main()
