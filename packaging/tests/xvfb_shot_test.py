#!/usr/bin/env python3
"""The installed corvane in a real X server: the package is unpacked into a
scratch root (dpkg -x), a device provisioned by the installed corvane-ctl, and
the installed dialer started once in Xvfb. The X server takes the picture of
its window (xwd), ImageMagick's convert makes it a PNG beside the demo's
pictures: build/demo/shots/xvfb-main-form.png.

CORVANE_DEB_DIR holds the package, CORVANE_BUILD_DIR the build folder.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts"))
import corvanedrive as cd  # noqa: E402
from package_test import the_package  # noqa: E402

BUILD = os.environ.get("CORVANE_BUILD_DIR", os.path.join(HERE, "..", "..", "build"))
SHOT = os.path.join(BUILD, "demo", "shots", "xvfb-main-form.png")


def run(argv, **kwargs):
    return subprocess.run(argv, capture_output=True, text=True, timeout=60, **kwargs)


def corvane_window(display):
    """The id of the dialer's top-level window: class "corvane", larger than 1x1."""
    tree = run(["xwininfo", "-root", "-tree", "-display", display]).stdout
    for m in re.finditer(r'^\s*(0x[0-9a-f]+) "[^"]*": \("corvane" "corvane"\)\s+(\d+)x(\d+)', tree, re.M):
        if int(m.group(2)) > 1 and int(m.group(3)) > 1:
            return m.group(1)
    return None


def colours(png):
    return int(run(["convert", png, "-format", "%k", "info:"]).stdout.strip() or 0)


class InstalledCorvaneInXvfb(unittest.TestCase):
    def test_main_form_pictured_by_the_x_server(self):
        work = tempfile.mkdtemp(prefix="corvane-xvfb-")
        root = os.path.join(work, "root")
        xvfb = dev = None
        try:
            r = run(["dpkg-deb", "-x", the_package(), root])
            self.assertEqual(r.returncode, 0, r.stderr)
            dev = cd.Device(os.path.join(root, "usr", "bin"), os.path.join(work, "run"))
            dev.ctl("device", "init", dev.root)
            xvfb = cd.Xvfb(work)
            dev.env.pop("QT_QPA_PLATFORM", None)
            dev.env["DISPLAY"] = xvfb.display
            dev.env.pop("WAYLAND_DISPLAY", None)
            # Automation only to learn when the main form is up; the picture is the X server's.
            dev.start_corvane(automation=True)
            dev.main_form()

            xwd = os.path.join(work, "main-form.xwd")
            png = os.path.join(work, "main-form.png")
            deadline = time.monotonic() + 20
            while True:  # until the window is painted
                window = corvane_window(xvfb.display)
                if window:
                    r = run(["xwd", "-silent", "-display", xvfb.display, "-id", window, "-out", xwd])
                    self.assertEqual(r.returncode, 0, r.stderr)
                    r = run(["convert", "xwd:" + xwd, "png:" + png])
                    self.assertEqual(r.returncode, 0, r.stderr)
                    if colours(png) > 50:
                        break
                self.assertLess(time.monotonic(), deadline, "no painted corvane window on %s" % xvfb.display)
                time.sleep(0.2)
            size = run(["identify", "-format", "%w %h", png]).stdout.split()
            width, height = int(size[0]), int(size[1])
            self.assertTrue(width >= 200 and height >= 200, size)
            os.makedirs(os.path.dirname(SHOT), exist_ok=True)
            shutil.copyfile(png, SHOT)
            print("picture of the installed corvane in Xvfb: %s (%dx%d)" % (SHOT, width, height))
        finally:
            if dev is not None:
                dev.stop()
            if xvfb is not None:
                xvfb.stop()
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
