#!/usr/bin/env python3
"""Levels one rendered sound to the set's rules (standard library only); render.sh runs it
as the last step of every file.

    level.py music|effect FILE.wav     rewrites FILE.wav in place

The file is brought to its group's loudness target (loudness.TARGET_LUFS), with a
look-ahead peak limiter holding the peaks at LIMIT_DBFS where the gain would push them
higher; the silence after the last sound is cut to TAIL_S, and the end fades out
linearly over FADE_S. The samples are written back as 16-bit PCM, rounded, without
dither, so the same input always gives the same file.
"""

import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check  # noqa: E402  (the WAVE reader)
import loudness  # noqa: E402

LIMIT_DBFS = -1.5      # the limiter's ceiling, under loudness.MAX_PEAK_DBFS
LOOKAHEAD_S = 0.002    # the limiter turns down this long before a peak
RELEASE_S = 0.060      # and comes back up over about this long
TAIL_S = 0.010         # kept after the last sample above loudness.SILENCE_DBFS
FADE_S = 0.020         # the final linear fade


def limited(values, gain, rate):
    """values times gain, with the peaks held under LIMIT_DBFS."""
    ceiling = 10 ** (LIMIT_DBFS / 20)
    need = [min(1.0, ceiling / (abs(v) * gain)) if v else 1.0 for v in values]
    ahead = max(1, int(LOOKAHEAD_S * rate))
    # the gain of each sample: at most what it needs, reached by a straight ramp down over
    # the `ahead` samples before it, and released slowly after it
    n = len(values)
    g = [1.0] * n
    ramp = 1.0
    for i in range(n - 1, -1, -1):  # attack, backwards: down to each dip in `ahead` samples
        ramp = min(need[i], ramp + 1.0 / ahead)
        g[i] = ramp
    k = 1.0 - math.exp(-1.0 / (RELEASE_S * rate))
    level = 1.0
    for i in range(n):  # release, forwards
        level = g[i] if g[i] < level else level + (g[i] - level) * k
        g[i] = level
    return [v * gain * gi for v, gi in zip(values, g)]


def trimmed(values, rate):
    """values without the silence after TAIL_S past the last sound, faded out."""
    silence = 10 ** (loudness.SILENCE_DBFS / 20)
    last = len(values) - 1
    while last > 0 and abs(values[last]) < silence:
        last -= 1
    out = values[:min(len(values), last + 1 + int(TAIL_S * rate))]
    fade = min(len(out), int(FADE_S * rate))
    for j in range(fade):  # j samples before the end: gain j / (fade - 1), 0 at the end
        out[len(out) - 1 - j] *= j / (fade - 1)
    return out


def level(values, rate, kind):
    """The file at its group's loudness target (to 0.05 LU), limited, trimmed, faded."""
    target = loudness.TARGET_LUFS[kind]
    gain = 10 ** ((target - loudness.integrated_loudness(values, rate)) / 20)
    out = values
    for _ in range(6):  # the limiter and the cut change the loudness a little: aim again
        out = trimmed(limited(values, gain, rate), rate)
        miss = target - loudness.integrated_loudness(out, rate)
        if abs(miss) < 0.05:
            break
        gain *= 10 ** (miss / 20)
    return out


def write_wave(path, rate, values):
    body = struct.pack("<%dh" % len(values),
                       *(max(-32768, min(32767, int(round(v * 32768)))) for v in values))
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(body), b"WAVE", b"fmt ", 16,
                         1, 1, rate, rate * 2, 2, 16, b"data", len(body))
    with open(path, "wb") as f:
        f.write(header + body)


def main(argv):
    if len(argv) != 3 or argv[1] not in loudness.TARGET_LUFS:
        sys.stderr.write(__doc__)
        return 2
    rate, bits, values = check.read_wave(argv[2])
    write_wave(argv[2], rate, level(values, rate, argv[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
