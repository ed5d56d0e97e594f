#!/usr/bin/env python3
"""Synthesises the Quillmoor sound effects from the recipes below.

    effects.py list              print the effect names, one a line
    effects.py NAME DRY.wav      write the dry synthesis of NAME to DRY.wav
                                 (22,050 Hz, 16-bit, mono) and print the sox
                                 effect chain that finishes it

render.sh runs the second form for every effect and hands the printed chain to
sox, which adds room, fades and the final level. Everything here is the
standard library and synth.py (the signal helpers the recipes are made of);
every random source is seeded from the effect's name, so a run always produces
the same samples.

Original work of the Quillmoor authors, CC0-1.0.
"""

import math
import random
import struct
import sys
import wave
import zlib

from synth import (  # the signal helpers; a signal is a list of floats at RATE
    RATE,
    TAU,
    add_into,
    brown,
    chirp_bubble,
    damped_sine,
    envelope,
    filt,
    glide,
    grains,
    harmonic_source,
    multiply,
    normalise,
    onepole_lp,
    pink,
    resonators,
    samples,
    scale,
    silence,
    smooth_curve,
    white,
)

# Peak level of every finished effect, in dBFS (the music is set to the same).
PEAK_DB = -3


# --------------------------------------------------------------------------
# Recipes. Each takes a seeded Random and returns (signal, sox chain).
# The chain is applied by sox after the dry signal; it always ends with the
# fades and the level from finish().
# --------------------------------------------------------------------------

def finish(fade_in=0.005, fade_out=0.05, extra=""):
    chain = extra.split() if extra else []
    chain += ["channels", "1"]  # reverb makes two channels of one
    chain += ["highpass", "20"]  # no DC offset or subsonic drift
    # "END" becomes the signal's length in main(): sox 14.4 misplaces a fade
    # given as "-0" (from the end) once reverb has changed the channel count
    chain += ["fade", "q", str(fade_in), "END", str(fade_out)]
    chain += ["norm", str(PEAK_DB)]
    return chain


def moor_wind(rng):
    dur = 3.0
    n = samples(dur)
    src = pink(n, rng)
    centre = smooth_curve(n, rng, 1.6, 280, 950)
    body = filt(src, "bp", centre, 1.4)
    gust = smooth_curve(n, rng, 2.2, 0.25, 1.0)
    gust = [g * g for g in gust]
    whistle_f = smooth_curve(n, rng, 1.2, 900, 1500)
    whistle = filt(white(n, rng), "bp", whistle_f, 22.0)
    rumble = filt(brown(n, rng), "lp", 120.0)
    out = [0.0] * n
    for i in range(n):
        g = gust[i]
        out[i] = body[i] * g + whistle[i] * 0.45 * g * g + rumble[i] * 0.25 * (0.5 + g)
    out = multiply(out, envelope(n, [(0, 0), (0.6, 1), (dur - 0.8, 1), (dur, 0)]))
    return out, finish(0.05, 0.3, "highpass 40")


def jackdaw_call(rng):
    out = silence(0.95)
    for at, lift in ((0.04, 1.0), (0.36, 1.08)):
        d = 0.13
        n = samples(d)
        f0 = glide(n, [(0, 780 * lift), (0.025, 930 * lift), (0.07, 860 * lift), (d, 650 * lift)])
        # a rough, slightly unsteady voice
        f0 = [f * (1 + 0.03 * math.sin(TAU * 70 * i / RATE)) for i, f in enumerate(f0)]
        src = harmonic_source(f0, tilt=0.7, max_harmonics=14)
        voiced = resonators(src, [(1500 * lift, 4.0, 1.0), (2600 * lift, 5.0, 0.7), (3900, 6.0, 0.3)])
        harsh = filt(white(n, rng), "bp", 2200 * lift, 1.5)
        env = envelope(n, [(0, 0), (0.006, 1), (0.05, 0.85), (d, 0)])
        call = [(voiced[i] + harsh[i] * 0.35) * env[i] for i in range(n)]
        click = filt(white(samples(0.006), rng), "hp", 3000)
        click = multiply(click, envelope(len(click), [(0, 1), (0.006, 0)]))
        add_into(out, scale(click, 0.6), at - 0.004)
        add_into(out, call, at)
    return out, finish(0.002, 0.08, "reverb 25 60 30 100 5 -6")


def bell_toll(rng):
    dur = 3.0
    n = samples(dur)
    hum = 98.0
    # partials of a large tuned bell relative to the hum, with their decays:
    # hum, prime, minor-third tierce, quint, nominal, and the bright clang above
    parts = [
        (1.0, 2.8, 0.55), (2.0, 2.2, 0.60), (2.4, 1.8, 0.45), (3.0, 1.3, 0.30),
        (4.0, 1.7, 0.70), (5.04, 0.9, 0.22), (5.34, 0.8, 0.18), (6.0, 0.7, 0.16),
        (8.0, 0.45, 0.12), (10.1, 0.3, 0.08), (12.2, 0.2, 0.06), (14.6, 0.12, 0.04),
        (17.3, 0.08, 0.03),
    ]
    out = [0.0] * n
    for ratio, decay, amp in parts:
        for detune in (-0.35, 0.35):  # the slow warble of a real bell
            add_into(out, damped_sine(hum * ratio + detune, decay, dur, amp * 0.5, rng.uniform(0, TAU)))
    strike = filt(white(samples(0.05), rng), "bp", 2200, 1.0)
    strike = multiply(strike, envelope(len(strike), [(0, 1), (0.05, 0)]))
    add_into(out, strike, 0.0, 0.5)
    # the very beginning swells over a few milliseconds, as the clapper lands
    out = multiply(out, envelope(n, [(0, 0), (0.004, 1), (dur, 1)]))
    return out, finish(0.001, 0.5, "reverb 45 40 80 100 0 -4")




def door_creak(rng):
    dur = 1.9
    n = samples(dur)
    # the hinge first catches in slow ticks, then slides into a groaning squeal
    # whose pitch follows the speed of the swinging door
    rate = glide(n, [(0, 22), (0.25, 55), (0.42, 160), (0.7, 300), (0.95, 240), (1.2, 390),
                     (1.5, 330), (1.72, 190), (dur, 110)])
    jitter = smooth_curve(n, rng, 25, 0.9, 1.1)
    pulses = [0.0] * n
    ph = 0.0
    for i in range(n):
        ph += rate[i] * jitter[i] / RATE
        if ph >= 1.0:
            ph -= 1.0
            pulses[i] = rng.uniform(0.7, 1.0)
    # every slip rings the door's wooden panels
    tone = resonators(pulses, [(480, 6, 1.0), (1100, 6, 0.8), (1900, 7, 0.55), (3000, 6, 0.3)])
    env = envelope(n, [(0, 0), (0.05, 0.6), (0.4, 0.8), (0.8, 1.0), (1.3, 0.9), (1.7, 0.6), (dur, 0)])
    out = filt(multiply(tone, env), "lp", 5000)
    return out, finish(0.01, 0.1, "reverb 30 50 40 100 0 -8")




def footsteps_heath(rng):
    dur = 2.5
    out = silence(dur)
    for k, at in enumerate((0.08, 0.64, 1.18, 1.76)):
        d = 0.32
        n = samples(d)
        # the foot landing on peat
        thud = filt(white(n, rng), "lp", 220)
        thud = multiply(thud, envelope(n, [(0, 0), (0.006, 1), (0.09, 0)]))
        # heather stems snapping under it: a burst of tiny clicks, thinning out
        snaps = grains(n, rng, envelope(n, [(0, 1800), (0.04, 1100), (0.15, 250), (0.25, 30), (d, 0)]), 0.0008)
        snaps = resonators(snaps, [(1400, 2.0, 0.6), (2600, 3.0, 1.0), (4300, 3.0, 0.7)])
        # and the brush of the twigs against the boot
        swish = filt(white(n, rng), "bp", rng.uniform(1600, 2200), 0.7)
        swish = multiply(swish, envelope(n, [(0, 0), (0.015, 1), (0.06, 0.5), (0.22, 0)]))
        step = [thud[i] * 2.5 + snaps[i] * 1.0 + swish[i] * 0.35 for i in range(n)]
        add_into(out, step, at, rng.uniform(0.8, 1.0) * (0.9 if k % 2 else 1.0))
    out = filt(out, "lp", 7000)
    return out, finish(0.005, 0.1, "reverb 10 60 20 100 0 -10")




def river_rush(rng):
    dur = 3.0
    n = samples(dur)
    body = filt(pink(n, rng), "lp", 3200)
    churn = filt(white(n, rng), "bp", smooth_curve(n, rng, 6, 500, 1400), 2.0)
    churn = multiply(churn, smooth_curve(n, rng, 9, 0.2, 1.0))
    out = [body[i] * 1.0 + churn[i] * 0.8 for i in range(n)]
    t = 0.0
    while t < dur - 0.1:
        t += rng.expovariate(45)
        bub = chirp_bubble(rng.uniform(350, 1500), 0.05, rng.uniform(2, 8), rng.uniform(0.008, 0.02), rng.uniform(0.05, 0.22))
        add_into(out, bub, t)
    out = out[:n]
    out = multiply(out, envelope(n, [(0, 0), (0.3, 1), (dur - 0.4, 1), (dur, 0)]))
    return out, finish(0.05, 0.3, "highpass 60")


def stones_hum(rng):
    dur = 3.0
    n = samples(dur)
    out = [0.0] * n
    base = 55.0
    for ratio, amp in ((1, 1.0), (1.5, 0.55), (2, 0.7), (3, 0.35), (4, 0.25), (5, 0.12)):
        for beat in (-0.4, 0.5):
            add_into(out, damped_sine(base * ratio + beat * ratio, 1000, dur, amp * 0.5, rng.uniform(0, TAU)))
    # a soft band of upper harmonics drifting, like a choir inside the stone
    src = harmonic_source([base] * n, tilt=0.6, max_harmonics=40)
    sweep = filt(src, "bp", glide(n, [(0, 440), (1.5, 770), (dur, 550)]), 9.0)
    trem = [0.85 + 0.15 * math.sin(TAU * 1.3 * i / RATE) for i in range(n)]
    env = envelope(n, [(0, 0), (0.8, 1), (2.2, 1), (dur, 0)])
    body = filt(src, "bp", 330, 2.0)
    out = [(out[i] * 0.6 + sweep[i] * 0.9 + body[i] * 0.5) * trem[i] * env[i] for i in range(n)]
    return out, finish(0.05, 0.2, "lowpass 1200 reverb 40 50 60 100 0 -8")


def bog_bubble(rng):
    dur = 2.0
    out = silence(dur)
    n = len(out)
    mud = filt(brown(n, rng), "lp", 200)
    mud = multiply(mud, smooth_curve(n, rng, 5, 0.1, 0.5))
    add_into(out, mud, 0, 0.3)
    for at, f, d in ((0.10, 160, 0.09), (0.42, 230, 0.07), (0.60, 120, 0.12),
                     (1.00, 300, 0.05), (1.14, 190, 0.08), (1.55, 140, 0.11)):
        # a thick bubble: its ring is squashed into a rounder, fuller "blorp"
        blorp = [math.tanh(2.5 * x) for x in chirp_bubble(f, d * 4, 4.0, d, 1.0)]
        gloop = filt(white(samples(d * 2), rng), "lp", 600)
        gloop = multiply(gloop, envelope(len(gloop), [(0, 0), (0.01, 1), (d * 2, 0)]))
        pop = filt(white(samples(0.012), rng), "bp", 900, 1.5)
        pop = multiply(pop, envelope(len(pop), [(0, 1), (0.012, 0)]))
        add_into(out, blorp, at)
        add_into(out, gloop, at, 0.4)
        add_into(out, pop, at + d * 1.5, 0.3)
    return out[:n], finish(0.01, 0.1, "lowpass 2500 reverb 15 70 20 100 0 -10")




def warden_rumble(rng):
    dur = 2.6
    n = samples(dur)
    f0 = glide(n, [(0, 52), (0.6, 58), (1.3, 55), (2.0, 49), (dur, 46)])
    wobble = smooth_curve(n, rng, 12, 0.96, 1.04)
    f0 = [f * w for f, w in zip(f0, wobble)]
    src = harmonic_source(f0, tilt=0.9, max_harmonics=60)
    # vowels drift from a closed hum to an open "aah" and back to "ooh"
    f1 = glide(n, [(0, 260), (0.7, 330), (1.4, 620), (2.0, 450), (dur, 300)])
    f2 = glide(n, [(0, 700), (0.7, 800), (1.4, 1050), (2.0, 850), (dur, 650)])
    voice = [a + b for a, b in zip(filt(src, "bp", f1, 5.0), scale(filt(src, "bp", f2, 7.0), 0.5))]
    growl = [0.75 + 0.25 * math.sin(TAU * 23 * i / RATE + 2 * math.sin(TAU * 3.1 * i / RATE)) for i in range(n)]
    sub = filt(src, "lp", 140)
    env = envelope(n, [(0, 0), (0.25, 0.8), (0.6, 1.0), (1.8, 0.9), (dur, 0)])
    out = [(voice[i] * 1.4 + sub[i] * 0.8) * growl[i] * env[i] for i in range(n)]
    return out, finish(0.02, 0.2, "lowpass 1800 reverb 50 60 80 100 10 -6")


def riddle_chime(rng):
    dur = 2.2
    out = silence(dur)
    for k, (at, f) in enumerate(((0.0, 1318.5), (0.11, 1661.2), (0.22, 1975.5), (0.36, 2637.0))):
        tone = [0.0] * samples(1.8)
        for ratio, decay, amp in ((1.0, 0.9, 1.0), (2.0, 0.35, 0.12), (2.76, 0.25, 0.35), (5.4, 0.08, 0.15)):
            add_into(tone, damped_sine(f * ratio, decay, 1.8, amp, rng.uniform(0, TAU)))
        add_into(out, tone, at, 0.8 if k < 3 else 1.0)
    return out, finish(0.001, 0.3, "reverb 55 30 60 100 0 -4")


def mere_lapping(rng):
    dur = 3.0
    out = silence(dur)
    n = len(out)
    bed = filt(pink(n, rng), "lp", 500)
    add_into(out, bed, 0, 0.15)
    for at in (0.05, 0.85, 1.6, 2.3):
        d = 0.7
        m = samples(d)
        swell = filt(pink(m, rng), "lp", glide(m, [(0, 400), (0.3, 1200), (d, 300)]), 0.8)
        swell = multiply(swell, envelope(m, [(0, 0), (0.28, 1.0), (0.36, 0.7), (d, 0)]))
        slap = filt(white(samples(0.1), rng), "bp", 900, 0.8)
        slap = multiply(slap, envelope(len(slap), [(0, 0), (0.008, 1), (0.1, 0)]))
        add_into(out, swell, at, rng.uniform(0.8, 1.0))
        add_into(out, slap, at + 0.27, 0.3)
        for _ in range(3):
            add_into(out, chirp_bubble(rng.uniform(700, 1800), 0.05, 6, 0.01, 0.12), at + rng.uniform(0.3, 0.6))
    out = out[:n]
    out = multiply(out, envelope(n, [(0, 0), (0.1, 1), (dur - 0.3, 1), (dur, 0)]))
    return out, finish(0.02, 0.2, "lowpass 6000 reverb 20 60 40 100 0 -10")




def oars_splash(rng):
    dur = 1.7
    out = silence(dur)
    n = len(out)
    slap = filt(white(samples(0.015), rng), "hp", 1500)
    add_into(out, multiply(slap, envelope(len(slap), [(0, 1), (0.015, 0)])), 0.03, 0.8)
    m = samples(0.45)
    splash = filt(white(m, rng), "bp", glide(m, [(0, 2800), (0.45, 1200)]), 0.7)
    splash = multiply(splash, envelope(m, [(0, 0), (0.01, 1), (0.08, 0.6), (0.45, 0)]))
    add_into(out, splash, 0.03)
    body = filt(pink(m, rng), "lp", 700)
    add_into(out, multiply(body, envelope(m, [(0, 0), (0.03, 1), (0.3, 0)])), 0.04, 1.2)
    for _ in range(26):
        add_into(out, chirp_bubble(rng.uniform(500, 2200), 0.06, rng.uniform(3, 9), rng.uniform(0.006, 0.02),
                                   rng.uniform(0.1, 0.35)), 0.05 + rng.uniform(0, 0.5))
    # the pole draws out and the water runs off it
    for _ in range(6):
        add_into(out, chirp_bubble(rng.uniform(180, 420), 0.2, 2.5, 0.05, 0.4), 0.55 + rng.uniform(0, 0.35))
    for _ in range(7):
        add_into(out, chirp_bubble(rng.uniform(900, 2000), 0.06, 8, 0.012, 0.25), 0.8 + rng.uniform(0, 0.7))
    return out[:n], finish(0.002, 0.15, "reverb 20 60 30 100 0 -10")


def heron_cry(rng):
    dur = 1.5
    out = silence(dur)
    d = 0.55
    n = samples(d)
    f0 = glide(n, [(0, 300), (0.05, 340), (0.3, 310), (d, 240)])
    f0 = [f * (1 + 0.04 * math.sin(TAU * 31 * i / RATE)) for i, f in enumerate(f0)]
    src = harmonic_source(f0, tilt=0.5, max_harmonics=30)
    # period doubling: every other cycle louder, the rasp of a heron's throat
    half = []
    ph = 0.0
    for f in f0:
        ph += TAU * f / 2 / RATE
        half.append(0.6 + 0.4 * math.sin(ph))
    src = multiply(src, half)
    voice = resonators(src, [(850, 3.0, 1.0), (1700, 4.0, 0.8), (2700, 5.0, 0.45), (3600, 6.0, 0.2)])
    rasp = filt(white(n, rng), "bp", 1600, 1.2)
    env = envelope(n, [(0, 0), (0.02, 1.0), (0.12, 0.9), (0.4, 0.8), (d, 0)])
    cry = [(voice[i] + rasp[i] * 0.4) * env[i] for i in range(n)]
    add_into(out, cry, 0.03)
    return out, finish(0.002, 0.15, "reverb 55 60 100 100 20 -3")


def moths_flutter(rng):
    dur = 2.0
    n = samples(dur)
    out = [0.0] * n
    for k in range(4):
        beat = smooth_curve(n, rng, 3, 24, 38)
        start = 0.02 if k == 0 else rng.uniform(0.1, 0.8)
        length = rng.uniform(0.8, 1.4)
        puff = filt(white(n, rng), "bp", rng.uniform(500, 1100), 0.7)
        ph = rng.uniform(0, 1)
        env = envelope(n, [(0, 0), (start, 0), (start + 0.15, 1), (start + length, 0.7),
                           (min(dur, start + length + 0.25), 0)])
        for i in range(n):
            ph += beat[i] / RATE
            w = abs(math.sin(math.pi * ph)) ** 6
            out[i] += puff[i] * w * env[i] * (0.7 + 0.3 * (k % 2))
    out = filt(out, "lp", 2500)
    return out, finish(0.02, 0.15, "reverb 20 70 30 100 0 -10")




def tower_echo(rng):
    dur = 2.6
    out = silence(dur)
    heel = filt(white(samples(0.03), rng), "bp", 1800, 1.5)
    heel = multiply(heel, envelope(len(heel), [(0, 0), (0.001, 1), (0.005, 0.6), (0.03, 0)]))
    thud = filt(white(samples(0.08), rng), "lp", 260)
    thud = multiply(thud, envelope(len(thud), [(0, 0), (0.003, 1), (0.08, 0)]))
    add_into(out, thud, 0.02, 1.4)
    add_into(out, heel, 0.02, 1.0)
    # the tower answers: slap-backs between the walls, darker each time
    step = out[:samples(0.15)]
    for k, (delay, g) in enumerate(((0.19, 0.55), (0.41, 0.38), (0.66, 0.26), (0.95, 0.17), (1.28, 0.1))):
        add_into(out, onepole_lp(step, 5000 / (k + 1.5)), delay, g)
    out = out[:samples(dur)]
    return out, finish(0.001, 0.3, "reverb 75 50 100 100 15 0")




def mill_creak(rng):
    dur = 3.0
    n = samples(dur)
    # three heaves of the wheel against its dry axle, each groan rising in
    # pitch as the wheel gives, the last one carrying on into a slow turn
    rate = glide(n, [(0, 0), (0.05, 40), (0.35, 105), (0.55, 70), (0.62, 0), (0.85, 0), (0.9, 45),
                     (1.25, 140), (1.5, 90), (1.58, 0), (1.75, 0), (1.8, 60), (2.2, 165), (2.6, 120), (dur, 140)])
    rate = [r * j for r, j in zip(rate, smooth_curve(n, rng, 12, 0.85, 1.15))]
    pulses = [0.0] * n
    ph = 0.0
    for i in range(n):
        if rate[i] <= 0:
            continue
        ph += rate[i] / RATE
        if ph >= 1.0:
            ph -= 1.0
            pulses[i] = rng.uniform(0.6, 1.0)
    groan = resonators(pulses, [(180, 8, 1.0), (420, 8, 0.8), (800, 8, 0.5), (1500, 6, 0.25)])
    out = normalise(filt(groan, "lp", 3000), 1.0)
    for at in (0.62, 1.58):  # the paddles knocking as the wheel lurches
        clunk = [0.0] * samples(0.3)
        for f, d, a in ((140, 0.06, 1.0), (310, 0.035, 0.6), (620, 0.02, 0.3)):
            add_into(clunk, damped_sine(f, d, 0.3, a))
        add_into(out, clunk, at, 0.45)
    # and once it turns, a paddle slaps the race and water runs off it
    for at in (2.05, 2.55):
        m = samples(0.35)
        splash = filt(white(m, rng), "bp", 1300, 0.8)
        splash = multiply(splash, envelope(m, [(0, 0), (0.01, 1), (0.35, 0)]))
        add_into(out, splash, at, 0.25)
        for _ in range(8):
            add_into(out, chirp_bubble(rng.uniform(500, 1500), 0.06, 6, 0.012, 0.12), at + rng.uniform(0, 0.35))
    return out[:n], finish(0.01, 0.2, "reverb 30 50 50 100 0 -8")




def thunder_roll(rng):
    dur = 3.0
    n = samples(dur)
    # the crack: a tearing cluster of bursts in the first few tenths
    m = samples(0.35)
    tear = grains(m, rng, envelope(m, [(0, 900), (0.1, 400), (0.35, 0)]), 0.004, "noise")
    tear = filt(tear, "hp", 250)
    crack = filt(white(m, rng), "hp", 200)
    crack = multiply(crack, envelope(m, [(0, 0), (0.003, 1), (0.05, 0.4), (0.35, 0)]))
    # the roll: deep red noise, plus a middle band so it carries on small speakers
    deep = normalise(filt(filt(brown(n, rng, 0.998), "lp", 180), "lp", 250), 1.0)
    mid = normalise(filt(filt(pink(n, rng), "lp", 700), "hp", 120), 1.0)
    swells = [0.0] * n
    for at, width, a in ((0.05, 0.5, 1.0), (0.5, 0.6, 0.8), (1.1, 0.7, 0.65), (1.7, 0.8, 0.45), (2.3, 0.7, 0.25)):
        for i in range(samples(at), min(n, samples(at + width))):
            x = (i / RATE - at) / width
            swells[i] += a * math.sin(math.pi * x) ** 2
    flutter = smooth_curve(n, rng, 18, 0.4, 1.0)
    crackle = filt(grains(n, rng, envelope(n, [(0, 120), (0.8, 50), (dur, 0)]), 0.004, "noise"), "lp", 1500)
    out = [deep[i] * swells[i] + mid[i] * swells[i] * flutter[i] * 1.6 + crackle[i] * 0.25 for i in range(n)]
    add_into(out, crack, 0.0, 0.6)
    add_into(out, tear, 0.0, 0.5)
    out = out[:n]
    out = multiply(out, envelope(n, [(0, 1), (dur - 0.6, 0.8), (dur, 0)]))
    return out, finish(0.002, 0.4, "reverb 60 70 100 100 20 -4")




def well_echo(rng):
    dur = 2.6
    out = silence(dur)
    drop = chirp_bubble(780, 0.2, 14, 0.035, 1.0)
    splash = filt(white(samples(0.02), rng), "hp", 2500)
    splash = multiply(splash, envelope(len(splash), [(0, 1), (0.02, 0)]))
    hit = add_into(list(drop), splash, 0.0, 0.3)
    add_into(out, hit, 0.04)
    # the shaft throws the drop back again and again, duller each time
    for k in range(1, 8):
        add_into(out, onepole_lp(hit, 6000 / (1 + 0.7 * k)), 0.04 + 0.29 * k, 0.62 ** k)
    return out[:samples(dur)], finish(0.001, 0.3, "reverb 75 60 70 100 0 -6")


def fox_bark(rng):
    dur = 1.7
    out = silence(dur)
    for at, lift in ((0.05, 1.0), (0.47, 1.05), (0.9, 0.97)):
        d = 0.17
        n = samples(d)
        f0 = glide(n, [(0, 420 * lift), (0.03, 760 * lift), (0.09, 690 * lift), (d, 430 * lift)])
        src = harmonic_source(f0, tilt=0.75, max_harmonics=20)
        rough = [0.8 + 0.2 * math.sin(TAU * 90 * i / RATE) for i in range(n)]
        f1 = glide(n, [(0, 700), (0.05, 1000), (d, 650)])
        voice = [a + b for a, b in zip(filt(src, "bp", f1, 3.0), scale(filt(src, "bp", 2200 * lift, 4.0), 0.6))]
        breath = filt(white(n, rng), "bp", 1800, 1.0)
        env = envelope(n, [(0, 0), (0.008, 1.0), (0.06, 0.8), (d, 0)])
        bark = [(voice[i] * rough[i] + breath[i] * 0.3) * env[i] for i in range(n)]
        add_into(out, bark, at)
    return out, finish(0.002, 0.15, "reverb 45 60 90 100 15 -6")


def waterfall_roar(rng):
    dur = 3.0
    n = samples(dur)
    roar = filt(pink(n, rng), "lp", 2500)
    deep = filt(brown(n, rng), "lp", 150)
    deep = normalise(deep, 0.8)
    hiss = filt(white(n, rng), "bp", smooth_curve(n, rng, 4, 2500, 4500), 1.0)
    mod = smooth_curve(n, rng, 7, 0.75, 1.0)
    out = [(roar[i] * 1.2 + deep[i] * 0.6 + hiss[i] * 0.18) * mod[i] for i in range(n)]
    out = multiply(out, envelope(n, [(0, 0), (0.25, 1), (dur - 0.4, 1), (dur, 0)]))
    return out, finish(0.05, 0.3, "highpass 30 reverb 30 50 60 100 0 -10")


def page_turn(rng):
    dur = 1.0
    n = samples(dur)
    out = [0.0] * n
    # the corner lifted between finger and thumb
    m = samples(0.12)
    lift = resonators(grains(m, rng, 350, 0.001), [(2600, 2.0, 1.0), (4200, 2.0, 0.6)])
    add_into(out, multiply(lift, envelope(m, [(0, 0), (0.02, 1), (0.12, 0.3)])), 0.03, 0.5)
    # the sheet swinging over: a swoosh that rises and falls, full of crinkles
    m = samples(0.38)
    swoosh = filt(white(m, rng), "bp", glide(m, [(0, 900), (0.2, 2600), (0.38, 1300)]), 0.9)
    swoosh = multiply(swoosh, smooth_curve(m, rng, 60, 0.35, 1.0))
    crinkle = resonators(grains(m, rng, envelope(m, [(0, 400), (0.18, 1200), (0.38, 300)]), 0.0012, "noise"),
                         [(3000, 1.5, 1.0), (5200, 2.0, 0.5)])
    env = envelope(m, [(0, 0), (0.16, 1.0), (0.3, 0.7), (0.38, 0.1)])
    add_into(out, multiply([a + b * 0.8 for a, b in zip(swoosh, crinkle)], env), 0.12)
    # and landing flat on the other side
    m = samples(0.08)
    flap = filt(white(m, rng), "lp", 700)
    flap = multiply(flap, envelope(m, [(0, 0), (0.004, 1), (0.08, 0)]))
    add_into(out, flap, 0.5, 2.2)
    m = samples(0.06)
    settle = filt(grains(m, rng, 800, 0.001, "noise"), "hp", 2500)
    add_into(out, multiply(settle, envelope(m, [(0, 1), (0.06, 0)])), 0.5, 0.5)
    out = filt(out[:n], "lp", 8000)
    return out, finish(0.005, 0.1, "reverb 10 60 15 100 0 -10")




def quill_scratch(rng):
    dur = 2.3
    n = samples(dur)
    out = [0.0] * n
    t = 0.05
    for length in (0.32, 0.16, 0.42, 0.12, 0.28, 0.22):
        m = samples(length)
        # the nib sticks and slips across the grain of the paper: each slip a
        # tiny click ringing the split nib, at a rate that follows the hand
        rate = smooth_curve(m, rng, 24, 120, 700)
        slips = grains(m, rng, rate, 0.0006)
        grit = resonators(slips, [(2700, 5.0, 1.0), (4300, 4.0, 0.8), (6200, 3.0, 0.35)])
        fibre = filt(white(m, rng), "bp", 5000, 1.0)
        press = smooth_curve(m, rng, 14, 0.45, 1.0)
        env = envelope(m, [(0, 0), (0.012, 1), (length - 0.03, 0.8), (length, 0)])
        stroke = [(grit[i] + fibre[i] * 0.06) * press[i] * env[i] for i in range(m)]
        add_into(out, stroke, t)
        # a little tick as the nib leaves the page
        add_into(out, resonators(grains(samples(0.01), rng, 400, 0.0006), [(3500, 4.0, 1.0)]), t + length, 0.5)
        t += length + rng.uniform(0.05, 0.14)
    return out[:n], finish(0.005, 0.1, "reverb 8 60 10 100 0 -10")


def lantern_light(rng):
    dur = 2.6
    n = samples(dur)
    out = [0.0] * n
    m = samples(0.14)
    scrape = filt(grains(m, rng, 3000, 0.001, "noise"), "bp", 3200, 0.9)
    scrape = multiply(scrape, envelope(m, [(0, 0), (0.01, 1), (0.12, 0.8), (0.14, 0)]))
    add_into(out, scrape, 0.05, 1.0)
    m = samples(0.6)
    flare = filt(filt(white(m, rng), "bp", 2500, 0.6), "lp", 7000)
    flare = multiply(flare, envelope(m, [(0, 0), (0.015, 1), (0.1, 0.6), (0.6, 0)]))
    pops = filt(grains(m, rng, envelope(m, [(0, 120), (0.6, 10)]), 0.0015, "noise"), "hp", 1200)
    add_into(out, flare, 0.17, 0.55)
    add_into(out, pops, 0.17, 0.9)
    m = samples(1.6)
    whump = filt(pink(m, rng), "lp", 350)
    flicker = smooth_curve(m, rng, 14, 0.5, 1.0)
    whump_env = envelope(m, [(0, 0), (0.12, 1), (0.4, 0.45), (1.3, 0.3), (1.6, 0)])
    flame = [whump[i] * flicker[i] * whump_env[i] for i in range(m)]
    add_into(out, flame, 0.85, 2.2)
    crackle = filt(grains(m, rng, 8, 0.002, "noise"), "hp", 1500)
    add_into(out, crackle, 0.9, 0.5)
    clink = [0.0] * samples(0.54)
    for f, d, a in ((3150, 0.12, 1.0), (4720, 0.08, 0.5), (6900, 0.05, 0.3)):
        add_into(clink, damped_sine(f, d, 0.54, a, rng.uniform(0, TAU)))
    add_into(out, clink, 2.05, 0.2)  # the lantern's glass closed over the flame
    return out[:n], finish(0.005, 0.1, "reverb 15 60 25 100 0 -10")


def magic_shimmer(rng):
    dur = 2.8
    n = samples(dur)
    out = [0.0] * n
    # a pentatonic cloud that rises two octaves
    for ratio in (1.0, 9 / 8, 5 / 4, 3 / 2, 5 / 3, 2.0, 9 / 4, 5 / 2):
        f_start = 330.0 * ratio
        ph = rng.uniform(0, TAU)
        trem_rate = rng.uniform(5, 9)
        for i in range(n):
            t = i / RATE
            f = f_start * 4 ** (t / dur)
            ph += TAU * f / RATE
            out[i] += math.sin(ph) * (0.7 + 0.3 * math.sin(TAU * trem_rate * t)) * 0.12
    swell = envelope(n, [(0, 0), (1.6, 1.0), (2.2, 0.8), (dur, 0)])
    out = multiply(out, swell)
    t = 0.1
    while t < dur - 0.4:
        frac = t / dur
        f = 1200 * 4 ** frac * rng.uniform(0.9, 1.2)
        ping = damped_sine(f, 0.12, 0.5, 1.0, rng.uniform(0, TAU))
        add_into(ping, damped_sine(f * 2.76, 0.05, 0.5, 0.3))
        add_into(out, ping, t, 0.08 + 0.2 * frac)
        t += rng.expovariate(6 + 22 * frac)
    return out[:n], finish(0.01, 0.4, "reverb 70 40 80 100 0 -2")


RECIPES = {
    "MOOR_WIND": moor_wind,
    "JACKDAW_CALL": jackdaw_call,
    "BELL_TOLL": bell_toll,
    "DOOR_CREAK": door_creak,
    "FOOTSTEPS_HEATH": footsteps_heath,
    "RIVER_RUSH": river_rush,
    "STONES_HUM": stones_hum,
    "BOG_BUBBLE": bog_bubble,
    "WARDEN_RUMBLE": warden_rumble,
    "RIDDLE_CHIME": riddle_chime,
    "MERE_LAPPING": mere_lapping,
    "OARS_SPLASH": oars_splash,
    "HERON_CRY": heron_cry,
    "MOTHS_FLUTTER": moths_flutter,
    "TOWER_ECHO": tower_echo,
    "MILL_CREAK": mill_creak,
    "THUNDER_ROLL": thunder_roll,
    "WELL_ECHO": well_echo,
    "FOX_BARK": fox_bark,
    "WATERFALL_ROAR": waterfall_roar,
    "PAGE_TURN": page_turn,
    "QUILL_SCRATCH": quill_scratch,
    "LANTERN_LIGHT": lantern_light,
    "MAGIC_SHIMMER": magic_shimmer,
}


def write_wav(path, sig):
    sig = normalise(sig, 0.5)  # headroom for the room added afterwards
    frames = bytearray()
    for x in sig:
        frames += struct.pack("<h", max(-32767, min(32767, int(round(x * 32767)))))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def main(argv):
    if len(argv) == 2 and argv[1] == "list":
        print("\n".join(RECIPES))
        return 0
    if len(argv) != 3 or argv[1] not in RECIPES:
        sys.stderr.write(__doc__)
        return 2
    name, path = argv[1], argv[2]
    rng = random.Random(zlib.crc32(name.encode("ascii")))
    sig, chain = RECIPES[name](rng)
    write_wav(path, sig)
    end = "%.6f" % (len(sig) / RATE)
    print(" ".join(end if word == "END" else word for word in chain))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
