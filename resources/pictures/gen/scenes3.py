"""Story pictures, rows 32 to 50: the storm, the waterfall, midnight and the endings."""

import random

from artlib import *  # noqa: F401,F403
from figures import *  # noqa: F401,F403
from places import *  # noqa: F401,F403
from scenes1 import GREY_SKY, NIGHT_SKY, W, H  # noqa: F401
from scenes2 import hollow_tower_shape  # noqa: F401

SCENES = {}


def scene3(bmp, title):
    def reg(fn):
        SCENES[bmp] = (title, fn)
        return fn
    return reg


SUNRISE = [(0, "#5a7ab0"), (0.45, "#c9a8c0"), (0.75, "#f6c79a"), (1, "#ffe8b8")]


@scene3(1736, "a storm over the tor")
def storm(d):
    d.add(sky(d, [(0, "#151a2e"), (0.6, "#343c5c"), (1, "#4e5674")]))
    clouds = []
    rnd = random.Random(3)
    for i in range(16):
        clouds.append(ellipse(rnd.uniform(-20, 340), rnd.uniform(10, 80), rnd.uniform(40, 80), rnd.uniform(14, 26),
                              rnd.choice(["#262c46", "#2e3552", "#3a4262"])))
    d.add(g(clouds, filt=d.blur(4)))
    # lightning striking behind the tor, lighting the cloud
    d.add(glow(d, 236, 70, 90, "#c8d4ff", 0.5))
    d.add(stroke_path("M250,20 L236,56 L246,58 L226,104 L236,106 L218,140", "#f2f4ff", 3))
    d.add(stroke_path("M250,20 L236,56 L246,58 L226,104 L236,106 L218,140", "#ffffff", 1.2))
    d.add(hill(d, 150, 262, 190, 110, d.lin([(0, "#2a3046"), (1, "#1a2030")])))
    d.add(tor_stack(d, 100, hill_y(150, 262, 190, 110, 100) + 10, 0.7, 6, cols=["#3a4058", "#444a64", "#4e546e"]),
          tor_stack(d, 208, hill_y(150, 262, 190, 110, 208) + 10, 0.6, 7, n=3, cols=["#3a4058", "#444a64", "#4e546e"]))
    d.add(place(scriptorium(d, lit=True, wall="#4a5068", roof="#252a40"), 150, 114, 0.6))
    # rain
    rain = [line(x, y, x - 8, y + 22, "#9aa6c8", 0.8) for x, y in
            ((rnd.uniform(0, 340), rnd.uniform(0, 260)) for _ in range(120))]
    d.add(g(rain, op=0.45))
    d.add(ridge(d, 232, 10, 11, "#1a2026"))
    d.add(heather_field(d, 236, 260, 20, 4, 1.0, 1.4, cols=("#4a3a5a", "#5a4a6a", "#3e3450")))
    d.add(vignette(d, 0.5))


@scene3(1712, "Tuck carrying a golden letter in his beak")
def tuck_letter(d):
    d.add(sky(d, [(0, "#6a84b4"), (0.6, "#b4c2d8"), (1, "#e8e2d6")]))
    d.add(g([ellipse(60, 190, 100, 20, WHITE), ellipse(270, 70, 80, 16, WHITE), ellipse(220, 210, 90, 16, WHITE)],
            op=0.55, filt=d.blur(6)))
    d.add(ridge(d, 238, 10, 21, "#7a7a9a"))
    # a trail of sparkles behind him
    for i in range(9):
        d.add(sparkle(40 + i * 12, 170 - i * 6 + (i % 2) * 6, 2.5 + i * 0.25, LAMP2))
    d.add(place(tuck_flying(d), 160, 120, 4.2))
    d.add(golden_letter(d, "W", 252, 128, 34, rot=12))
    d.add(vignette(d, 0.3))


@scene3(1740, "the well of echoes")
def echo_well(d):
    d.add(sky(d, [(0, "#5a6486"), (1, "#b8bac8")]))
    d.add(ridge(d, 130, 20, 31, "#7a7a98"))
    d.add(fog_band(d, 134, 24, 0.6, seed=3))
    d.add(rect(0, 150, W, 110, d.lin([(0, MOSS2), (1, MOSS)])))
    for x, h in ((30, 80), (290, 90), (60, 60)):
        d.add(tree_bare(x, 160, h / 40, "#3e4458", x))
    # the well
    cx, cy = 160, 210
    d.add(ellipse(cx, cy + 4, 64, 10, INK, op=0.3))
    d.add(rect(cx - 54, cy - 40, 108, 40, STONE2))
    for r in range(4):
        for c in range(8):
            d.add(rect(cx - 54 + c * 14 + (r % 2) * 7 - 7 * (r % 2 and c == 7), cy - 40 + r * 10, 13, 9,
                       ["#9a9ea9", "#8a8e99", "#aeb2bc"][(r * 3 + c) % 3], rx=2))
    d.add(ellipse(cx, cy - 40, 54, 10, "#6a6e78"), ellipse(cx, cy - 40, 46, 7, "#0e1220"))
    # posts, roof and the windlass with its rope going down into the dark
    d.add(rect(cx - 50, cy - 112, 7, 72, PEAT2), rect(cx + 43, cy - 112, 7, 72, PEAT2))
    d.add(poly([(cx - 66, cy - 106), (cx, cy - 140), (cx + 66, cy - 106)], "#5a4a44"))
    d.add(poly([(cx - 66, cy - 106), (cx, cy - 140), (cx, cy - 106)], WHITE, op=0.08))
    d.add(rect(cx - 44, cy - 92, 88, 7, PEAT3, rx=3), stroke_path(f"M{cx + 44},{cy - 88} l10,0 l0,10", PEAT, 2.5))
    d.add(line(cx, cy - 85, cx, cy - 56, "#b8a888", 1.4), rect(cx - 6, cy - 60, 12, 11, PEAT3, rx=1))
    # echo rings rising from the well
    for i in range(5):
        d.add(ellipse(cx, cy - 48 - i * 18, 30 + i * 16, 5 + i * 2.5, "none", stroke=HEATHER4, sw=1.4, op=0.8 - i * 0.14))
    d.add(grass(d, 210, 258, 60, 5, MOSS4, 7), heather_field(d, 226, 258, 16, 6, 1.0, 1.6, 0, 80),
          heather_field(d, 226, 258, 16, 7, 1.0, 1.6, 240, 320))
    d.add(vignette(d))


@scene3(1746, "a fox in the heather")
def fox_heather(d):
    d.add(sky(d, [(0, "#5a6488"), (0.6, "#c69aa0"), (1, "#f0c8a0")]))
    d.add(glow(d, 70, 150, 90, "#ffd8a8", 0.6))
    d.add(ridge(d, 150, 16, 41, "#8a7a9a"))
    d.add(fog_band(d, 152, 16, 0.4, seed=5))
    d.add(rect(0, 164, W, 96, d.lin([(0, "#7a5a86"), (1, "#4a3a4e")])))
    d.add(heather_field(d, 166, 200, 50, 11, 0.5, 1.0))
    d.add(place(fox(d), 170, 216, 1.9))
    d.add(heather_field(d, 210, 262, 36, 12, 1.4, 2.2))
    d.add(vignette(d))


@scene3(1734, "the old library cave behind the waterfall")
def library_cave(d):
    d.add(rect(0, 0, W, H, "#1e2230"))
    # the cave mouth, curtained by falling water, bright behind
    d.add(path("M200,260 L204,120 Q214,40 262,34 Q310,40 320,110 L320,260 Z", d.lin([(0, "#cfe0ea"), (1, "#7aa0b8")])))
    rnd = random.Random(4)
    for i in range(26):
        x = 206 + i * 4.6
        d.add(line(x, 40, x + rnd.uniform(-2, 2), 260, WHITE, rnd.uniform(0.8, 2), op=rnd.uniform(0.3, 0.7)))
    d.add(g(rect(200, 40, 120, 220, WHITE), op=0.2, filt=d.blur(6)))
    # rock walls
    d.add(path("M0,0 L320,0 L320,40 Q300,20 262,24 Q204,30 194,120 L190,260 L0,260 Z",
               d.lin([(0, "#3a3e52"), (1, "#262a3a")], 0, 0, 1, 0)))
    # shelves cut into the rock, full of old books
    cols = ["#6b2f2a", "#4a5e3a", "#3d4a72", "#6e4a82", "#8c6a4c", "#7a3a2a"]
    for sy, x0, x1 in ((70, 20, 170), (118, 16, 174), (166, 14, 176)):
        d.add(rect(x0 - 4, sy - 36, x1 - x0 + 8, 40, "#141824", rx=6))
        x = x0
        while x < x1 - 6:
            w = rnd.uniform(5, 9)
            h = rnd.uniform(22, 32)
            lean = rnd.choice([0, 0, 0, 8])
            d.add(g(rect(x, sy - h, w, h, rnd.choice(cols)), f"rotate({lean} {f(x)} {sy})" if lean else None))
            d.add(line(x + 1, sy - h + 5, x + w - 1, sy - h + 5, BRASS2, 0.6, op=0.6))
            x += w + 0.8 + (6 if lean else 0)
        d.add(rect(x0 - 4, sy, x1 - x0 + 8, 4, "#4a4a5a"))
    d.add(rect(0, 210, 200, 50, d.lin([(0, "#3a3a48"), (1, "#22242e")])))
    # a lantern-lit reading stone with Wren and Tuck
    d.add(glow(d, 120, 200, 90, LAMP, 0.45))
    d.add(rect(90, 200, 60, 16, "#4e4e5e", rx=4), place(book_open(d, 44, 0.0, 8), 120, 202))
    d.add(place(lantern(d, lit=True), 62, 190, 0.9))
    d.add(place(wren(d, look=-1.5, mood="wonder"), 160, 250, 0.55))
    d.add(place(tuck(d), 140, 200, 0.55))
    d.add(vignette(d, 0.5))


@scene3(1710, "the waterfall")
def waterfall(d):
    d.add(sky(d, [(0, "#7a90b0"), (1, "#d8dce2")]))
    d.add(ridge(d, 90, 10, 51, "#9aa0b4"))
    # cliffs either side
    d.add(path("M0,40 Q60,30 120,50 L130,260 L0,260 Z", d.lin([(0, "#6a6e7e"), (1, "#3e4250")], 0, 0, 1, 0)))
    d.add(path("M320,30 Q260,34 206,52 L196,260 L320,260 Z", d.lin([(0, "#4a4e5e"), (1, "#6e7282")], 0, 0, 1, 0)))
    for y in range(60, 240, 22):
        d.add(line(0, y, 118, y + 6, "#4e5262", 1, op=0.5), line(206, y + 4, 320, y - 4, "#3e4250", 1, op=0.5))
    # the fall
    d.add(rect(118, 44, 90, 160, d.lin([(0, "#b8d0de"), (1, "#e8f2f6")], 0, 0, 1, 0)))
    rnd = random.Random(9)
    for i in range(30):
        x = 120 + i * 3
        d.add(line(x, 44, x, 200, rnd.choice([WHITE, "#9ab8cc", "#d8e8f0"]), rnd.uniform(1, 2.2), op=0.7))
    d.add(path("M118,44 Q163,36 208,44 L208,52 Q163,44 118,52 Z", WHITE, op=0.8))
    # plunge pool and spray
    d.add(ellipse(163, 226, 130, 26, d.lin([(0, WATER2), (1, WATER)])))
    d.add(g([ellipse(163, 200, 70, 22, WHITE), ellipse(120, 210, 40, 14, WHITE), ellipse(206, 210, 40, 14, WHITE)],
            op=0.75, filt=d.blur(6)))
    # a faint rainbow in the spray
    for i, c in enumerate(("#f29a9a", "#f6d08a", "#a6d89a", "#9ab8e6")):
        d.add(stroke_path(f"M{100 + i * 3},210 Q163,{136 + i * 3} {226 - i * 3},210", c, 2, op=0.35))
    # ferns
    for x, y, s in ((30, 250, 1.2), (290, 246, 1.1), (92, 222, 0.8), (236, 222, 0.8)):
        for a in range(-60, 61, 24):
            d.add(g(stroke_path("M0,0 Q6,-14 2,-28", MOSS3, 2.2), f"translate({x},{y}) rotate({a}) scale({s})"))
    d.add(heather_field(d, 232, 258, 10, 3, 1.0, 1.4, 0, 60), heather_field(d, 232, 258, 10, 4, 1.0, 1.4, 260, 320))
    d.add(vignette(d))


@scene3(1707, "the map table with a torn map")
def map_table(d):
    d.add(rect(0, 0, W, H, d.lin([(0, "#5a4034"), (1, "#3a2820")])))
    for y in range(0, H, 26):
        d.add(line(0, y, W, y + 4, "#2e1e18", 1, op=0.6))
    d.add(glow(d, 80, 60, 140, LAMP, 0.4))
    # the map, with a corner torn away
    mp = "M40,40 L280,34 L286,210 L200,214 L206,196 L188,190 L196,170 L176,160 L170,216 L36,220 Z"
    d.add(path(mp, INK, op=0.35, extra='transform="translate(3,4)"'))
    d.add(path(mp, d.lin([(0, "#f3e6c4"), (1, "#d8c49a")], 0, 0, 1, 1)))
    d.add(path(mp, "none", stroke="#a58a5a", sw=1.2))
    # what the map shows: hills, the tor, the mere, the tower, and a dotted road
    for x, y in ((70, 80), (90, 76), (110, 82), (230, 70), (250, 66)):
        d.add(path(f"M{x - 10},{y} Q{x},{y - 14} {x + 10},{y}", "none", stroke="#7a6a4a", sw=1.2))
    d.add(path("M140,90 L150,70 L160,90 Z", "#8a7a5a"), rect(146, 62, 8, 6, "#6a5a3a"))
    d.add(ellipse(96, 160, 34, 18, "#9ab0c0"), ellipse(96, 160, 34, 18, "none", stroke="#6a8090", sw=1))
    d.add(rect(250, 104, 8, 24, "#2a2a3a"))
    d.add(stroke_path("M60,200 Q120,140 150,92 Q190,120 250,120", "#8a5a3a", 1.4).replace(
        'stroke-linecap="round"', 'stroke-dasharray="3 3" stroke-linecap="round"'))
    for x, y in ((60, 120), (200, 150), (130, 190)):
        d.add(heather_tuft(x, y, 0.6, x))
    d.add(stroke_path("M246,180 l8,8 M254,180 l-8,8", "#b03a2a", 1.6))
    # the torn-off corner lying apart
    d.add(path("M232,226 L262,222 L270,246 L240,252 Z", "#e8d8b0"), path("M232,226 L262,222 L270,246 L240,252 Z", "none",
                                                                            stroke="#a58a5a", sw=1))
    # compass, candle, pins
    d.add(circle(56, 236, 14, BRASS), circle(56, 236, 11, PAPER), poly([(56, 226), (59, 236), (56, 246), (53, 236)], "#b03a2a"))
    d.add(rect(290, 60, 12, 40, PAPER), ellipse(296, 100, 14, 4, BRASS), glow(d, 296, 52, 30, LAMP, 0.7),
          ellipse(296, 54, 2.5, 5, EMBER), ellipse(296, 55, 1.2, 2.5, WHITE))
    for x, y in ((44, 44), (276, 38), (40, 216)):
        d.add(circle(x, y, 2.6, "#b03a2a"), circle(x - 0.6, y - 0.6, 0.8, WHITE))
    d.add(vignette(d, 0.45))


@scene3(1718, "Grandmother Marra on her chair of fog, fading, and Wren taking her hand")
def marra_fading(d):
    d.add(sky(d, [(0, "#8a90a0"), (1, "#d0d4da")]))
    d.add(ridge(d, 170, 10, 61, "#a0a4b0"))
    d.add(rect(0, 180, W, 80, d.lin([(0, "#8a9080"), (1, "#6a705e")])))
    # the chair of fog she sits on: a high back and arms of drifting grey
    d.add(g([path("M84,230 L86,120 Q112,96 138,120 L140,230 Z", FOG3),
             path("M70,232 Q72,176 92,172 L100,232 Z", FOG2), path("M128,232 L134,172 Q154,176 156,232 Z", FOG2)],
            op=0.75, filt=d.blur(2.5)))
    fade = d.lin([(0, WHITE, 0.85), (0.55, WHITE, 0.55), (1, WHITE, 0.05)], 0, 0, 0, 1)
    m = d.mask(rect(60, 30, 110, 210, fade))
    d.add(g(place(marra(d, mood="searching"), 112, 226, 1.5), mask=m))
    # her outline dissolving into drifting wisps
    for i in range(6):
        x = 84 + i * 10
        d.add(g(stroke_path(f"M{x},{200 - i * 6} Q{x + 20},{180 - i * 8} {x + 8},{160 - i * 10}", FOG4, 4),
                op=0.5, filt=d.blur(2)))
    # Wren hurrying in from the right, reaching for her grandmother's hand
    d.add(place(wren(d, look=-1.5, mood="worried", arm="forward"), 216, 242, 1.35, flip=True, rot=-5))
    d.add(stroke_path("M262,150 q10,4 14,14 M266,176 q8,4 10,12", FOG2, 1.4, op=0.7))
    d.add(place(tuck_flying(d), 268, 96, 0.9, flip=True, rot=-10))
    d.add(fog_band(d, 218, 36, 0.85, seed=2))
    d.add(fog_band(d, 120, 60, 0.3, seed=3, blur=10))
    d.add(heather_field(d, 236, 260, 14, 8, 1.2, 1.6, 0, 80, cols=(FOG, FOG2, "#9a8aa6")),
          heather_field(d, 236, 260, 14, 9, 1.2, 1.6, 240, 320, cols=(FOG, FOG2, "#9a8aa6")))
    d.add(vignette(d, 0.35))


@scene3(1739, "the Moot Bell ringing at midnight")
def midnight_bell(d):
    d.add(sky(d, NIGHT_SKY))
    d.add(stars(d, 70, 8, 160))
    d.add(moon(d, 64, 44, 16))
    d.add(ridge(d, 210, 14, 71, "#1a2038"))
    for x, y, s in ((30, 226, 0.55), (76, 230, 0.5), (260, 228, 0.55), (304, 232, 0.5)):
        d.add(cottage(d, x, y, s, wall="#3a4262", roof="#1e2440", lit=True))
    d.add(place(bell_tower(d, swing=-22, lit=True, night=True), 170, 246, 1.15))
    # the sound of the stroke, rolling out over the moor
    for i in range(4):
        r = 40 + i * 22
        d.add(stroke_path(f"M{170 - r},{f(78 + i * 6)} Q170,{f(78 - r * 0.7)} {170 + r},{f(78 + i * 6)}",
                          LAMP2, 2 - i * 0.3, op=0.7 - i * 0.14))
    d.add(rect(0, 244, W, 16, "#121828"))
    d.add(vignette(d, 0.4))


@scene3(1749, "the village at sunrise, everyone together")
def good_ending(d):
    d.add(sky(d, SUNRISE))
    d.add(glow(d, 220, 130, 150, "#fff0c8", 0.9), circle(220, 130, 20, "#fff6dc"))
    for i in range(8):
        a = math.radians(200 + i * 18)
        d.add(g(poly([(220, 130), (220 + 300 * math.cos(a - 0.03), 130 + 300 * math.sin(a - 0.03)),
                      (220 + 300 * math.cos(a + 0.03), 130 + 300 * math.sin(a + 0.03))], "#fff6dc"), op=0.18))
    d.add(ridge(d, 136, 16, 81, "#b29ab4"))
    d.add(place(scriptorium(d, lit=True, wall="#c4b4c4", roof="#7a6a8a"), 70, 118, 0.3))
    d.add(fog_band(d, 140, 12, 0.35, seed=2))
    for x, y, s in ((20, 166, 0.55), (64, 160, 0.5), (116, 164, 0.5), (262, 166, 0.55), (306, 162, 0.5)):
        d.add(cottage(d, x, y, s, wall="#e0d0c4", roof="#6a6a94", lit=True))
    d.add(place(bell_tower(d), 180, 168, 0.55))
    d.add(rect(0, 166, W, 94, d.lin([(0, "#9ab46a"), (1, "#5a7a48")])))
    # bunting across the green
    d.add(stroke_path("M0,150 Q80,176 160,156 Q240,176 320,150", PEAT, 0.8))
    for i in range(16):
        t = i / 15
        x = t * 320
        u = (t * 2) if t <= 0.5 else (t * 2 - 1)
        a, b = (150, 156) if t <= 0.5 else (156, 150)
        y = (1 - u) ** 2 * a + 2 * u * (1 - u) * 176 + u * u * b
        d.add(poly([(x - 5, y), (x + 5, y), (x, y + 10)], [LAMP, HEATHER2, "#d96a5a", MOSS3, WATER2][i % 5]))
    # everyone, names back: Ada, Marra, Wren with Tuck, Robin, and a villager
    d.add(place(ada(d, jar=False), 52, 246, 0.82))
    d.add(place(marra(d), 122, 246, 0.86))
    d.add(place(wren(d, look=0), 178, 248, 0.84))
    d.add(place(tuck(d), 188, 194, 0.62))
    d.add(place(robin_standing(d), 236, 246, 0.82))
    # names returning as golden letters
    rnd = random.Random(3)
    for i, ch in enumerate("WRENMARRATUCKROBINADA"):
        x = 20 + i * 14 + rnd.uniform(-4, 4)
        y = 40 + rnd.uniform(0, 50)
        d.add(text_path(ch, rnd.uniform(9, 13), x, y, font="bold", fill=BRASS2, op=0.75))
    d.add(grass(d, 236, 258, 40, 3, "#c4d48a", 6))
    d.add(vignette(d, 0.25))


def robin_standing(d):
    """Robin on his feet again, cap in hand, his name back on his label."""
    out = [ellipse(0, 0, 16, 3, INK, op=0.25)]
    out.append(rect(-9, -34, 7, 27, "#6b5a46"))
    out.append(rect(2, -34, 7, 27, "#6b5a46"))
    out.append(path("M-11,-8 L-2,-8 L-2,0 L-12,0 Q-13,-4 -11,-8 Z", PEAT))
    out.append(path("M2,-8 L11,-8 Q13,-4 12,0 L2,0 Z", PEAT))
    out.append(path("M-12,-74 L12,-74 Q15,-54 13,-32 L-13,-32 Q-15,-54 -12,-74 Z", "#ece6d6"))
    out.append(path("M-12,-74 L-4,-74 L-5,-32 L-13,-32 Q-15,-54 -12,-74 Z", "#8a6a48"))
    out.append(path("M12,-74 L4,-74 L5,-32 L13,-32 Q15,-54 12,-74 Z", "#8a6a48"))
    out.append(rect(-3.5, -64, 9, 6, WHITE, stroke="#b9b2a0", sw=0.5))
    out.append(line(-1.5, -61, 3.5, -61, INK3, 0.9))
    out.append(stroke_path("M-12,-71 Q-20,-62 -22,-80", "#ddd5c2", 6))
    out.append(circle(-22, -82, 3, SKIN))
    out.append(path("M-30,-86 Q-22,-96 -14,-86 Q-22,-84 -30,-86 Z", "#9a9486"))
    out.append(stroke_path("M12,-71 Q17,-56 16,-40", "#ddd5c2", 6))
    out.append(circle(16, -38, 3, SKIN))
    out.append(rect(-3, -79, 6, 6, SKIN2))
    out.append(circle(0, -88, 10.5, SKIN))
    out.append(path("M-11,-90 Q-11,-101 0,-101 Q11,-101 11,-90 Q6,-95 0,-94 Q-6,-95 -11,-90 Z", "#c8a15a"))
    out.append(circle(-3.8, -88, 1.3, INK))
    out.append(circle(3.8, -88, 1.3, INK))
    out.append(stroke_path("M-3,-83 Q0,-80.5 3,-83", INK, 0.9))
    out.append(circle(6, -84.5, 1.6, ROSE, op=0.45))
    out.append(circle(-6, -84.5, 1.6, ROSE, op=0.45))
    return "".join(out)


@scene3(1730, "Wren writing in the Ledger with the shining quill")
def best_ending(d):
    d.add(rect(0, 0, W, H, d.lin([(0, "#4a4470"), (1, "#2a2640")])))
    # the Scriptorium window, sunrise pouring in
    d.add(path("M110,170 L110,60 A50,50 0 0 1 210,60 L210,170 Z", d.lin([(0, "#f6c79a"), (0.6, "#ffe8b8"), (1, "#fff4d8")])))
    d.add(line(160, 10, 160, 170, "#3a3460", 3), line(110, 90, 210, 90, "#3a3460", 3))
    d.add(g(poly([(110, 60), (210, 60), (300, 260), (20, 260)], "#fff0c8"), op=0.22, filt=d.blur(8)))
    for x in (40, 280):
        d.add(rect(x - 14, 0, 28, 260, "#3a3460"), rect(x - 14, 0, 6, 260, "#4a4478"))
    # Wren behind the Ledger, the quill shining in her hand
    d.add(glow(d, 160, 150, 140, LAMP, 0.5))
    d.add(place(wren_bust(d, look=0.8, mood="smile"), 160, 262, 1.55))
    d.add(path("M30,260 L58,214 L262,214 L290,260 Z", "#5a3a26"), rect(30, 256, 260, 4, "#3a2418"))
    d.add(g(place(book_open(d, 210, 0.0, 21), 160, 238), "translate(0,119) scale(1,0.5)"))
    d.add(place(quill(d, 58, shining=True), 196, 226, 1, rot=-6))
    d.add(circle(201, 222, 5.2, SKIN), stroke_path("M206,218 Q220,214 230,236", "#557f4e", 7))
    # the moor's names flying up off the page
    rnd = random.Random(8)
    for i, ch in enumerate("QUILLMOORINKWELLHERON"):
        x = 70 + rnd.uniform(0, 180)
        y = 200 - i * 8.5 - rnd.uniform(0, 16)
        if 124 < x < 196 and y > 100:
            x += 60 if x > 160 else -60
        d.add(golden_letter(d, ch, x, y, rnd.uniform(9, 15), rot=rnd.uniform(-20, 20)))
    for _ in range(14):
        d.add(sparkle(rnd.uniform(40, 280), rnd.uniform(20, 180), rnd.uniform(1.5, 3.5), LAMP2))
    d.add(vignette(d, 0.35))


@scene3(1711, "fog swallowing the path")
def bad_fog(d):
    d.add(sky(d, [(0, "#9aa0ac"), (1, "#c8ccd2")]))
    d.add(rect(0, 150, W, 110, d.lin([(0, "#9a9ca2"), (1, "#5a5e5a")])))
    d.add(path("M152,150 L168,150 Q190,200 250,262 L70,262 Q130,200 152,150 Z", "#8e8a80"))
    d.add(heather_field(d, 210, 262, 30, 14, 1.2, 2.0, 0, 100, cols=("#6a6474", "#7a7484", "#5a5464")),
          heather_field(d, 210, 262, 30, 15, 1.2, 2.0, 220, 320, cols=("#6a6474", "#7a7484", "#5a5464")))
    # the Lantern, dropped and gone out
    d.add(place(lantern(d, lit=False), 196, 232, 1.4, rot=70))
    d.add(fog_band(d, 150, 80, 0.95, seed=5, blur=10))
    # something watching from inside the fog
    d.add(g([path("M146,132 Q151,128 156,132 Q151,135 146,132 Z", WHITE),
             path("M164,132 Q169,128 174,132 Q169,135 164,132 Z", WHITE)], op=0.55, filt=d.blur(0.6)))
    d.add(fog_band(d, 196, 40, 0.7, seed=6, blur=8))
    d.add(g(rect(0, 0, W, 120, FOG3), op=0.5))
    # a few footprints leading in, and fading
    for i in range(6):
        y = 248 - i * 14
        d.add(ellipse(150 + (i % 2) * 12 + i * 1.5, y, 3.2 - i * 0.3, 2, "#5a5650", op=0.8 - i * 0.12))
    d.add(vignette(d, 0.5, "#3a3e48"))


@scene3(1741, "the mere at night with drowned lanterns")
def drowned_lanterns(d):
    d.add(sky(d, [(0, "#0c1020"), (0.7, "#1c2440"), (1, "#2a3456")]))
    d.add(stars(d, 50, 5, 110, 0.7))
    d.add(moon(d, 248, 46, 12, crescent="#101628"))
    d.add(ridge(d, 118, 10, 91, "#141a2c"))
    d.add(water(d, 122, 138, "#243050", "#080c18", glints=14, seed=4, glint_col="#6a7a9a"))
    # lanterns glowing dimly beneath the surface
    rnd = random.Random(7)
    for i in range(9):
        x = 30 + i * 32 + rnd.uniform(-8, 8)
        y = 150 + rnd.uniform(0, 90)
        s = 0.8 + (y - 150) / 90 * 0.7
        d.add(g(glow(d, x, y + 16 * s, 34 * s, "#8ad0a0", 0.45)))
        d.add(g(place(lantern(d, lit=True, level=0.5), x, y, s, rot=rnd.uniform(-35, 35)),
                op=0.8, filt=d.blur(0.5 + (y - 150) / 120)))
    d.add(g(rect(0, 122, W, 138, "#0c1426"), op=0.25))
    for i in range(10):
        d.add(ellipse(20 + i * 31, 130 + (i % 3) * 3, 10, 1.2, "#8ad0a0", op=0.25))
    d.add(fog_band(d, 126, 16, 0.35, seed=2, color=FOG2))
    d.add(reeds(16, 262, 2.2, 11, 9, "#0c1418"), reeds(304, 262, 2.2, 12, 9, "#0c1418"))
    d.add(vignette(d, 0.5))


@scene3(1709, "a blank page")
def blank_page(d):
    d.add(rect(0, 0, W, H, d.lin([(0, "#6a5048"), (1, "#3e2c26")])))
    d.add(glow(d, 210, 40, 220, "#ffe8c0", 0.5))
    d.add(place(book_open(d, 250, 1.0, 1, lines=False), 160, 220))
    # the faintest ghost of what was written
    for i in range(7):
        d.add(line(56, 110 + i * 14, 142, 110 + i * 14, PAPER2, 1.2, op=0.35))
    # a sprig of heather pressed in the fold, and the quill resting on the page
    d.add(stroke_path("M160,118 Q166,150 162,196", MOSS2, 1.5))
    for i in range(7):
        d.add(ellipse(160 + (i % 2) * 5 - 2, 122 + i * 8, 2.2, 3.4, HEATHER2 if i % 2 else HEATHER3))
    d.add(place(quill(d, 96), 190, 212, 1, rot=-10))
    d.add(g(rect(0, 0, W, H, "#ffe8c0"), op=0.06))
    d.add(vignette(d, 0.4))


@scene3(1708, "the Scriptorium at midnight: the Blotter reaches for the quill, Wren holds it high")
def finale(d):
    d.add(rect(0, 0, W, H, d.lin([(0, "#2b2e48"), (1, "#1a1c2e")])))
    for x in (0, 110, 220):  # stone arches, as in the Scriptorium's other picture
        d.add(path(f"M{x + 10},200 L{x + 10},70 A45,45 0 0 1 {x + 100},70 L{x + 100},200 Z", "#262a42"))
        d.add(path(f"M{x + 18},200 L{x + 18},72 A37,37 0 0 1 {x + 92},72 L{x + 92},200 Z", "#20233a"))
    # the round window: storm and lightning outside
    d.add(circle(160, 62, 26, d.lin([(0, "#5a6a9a"), (1, "#2a3050")])))
    d.add(stroke_path("M166,40 L156,60 L166,62 L152,84", "#f4f2ff", 2.2))
    d.add(circle(160, 62, 26, "none", stroke="#3a3f5c", sw=4))
    d.add(line(134, 62, 186, 62, "#3a3f5c", 2), line(160, 36, 160, 88, "#3a3f5c", 2))
    d.add(rect(0, 200, W, 60, d.lin([(0, "#44445a"), (1, "#2a2a36")])))
    for x in range(0, W, 40):
        d.add(line(x, 200, x - 30, 260, "#22222e", 1))
    # the Ledger, every page blank but the one with Wren's name, on its lectern
    d.add(place(lectern(d, 120, blank=1.0, seed=5), 160, 236, 0.95))
    d.add(text_path("WREN", 8, 184, 150, fill=INK3, op=0.45))
    # the Blotter on the left, leaning in, his long arm reaching across for the quill
    d.add(path("M20,250 Q60,236 110,240 Q90,256 40,258 Z", "#0e1226"))
    d.add(place(blotter(d, 190, reach=True), 84, 246, 1.0, rot=8))
    # Wren on the right, leaning back, the shining quill held up out of his reach
    hx, hy = WREN_HAND["up"]
    s, wx, wy = 1.25, 262, 250
    qx, qy = wx - hx * s, wy + hy * s
    d.add(glow(d, qx, qy - 20, 50, LAMP, 0.45))
    d.add(place(wren(d, look=-1.5, mood="worried", arm="up"), wx, wy, s, flip=True))
    d.add(place(quill(d, 46, inked=True, shining=True), qx - 4, qy + 2, 1.0, rot=-20))
    # Tuck diving from the rafters at the Blotter
    d.add(place(tuck_flying(d), 150, 40, 1.1, rot=32))
    d.add(stroke_path("M176,18 Q168,28 160,30 M186,26 Q176,34 168,36", FOG2, 1.2, op=0.6))
    d.add(vignette(d, 0.5))


@scene3(1748, "stepping stones across a stream")
def stepping_stones(d):
    d.add(sky(d, [(0, "#7c90b0"), (1, "#dad8d8")]))
    d.add(ridge(d, 110, 14, 111, "#9a9cb4"))
    d.add(fog_band(d, 114, 18, 0.5, seed=4))
    d.add(rect(0, 120, W, 140, d.lin([(0, MOSS3), (1, MOSS)])))
    d.add(path("M-10,150 Q120,130 200,150 Q260,166 330,150 L330,210 Q260,230 180,214 Q90,196 -10,220 Z",
               d.lin([(0, WATER3), (1, WATER)])))
    rnd = random.Random(2)
    for i in range(14):
        x, y = rnd.uniform(0, 320), rnd.uniform(160, 206)
        d.add(stroke_path(f"M{f(x)},{f(y)} q6,-2 12,0", WHITE, 1, op=0.6))
    stones = [(150, 236, 22), (172, 208, 17), (148, 186, 14), (168, 166, 11), (154, 148, 8)]
    for x, y, r in stones:
        d.add(ellipse(x, y + r * 0.3, r * 1.2, r * 0.35, WHITE, op=0.5))
        d.add(ellipse(x, y, r, r * 0.5, STONE2), ellipse(x - r * 0.2, y - r * 0.15, r * 0.6, r * 0.22, STONE3))
    for x, h in ((40, 60), (280, 70)):
        d.add(line(x, 150, x, 150 - h, PEAT2, 3))
        d.add(circle(x, 150 - h, 22, MOSS2), circle(x - 12, 156 - h, 16, MOSS), circle(x + 12, 154 - h, 14, MOSS3))
    d.add(reeds(64, 216, 1.1, 3), reeds(260, 216, 1.1, 4))
    d.add(heather_field(d, 228, 258, 20, 5, 1.0, 1.6, 0, 110), heather_field(d, 228, 258, 20, 6, 1.0, 1.6, 200, 320))
    d.add(place(wren(d, back=True), 150, 236, 0.5), place(tuck(d), 172, 208, 0.5))
    d.add(vignette(d))


@scene3(1732, "the hawthorn tree hung with ribbons")
def hawthorn(d):
    d.add(sky(d, [(0, "#6a76a0"), (0.6, "#b8b4c8"), (1, "#e4d8d0")]))
    d.add(ridge(d, 160, 16, 121, "#9a94ae"))
    d.add(fog_band(d, 164, 20, 0.5, seed=5))
    d.add(hill(d, 160, 262, 220, 170, d.lin([(0, "#7a8a5a"), (1, "#4e5e3e")])))
    # a crooked, wind-bent hawthorn
    tx, ty = 150, 196
    d.add(path(f"M{tx - 8},{ty} Q{tx - 4},{ty - 40} {tx + 20},{ty - 70} L{tx + 28},{ty - 64} Q{tx + 6},{ty - 40} {tx + 8},{ty} Z", "#4a3a34"))
    branches = [(tx + 22, ty - 68, tx - 60, ty - 96), (tx + 22, ty - 68, tx + 90, ty - 100),
                (tx + 10, ty - 50, tx - 70, ty - 60), (tx + 24, ty - 66, tx + 30, ty - 120),
                (tx + 14, ty - 56, tx + 96, ty - 64)]
    for x1, y1, x2, y2 in branches:
        d.add(stroke_path(f"M{x1},{y1} Q{(x1 + x2) / 2},{min(y1, y2) - 14} {x2},{y2}", "#4a3a34", 4))
    rnd = random.Random(3)
    for i in range(40):
        x1, y1, x2, y2 = branches[i % 5]
        t = rnd.uniform(0.3, 1.05)
        x = x1 + (x2 - x1) * t + rnd.uniform(-14, 14)
        y = y1 + (y2 - y1) * t - 8 + rnd.uniform(-12, 12)
        d.add(circle(x, y, rnd.uniform(6, 11), rnd.choice(["#5a6a3e", "#4e5e36", "#66763e"]), op=0.9))
    for _ in range(26):
        x1, y1, x2, y2 = rnd.choice(branches)
        t = rnd.uniform(0.3, 1.0)
        d.add(circle(x1 + (x2 - x1) * t + rnd.uniform(-14, 14), y1 + (y2 - y1) * t - 8 + rnd.uniform(-10, 10), 1.6, "#c0302a"))
    # ribbons tied on, streaming in the wind
    cols = ["#d96a5a", LAMP, HEATHER3, "#6aa0d0", WHITE, MOSS4, "#e89a3a"]
    for i in range(12):
        x1, y1, x2, y2 = branches[i % 5]
        t = 0.4 + (i * 0.13) % 0.6
        x = x1 + (x2 - x1) * t
        y = y1 + (y2 - y1) * t - 4
        ln = rnd.uniform(18, 30)
        c = cols[i % len(cols)]
        d.add(circle(x, y, 2, c))
        d.add(path(f"M{f(x - 1.6)},{f(y)} c{f(ln * 0.1)},{f(ln * 0.35)} {f(ln * 0.45)},{f(ln * 0.3)} {f(ln * 0.5)},{f(ln * 0.7)} "
                   f"s{f(ln * 0.35)},{f(ln * 0.2)} {f(ln * 0.6)},{f(ln * 0.55)} l2.4,-1.2 "
                   f"c{f(-ln * 0.2)},{f(-ln * 0.3)} {f(-ln * 0.3)},{f(-ln * 0.2)} {f(-ln * 0.55)},{f(-ln * 0.55)} "
                   f"s{f(-ln * 0.3)},{f(-ln * 0.3)} {f(-ln * 0.55 + 0.4)},{f(-ln * 0.7 + 1.2)} Z", c))
    d.add(heather_field(d, 220, 258, 24, 7, 1.0, 1.6))
    d.add(vignette(d))


@scene3(1714, "the tunnel under the hill: roots, two scratched arrows, Wren's lantern")
def tunnel(d):
    # an earthen passage running away into the dark, lit only by Wren's lantern
    d.add(rect(0, 0, W, H, "#0e0c10"))
    cols = ["#4a3a2c", "#3e3126", "#342a21", "#2b231c", "#221c17", "#1a1612", "#13100e"]
    for i, col in enumerate(cols):  # rings of the passage, smaller and darker as they go
        k = 1 - i * 0.13
        d.add(path(f"M{f(160 - 170 * k)},{f(130 + 140 * k)} L{f(160 - 150 * k)},{f(130 - 40 * k)} "
                   f"Q160,{f(130 - 150 * k)} {f(160 + 150 * k)},{f(130 - 40 * k)} "
                   f"L{f(160 + 170 * k)},{f(130 + 140 * k)} Z", col))
    d.add(path("M132,190 L138,112 Q160,92 182,112 L188,190 Z", "#060506"))
    # the floor, worn smooth, and puddles catching the light
    d.add(path("M-10,262 L120,176 L200,176 L330,262 Z", d.lin([(0, "#2a221c"), (1, "#5a4a38")])))
    d.add(ellipse(110, 236, 30, 5, "#6a7a8a", op=0.35), ellipse(214, 206, 16, 3, "#6a7a8a", op=0.3))
    # two arrows scratched on the wall: one to the tor, one to the tower
    d.add(stroke_path("M40,120 L86,112 M76,104 L86,112 L78,121", "#c8b894", 2.2, op=0.85))
    d.add(stroke_path("M282,118 L238,110 M248,102 L238,110 L246,119", "#c8b894", 2.2, op=0.85))
    d.add(g(place(scriptorium(d, lit=False), 62, 100, 0.16), op=0.8))
    d.add(place(hollow_tower_shape(d, "#c8b894"), 262, 100, 0.09))
    # roots hanging from the roof, and grey roots of stone among them: the Listeners'
    rnd = random.Random(14)
    for i in range(16):
        x = rnd.uniform(20, 300)
        ln = rnd.uniform(20, 60)
        stone = i % 4 == 0
        d.add(stroke_path(f"M{f(x)},{f(8 + abs(x - 160) * 0.25)} Q{f(x + rnd.uniform(-10, 10))},"
                          f"{f(30 + ln * 0.5)} {f(x + rnd.uniform(-8, 8))},{f(24 + ln)}",
                          "#8a8c96" if stone else "#6a5038", 4 if stone else 1.6))
    # Wren walking on, her lantern held out and swinging, Tuck on her shoulder
    hx, hy = WREN_HAND["forward"]
    s, wx, wy = 1.15, 176, 246
    lx, ly = wx + hx * s, wy + hy * s
    d.add(glow(d, lx, ly + 20, 120, LAMP, 0.35))
    d.add(place(wren(d, back=True, arm="forward"), wx, wy, s))
    d.add(place(lantern(d, lit=True, level=0.9), lx, ly, 0.9, rot=10))
    d.add(place(tuck(d), wx - 8, wy - 76 * s, 0.7, flip=True))
    d.add(stroke_path(f"M{f(lx + 14)},{f(ly + 6)} Q{f(lx + 22)},{f(ly + 16)} {f(lx + 18)},{f(ly + 30)}",
                      LAMP2, 1.2, op=0.5))
    d.add(stroke_path("M150,252 q-8,2 -14,-2 M132,256 q-6,2 -11,-1", "#8a7a60", 1.2, op=0.6))
    d.add(vignette(d, 0.55))


@scene3(1727, "a round door in the side of a hill")
def round_door(d):
    d.add(sky(d, [(0, "#6a80aa"), (1, "#d8dade")]))
    d.add(ridge(d, 96, 12, 131, "#a0a4ba"))
    d.add(fog_band(d, 100, 16, 0.5, seed=6))
    d.add(path("M-20,260 L-20,130 Q60,60 170,70 Q280,80 340,140 L340,260 Z", d.lin([(0, MOSS3), (1, MOSS)])))
    d.add(heather_field(d, 80, 140, 40, 9, 0.6, 1.0, 30, 300))
    # stone surround and the door of ink-blue planks
    cx, cy, r = 160, 180, 52
    d.add(circle(cx, cy, r + 12, STONE2))
    rnd = random.Random(1)
    for i in range(16):
        a = math.radians(i * 22.5)
        d.add(g(rect(-7, -6, 14, 12, rnd.choice([STONE3, STONE, "#a6a9b2"]), rx=2),
                f"translate({f(cx + (r + 6) * math.cos(a))},{f(cy + (r + 6) * math.sin(a))}) rotate({f(i * 22.5)})"))
    door = d.clip(circle(cx, cy, r, WHITE))
    planks = [rect(cx - r + i * 13, cy - r, 12.4, 2 * r, ["#2e3e6a", "#34467a"][i % 2]) for i in range(9)]
    d.add(g(planks, clip=door))
    d.add(circle(cx, cy, r, "none", stroke="#1e2848", sw=2))
    d.add(line(cx - r, cy + 10, cx + r, cy + 10, "#1e2848", 3), line(cx - r + 8, cy - 24, cx + r - 8, cy - 24, "#1e2848", 3))
    # a knocker shaped like a heron's head, and a brass knob
    d.add(circle(cx, cy - 6, 9, "none", stroke=BRASS, sw=2.4), circle(cx, cy - 15, 3, BRASS2))
    d.add(poly([(cx + 2, cy - 16), (cx + 12, cy - 14), (cx + 2, cy - 13)], BRASS))
    d.add(circle(cx + 32, cy + 8, 4.5, BRASS2), circle(cx + 31, cy + 7, 1.5, WHITE, op=0.6))
    # a little round window beside, lamplit
    d.add(circle(266, 168, 16, STONE2), circle(266, 168, 12, LAMP), glow(d, 266, 168, 30, LAMP, 0.5))
    d.add(line(254, 168, 278, 168, PEAT, 1.5), line(266, 156, 266, 180, PEAT, 1.5))
    d.add(stroke_path("M104,142 L92,134 L92,130", "#2a2a30", 1.6))
    d.add(place(lantern(d, lit=True, level=0.8), 92, 130, 0.8))
    d.add(path("M120,262 Q140,236 150,232 L170,232 Q182,236 204,262 Z", "#a8987c"))
    # the brass key in the moss by the path, and Tuck standing on it
    key = [circle(0, 0, 6, "none", stroke=BRASS, sw=2.4), rect(5, -1.6, 24, 3.2, BRASS, rx=1),
           rect(21, 1.6, 3, 5, BRASS), rect(26, 1.6, 2.5, 6.5, BRASS)]
    d.add(place(g(key), 146, 248, 1.0, rot=-12))
    d.add(place(tuck(d), 164, 246, 0.9))
    d.add(grass(d, 220, 258, 60, 4, MOSS4, 7), heather_field(d, 232, 258, 12, 5, 1.1, 1.5, 0, 110),
          heather_field(d, 232, 258, 12, 6, 1.1, 1.5, 216, 320))
    d.add(vignette(d))
