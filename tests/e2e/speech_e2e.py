#!/usr/bin/env python3
"""End-to-end tests of "Read to me" on the desktop reader: the real program under Xvfb
with a Speech Dispatcher of its own (the espeak-ng voice, writing to libao's null sink, so
no sound card is needed), whose log shows every text that reached it.

Each case has an X server of its own (xharness.XServer):
    speech_e2e.py CASE PROGRAM BOOK_SOURCE ARTEFACT_DIR

Cases:
    reads      "Read to me" ticked on the sounds screen: the story page's heading, text and
               choices reach the service; a choice stops it and the next page is read
    missing    no service at all: the reader says so once on standard error, and reads on
    refused    a socket that refuses the connection: the same
    dies       the service is killed while a page is read: the reader says so once and
               goes on from page to page
"""

import os
import re
import shutil
import socket
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reader_e2e as e2e  # noqa: E402
from xharness import wait_until  # noqa: E402

check = e2e.check
NOTE = "Read to me:"


def heading_of(source):
    m = re.search(r"<H>(.*?)<J>", source, re.S)
    if not m:
        return None
    return " ".join(m.group(1).replace("<a>", " ").split())


def labels_of(source):
    return re.findall(r'<[MmgNQRrLd][^>"]*"([^"]+)"', source)


class Service:
    """A Speech Dispatcher on a socket of its own, logging every message it queues."""

    def __init__(self, folder):
        self.folder = folder
        self.conf = os.path.join(folder, "speechd")
        self.logs = os.path.join(folder, "speechd-log")
        self.home = os.path.join(folder, "speechd-home")
        self.socket = os.path.join(folder, "speechd.sock")
        for d in (self.conf + "/modules", self.logs, self.home):
            os.makedirs(d, exist_ok=True)
        shutil.copy("/etc/speech-dispatcher/modules/espeak-ng.conf", self.conf + "/modules/")
        with open(os.path.join(self.conf, "speechd.conf"), "w") as f:
            f.write('LogLevel 5\nAudioOutputMethod "libao"\n'
                    'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                    "DefaultModule espeak-ng\n")
        with open(os.path.join(self.home, ".libao"), "w") as f:
            f.write("default_driver=null\n")
        self.process = None

    def start(self):
        env = dict(os.environ, HOME=self.home)
        self.process = subprocess.Popen(
            ["speech-dispatcher", "-s", "-t", "0", "-C", self.conf, "-L", self.logs,
             "-c", "unix_socket", "-S", self.socket, "-P", os.path.join(self.folder, "sd.pid")],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        def listening():
            check(self.process.poll() is None, "Speech Dispatcher ended with %s"
                  % self.process.returncode)
            return os.path.exists(self.socket)
        wait_until(listening, 10, "Speech Dispatcher did not start")
        return self

    def said(self):
        """Every message queued so far, in order."""
        try:
            with open(os.path.join(self.logs, "speech-dispatcher.log"), errors="replace") as f:
                log = f.read()
        except FileNotFoundError:
            return []
        return re.findall(r"Queueing message \|(.*?)\| with priority", log, re.S)

    def wait_said(self, text, seconds=5.0):
        """True once the text has reached the service; False after the deadline."""
        try:
            return wait_until(lambda: text in self.said(), seconds, "")
        except e2e.Failure:
            return False

    def kill(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def no_autospawn(folder):
    """A user configuration that keeps libspeechd from starting the system's service."""
    conf = os.path.join(folder, "xdg", "speech-dispatcher")
    os.makedirs(conf, exist_ok=True)
    with open(os.path.join(conf, "speechd.conf"), "w") as f:
        f.write("DisableAutoSpawn\n")
    return os.path.join(folder, "xdg")


def start_reader(program, book, folder, artefacts, page, address):
    with open(os.path.join(folder, e2e.STATE_FILE), "wb") as f:
        f.write(bytes(e2e.record(page)))
    os.environ["SPEECHD_ADDRESS"] = address
    os.environ["XDG_CONFIG_HOME"] = no_autospawn(folder)
    return e2e.Reader(program, folder, artefacts, book).start()


def tick_read_to_me(r, before_click=None):
    """Ticks Read to me on the sounds screen and presses Ok; `before_click` is called just
    before the box is clicked."""
    r.keys("alt+m", "s")  # the sounds screen

    def boxes(ticked):
        def shown(s):
            wells = sorted(s.check_boxes(), key=lambda w: w[1])
            return len(wells) == 2 and wells[1][2] == ticked
        return shown
    s = r.wait_for("sounds", boxes(False), "no unticked Read to me box below Sound")
    wells = sorted(s.check_boxes(), key=lambda w: w[1])
    if before_click is not None:
        before_click()
    r.click_client(wells[1][0] + 6, wells[1][1] + 6)
    s = r.wait_for("read-to-me-ticked", boxes(True), "a click did not tick Read to me")
    buttons = s.push_buttons()
    check(len(buttons) == 1, "no Ok button on the sounds screen")
    r.click_box(buttons[0])  # back to the story page, which is read


def said_once(r):
    """The reader's notes on standard error, once there is one (a note may come a moment
    after the screen); the caller checks that there is exactly one."""
    try:
        wait_until(lambda: notes(r), 5, "")
    except e2e.Failure:
        pass
    return notes(r)


def notes(r):
    return [line for line in r.said().splitlines() if NOTE in line]


def story_page(book):
    """A plain story page with a heading, and the page its first hotword leads to."""
    for p in sorted(book.paragraphs):
        source = book.paragraphs[p]
        if p < 8 or not heading_of(source) or not labels_of(source):
            continue
        if re.search(r"<[NQRrsSLdOoEu][ >]", source):
            continue
        target = book.first_hotword_target(p)
        if target and heading_of(book.paragraphs.get(target, "")):
            return p, target
    return None, None


def reads(program, book, folder, artefacts):
    page, target = story_page(book)
    if page is None:
        print("SKIP: the book has no plain story page with a heading")
        return e2e.SKIP
    service = Service(folder).start()
    r = start_reader(program, book, folder, artefacts, page, "unix_socket:" + service.socket)
    try:
        r.wait_for("story-page", lambda s: s.heading_band(),
                   "no heading band on paragraph %d" % page)
        check(service.said() == [], "the page was read though Read to me is off")
        # (and still not, a few screenshots later, when the box is ticked)
        tick_read_to_me(r, lambda: check(service.said() == [],
                                         "the page was read though Read to me is off"))
        source = book.paragraphs[page]
        check(service.wait_said(heading_of(source)),
              "the heading %r did not reach the service: %r" % (heading_of(source),
                                                                service.said()))
        for label in labels_of(source):
            check(service.wait_said("Choice: " + label),
                  "the choice %r did not reach the service" % label)
        said = service.said()
        start = said.index(heading_of(source))
        check(len(said) > start + 1 and len(said[start + 1]) > 20,
              "no text after the heading: %r" % said[start:])
        # The page's words as the book has them (its markup aside) are those read.
        words = re.sub(r"<[^>]*>(\{[^}]*\})?", " ", source.split("<J>", 1)[-1]).split()
        check(" ".join(words[:4]) in said[start + 1],
              "the text read %r does not start with the page's %r" % (said[start + 1],
                                                                      words[:4]))

        s = r.wait_for("read", lambda s: s.hotwords(), "no hotword on paragraph %d" % page)
        r.click_box(s.hotwords()[0])  # the first choice: the next page is read
        check(service.wait_said(heading_of(book.paragraphs[target])),
              "the page %d that the choice led to was not read" % target)
        check(notes(r) == [], "the reader complained: %r" % notes(r))
        r.keys("alt+m", "e")
        check(r.wait_exit() == 0, "Exit did not end the reader")
    finally:
        r.stop()
        service.kill()


def without_service(kind):
    def run(program, book, folder, artefacts):
        page, target = story_page(book)
        if page is None:
            print("SKIP: the book has no plain story page with a heading")
            return e2e.SKIP
        path = os.path.join(folder, "nobody.sock")
        if kind == "refused":
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            listener.bind(path)
            listener.close()  # the file stays; a connection to it is refused
        r = start_reader(program, book, folder, artefacts, page, "unix_socket:" + path)
        try:
            tick_read_to_me(r)
            s = r.wait_for("story-page", lambda s: s.heading_band(),
                           "Ok did not come back to the story page")
            r.click_box(s.hotwords()[0])
            r.wait_for("next-page", lambda s: s.heading_band(), "the choice did not lead to a page")
            r.keys("alt+m", "s")
            r.wait_for("sounds-note", lambda s: len(s.check_boxes()) == 2,
                       "the sounds screen did not open")
            found = said_once(r)
            check(len(found) == 1, "the reader said %d times that it cannot speak: %r"
                  % (len(found), found))
            r.keys("alt+m", "e")
            check(r.wait_exit() == 0, "Exit did not end the reader")
        finally:
            r.stop()
    return run


def dies(program, book, folder, artefacts):
    page, target = story_page(book)
    if page is None:
        print("SKIP: the book has no plain story page with a heading")
        return e2e.SKIP
    service = Service(folder).start()
    r = start_reader(program, book, folder, artefacts, page, "unix_socket:" + service.socket)
    try:
        tick_read_to_me(r)
        check(service.wait_said(heading_of(book.paragraphs[page])), "the page was not read")
        service.kill()  # mid-page
        s = r.wait_for("service-gone", lambda s: s.hotwords(), "no hotword on paragraph %d" % page)
        r.click_box(s.hotwords()[0])
        r.wait_for("next-page", lambda s: s.heading_band(),
                   "the choice did not lead to a page after the service died")
        r.click_icon(3)  # Rtrn, or nothing: the reader still answers
        r.keys("alt+m", "s")
        r.wait_for("sounds", lambda s: len(s.check_boxes()) == 2, "the sounds screen did not open")
        found = said_once(r)
        check(len(found) == 1, "the reader said %d times that speech stopped: %r"
              % (len(found), found))
        r.keys("alt+m", "e")
        check(r.wait_exit() == 0, "Exit did not end the reader")
    finally:
        r.stop()
        service.kill()


CASES = {"reads": reads, "missing": without_service("missing"),
         "refused": without_service("refused"), "dies": dies}


def main():
    if (len(sys.argv) == 5 and sys.argv[1] in ("reads", "dies")
            and not os.path.exists("/etc/speech-dispatcher/modules/espeak-ng.conf")):
        print("SKIP: speech-dispatcher-espeak-ng is not installed")
        return e2e.SKIP
    return e2e.run_case(CASES, __doc__,
                        ("xdotool", "import", "convert", "xwininfo", "speech-dispatcher"),
                        label="speech")

if __name__ == "__main__":
    sys.exit(main())
