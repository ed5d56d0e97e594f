#!/usr/bin/env python3
"""Checks the book's sound set in wav/ (standard library only).

    check.py              check every file; exit 1 if any check fails
    check.py --self-test  check the checker against small broken fixtures

For every one of the 31 sound rows it asserts: the file wav/NAME.wav exists;
NAME is 7 to 18 characters of upper case and underscores; the file is a
canonical 44-byte-header RIFF WAVE (PCM, format tag 1, no extra chunks), mono,
8,000 to 22,050 samples per second, 8 or 16 bits; music runs 6 to 15 seconds
at 22,050 Hz and 16 bits, effects 0.5 to 3 seconds at 11,025 or 22,050 Hz;
nothing clips, nothing is silent, and no peak rises above -1 dBFS; each file's
integrated loudness (EBU R128) lies within 2 LU of its group's target (music -21 LUFS,
effects -23 LUFS); at most 100 ms of silence (below -60 dBFS) follows the last sound;
and every file ends in a fade of at least 5 ms, so that none ends in a click. It also
checks that the rows agree with the sound table of docs/book-bible.md, that
every music cue has its score in abc/ and every effect its recipe in
effects.py, that wav/ holds nothing else, and that the set stays under 8 MB.
"""

import math
import os
import re
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import loudness  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
BIBLE = os.path.join(HERE, "..", "..", "docs", "book-bible.md")

# row, name, kind: the sound table of the book's bible
ROWS = [
    (0, "THEME_OPENING", "music"), (1, "VILLAGE_MORNING", "music"),
    (2, "MOOR_WIND", "effect"), (3, "FOG_CREEPING", "music"),
    (4, "JACKDAW_CALL", "effect"), (5, "BELL_TOLL", "effect"),
    (6, "DOOR_CREAK", "effect"), (7, "FOOTSTEPS_HEATH", "effect"),
    (8, "RIVER_RUSH", "effect"), (9, "TINKER_JIG", "music"),
    (10, "STONES_HUM", "effect"), (11, "BOG_BUBBLE", "effect"),
    (12, "WARDEN_RUMBLE", "effect"), (13, "RIDDLE_CHIME", "effect"),
    (14, "MERE_LAPPING", "effect"), (15, "OARS_SPLASH", "effect"),
    (16, "HERON_CRY", "effect"), (17, "MOTHS_FLUTTER", "effect"),
    (18, "BLOTTER_THEME", "music"), (19, "TOWER_ECHO", "effect"),
    (20, "MILL_CREAK", "effect"), (21, "THUNDER_ROLL", "effect"),
    (22, "WELL_ECHO", "effect"), (23, "FOX_BARK", "effect"),
    (24, "WATERFALL_ROAR", "effect"), (25, "PAGE_TURN", "effect"),
    (26, "QUILL_SCRATCH", "effect"), (27, "LANTERN_LIGHT", "effect"),
    (28, "MAGIC_SHIMMER", "effect"), (29, "FANFARE_GOOD", "music"),
    (30, "LAMENT_BAD", "music"),
]

LIMITS = {
    "music": {"rates": (22050,), "bits": (16,), "seconds": (6.0, 15.0)},
    "effect": {"rates": (11025, 22050), "bits": (8, 16), "seconds": (0.5, 3.0)},
}
SILENT_RMS_DB = -45.0       # a file quieter than this overall is taken as silent
MAX_TOTAL_BYTES = 8 * 1000 * 1000
NAME_PATTERN = re.compile(r"^[A-Z_]{7,18}$")


class WaveError(Exception):
    pass


def read_wave(path):
    """Parses a canonical PCM WAVE file; returns (rate, bits, samples as
    floats in -1..1). Raises WaveError for anything else."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 44:
        raise WaveError("shorter than a 44-byte header")
    riff, riff_size, wave_id = struct.unpack_from("<4sI4s", data, 0)
    if riff != b"RIFF" or wave_id != b"WAVE":
        raise WaveError("not a RIFF WAVE file")
    if riff_size != len(data) - 8:
        raise WaveError("RIFF size %d does not match the file (%d)" % (riff_size, len(data) - 8))
    fmt_id, fmt_size = struct.unpack_from("<4sI", data, 12)
    if fmt_id != b"fmt ":
        raise WaveError("first chunk is %r, not the format chunk" % fmt_id)
    if fmt_size != 16:
        raise WaveError("format chunk of %d bytes, not the plain 16" % fmt_size)
    tag, channels, rate, byte_rate, align, bits = struct.unpack_from("<HHIIHH", data, 20)
    if tag != 1:
        raise WaveError("format tag %d, not PCM (1)" % tag)
    if channels != 1:
        raise WaveError("%d channels, not mono" % channels)
    if bits not in (8, 16):
        raise WaveError("%d bits per sample" % bits)
    if align != bits // 8 or byte_rate != rate * align:
        raise WaveError("block align %d / byte rate %d disagree with %d Hz, %d bits" % (align, byte_rate, rate, bits))
    data_id, data_size = struct.unpack_from("<4sI", data, 36)
    if data_id != b"data":
        raise WaveError("chunk %r between the format and the samples" % data_id)
    if data_size != len(data) - 44:
        raise WaveError("data size %d but %d bytes follow the header" % (data_size, len(data) - 44))
    if data_size % align:
        raise WaveError("data size %d is not a whole number of samples" % data_size)
    body = data[44:]
    if bits == 16:
        count = len(body) // 2
        values = [v / 32768.0 for v in struct.unpack("<%dh" % count, body)]
    else:
        values = [(v - 128) / 128.0 for v in body]
    return rate, bits, values


def db(x):
    return 20 * math.log10(x) if x > 0 else -math.inf


def check_file(path, kind):
    """Returns a list of problems with one sound file (empty when good)."""
    problems = []
    try:
        rate, bits, values = read_wave(path)
    except (OSError, WaveError) as e:
        return [str(e)]
    lim = LIMITS[kind]
    if not 8000 <= rate <= 22050 or rate not in lim["rates"]:
        problems.append("%d Hz (a %s wants %s)" % (rate, kind, " or ".join(map(str, lim["rates"]))))
    if bits not in lim["bits"]:
        problems.append("%d bits (a %s wants %s)" % (bits, kind, " or ".join(map(str, lim["bits"]))))
    seconds = len(values) / rate
    lo, hi = lim["seconds"]
    if not lo <= seconds <= hi:
        problems.append("%.2f s long (a %s runs %g to %g s)" % (seconds, kind, lo, hi))
    if not values:
        return problems + ["no samples"]
    top = max(abs(v) for v in values)
    full = sum(1 for v in values if v <= -1.0 or v >= (32767 / 32768.0 if bits == 16 else 127 / 128.0))
    if full:
        problems.append("%d samples at full scale (clipped)" % full)
    rms = math.sqrt(sum(v * v for v in values) / len(values))
    if db(rms) < SILENT_RMS_DB:
        return problems + ["silent (RMS %.1f dBFS)" % db(rms)]
    if db(top) > loudness.MAX_PEAK_DBFS:
        problems.append("peak %.1f dBFS, above %g" % (db(top), loudness.MAX_PEAK_DBFS))
    target = loudness.TARGET_LUFS[kind]
    lufs = loudness.integrated_loudness(values, rate)
    if not abs(lufs - target) <= loudness.TOLERANCE_LU:
        problems.append("loudness %.1f LUFS, not within %g LU of the %s target %g LUFS" % (
            lufs, loudness.TOLERANCE_LU, kind, target))
    tail = loudness.trailing_silence(values, rate)
    if tail >= loudness.MAX_TRAILING_SILENCE_S:
        problems.append("%.0f ms of silence after the last sound (under %.0f ms allowed)" % (
            1000 * tail, 1000 * loudness.MAX_TRAILING_SILENCE_S))
    fade = loudness.fade_problem(values, rate)
    if fade:
        problems.append(fade)
    return problems


def bible_rows(path):
    """The (row, name, kind) triples of the bible's sound table."""
    rows = []
    in_sounds = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                in_sounds = line.strip() == "## Sound rows"
                continue
            m = re.match(r"^\|\s*(\d+)\s*\|\s*([A-Za-z0-9_]+)\s*\|\s*(music|effect)\s*\|", line)
            if in_sounds and m:
                rows.append((int(m.group(1)), m.group(2), m.group(3)))
    return rows


def recipe_names():
    sys.path.insert(0, HERE)
    try:
        import effects
    finally:
        sys.path.pop(0)
    return set(effects.RECIPES)


def check_set(root):
    """Checks the whole set under root; returns (passed, failures)."""
    passed = 0
    failures = []

    def verdict(label, problems):
        nonlocal passed
        if problems:
            failures.append("%s: %s" % (label, "; ".join(problems)))
        else:
            passed += 1

    names = [name for _, name, _ in ROWS]
    problems = []
    if [r for r, _, _ in ROWS] != list(range(len(ROWS))) or len(ROWS) != 31:
        problems.append("the rows are not 0..30")
    for name in names:
        if not NAME_PATTERN.match(name):
            problems.append("%s is not 7 to 18 upper-case letters and underscores" % name)
    if len(set(names)) != len(names):
        problems.append("a name appears twice")
    verdict("names", problems)

    bible = os.path.join(root, "..", "..", "docs", "book-bible.md")
    if os.path.exists(bible):
        rows = bible_rows(bible)
        verdict("bible", [] if rows == ROWS else
                ["the sound table differs: %s" % sorted(set(rows) ^ set(ROWS))])

    wav_dir = os.path.join(root, "wav")
    present = sorted(os.listdir(wav_dir)) if os.path.isdir(wav_dir) else []
    extra = [f for f in present if f not in {n + ".wav" for n in names}]
    verdict("wav/ contents", ["unexpected %s" % ", ".join(extra)] if extra else [])

    recipes = recipe_names() if os.path.exists(os.path.join(root, "effects.py")) else set()
    sources = []
    for _, name, kind in ROWS:
        if kind == "music" and not os.path.exists(os.path.join(root, "abc", name + ".abc")):
            sources.append("no score abc/%s.abc" % name)
        if kind == "effect" and name not in recipes:
            sources.append("no recipe for %s in effects.py" % name)
    stray = recipes - {n for _, n, k in ROWS if k == "effect"}
    if stray:
        sources.append("recipes for unknown effects: %s" % ", ".join(sorted(stray)))
    verdict("sources", sources)

    total = 0
    for _, name, kind in ROWS:
        path = os.path.join(wav_dir, name + ".wav")
        if not os.path.exists(path):
            verdict(name, ["wav/%s.wav is missing" % name])
            continue
        total += os.path.getsize(path)
        verdict(name, check_file(path, kind))
    verdict("total size", [] if total <= MAX_TOTAL_BYTES else
            ["%d bytes, over %d" % (total, MAX_TOTAL_BYTES)])
    return passed, failures


# --------------------------------------------------------------------------
# Self-test: the checker must refuse each of these broken files.
# --------------------------------------------------------------------------

# The level of a 440 Hz tone at each group's loudness target.
TONE_LEVEL = {kind: 10 ** ((lufs + 3.0) / 20) for kind, lufs in loudness.TARGET_LUFS.items()}


def make_wave(rate=22050, bits=16, channels=1, seconds=1.0, level=TONE_LEVEL["effect"], tag=1,
              extra_chunk=False, fmt_extra=False, tone=True, fade=0.02, tail=0.0, blip=0.0):
    """A 440 Hz tone: faded out over `fade` seconds, then `tail` seconds of silence; a
    `blip` puts a click of that level in the last half millisecond."""
    n = int(rate * seconds)
    vals = [level * math.sin(2 * math.pi * 440 * i / rate) if tone else 0.0 for i in range(n)]
    m = int(fade * rate)
    for j in range(min(m, n)):
        vals[n - 1 - j] *= j / max(1, m - 1)
    if blip:
        for j in range(int(0.0005 * rate)):
            vals[n - 1 - j] = blip * (1 if j % 2 else -1)
    vals += [0.0] * int(tail * rate)
    if bits == 16:
        body = b"".join(struct.pack("<h", int(round(v * 32767))) for v in vals for _ in range(channels))
    else:
        body = bytes(int(round(128 + v * 127)) for v in vals for _ in range(channels))
    align = channels * bits // 8
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits)
    if fmt_extra:
        fmt += struct.pack("<H", 0)
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt
    if extra_chunk:
        info = b"INFOISFT\x06\x00\x00\x00sound\x00"
        chunks += b"LIST" + struct.pack("<I", len(info)) + info
    chunks += b"data" + struct.pack("<I", len(body)) + body
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def self_test():
    cases = [
        # label, kind, fixture arguments, fault expected in the report (None: good)
        ("good effect", "effect", {}, None),
        ("good 8-bit effect", "effect", {"bits": 8, "rate": 11025}, None),
        ("good music", "music", {"seconds": 7.0, "level": TONE_LEVEL["music"]}, None),
        ("stereo", "effect", {"channels": 2}, "channels"),
        ("not PCM", "effect", {"tag": 3}, "format tag"),
        ("LIST chunk", "effect", {"extra_chunk": True}, "between the format"),
        ("long format chunk", "effect", {"fmt_extra": True}, "format chunk of 18"),
        ("44.1 kHz", "effect", {"rate": 44100}, "Hz"),
        ("effect too long", "effect", {"seconds": 3.5}, "s long"),
        ("effect too short", "effect", {"seconds": 0.3}, "s long"),
        ("music too short", "music", {"seconds": 5.0}, "s long"),
        ("music at 11 kHz", "music", {"rate": 11025, "seconds": 7.0}, "Hz"),
        ("music in 8 bits", "music", {"bits": 8, "seconds": 7.0}, "bits"),
        ("silent", "effect", {"tone": False}, "silent"),
        ("clipped", "effect", {"level": 1.0}, "clipped"),
        ("a peak over -1 dBFS", "effect", {"level": 0.95}, "peak"),
        ("an effect 3 LU too loud", "effect", {"level": TONE_LEVEL["effect"] * 1.41}, "loudness"),
        ("an effect 3 LU too quiet", "effect", {"level": TONE_LEVEL["effect"] / 1.41}, "loudness"),
        ("an effect at the music's level", "effect", {"level": TONE_LEVEL["music"] * 1.2}, "loudness"),
        ("music 3 LU too quiet", "music", {"seconds": 7.0, "level": TONE_LEVEL["music"] / 1.41},
         "loudness"),
        ("an effect within 2 LU", "effect", {"level": TONE_LEVEL["effect"] * 1.2}, None),
        ("150 ms of trailing silence", "effect", {"tail": 0.15}, "silence after"),
        ("90 ms of trailing silence", "effect", {"tail": 0.09}, None),
        ("no fade: cut off mid-tone", "effect", {"fade": 0.0}, "fade out"),
        ("a 2 ms fade", "effect", {"fade": 0.002}, "fade out"),
        ("a 5 ms fade", "effect", {"fade": 0.0055}, None),
        ("a click at the very end", "effect", {"blip": 0.05}, "click"),
    ]
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for label, kind, args, fault in cases:
            path = os.path.join(tmp, "case.wav")
            with open(path, "wb") as f:
                f.write(make_wave(**args))
            problems = check_file(path, kind)
            ok = (not problems) if fault is None else any(fault in p for p in problems)
            if not ok:
                failed += 1
                print("self-test %s: expected %s, got %s" % (label, fault or "no problem", problems or "none"))
        # a truncated file: the data size no longer matches
        path = os.path.join(tmp, "cut.wav")
        with open(path, "wb") as f:
            f.write(make_wave()[:-100])
        problems = check_file(path, "effect")
        if not any("size" in p for p in problems):
            failed += 1
            print("self-test truncated: expected a size problem, got %s" % problems)
    total = len(cases) + 1
    print("self-test: %d passed, %d failed" % (total - failed, failed))
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if argv[1:]:
        sys.stderr.write(__doc__)
        return 2
    passed, failures = check_set(HERE)
    for f in failures:
        print("FAIL " + f)
    print("sounds: %d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
