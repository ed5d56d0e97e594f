#!/usr/bin/env python3
"""End-to-end test of the Windows program under Wine and Xvfb.

Starts quillmoor.exe in a fresh folder with a fresh Wine prefix, waits through the
opening sequence, goes to the story, chooses a hotword with a click, scrolls a long page, leaves
through the menu, and checks the saved-state file byte by byte. Then it starts a copy,
starts a second copy while the first runs, and checks that the second exits with status
1 while the first stays. Screenshots are kept in the artefact folder.

Usage: e2e.py QUILLMOOR_EXE BOOKC BOOK ARTEFACT_DIR
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

EXE, BOOKC, BOOK, ARTEFACTS = (os.path.abspath(a) for a in sys.argv[1:5])
os.makedirs(ARTEFACTS, exist_ok=True)

passed = 0
failed = 0


def check(condition, what):
    global passed, failed
    if condition:
        passed += 1
        print("ok:", what)
    else:
        failed += 1
        print("FAILED:", what)
    return condition


def run(*args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


class Screen:
    """One screenshot as rows of RGB pixels."""

    def __init__(self, name):
        png = os.path.join(ARTEFACTS, name + ".png")
        run("import", "-window", "root", png)
        data = subprocess.run(["convert", png, "-depth", "8", "rgb:-"],
                              capture_output=True).stdout
        size = run("identify", "-format", "%w %h", png).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.data = data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def dark(self, x, y, limit=150):
        r, g, b = self.pixel(x, y)
        return r + g + b < 3 * limit

    def region(self, x0, y0, x1, y1):
        return bytes(b for y in range(y0, y1) for b in self.data[(y * self.width + x0) * 3:
                                                                 (y * self.width + x1) * 3])


def window_geometry():
    """The program's top-level window as (x, y, width, height), or None."""
    tree = run("xwininfo", "-root", "-tree").stdout
    for line in tree.splitlines():
        m = re.search(r'"Quillmoor".*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', line)
        if m:
            w, h, x, y = map(int, m.groups())
            return x, y, w, h
    return None


def wait_for_window(seconds=40):
    end = time.time() + seconds
    while time.time() < end:
        g = window_geometry()
        if g is not None:
            return g
        time.sleep(0.5)
    return None


def heading_band(screen, geometry):
    """The first row below the menu bar that is dark across most of the client width."""
    x, y, w, h = geometry
    for row in range(y, y + 80):
        dark = sum(1 for col in range(x + 2, x + w - 20, 4) if screen.dark(col, row))
        if dark > (w - 22) / 4 * 0.9:
            return row
    return None


def find_button(screen, geometry, top):
    """A bordered hotword button: a line of 30+ grey or dark pixels whose ends turn down
    into sides of the same, below `top`."""
    x, y, w, h = geometry

    def line(cx, cy):
        return screen.dark(cx, cy, 170)

    for row in range(top, y + h - 30):
        col = x + 2
        while col < x + w - 20:
            if line(col, row):
                start = col
                while col < x + w - 20 and line(col, row):
                    col += 1
                end = col - 1
                if end - start >= 30 and not line(start, row - 1):
                    # both ends continue down for at least 12 rows
                    sides = all(line(start, row + k) and line(end, row + k)
                                for k in range(1, 12))
                    if sides:
                        return (start + end) // 2, row + 8
            col += 1
    return None


def first_target(paragraph):
    """The paragraph number that the page's first hotword leads to, from the preview."""
    out = run(BOOKC, "page", BOOK, str(paragraph)).stdout
    m = re.search(r"#0 \w id=5000 target=(\d+)", out)
    return int(m.group(1)) if m else None


def main():
    work = tempfile.mkdtemp(prefix="quillmoor-wine-")
    env = dict(os.environ)
    env["WINEPREFIX"] = os.path.join(work, "prefix")
    env["WINEDEBUG"] = "-all"
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    game = os.path.join(work, "game")
    os.makedirs(game)
    run("wineboot", "-i", env=env)

    # ---- One session: opening sequence, a hotword, exit through the menu ----
    first = subprocess.Popen(["wine", EXE], cwd=game, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    g = wait_for_window()
    check(g is not None, "the program shows its window")
    if g is None:
        first.kill()
        return
    x, y, w, h = g
    time.sleep(5)  # presents, title, then the book information screen
    s = Screen("1-book-information")
    bar = y + h - 12
    greys = sum(1 for col in range(x + 5, x + w - 25, 3)
                if abs(s.pixel(col, bar)[0] - 192) < 20 and abs(s.pixel(col, bar)[2] - 192) < 20)
    check(greys > 20, "the icon bar is drawn along the bottom")

    # The Next icon (the last sixth of the bar) leads to the beginning of the story.
    run("xdotool", "mousemove", str(x + w - 50), str(bar), "click", "1")
    time.sleep(2)
    s = Screen("2-beginning")
    band = heading_band(s, g)
    check(band is not None, "the story page shows its dark heading band at the top")

    # The first page's hotword shows below the heading and the picture (260 pixels high).
    button = find_button(s, g, (band or y) + 280)
    check(button is not None, "a hotword button is on the first page")
    expected = first_target(2)
    if button is not None:
        run("xdotool", "mousemove", str(button[0]), str(button[1]), "click", "1")
        time.sleep(2)
        after = Screen("4-after-choice")
        check(after.region(x, y + 20, x + w - 20, y + 60) != s.region(x, y + 20, x + w - 20, y + 60),
              "choosing the hotword turned the page")

    # A long page scrolls: the credits (Alt+M, then C) run on below the fold. A click in the
    # scroll bar's track below the thumb pages down, one above it pages back up (the keys
    # would go to the icon button that has the focus).
    run("xdotool", "key", "alt+m")
    time.sleep(0.7)
    run("xdotool", "key", "c")
    time.sleep(1.5)
    top = heading_band(Screen("5-credits"), g)
    check(top is not None, "the credits page shows its heading band")
    run("xdotool", "mousemove", str(x + w - 9), str(y + h - 60), "click", "1")
    time.sleep(1)
    check(heading_band(Screen("6-credits-scrolled"), g) is None, "paging down scrolled the heading away")
    run("xdotool", "mousemove", str(x + w - 9), str(y + 50), "click", "1")
    time.sleep(1)
    check(heading_band(Screen("7-credits-back-at-top"), g) == top, "paging up brought the heading back")

    # Exit through the menu: Alt+M opens it, E is Exit's mnemonic.
    run("xdotool", "key", "alt+m")
    time.sleep(0.7)
    run("xdotool", "key", "e")
    try:
        code = first.wait(timeout=30)
    except subprocess.TimeoutExpired:
        first.kill()
        code = None
    check(code == 0, "the program ends with status 0 after Exit (got %r)" % code)
    path = os.path.join(game, "Tavrel3Quillmoor.dat")
    record = open(path, "rb").read() if os.path.exists(path) else b""
    check(len(record) == 72, "the saved-state file holds 72 bytes (got %d)" % len(record))
    try:
        # Wine keeps the file's DOS attributes in an extended attribute: 0x2 is hidden.
        attributes = int(os.getxattr(path, "user.DOSATTRIB").decode().strip("\0"), 16)
        check(attributes & 0x2, "the saved-state file was created hidden")
    except OSError:
        print("note: this file system keeps no extended attributes; hidden not checked")
    if len(record) == 72:
        paragraph, sound = struct.unpack_from("<hB", record, 0)
        marker = struct.unpack_from("<I", record, 28)[0]
        check(marker == 84, "the record carries the marker 84")
        check(sound == 1, "sound is on in a new record")
        check(expected is not None and paragraph == expected,
              "the record holds the paragraph the hotword led to (%d, expected %s)"
              % (paragraph, expected))
        check(record[3:28] == bytes(25) and record[69:72] == bytes(3),
              "the reserved bytes of a new record are zero")

    # ---- A second copy while one runs ----
    first = subprocess.Popen(["wine", EXE], cwd=game, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    check(wait_for_window() is not None, "a copy runs again and resumes")
    time.sleep(2)
    second = run("wine", EXE, cwd=game, env=env, timeout=60)
    check(second.returncode == 1, "a second copy ends with status 1 (got %d)" % second.returncode)
    check(first.poll() is None and window_geometry() is not None, "the first copy keeps running")
    Screen("8-second-copy")
    run("xdotool", "key", "alt+m")
    time.sleep(0.7)
    run("xdotool", "key", "e")
    try:
        first.wait(timeout=30)
    except subprocess.TimeoutExpired:
        first.kill()
    run("wineserver", "-k", env=env)
    shutil.rmtree(work, ignore_errors=True)


try:
    main()
finally:
    print("%d passed, %d failed" % (passed, failed))
sys.exit(1 if failed else 0)
