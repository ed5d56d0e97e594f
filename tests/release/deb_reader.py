#!/usr/bin/env python3
"""The installed reader in a Debian root, started from its desktop entry under Xvfb.

Runs on the host, inside the mount namespace that deb_install_test.sh made (the root's
/proc and /dev are mounted there). Starts an X server and a window manager, plants a saved
state on a story page in the home folder of the root's user (as an earlier version's menu
entry left it), starts the desktop entry's Exec line as that user from the home folder,
chooses the page's first hotword, closes the window through the window manager, and
checks that the saved state went to ~/.local/share/quillmoor, with the new page, and that
the home folder holds it no longer.

usage: deb_reader.py ROOT USER BOOK_SOURCE ARTEFACT_DIR
"""

import os
import re
import shlex
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import reader_e2e as e2e  # noqa: E402

ROOT, USER, BOOK, ARTEFACTS = sys.argv[1:5]
DESKTOP = "usr/share/applications/org.example.Quillmoor.desktop"


def exec_line(path):
    """The Exec command of a desktop entry, its field codes (%f, %U, ...) left out."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("Exec="):
                words = shlex.split(line[len("Exec="):].strip())
                return [w for w in words if not re.fullmatch(r"%[fFuUdDnNickvm]", w)]
    return None


def start_x():
    """Xvfb on a display it chooses, and openbox; (display, processes)."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp"], pass_fds=(write,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    display = ":" + number.decode().strip()
    os.environ["DISPLAY"] = display
    manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    return display, [manager, xvfb]


def main():
    book = e2e.Book(BOOK)
    page = book.plain_story_page()
    target = book.first_hotword_target(page) if page else None
    e2e.check(page is not None and target is not None, "the book has no plain story page")
    os.makedirs(ARTEFACTS, exist_ok=True)

    command = exec_line(os.path.join(ROOT, DESKTOP))
    e2e.check(command, "no Exec line in /" + DESKTOP)
    print("Exec line:", " ".join(command))

    # The user's home folder in the root, with the saved state where the old entry left it.
    # The root's user, from the root's own user table (not the host's).
    with open(os.path.join(ROOT, "etc/passwd")) as f:
        entry = next(line.split(":") for line in f if line.startswith(USER + ":"))
    uid, gid, home = int(entry[2]), int(entry[3]), entry[5]
    host_home = os.path.join(ROOT, home.lstrip("/"))
    old = os.path.join(host_home, e2e.STATE_FILE)
    with open(old, "wb") as f:
        f.write(e2e.record(page))
    os.chown(old, uid, gid)
    data = os.path.join(host_home, ".local/share/quillmoor")

    display, helpers = start_x()
    # The session a desktop gives: the user's own environment, started from the home folder.
    script = os.path.join(ARTEFACTS, "start-from-desktop-entry.sh")
    inner = "cd \"$HOME\" && exec " + " ".join(shlex.quote(w) for w in command)
    with open(script, "w") as f:
        f.write("#!/bin/sh\nexec chroot --userspec=%d:%d %s env -i HOME=%s USER=%s LOGNAME=%s "
                "PATH=/usr/local/bin:/usr/bin:/bin DISPLAY=%s SDL_AUDIODRIVER=dummy "
                "SDL_RENDER_DRIVER=software sh -c %s\n"
                % (uid, gid, shlex.quote(ROOT), shlex.quote(home), USER, USER, display,
                   shlex.quote(inner)))
    os.chmod(script, 0o755)

    r = e2e.Reader(script, ARTEFACTS, ARTEFACTS, book, name="installed")
    try:
        r.start()
        s = r.wait_for("resumed", lambda s: s.heading_band() and s.hotwords(), 10.0)
        print("the reader resumed on paragraph %d" % page)
        before = s.raw
        r.click_box(s.hotwords()[0])
        r.wait_for("turned", lambda s: s.raw != before and s.heading_band(), 5.0)
        # Closed as a reader closes a window: the window manager's Alt+F4.
        subprocess.run(["xdotool", "windowactivate", "--sync", r.wid], check=False)
        subprocess.run(["xdotool", "key", "alt+F4"], check=True)
        code = r.wait_exit(10.0)
        e2e.check(code == 0, "closing the window ended the reader with %s" % code)
    finally:
        r.stop()
        for p in helpers:
            p.terminate()
            p.wait()

    e2e.check(not os.path.exists(old), "the saved state is still in the home folder")
    path = os.path.join(data, e2e.STATE_FILE)
    e2e.check(os.path.exists(path), "no saved state in ~/.local/share/quillmoor")
    state = e2e.read_state(data)
    e2e.check(len(state) == 72, "the saved state is %d bytes" % len(state))
    e2e.check(e2e.le16(state, 0) == target, "the saved state holds paragraph %d, not %d, the "
              "page the hotword turned to" % (e2e.le16(state, 0), target))
    e2e.check(e2e.le32(state, 28) == 84, "the saved state has no marker")
    e2e.check(os.stat(path).st_uid == uid, "the saved state is not the user's")
    print("the saved state in ~/.local/share/quillmoor holds paragraph %d" % target)


if __name__ == "__main__":
    try:
        main()
    except e2e.Failure as failure:
        print("FAILED:", failure)
        sys.exit(1)
    print("passed")
