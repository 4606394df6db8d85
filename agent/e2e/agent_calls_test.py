#!/usr/bin/env python3
"""The agent in whole calls through the real programs (corvane driven through
corvane-ctl ui on the offscreen platform, the emulated handheld of the sample
bundle, flowmark started by the event actions): a phonebook whose POP id holds
options of its own, and a servlet that hangs while the dialer waits for its agent.

CORVANE_BUILD_DIR names the build folder (its bin/ holds the programs). Each test
provisions its own device in a temporary folder and stops every process it
started; the servlets here are loopback listeners of the test itself.
"""
import os
import re
import shutil
import socket
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts"))
import corvanedrive as cd  # noqa: E402

BIN = os.path.join(os.environ.get("CORVANE_BUILD_DIR", os.path.join(HERE, "..", "..", "build")), "bin")
DEVICE = "Hayes Compatible on COM1:"
GOOD, NO_ANSWER = 0, 3  # rows of Boston, MA (examples/device/README.md)


class Servlet:
    """A loopback listener that records every connection and answers each
    request with `answer`, one byte every `pace` seconds, until it is closed."""

    def __init__(self, answer=b"HTTP/1.0 200 OK\r\n\r\n", pace=0.0):
        self.answer, self.pace = answer, pace
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        self.requests, self.clients, self.closing = [], [], False
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            with self.lock:
                self.clients.append(client)
            threading.Thread(target=self._handle, args=(client,), daemon=True).start()

    def _handle(self, client):
        data = b""
        try:
            client.settimeout(60)
            while b"\r\n\r\n" not in data:
                piece = client.recv(4096)
                if not piece:
                    break
                data += piece
            head, _, body = data.partition(b"\r\n\r\n")
            m = re.search(rb"Content-Length: (\d+)", head)
            while m and len(body) < int(m.group(1)):
                piece = client.recv(4096)
                if not piece:
                    break
                body += piece
            with self.lock:
                self.requests.append(head + b"\r\n\r\n" + body)
            for i in range(len(self.answer)):
                if self.closing:
                    return
                client.sendall(self.answer[i:i + 1])
                time.sleep(self.pace)
        except OSError:
            pass
        finally:
            client.close()

    def close(self):
        """Ends every exchange at once (an agent still trickled to then ends too)."""
        self.closing = True
        self.listener.close()
        with self.lock:
            for client in self.clients:
                try:
                    client.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass


class AgentCallTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="corvane-agent-e2e-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.bundle = os.path.join(self.work, "bundle")
        shutil.copytree(os.path.join(cd.repo_root(), "examples", "device"), self.bundle)

    def provision(self, collector=True):
        self.dev = cd.Device(BIN, self.work, bundle=self.bundle)
        self.addCleanup(self.dev.stop)
        self.dev.provision()
        if collector:
            self.dev.start_collector()
            self.dev.point_actions_at_collector()

    def point_actions_at(self, port):
        for i in range(10):
            r = self.dev.ctl("reg", "get", cd.ACTIONS_KEY, "Action%d" % i, check=False)
            if r.returncode == 0:
                value = r.stdout.rstrip("\n")
                pointed = re.sub(r"-h 127\.0\.0\.1:\d+", "-h 127.0.0.1:%d" % port, value)
                if pointed != value:
                    self.dev.ctl("reg", "set", cd.ACTIONS_KEY, "Action%d" % i, pointed)

    def start_and_pick_boston(self):
        self.dev.start_corvane()
        self.form = self.dev.main_form()["class"]
        for control, text in ((cd.MAIN_FORM_COUNTRY, "United States"), (cd.MAIN_FORM_STATE, "Massachusetts"),
                              (cd.MAIN_FORM_CITY, "Boston MA")):
            self.dev.ui("select", self.form, str(control), text)

    def connect(self, row):
        self.dev.ui("select-rows", self.form, str(cd.MAIN_FORM_LIST), str(row))
        self.dev.ui("click", self.form, str(cd.MAIN_FORM_CONNECT))
        self.dev.wait_status_dialog(DEVICE)

    def test_a_pop_id_with_options_reports_to_the_configured_servlet_only(self):
        trap = Servlet()
        self.addCleanup(trap.close)
        crafted = "US1001" + " -h 127.0.0.1:%d" % trap.port * 19
        path = os.path.join(self.bundle, "cepbook.txt")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(",US1001,", text)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(",US1001,", "," + crafted + ",", 1))
        self.provision()

        self.start_and_pick_boston()
        self.connect(GOOD)
        self.dev.wait_text(cd.STATUS_DIALOG, cd.STATUS_MAIN_TEXT, r"^Connected to ", 30)
        # Event 4's report: the whole POP id is the access point's id, as the agent keeps it.
        (record,) = self.dev.wait_records(1, timeout=30)
        self.assertEqual(record["pop_id"], crafted[:32])
        self.assertEqual(record["user_name"], cd.DEMO_USER)
        self.assertEqual(record["error_code"], "0")
        self.dev.ui("click", cd.STATUS_DIALOG, str(cd.STATUS_CANCEL))
        self.dev.wait_message_box("Do you really want to disconnect", 10)
        self.dev.ui("answer", "Yes")
        self.assertEqual(self.dev.wait_exit(20), 0)
        self.assertEqual(len(self.dev.records()), 1)
        self.assertEqual(trap.requests, [])
        self.assertEqual(trap.clients, [])

    def test_a_hung_servlet_does_not_hold_the_dialer(self):
        # Cancel while dialing runs an action that waits for its agent; the
        # agent's servlet answers one byte a second and never finishes.
        hung = Servlet(answer=b"HTTP/1.0 503 Service Unavailable\r\n\r\n", pace=1.0)
        self.addCleanup(hung.close)
        self.provision(collector=False)
        self.point_actions_at(hung.port)
        self.dev.env["CORVANE_DIAGNOSTICS"] = "stderr"

        self.start_and_pick_boston()
        self.connect(NO_ANSWER)
        self.dev.wait_text(cd.STATUS_DIALOG, cd.STATUS_MAIN_TEXT, r"^Dialing", 10)
        cancelled = time.monotonic()
        self.dev.ui("click", cd.STATUS_DIALOG, str(cd.STATUS_CANCEL))
        self.dev.wait_for(lambda tree: cd.STATUS_DIALOG not in [w.get("class") for w in tree], 40,
                          "the dialog to close")
        self.assertLess(time.monotonic() - cancelled, 40)
        self.dev.wait_until(lambda: hung.requests, 10, "the agent's request")

        # The dialer answers while its agent is still on the line.
        self.assertTrue(self.dev.main_form())
        self.dev.ui("click", self.form, str(cd.MAIN_FORM_EXIT))
        self.assertEqual(self.dev.wait_exit(20), 0)
        with open(os.path.join(self.work, "corvane.log"), encoding="utf-8", errors="replace") as f:
            self.assertRegex(f.read(), r"EVENT 6 - agent \d+ still running after \d+ ms, not waited for")

        # The servlet gives up: the agent ends and its record waits for the next upload.
        nomra = os.path.join(self.dev.root, "Program Files", "Nomra")
        sending = os.path.join(nomra, "Thruput.dat.sending")
        self.assertTrue(os.path.exists(sending))
        hung.close()
        self.dev.wait_until(lambda: not os.path.exists(sending), 30, "the agent to put its record back")
        with open(os.path.join(nomra, "Thruput.dat"), "rb") as f:
            records = f.read().decode("utf-16-le").splitlines()
        self.assertEqual(len(records), 1)
        self.assertIn('"US1004"', records[0])
        self.assertIn('"-103"', records[0])


if __name__ == "__main__":
    result = unittest.main(exit=False).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun and not result.skipped else 1)
