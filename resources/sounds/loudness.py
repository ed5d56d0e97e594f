"""Loudness, silence and fade measures of the sound set (standard library only).

The loudness is the integrated loudness of ITU-R BS.1770-4 and EBU R128, in LUFS: the
K-weighting filter (a high shelf and a high pass, designed for the file's own sample
rate), mean squares over 400 ms blocks that overlap by 75%, an absolute gate at -70 LUFS
and a relative gate 10 LU below the loudness of the blocks that pass it. It agrees with
ffmpeg's ebur128 filter to a tenth of a LU on the book's sounds.

Used by check.py (the rules) and level.py (which levels the rendered files to them).
"""

import math

# The groups' loudness targets and how far a file may stray from its group's target.
TARGET_LUFS = {"music": -21.0, "effect": -23.0}
TOLERANCE_LU = 2.0
# A sample below this level counts as silence at the end of a file; at most this much of
# it may trail the last sound.
SILENCE_DBFS = -60.0
MAX_TRAILING_SILENCE_S = 0.100
# Every file ends in a fade of at least this long.
MIN_FADE_S = 0.005
# Peaks stay at or below this level once a file is levelled.
MAX_PEAK_DBFS = -1.0


def db(x):
    return 20 * math.log10(x) if x > 0 else -math.inf


def _biquad(values, b0, b1, b2, a1, a2):
    out = []
    x1 = x2 = y1 = y2 = 0.0
    append = out.append
    for x in values:
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, x
        y2, y1 = y1, y
        append(y)
    return out


def k_weighted(values, rate):
    """The samples through BS.1770's K-weighting filter at the given sample rate."""
    # stage 1: the head's high shelf, +4 dB above about 1.7 kHz
    f0, gain, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = math.tan(math.pi * f0 / rate)
    vh = 10 ** (gain / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = _biquad(values, (vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0,
                    (vh - vb * k / q + k * k) / a0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    # stage 2: the high pass below about 38 Hz
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / rate)
    a0 = 1 + k / q + k * k
    return _biquad(shelf, 1.0, -2.0, 1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)


def integrated_loudness(values, rate):
    """BS.1770 integrated loudness in LUFS; -inf for a file shorter than one block or
    gated away entirely."""
    weighted = k_weighted(values, rate)
    block = int(round(0.4 * rate))
    step = int(round(0.1 * rate))
    if len(weighted) < block:
        return -math.inf
    sums = [0.0]
    total = 0.0
    for v in weighted:
        total += v * v
        sums.append(total)
    powers = [(sums[i + block] - sums[i]) / block for i in range(0, len(weighted) - block + 1, step)]

    def lufs(p):
        return -0.691 + 10 * math.log10(p) if p > 0 else -math.inf

    gated = [p for p in powers if lufs(p) > -70.0]
    if not gated:
        return -math.inf
    relative = lufs(sum(gated) / len(gated)) - 10.0
    kept = [p for p in gated if lufs(p) > relative]
    return lufs(sum(kept) / len(kept))


def trailing_silence(values, rate):
    """Seconds after the last sample at or above SILENCE_DBFS."""
    limit = 10 ** (SILENCE_DBFS / 20)
    n = len(values)
    last = n - 1
    while last >= 0 and abs(values[last]) < limit:
        last -= 1
    return (n - 1 - last) / rate


def fade_problem(values, rate):
    """None when the file ends in a fade of at least MIN_FADE_S, else what is wrong. Unless
    it is silence already (below SILENCE_DBFS), the end must fall away: the last
    MIN_FADE_S at least 3 dB quieter (RMS) than the MIN_FADE_S before them (a linear fade
    of that length takes 4.8 dB off), and no millisecond of them peaking more than 1 dB
    above the loudest millisecond before it (a sound cut off as it swells is a click)."""
    n = int(math.ceil(MIN_FADE_S * rate))
    ms = int(math.ceil(0.001 * rate))
    if len(values) < 2 * n:
        return "shorter than its fade"

    def rms(part):
        return math.sqrt(sum(v * v for v in part) / len(part))

    silence = 10 ** (SILENCE_DBFS / 20)
    last, before = rms(values[-n:]), rms(values[-2 * n:-n])
    if before >= silence and db(last) > db(before) - 3.0:
        return "the last %.0f ms do not fade out (%.1f dBFS after %.1f dBFS)" % (
            1000 * MIN_FADE_S, db(last), db(before))
    start = len(values) - n
    loudest = max(abs(v) for v in values[start - ms:start])
    for at in range(start, len(values), ms):
        top = max(abs(v) for v in values[at:at + ms])
        if top >= silence and top > loudest * 10 ** (1.0 / 20):
            return "ends in a click: %.1f dBFS %.1f ms before the end, after %.1f dBFS" % (
                db(top), 1000 * (len(values) - at) / rate, db(loudest))
        loudest = max(loudest, top)
    return None
