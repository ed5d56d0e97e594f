#!/usr/bin/env python3
"""Tests of the launcher (resources/desktop/quillmoor-launcher.sh), the command `quillmoor`
of the package: where it starts the reader, and how it moves a saved state that an earlier
version left in the home folder into the data folder without losing or overwriting one.

The reader is stood in for by a small script that records the folder it was started in and
the arguments it got. Every case runs in a home folder of its own.

usage: launcher_test.py LAUNCHER
"""

import fcntl
import os
import stat
import subprocess
import sys
import tempfile
import time

LAUNCHER = os.path.abspath(sys.argv[1])
STATE = "Tavrel3Quillmoor.dat"

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def write(path, data, age=0):
    """A file holding `data`, last changed `age` seconds ago."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    when = time.time() - age
    os.utime(path, (when, when))


def read(path):
    """The file's bytes; None when there is no such file."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


class Home:
    """A home folder, and the fake reader that notes where it runs."""

    def __init__(self, top, name):
        self.home = os.path.join(top, name)
        os.makedirs(self.home)
        self.program = os.path.join(top, name + "-reader")
        self.note = os.path.join(top, name + "-note")
        with open(self.program, "w") as f:
            f.write('#!/bin/sh\npwd > "%s"\necho "$@" >> "%s"\n' % (self.note, self.note))
        os.chmod(self.program, 0o755)
        self.data = os.path.join(self.home, ".local", "share", "quillmoor")

    def run(self, *args, xdg=None):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home,
               "QUILLMOOR_PROGRAM": self.program}
        if xdg is not None:
            env["XDG_DATA_HOME"] = xdg
        result = subprocess.run([LAUNCHER, *args], env=env, capture_output=True, text=True,
                                timeout=30)
        self.stderr = result.stderr
        return result.returncode

    def started_in(self):
        """The folder the reader was started in (None when it was not started)."""
        if not os.path.exists(self.note):
            return None
        return read(self.note).decode().splitlines()[0]

    def old(self):
        return os.path.join(self.home, STATE)

    def new(self, suffix=""):
        return os.path.join(self.data, STATE + suffix)


def case(name):
    print("case:", name)


def main():
    top = tempfile.mkdtemp(prefix="quillmoor-launcher-")

    case("a first start makes the data folder, the reader's own, and starts there")
    h = Home(top, "first")
    check(h.run("--ignored") == 0, "first start: status 0 (%s)" % h.stderr)
    check(h.started_in() == h.data, "first start: started in %s" % h.started_in())
    check(read(h.note).decode().splitlines()[1] == "--ignored", "arguments are passed on")
    check(stat.S_IMODE(os.stat(h.data).st_mode) == 0o700, "the data folder is 0700")
    check(os.listdir(h.data) == [], "nothing but the reader writes into the data folder")

    case("XDG_DATA_HOME: an absolute one is used; a relative or empty one is ignored")
    for xdg, expected in (("{home}/elsewhere", "{home}/elsewhere/quillmoor"),
                          ("relative/path", "{data}"), ("", "{data}")):
        h = Home(top, "xdg%d" % len(os.listdir(top)))
        xdg = xdg.format(home=h.home)
        expected = expected.format(home=h.home, data=h.data)
        check(h.run(xdg=xdg) == 0, "XDG_DATA_HOME=%r: status 0" % xdg)
        check(h.started_in() == expected, "XDG_DATA_HOME=%r: started in %s, not %s"
              % (xdg, h.started_in(), expected))

    case("the home folder's saved state is moved, once")
    h = Home(top, "move")
    write(h.old(), b"old record", age=100)
    mtime = os.stat(h.old()).st_mtime
    check(h.run() == 0, "move: status 0")
    check(not os.path.exists(h.old()), "move: the home folder's file is gone")
    check(os.path.exists(h.new()) and read(h.new()) == b"old record", "move: the file moved")
    check(abs(os.stat(h.new()).st_mtime - mtime) < 1, "move: its time is kept")
    check(h.started_in() == h.data, "move: the reader starts in the data folder")
    check(sorted(os.listdir(h.data)) == [STATE], "move: nothing else in the data folder")
    write(h.new(), b"newer progress")
    check(h.run() == 0 and read(h.new()) == b"newer progress"
          and sorted(os.listdir(h.data)) == [STATE], "move: a second start changes nothing")

    case("both, the data folder's newer: it stays, the home one is kept beside it")
    h = Home(top, "datanewer")
    write(h.old(), b"old", age=1000)
    write(h.new(), b"new", age=10)
    check(h.run() == 0, "data newer: status 0")
    check(read(h.new()) == b"new", "data newer: the saved state is not overwritten")
    check(os.path.exists(h.new(".1")) and read(h.new(".1")) == b"old",
          "data newer: the home file is kept as .1")
    check(not os.path.exists(h.old()), "data newer: the home file is gone from home")

    case("both, the home folder's newer: it becomes the saved state, the other is kept")
    h = Home(top, "homenewer")
    write(h.old(), b"old but newer", age=10)
    write(h.new(), b"older data", age=1000)
    write(h.new(".1"), b"an earlier one kept", age=2000)
    check(h.run() == 0, "home newer: status 0")
    check(read(h.new()) == b"old but newer", "home newer: it is the saved state")
    check(read(h.new(".1")) == b"an earlier one kept", "home newer: .1 is not overwritten")
    check(os.path.exists(h.new(".2")) and read(h.new(".2")) == b"older data",
          "home newer: the data folder's file is kept as .2")
    check(not os.path.exists(h.old()), "home newer: the home file is gone from home")

    case("a running reader holds a file locked: nothing moves, the reader still starts")
    for locked in ("old", "new"):
        h = Home(top, "locked-" + locked)
        write(h.old(), b"old", age=10)
        write(h.new(), b"new", age=1000)
        with open(h.old() if locked == "old" else h.new(), "rb") as f:
            fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
            check(h.run() == 0, "locked %s: status 0" % locked)
        check(read(h.old()) == b"old" and read(h.new()) == b"new"
              and not os.path.exists(h.new(".1")), "locked %s: both files as they were" % locked)
        check(h.started_in() == h.data, "locked %s: the reader starts" % locked)

    case("a symbolic link in the home folder is left alone")
    h = Home(top, "symlink")
    write(os.path.join(h.home, "real.dat"), b"real")
    os.symlink("real.dat", h.old())
    check(h.run() == 0 and os.path.islink(h.old()) and not os.path.exists(h.new()),
          "symlink: left where it is")

    case("a data folder on another file system: the file is copied in, then removed")
    other = "/dev/shm" if os.path.isdir("/dev/shm") else None
    if other and os.stat(other).st_dev != os.stat(top).st_dev and os.access(other, os.W_OK):
        elsewhere = tempfile.mkdtemp(prefix="quillmoor-launcher-", dir=other)
        h = Home(top, "crossfs")
        write(h.old(), b"across", age=50)
        check(h.run(xdg=elsewhere) == 0, "across file systems: status 0 (%s)" % h.stderr)
        moved = os.path.join(elsewhere, "quillmoor", STATE)
        check(os.path.exists(moved) and read(moved) == b"across", "across: the file arrived")
        check(not os.path.exists(h.old()), "across: the home file is gone")
        check(sorted(os.listdir(os.path.dirname(moved))) == [STATE], "across: no copy left over")
        subprocess.run(["rm", "-rf", elsewhere])
    else:
        print("note: no second file system at /dev/shm; the copy across file systems is not tried")

    case("no HOME, or no reader: a clear message and status 1")
    h = Home(top, "nohome")
    r = subprocess.run([LAUNCHER], env={"PATH": "/usr/bin:/bin", "QUILLMOOR_PROGRAM": h.program},
                       capture_output=True, text=True)
    check(r.returncode == 1 and "HOME" in r.stderr, "no HOME: %d %r" % (r.returncode, r.stderr))
    r = subprocess.run([LAUNCHER], env={"PATH": "/usr/bin:/bin", "HOME": h.home,
                                        "QUILLMOOR_PROGRAM": h.program + "-missing"},
                       capture_output=True, text=True)
    check(r.returncode == 1 and "not at" in r.stderr, "no reader: %d %r" % (r.returncode, r.stderr))

    subprocess.run(["rm", "-rf", top])
    for f in failures:
        print("FAILED:", f)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
