#!/usr/bin/env python3
"""The Debian package, unpacked into a scratch root (dpkg -x), and the programs
installed there.

CORVANE_DEB_DIR holds the one .deb the fixture packed from the build tree
(packaging/tests/BuildPackage.cmake). The scratch root lies outside the build
tree, so an installed corvane-ctl cannot find the repository's bundle.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts"))
import corvanedrive as cd  # noqa: E402
import helptext as ht  # noqa: E402

DEB_DIR = os.environ.get("CORVANE_DEB_DIR", "")
PROGRAMS = ("corvane", "corvane-ctl", "flowmark", "flowmark-collector")
BUNDLE = "usr/share/corvane/examples/device"
BUNDLE_FILES = ("README.md", "cecountry.txt", "cedr_areacode.txt", "cedr_country.txt", "cepbook.txt", "ceregion.txt",
                "config.reg", "emulator.ini", "login.scp", "mobile.xml", "pppmenu.scp", "provider.pub", "raspref.reg")
# Every file of the package. A file added to the install rules is added here.
EXPECTED_FILES = sorted(
    ["etc/default/flowmark-collector",
     "lib/systemd/system/flowmark-collector.service",
     "usr/share/applications/corvane.desktop",
     "usr/share/bash-completion/completions/corvane-ctl",
     "usr/share/icons/hicolor/scalable/apps/corvane.svg"]
    + ["usr/share/corvane/translations/corvane_%s.qm" % l for l in ("de", "es", "fr", "ja")]
    + ["usr/bin/" + p for p in PROGRAMS]
    # pppd's connect program for the dialer's calls; nobody runs it by hand.
    + ["usr/bin/corvane-connect"]
    + ["usr/share/man/man1/%s.1.gz" % p for p in PROGRAMS]
    + ["%s/%s" % (BUNDLE, f) for f in BUNDLE_FILES]
    + ["usr/share/doc/corvane/" + f for f in ("AGENT.md", "COLLECTOR.md", "EMULATOR.md", "LINUX-DIALING.md", "README.md",
                                              "changelog.gz", "copyright")])


def run(argv, **kwargs):
    kwargs.setdefault("timeout", 120)
    return subprocess.run(argv, capture_output=True, text=True, **kwargs)


def the_package():
    debs = [f for f in os.listdir(DEB_DIR) if f.endswith(".deb")] if os.path.isdir(DEB_DIR) else []
    if len(debs) != 1:
        raise AssertionError("expected one .deb in %r (the packaging.build_package fixture), found %r" % (DEB_DIR, debs))
    return os.path.join(DEB_DIR, debs[0])


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = the_package()
        cls.scratch = tempfile.mkdtemp(prefix="corvane-pkg-")
        cls.root = os.path.join(cls.scratch, "root")
        r = run(["dpkg-deb", "-x", cls.deb, cls.root])
        if r.returncode != 0:
            raise AssertionError("dpkg-deb -x: " + r.stderr)
        cls.bin = os.path.join(cls.root, "usr", "bin")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def in_root(self, path):
        return os.path.join(self.root, path)

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.strip()

    # --- the package itself ---------------------------------------------------
    def test_package_contents(self):
        listing = run(["dpkg-deb", "-c", self.deb]).stdout.splitlines()
        files = sorted(line.split()[-1][2:] for line in listing if not line.startswith("d"))
        self.assertEqual(files, EXPECTED_FILES)
        for program in PROGRAMS:
            self.assertTrue(os.access(os.path.join(self.bin, program), os.X_OK), program)

        # No maintainer scripts; the collector's settings are a conffile.
        control = subprocess.run(["dpkg-deb", "--ctrl-tarfile", self.deb], capture_output=True, timeout=30)
        self.assertEqual(control.returncode, 0, control.stderr)
        names = subprocess.run(["tar", "-t"], input=control.stdout, capture_output=True, timeout=30).stdout.split()
        self.assertEqual(sorted(n.decode() for n in names if n != b"./"), ["./conffiles", "./control", "./md5sums"])
        conffiles = run(["dpkg-deb", "-I", self.deb, "conffiles"]).stdout
        self.assertEqual(conffiles.split(), ["/etc/default/flowmark-collector"])

        self.assertEqual(self.field("Package"), "corvane")
        self.assertEqual(self.field("Recommends"), "ppp, libqt6svg6")
        # Depends names the package of every shared library a program links.
        depends = {re.sub(r"[ (].*", "", d.strip()) for d in self.field("Depends").split(",")}
        # The toolkit's own translations, a font with the Japanese characters and
        # the mobile operators' database.
        self.assertLessEqual({"qt6-translations-l10n", "fonts-noto-cjk", "mobile-broadband-provider-info"}, depends)
        linked = set()
        for program in PROGRAMS:
            dump = run(["objdump", "-p", os.path.join(self.bin, program)]).stdout
            linked |= set(re.findall(r"^\s*NEEDED\s+(\S+)", dump, re.M))
        self.assertIn("libQt6Widgets.so.6", linked)
        for library in sorted(linked):
            owners = run(["dpkg", "-S", "*/" + library]).stdout
            packages = {line.split(":")[0] for line in owners.splitlines() if line.strip()}
            self.assertTrue(packages, "no package holds %s" % library)
            self.assertTrue(packages & depends, "Depends (%s) names no package of %s (%s)"
                            % (", ".join(sorted(depends)), library, ", ".join(sorted(packages))))

    def test_lintian_finds_no_error(self):
        r = run(["lintian", "--tag-display-limit", "0", self.deb], timeout=300)
        errors = [line for line in r.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], r.stdout)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    # --- what is installed ----------------------------------------------------
    def test_installed_programs_run(self):
        work = os.path.join(self.scratch, "run")
        dev = cd.Device(self.bin, work, log=print)
        for name in ("CORVANE_BUNDLE", "CORVANE_FLOWMARK", "CORVANE_AUTOMATION_PID"):
            dev.env.pop(name, None)
        try:
            # The installed sample bundle and the installed agent, found from the
            # installed corvane-ctl's own place.
            out = dev.ctl("device", "init", dev.root, "--user", cd.DEMO_USER, "--password", "-",
                          stdin=cd.DEMO_PASSWORD + "\n").stdout
            self.assertIn("from " + self.in_root(BUNDLE), out)
            link = os.path.join(dev.root, "Program Files", "Nomra", "Flowmark.exe")
            self.assertEqual(os.readlink(link), os.path.join(self.bin, "flowmark"))
            settings = json.loads(dev.ctl("settings", "--json").stdout)
            self.assertEqual(settings["warnings"], [])
            self.assertIn("Flowmark.exe -b", settings["eventActions"]["1"][0]["commandLine"])

            # The installed collector receives a report of the installed agent,
            # started through the device's link as the dialer starts it.
            port = dev.start_collector()
            r = run([link, "-b"], env=dev.env)
            self.assertEqual(r.returncode, 1, r.stderr)
            r = run([link, "-h 127.0.0.1:%d/servlet/SqmServlet -u demo -o BOS01 -e 0" % port], env=dev.env)
            self.assertEqual(r.returncode, 1, r.stderr)
            records = dev.wait_records(1)
            self.assertEqual(records[0]["pop_id"], "BOS01")

            # The installed dialer up to its main form, offscreen.
            dev.start_corvane(automation=True)
            form = dev.main_form()
            country = dev.find_control(form, cd.MAIN_FORM_COUNTRY)
            self.assertTrue(country.get("items") or country.get("text"), form)
        finally:
            dev.stop()

    def test_installed_manual_pages(self):
        for program in PROGRAMS:
            page = self.in_root("usr/share/man/man1/%s.1.gz" % program)
            text, warnings = ht.render_page(page)
            self.assertEqual(warnings.strip(), "", page)
            self.assertRegex(text, r"(?m)^%s\(1\)" % re.escape(program.upper()))
            self.assertRegex(text, r"(?m)^NAME\n\s+%s - \S" % re.escape(program))
            for heading in ("SYNOPSIS", "DESCRIPTION", "SEE ALSO"):
                self.assertRegex(text, r"(?m)^%s$" % heading, page)

    def test_installed_documents_point_to_installed_files(self):
        """The installed README is the operator's, and every document that it,
        the other documents, the manual pages and the sample bundle's README
        name is installed; the bundle's README lists exactly its files."""
        doc = self.in_root("usr/share/doc/corvane")
        texts = {}
        for name in os.listdir(doc):
            if name.endswith(".md"):
                with open(os.path.join(doc, name), encoding="utf-8") as f:
                    texts[name] = f.read()
        for program in PROGRAMS:
            texts["man " + program], _ = ht.render_page(self.in_root("usr/share/man/man1/%s.1.gz" % program))
        with open(self.in_root(BUNDLE + "/README.md"), encoding="utf-8") as f:
            bundle_readme = texts["the bundle's README.md"] = f.read()
        for where, text in texts.items():
            for named in sorted(set(re.findall(r"[\w./-]*?([A-Za-z][\w-]*\.md)\b", text))):
                with self.subTest(document=where, names=named):
                    self.assertTrue(os.path.isfile(os.path.join(doc, named)), "%s names %s" % (where, named))
        # What only the source tree has: its make targets and folders.
        for where in ("README.md", "the bundle's README.md"):
            with self.subTest(document=where):
                found = re.search(r"\bmake (demo|test|check|package)\b|(?<![\w/.])(scripts|build)/", texts[where])
                self.assertIsNone(found, "%s names %r of the source tree" % (where, found and found.group(0)))
        self.assertIn("/usr/share/doc/corvane/", texts["README.md"])
        listed = set(re.findall(r"(?m)^\| `([^`]+)`(?:, `([^`]+)`)* \|", bundle_readme))
        listed = {f for row in listed for f in row if f}
        self.assertEqual(listed | {"README.md"}, set(os.listdir(self.in_root(BUNDLE))))

    def test_completion_in_bash(self):
        script = self.in_root("usr/share/bash-completion/completions/corvane-ctl")
        folders = os.path.join(self.scratch, "complete")
        os.makedirs(os.path.join(folders, "bundle-a"), exist_ok=True)
        open(os.path.join(folders, "bundle-notes.txt"), "w").close()
        verbs = ht.commands_in(run([os.path.join(self.bin, "corvane-ctl"), "--help"]).stdout, "corvane-ctl")
        self.assertIn("device", verbs)
        cases = [
            ("corvane-ctl ", verbs),
            ("corvane-ctl re", {"reg"}),
            ("corvane-ctl reg ", {"import", "export", "get", "set", "delete"}),
            ("corvane-ctl tapi ", {"lines", "probe"}),
            ("corvane-ctl device ", {"init"}),
            ("corvane-ctl device init dev --f", {"--force", "--from"}),
            ("corvane-ctl ras dial NomraConnect --h", {"--hold"}),
            ("corvane-ctl ui --pid 42 t", {"tree", "type"}),
            ("corvane-ctl device init dev --from %s/bundle-" % folders, {"%s/bundle-a" % folders}),
            ("corvane-ctl device init dev --password ", {"-"}),
        ]
        env = dict(os.environ, PATH=self.bin + os.pathsep + os.environ.get("PATH", ""))
        for line, expected in cases:
            with self.subTest(line=line):
                program = (
                    "source /usr/share/bash-completion/bash_completion\n"
                    "source %s\n"
                    "complete -p corvane-ctl >/dev/null || exit 3\n"
                    'COMP_LINE="$1"; COMP_POINT=${#COMP_LINE}\n'
                    "read -ra COMP_WORDS <<<\"$COMP_LINE\"\n"
                    '[[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")\n'
                    "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                    "_corvane_ctl corvane-ctl \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
                    "printf '%%s\\n' \"${COMPREPLY[@]}\"\n" % script)
                r = run(["bash", "-c", program, "complete", line], env=env, timeout=60)
                self.assertEqual(r.returncode, 0, r.stderr)
                offered = {w.rstrip("/") for w in r.stdout.split("\n") if w}
                self.assertEqual(offered, set(expected), r.stderr)

    def test_desktop_entry(self):
        entry = self.in_root("usr/share/applications/corvane.desktop")
        r = run(["desktop-file-validate", entry])
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))
        with open(entry) as f:
            fields = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertTrue(os.access(os.path.join(self.bin, fields["Exec"].split()[0]), os.X_OK))
        icon = self.in_root("usr/share/icons/hicolor/scalable/apps/%s.svg" % fields["Icon"])
        svg = ElementTree.parse(icon).getroot()
        self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")
        self.assertEqual(svg.get("viewBox"), "0 0 100 100")

    def unit_command_serves(self, unit, defaults):
        """The unit's ExecStart, expanded from the environment file as systemd
        does, starts the installed collector; only the port (a free one) and
        the state folder (a scratch one) differ."""
        state = os.path.join(self.scratch, "state")
        os.makedirs(state, exist_ok=True)
        env = dict(defaults)
        env["FLOWMARK_COLLECTOR_LISTEN"] = re.sub(r":\d+$", ":0", env["FLOWMARK_COLLECTOR_LISTEN"])
        env["FLOWMARK_COLLECTOR_DB"] = env["FLOWMARK_COLLECTOR_DB"].replace("/var/lib/flowmark-collector", state)
        argv = []
        for word in re.search(r"(?m)^ExecStart=(.*)$", unit).group(1).split():
            braced, bare = re.fullmatch(r"\$\{(\w+)\}", word), re.fullmatch(r"\$(\w+)", word)
            if braced:
                argv.append(env.get(braced.group(1), ""))
            elif bare:
                argv.extend(env.get(bare.group(1), "").split())
            else:
                argv.append(word)
        argv[0] = self.root + argv[0]
        server = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            first = server.stdout.readline()
            self.assertRegex(first, r"^listening on 127\.0\.0\.1:\d+$", "%r: %s" % (argv, server.stderr.read()
                             if server.poll() is not None else ""))
        finally:
            server.terminate()
            status = server.wait(timeout=10)
        self.assertEqual(status, 0)
        self.assertTrue(os.path.exists(env["FLOWMARK_COLLECTOR_DB"]))

    def test_systemd_unit_verifies(self):
        unit = self.in_root("lib/systemd/system/flowmark-collector.service")
        with open(unit) as f:
            text = f.read()
        settings = set(re.findall(r"(?m)^(\w+=.*)$", text))
        for wanted in ("DynamicUser=yes", "StateDirectory=flowmark-collector", "ProtectHome=yes",
                       "ProtectSystem=strict", "NoNewPrivileges=yes", "CapabilityBoundingSet=",
                       "EnvironmentFile=/etc/default/flowmark-collector"):
            self.assertIn(wanted, settings)
        self.assertRegex(text, r"(?m)^ExecStart=/usr/bin/flowmark-collector --listen \$\{FLOWMARK_COLLECTOR_LISTEN\} "
                               r"--db \$\{FLOWMARK_COLLECTOR_DB\}")
        with open(self.in_root("etc/default/flowmark-collector")) as f:
            defaults = dict(line.strip().split("=", 1) for line in f if re.match(r"^\w+=", line))
        self.assertTrue(defaults["FLOWMARK_COLLECTOR_DB"].startswith("/var/lib/flowmark-collector/"), defaults)
        self.unit_command_serves(text, defaults)

        # systemd-analyze checks that the programs exist: the same unit, pointing
        # into the scratch root. MANPATH lets it find the page Documentation names.
        folder = os.path.join(self.scratch, "units")
        os.makedirs(folder, exist_ok=True)
        scratch_unit = os.path.join(folder, "flowmark-collector.service")
        with open(scratch_unit, "w") as f:
            f.write(text.replace("=/usr/bin/", "=%s/usr/bin/" % self.root)
                        .replace("=/etc/default/", "=%s/etc/default/" % self.root))
        env = dict(os.environ, MANPATH=self.in_root("usr/share/man"), SYSTEMD_LOG_COLOR="0")
        r = run(["systemd-analyze", "verify", scratch_unit], env=env)
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))
        # The hardening as systemd rates it: 0 is best, 10 worst; "OK" is below 2.
        r = run(["systemd-analyze", "security", "--offline=yes", "--threshold=20", "--no-pager", scratch_unit],
                env=env)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        print(re.findall(r"Overall exposure level.*", r.stdout))


if __name__ == "__main__":
    unittest.main()
