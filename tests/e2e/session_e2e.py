#!/usr/bin/env python3
"""End-to-end tests of how a desktop session ends, and of copies started together: the
real program on an X server of its own (Xvfb, with openbox), so that the cases run in
parallel and one of them may take its server away.

    session_e2e.py CASE PROGRAM BOOK_SOURCE ARTEFACT_DIR

Cases, each ending a session after a page was turned and checking the paragraph saved
in the 72-byte record:
    exit        the menu's Exit
    close       the window's close (the window manager's Alt+F4)
    sigterm     SIGTERM
    sigint      SIGINT
    sighup      SIGHUP (the terminal closed)
    xgone       the X server killed under the program
    windowkill  the program's connection to the display killed (xdotool windowkill)
and:
    nodisplay   no X server to show the window on: the reader says so and ends
    crowd       20 copies started at once in one folder: one process, one window, no box
    fulldisk    the state cannot be written (a 64 KiB tmpfs filled up): with no display
                left the reason goes to standard error; with one, into a message box
"""

import contextlib
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from reader_e2e import (SKIP, STATE_FILE, Failure, Reader, check, le16, le32,  # noqa: E402
                        message_box, read_state, record, run_case, window_state)
from xharness import XServer, patience, wait_until  # noqa: E402

LOST = "The place in the book could not be kept: No space left on device."


def windows(title):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                           "^%s$" % re.escape(title)], capture_output=True,
                          text=True).stdout.split()


# ---- A session with a page turned -------------------------------------------------------------

def one_way_page(book):
    """A story page whose every hotword leads to one page: (page, target)."""
    for p in sorted(book.paragraphs):
        text = book.paragraphs[p]
        targets = {int(t) + 1 for t in re.findall(r'<M "[^"]*" (\d+)>', text)}
        if p >= 8 and len(targets) == 1 and not re.search(r"<[NQRrsSLdOoEu][\s>]", text):
            return p, targets.pop()
    return None, None


def turned_page(program, book, folder, artefacts):
    """Starts the reader on a story page and turns to the next: (reader, the page)."""
    page, target = one_way_page(book)
    check(page is not None, "the book has no page with a single way on")
    with open(os.path.join(folder, STATE_FILE), "wb") as f:
        f.write(bytes(record(page, sound=0)))
    r = Reader(program, folder, artefacts, book).start()
    s = r.wait_for("page-%d" % page, lambda s: s.heading_band(),
                   "paragraph %d is not drawn" % page)
    words = s.hotwords()
    if not words:
        r.keys("End")
        s = r.wait_for("page-%d-end" % page, lambda s: True, "End did not scroll the page")
        words = s.hotwords()
    check(words, "no hotword on paragraph %d" % page)
    r.click_box(words[0])
    r.wait_for("page-%d" % target, lambda s: s.heading_band(),
               "the hotword did not lead to paragraph %d" % target)
    return r, target


def check_saved(folder, target, how):
    state = read_state(folder)
    check(len(state) == 72, "%s: the saved state is %d bytes" % (how, len(state)))
    check(le32(state, 28) == 84, "%s: no marker in %s" % (how, state.hex()))
    check(le16(state, 0) == target,
          "%s: saved paragraph %d, not the page reached, %d" % (how, le16(state, 0), target))


def ending(how):
    def run(program, book, folder, artefacts):
        with XServer(manager=True) as display:
            r = None
            try:
                r, target = turned_page(program, book, folder, artefacts)
                started = time.time()
                if how == "exit":
                    r.keys("alt+m")
                    r.keys("e")
                elif how == "close":
                    r.keys("alt+F4")
                elif how in ("sigterm", "sigint", "sighup"):
                    r.process.send_signal(getattr(signal, how.upper()))
                elif how == "xgone":
                    display.kill()
                elif how == "windowkill":
                    subprocess.run(["xdotool", "windowkill", r.wid], check=True)
                code = r.wait_exit(5.0)
                check(code is not None, "%s: the reader did not end within %.0f s"
                      % (how, patience(5.0)))
                check(code == 0, "%s: the reader ended with %s\n%s" % (how, code, r.said()))
                check(time.time() - started < 3.0, "%s: the reader took %.1f s to end"
                      % (how, time.time() - started))
                check_saved(folder, target, how)
            finally:
                if r is not None:
                    r.stop()
    return run


# ---- No display at all --------------------------------------------------------------------------

def nodisplay(program, book, folder, artefacts):
    # A display nobody serves (SDL would fall back on a driver that shows nothing): the
    # reader must not run on unseen, holding its file.
    env = dict(os.environ, DISPLAY=":59999", SDL_RENDER_DRIVER="software",
               SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    try:
        result = subprocess.run([program], cwd=folder, env=env, capture_output=True, text=True,
                                timeout=patience(5))
    except subprocess.TimeoutExpired:
        raise Failure("with no display the reader did not end within %.0f s" % patience(5))
    check(result.returncode == 1, "with no display the reader ended with %s" % result.returncode)
    check("cannot open the display" in result.stderr, "no word of the display: %r"
          % result.stderr)
    check(not os.path.exists(os.path.join(folder, STATE_FILE)), "a saved-state file was made")


# ---- Copies started together -------------------------------------------------------------------

def crowd(program, book, folder, artefacts):
    copies = []
    with XServer(manager=True):
        try:
            crowd_of_copies(program, book, folder, artefacts, copies)
        finally:
            for p in copies:
                if p.poll() is None:
                    p.kill()
                    p.wait()


def crowd_of_copies(program, book, folder, artefacts, copies):
    env = dict(os.environ, SDL_RENDER_DRIVER="software", SDL_AUDIODRIVER="dummy")
    logs = []
    for i in range(20):
        log = open(os.path.join(artefacts, "copy-%02d.log" % i), "w+")
        logs.append(log)
        copies.append(subprocess.Popen([program], cwd=folder, env=env, stdout=log,
                                       stderr=subprocess.STDOUT))
    # Every copy that lost the race asks the winner to come forward and ends.
    try:
        wait_until(lambda: sum(p.poll() is None for p in copies) <= 1, 15,
                   "the copies did not settle")
    except Failure:
        pass  # counted below
    running = [p for p in copies if p.poll() is None]
    subprocess.run(["import", "-window", "root", os.path.join(artefacts, "crowd.png")])
    boxes = message_box("Error", 0.5)
    check(boxes is None, "a message box came up")
    check(len(running) == 1, "%d copies are still running" % len(running))
    codes = sorted(p.returncode for p in copies if p.poll() is not None)
    check(codes == [1] * 19, "the copies that lost ended with %s" % codes)
    for log in logs:
        log.seek(0)
        text = log.read()
        check("I cannot the book?" not in text, "a copy found nobody to raise: %s" % text)
    try:
        found = wait_until(lambda: (lambda w: w if len(w) == 1 else None)(windows(book.title)),
                           5, "")
    except Failure:
        found = windows(book.title)
    check(len(found) == 1, "%d reader windows" % len(found))
    check("ABOVE" not in window_state(found[0]), "the window was left above the others")
    running[0].send_signal(signal.SIGTERM)
    check(running[0].wait(timeout=patience(5)) == 0, "the survivor did not end cleanly")
    state = read_state(folder)
    # A first run: paragraph 2 and sound on (a copy that read the new file before its
    # maker had it would have started as from an empty file, with sound off).
    check(len(state) == 72 and le32(state, 28) == 84 and le16(state, 0) == 2
          and state[2] == 1, "the survivor saved %s" % state.hex())


# ---- A disk without room ------------------------------------------------------------------------

def mount_tmpfs(where):
    """A 64 KiB tmpfs at `where`; None on success, else why it cannot be had."""
    if os.geteuid() != 0:
        return "mounting a tmpfs needs root"
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0777", "tmpfs", where],
                            capture_output=True, text=True)
    if result.returncode != 0:
        return "cannot mount a tmpfs here: %s" % result.stderr.strip()
    return None


def fill(folder):
    """Fills the file system of `folder` to the last byte."""
    with open(os.path.join(folder, "filler"), "wb", buffering=0) as f:
        try:
            while True:
                f.write(b"\0" * 4096)
        except OSError:
            pass
        try:
            while True:
                f.write(b"\0")
        except OSError:
            pass


def no_room(program, book, artefacts, small, how, display):
    """One run whose record finds the disk full: its X server taken away, or a box."""
    place = os.path.join(small, how)
    os.mkdir(place)
    r = None
    try:
        # A first run: the file is made at the start, empty; its record cannot be
        # written at the end.
        r = Reader(program, place, artefacts, book, "reader-" + how).start()
        fill(small)
        if how == "xgone":
            display.kill()
            code = r.wait_exit(5.0)
            check(code == 1, "with no room and no display the reader ended with %s" % code)
            check(LOST in r.said(), "standard error does not say why the place was "
                  "lost: %r" % r.said())
        else:
            r.process.send_signal(signal.SIGTERM)
            box = message_box("Error", 5.0)
            check(box is not None, "no message box said that the place was lost")
            subprocess.run(["import", "-window", "root", os.path.join(artefacts, "no-room.png")])
            check(r.process.poll() is None, "the reader did not wait for the box")
            subprocess.run(["xdotool", "windowactivate", "--sync", box, "key", "Return"],
                           capture_output=True)
            code = r.wait_exit(5.0)
            check(code == 1, "with no room the reader ended with %s" % code)
        check(os.path.getsize(os.path.join(place, STATE_FILE)) == 0,
              "something was written to the full disk")
    finally:
        if r is not None:
            r.stop()
        if os.path.exists(os.path.join(small, "filler")):
            os.remove(os.path.join(small, "filler"))


def fulldisk(program, book, folder, artefacts):
    small = os.path.join(folder, "small")
    os.mkdir(small)
    why = mount_tmpfs(small)
    if why is not None:
        print("SKIP: " + why)
        return SKIP
    try:
        for how in ("xgone", "box"):
            with XServer(manager=True) as display:
                no_room(program, book, artefacts, small, how, display)
    finally:
        subprocess.run(["umount", small])
    return None


CASES = {name: ending(name) for name in
         ("exit", "close", "sigterm", "sigint", "sighup", "xgone", "windowkill")}
CASES["nodisplay"] = nodisplay
CASES["crowd"] = crowd
CASES["fulldisk"] = fulldisk


def main():
    # Each case starts the X servers it needs (or none): some take theirs away.
    return run_case(CASES, __doc__,
                    ("Xvfb", "openbox", "xdotool", "xprop", "import", "convert", "xwininfo"),
                    label="session", around=contextlib.nullcontext)

if __name__ == "__main__":
    sys.exit(main())
