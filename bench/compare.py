#!/usr/bin/env python3
"""Compares this tree's build with a build of an earlier commit, side by side in one run.

    bench/compare.py [--against COMMIT] [--build DIR] [--runs N] [--rounds N] [--cpu CPU]

The earlier commit (main by default) is checked out in a git worktree of its own under a
temporary folder and built there as this tree is (RelWithDebInfo). The two builds then take
turns, run after run, so that a shared machine's changing load falls on both alike:

  page turn        Walk/quillmoor of bench/quillmoor_bench (median and p99 per step), and
                   WalkWithoutLayout where a build has it
  start under X    process start to the first frame on the screen, the desktop program
                   under a private Xvfb (a library preloaded ends it at its first frame)
  start offscreen  the same on SDL's offscreen driver
  peak RSS         quillmoor_sdl_bench --turns: the desktop program turning to every page
  click to frame   quillmoor_sdl_bench: a hotword click to the next page presented (in
                   builds that decode pictures ahead, the click comes once the loop has
                   idled on the page; "at once" is the click with no idle time before it,
                   as earlier builds always clicked); the
                   bytes that frame copies, and those of a letter typed into an answer
                   field, and the time from the letter to its frame
  binary size      the desktop program, stripped

Each figure is the median over the runs; the table gives both builds and the ratio, and the
goals of the page turn (at most 45% of the earlier build's) and of the start under X (at
most 60%) are checked. Needs Xvfb, strip and taskset (util-linux).
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TARGETS = ["quillmoor_bench", "quillmoor", "quillmoor_sdl_bench"]


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, **kw)


def build(source, folder, extra_targets=()):
    run(["cmake", "-S", source, "-B", folder, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
        stdout=subprocess.DEVNULL)
    run(["cmake", "--build", folder, "-j4", "--target", *TARGETS, *extra_targets],
        stdout=subprocess.DEVNULL)


class Build:
    def __init__(self, name, folder):
        self.name = name
        self.folder = folder
        self.bench = os.path.join(folder, "bench", "quillmoor_bench")
        self.program = os.path.join(folder, "platform", "sdl", "quillmoor")
        self.sdl_bench = os.path.join(folder, "platform", "sdl", "quillmoor_sdl_bench")
        self.figures = {}

    def add(self, key, value):
        if value is not None:
            self.figures.setdefault(key, []).append(value)

    def median(self, key):
        values = self.figures.get(key)
        return statistics.median(values) if values else None


def pinned(cmd, cpu):
    return (["taskset", "-c", str(cpu)] + cmd) if cpu is not None else cmd


def walk(b, cpu):
    out = subprocess.run(pinned([b.bench, "--benchmark_filter=^Walk"], cpu),
                         capture_output=True, text=True, check=True).stdout
    for name in ("Walk", "WalkWithoutLayout"):
        m = re.search(r"^%s/quillmoor\s+(\d+)\s+(\d+)" % name, out, re.M)
        if m:
            b.add(name + " median", float(m.group(1)) / 1000)
            b.add(name + " p99", float(m.group(2)) / 1000)


def start_once(b, env, preload):
    folder = tempfile.mkdtemp(prefix="quillmoor-start-")
    try:
        environment = dict(os.environ, LD_PRELOAD=preload, **env)
        begin = time.perf_counter()
        code = subprocess.run([b.program], cwd=folder, env=environment,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=30).returncode
        elapsed = (time.perf_counter() - begin) * 1000
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return elapsed if code == 0 else None


def peak_rss(b):
    """The highest resident set (MB) of the desktop reader turning to every page 3 times."""
    process = subprocess.Popen([b.sdl_bench, "--turns", "441"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(process.pid, 0)
    return usage.ru_maxrss / 1024


def clicks(b):
    out = subprocess.run([b.sdl_bench, "--runs", "1", "--rounds", "3"], capture_output=True,
                         text=True).stdout
    m = re.search(r"all pages\s+median\s+([\d.]+) ms\s+max\s+([\d.]+) ms", out)
    if m:
        b.add("click median", float(m.group(1)))
        b.add("click max", float(m.group(2)))
    m = re.search(r"all pages.*p99\s+([\d.]+) ms", out)
    if m:
        b.add("click p99", float(m.group(1)))
    # What a frame copies, and a letter typed to its frame: builds before these figures
    # were printed give none.
    for key, pattern in (("click kB", r"hotword click, page turned\s+median\s+([\d.]+) kB"),
                         ("type kB", r"a letter typed or taken out\s+median\s+([\d.]+) kB"),
                         ("type median", r"key to frame\s+median\s+([\d.]+) ms"),
                         ("click at once p99",
                          r"clicked at once, no idle time.*p99\s+([\d.]+) ms")):
        m = re.search(pattern, out)
        if m:
            b.add(key, float(m.group(1)))


def stripped_size(b):
    with tempfile.NamedTemporaryFile() as f:
        run(["strip", "--strip-all", "-o", f.name, b.program])
        return os.path.getsize(f.name) / 1e6


def start_xvfb():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                               "-nolisten", "tcp"], pass_fds=(write,),
                              stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


ROWS = [
    ("page turn, Walk/quillmoor median (µs)", "Walk median"),
    ("page turn, Walk/quillmoor p99 (µs)", "Walk p99"),
    ("the same without layout, median (µs)", "WalkWithoutLayout median"),
    ("start to first frame under Xvfb (ms)", "start x11"),
    ("start to first frame, offscreen (ms)", "start offscreen"),
    ("peak RSS, every page shown (MB)", "peak rss"),
    ("click to frame, median (ms)", "click median"),
    ("click to frame, p99 (ms)", "click p99"),
    ("click to frame, max (ms)", "click max"),
    ("click to frame at once, no idle time, p99 (ms)", "click at once p99"),
    ("bytes a page turn's frame copies (kB)", "click kB"),
    ("bytes a typed letter's frame copies (kB)", "type kB"),
    ("letter typed to frame, median (ms)", "type median"),
    ("stripped desktop binary (MB)", "binary"),
]

GOALS = {"Walk median": 0.45, "start x11": 0.60}


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--against", default="main", help="the earlier commit (main)")
    parser.add_argument("--build", default="build", help="this tree's build folder (build)")
    parser.add_argument("--runs", type=int, default=15, help="starts of each build (15)")
    parser.add_argument("--rounds", type=int, default=3, help="walks and sessions (3)")
    parser.add_argument("--cpu", type=int, default=None, help="pin the walks to this CPU")
    parser.add_argument("--keep", action="store_true", help="keep the earlier build")
    args = parser.parse_args()

    top = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True,
                         text=True, check=True).stdout.strip()
    commit = subprocess.run(["git", "rev-parse", "--short", args.against], capture_output=True,
                            text=True, check=True, cwd=top).stdout.strip()
    scratch = tempfile.mkdtemp(prefix="quillmoor-compare-")
    source = os.path.join(scratch, "src")
    run(["git", "-C", top, "worktree", "add", "--detach", source, commit],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server = None
    try:
        print("building %s and this tree..." % commit, file=sys.stderr)
        build(source, os.path.join(scratch, "build"))
        current_folder = os.path.abspath(os.path.join(top, args.build))
        build(top, current_folder, ["quillmoor_first_frame"])
        preload = os.path.join(current_folder, "bench", "libquillmoor_first_frame.so")
        before = Build(commit, os.path.join(scratch, "build"))
        now = Build("this tree", current_folder)
        both = (before, now)

        server, display = start_xvfb()
        print("measuring (Xvfb on %s)..." % display, file=sys.stderr)
        for _ in range(args.runs):
            for b in both:
                b.add("start x11", start_once(b, {"DISPLAY": display,
                                                  "SDL_VIDEODRIVER": "x11"}, preload))
                b.add("start offscreen", start_once(b, {"SDL_VIDEODRIVER": "offscreen"},
                                                    preload))
        for _ in range(args.rounds):
            for b in both:
                walk(b, args.cpu)
                b.add("peak rss", peak_rss(b))
                clicks(b)
        for b in both:
            b.add("binary", stripped_size(b))

        print("\n| | %s | this tree | this tree ÷ %s | goal |" % (commit, commit))
        print("|---|---|---|---|---|")
        missed = False
        for label, key in ROWS:
            old, new = before.median(key), now.median(key)
            ratio = new / old if old and new is not None else None
            goal = ""
            if key in GOALS and ratio is not None:
                met = ratio <= GOALS[key]
                missed |= not met
                goal = "≤ %.2f: %s" % (GOALS[key], "met" if met else "MISSED")
            cell = lambda v: "—" if v is None else ("%.2f" % v if v < 100 else "%.0f" % v)
            print("| %s | %s | %s | %s | %s |" % (label, cell(old), cell(new),
                                                  "—" if ratio is None else "%.2f" % ratio,
                                                  goal))
        return 1 if missed else 0
    finally:
        if server is not None:
            server.terminate()
            server.wait()
        if not args.keep:
            run(["git", "-C", top, "worktree", "remove", "--force", source],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            shutil.rmtree(scratch, ignore_errors=True)
        else:
            print("kept %s" % scratch, file=sys.stderr)


if __name__ == "__main__":
    sys.exit(main())
