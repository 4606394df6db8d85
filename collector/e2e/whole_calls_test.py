#!/usr/bin/env python3
"""Whole calls through the real programs: corvane driven through corvane-ctl ui
on the offscreen platform, the emulated handheld of the sample bundle, the agent
started by the event actions, and flowmark-collector receiving its reports.

CORVANE_BUILD_DIR names the build folder (its bin/ holds the programs). Each test
provisions its own device in a temporary folder and stops every process it
started. A dialer that shows no main form fails every test.
"""
import json
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts"))
import corvanedrive as cd  # noqa: E402

BIN = os.path.join(os.environ.get("CORVANE_BUILD_DIR", os.path.join(HERE, "..", "..", "build")), "bin")
USERPREF_MAIN = "software\\Nomra\\NomraDialer\\userpref.ini\\Main"
DEVICE = "Hayes Compatible on COM1:"
ACCESS_DENIED = ("Access denied because your username/password is invalid.  "
                 "Please confirm your username/password was input correctly.\"")

# The access points of Boston, MA, in list order (examples/device/README.md).
GOOD, BUSY, DROPS, NO_ANSWER, REFUSED = 0, 1, 2, 3, 4


class WholeCallTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="corvane-e2e-")
        self.dev = cd.Device(BIN, self.work)
        self.addCleanup(shutil.rmtree, self.work, True)
        self.addCleanup(self.dev.stop)
        self.dev.provision()
        self.dev.start_collector()
        self.dev.point_actions_at_collector()

    # --- helpers --------------------------------------------------------
    def start(self):
        self.dev.start_corvane()
        self.form = self.dev.main_form()["class"]

    def pick_boston(self):
        for control, text in ((cd.MAIN_FORM_COUNTRY, "United States"), (cd.MAIN_FORM_STATE, "Massachusetts"),
                              (cd.MAIN_FORM_CITY, "Boston MA")):
            self.dev.ui("select", self.form, str(control), text)
        rows = self.dev.control(self.form, cd.MAIN_FORM_LIST)["rows"]
        self.assertEqual([r[0] for r in rows], ["Boston"] * 6)

    def connect(self, row):
        self.dev.ui("select-rows", self.form, str(cd.MAIN_FORM_LIST), str(row))
        self.dev.ui("click", self.form, str(cd.MAIN_FORM_CONNECT))
        self.dev.wait_status_dialog(DEVICE)

    def wait_connected(self):
        return self.dev.wait_text(cd.STATUS_DIALOG, cd.STATUS_MAIN_TEXT, r"^Connected to ", 30)

    def error_box(self, pattern):
        box = self.dev.wait_message_box(pattern, 30)
        self.dev.ui("answer", "OK")
        return box["text"]

    def records_for(self, pop, count=1):
        return self.dev.wait_records(count, timeout=30, pop=pop)

    def exit_program(self):
        self.dev.ui("click", self.form, str(cd.MAIN_FORM_EXIT))
        self.assertEqual(self.dev.wait_exit(20), 0)

    # --- tests ----------------------------------------------------------
    def test_first_start_derives_the_city_list(self):
        cities = os.path.join(self.dev.root, "Program Files", "Nomra", "cecity.txt")
        self.assertFalse(os.path.exists(cities))
        self.start()
        with open(cities, encoding="utf-8") as f:
            lines = f.read().splitlines()
        self.assertIn("US,MA,Boston,MA", lines)
        self.assertIn("JP,JP-13,Tokyo PHS,13", lines)
        self.assertEqual(lines, sorted(lines, key=lambda l: l.split(",")[:3]))
        self.dev.ui("menu", "32782")  # Options > Exit
        self.assertEqual(self.dev.wait_exit(20), 0)

    def test_a_good_call_from_the_pickers_to_disconnect(self):
        self.start()
        self.pick_boston()
        self.dev.ui("select-rows", self.form, str(cd.MAIN_FORM_LIST), str(GOOD))
        self.assertTrue(self.dev.control(self.form, cd.MAIN_FORM_DIAL_STRING)["text"].endswith("617 5550100"))
        self.connect(GOOD)
        self.assertIn("Boston", self.wait_connected())
        self.dev.wait_text(cd.STATUS_DIALOG, 1011, r"Duration: 00:00:0[2-9]", 20)
        self.dev.ui("click", cd.STATUS_DIALOG, str(cd.STATUS_CANCEL))  # reads "Disconnect"
        self.dev.wait_message_box("Do you really want to disconnect", 10)
        self.dev.ui("answer", "Yes")
        self.assertEqual(self.dev.wait_exit(20), 0)

        (record,) = self.records_for("US1001")
        self.assertEqual(record["error_code"], "0")
        self.assertEqual((record["country"], record["region"], record["city"]), ("US", "MA", "Boston"))
        self.assertEqual(record["modem_phone"], "617/5550100")
        self.assertEqual(record["user_name"], "demo")
        self.assertEqual(record["dial_kind"], "Regular")
        self.assertNotEqual(record["negotiation_time"], "")
        self.assertGreaterEqual(int(record["connection_time"]), 2)
        self.assertEqual(record["device_name"], DEVICE)
        for name, value in (("Country", "United States"), ("Region", "Massachusetts"), ("City", "Boston MA")):
            self.assertEqual(self.dev.ctl("reg", "get", USERPREF_MAIN, name).stdout.strip(), value)

    def test_a_busy_number(self):
        self.start()
        self.pick_boston()
        self.connect(BUSY)
        self.assertEqual(self.error_box(r"^Ras Error 676"), "Ras Error 676 : ERROR_LINE_BUSY")
        (record,) = self.records_for("US1002")
        # Event 7's report: the failed connection is still listed (the dialer leaves
        # hanging up to Cancel), so the agent reports the -e value.
        self.assertEqual(record["error_code"], "676")
        self.assertEqual(record["device_name"], DEVICE)
        self.dev.ui("click", cd.STATUS_DIALOG, str(cd.STATUS_CANCEL))
        self.dev.wait_for(lambda tree: cd.STATUS_DIALOG not in [w.get("class") for w in tree], 10, "the dialog to close")
        self.exit_program()

    def test_a_refused_login(self):
        self.start()
        self.pick_boston()
        self.connect(REFUSED)
        self.assertEqual(self.error_box(r"^Access denied"), ACCESS_DENIED)
        self.records_for("US1005")

    def test_a_line_dropped_by_the_remote_end(self):
        self.start()
        self.pick_boston()
        self.connect(GOOD)
        self.wait_connected()
        connections = json.loads(self.dev.ctl("ras", "connections").stdout)
        (modem,) = [c for c in connections if c["deviceType"] == "modem"]
        self.dev.ctl("ras", "drop", str(modem["handle"]))  # the remote end hangs up
        self.dev.wait_text(cd.STATUS_DIALOG, cd.STATUS_MAIN_TEXT, r"^The connection was terminated\.$", 15)

    def test_cancel_while_dialing(self):
        self.start()
        self.pick_boston()
        self.connect(NO_ANSWER)
        self.dev.wait_text(cd.STATUS_DIALOG, cd.STATUS_MAIN_TEXT, r"^Dialing", 10)
        self.dev.ui("click", cd.STATUS_DIALOG, str(cd.STATUS_CANCEL))
        (record,) = self.records_for("US1004")
        # Event 6's action waits for the agent, so it sees the call before the hang-up.
        self.assertEqual(record["error_code"], "-103")
        self.assertEqual(record["device_name"], DEVICE)

    def test_an_outside_request_ends_the_call_as_idle(self):
        self.start()
        self.pick_boston()
        self.connect(GOOD)
        self.wait_connected()
        (dialog,) = self.dev.windows(cd.STATUS_DIALOG)
        self.dev.ctl("post", str(dialog["handle"]), "1126", "-1", "8")
        self.dev.wait_text(cd.STATUS_DIALOG, cd.STATUS_MAIN_TEXT, r"^Your connection was ended because it was idle\.$", 10)

    def test_a_bookmark_survives_a_restart_and_is_dialled(self):
        self.start()
        self.pick_boston()
        self.dev.ui("select-rows", self.form, str(cd.MAIN_FORM_LIST), str(GOOD))
        self.dev.ui("menu", "32772")  # Bookmarks > Add
        self.dev.ui("wait", "CAddBookmarkDlg", "--timeout", "10")
        self.dev.ui("set-text", "CAddBookmarkDlg", "1024", "Office")
        self.dev.ui("click", "CAddBookmarkDlg", "1")
        # A bookmark dials without the Connect checks: the device is chosen beforehand.
        self.dev.ui("menu", "32784")  # Options > Device
        self.dev.ui("wait", "CDeviceSelectDlg", "--timeout", "10")
        self.dev.ui("select", "CDeviceSelectDlg", "1011", DEVICE)
        self.dev.ui("click", "CDeviceSelectDlg", "1")
        self.exit_program()

        self.start()
        self.dev.ui("menu", "32773")  # Bookmarks > Select
        self.dev.ui("wait", "CBookmarksDlg", "--timeout", "10")
        rows = self.dev.control("CBookmarksDlg", 1000)["rows"]
        self.assertEqual(rows[0][0], "Office")
        self.dev.ui("select-rows", "CBookmarksDlg", "1000", "0")
        self.dev.ui("click", "CBookmarksDlg", "1022")
        self.dev.wait_for(lambda tree: cd.STATUS_DIALOG in [w.get("class") for w in tree], 20, "the call")
        self.assertIn("Boston", self.wait_connected())


if __name__ == "__main__":
    result = unittest.main(exit=False).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun and not result.skipped else 1)
