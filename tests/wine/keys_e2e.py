#!/usr/bin/env python3
"""Keyboard play on the Windows program under Wine: the walk of the desktop program's
keys test. From the book-information screen to a page three choices on with keys only
(Shift+Tab, Tab, Return), the focus ring checked in the screenshots; then an answer page:
Page Down and Page Up in the answer field scroll the page, the answer is typed and
entered. The saved-state file tells where each walk ended.

Usage: keys_e2e.py QUILLMOOR_EXE BOOKC BOOK ARTEFACT_DIR
Starts an X server of its own; uses $WINEPREFIX when it is set, else a fresh prefix.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import wine_test
from wine_test import check, run, start_xvfb, summary

EXE, BOOKC, BOOK, ARTEFACTS = (os.path.abspath(a) for a in sys.argv[1:5])
ARTEFACTS = os.path.join(ARTEFACTS, "keys")
os.makedirs(ARTEFACTS, exist_ok=True)


class Screen:
    def __init__(self, name):
        png = os.path.join(ARTEFACTS, name + ".png")
        run("import", "-window", "root", png)
        self.data = subprocess.run(["convert", png, "-depth", "8", "rgb:-"],
                                   capture_output=True).stdout
        self.width = int(run("identify", "-format", "%w", png).stdout)

    def black(self, x, y):
        i = (y * self.width + x) * 3
        return self.data[i:i + 3] == b"\0\0\0"

    def dark(self, x, y):
        i = (y * self.width + x) * 3
        return sum(self.data[i:i + 3]) < 450


def geometry():
    for line in run("xwininfo", "-root", "-tree").stdout.splitlines():
        m = re.search(r'"Quillmoor".*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', line)
        if m:
            w, h, x, y = map(int, m.groups())
            return x, y, w, h
    return None


def wait_window(seconds=40):
    """The window's place and size once they have stayed the same for a second: Wine maps
    the window first and places it after, and on a loaded machine a place read at once
    can be the first one (the screen's black above the window then looks like a ring)."""
    end = time.time() + seconds
    seen, since = None, 0.0
    while time.time() < end:
        g = geometry()
        if g and g == seen and time.time() - since >= 1.0:
            return g
        if g != seen:
            seen, since = g, time.time()
        time.sleep(0.2)
    return seen


def heading(s, g):
    """A dark band across the top of the page."""
    x, y, w, h = g
    for row in range(y, y + 60):
        if sum(1 for c in range(x + 4, x + w - 24, 4) if s.dark(c, row)) > (w - 28) / 4 * 0.9:
            return True
    return False


def ring(s, g, top, bottom):
    """A black edge two pixels thick (the ring, with a hotword's border, or inside an
    icon) and 30 long, between client rows top and bottom, below the heading's band."""
    x, y, w, h = g
    while top < bottom and sum(1 for c in range(x + 4, x + w - 24, 4)
                               if s.dark(c, y + top)) > (w - 28) / 4 * 0.3:
        top += 1
    for row in range(y + top, y + bottom):
        run_length = 0
        for col in range(x + 2, x + w - 20):
            if s.black(col, row) and s.black(col, row + 1):
                run_length += 1
                if run_length >= 30:
                    return True
            else:
                run_length = 0
    return False


def keys(*names):
    for k in names:
        run("xdotool", "key", "--delay", "80", k)
        time.sleep(0.6)


def first_target(paragraph):
    out = run(BOOKC, "page", BOOK, str(paragraph)).stdout
    m = re.search(r"#0 \w id=5000 (?:\S+ )*?target=(\d+)", out)
    return int(m.group(1)) if m else None


def record_paragraph(game):
    path = os.path.join(game, "Tavrel3Quillmoor.dat")
    data = open(path, "rb").read() if os.path.exists(path) else b""
    return struct.unpack_from("<h", data, 0)[0] if len(data) >= 2 else None


def answer_field():
    text = open(BOOK, encoding="utf-8").read()
    for m in re.finditer(r"@paragraph (\d+)\n((?:(?!@paragraph).)*)", text, re.S):
        a = re.search(r"<S \(([^)]*)\) (\d+)", m.group(2))
        if a:
            return int(m.group(1)), a.group(1), int(a.group(2)) + 1
    return None


def start(game, env):
    program = subprocess.Popen(["wine", EXE], cwd=game, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    return program, wait_window()


def leave(program):
    keys("alt+m", "e")
    try:
        return program.wait(timeout=30)
    except subprocess.TimeoutExpired:
        program.kill()
        return None


def walk(game, env):
    program, g = start(game, env)
    if not check(g is not None, "the program shows its window"):
        program.kill()
        return
    x, y, w, h = g
    time.sleep(5)  # presents, title, the book information
    keys("shift+Tab")
    s = Screen("1-next-focused")
    check(ring(s, g, h - 25, h - 1), "Shift+Tab puts a ring on the Next icon")
    keys("Return")
    s = Screen("2-beginning")
    check(heading(s, g), "Return on Next opens paragraph 2")
    expected = [2]
    for n in (1, 2, 3):
        # A new page has the focus on its first hotword, or on the icon that turned the
        # page when the hotword lies below the view; from there Tab brings the hotword in.
        s = Screen("%d-choice-%d-focused" % (2 * n + 1, n))
        tabs = 0
        while not ring(s, g, 20, h - 30) and tabs < 8:
            keys("Tab")
            tabs += 1
            s = Screen("%d-choice-%d-focused" % (2 * n + 1, n))
        check(ring(s, g, 20, h - 30), "the focus ring reaches page %s's first hotword (%d Tabs)"
              % (expected[-1], tabs))
        expected.append(first_target(expected[-1]))
        keys("Return")
        check(heading(Screen("%d-choice-%d" % (2 * n + 2, n)), g),
              "Return on page %s's hotword opens a page" % expected[-2])
    check(leave(program) == 0, "Exit from the menu by its keys ends the program")
    check(None not in expected and record_paragraph(game) == expected[-1],
          "three choices by keys lead to paragraph %s (%s)" % (record_paragraph(game), expected))


def answer(game, env):
    field = answer_field()
    if not check(field is not None, "the book has an answer field"):
        return
    page, text, target = field
    state = bytearray(72)
    struct.pack_into("<hB", state, 0, page, 0)
    struct.pack_into("<I", state, 28, 84)
    with open(os.path.join(game, "Tavrel3Quillmoor.dat"), "wb") as f:
        f.write(state)
    program, g = start(game, env)
    if not check(g is not None, "the program shows the answer page"):
        program.kill()
        return
    time.sleep(2)
    check(heading(Screen("8-answer-page"), g), "the answer page shows its heading")
    keys("Next")
    check(not heading(Screen("9-page-down"), g), "Page Down in the answer field scrolls the page")
    keys("Prior")
    check(heading(Screen("10-page-up"), g), "Page Up in the answer field scrolls back")
    run("xdotool", "type", "--delay", "80", text)
    keys("Return")
    Screen("11-answered")
    # Ctrl+Plus zooms the window: it grows, and the zoom is kept in the settings file.
    keys("ctrl+plus")
    zoomed = geometry()
    Screen("12-zoomed")
    check(zoomed is not None and zoomed[2] > g[2], "Ctrl+Plus makes the window wider (%s, %s)"
          % (g, zoomed))
    found = [os.path.join(d, "settings.ini") for d, _, files in
             os.walk(os.path.join(env["WINEPREFIX"], "drive_c", "users")) if "settings.ini" in files
             and os.path.basename(d) == "quillmoor"]
    text_found = open(found[0]).read() if found else ""
    check(re.search(r"^\[reader\]\s*\nzoom=110\s*$", text_found, re.M) is not None,
          "the zoom 110 is kept in %%APPDATA%%\\quillmoor\\settings.ini (%r)" % text_found)
    keys("ctrl+0")
    check(leave(program) == 0, "Exit ends the program after the answer")
    check(record_paragraph(game) == target, "the typed answer leads to paragraph %s (expected %s)"
          % (record_paragraph(game), target))


def main():
    work = tempfile.mkdtemp(prefix="quillmoor-wine-keys-")
    # A screen 600 high: the window is too short for the whole answer page.
    server, display = start_xvfb("800x600x24")
    env = dict(os.environ, DISPLAY=display, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    os.environ["DISPLAY"] = display
    if "WINEPREFIX" not in env:
        env["WINEPREFIX"] = os.path.join(work, "prefix")
        run("wineboot", "-i", env=env)
    try:
        for name, scenario in (("walk", walk), ("answer", answer)):
            game = os.path.join(work, name)
            os.makedirs(game)
            scenario(game, env)
    finally:
        run("wineserver", "-k", env=env)
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


try:
    main()
finally:
    print(summary())
sys.exit(1 if wine_test.failed else 0)
