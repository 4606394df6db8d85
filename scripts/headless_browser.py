"""Headless Chromium for the collector's dashboard: one run loads a page,
keeps a screenshot and returns the DOM as the browser built it.

Used by the dashboard's browser test and by scripts/demo. The browser gets a
fresh empty profile and none of its own network traffic (no updates, sync or
QUIC), so the only request it makes is to the page given.
"""
import os
import shutil
import subprocess
import tempfile

CHROMIUM = os.environ.get("CORVANE_CHROMIUM", "/usr/bin/chromium")


class BrowserError(Exception):
    pass


def load(url, png, width=1000, height=1800, timeout=90):
    """The DOM of `url` after loading; the page's picture is saved to `png`."""
    if not os.path.exists(CHROMIUM):
        raise BrowserError("no browser at %s (scripts/setup installs chromium)" % CHROMIUM)
    profile = tempfile.mkdtemp(prefix="corvane-chromium-")
    try:
        args = [CHROMIUM, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + profile, "--window-size=%d,%d" % (width, height),
                "--screenshot=" + os.path.abspath(png), "--dump-dom", url]
        if os.geteuid() == 0:
            # Chromium's own sandbox cannot run as root.
            args.insert(1, "--no-sandbox")
        try:
            r = subprocess.run(args, capture_output=True, text=True, timeout=timeout,
                               env=dict(os.environ, HOME=profile))
        except subprocess.TimeoutExpired:
            raise BrowserError("chromium did not finish within %d s" % timeout)
        if r.returncode != 0 or not os.path.exists(png):
            raise BrowserError("chromium failed (%d): %s" % (r.returncode, r.stderr[-2000:]))
        return r.stdout
    finally:
        shutil.rmtree(profile, True)


def colour_pixels(png, colours):
    """How many pixels of `png` have each of the colours ("#RRGGBB")."""
    r = subprocess.run(["convert", png, "-format", "%c", "histogram:info:-"], capture_output=True, text=True,
                       timeout=60, check=True)
    counts = {c.upper(): 0 for c in colours}
    for line in r.stdout.splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[0].endswith(":"):
            for token in parts[1:]:
                if token.upper() in counts:
                    counts[token.upper()] += int(parts[0][:-1])
    return counts
