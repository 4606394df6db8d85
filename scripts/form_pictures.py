#!/usr/bin/env python3
"""Pictures of the dialer's main form in a real X server (Xvfb, 1920x1080, no
window manager): at the handheld's size (a first start), at 1024x768 and
maximised, each the window's size kept from an earlier run; then in German
and in Japanese the main form and the Connection Status dialog of a call on
the emulated handheld, connected and after a busy line. Used by `make demo`
and run as a test (e2e.form_pictures): the pictures go to build/demo/shots/
(main-form-handheld.png, main-form-1024x768.png,
main-form-maximised-1920x1080.png, main-form-LANG.png,
status-dialog-connected-LANG.png, status-dialog-busy-LANG.png), then the
main form on the mobile line and its connected call's status dialog
(main-form-mobile.png, status-dialog-mobile.png), and each must have its
window's size.

CORVANE_BUILD_DIR names the build folder (default build/ of the repository).
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corvanedrive as cd  # noqa: E402

SCREEN = (1920, 1080)
PLACEMENT_KEY = "software\\Corvane\\Window"
PICTURES = (
    # name, the placement kept from an earlier run (None: a first start), the picture's size (None: the form's own)
    ("main-form-handheld", None, None),
    ("main-form-1024x768", "0,0,1024,768", (1024, 768)),
    # Without a window manager nothing maximises the window: its normal size
    # is the screen's, as a maximised window's would be.
    ("main-form-maximised-1920x1080", "0,0,1920,1080,maximized", SCREEN),
)
# The languages pictured, as a traveller's desktop names them.
LANGUAGES = (("de", "de_DE.UTF-8"), ("ja", "ja_JP.UTF-8"))
DEVICE = "Hayes Compatible on COM1:"
USERPREF_KEY = "software\\Nomra\\NomraDialer\\userpref.ini"
# The sample device's mobile line: its SIM asks for this PIN (emulator.ini),
# and the bundle's mobile.xml adds the operator chosen.
MOBILE_DEVICE = "LTE Modem on COM3:"
MOBILE_PIN = "1234"
MOBILE_CHOICE = ((cd.MAIN_FORM_COUNTRY, "United States"), (cd.MAIN_FORM_STATE, "Roam Mobile"),
                 (cd.MAIN_FORM_CITY, "Roam Internet"))
STATUS_LINE = 1011  # the status dialog's second line: the call's state, or its error
# The sample phonebook's rows of Boston: the first connects, the second's
# number is busy on the emulated handheld.
CONNECTS, BUSY = "0", "1"
LOCATION = ((cd.MAIN_FORM_COUNTRY, "United States"), (cd.MAIN_FORM_STATE, "Massachusetts"),
            (cd.MAIN_FORM_CITY, "Boston MA"))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise cd.DriveError("%s is not a PNG" % path)
    return struct.unpack(">II", head[16:24])


def call(dev, form, row, shots, name, busy, device=DEVICE):
    """Connects through `row` of the list and pictures the status dialog once
    the call is connected, or once the busy line's message box is answered."""
    dev.ui("select-rows", form, str(cd.MAIN_FORM_LIST), row)
    dev.ui("click", form, str(cd.MAIN_FORM_CONNECT))
    dev.wait_status_dialog(device)
    if busy:
        # The error stays in the dialog, with its plain-language line, once
        # its message box is answered.
        dev.wait_for(lambda tree: dev.message_boxes(tree), 60, "the busy line's message box")
        dev.ui("answer", "OK")
        dev.wait_text(cd.STATUS_DIALOG, STATUS_LINE, "676", 30)
    else:
        # Connected, in any language: Cancel has become Disconnect.
        cancel = dev.control(cd.STATUS_DIALOG, cd.STATUS_CANCEL).get("text")
        dev.wait_until(lambda: dev.control(cd.STATUS_DIALOG, cd.STATUS_CANCEL).get("text") != cancel, 60,
                       "the call to connect")
    png = os.path.join(shots, name + ".png")
    if not dev.shot(cd.STATUS_DIALOG, png):
        raise cd.DriveError("no picture of the status dialog for %s" % name)
    if not busy:
        dev.ui("click", cd.STATUS_DIALOG, str(cd.STATUS_CANCEL))
        dev.wait_message_box(".", 15)
        dev.ui("answer", "Yes")
    return png


def shoot_form(dev, shots, sizes, name, say=None):
    """The main form's picture NAME.png, its size kept in `sizes`."""
    png = os.path.join(shots, name + ".png")
    if not dev.shot("CMainFrame", png):
        raise cd.DriveError("no picture of the main form for %s" % name)
    sizes[name] = png_size(png)
    if say:
        say("picture %s: %dx%d" % (os.path.relpath(png), *sizes[name]))


def shoot_call(dev, form, row, shots, sizes, name, say, busy=False, device=DEVICE):
    """The status dialog's picture of a call through `row` (call()), its size kept in `sizes`."""
    png = call(dev, form, row, shots, name, busy, device)
    sizes[name] = png_size(png)
    say("picture %s: %dx%d" % (os.path.relpath(png), *sizes[name]))


def take_languages(dev, shots, sizes, say):
    """The main form and the status dialog in each of LANGUAGES."""
    for language, locale in LANGUAGES:
        dev.env.update({"LC_ALL": locale, "LANG": locale, "LANGUAGE": language})
        for name, row, busy in (("status-dialog-connected-" + language, CONNECTS, False),
                                ("status-dialog-busy-" + language, BUSY, True)):
            # Each a first start: no size kept from the run before.
            dev.ctl("reg", "delete", PLACEMENT_KEY, "Placement", check=False)
            dev.start_corvane(automation=True)
            try:
                form = dev.main_form()["class"]
                for control, text in LOCATION:
                    dev.ui("select", form, str(control), text)
                if not busy:
                    shoot_form(dev, shots, sizes, "main-form-" + language)
                shoot_call(dev, form, row, shots, sizes, name, say, busy)
                # A disconnected call ends the dialer, as it does on the handheld.
                if busy:
                    dev.ui("click", cd.STATUS_DIALOG, str(cd.STATUS_CANCEL))
                    dev.wait_for(lambda tree: cd.STATUS_DIALOG not in [w.get("class") for w in tree], 30,
                                 "the status dialog to close")
                    dev.ui("close", "CMainFrame")
                dev.wait_exit(20)
            finally:
                dev.stop()


def take_mobile(dev, shots, sizes, say):
    """The main form on the sample device's mobile line, with the bundle's
    operator and plan chosen, and the status dialog of its connected call
    with the network and the signal."""
    dev.env.update({"LC_ALL": "C", "LANGUAGE": "C"})
    dev.env.pop("LANG", None)
    dev.ctl("reg", "delete", PLACEMENT_KEY, "Placement", check=False)
    dev.ctl("reg", "set", USERPREF_KEY + "\\Connect", "Device", MOBILE_DEVICE)
    dev.ctl("reg", "set", USERPREF_KEY + "\\Login", "SimPin", MOBILE_PIN)
    dev.start_corvane(automation=True)
    try:
        form = dev.main_form()["class"]
        for control, text in MOBILE_CHOICE:
            dev.ui("select", form, str(control), text)
        shoot_form(dev, shots, sizes, "main-form-mobile", say)
        shoot_call(dev, form, "0", shots, sizes, "status-dialog-mobile", say, device=MOBILE_DEVICE)
        dev.wait_exit(20)
    finally:
        dev.stop()
        dev.ctl("reg", "set", USERPREF_KEY + "\\Connect", "Device", DEVICE)


def take(bin_dir, shots, say=print):
    """Takes the pictures into `shots`; returns {name: (width, height)}."""
    os.makedirs(shots, exist_ok=True)
    work = tempfile.mkdtemp(prefix="corvane-pictures-")
    xvfb = cd.Xvfb(work, SCREEN)
    sizes = {}
    try:
        dev = cd.Device(bin_dir, work)
        dev.provision()
        dev.env.pop("QT_QPA_PLATFORM", None)
        dev.env.pop("WAYLAND_DISPLAY", None)
        dev.env["DISPLAY"] = xvfb.display
        # The pickers are chosen by their texts: no machine's language changes them.
        dev.env.update({"LC_ALL": "C", "LANGUAGE": "C"})
        for name, placement, _ in PICTURES:
            if placement:
                dev.ctl("reg", "set", PLACEMENT_KEY, "Placement", placement)
            else:
                dev.ctl("reg", "delete", PLACEMENT_KEY, "Placement", check=False)
            dev.start_corvane(automation=True)
            try:
                form = dev.main_form()["class"]
                for control, text in LOCATION:
                    dev.ui("select", form, str(control), text)
                shoot_form(dev, shots, sizes, name, say)
                dev.ui("close", "CMainFrame")
                dev.wait_exit(20)
            finally:
                dev.stop()
        take_languages(dev, shots, sizes, say)
        take_mobile(dev, shots, sizes, say)
    finally:
        xvfb.stop()
        shutil.rmtree(work, ignore_errors=True)
    return sizes


def main():
    build = os.environ.get("CORVANE_BUILD_DIR", os.path.join(cd.repo_root(), "build"))
    sizes = take(os.path.join(build, "bin"), os.path.join(build, "demo", "shots"))
    failed = False
    handheld = sizes["main-form-handheld"]
    for name, _, wanted in PICTURES:
        got = sizes[name]
        if wanted and got != wanted:
            print("FAIL: %s is %dx%d, not %dx%d" % (name, *got, *wanted))
            failed = True
    # A first start in each language: the handheld's template in that
    # language's font (dialog units follow the font; the Japanese one is
    # taller), widened where the language's menu titles need it.
    for language, _ in LANGUAGES:
        got = sizes["main-form-" + language]
        if not (handheld[0] <= got[0] < 400 and handheld[1] <= got[1] < 400):
            print("FAIL: the main form in %s is %dx%d, not a first start's %dx%d" % (language, *got, *handheld))
            failed = True
    if not (handheld[0] < 400 and handheld[1] < 400):
        print("FAIL: the first start is not at the handheld's size: %dx%d" % handheld)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
