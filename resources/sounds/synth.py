#!/usr/bin/env python3
"""The signal helpers that effects.py's recipes are built from (standard library only).

A signal is a plain list of floats at RATE samples per second, mono. The helpers
make noise (white, pink, brown), slow random curves and envelopes, mix and scale
signals, filter them (biquads, resonator banks, a one-pole low-pass), and make
the sources the recipes shape: damped sines, harmonic series, bubbles and
grains. Every random source is the Random handed in, so a recipe seeded from
its effect's name always makes the same samples.

Original work of the Quillmoor authors, CC0-1.0.
"""

import math

RATE = 22050
NYQUIST = RATE / 2
TAU = 2.0 * math.pi

# --------------------------------------------------------------------------
# Signal helpers.
# --------------------------------------------------------------------------

def samples(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * samples(seconds)


def white(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def pink(n, rng):
    """Pink noise (equal energy per octave), Kellett's economy filter."""
    b0 = b1 = b2 = 0.0
    out = []
    for _ in range(n):
        w = rng.uniform(-1.0, 1.0)
        b0 = 0.99765 * b0 + w * 0.0990460
        b1 = 0.96300 * b1 + w * 0.2965164
        b2 = 0.57000 * b2 + w * 1.0526913
        out.append((b0 + b1 + b2 + w * 0.1848) * 0.25)
    return out


def brown(n, rng, leak=0.995):
    """Red (Brownian) noise: leaky integral of white noise."""
    y = 0.0
    out = []
    for _ in range(n):
        y = leak * y + rng.uniform(-1.0, 1.0) * 0.1
        out.append(y)
    return out


def smooth_curve(n, rng, points_per_second, lo, hi):
    """A slowly wandering curve between lo and hi (cosine-interpolated)."""
    count = max(2, int(n / RATE * points_per_second) + 2)
    knots = [rng.uniform(lo, hi) for _ in range(count)]
    step = n / (count - 1)
    out = []
    for i in range(n):
        pos = i / step
        k = int(pos)
        if k >= count - 1:
            k = count - 2
        f = pos - k
        f = (1 - math.cos(f * math.pi)) / 2
        out.append(knots[k] * (1 - f) + knots[k + 1] * f)
    return out




def envelope(n, points):
    """Piecewise-linear envelope through (seconds, value) points."""
    pts = sorted(points)
    out = [pts[-1][1]] * n
    seg = 0
    for i in range(n):
        t = i / RATE
        if t <= pts[0][0]:
            out[i] = pts[0][1]
            continue
        while seg < len(pts) - 2 and t > pts[seg + 1][0]:
            seg += 1
        t0, v0 = pts[seg]
        t1, v1 = pts[seg + 1]
        if t >= t1:
            out[i] = v1
        else:
            out[i] = v0 + (v1 - v0) * (t - t0) / (t1 - t0)
    return out


def multiply(a, b):
    return [x * y for x, y in zip(a, b)]


def scale(a, g):
    return [x * g for x in a]


def add_into(dst, src, at_seconds=0.0, gain=1.0):
    """Mixes src into dst starting at at_seconds; dst grows if needed."""
    start = samples(at_seconds)
    end = start + len(src)
    if end > len(dst):
        dst.extend([0.0] * (end - len(dst)))
    for i, v in enumerate(src):
        dst[start + i] += v * gain
    return dst


def peak(a):
    return max((abs(x) for x in a), default=0.0)


def normalise(a, level=0.5):
    p = peak(a)
    return [x * level / p for x in a] if p > 0 else a


class Biquad:
    """One second-order section (RBJ cookbook), transposed direct form II."""

    def __init__(self, kind, freq, q=0.707):
        self.kind = kind
        self.z1 = self.z2 = 0.0
        self.set(freq, q)

    def set(self, freq, q):
        freq = min(max(freq, 10.0), NYQUIST * 0.95)
        w0 = TAU * freq / RATE
        cw, sw = math.cos(w0), math.sin(w0)
        alpha = sw / (2.0 * q)
        if self.kind == "lp":
            b0, b1, b2 = (1 - cw) / 2, 1 - cw, (1 - cw) / 2
        elif self.kind == "hp":
            b0, b1, b2 = (1 + cw) / 2, -(1 + cw), (1 + cw) / 2
        elif self.kind == "bp":
            b0, b1, b2 = alpha, 0.0, -alpha
        else:
            raise ValueError(self.kind)
        a0 = 1 + alpha
        self.b0, self.b1, self.b2 = b0 / a0, b1 / a0, b2 / a0
        self.a1, self.a2 = -2 * cw / a0, (1 - alpha) / a0

    def run(self, x):
        y = self.b0 * x + self.z1
        self.z1 = self.b1 * x - self.a1 * y + self.z2
        self.z2 = self.b2 * x - self.a2 * y
        return y


def filt(sig, kind, freq, q=0.707, step=16):
    """Filters sig; freq (and q) may be a number or a per-sample list."""
    f0 = freq[0] if isinstance(freq, list) else freq
    q0 = q[0] if isinstance(q, list) else q
    bq = Biquad(kind, f0, q0)
    varying = isinstance(freq, list) or isinstance(q, list)
    out = []
    for i, x in enumerate(sig):
        if varying and i % step == 0:
            bq.set(freq[i] if isinstance(freq, list) else freq,
                   q[i] if isinstance(q, list) else q)
        out.append(bq.run(x))
    return out


def resonators(sig, bank, step=16):
    """Parallel band-pass bank: bank is a list of (freq, q, gain)."""
    out = [0.0] * len(sig)
    for freq, q, gain in bank:
        y = filt(sig, "bp", freq, q, step)
        for i, v in enumerate(y):
            out[i] += v * gain
    return out


def onepole_lp(sig, freq):
    a = math.exp(-TAU * freq / RATE)
    y = 0.0
    out = []
    for x in sig:
        y = (1 - a) * x + a * y
        out.append(y)
    return out


def tail_fade(sig, seconds=0.005):
    """Fades the last few milliseconds so a cut-off partial makes no click."""
    m = min(len(sig), samples(seconds))
    for j in range(m):
        sig[len(sig) - 1 - j] *= j / m
    return sig


def damped_sine(freq, decay, seconds, amp=1.0, phase=0.0, glide=0.0):
    """A partial that starts at full level and dies away with time constant
    decay (seconds). glide bends the pitch: freq * (1 + glide * t)."""
    n = samples(seconds)
    out = []
    ph = phase
    for i in range(n):
        t = i / RATE
        f = freq * (1 + glide * t)
        if f < NYQUIST:
            out.append(amp * math.exp(-t / decay) * math.sin(ph))
        else:
            out.append(0.0)
        ph += TAU * f / RATE
    return tail_fade(out)


def harmonic_source(f0, tilt=1.0, max_harmonics=60, odd_even=None):
    """A band-limited pulse-like source following the per-sample pitch list
    f0. Harmonic k has level 1/k**tilt; odd_even (a, b) weights odd and even
    harmonics differently for a hollower or brighter voice."""
    n = len(f0)
    out = [0.0] * n
    phase = 0.0
    weights = []
    for k in range(1, max_harmonics + 1):
        w = 1.0 / k ** tilt
        if odd_even:
            w *= odd_even[0] if k % 2 else odd_even[1]
        weights.append(w)
    for i in range(n):
        f = f0[i]
        phase += TAU * f / RATE
        if phase > TAU * 1000:
            phase -= TAU * 1000
        s = 0.0
        kmax = min(max_harmonics, int(NYQUIST * 0.92 / max(f, 1.0)))
        for k in range(1, kmax + 1):
            s += weights[k - 1] * math.sin(k * phase)
        out[i] = s
    return out


def glide(n, points):
    """A per-sample pitch contour through (seconds, Hz) points."""
    return envelope(n, points)


def chirp_bubble(freq, seconds, rise, decay, amp=1.0):
    """A bubble: a sine whose pitch rises as it rings (Minnaert resonance)."""
    n = samples(seconds)
    out = []
    ph = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (1 + rise * t)
        a = amp * math.exp(-t / decay)
        if t < 0.002:
            a *= t / 0.002
        out.append(a * math.sin(ph))
        ph += TAU * min(f, NYQUIST * 0.95) / RATE
    return tail_fade(out)


def grains(n, rng, rate_per_second, length=0.002, kind="click"):
    """Sparse random impulses (clicks), rate may be a per-sample list."""
    out = [0.0] * n
    i = 0
    while i < n:
        r = rate_per_second[i] if isinstance(rate_per_second, list) else rate_per_second
        if r <= 0:
            i += 64
            continue
        gap = rng.expovariate(r)
        i += max(1, int(gap * RATE))
        if i >= n:
            break
        a = rng.uniform(0.3, 1.0) * (1 if rng.random() < 0.5 else -1)
        m = max(1, samples(length))
        for j in range(m):
            if i + j < n:
                out[i + j] += a * math.exp(-j / (m / 3.0)) * (rng.uniform(-1, 1) if kind == "noise" else 1.0)
    return out
