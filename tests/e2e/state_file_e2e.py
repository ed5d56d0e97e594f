#!/usr/bin/env python3
"""The desktop program and `bookc play --state` leave the same saved-state file.

    state_file_e2e.py PROGRAM BOOKC BOOK_SOURCE

For each file of a table (none, shorter than the record, the record with and without a
saved state, longer than the record) the program starts on SDL's offscreen driver in a
folder of its own, is ended with SIGTERM once it holds the file, and writes its record
back; bookc plays the same book on a copy of the same file. The two files must be equal,
byte for byte, and hold what a first run, a short file or a long one leaves.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

STATE_FILE = "Tavrel3Quillmoor.dat"
RECORD = 72
MARKER = 28


def pattern(size, saved):
    data = bytearray((i * 7 + 3) & 0xFF for i in range(size))  # byte 2 is 17: sound on
    if saved:
        data[0:2] = (13).to_bytes(2, "little")
        data[MARKER:MARKER + 4] = (84).to_bytes(4, "little")
    return bytes(data)


CASES = [  # (what, size or None for no file, a saved state in the record)
    ("no file", None, False), ("empty", 0, False), ("1 byte", 1, False),
    ("2 bytes", 2, False), ("3 bytes", 3, False), ("71 bytes", 71, False),
    ("72 bytes", 72, False), ("72, saved", 72, True), ("73 bytes", 73, False),
    ("4097 bytes", 4097, True), ("5000 bytes", 5000, True),
]


def held(path, pid):
    """True once process pid holds the file's lock (read from /proc/locks: a probe that
    took the lock itself could make the program fail to take it)."""
    try:
        info = os.stat(path)
    except FileNotFoundError:
        return False
    device = "%02x:%02x:%d" % (os.major(info.st_dev), os.minor(info.st_dev), info.st_ino)
    with open("/proc/locks") as f:
        for line in f:
            fields = line.split()
            if "FLOCK" in fields and str(pid) in fields and device in fields:
                return True
    return False


def after_program(program, data):
    with tempfile.TemporaryDirectory(prefix="qm-state-") as folder:
        path = os.path.join(folder, STATE_FILE)
        if data is not None:
            with open(path, "wb") as f:
                f.write(data)
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
                   SDL_RENDER_DRIVER="software")
        proc = subprocess.Popen([program], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        try:
            deadline = time.monotonic() + 20
            while not held(path, proc.pid):
                if proc.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError("the program never held its file (exit %s): %s"
                                       % (proc.poll(), proc.stderr.read().decode()))
                time.sleep(0.02)
            proc.send_signal(signal.SIGTERM)
            code = proc.wait(timeout=20)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        if code != 0:
            raise RuntimeError("the program ended with %d after SIGTERM" % code)
        with open(path, "rb") as f:
            return f.read()


def after_bookc(bookc, book, data):
    with tempfile.TemporaryDirectory(prefix="qm-state-") as folder:
        path = os.path.join(folder, "state.dat")
        if data is not None:
            with open(path, "wb") as f:
                f.write(data)
        run = subprocess.run([bookc, "play", book, "--state", path], capture_output=True,
                             timeout=60)
        if run.returncode != 0:
            raise RuntimeError("bookc ended with %d: %s" % (run.returncode, run.stderr.decode()))
        with open(path, "rb") as f:
            return f.read()


def check_case(program, bookc, book, case):
    what, size, saved = case
    data = None if size is None else pattern(size, saved)
    ours = after_program(program, data)
    tools = after_bookc(bookc, book, data)
    faults = []
    if ours != tools:
        first = next((i for i in range(min(len(ours), len(tools))) if ours[i] != tools[i]),
                     min(len(ours), len(tools)))
        faults.append("the program wrote %d bytes, bookc %d; they differ from byte %d"
                      % (len(ours), len(tools), first))
    length = max(size or 0, RECORD)
    if len(ours) != length:
        faults.append("the program's file is %d bytes, not %d" % (len(ours), length))
    if data is not None and ours[RECORD:] != data[RECORD:]:
        faults.append("the bytes after the record changed")
    sound = 1 if size is None else 0 if size < 3 else 17
    if len(ours) > 2 and ours[2] != sound:
        faults.append("the sound byte is %d, not %d" % (ours[2], sound))
    return what, faults


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    program, bookc, book = (os.path.abspath(a) for a in sys.argv[1:])
    with ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda c: check_case(program, bookc, book, c), CASES))
    failed = False
    for what, faults in results:
        for fault in faults:
            print("FAIL %s: %s" % (what, fault))
            failed = True
        if not faults:
            print("ok   %s" % what)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
