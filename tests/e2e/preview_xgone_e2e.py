#!/usr/bin/env python3
"""quillmoor-preview when its X server goes away: once while only its window is up, once
while its message box about the book's errors is up (the box runs in a process of its
own). Each time the preview ends at once with status 1, says once that the display was
lost, and shows no fault of its own (a crash, a double free).

    preview_xgone_e2e.py QUILLMOOR_PREVIEW BOOK_SOURCE
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from reader_e2e import Failure, check, message_box, viewable  # noqa: E402
from xharness import XServer, end_on_signals, patience, wait_until  # noqa: E402

LOST = "The connection to the display was lost."


def run_case(preview, source, folder, with_box):
    book = os.path.join(folder, "book.book")
    shutil.copy(source, book)
    if with_box:
        # It compiles, but the check finds an error: the book is shown, and a box says so.
        with open(book, "a") as f:
            f.write('\n<g "Nowhere" 9999> <G>\n')
    with XServer(manager=True) as display:
        log = open(os.path.join(folder, "preview.log"), "w+")
        env = dict(os.environ, SDL_RENDER_DRIVER="software", SDL_AUDIODRIVER="dummy")
        p = subprocess.Popen([preview, book], cwd=folder, env=env, stdout=log,
                             stderr=subprocess.STDOUT)
        try:
            lose_display(p, log, display, with_box)
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()


def preview_window():
    """The preview's window, once it is on the screen."""
    out = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if 'preview of' in line and viewable(line.split()[0]):
            return line.split()[0]
    return None


def lose_display(p, log, display, with_box):
    what = "with the box up" if with_box else "with the window up"
    if with_box:
        box = message_box("The book has errors", 10.0)
        check(box is not None, "no message box came up")
        wait_until(lambda: viewable(box), 10, "the message box was not shown")
    else:
        wait_until(preview_window, 10, "the preview's window did not appear")
    display.kill()
    try:
        code = p.wait(timeout=patience(5))
    except subprocess.TimeoutExpired:
        raise Failure("the preview did not end within %.0f s of the display's loss"
                      % patience(5))
    log.seek(0)
    text = log.read()
    check(code == 1, "%s: the preview ended with %s\n%s" % (what, code, text))
    check(text.count(LOST) == 1, "%s: the loss was told %d times:\n%s"
          % (what, text.count(LOST), text))
    for fault in ("double free", "corruption", "Aborted", "Segmentation", "runtime error"):
        check(fault not in text, "%s: %s\n%s" % (what, fault, text))


def main():
    preview, source = sys.argv[1], sys.argv[2]
    end_on_signals()
    folder = tempfile.mkdtemp(prefix="qm-preview-xgone-")
    try:
        for with_box in (False, True):
            run_case(preview, source, folder, with_box)
    except Failure as e:
        print("FAIL: %s" % e)
        return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
