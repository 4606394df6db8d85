"""Headless Chromium for the collector's dashboard: one run loads a page,
keeps a screenshot and returns the DOM as the browser built it.

Used by the dashboard's browser test and by scripts/demo. The browser gets a
fresh empty profile and none of its own network traffic (no updates, sync or
QUIC), so the only request it makes is to the page given.
"""
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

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
    """How many pixels of `png` (8-bit RGB or RGBA, not interlaced, as the
    browser writes them) have each of the colours ("#RRGGBB")."""
    with open(png, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise BrowserError("%s is not a PNG file" % png)
    at, idat, width, height, channels = 8, b"", 0, 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunk = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            channels = {2: 3, 6: 4}.get(colour_type, 0)
            if depth != 8 or not channels or interlace:
                raise BrowserError("%s: not an 8-bit RGB(A) picture" % png)
        elif kind == b"IDAT":
            idat += chunk
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    wanted = {bytes.fromhex(c.lstrip("#")): c.upper() for c in colours}
    counts = {c.upper(): 0 for c in colours}
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        for x in range(0, stride, channels):
            name = wanted.get(bytes(line[x:x + 3]))
            if name:
                counts[name] += 1
        previous = line
    return counts
