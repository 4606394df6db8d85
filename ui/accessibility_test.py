#!/usr/bin/env python3
"""The dialer's accessibility tree as a screen reader reads it: the real
corvane in Xvfb, its windows read over AT-SPI (pyatspi of the distribution's
/usr/bin/python3) on a session bus of its own (run under dbus-run-session).
Every control of the main form, the User Info sheet and the Connection Status
dialog has a name, the fields carry their labels' names, and each label is
tied to its field.

CORVANE_BUILD_DIR names the build folder (default build/ of the repository).
"""
import os
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "scripts"))
import corvanedrive as cd  # noqa: E402
import pyatspi  # noqa: E402

BUILD = os.environ.get("CORVANE_BUILD_DIR", os.path.join(cd.repo_root(), "build"))
# The roles of controls; a label is one only when it shows a text.
CONTROLS = {"push button", "combo box", "text", "password text", "table", "check box", "radio button", "image",
            "page tab", "spin button", "tree table"}
DEVICE = "Hayes Compatible on COM1:"


def wait_for(what, condition, timeout=20):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("no %s within %d seconds" % (what, timeout))
        time.sleep(0.1)


def corvane_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "corvane":
            return app
    return None


def window(name_test):
    app = corvane_app()
    if app is None:
        return None
    for w in app:
        if w is not None and w.getState().contains(pyatspi.STATE_SHOWING) and name_test(w):
            return w
    return None


def controls(root):
    """(role, name, accessible) of the shown controls below root; rows of lists are not controls."""
    found = []

    def walk(a):
        for child in a:
            if child is None or not child.getState().contains(pyatspi.STATE_SHOWING):
                continue
            role = child.getRoleName()
            if role in CONTROLS or (role == "label" and child.name.strip()):
                found.append((role, child.name.strip(), child))
            if role not in ("table", "combo box", "tree table", "list"):
                walk(child)

    walk(root)
    return found


class AccessibilityNames(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dev = cd.Device(os.path.join(BUILD, "bin"), os.path.join(BUILD, "accessibility-test"))
        cls.xvfb = cd.Xvfb(cls.dev.work, (1024, 768))
        cls.dev.provision(force=True)
        cls.dev.env.pop("QT_QPA_PLATFORM", None)
        cls.dev.env.pop("WAYLAND_DISPLAY", None)
        cls.dev.env.update({"DISPLAY": cls.xvfb.display, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                            "LC_ALL": "C", "LANGUAGE": "C"})
        cls.dev.start_corvane(automation=True)
        cls.frame = wait_for("main window over AT-SPI", lambda: window(lambda w: w.name == "NomraConnect PDA"))

    @classmethod
    def tearDownClass(cls):
        cls.dev.stop()
        cls.xvfb.stop()

    def assertAllNamed(self, found):
        unnamed = [role for role, name, _ in found if not name]
        self.assertEqual(unnamed, [], "controls without a name: %s" % found)

    def test_1_main_form(self):
        found = controls(self.frame)
        self.assertAllNamed(found)
        names = {(role, name) for role, name, _ in found}
        for expected in (("combo box", "Country"), ("combo box", "State"), ("combo box", "City"),
                         ("text", "Area Code"), ("push button", "Clear"), ("image", "Location picture"),
                         ("table", "Access points"), ("push button", "Dial Properties..."),
                         ("text", "Dial string"), ("push button", "Connect"), ("push button", "Exit")):
            self.assertIn(expected, names)
        # Each label of a field is tied to it.
        for role, name, label in found:
            if role != "label" or not name.endswith(":"):
                continue
            targets = [t for r in label.getRelationSet() if r.getRelationType() == pyatspi.RELATION_LABEL_FOR
                       for t in (r.getTarget(i) for i in range(r.getNTargets()))]
            self.assertEqual([t.name for t in targets], [name[:-1]], "label %r" % name)

    def test_2_user_info_sheet(self):
        self.dev.ui("menu", "32778")
        sheet = wait_for("User Info sheet", lambda: window(lambda w: w.getRoleName() == "dialog"))
        try:
            found = wait_for("its controls", lambda: controls(sheet))
            self.assertAllNamed(found)
            names = {(role, name) for role, name, _ in found}
            for expected in (("text", "User name"), ("password text", "Password"), ("check box", "Save password"),
                             ("push button", "OK"), ("push button", "Cancel")):
                self.assertIn(expected, names)
        finally:
            self.dev.ui("click", "CConnectOptDlg", "2")
        wait_for("the sheet to close", lambda: window(lambda w: w.getRoleName() == "dialog") is None)

    def test_3_status_dialog(self):
        form = self.dev.main_form()["class"]
        for control, text in ((cd.MAIN_FORM_COUNTRY, "United States"), (cd.MAIN_FORM_STATE, "Massachusetts"),
                              (cd.MAIN_FORM_CITY, "Boston MA")):
            self.dev.ui("select", form, str(control), text)
        self.dev.ui("select-rows", form, str(cd.MAIN_FORM_LIST), "0")
        self.dev.ui("click", form, str(cd.MAIN_FORM_CONNECT))
        if wait_for("Device Selection or the status dialog",
                    lambda: {w.get("class") for w in self.dev.tree()} & {"CDeviceSelectDlg", cd.STATUS_DIALOG}) \
                == {"CDeviceSelectDlg"}:
            self.dev.ui("select", "CDeviceSelectDlg", "1011", DEVICE)
            self.dev.ui("click", "CDeviceSelectDlg", "1")
        status = wait_for("Connection Status", lambda: window(lambda w: w.name == "Connection Status"))
        found = wait_for("its controls", lambda: controls(status))
        self.assertAllNamed(found)
        names = {name for _, name, _ in found}
        self.assertTrue({"Cancel", "Disconnect"} & names, names)
        self.assertIn("Emulated handheld: a simulated call.", names)


if __name__ == "__main__":
    unittest.main()
