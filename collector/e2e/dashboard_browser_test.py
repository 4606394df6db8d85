#!/usr/bin/env python3
"""The dashboard in a real browser: flowmark-collector with its dashboard on a
separate loopback address, records uploaded the way the agent sends them, and
headless Chromium loading /dashboard. The screenshot is kept in the build
folder (collector-dashboard.png).

CORVANE_BUILD_DIR names the build folder (its bin/ holds the programs).
"""
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts"))
import headless_browser  # noqa: E402

BUILD = os.environ.get("CORVANE_BUILD_DIR", os.path.join(HERE, "..", "..", "build"))
BIN = os.path.join(BUILD, "bin")


def record(user, pop, region, city, start, error, seconds):
    f = [""] * 39
    f[0], f[2], f[12], f[14] = user, "Nxr_CE 3.01", pop, "Regular"
    f[17], f[19], f[29] = start, seconds if error == "0" else "", error
    f[36], f[37], f[38] = "US", region, city
    return '"' + '","'.join(f) + '"\r\n'


def seeded_uploads():
    """Three access points over three days; US2002 (Albany) fails most: 3 of 4."""
    uploads, n = [], 0
    plan = [("US2002", "NY", "Albany", ["678", "678", "691", "0"]),
            ("US1001", "MA", "Boston", ["0", "0", "0", "0", "0", "676"]),
            ("US1003", "MA", "Worcester", ["0", "0", "0", "0", "678", "0", "0", "0"])]
    for pop, region, city, errors in plan:
        body = ""
        for i, error in enumerate(errors):
            n += 1
            start = "2026-11-%02d %02d:%02d:00.00" % (20 + i % 3, 8 + i, n % 60)
            body += record("user%d" % n, pop, region, city, start, error, str(8 + 7 * n % 90))
        uploads.append(body)
    return uploads


def post(port, body):
    data = body.encode("cp437")
    with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
        s.sendall(b"POST /servlet/SqmServlet HTTP/1.0\r\nContent-Length: %d\r\n\r\n" % len(data) + data)
        reply = b""
        while True:
            chunk = s.recv(4096)
            if not chunk:
                return reply.decode("latin-1")
            reply += chunk


class DashboardBrowserTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="corvane-dashboard-")
        self.addCleanup(shutil.rmtree, self.work, True)
        ready = os.path.join(self.work, "ready")
        self.log = open(os.path.join(self.work, "collector.log"), "w")
        self.addCleanup(self.log.close)
        self.collector = subprocess.Popen(
            [os.path.join(BIN, "flowmark-collector"), "--listen", "127.0.0.1:0", "--dashboard", "127.0.0.1:0",
             "--db", os.path.join(self.work, "records.db"), "--ready-file", ready],
            stdout=self.log, stderr=self.log)
        self.addCleanup(self.stop)
        deadline = time.monotonic() + 15
        while not os.path.exists(ready):
            self.assertIsNone(self.collector.poll(), "the collector ended")
            self.assertLess(time.monotonic(), deadline, "the collector did not start")
            time.sleep(0.02)
        with open(ready) as f:
            self.port, self.dashboard = (int(line) for line in f.read().split())

    def stop(self):
        if self.collector.poll() is None:
            self.collector.send_signal(signal.SIGTERM)
            try:
                self.collector.wait(10)
            except subprocess.TimeoutExpired:
                self.collector.kill()
                self.collector.wait()

    def test_the_worst_access_point_first_with_its_errors_and_charts(self):
        for body in seeded_uploads():
            self.assertTrue(post(self.port, body).startswith("HTTP/1.0 200 OK\r\n"))
        png = os.path.join(BUILD, "collector-dashboard.png")
        dom = headless_browser.load("http://127.0.0.1:%d/dashboard" % self.dashboard, png)
        print("dashboard screenshot: %s" % os.path.abspath(png))

        rows = re.findall(r"<tr><td>([^<]*)</td><td>([^<]*)</td><td[^>]*>(\d+)</td><td[^>]*>(\d+)</td>"
                          r"<td[^>]*>([^<]*)</td>", dom.split('id="access-point-table"', 1)[-1])
        self.assertEqual([r[0] for r in rows], ["US2002", "US1001", "US1003"], dom)
        self.assertEqual(rows[0][1:], ("US, NY, Albany", "4", "3", "75.0%"))
        self.assertIn("ERROR_NO_ANSWER", dom)
        self.assertIn("ERROR_AUTHENTICATION_FAILURE", dom)
        self.assertIn("<b>18</b>attempts", dom)
        # The charts were drawn: their bars' colours are on the screen.
        pixels = headless_browser.colour_pixels(png, ["#D9534F", "#3B7DD8"])
        self.assertGreater(pixels["#D9534F"], 1000, pixels)  # failure rates and error codes
        self.assertGreater(pixels["#3B7DD8"], 1000, pixels)  # connection times and hours


if __name__ == "__main__":
    unittest.main()
