"""What the Windows program's end-to-end scripts share: the tally of checks, commands,
an X server of their own, and waiting for a layout dump to settle."""

import subprocess
import time

passed = 0
failed = 0


def check(condition, what):
    """Counts and prints one check; returns the condition."""
    global passed, failed
    if condition:
        passed += 1
        print("ok:", what)
    else:
        failed += 1
        print("FAILED:", what)
    return condition


def summary():
    """The closing line, "N passed, M failed"."""
    return "%d passed, %d failed" % (passed, failed)


def run(*args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def start_xvfb(size):
    """An Xvfb on a display it chooses itself, of size "WxHxD"; returns (server, ":N")."""
    for _ in range(5):  # one that loses the race for a display tries again
        server = subprocess.Popen(["Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen",
                                   "0", size], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL)
        number = server.stdout.readline().decode().strip()
        if number.isdigit():
            return server, ":" + number
        server.wait()
        time.sleep(0.5)
    raise RuntimeError("Xvfb found no free display")


def settled(read, accept, seconds):
    """The first value of read() that accept() takes and that then stays the same for a
    moment (the page and its repaint are done); None when none comes in time. read()
    gives a dict with the dump's "text", or None."""
    end = time.time() + seconds
    seen, since = None, 0.0
    while time.time() < end:
        d = read()
        if d is not None and accept(d):
            if seen == d["text"] and time.time() - since > 0.8:
                return d
            if seen != d["text"]:
                seen, since = d["text"], time.time()
        time.sleep(0.2)
    return None
