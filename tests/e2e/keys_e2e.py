#!/usr/bin/env python3
"""End-to-end tests of keyboard play and zoom on the desktop reader: the real program
under Xvfb, driven with xdotool from the keyboard only, watched through screenshots.

    keys_e2e.py SCENARIO PROGRAM BOOK_SOURCE ARTEFACT_DIR

Scenarios:
    keys         from the book-information screen three choices on with keys only (Tab,
                 Shift+Tab, Return), the focus ring checked; an answer page: Page Down
                 and Page Up in the answer field scroll the page, the answer typed and
                 entered; Exit from the menu by its keys; the saved place checked
    proportions  one story page at 96, 144 and 192 dpi (Xvfb's -dpi) and at zoom 50%,
                 100% and 200%: its heading, text and picture keep their proportions;
                 Ctrl+Plus and Ctrl+0 change the zoom and the settings file
    settings     settings files that are missing, empty, unreadable, nonsense or out of
                 range start the reader at 100%; the first zoom key writes a sound file
Each scenario has X servers of its own (xharness.XServer), one for each screen it needs.
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from reader_e2e import (BLACK, SKIP, WHITE, Failure, Reader, check,  # noqa: E402
                        le16, on_answer_page, read_state, record, run_case, STATE_FILE)
from xharness import XServer, wait_until  # noqa: E402

SETTINGS = os.path.join("config", "quillmoor", "settings.ini")


def first_choice(book, p):
    """The paragraph that the first hotword of paragraph p leads to (0 if unknown)."""
    m = re.search(r'<([MmgN])\s+(?:%\d+\s+)?"[^"]*"\s+(\d+)>', book.paragraphs.get(p, ""))
    return int(m.group(2)) + 1 if m else 0


def has_ring(shot):
    """Somewhere on the page below its heading: a black edge three pixels thick and at
    least 30 long (the ring and the hotword's own border)."""
    top = 0  # the heading's band: black, but for its white letters
    while top < shot.ch and shot.dark_fraction(top, top + 1) > 0.3:
        top += 1
    for y in range(top + 1, shot.ch - 30):
        run = 0
        for x in range(0, shot.cw):
            if all(shot.at(x, y + k) == BLACK for k in range(3)):
                run += 1
                if run >= 30:
                    return True
            else:
                run = 0
    return False


def write_settings(folder, text):
    path = os.path.join(folder, SETTINGS)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def read_settings(folder):
    with open(os.path.join(folder, SETTINGS)) as f:
        return f.read()


def settings_zoom_soon(folder, seconds=3.0):
    """The zoom in the settings file, once there is one (the key may take a moment); None
    if none came before the deadline."""
    def zoom():
        try:
            return settings_zoom(read_settings(folder))
        except OSError:
            return None
    try:
        return wait_until(zoom, seconds, "")
    except Failure:
        return None


def settings_zoom(text):
    m = re.search(r"^\[reader\]\s*$(?:.|\n)*?^zoom=(\d+)\s*$", text, re.M)
    return int(m.group(1)) if m else None


# ---- Keyboard play -------------------------------------------------------------------------

def keys(program, book, folder, artefacts):
    # A screen 600 high: pages are longer than the window, their hotwords below the view.
    with XServer(800, 600, 96):
        walk_by_keys(program, book, folder, artefacts)
        return answer_by_keys(program, book, folder, artefacts)


def walk_by_keys(program, book, folder, artefacts):
    r = Reader(program, folder, artefacts, book).start()
    walked = [2]
    tabbed = 0
    try:
        r.wait_for("book-information", lambda s: s.push_buttons(),
                   "the book information screen did not come", 8.0)
        # Shift+Tab from nowhere: the last stop, Next; Return presses it.
        r.keys("shift+Tab")

        def next_ringed(s):
            w = s.cw // 6
            return all(s.at(x, s.ch - 25 + 3) == BLACK for x in range(5 * w + 4, s.cw - 4, 7))
        r.wait_for("next-focused", next_ringed, "no focus ring on the Next icon")
        r.keys("Return")
        s = r.wait_for("beginning", lambda s: s.heading_band(),
                       "Return on Next did not open paragraph 2")
        for n in (1, 2, 3):
            # A new page has the focus on its first hotword, or on the icon that turned the
            # page when the hotword lies below the view: from there Tab brings it in.
            tabs = 0
            while not has_ring(s) and tabs < 8:
                r.keys("Tab")
                tabs += 1
                s = r.wait_for("choice-%d-tab-%d" % (n, tabs), lambda s: True,
                               "Tab moved the focus nowhere on page %d" % walked[-1])
            check(has_ring(s), "no focus ring on page %d after %d Tabs" % (walked[-1], tabs))
            tabbed += tabs
            r.keys("Return")
            walked.append(first_choice(book, walked[-1]))
            s = r.wait_for("choice-%d" % n, lambda s: s.heading_band(),
                           "Return on the hotword of page %d opened no page" % walked[-2])
        r.keys("alt+m", "e")
        code = r.wait_exit()
        check(code == 0, "Exit from the menu ended with %s" % code)
        state = read_state(folder)
        check(0 not in walked, "the walk %s leaves the book's plain hotwords" % walked)
        check(le16(state, 0) == walked[-1],
              "three choices by keys led to paragraph %d, not %d (%s)"
              % (le16(state, 0), walked[-1], walked))
        check(tabbed > 0, "no page of the walk needed Tab to bring its hotword in")
    finally:
        r.stop()


def answer_by_keys(program, book, folder, artefacts):
    started = on_answer_page(program, book, folder, artefacts, "answer")
    if started is None:
        return SKIP
    r, page, text, target = started
    try:
        s = r.wait_for("answer-page", lambda s: s.heading_band(),
                       "no heading band on paragraph %d" % page)
        check(s.edit_fields() == [], "the answer field is in view: the page cannot scroll")
        # The field has the keyboard; Page Down scrolls the page, Page Up brings it back.
        r.keys("Next")
        r.wait_for("answer-page-down", lambda s: not s.heading_band(),
                   "Page Down in the answer field did not scroll the page")
        r.keys("Prior")
        r.wait_for("answer-page-up", lambda s: s.heading_band(),
                   "Page Up in the answer field did not scroll back")
        r.type("x")
        r.keys("Home", "Delete")  # Home stays with the field: the x goes again
        r.type(text)
        r.keys("Return")
        r.wait_for("answer-entered", lambda s: s.heading_band(), "no new page after the answer")
        r.keys("alt+m", "e")
        check(r.wait_exit() == 0, "Exit did not end the reader")
        state = read_state(folder)
        check(le16(state, 0) == target, "the typed answer %r led to paragraph %d, not %d"
              % (text, le16(state, 0), target))
    finally:
        r.stop()
    return 0


# ---- High dpi and zoom ---------------------------------------------------------------------

def measure(s):
    """The heading band's height, the first two text lines' pitch and the picture's box
    on a page that starts with a heading, a picture and text below it."""
    heading = 0
    while heading < s.ch and s.dark_fraction(heading, heading + 1) > 0.6:
        heading += 1
    rows = range(heading, s.ch - 40)
    colour = [y for y in rows if s.colourful_fraction(y, y + 1, 4, s.cw - 4) > 0.1]
    check(colour, "no picture under the heading")
    top, bottom = colour[0], colour[-1]
    # Across the picture: from its first to its last pixel that is not the page's white;
    # down it: the rows that are not white there, on from its first coloured row.
    ys = [top + (bottom - top) * k // 8 for k in range(1, 8)]
    xs = [x for x in range(0, s.cw) if any(s.at(x, y) != WHITE for y in ys)]
    width = xs[-1] - xs[0] + 1
    columns = [xs[0] + width * k // 8 for k in range(1, 8)]
    def painted(y):
        return any(s.at(x, y) != WHITE for x in columns)
    while top > heading and painted(top - 1):
        top -= 1
    bottom = top
    while bottom + 1 < s.ch and painted(bottom + 1):
        bottom += 1
    # The text lines under it: runs of rows with ink, a gap of a few rows still one line.
    lines = []
    gap = max(2, heading // 12)
    for y in range(bottom + 1, s.ch - 40):
        if s.dark_fraction(y, y + 1, 4, s.cw - 4) > 0:
            if lines and y - lines[-1][1] <= gap:
                lines[-1][1] = y
            else:
                lines.append([y, y])
    check(len(lines) >= 2, "fewer than two lines of text under the picture")
    return {"heading": heading, "line": lines[1][0] - lines[0][0],
            "ink": lines[0][1] - lines[0][0] + 1, "picture": bottom - top + 1, "width": width}


def zoom_keys(r, run, m):
    """Ctrl+Plus zooms, Ctrl+0 goes back; the settings file follows. `m` is the page's
    measure at 100%."""
    r.keys("ctrl+plus")
    s2 = r.wait_for("zoomed-in", lambda s: True, "Ctrl+Plus changed nothing on the screen")
    check(settings_zoom_soon(run) == 110, "Ctrl+Plus wrote no zoom 110")
    check(measure(s2)["width"] >= 350, "Ctrl+Plus did not zoom the picture")
    r.keys("ctrl+0")
    s3 = r.wait_for("zoomed-back", lambda s: True, "Ctrl+0 changed nothing on the screen")
    try:
        wait_until(lambda: settings_zoom(read_settings(run)) == 100, 3, "")
    except Failure:
        raise Failure("Ctrl+0 wrote no zoom 100")
    check(measure(s3) == m, "Ctrl+0 did not bring back the page as it was")
    # The window can be made larger (as maximising does): the page and the icon bar are
    # laid out for the size it has.
    subprocess.run(["xdotool", "windowsize", r.wid, "800", "740"], check=True)
    try:
        wait_until(lambda: r.geometry()[2:] == (800, 740), 3, "")
    except Failure:
        pass
    r.window = r.geometry()
    check(r.window[2:] == (800, 740), "the window did not grow: %s" % (r.window[2:],))
    r.wait_for("grown", lambda s: s.icon_bar(), "no icon bar along the grown window's bottom")


def proportions(program, book, folder, artefacts):
    # The window is 92% of the screen's height, times the zoom, within the screen: a screen
    # twice as wide as the window at 100% gives zoom 200 the width it asks for.
    cases = [  # screen, dpi, zoom
        ((1024, 768), 96, 100), ((1536, 1152), 144, 100), ((2048, 1536), 192, 100),
        ((1024, 768), 96, 50), ((2200, 768), 96, 200)]
    page = 13
    found = {}
    for (w, h), dpi, zoom in cases:
        with XServer(w, h, dpi):
            run = os.path.join(folder, "%d-%d" % (dpi, zoom))
            os.makedirs(run)
            with open(os.path.join(run, STATE_FILE), "wb") as f:
                f.write(record(page))
            if zoom != 100:
                write_settings(run, "[reader]\nzoom=%d\n" % zoom)
            r = Reader(program, run, artefacts, book, "dpi%d-zoom%d" % (dpi, zoom)).start()
            try:
                s = r.wait_for("dpi%d-zoom%d" % (dpi, zoom), lambda s: s.heading_band(),
                               "paragraph %d is not drawn" % page)
                found[(dpi, zoom)] = m = measure(s)
                scale = dpi * zoom / 9600
                check(abs(m["width"] - 320 * scale) <= 3,
                      "at %d dpi and zoom %d the picture is %d wide, not %d"
                      % (dpi, zoom, m["width"], 320 * scale))
                if (dpi, zoom) == (96, 100):
                    zoom_keys(r, run, m)
            finally:
                r.stop()
    base = found[(96, 100)]
    for key, m in found.items():
        for name in ("heading", "line", "ink", "width"):
            ratio = m[name] / m["picture"]
            expected = base[name] / base["picture"]
            # A pixel or two of rounding and hinting on the smallest sizes.
            allowed = max(0.08, 2.0 / m[name])
            check(abs(ratio / expected - 1) <= allowed,
                  "at %s the %s is %d for a picture %d high (%.3f), at 96 dpi %.3f"
                  % (key, name, m[name], m["picture"], ratio, expected))
    return 0


def settings(program, book, folder, artefacts):
    cases = [("missing", None), ("empty", ""), ("unreadable", "[reader]\nzoom=200\n"),
             ("nonsense", "\x00\x01 zoom = very big\n[[["), ("out-of-range", "[reader]\nzoom=900\n")]
    for name, text in cases:
        run = os.path.join(folder, name)
        os.makedirs(run)
        with open(os.path.join(run, STATE_FILE), "wb") as f:
            f.write(record(13))
        if text is not None:
            write_settings(run, text)
        path = os.path.join(run, SETTINGS)
        if name == "unreadable":
            os.chmod(path, 0)
            if os.access(path, os.R_OK):  # running as root: a folder cannot be read as a file
                os.remove(path)
                os.makedirs(path)
        r = Reader(program, run, artefacts, book, name).start()
        try:
            check(r.window[2:] == (529, 706), "%s: the window is %s, not 529 by 706 at 100%%"
                  % (name, r.window[2:]))
            r.wait_for(name + "-start", lambda s: s.heading_band(),
                       "%s: paragraph 13 is not drawn" % name)
            r.keys("ctrl+minus")
            r.wait_for(name + "-zoomed-out", lambda s: True,
                       "%s: Ctrl+Minus changed nothing on the screen" % name)
            check(settings_zoom_soon(run) == 90,
                  "%s: Ctrl+Minus did not write a sound file with zoom 90" % name)
            r.keys("alt+m", "e")
            check(r.wait_exit() == 0, "%s: Exit did not end the reader" % name)
            check(le16(read_state(run), 0) == 13, "%s: the saved place was lost" % name)
        finally:
            r.stop()
    return 0


SCENARIOS = {"keys": keys, "proportions": proportions, "settings": settings}


def main():
    # The settings scenario on a screen at 96 dpi; the others start their own screens.
    return run_case(SCENARIOS, __doc__, ("xdotool", "import", "convert", "xwininfo", "Xvfb"),
                    around=lambda: XServer(dpi=96))

if __name__ == "__main__":
    sys.exit(main())
