#!/usr/bin/env python3
"""quillmoor-render's command line: options before, between and after PAGE and OUT.png
give the same picture, and an argument it cannot read is named in its message.

usage: render_args_test.py QUILLMOOR_RENDER WORK_DIR
"""
import os
import subprocess
import sys


def main():
    render, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_RENDER_DRIVER="software",
               SDL_AUDIODRIVER="dummy")
    failures = []

    def run(*args):
        return subprocess.run([render, *args], env=env, capture_output=True, text=True,
                              timeout=60)

    pictures = []
    for i, args in enumerate([["4", "{}", "--hold", "0", "--screen", "600"],
                              ["--hold", "0", "--screen", "600", "4", "{}"],
                              ["--screen", "600", "4", "--hold", "0", "{}"]]):
        out = os.path.join(work, "order-%d.png" % i)
        r = run(*[out if a == "{}" else a for a in args])
        if r.returncode != 0:
            failures.append("%s: status %d: %s" % (args, r.returncode, r.stderr))
            continue
        pictures.append(open(out, "rb").read())
    if len(pictures) == 3 and not (pictures[0] == pictures[1] == pictures[2]):
        failures.append("the order of the options changed the picture")

    out = os.path.join(work, "bad.png")
    if os.path.exists(out):
        os.remove(out)  # left by an earlier run
    cases = [
        (["--scroll", "ten", "2", out], 'quillmoor-render: --scroll takes a number of pixels, not "ten"'),
        (["2", out, "--hold"], "quillmoor-render: --hold takes an item index, and nothing follows it"),
        (["2", out, "--state", "1"], 'quillmoor-render: --state takes ITEM=STATE, not "1"'),
        (["--sound", "loud", "2", out], 'quillmoor-render: --sound takes off or on, not "loud"'),
        (["--zoom", "2", out], 'quillmoor-render: unknown option "--zoom"'),
        (["2", out, "extra"], 'quillmoor-render: "extra" is one argument too many (PAGE is "2", OUT.png "%s")' % out),
        (["--window", "2"], "quillmoor-render: OUT.png is missing"),
        ([], "quillmoor-render: PAGE and OUT.png are missing"),
        # Read, but naming what the book does not have, or what does nothing here.
        (["2", out, "--hold", "99"], "quillmoor-render: --hold 99: the book has items 0 to 1"),
        (["2", out, "--state", "0=9"], 'quillmoor-render: --state 0=9: item 0 "Lantern" has '
         "states 0 to 3"),
        (["2", out, "--state", "7=1"], "quillmoor-render: --state 7=1: the book has items 0 to 1"),
        (["--menu", "2", out], "quillmoor-render: --menu opens the menu of the whole window: "
         "give --window too"),
    ]
    for args, message in cases:
        r = run(*args)
        first = r.stderr.splitlines()[0] if r.stderr else ""
        if r.returncode != 2 or first != message:
            failures.append("%s: status %d, %r (expected 2, %r)" % (args, r.returncode, first, message))
        if "usage: quillmoor-render" not in r.stderr:
            failures.append("%s: no usage after the message" % args)
    if os.path.exists(out):
        failures.append("a bad command line wrote a picture")
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
