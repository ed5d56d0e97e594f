#!/usr/bin/env python3
"""End-to-end test of the Windows program under Wine and Xvfb.

Starts quillmoor.exe in a fresh folder with a fresh Wine prefix and its layout dump on
(--layout-dump: after every paint the program writes where the layout put each piece of
the page and each control). Every new page is looked at before anything scrolls it: each
control that the dump puts in view must be drawn in the screenshot, not left as page
background, and the controls shown and hidden, in their order, must be those of the
desktop program's dump of the same page (quillmoor-render --dump). The pages come by
every kind of page change: the opening timer (the book information screen with
INSTRUCTIONS), Next, Prev, an icon, a hotword, a menu page (the sounds screen), the
inventory, and start-up on a saved paragraph (a page with an answer field). The wheel and
the scroll keys must move the page by the lines and pages they stand for. The saved-state
file is checked byte by byte. Then, under a window manager, a second copy must bring the
minimised first copy back to the front with the focus, without leaving it topmost.
Screenshots are kept in the artefact folder.

Usage: e2e.py QUILLMOOR_EXE BOOKC BOOK ARTEFACT_DIR QUILLMOOR_RENDER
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
from wine_test import check, run, settled

EXE, BOOKC, BOOK, ARTEFACTS, RENDER = (os.path.abspath(a) for a in sys.argv[1:6])
os.makedirs(ARTEFACTS, exist_ok=True)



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


DUMP_NAME = "layout.txt"
LINE = 16          # pixels of one scroll line
WHEEL_LINES = 3    # lines of one wheel notch


def parse_dump(text):
    """The layout dump as a dict: the page's line, entries, icons and the client origin."""
    lines = text.splitlines()
    if not lines or not lines[0].startswith("page ") or not lines[-1].startswith("client-origin"):
        return None
    d = {"text": text, "entries": [], "icons": []}
    m = re.search(r"client=(\d+)x(\d+) origin=(-?\d+)", lines[0])
    d["client"] = (int(m.group(1)), int(m.group(2)))
    d["origin"] = int(m.group(3))
    for line in lines[1:]:
        parts = line.split()
        if parts[0] == "client-origin":
            d["screen"] = (int(parts[1]), int(parts[2]))
            continue
        fields = dict(p.split("=", 1) for p in parts[1:] if "=" in p)
        numbers = [int(p) for p in parts[1:] if re.fullmatch(r"-?\d+", p)]
        entry = {"kind": parts[0], "id": int(fields.get("id", 0)), "rect": tuple(numbers[:4]),
                 "state": parts[-1] if parts[-1].isalpha() else ""}
        (d["icons"] if parts[0] == "icon" else d["entries"]).append(entry)
    return d


def controls_of(d):
    """The page's controls in layout order: (kind, identifier, shown or hidden)."""
    return [(e["kind"], e["id"], e["state"]) for e in d["entries"]
            if e["kind"] in ("field", "button")]


def read_dump(game):
    try:
        with open(os.path.join(game, DUMP_NAME)) as f:
            return parse_dump(f.read())
    except OSError:
        return None


def wait_for_page(game, previous, accept=lambda d: True, seconds=20):
    """The dump of a page other than `previous` (a dump text), once it has stayed the same
    for a moment (the page and its repaint are done)."""
    return settled(lambda: read_dump(game), lambda d: d["text"] != previous and accept(d),
                   seconds)


def drawn(screen, left, top, right, bottom):
    """Whether the rectangle shows a control: at least most of its outline's length in
    pixels that are not the white page."""
    count = 0
    for y in range(max(top, 0), min(bottom, screen.height)):
        for x in range(max(left, 0), min(right, screen.width)):
            r, g, b = screen.pixel(x, y)
            if r < 235 or g < 235 or b < 235:
                count += 1
    outline = 2 * ((right - left) + (bottom - top))
    return count >= 0.8 * outline


def check_page(d, name, render_page=None, expect_in_view=None):
    """Screenshot the page and check every control in view is drawn; compare its controls
    with the desktop program's dump of render_page."""
    s = Screen(name)
    ox, oy = d["screen"]
    page_bottom = d["icons"][0]["rect"][1] if d["icons"] else d["client"][1]
    in_view = [e for e in d["entries"] if e["kind"] in ("field", "button")
               and e["state"] == "shown" and e["rect"][1] >= 0 and e["rect"][3] <= page_bottom]
    undrawn = [e for e in in_view
               if not drawn(s, ox + e["rect"][0], oy + e["rect"][1], ox + e["rect"][2],
                            oy + e["rect"][3])]
    check(not undrawn, "%s: all %d controls in view are drawn on the page's first paint%s"
          % (name, len(in_view), "" if not undrawn else " (not drawn: %s)"
             % ", ".join("%s %d" % (e["kind"], e["id"]) for e in undrawn)))
    # Every button and the check box stand on the look's face grey, as on the desktop (a
    # button the system draws has the system's own, paler face).
    face = (192, 192, 192)
    pale = [e for e in in_view if e["kind"] == "button" and
            sum(1 for y in range(oy + e["rect"][1], oy + e["rect"][3])
                for x in range(ox + e["rect"][0], ox + e["rect"][2]) if s.pixel(x, y) == face)
            < 0.4 * (e["rect"][2] - e["rect"][0]) * (e["rect"][3] - e["rect"][1])]
    check(not pale, "%s: the buttons in view have the face grey%s"
          % (name, "" if not pale else " (not: %s)" % ", ".join(str(e["id"]) for e in pale)))
    if expect_in_view is not None:
        check(len(in_view) >= expect_in_view,
              "%s: at least %d control(s) in view (got %d)" % (name, expect_in_view, len(in_view)))
    bad_icons = [i["id"] for i in d["icons"]
                 if not drawn(s, ox + i["rect"][0], oy + i["rect"][1], ox + i["rect"][2],
                              oy + i["rect"][3])]
    check(not bad_icons, "%s: the six icon-bar buttons are drawn%s" % (name, "" if not bad_icons
                                                                        else " (not: %s)" % bad_icons))
    if render_page is not None:
        # The desktop program's layout of the page in a client area of the same size. The
        # Windows program draws in the system's fonts, not the embedded one, so its lines
        # break elsewhere: the controls must be the same and in the same order, and shown or
        # hidden alike wherever the desktop puts them clear of the icon bar's edge (more
        # than three lines from it either way; a control near the fold may fall either side).
        page = render_page if isinstance(render_page, tuple) else (render_page,)
        out = run(RENDER, *(str(a) for a in page), "-", "--dump", "--client",
                  "%dx%d" % d["client"]).stdout
        desktop = parse_dump(out + "client-origin 0 0\n")
        ours = controls_of(d)
        theirs = controls_of(desktop) if desktop else None
        check(theirs is not None and [c[:2] for c in ours] == [c[:2] for c in theirs],
              "%s: the controls are those of the desktop program, in order (%s; desktop %s)"
              % (name, ours, theirs))
        if theirs is not None and len(theirs) == len(ours):
            placed = [e for e in desktop["entries"] if e["kind"] in ("field", "button")]
            clear = [i for i, e in enumerate(placed)
                     if abs(e["rect"][3] - page_bottom) > 3 * LINE * 1.5]
            check(all(ours[i][2] == theirs[i][2] for i in clear),
                  "%s: the controls clear of the fold are shown and hidden as on the desktop "
                  "(%s; desktop %s)" % (name, [ours[i] for i in clear], [theirs[i] for i in clear]))
        check(desktop is not None and
              [(i["id"], i["state"]) for i in desktop["icons"]] ==
              [(i["id"], i["state"]) for i in d["icons"]],
              "%s: the icon bar's enabled and disabled buttons are the desktop program's" % name)
    return s


def click_client(d, x, y):
    ox, oy = d["screen"]
    run("xdotool", "mousemove", str(ox + x), str(oy + y), "click", "1")


def click_icon(d, command):
    icon = next(i for i in d["icons"] if i["id"] == command)
    l, t, r, b = icon["rect"]
    click_client(d, (l + r) // 2, (t + b) // 2)


def first_target(paragraph):
    """The paragraph number that the page's first hotword leads to, from the preview."""
    out = run(BOOKC, "page", BOOK, str(paragraph)).stdout
    m = re.search(r"#0 \w id=5000 target=(\d+)", out)
    return int(m.group(1)) if m else None


def start(game, env):
    return subprocess.Popen(["wine", EXE, "--layout-dump", DUMP_NAME], cwd=game, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def exit_by_menu(process):
    run("xdotool", "key", "alt+m")
    time.sleep(0.7)
    run("xdotool", "key", "e")
    try:
        return process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        return None


def session(game, env):
    """One session through every kind of page change; returns the paragraph expected in
    the record."""
    first = start(game, env)
    check(wait_for_window() is not None, "the program shows its window")
    # The opening timer: presents, title, then the book information screen.
    d = wait_for_page(game, None, lambda d: any(e["id"] == 513 for e in d["entries"]), 40)
    if not check(d is not None, "the opening sequence ends on the book information screen"):
        first.kill()
        return None
    s = check_page(d, "1-book-information", "bookinfo", expect_in_view=1)
    ox, oy = d["screen"]
    bar = oy + d["icons"][0]["rect"][1] + 12
    greys = sum(1 for col in range(ox + 5, ox + d["client"][0] - 5, 3)
                if s.pixel(col, bar) == (192, 192, 192))
    check(greys > 20, "the icon bar is drawn along the bottom in the face grey")

    # Prev from the book information screen leads back in the opening sequence; Next
    # leads on again, to the book information screen with its button drawn once more, and
    # on to the story.
    click_icon(d, 512)
    page = wait_for_page(game, d["text"])
    if not check(page is not None, "Prev leads back from the book information screen"):
        return exit_by_menu(first) and None
    check_page(page, "2-prev", None)
    for step in range(3):
        click_icon(page, 511)
        page = wait_for_page(game, page["text"])
        if page is None or any(e["kind"] == "heading" for e in page["entries"]):
            break
        check_page(page, "3-next-%d" % step,
                   "bookinfo" if any(e["id"] == 513 for e in page["entries"]) else None)
    if not check(page is not None and page["entries"][0]["kind"] == "heading",
                 "Next leads on to the story's first page"):
        return exit_by_menu(first) and None
    d2 = page
    check_page(d2, "4-beginning", 2)

    # The "?" icon shows the instructions; Rtrn comes back to the story.
    click_icon(d2, 513)
    hp = wait_for_page(game, d2["text"])
    if check(hp is not None, "the ? icon shows the instructions"):
        check_page(hp, "5-help", "help")
        click_icon(hp, 510)
        d2 = wait_for_page(game, hp["text"], lambda d: d["entries"][0]["kind"] == "heading")
        if not check(d2 is not None, "Rtrn comes back to the story's page"):
            return exit_by_menu(first) and None
        check_page(d2, "6-return", 2)

    # A long page: the credits (a menu page) run on below the fold. The wheel scrolls them
    # by whole lines, the keys by lines and pages (the Rtrn icon that was clicked last had
    # the focus, and went disabled: the keys still reach the page).
    run("xdotool", "key", "alt+m")
    time.sleep(0.7)
    run("xdotool", "key", "c")
    cr = wait_for_page(game, d2["text"], lambda d: d["entries"] and d["entries"][0]["kind"] == "heading")
    if not check(cr is not None, "the menu's Credits shows the credits"):
        return exit_by_menu(first) and None
    check_page(cr, "7-credits", "credits")
    ox, oy = cr["screen"]
    run("xdotool", "mousemove", str(ox + 200), str(oy + 200), "click", "5", "click", "5")
    w = wait_for_page(game, cr["text"])
    check(w is not None and w["origin"] == -2 * WHEEL_LINES * LINE,
          "two notches of the wheel scroll the page by %d lines (origin %s)"
          % (2 * WHEEL_LINES, w and w["origin"]))
    run("xdotool", "key", "Down")
    k = wait_for_page(game, w and w["text"])
    check(k is not None and k["origin"] == -(2 * WHEEL_LINES + 1) * LINE,
          "the Down key scrolls one line more (origin %s)" % (k and k["origin"]))
    run("xdotool", "key", "Up")
    u = wait_for_page(game, k and k["text"])
    check(u is not None and u["origin"] == -2 * WHEEL_LINES * LINE,
          "the Up key scrolls one line back (origin %s)" % (u and u["origin"]))
    run("xdotool", "key", "Home")
    k2 = wait_for_page(game, u and u["text"])
    check(k2 is not None and k2["origin"] == 0, "Home goes back to the top")
    run("xdotool", "key", "Next")
    p = wait_for_page(game, k2 and k2["text"])
    page_height = cr["client"][1] - 43
    check(p is not None and p["origin"] < -LINE and p["origin"] >= -page_height,
          "Page Down scrolls the page by up to a page (origin %s)" % (p and p["origin"]))
    run("xdotool", "key", "Prior")
    pu = wait_for_page(game, p and p["text"])
    check(pu is not None and pu["origin"] == 0, "Page Up scrolls back to the top (origin %s)"
          % (pu and pu["origin"]))
    run("xdotool", "key", "End")
    e = wait_for_page(game, pu and pu["text"])
    check(e is not None and p is not None and e["origin"] <= p["origin"],
          "End scrolls to the end of the page (origin %s)" % (e and e["origin"]))
    Screen("8-credits-scrolled")

    # Rtrn: the story's page again, its hotword in view and drawn; then the hotword's page,
    # looked at before anything scrolls it.
    click_icon(cr, 510)
    d2 = wait_for_page(game, e and e["text"], lambda d: d["origin"] == 0 and d["entries"] and
                       d["entries"][0]["kind"] == "heading")
    if not check(d2 is not None, "Rtrn comes back from the credits to the story's page"):
        return exit_by_menu(first) and None
    check_page(d2, "9-return", 2, expect_in_view=1)
    expected = first_target(2)
    hotwords = [x for x in d2["entries"] if x["kind"] == "button" and x["id"] >= 5000
                and x["state"] == "shown"]
    if not hotwords:
        return exit_by_menu(first) and None
    l, t, r, b = hotwords[0]["rect"]
    click_client(d2, (l + r) // 2, (t + b) // 2)
    h = wait_for_page(game, d2["text"], lambda d: d["origin"] == 0 and d["entries"] and
                      d["entries"][0]["kind"] == "heading")
    if check(h is not None, "choosing the hotword turned the page"):
        check_page(h, "10-after-choice", expected)

    # A menu page: the sounds screen with its check box and Ok button.
    run("xdotool", "key", "alt+m")
    time.sleep(0.7)
    run("xdotool", "key", "s")
    snd = wait_for_page(game, h and h["text"], lambda d: any(x["id"] == 518 for x in d["entries"]))
    if check(snd is not None, "the menu's Sounds shows the sounds screen"):
        check_page(snd, "11-sounds", "sounds", expect_in_view=2)
    # The inventory, from the Info icon.
    if snd is not None:
        click_icon(snd, 501)
        inv = wait_for_page(game, snd["text"])
        if check(inv is not None, "the Info icon shows the inventory"):
            check_page(inv, "12-inventory", "inventory")

    code = exit_by_menu(first)
    check(code == 0, "the program ends with status 0 after Exit (got %r)" % code)
    return expected


def check_record(game, expected):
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
    return record


def answer_field_page():
    """A paragraph of the book whose page has an answer field, from the preview."""
    for paragraph in range(8, 148):
        if re.search(r"\bfield\b|id=4000", run(BOOKC, "page", BOOK, str(paragraph)).stdout):
            return paragraph
    return None


def window_id():
    out = run("xdotool", "search", "--name", "^Quillmoor$").stdout.split()
    return out[0] if out else None


def second_copy(game, env):
    """Under a window manager: the first copy minimised, a second copy brings it back."""
    wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    time.sleep(1)
    try:
        first = start(game, env)
        check(wait_for_window() is not None, "a copy runs again and resumes")
        time.sleep(3)
        wid = window_id()
        if wid is not None:
            run("xdotool", "windowminimize", wid)
            time.sleep(1.5)
        second = run("wine", EXE, cwd=game, env=env, timeout=60)
        check(second.returncode == 1, "a second copy ends with status 1 (got %d)"
              % second.returncode)
        check(first.poll() is None and window_geometry() is not None, "the first copy keeps running")
        time.sleep(1.5)
        Screen("15-second-copy")
        if wid is not None:
            state = run("xprop", "-id", wid, "_NET_WM_STATE").stdout
            check("_NET_WM_STATE_HIDDEN" not in state, "the first copy's window is restored")
            check("_NET_WM_STATE_ABOVE" not in state,
                  "the first copy's window is not left above other windows (%s)" % state.strip())
            active = run("xdotool", "getactivewindow").stdout.strip()
            check(active == wid, "the first copy's window has the focus (%s, expected %s)"
                  % (active, wid))
        exit_by_menu(first)
    finally:
        wm.terminate()
        wm.wait()


def main():
    work = tempfile.mkdtemp(prefix="quillmoor-wine-")
    env = dict(os.environ)
    env["WINEPREFIX"] = os.path.join(work, "prefix")
    env["WINEDEBUG"] = "-all"
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    game = os.path.join(work, "game")
    os.makedirs(game)
    run("wineboot", "-i", env=env)

    expected = session(game, env)
    record = check_record(game, expected)

    # Start-up on a saved paragraph: a page with an answer field, before anything scrolls.
    paragraph = answer_field_page()
    if check(paragraph is not None and len(record) == 72, "the book has a page with an answer field"):
        saved = bytearray(record)
        struct.pack_into("<h", saved, 0, paragraph)
        saved[32 + 5] = saved[48 + 5] = 1  # the first two items held, for the inventory
        with open(os.path.join(game, "Tavrel3Quillmoor.dat"), "wb") as f:
            f.write(saved)
        os.remove(os.path.join(game, DUMP_NAME))
        copy = start(game, env)
        d = wait_for_page(game, None, lambda d: any(e["kind"] == "field" for e in d["entries"]), 40)
        if check(d is not None, "the program starts on the saved paragraph %d" % paragraph):
            check_page(d, "13-answer-field", paragraph, expect_in_view=1)
            # The page's client area alone, and the desktop program's page at the same
            # size, for the side-by-side picture of the three backends
            # (scripts/side-by-side.sh).
            (ox, oy), (w, h) = d["screen"], d["client"]
            run("convert", os.path.join(ARTEFACTS, "13-answer-field.png"), "-crop",
                "%dx%d+%d+%d" % (w, h, ox, oy), "+repage",
                os.path.join(ARTEFACTS, "page-%d-win32.png" % paragraph))
            run(RENDER, str(paragraph), os.path.join(ARTEFACTS, "page-%d-sdl.png" % paragraph),
                "--client", "%dx%d" % (w, h))
            # The inventory with the two items: their buttons drawn on its first paint.
            click_icon(d, 501)
            inv = wait_for_page(game, d["text"])
            if check(inv is not None, "the Info icon shows the inventory with two items"):
                check_page(inv, "14-inventory-items", ("inventory", "--hold", 0, "--hold", 1),
                           expect_in_view=2)
        exit_by_menu(copy)

    second_copy(game, env)
    run("wineserver", "-k", env=env)
    shutil.rmtree(work, ignore_errors=True)


try:
    main()
finally:
    print(wine_test.summary())
sys.exit(1 if wine_test.failed else 0)
