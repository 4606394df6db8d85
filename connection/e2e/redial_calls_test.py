#!/usr/bin/env python3
"""Redialling calls through the real programs ("SmartRedial" on): corvane driven
through corvane-ctl ui on the offscreen platform, the emulated handheld of the
sample bundle (its busy, refusing and good numbers in Boston, MA), the agent
started by the event actions, and flowmark-collector receiving every attempt's
report.

CORVANE_BUILD_DIR names the build folder (its bin/ holds the programs). Each test
provisions its own device in a temporary folder and stops every process it
started. A dialer that shows no main form fails every test.
"""
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts"))
import corvanedrive as cd  # noqa: E402

BIN = os.path.join(os.environ.get("CORVANE_BUILD_DIR", os.path.join(HERE, "..", "..", "build")), "bin")
USERPREF_CONNECT = "software\\Nomra\\NomraDialer\\userpref.ini\\Connect"
DEVICE = "Hayes Compatible on COM1:"
ATTEMPT_LINE = 1012
ACCESS_DENIED = ("Access denied because your username/password is invalid.  "
                 "Please confirm your username/password was input correctly.\"")

# The access points of Boston, MA, in list order (examples/device/README.md).
GOOD, BUSY, DROPS, NO_ANSWER, REFUSED, SCRIPTED = 0, 1, 2, 3, 4, 5


class RedialCallTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="corvane-redial-")
        self.dev = cd.Device(BIN, self.work)
        self.addCleanup(shutil.rmtree, self.work, True)
        self.addCleanup(self.dev.stop)
        self.dev.provision()
        self.dev.start_collector()
        self.dev.point_actions_at_collector()

    # --- helpers --------------------------------------------------------
    def settings(self, **values):
        for name, value in values.items():
            self.dev.ctl("reg", "set", USERPREF_CONNECT, name, str(value))

    def smart_redial(self, pause=1, attempts=2):
        self.settings(SmartRedial="yes", PauseBetweenDial=pause, RedialAttempts=attempts)

    def call(self, *rows):
        self.dev.start_corvane()
        self.form = self.dev.main_form()["class"]
        for control, text in ((cd.MAIN_FORM_COUNTRY, "United States"), (cd.MAIN_FORM_STATE, "Massachusetts"),
                              (cd.MAIN_FORM_CITY, "Boston MA")):
            self.dev.ui("select", self.form, str(control), text)
        self.dev.ui("select-rows", self.form, str(cd.MAIN_FORM_LIST), ",".join(str(r) for r in rows))
        self.dev.ui("click", self.form, str(cd.MAIN_FORM_CONNECT))
        self.dev.wait_status_dialog(DEVICE)

    def wait_connected(self):
        return self.dev.wait_text(cd.STATUS_DIALOG, cd.STATUS_MAIN_TEXT, r"^Connected to ", 40)

    def attempt_line(self, pattern, timeout=30):
        return self.dev.wait_text(cd.STATUS_DIALOG, ATTEMPT_LINE, pattern, timeout)

    def error_box(self, pattern):
        box = self.dev.wait_message_box(pattern, 30)
        self.dev.ui("answer", "OK")
        return box["text"]

    def pops_reported(self):
        return sorted(r["pop_id"] for r in self.dev.records())

    def assert_no_box(self):
        self.assertEqual(self.dev.message_boxes(self.dev.tree()), [])

    # --- tests ----------------------------------------------------------
    def test_a_busy_access_point_then_the_next_one(self):
        self.smart_redial()
        self.call(BUSY, SCRIPTED)
        self.attempt_line(r"^Next attempt in \d+ seconds: attempt 2 of 3, Boston \(US1006\)$")
        self.assertIn("Boston", self.wait_connected())
        self.assertEqual(self.dev.control(cd.STATUS_DIALOG, ATTEMPT_LINE)["text"], "Attempt 2 of 3, Boston (US1006)")
        self.assert_no_box()
        (busy,) = self.dev.wait_records(1, pop="US1002")
        self.assertEqual(busy["error_code"], "676")
        self.assertEqual(busy["device_name"], DEVICE)
        (good,) = self.dev.wait_records(1, pop="US1006")
        self.assertEqual(good["error_code"], "0")
        self.assertEqual(good["modem_phone"], "617/5550105")

    def test_smart_redial_off_dials_once_as_before(self):
        self.settings(PauseBetweenDial=1)
        self.call(BUSY, SCRIPTED)
        self.assertEqual(self.error_box(r"^Ras Error 676"), "Ras Error 676 : ERROR_LINE_BUSY")
        self.dev.wait_records(1, pop="US1002")
        self.assertRegex(self.dev.control(cd.STATUS_DIALOG, cd.STATUS_MAIN_TEXT)["text"], r"^Dialing Boston")
        self.assertFalse(self.dev.control(cd.STATUS_DIALOG, ATTEMPT_LINE).get("visible", False))
        self.dev.ui("click", cd.STATUS_DIALOG, str(cd.STATUS_CANCEL))
        self.dev.wait_for(lambda tree: cd.STATUS_DIALOG not in [w.get("class") for w in tree], 10, "the dialog to close")
        self.assertEqual(self.pops_reported(), ["US1002"])

    def test_a_refused_login_is_never_redialled(self):
        self.smart_redial()
        self.call(REFUSED, SCRIPTED)
        self.assertEqual(self.error_box(r"^Access denied"), ACCESS_DENIED)
        self.dev.wait_records(1, pop="US1005")
        self.assertEqual(self.dev.control(cd.STATUS_DIALOG, ATTEMPT_LINE)["text"], "Attempt 1 of 3, Boston (US1005)")
        self.assertEqual(self.pops_reported(), ["US1005"])

    def test_cancel_during_the_pause(self):
        self.smart_redial(pause=60)
        self.call(BUSY, SCRIPTED)
        self.attempt_line(r"^Next attempt in \d+ seconds: attempt 2 of 3, Boston \(US1006\)$")
        self.dev.wait_records(1, pop="US1002")
        self.dev.ui("click", cd.STATUS_DIALOG, str(cd.STATUS_CANCEL))
        self.dev.wait_for(lambda tree: cd.STATUS_DIALOG not in [w.get("class") for w in tree], 5, "the dialog to close")
        self.dev.main_form()
        self.assertEqual(self.pops_reported(), ["US1002"])

    def test_the_fallback_order_from_quality_figures(self):
        with open(os.path.join(self.dev.root, "Program Files", "Nomra", "quality.txt"), "w") as f:
            f.write("#quality 1\nUS1001,40,80,30\nUS1006,40,97,22\nUS1004,40,10,50\n")
        self.smart_redial(attempts=1)
        self.call(BUSY)
        self.attempt_line(r"^Next attempt in \d+ seconds: attempt 2 of 2, Boston \(US1006\)$")
        self.wait_connected()
        (good,) = self.dev.wait_records(1, pop="US1006")
        self.assertEqual(good["error_code"], "0")
        self.assertEqual(self.pops_reported(), ["US1002", "US1006"])


if __name__ == "__main__":
    result = unittest.main(exit=False).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun and not result.skipped else 1)
