#!/usr/bin/env python3
"""End-to-end tests of the desktop reader: the real program under Xvfb, driven with
xdotool as a reader would drive it, watched through screenshots whose pixels are read.

Each run has an X server of its own (xharness.XServer):
    reader_e2e.py SCENARIO PROGRAM BOOK_SOURCE ARTEFACT_DIR

Scenarios:
    opening    the opening sequence, a long page scrolled, a hotword chosen, Exit
    answer     an answer typed into a field and entered, Exit
    inventory  the inventory and an item's page, the sound screen, "Start at the
               Beginning" confirmed, Exit; the saved-state file checked byte by byte
    second     a second copy while one runs brings it to the front, not above the
               others; SIGTERM saves
Every screenshot is kept in ARTEFACT_DIR/SCENARIO/.
"""

import contextlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xharness import (POLL, Failure, XServer, check, end_on_signals,  # noqa: E402
                      patience, wait_until)

SKIP = 77
STATE_FILE = "Tavrel3Quillmoor.dat"
MENU_BAR = 20      # the backend's menu bar, above the client area
SCROLL_BAR = 17    # the scroll bar, right of it
ICON_BAR = 25      # the core's icon bar, at the bottom of the client area
FACE = (192, 192, 192)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


# ---- The book ------------------------------------------------------------------------------

class Book:
    """What the tests need to know of the book, read from its source."""

    def __init__(self, path):
        self.title = ""
        self.items = []
        self.paragraphs = {}
        current = None
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.startswith("#"):
                    continue
                if line.startswith("@title "):
                    self.title = line[len("@title "):].strip()
                elif line.startswith("@item "):
                    m = re.match(r'@item (\d+) "([^"]*)"', line)
                    if m:
                        self.items.append(m.group(2))
                elif line.startswith("@paragraph "):
                    current = int(line.split()[1])
                    self.paragraphs[current] = ""
                elif line.startswith("@"):
                    current = None
                elif current is not None:
                    self.paragraphs[current] += line

    def first_hotword_target(self, p):
        """The paragraph that the first <M "label" t> of paragraph p leads to."""
        m = re.search(r'<M "[^"]*" (\d+)>', self.paragraphs.get(p, ""))
        return int(m.group(1)) + 1 if m else None

    def answer_field(self):
        """(paragraph, an answer, the paragraph it leads to) of the first answer field."""
        for p in sorted(self.paragraphs):
            m = re.search(r"<S \(([^)]*)\) (\d+)", self.paragraphs[p])
            if m:
                return p, m.group(1), int(m.group(2)) + 1
        return None

    def plain_story_page(self):
        """A story page that changes nothing: no items, conditions, chances or fields."""
        for p in sorted(self.paragraphs):
            text = self.paragraphs[p]
            if p < 8 or not re.search(r'<M "', text):
                continue
            if re.search(r"<[NQRrsSLdOoEu]\b", text) or re.search(r"<[NQRrsSLdOoEu] ", text):
                continue
            return p
        return None


# ---- The screen ----------------------------------------------------------------------------

class Shot:
    """A screenshot of the root window, and the reader window's client area in it."""

    def __init__(self, path, window):
        self.path = path
        raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                             capture_output=True).stdout
        size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                              capture_output=True, text=True).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.raw = raw
        x, y, w, h = window
        self.cx, self.cy = x, y + MENU_BAR
        self.cw, self.ch = w - SCROLL_BAR, h - MENU_BAR

    def at(self, x, y):
        """The pixel at client (x, y)."""
        i = ((self.cy + y) * self.width + self.cx + x) * 3
        return tuple(self.raw[i:i + 3])

    def dark_fraction(self, top, bottom, left=4, right=None):
        right = self.cw - 4 if right is None else right
        dark = total = 0
        for y in range(top, bottom):
            for x in range(left, right, 2):
                p = self.at(x, y)
                total += 1
                dark += 1 if sum(p) < 150 else 0
        return dark / max(total, 1)

    def colourful_fraction(self, top, bottom, left, right):
        """Pixels that are neither white, grey nor black: a picture."""
        n = total = 0
        for y in range(top, bottom, 2):
            for x in range(left, right, 2):
                r, g, b = self.at(x, y)
                total += 1
                n += 1 if max(r, g, b) - min(r, g, b) > 24 else 0
        return n / max(total, 1)

    def heading_band(self):
        """The page's heading as a dark band across its top."""
        return self.dark_fraction(3, 12) > 0.6

    def icon_bar(self):
        """Six raised buttons along the bottom: a black outline and the grey face."""
        top = self.ch - ICON_BAR
        outline = sum(1 for x in range(0, self.cw, 3) if self.at(x, top) == BLACK)
        face = sum(1 for x in range(0, self.cw, 3) if self.at(x, top + 12) == FACE)
        return outline > self.cw // 3 * 0.8 and face > self.cw // 3 * 0.3

    def boxes(self, inside, inner=None):
        """Rectangles with a one-pixel black outline whose pixel just inside the top left
        corner is `inside` (and two pixels further in, `inner`), in the page above the
        icon bar: (left, top, right, bottom) in client coordinates."""
        found = []
        limit = self.ch - ICON_BAR
        for y in range(0, limit - 4):
            x = 0
            while x < self.cw - 20:
                if self.at(x, y) != BLACK or (x > 0 and self.at(x - 1, y) == BLACK):
                    x += 1
                    continue
                end = x
                while end + 1 < self.cw and self.at(end + 1, y) == BLACK:
                    end += 1
                if (end - x >= 14 and self.at(x + 1, y + 1) == inside
                        and (inner is None or self.at(x + 3, y + 3) == inner)):
                    # Down the left edge to the bottom edge (boxes may touch below).
                    bottom = y + 1
                    while (bottom + 1 < limit and self.at(x, bottom + 1) == BLACK
                           and self.at(x + 1, bottom) != BLACK):
                        bottom += 1
                    if bottom - y >= 10 and self.at(x + 1, bottom) == BLACK:
                        found.append((x, y, end, bottom))
                x = end + 1
        return found

    def hotwords(self):
        return self.boxes(FACE)

    def push_buttons(self):
        return self.boxes(WHITE, FACE)

    def edit_fields(self):
        return self.boxes(WHITE, WHITE)

    def check_boxes(self):
        """The sunken wells of check boxes: (left, top, ticked)."""
        grey, dark = (128, 128, 128), (64, 64, 64)
        wells = []
        for y in range(0, self.ch - ICON_BAR - 13):
            for x in range(0, self.cw - 13):
                if (self.at(x, y) == grey and self.at(x + 11, y) == grey
                        and self.at(x + 1, y + 1) == dark and self.at(x + 10, y + 1) == dark
                        and self.at(x, y + 11) == grey and self.at(x + 6, y + 12) == WHITE):
                    inkless = all(self.at(x + i, y + j) in (WHITE, FACE)
                                  for i in range(2, 11) for j in range(2, 11))
                    wells.append((x, y, not inkless))
        return wells


def window_names():
    """The named windows on the display and their map states, for a failure's message."""
    out = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True)
    found = []
    for wid, name in re.findall(r'(0x[0-9a-f]+) "([^"]*)"', out.stdout):
        info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
        state = re.search(r"Map State: (\w+)", info)
        found.append("%s %s" % (name, state.group(1) if state else "?"))
    return found or out.stderr.strip()


def managed():
    """True when a window manager runs on the display."""
    return "window id" in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                         capture_output=True, text=True).stdout


class Reader:
    """One run of the program in a folder."""

    def __init__(self, program, folder, artefacts, book, name="reader"):
        self.program = program
        self.folder = folder
        self.artefacts = artefacts
        self.book = book
        self.name = name
        self.process = None
        self.window = None
        self.wid = None
        self.shots = 0
        self.last = None  # the last screenshot

    def start(self):
        # The reader's settings (the zoom) live in the test's folder, never the user's.
        env = dict(os.environ, SDL_RENDER_DRIVER="software", SDL_AUDIODRIVER="dummy",
                   XDG_CONFIG_HOME=os.path.join(self.folder, "config"))
        self.log = open(os.path.join(self.artefacts, self.name + ".log"), "w")
        self.process = subprocess.Popen([self.program], cwd=self.folder, env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        try:
            self.wid = self.find_window()
        except Failure as e:
            raise Failure("%s; the windows there: %s; the reader said: %r"
                          % (e, window_names(), self.said()[-600:]))
        check(self.wid is not None, "the reader ended with %s before its window appeared: %r"
              % (self.process.poll(), self.said()[-600:]))
        if managed():
            # The window manager frames the window once it has taken it: from then on the
            # window stays where it is.
            wait_until(lambda: "=" in subprocess.run(
                ["xprop", "-id", self.wid, "_NET_FRAME_EXTENTS"], capture_output=True,
                text=True).stdout, 10, "the window manager did not frame the reader's window")
        self.window = self.geometry()
        return self

    def said(self):
        """What the program has written to standard output and error so far."""
        self.log.flush()
        with open(self.log.name, errors="replace") as f:
            return f.read()

    def find_window(self, seconds=10.0):
        """The window's id once it is shown; None if the program ends first."""
        def shown():
            if self.process.poll() is not None:
                return "ended"
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                  "^" + re.escape(self.book.title) + "$"],
                                 capture_output=True, text=True).stdout.split()
            return out[0] if out else None
        found = wait_until(shown, seconds, "the reader's window did not appear (%s)"
                           % os.environ.get("DISPLAY"))
        return None if found == "ended" else found

    def geometry(self):
        """The window's inside on the screen: x, y, width, height."""
        out = subprocess.run(["xwininfo", "-id", self.wid], capture_output=True, text=True,
                             check=True).stdout
        v = {}
        for key, name in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                          ("w", "Width"), ("h", "Height")):
            m = re.search(r"^\s*%s:\s*(-?\d+)" % name, out, re.M)
            v[key] = int(m.group(1))
        return v["x"], v["y"], v["w"], v["h"]

    def shot(self, label):
        """A screenshot now, kept in the artefacts."""
        self.shots += 1
        path = os.path.join(self.artefacts, "%02d-%s.png" % (self.shots, label))
        subprocess.run(["import", "-window", "root", path], check=True)
        self.last = Shot(path, self.window)
        return self.last

    def wait_for(self, label, condition, message, seconds=10.0, change=True):
        """Screenshots until the screen has settled on a picture that meets the condition,
        and returns that one (the others are not kept). Settled: like one of the three
        screenshots before it (a blinking caret alternates between two pictures). With
        `change`, a picture like the last screenshot before the wait does not count: what
        was done since has to have been drawn. Fails with `message` (a text, or a function
        of the last screenshot) after the deadline."""
        before = self.last.raw if change and self.last is not None else None
        end = time.monotonic() + patience(seconds)
        recent = []
        while True:
            late = time.monotonic() >= end
            s = self.shot(label)
            settled = any(s.raw == earlier.raw for earlier in recent)
            if s.raw != before and settled and condition(s):
                for earlier in recent:
                    os.remove(earlier.path)
                return s
            if late:
                text = message(s) if callable(message) else message
                if s.raw == before:
                    text += " (the screen did not change)"
                raise Failure(text)
            recent.append(s)
            if len(recent) > 3:
                os.remove(recent.pop(0).path)
            time.sleep(POLL)

    def click_client(self, x, y, button=1):
        wx, wy = self.window[0], self.window[1] + MENU_BAR
        subprocess.run(["xdotool", "mousemove", str(wx + x), str(wy + y), "click", str(button)],
                       check=True)

    def click_box(self, box):
        self.click_client((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)

    def click_icon(self, position):
        """The icon bar's buttons: 0 ?, 1 Rstrt, 2 Info, 3 Rtrn, 4 Prev, 5 Next."""
        cw = self.window[2] - SCROLL_BAR
        ch = self.window[3] - MENU_BAR
        w = cw // 6
        self.click_client(position * w + w // 2, ch - ICON_BAR // 2)

    def keys(self, *keys):
        subprocess.run(["xdotool", "windowfocus", "--sync", self.wid], check=True)
        for k in keys:
            # The server queues the keys in order; the program reads them in turn.
            subprocess.run(["xdotool", "key", "--delay", "60", k], check=True)

    def type(self, text):
        subprocess.run(["xdotool", "windowfocus", "--sync", self.wid], check=True)
        subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)

    def wait_exit(self, seconds=5.0):
        """The exit status once the program has ended; None if it runs on past the
        deadline."""
        try:
            return self.process.wait(timeout=patience(seconds))
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if getattr(self, "log", None):
            self.log.close()


def message_box_now(title):
    """The window id of a message box with this title if one is up, else None."""
    out = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if '"%s"' % title in line:
            return line.split()[0]
    return None


def message_box(title, seconds=5.0):
    """The window id of a message box with this title, once it is up; None if none came
    up before the deadline."""
    try:
        return wait_until(lambda: message_box_now(title), seconds, "")
    except Failure:
        return None


def viewable(wid):
    """True when the window is mapped and all its ancestors too: on the screen."""
    out = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True).stdout
    return "Map State: IsViewable" in out


def le16(b, at):
    return b[at] | b[at + 1] << 8


def le32(b, at):
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24


def record(paragraph, sound=1, fill=0):
    """A saved-state record; reserved bytes hold `fill` plus their offset when fill is set."""
    b = bytearray((fill + i) & 0xFF if fill else 0 for i in range(72))
    b[0], b[1] = paragraph & 0xFF, paragraph >> 8
    b[2] = sound
    b[28:32] = (84).to_bytes(4, "little")
    for slot in (32, 48):
        b[slot + 4] = 0
        b[slot + 5] = 0
    b[64:69] = bytes(5)
    return b


def read_state(folder):
    with open(os.path.join(folder, STATE_FILE), "rb") as f:
        return f.read()


# ---- Scenarios -----------------------------------------------------------------------------

def opening(program, book, folder, artefacts):
    r = Reader(program, folder, artefacts, book).start()
    try:
        check(r.window[:2] == (20, 0), "the window stands at %s, not at (20, 0)" % (r.window[:2],))
        check(r.window[2:] == (529, 706), "the window is %s, not 529 by 706 for a screen 768 high"
              % (r.window[2:],))
        # The first screen drawn with its icon bar is the presents screen.
        s = r.wait_for("presents", lambda s: s.icon_bar(), "no icon bar on the presents screen")
        check(not s.heading_band(), "the presents screen has no heading")
        check(s.colourful_fraction(20, s.ch // 3, s.cw // 4, 3 * s.cw // 4) > 0.2,
              "no logo picture on the presents screen")
        check(not s.push_buttons(), "a push button on the presents screen")
        # The opening screens step on a two-second timer: the title screen, then the book
        # information with its INSTRUCTIONS button.
        s = r.wait_for("title", lambda s: True, "the presents screen stayed")
        check(s.colourful_fraction(0, s.ch // 3, s.cw // 4, 3 * s.cw // 4) > 0.2,
              "no title picture on the title screen")
        s = r.wait_for("book-information", lambda s: s.push_buttons(),
                       "the book information screen did not follow the title screen")
        check(len(s.push_buttons()) == 1, "the book information screen has one push button, "
              "INSTRUCTIONS; found %d" % len(s.push_buttons()))
        r.click_icon(5)  # Next: the story begins
        s = r.wait_for("beginning", lambda s: s.heading_band(),
                       "no dark heading band at the top of paragraph 2")
        check(s.icon_bar(), "no icon bar on paragraph 2")
        visible = s.hotwords()
        # The first page shows its choice above the fold.
        check(len(visible) >= 1, "no hotword button on paragraph 2 above the fold")
        r.click_box(visible[0])
        r.wait_for("chosen", lambda s: s.heading_band(),
                   "the chosen page has no heading band at its top")
        # A long page scrolls: the credits (Alt+M, then C) run on below the fold.
        r.keys("alt+m", "c")
        s = r.wait_for("credits", lambda s: s.heading_band(), "no heading band on the credits page")
        r.click_client(s.cw // 2, s.ch // 2, 5)  # the mouse wheel, one notch down
        r.wait_for("wheel", lambda s: not s.heading_band(), "the wheel did not scroll the page")
        r.keys("End")
        s3 = r.wait_for("scrolled-to-end", lambda s: True, "End did not scroll the credits")
        words = s3.hotwords()
        check(len(words) >= 1, "no hotword button on the credits scrolled to their end")
        r.keys("Home")
        s5 = r.wait_for("back-at-top", lambda s: s.heading_band(),
                        "Home did not bring the heading back")
        r.keys("alt+m")
        r.wait_for("menu", lambda s: s.at(30, 20) != s5.at(30, 20) or s.at(30, 60) != s5.at(30, 60),
                   "Alt+M did not open the menu")
        r.keys("e")
        code = r.wait_exit()
        check(code == 0, "Exit from the menu ended with %s" % code)
        state = read_state(folder)
        check(len(state) == 72, "the saved state is %d bytes" % len(state))
        target = book.first_hotword_target(2)
        check(le16(state, 0) == target, "saved paragraph %d, expected %d" % (le16(state, 0), target))
        check(state[2] == 1, "sound is saved as %d in a first run" % state[2])
        check(le32(state, 28) == 84, "no marker")
        check(state[68] == 0, "the restart point is recorded at the crossroads only, not on paragraph 2")
    finally:
        r.stop()


def on_answer_page(program, book, folder, artefacts, name="reader"):
    """The reader started on the book's first answer field's page: (reader, page, an
    answer, the page it leads to); None when the book has no answer field."""
    field = book.answer_field()
    if field is None:
        print("SKIP: the book has no answer field")
        return None
    page, text, target = field
    with open(os.path.join(folder, STATE_FILE), "wb") as f:
        f.write(record(page))
    return (Reader(program, folder, artefacts, book, name).start(),) + field


def the_answer_field(r, page):
    """The one answer field of the answer page on show (scrolled to its end if the field
    is below the fold): the screen and the field's box."""
    s = r.wait_for("answer-page", lambda s: s.heading_band(),
                   "no heading band on paragraph %d" % page)
    fields = s.edit_fields()
    if not fields:
        r.keys("End")
        s = r.wait_for("answer-page-end", lambda s: True, "End did not scroll the page")
        fields = s.edit_fields()
    check(len(fields) == 1, "paragraph %d shows %d answer fields" % (page, len(fields)))
    return s, fields[0]


def answer(program, book, folder, artefacts):
    started = on_answer_page(program, book, folder, artefacts)
    if started is None:
        return SKIP
    r, page, text, target = started
    try:
        s, (left, top, right, bottom) = the_answer_field(r, page)
        check(bottom - top >= 18, "the answer field is %d pixels high" % (bottom - top))
        # The field has the keyboard: the reader types at once.
        r.type("zz")
        r.keys("BackSpace", "BackSpace")
        r.type(text.upper())
        r.wait_for("answer-typed",
                   lambda s: s.dark_fraction(top + 2, bottom - 1, left + 2, right - 1) > 0.02,
                   "the typed answer does not show in the field")
        r.keys("Return")
        s = r.wait_for("answer-entered", lambda s: not s.edit_fields(),
                       "the answer field is still there")
        check(s.heading_band(), "no heading band after the answer")
        r.keys("alt+m", "e")
        code = r.wait_exit()
        check(code == 0, "Exit ended with %s" % code)
        state = read_state(folder)
        check(le16(state, 0) == target,
              "the answer %r led to paragraph %d, not %d" % (text, le16(state, 0), target))
    finally:
        r.stop()


def inventory(program, book, folder, artefacts):
    page = book.plain_story_page()
    if page is None or len(book.items) < 2:
        print("SKIP: the book has no plain story page or fewer than two items")
        return SKIP
    seeded = record(page, fill=0xA0)
    seeded[36], seeded[37] = 1, 1      # item 0 held, in state 1
    seeded[52], seeded[53] = 2, 1      # item 1 held, in state 2
    seeded[64:69] = bytes([1, 1, 1, 2, 1])  # the restart point, saved with both held
    trailing = b"TRAILING-BYTES"
    with open(os.path.join(folder, STATE_FILE), "wb") as f:
        f.write(bytes(seeded) + trailing)
    r = Reader(program, folder, artefacts, book).start()
    try:
        r.wait_for("story-page", lambda s: s.heading_band(),
                   "no heading band on paragraph %d" % page)
        r.click_icon(2)  # Info: the inventory
        s = r.wait_for("inventory", lambda s: not s.heading_band(),
                       "the inventory has no heading")
        items = s.hotwords()
        check(len(items) == 2, "the inventory shows %d item buttons, not 2" % len(items))
        r.click_box(items[0])
        r.wait_for("item-page", lambda s: s.heading_band(), "the item's page has no heading band")
        r.click_icon(3)  # Rtrn: back to the story page
        r.wait_for("returned", lambda s: s.heading_band(),
                   "Rtrn did not come back to the story page")

        r.keys("alt+m", "s")  # the sound screen
        s = r.wait_for("sounds", lambda s: s.check_boxes(), "the sound screen shows no check box")
        wells = s.check_boxes()
        # Sound, and "Read to me" below it (off)
        check(len(wells) == 2, "the sound screen shows %d check boxes, not 2" % len(wells))
        wells.sort(key=lambda w: w[1])
        check(wells[0][2], "Sound is not ticked though it is on")
        check(not wells[1][2], "Read to me is ticked though it is off")
        r.click_client(wells[0][0] + 6, wells[0][1] + 6)

        def unticked(s):
            wells = sorted(s.check_boxes(), key=lambda w: w[1])
            return len(wells) == 2 and not wells[0][2]
        s = r.wait_for("sound-unticked", unticked, "a click did not untick Sound")
        buttons = s.push_buttons()
        check(len(buttons) == 1, "the sound screen shows %d push buttons, not Ok" % len(buttons))
        r.click_box(buttons[0])
        r.wait_for("after-ok", lambda s: s.heading_band(), "Ok did not return to the story page")

        r.keys("alt+m", "b")  # Start at the Beginning
        box = message_box("Beginning of Book")
        check(box is not None, "no confirmation box")
        r.shot("confirm")
        subprocess.run(["xdotool", "windowfocus", "--sync", box], check=False)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        wait_until(lambda: message_box_now("Beginning of Book") is None, 5,
                   "the confirmation box stayed")
        r.wait_for("beginning-again", lambda s: s.heading_band(),
                   "paragraph 2 has no heading band")

        r.keys("alt+m", "e")
        code = r.wait_exit()
        check(code == 0, "Exit ended with %s" % code)
        state = read_state(folder)
        check(len(state) == 72 + len(trailing), "the file is %d bytes, not %d: it was cut"
              % (len(state), 72 + len(trailing)))
        check(state[72:] == trailing, "the bytes after the record changed")
        expected = bytearray(seeded)
        expected[0:2] = (2).to_bytes(2, "little")  # back at the beginning
        expected[2] = 0                            # sound off, from the sound screen
        expected[36:38] = bytes(2)                 # the items reset and not held
        expected[52:54] = bytes(2)
        expected[68] = 0  # no longer recorded; its snapshot stays (paragraph 2 records none)
        for i in range(72):
            check(state[i] == expected[i], "byte %d is %d, expected %d" % (i, state[i], expected[i]))
    finally:
        r.stop()


def active_window():
    return subprocess.run(["xdotool", "getactivewindow"], capture_output=True,
                          text=True).stdout.strip()


def window_state(wid):
    return subprocess.run(["xprop", "-id", wid, "_NET_WM_STATE"], capture_output=True,
                          text=True).stdout


def second(program, book, folder, artefacts):
    # A window manager, where there is one, shows that the first copy stays on top: then
    # the case has an X server of its own with openbox on it.
    managed = shutil.which("openbox") is not None
    with XServer(manager=True) if managed else contextlib.nullcontext():
        second_copy(program, book, folder, artefacts, managed)


def second_copy(program, book, folder, artefacts, managed):
    cover = None
    first = Reader(program, folder, artefacts, book, "first").start()
    try:
        if managed:
            check("ABOVE" not in window_state(first.wid), "the window starts above the others")
        first.wait_for("first-copy", lambda s: s.icon_bar(), "the first copy's window is not drawn")
        if managed:
            # Another window over it, with the focus: the second copy brings the reader back.
            cover = subprocess.Popen(["xmessage", "-geometry", "500x500+0+0", "cover"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_until(lambda: active_window() not in ("", first.wid), 5,
                       "the cover did not take the focus")
            first.shot("covered")
        env = dict(os.environ, SDL_RENDER_DRIVER="software", SDL_AUDIODRIVER="dummy")
        started = time.time()
        code = subprocess.run([program], cwd=folder, env=env, timeout=patience(15),
                              capture_output=True).returncode
        check(code == 1, "the second copy ended with %s, not 1" % code)
        check(time.time() - started < 5, "the second copy took too long")
        check(first.process.poll() is None, "the first copy did not keep running")
        windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                  "^" + re.escape(book.title) + "$"],
                                 capture_output=True, text=True).stdout.split()
        check(windows == [first.wid], "windows after the second copy: %s" % windows)
        first.wait_for("first-copy-raised", lambda s: s.icon_bar(),
                       "the first copy's window is not drawn", change=False)
        if managed:
            wait_until(lambda: active_window() == first.wid, 3,
                       "the first copy's window did not get the focus")
            check("_NET_WM_STATE_ABOVE" not in window_state(first.wid),
                  "the first copy's window was left above the others")
            cover.terminate()
            cover.wait()
        # SIGTERM ends it the normal way: the state is saved.
        first.process.send_signal(signal.SIGTERM)
        code = first.wait_exit()
        check(code == 0, "SIGTERM ended the reader with %s" % code)
        state = read_state(folder)
        check(len(state) == 72 and le32(state, 28) == 84 and le16(state, 0) == 2,
              "the state after SIGTERM: %s" % state.hex())
    finally:
        first.stop()
        if cover is not None and cover.poll() is None:
            cover.terminate()
            cover.wait()


SCENARIOS = {"opening": opening, "answer": answer, "inventory": inventory, "second": second}


def run_case(cases, doc, tools, label="", around=None):
    """The command line of an end-to-end script: CASE PROGRAM BOOK ARTEFACTS. Skips when a
    tool is missing, runs the case in a folder of its own inside `around()`, a context
    manager (by default an X server of the case's own, 1024 by 768, which DISPLAY names;
    a script whose cases start their own passes contextlib.nullcontext), and returns the
    exit status ctest reads."""
    if len(sys.argv) != 5 or sys.argv[1] not in cases:
        print(doc)
        return 2
    name, program, source, artefacts = sys.argv[1:]
    if around is None:
        around = XServer
    end_on_signals()
    for tool in tuple(tools) + ("Xvfb", "xdpyinfo"):
        if shutil.which(tool) is None:
            print("SKIP: %s is not installed" % tool)
            return SKIP
    book = Book(source)
    title = (label + " " + name).strip()
    artefacts = os.path.join(artefacts, (label + "-" if label else "") + name)
    shutil.rmtree(artefacts, ignore_errors=True)
    os.makedirs(artefacts)
    folder = tempfile.mkdtemp(prefix="quillmoor-%s-" % (label or "e2e"))
    try:
        with around():
            result = cases[name](os.path.abspath(program), book, folder, artefacts)
    except Failure as e:
        print("FAIL (%s): %s" % (title, e))
        print("screenshots in", artefacts)
        return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if result == SKIP:
        return SKIP
    print("PASS (%s); screenshots in %s" % (title, artefacts))
    return 0


def main():
    return run_case(SCENARIOS, __doc__, ("xdotool", "import", "convert", "xwininfo"))


if __name__ == "__main__":
    sys.exit(main())
