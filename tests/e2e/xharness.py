"""The X side of the desktop end-to-end tests, shared by every script here: a private X
server (Xvfb) on a display it picks itself, a window manager on it when asked, waits that
poll for a condition until a deadline, and a teardown that leaves no process behind.

    with XServer(1024, 768, manager=True) as x:   # DISPLAY names it inside the block
        ...
        x.kill()                                    # the server taken away under a client

Deadlines are written for an idle machine and stretched by QM_E2E_PATIENCE (a factor,
default 4), so that a machine busy with parallel builds passes; a test that passes waits no
longer for it, since every wait ends as soon as its condition holds.
"""

import os
import select
import signal
import subprocess
import tempfile
import time

PATIENCE = float(os.environ.get("QM_E2E_PATIENCE", "4"))
POLL = 0.05  # seconds between two looks at a condition
START_ATTEMPTS = 3  # Xvfb started again when it ends before it names its display


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def patience(seconds):
    """A deadline of `seconds` on an idle machine, stretched for a loaded one."""
    return seconds * PATIENCE


def wait_until(condition, seconds, what):
    """Calls condition() until it returns something true and returns that; fails with "what
    within N s" once patience(seconds) have passed. The condition is always asked once
    more after the deadline, so that a slow last look is not lost."""
    end = time.monotonic() + patience(seconds)
    while True:
        late = time.monotonic() >= end
        value = condition()
        if value:
            return value
        if late:
            raise Failure("%s within %.0f s" % (what, patience(seconds)))
        time.sleep(POLL)


def end_on_signals():
    """SIGTERM and SIGHUP (ctest's timeout, a closed terminal) end the test as an exception
    would, so that every `finally` and context manager runs and no X server is left."""
    def stop(number, frame):
        raise SystemExit(128 + number)
    for number in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, stop)


def end_group(process, grace=5.0):
    """Ends a process started with start_new_session and everything else in its process
    group: SIGTERM, then SIGKILL after `grace` seconds. The leader is reaped only after the
    last signal to the group, so that the group's number cannot have passed to another."""
    if process is None or process.returncode is not None:
        return
    for sig in (signal.SIGTERM, signal.SIGKILL):
        os.killpg(process.pid, sig)
        end = time.monotonic() + grace
        while time.monotonic() < end:
            if os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT):
                os.killpg(process.pid, signal.SIGKILL)  # what the leader left behind
                process.wait()
                return
            time.sleep(0.02)
    process.wait()


def window_id(display, name):
    """The id of a window of this WM_CLASS instance name on the display, or None."""
    out = subprocess.run(["xdotool", "search", "--classname", "^%s$" % name],
                         env=dict(os.environ, DISPLAY=display), capture_output=True,
                         text=True).stdout.split()
    return out[0] if out else None


def framed(display, name):
    """True once the window manager has framed the window of this instance name."""
    wid = window_id(display, name)
    if wid is None:
        return False
    out = subprocess.run(["xprop", "-display", display, "-id", wid, "_NET_FRAME_EXTENTS"],
                         capture_output=True, text=True).stdout
    return "=" in out


def answers(display):
    """True when the X server of `display` takes a client."""
    return subprocess.run(["xdpyinfo", "-display", display], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


class XServer:
    """Xvfb on a free display of its own choice (-displayfd: no race over display numbers,
    no lock files of a wrapper), optionally with openbox managing its windows. As a context
    manager it sets DISPLAY for the block and puts the old value back after it."""

    def __init__(self, width=1024, height=768, dpi=None, manager=False):
        self.width, self.height, self.dpi = width, height, dpi
        self.manager = manager
        self.server = None
        self.wm = None
        self.display = None
        self.saved_display = None
        self.log = None

    # -- starting ---------------------------------------------------------------------------

    def start(self):
        """Starts the server (and openbox); a server on which no openbox frames a window is
        ended and another started, since the display, not the test, is at fault there."""
        failures = []
        for _ in range(START_ATTEMPTS if self.manager else 1):
            try:
                return self._start_once()
            except Failure as e:
                if not self.manager or "manage the windows" not in str(e):
                    raise
                failures.append(str(e))
        raise Failure(" / ".join(failures))

    def _start_once(self):
        # What Xvfb and openbox say, for a message when they fail: in append mode, since
        # they write to it while the test reads it.
        fd, path = tempfile.mkstemp(prefix="qm-xserver-", suffix=".log")
        os.close(fd)
        self.log = open(path, "a+")
        os.remove(path)
        try:
            why = "it did not start"
            for _ in range(START_ATTEMPTS):
                number = self._launch()
                if number is not None:
                    break
                end_group(self.server)
                self.log.seek(0)
                why = self.log.read().strip()[-400:] or "it ended without naming a display"
            else:
                raise Failure("no X server could be started: %s" % why)
            self.display = ":%d" % number
            wait_until(lambda: answers(self.display), 10,
                       "the X server on %s did not answer" % self.display)
            if self.manager:
                self._start_manager()
        except BaseException:
            self.close()
            raise
        return self

    def _launch(self):
        """Starts Xvfb; its display number, or None when it ended before it named one."""
        read, write = os.pipe()
        # -noreset: a server that resets when its last client leaves (xdpyinfo's check, say)
        # was seen to stop taking clients while other servers started beside it.
        command = ["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-noreset",
                   "-screen", "0", "%dx%dx24" % (self.width, self.height)]
        if self.dpi is not None:
            command += ["-dpi", str(self.dpi)]
        self.server = subprocess.Popen(command, pass_fds=(write,), stdin=subprocess.DEVNULL,
                                       stdout=self.log, stderr=self.log,
                                       start_new_session=True)
        os.close(write)
        text = b""
        end = time.monotonic() + patience(10)
        try:
            while not text.endswith(b"\n"):
                left = end - time.monotonic()
                if left <= 0 or not select.select([read], [], [], left)[0]:
                    raise Failure("Xvfb named no display within %.0f s" % patience(10))
                chunk = os.read(read, 16)
                if not chunk:
                    return None
                text += chunk
        except BaseException:
            end_group(self.server)
            raise
        finally:
            os.close(read)
        return int(text) if text.strip().isdigit() else None

    def _start_manager(self):
        """Starts openbox until one manages new windows: one that does not frame a probe
        window in time is ended and another started (seen under load: openbox took the
        display and then framed nothing for over 40 s)."""
        failures = []
        for _ in range(2):
            try:
                self._manager_once()
                return
            except Failure as e:
                failures.append(str(e))
                end_group(self.wm)
                self.wm = None
        self.log.seek(0)
        raise Failure("openbox did not manage the windows of %s: %s; it said: %s"
                      % (self.display, "; ".join(failures), self.log.read().strip()[-600:]))

    def _manager_once(self):
        env = dict(os.environ, DISPLAY=self.display)
        self.wm = subprocess.Popen(["openbox"], env=env, stdin=subprocess.DEVNULL,
                                   stdout=self.log, stderr=self.log, start_new_session=True)

        def managing():
            if self.wm.poll() is not None:
                raise Failure("openbox ended with %s (the server %s)" % (
                    self.wm.returncode, "runs" if self.server.poll() is None
                    else "ended with %s" % self.server.returncode))
            out = subprocess.run(["xprop", "-display", self.display, "-root",
                                  "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                                 text=True).stdout
            return "window id" in out
        wait_until(managing, 5, "openbox did not take the display")
        # Then a window of its own, mapped and framed: openbox now manages new windows.
        probe = subprocess.Popen(["xmessage", "-name", "qm-probe", "-geometry", "40x20+0+0",
                                  "probe"], env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_until(lambda: managing() and framed(self.display, "qm-probe"), 5,
                       "openbox did not frame a new window")
        except Failure as e:
            raise Failure("%s (the probe %s)" % (e, "has a window" if window_id(
                self.display, "qm-probe") else "has no window yet"))
        finally:
            probe.kill()
            probe.wait()
        # (gone again before the test's own windows come)
        wait_until(lambda: not window_id(self.display, "qm-probe"), 5,
                   "the probe window stayed")

    # -- ending -----------------------------------------------------------------------------

    def kill(self):
        """Takes the server away at once (SIGKILL), as a crash of the server would; its
        lock file and socket, which a killed server leaves, are removed."""
        if self.server is None or self.server.poll() is not None:
            return
        os.killpg(self.server.pid, signal.SIGKILL)
        self.server.wait()
        self._remove_litter()

    def _remove_litter(self):
        number = self.display[1:]
        lock = "/tmp/.X%s-lock" % number
        try:
            with open(lock) as f:
                owner = f.read().strip()
        except OSError:
            return
        if owner == str(self.server.pid):
            for path in (lock, "/tmp/.X11-unix/X" + number):
                try:
                    os.remove(path)
                except OSError:
                    pass

    def close(self):
        """Ends the window manager and the server (and anything they started)."""
        end_group(self.wm)
        if self.server is not None:
            alive = self.server.poll() is None
            end_group(self.server)
            if alive and self.server.returncode == -signal.SIGKILL:
                self._remove_litter()
        if self.log is not None:
            self.log.close()
            self.log = None

    # -- as a context manager ---------------------------------------------------------------

    def __enter__(self):
        self.start()
        self.saved_display = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = self.display
        return self

    def __exit__(self, *exc):
        self.close()
        if self.saved_display is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = self.saved_display
        return False
