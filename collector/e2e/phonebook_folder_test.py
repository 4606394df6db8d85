#!/usr/bin/env python3
"""flowmark-collector --phonebook DIR with a real HTTP client (urllib): a
published folder fetched, fetched again conditionally, republished, and
requests out of the folder refused; the agents' uploads beside it unchanged.

CORVANE_BUILD_DIR names the build folder (its bin/ holds the programs).
"""
import hashlib
import http.client
import os
import re
import subprocess
import tempfile
import time
import unittest
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.environ.get("CORVANE_BUILD_DIR", os.path.join(HERE, "..", "..", "build"))
COLLECTOR = os.path.join(BUILD, "bin", "flowmark-collector")


class PhonebookFolderTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="collector-phonebook-")
        self.dir = self.scratch.name
        self.folder = os.path.join(self.dir, "published")
        os.mkdir(self.folder)
        with open(os.path.join(self.dir, "secret"), "w") as f:
            f.write("not for the dialers\n")
        self.publish("phonebook.pbk", b"[Phonebook]\r\nVersion=42\r\n")
        # The access points whose quality figures are published.
        row = ",".join(["US", "MA", "Boston", "617", "5550100", "%s"] + [""] * 22) + "\n"
        self.publish("cepbook.txt", ("#VER 1\n" + row % "US1001" + row % "US1002").encode())
        self.start()

    def start(self):
        ready = os.path.join(self.dir, "port")
        if os.path.exists(ready):
            os.remove(ready)
        self.log = open(os.path.join(self.dir, "collector.log"), "w+")
        self.collector = subprocess.Popen(
            [COLLECTOR, "--listen", "127.0.0.1:0", "--db", os.path.join(self.dir, "records.db"),
             "--phonebook", self.folder, "--ready-file", ready],
            stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while not os.path.exists(ready):
            self.assertIsNone(self.collector.poll(), self.read_log())
            self.assertLess(time.monotonic(), deadline, "the collector did not start:\n" + self.read_log())
            time.sleep(0.02)
        with open(ready) as f:
            self.port = int(f.readline())

    def stop(self):
        self.collector.terminate()
        self.assertEqual(self.collector.wait(timeout=60), 0, self.read_log())
        self.log.close()

    def tearDown(self):
        self.stop()
        self.scratch.cleanup()

    def read_log(self):
        self.log.flush()
        with open(self.log.name) as f:
            return f.read()

    def publish(self, name, content):
        staging = os.path.join(self.folder, ".staging")
        with open(staging, "wb") as f:
            f.write(content)
        os.replace(staging, os.path.join(self.folder, name))

    def fetch(self, name, **headers):
        """The status, headers and body of a GET of the folder's NAME."""
        request = urllib.request.Request(self.url + name, headers=headers)
        try:
            with urllib.request.urlopen(request, timeout=30) as answer:
                return answer.status, answer.headers, answer.read()
        except urllib.error.HTTPError as error:
            return error.code, error.headers, error.read()

    @property
    def url(self):
        return "http://127.0.0.1:%d/phonebook/" % self.port

    def test_a_dialer_fetches_revalidates_and_sees_a_republished_folder_at_once(self):
        self.assertIn("phonebook on %s\n" % self.url, self.read_log())
        status, headers, body = self.fetch("phonebook.pbk")
        self.assertEqual((status, body), (200, b"[Phonebook]\r\nVersion=42\r\n"))
        etag = headers["ETag"]
        self.assertEqual(etag, '"%s"' % hashlib.sha256(body).hexdigest())
        self.assertEqual(headers["Content-Length"], str(len(body)))
        self.assertRegex(headers["Last-Modified"], r"^[A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d{4} \d\d:\d\d:\d\d GMT$")

        self.assertEqual(self.fetch("phonebook.pbk", **{"If-None-Match": etag})[::2], (304, b""))
        self.assertEqual(self.fetch("phonebook.pbk", **{"If-Modified-Since": headers["Last-Modified"]})[::2],
                         (304, b""))

        big = os.urandom(6 << 20)
        self.publish("phonebook.pbk", b"[Phonebook]\r\nVersion=43\r\n")
        self.publish("bundle.bin", big)
        status, headers, body = self.fetch("phonebook.pbk", **{"If-None-Match": etag})
        self.assertEqual((status, body), (200, b"[Phonebook]\r\nVersion=43\r\n"))
        self.assertNotEqual(headers["ETag"], etag)
        status, headers, body = self.fetch("bundle.bin")
        self.assertEqual(status, 200)
        self.assertTrue(body == big, "%d bytes of %d" % (len(body), len(big)))
        self.assertEqual(headers["ETag"], '"%s"' % hashlib.sha256(big).hexdigest())

    def test_nothing_outside_the_folder_and_no_listing(self):
        os.symlink(os.path.join(self.dir, "secret"), os.path.join(self.folder, "out"))
        for target in ("../secret", "%2e%2e/secret", "%2e%2e%2fsecret", "sub/secret", "%2fetc%2fpasswd",
                       "/etc/passwd", "out", ".staging", "", "missing.pbk"):
            # http.client sends the target as it stands, unnormalized.
            connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
            connection.request("GET", "/phonebook/" + target)
            answer = connection.getresponse()
            body = answer.read()
            connection.close()
            self.assertEqual(answer.status, 404, target)
            self.assertNotIn(b"dialers", body, target)

    def upload(self, records):
        body = "".join('"' + '","'.join(r) + '"\r\n' for r in records)
        request = urllib.request.Request("http://127.0.0.1:%d/servlet/SqmServlet" % self.port,
                                         data=body.encode(), method="POST")
        with urllib.request.urlopen(request, timeout=30) as answer:
            self.assertEqual(answer.status, 200)

    def test_the_quality_figures_are_served_beside_the_bundle(self):
        # Written at start (no records yet), served as any file of the folder.
        status, headers, body = self.fetch("quality.txt")
        self.assertEqual((status, body), (200, b"#quality 1\r\n"))
        etag = headers["ETag"]
        self.assertEqual(self.fetch("quality.txt", **{"If-None-Match": etag})[0], 304)
        self.assertEqual(self.fetch("phonebook.pbk")[2], b"[Phonebook]\r\nVersion=42\r\n")

        today = time.strftime("%Y-%m-%d %H:%M:%S.00", time.gmtime())

        def record(pop, error, seconds):
            fields = [""] * 39
            fields[0], fields[12], fields[17], fields[19], fields[29] = "ann" + error + seconds, pop, today, seconds, error
            return fields
        self.upload([record("US1001", "0", "30"), record("US1001", "676", ""), record("US1002", "678", ""),
                     record("XX9999", "0", "1")])
        # Refreshed at most once a day: the running collector keeps the file.
        self.assertEqual(self.fetch("quality.txt")[2], b"#quality 1\r\n")
        # A day-old file is written anew at the next start.
        self.stop()
        old = time.time() - 2 * 86400
        os.utime(os.path.join(self.folder, "quality.txt"), (old, old))
        self.start()
        status, headers, body = self.fetch("quality.txt")
        self.assertEqual((status, body), (200, b"#quality 1\r\nUS1001,2,50.0,30\r\nUS1002,1,0.0,\r\n"))
        self.assertNotEqual(headers["ETag"], etag)
        self.assertEqual([n for n in os.listdir(self.folder) if n.startswith(".")], [])
        for args in (["--figures-days", "7"], ["--phonebook", self.folder, "--figures-days", "-1"],
                     ["--phonebook", self.folder, "--figures-days", "x"]):
            run = subprocess.run([COLLECTOR, "--db", os.path.join(self.dir, "other.db")] + args, capture_output=True)
            self.assertEqual(run.returncode, 2, args)

    def test_the_agents_uploads_are_served_as_before(self):
        record = '"' + '","'.join(["ann"] + [""] * 11 + ["US1001"] + [""] * 26) + '"\r\n'
        request = urllib.request.Request("http://127.0.0.1:%d/servlet/SqmServlet" % self.port,
                                         data=record.encode(), method="POST")
        with urllib.request.urlopen(request, timeout=30) as answer:
            self.assertEqual(answer.status, 200)
            self.assertTrue(re.match(rb"stored 1 records", answer.read()))


if __name__ == "__main__":
    unittest.main()
