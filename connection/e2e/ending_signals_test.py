#!/usr/bin/env python3
"""SIGTERM, SIGINT and SIGHUP to the real corvane (driven through corvane-ctl ui on
the offscreen platform, on the emulated handheld of the sample bundle, and on a
Linux device with the test modem and pppd stand-in of the Linux dialling tests,
build/tests/testdoubles): a call is ended as its Disconnect or Cancel would end
it, and the program then ends as Options > Exit does.

The device's agent link is replaced by a small program that notes each event
action it is started for, so that the events a call ran can be counted.

CORVANE_BUILD_DIR names the build folder (its bin/ holds the programs).
"""
import json
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts"))
import corvanedrive as cd  # noqa: E402

BIN = os.path.join(os.environ.get("CORVANE_BUILD_DIR", os.path.join(HERE, "..", "..", "build")), "bin")
USERPREF_MAIN = "software\\Nomra\\NomraDialer\\userpref.ini\\Main"
DEVICE = "Hayes Compatible on COM1:"

# The access points of Boston, MA, in list order (examples/device/README.md).
GOOD, NO_ANSWER = 0, 3


class EndingSignalTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="corvane-signals-")
        self.dev = cd.Device(BIN, self.work)
        self.addCleanup(shutil.rmtree, self.work, True)
        self.addCleanup(self.dev.stop)
        self.dev.provision()
        self.marks = os.path.join(self.work, "events")
        agent = os.path.join(self.dev.root, "Program Files", "Nomra", "Flowmark.exe")
        os.remove(agent)
        with open(agent, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' \"$FLOWMARK_ARGS\" >> '%s'\n" % self.marks)
        os.chmod(agent, stat.S_IRWXU)
        # Only events 5 and 6 note themselves; they wait, so that the note is
        # written before the program ends.
        for i in range(10):
            self.dev.ctl("reg", "delete", cd.ACTIONS_KEY, "Action%d" % i, check=False)
        self.dev.ctl("reg", "set", cd.ACTIONS_KEY, "Action0", "-e event5,5,0,Sync,mark")
        self.dev.ctl("reg", "set", cd.ACTIONS_KEY, "Action1", "-e event6,6,0,Sync,mark")

    def events(self):
        if not os.path.exists(self.marks):
            return []
        with open(self.marks) as f:
            return [line.split()[-1] for line in f.read().splitlines()]

    def call(self, row):
        self.dev.start_corvane()
        form = self.dev.main_form()["class"]
        for control, text in ((cd.MAIN_FORM_COUNTRY, "United States"), (cd.MAIN_FORM_STATE, "Massachusetts"),
                              (cd.MAIN_FORM_CITY, "Boston MA")):
            self.dev.ui("select", form, str(control), text)
        self.dev.ui("select-rows", form, str(cd.MAIN_FORM_LIST), str(row))
        self.dev.ui("click", form, str(cd.MAIN_FORM_CONNECT))
        self.dev.wait_status_dialog(DEVICE)

    def assert_ended_with_nothing_left(self, events):
        self.assertEqual(self.dev.wait_exit(20), 0)
        self.assertEqual(self.events(), events)
        self.assertEqual(json.loads(self.dev.ctl("ras", "connections").stdout), [])
        # Saved as Options > Exit saves them.
        self.assertEqual(self.dev.ctl("reg", "get", USERPREF_MAIN, "City").stdout.strip(), "Boston MA")

    def test_a_connected_call_runs_event_five_once_and_hangs_up(self):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                if os.path.exists(self.marks):
                    os.remove(self.marks)
                self.call(GOOD)
                self.dev.wait_text(cd.STATUS_DIALOG, cd.STATUS_MAIN_TEXT, r"^Connected to ", 40)
                self.dev.corvane.send_signal(sig)
                self.assert_ended_with_nothing_left(["event5"])

    def test_a_call_still_dialing_runs_event_six(self):
        self.call(NO_ANSWER)
        self.dev.wait_text(cd.STATUS_DIALOG, cd.STATUS_MAIN_TEXT, r"^Dialing", 10)
        self.dev.corvane.send_signal(signal.SIGINT)
        self.assert_ended_with_nothing_left(["event6"])

    def test_on_a_linux_device_pppd_ends_and_the_lock_goes(self):
        """The machine's backend with the test modem and the pppd stand-in of the
        Linux dialling tests: the signal's hang-up ends pppd and frees the line."""
        doubles = os.path.join(os.path.dirname(BIN), "tests", "testdoubles")
        modem = subprocess.Popen([os.path.join(doubles, "fake_modem"), "--log", os.path.join(self.work, "modem.log"),
                                  "--lifetime-s", "120"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(modem.wait)
        self.addCleanup(modem.stdin.close)
        self.addCleanup(modem.stdout.close)
        line = modem.stdout.readline().strip()
        self.assertTrue(line.startswith("/dev/"), "the test modem gave no terminal")
        sbin = os.path.join(self.work, "sbin")
        os.makedirs(sbin)
        os.symlink(os.path.join(doubles, "fake_pppd"), os.path.join(sbin, "pppd"))
        windows = os.path.join(self.dev.root, "Windows")
        with open(os.path.join(windows, "device.ini"), "w") as f:
            f.write("[Device]\nKind=linux\n")
        with open(os.path.join(windows, "linux.ini"), "w") as f:
            f.write("[Line 0]\nName=%s\nDevice=%s\n[Ppp]\nProgramDir=%s\n" % (DEVICE, line, sbin))
        lock = "/run/lock/LCK.." + os.path.realpath(line)[len("/dev/"):].replace("/", "_")
        record = os.path.join(self.work, "pppd.record")
        # pppd takes the line's lock over when the machine's options tell it to.
        self.dev.env.update({"FAKE_PPPD_RECORD": record, "FAKE_PPPD_LOCK": lock})

        self.call(GOOD)
        self.dev.wait_text(cd.STATUS_DIALOG, cd.STATUS_MAIN_TEXT, r"^Connected to ", 40)
        with open(record) as f:
            (pppd,) = [int(l.split()[1]) for l in f if l.startswith("PID ")]
        os.kill(pppd, 0)
        self.assertTrue(os.path.exists(lock), "the line is locked during the call")
        self.dev.corvane.send_signal(signal.SIGTERM)
        self.assert_ended_with_nothing_left(["event5"])
        with self.assertRaises(ProcessLookupError, msg="pppd ended"):
            os.kill(pppd, 0)
        self.assertFalse(os.path.exists(lock), "the line's lock removed")
        # The call's own log went to the call log with it.
        self.assertIn("> ATDT", self.dev.ctl("log", "--call", "-1").stdout)

    def test_without_a_call_the_program_ends_as_exit_does(self):
        self.dev.start_corvane()
        form = self.dev.main_form()["class"]
        for control, text in ((cd.MAIN_FORM_COUNTRY, "United States"), (cd.MAIN_FORM_STATE, "Massachusetts"),
                              (cd.MAIN_FORM_CITY, "Boston MA")):
            self.dev.ui("select", form, str(control), text)
        self.dev.corvane.send_signal(signal.SIGTERM)
        self.assert_ended_with_nothing_left([])


if __name__ == "__main__":
    result = unittest.main(exit=False).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun and not result.skipped else 1)
