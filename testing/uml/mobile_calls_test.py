#!/usr/bin/env python3
"""Whole calls on a mobile line for real, inside the user-mode Linux guest of
calls_test.py (its test bed, its helpers and its host side): the test modem in
its cellular mode on a pseudo-terminal, bridged after "CONNECT" to a provider
pppd that asks for no login (as a mobile network's does), and the dialer's line
in linux.ini marked Kind=mobile. As the ordinary user: the dialer's call at
home with the agent's record at the collector, and `corvane-ctl ras dial` with
the SIM's PIN on standard input, roaming allowed and refused, a wrong PIN, a
SIM asking for its PUK and a network that denies the registration.

On the host (CTest): boots one guest for the scenarios named on the command
line (all by default). Inside the guest (--inside SHARE): runs them as guest
root and writes SHARE/results.json.
"""
import json
import os
import re
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import calls_test as ct  # noqa: E402
from calls_test import cd, guest, sh  # noqa: E402

MOBILE_DEVICE = "LTE Modem"
ENTRY = "Mobile"
# The bundle's operator (mobile.xml in the device's program folder), on the
# test network 001-01; its first plan is the one the network accepts.
OPERATOR, MCCMNC = "Roam Mobile", "00101"
APN, OTHER_APN = "internet.roam.example", "fast.roam.example"
PLAN_NAME = "Roam Internet"
PLAN_ID = MCCMNC + ":" + APN
PIN = "8642"
MOBILE_XML = """<?xml version="1.0" encoding="UTF-8"?>
<serviceproviders format="2.0">
<country code="us">
  <provider>
    <name>%s</name>
    <gsm>
      <network-id mcc="001" mnc="01"/>
      <apn value="%s"><plan type="postpaid"/><usage type="internet"/><name>%s</name></apn>
      <apn value="%s"><plan type="prepaid"/><usage type="internet"/><name>Roam Fast</name></apn>
    </gsm>
  </provider>
</country>
</serviceproviders>
""" % (OPERATOR, APN, PLAN_NAME, OTHER_APN)

SCENARIOS = ["mobile_home_call", "mobile_pin_call", "mobile_roaming_allowed", "mobile_roaming_refused",
             "mobile_wrong_pin", "mobile_puk", "mobile_denied"]

# What a mobile line's modem is sent before its dial, and the dial itself.
PACKET_DIAL = re.compile(r"^ATD(T)?\*99(\*\*\*1)?#$")


def mobile_provider_pppd(log):
    """The mobile network's end of the link: no login asked of the caller."""
    return ("exec pppd notty nodetach noauth name provider %s:%s nodefaultroute noccp noipv6 lcp-echo-interval 0 "
            "ms-dns %s logfile %s debug" % (ct.PROVIDER, ct.CALLER, ct.PROVIDER_NAME_SERVER, log))


class MobileInside(ct.Inside):
    """The mobile scenarios, each with its own device, cellular modem and collector."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # The test bed counts the scenarios and keeps their figures on its own class.
        ct.Inside.n, ct.Inside.figures = cls.n, cls.figures

    def mobile_line(self, *modem_options):
        """The cellular test modem, and a device whose only line is it (Kind=mobile),
        with the bundle's operator and its plans."""
        self.install()
        self.modem = ct.Modem(os.path.join(self.work, "modem.log"),
                              mobile_provider_pppd(os.path.join(self.work, "provider.log")),
                              ("--cellular", "--operator", OPERATOR, "--mccmnc", MCCMNC, "--apn", APN, "--csq", "20")
                              + tuple(modem_options))
        self.dev.ctl("device", "init", self.dev.root, "--from", self.dev.bundle, "--linux", "--user", cd.DEMO_USER,
                     "--password", "-", stdin=cd.DEMO_PASSWORD + "\n")
        ini = "[Line 0]\nName=%s\nDevice=%s\nKind=mobile\n" % (MOBILE_DEVICE, self.modem.path)
        sh(*guest.as_user(["sh", "-c", 'cat > "$0"', os.path.join(self.dev.root, "Windows", "linux.ini")]), input=ini)
        sh(*guest.as_user(["sh", "-c", 'cat > "$0"', os.path.join(self.dev.root, "Program Files", "Nomra",
                                                                  "mobile.xml")]), input=MOBILE_XML)
        self.dev.ctl("ras", "new-entry", ENTRY, "--device", MOBILE_DEVICE, "--phone", "*99#")

    def at_commands(self):
        return [l[3:] for l in self.modem.lines() if l.startswith("AT ")]

    def mobile_dial(self, pin=None, allow_roaming=False, hold=None):
        """`ras dial` of the mobile entry with the plan's APN, the PIN (when
        given) on standard input; (exit status, notes, standard error)."""
        words = ["ras", "dial", ENTRY, "--apn", APN]
        if allow_roaming:
            words.append("--allow-roaming")
        if pin is not None:
            words.append("--pin-stdin")
        if hold is not None:
            words += ["--hold", str(hold)]
        r = self.dev.ctl(*words, stdin="" if pin is None else pin + "\n", check=False, timeout=150)
        notes = [json.loads(l) for l in r.stdout.splitlines() if l.startswith("{")]
        self.figure("notes", notes)
        self.figure("modem", self.modem.lines())
        return r.returncode, notes, r.stderr

    def check_connected_call(self, code, notes, stderr):
        self.assertEqual(code, 0, stderr)
        self.assertEqual(notes[-1]["state"], 8192, notes)
        commands = self.at_commands()
        # The SIM, the network and the context before the one packet call.
        dials = [c for c in commands if c.upper().startswith("ATD")]
        self.assertEqual(len(dials), 1, commands)
        self.assertRegex(dials[0], PACKET_DIAL)
        self.assertIn('AT+CGDCONT=1,"IP","%s"' % APN, commands)
        self.assertLess(commands.index("AT+CPIN?"), commands.index('AT+CGDCONT=1,"IP","%s"' % APN))
        self.assertTrue({"AT+CREG?", "AT+CEREG?"} & set(commands), commands)
        self.wait_until(lambda: "CLOSED line" in self.modem.lines(), 10, "the line to be closed")
        self.check_nothing_left()

    def check_refused(self, code, notes, stderr, error, name):
        """The dial ended before its packet call with `error` ("Ras Error N : NAME")."""
        self.assertEqual(code, 1, stderr)
        self.assertEqual((notes[-1]["error"], notes[-1].get("errorText")), (error, "Ras Error %d : %s" % (error, name)),
                         notes)
        self.assertEqual([c for c in self.at_commands() if c.upper().startswith("ATD")], [],
                         "nothing is dialled after the SIM or the network said no")
        self.wait_until(lambda: not ct.pppd_pids(user=True), 10, "the caller's pppd to end")
        self.assertEqual(self.lock_files(), [])

    # --- scenarios -------------------------------------------------------------
    def test_mobile_home_call(self):
        """The dialer on a mobile line: Country, then the bundle's operator and
        plan where State and City are; the modem's SIM asks for no PIN; the
        call connects at home and the agent's record of the plan reaches the
        collector over the link."""
        self.mobile_line("--registration", "home")
        # The dialer's line is the mobile one from its first start.
        self.dev.ctl("ras", "new-entry", "NomraConnect", "--device", MOBILE_DEVICE, "--phone", "*99#")
        # The user chose the mobile line under Options, Device before.
        self.dev.ctl("reg", "set", "software\\Nomra\\NomraDialer\\userpref.ini\\Connect", "Device", MOBILE_DEVICE)
        self.start_collector()
        self.start()
        self.dev.ui("select", self.form, str(cd.MAIN_FORM_COUNTRY), "United States")
        self.dev.ui("select", self.form, str(cd.MAIN_FORM_STATE), OPERATOR)
        plans = self.dev.control(self.form, cd.MAIN_FORM_CITY).get("items", [])
        self.figure("plans", plans)
        plan = [p for p in plans if PLAN_NAME in p or APN in p]
        self.assertTrue(plan, plans)
        self.dev.ui("select", self.form, str(cd.MAIN_FORM_CITY), plan[0])
        rows = self.dev.control(self.form, cd.MAIN_FORM_LIST).get("rows", [])
        self.figure("rows", rows)
        row = [i for i, r in enumerate(rows) if any(PLAN_NAME in c or APN in c for c in r)]
        self.assertTrue(row, rows)
        self.dev.ui("select-rows", self.form, str(cd.MAIN_FORM_LIST), str(row[0]))
        self.dial_string = self.dev.control(self.form, cd.MAIN_FORM_DIAL_STRING)["text"]
        self.dev.ui("click", self.form, str(cd.MAIN_FORM_CONNECT))
        self.dev.wait_status_dialog(MOBILE_DEVICE)
        self.figure("form_dial_string", self.dial_string)
        self.assertEqual(self.dial_string.replace(" ", ""), "*99#", "no prefix, no call waiting, no rule")
        texts = self.texts_seen(r"^Connected to |[Ee]rror", 60)
        self.figure("texts", texts)
        self.assertRegex(texts[-1], r"^Connected to ")
        self.assertEqual(self.ppp_addresses(), (ct.CALLER, ct.PROVIDER))
        commands = self.at_commands()
        self.figure("modem", self.modem.lines())
        dials = [c for c in commands if c.upper().startswith("ATD")]
        self.assertEqual(len(dials), 1, commands)
        self.assertRegex(dials[0], PACKET_DIAL)
        self.assertIn('AT+CGDCONT=1,"IP","%s"' % APN, commands)
        self.assertFalse([c for c in commands if c.upper().startswith("AT+CPIN=")], "the SIM asked for no PIN")
        (record,) = self.dev.wait_records(1, timeout=40, pop=PLAN_ID)
        self.figure("record", record)
        self.assertEqual(record["error_code"], "0")
        self.assertEqual((record["country"], record["region"], record["city"]), ("US", OPERATOR, OPERATOR))
        self.assertNotEqual(record["connection_time"], "")
        self.disconnect()
        self.wait_until(lambda: "CLOSED line" in self.modem.lines(), 10, "the line to be closed")
        self.check_nothing_left()

    def test_mobile_pin_call(self):
        """The SIM's PIN from standard input unlocks it once; while the call
        holds, no process has it in its arguments or environment; the call's
        own log masks it, and no file of the device holds it."""
        self.mobile_line("--sim-pin", PIN, "--registration", "home")
        notes_file, errors_file = os.path.join(self.work, "dial-notes.log"), os.path.join(self.work, "dial.log")
        with open(notes_file, "w") as out, open(errors_file, "w") as err:
            dial = subprocess.Popen([*self.dev.wrap, os.path.join(ct.BIN, "corvane-ctl"), "ras", "dial", ENTRY, "--apn",
                                     APN, "--pin-stdin", "--hold", "5"], env=self.dev.env, text=True,
                                    stdin=subprocess.PIPE, stdout=out, stderr=err)
        self.addCleanup(lambda: dial.poll() is None and (dial.kill(), dial.wait()))
        dial.stdin.write(PIN + "\n")
        dial.stdin.close()

        def notes():
            return [json.loads(l) for l in ct.read_text(notes_file).splitlines() if l.endswith("}")]
        self.wait_until(lambda: 8192 in [n["state"] for n in notes()] or dial.poll() is not None, 60, "the link")
        self.assertIn(8192, [n["state"] for n in notes()], ct.read_text(errors_file)[-2000:])
        # The caller's processes (pppd's real user is the caller too); the test
        # modem, the provider's, was given the PIN on its command line.
        showing = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/status" % pid) as f:
                    if int(re.search(r"^Uid:\s+(\d+)", f.read(), re.M).group(1)) != guest.UID:
                        continue
                for part in ("cmdline", "environ"):
                    with open("/proc/%s/%s" % (pid, part), "rb") as f:
                        if PIN.encode() in f.read():
                            showing.append("%s %s" % (pid, part))
            except (OSError, AttributeError):
                pass
        self.assertEqual(showing, [], "the PIN is in none of the caller's arguments or environments")
        code = dial.wait(40)
        self.figure("notes", notes())
        self.figure("modem", self.modem.lines())
        self.check_connected_call(code, notes(), ct.read_text(errors_file)[-2000:])
        self.assertEqual([c for c in self.at_commands() if c.upper().startswith("AT+CPIN=")], ['AT+CPIN="%s"' % PIN])
        holding = []
        for folder, _, files in os.walk(self.dev.root):
            for name in files:
                with open(os.path.join(folder, name), "rb") as f:
                    if PIN.encode() in f.read():
                        holding.append(os.path.join(folder, name))
        self.assertEqual(holding, [], "the PIN is stored or logged nowhere")
        transcripts = os.path.join(self.dev.root, "Windows", "calls.log.transcripts")
        self.figure("transcript", ct.read_text(transcripts).splitlines())
        self.assertIn("AT+CPIN=", ct.read_text(transcripts))

    def test_mobile_roaming_allowed(self):
        self.mobile_line("--registration", "roaming")
        self.check_connected_call(*self.mobile_dial(allow_roaming=True, hold=3))

    def test_mobile_roaming_refused(self):
        self.mobile_line("--registration", "roaming")
        self.check_refused(*self.mobile_dial(), 909, "ERROR_ROAMING_NOT_ALLOWED")

    def test_mobile_wrong_pin(self):
        """A wrong PIN stops at once and is never tried again: the SIM's other
        tries are the user's."""
        self.mobile_line("--sim-pin", PIN, "--registration", "home")
        self.check_refused(*self.mobile_dial(pin="1111"), 903, "ERROR_SIM_PIN_INCORRECT")
        self.assertEqual([c for c in self.at_commands() if c.upper().startswith("AT+CPIN=")], ['AT+CPIN="1111"'])

    def test_mobile_puk(self):
        self.mobile_line("--sim-puk", "--sim-pin", PIN)
        self.check_refused(*self.mobile_dial(pin=PIN), 904, "ERROR_SIM_PUK_REQUIRED")
        self.assertEqual([c for c in self.at_commands() if c.upper().startswith("AT+CPIN=")], [],
                         "a SIM asking for its PUK is given no PIN")

    def test_mobile_denied(self):
        self.mobile_line("--registration", "denied")
        self.check_refused(*self.mobile_dial(), 906, "ERROR_NETWORK_REGISTRATION_DENIED")


class MobileGuestCalls(ct.GuestCalls):
    names = SCENARIOS
    script = os.path.abspath(__file__)


for _name in SCENARIOS:
    setattr(MobileGuestCalls, "test_" + _name, lambda self, n=_name: self.check(n))


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "--inside":
        sys.exit(ct.run_inside(sys.argv[2], sys.argv[3:] or SCENARIOS, MobileInside))
    wanted = sys.argv[1:] or SCENARIOS
    MobileGuestCalls.names = wanted
    suite = unittest.TestSuite([MobileGuestCalls("test_" + n) for n in wanted] +
                               [MobileGuestCalls("test_the_hosts_files_are_as_they_were")])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
