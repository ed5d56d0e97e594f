"""Story pictures, rows 17 to 31: across the moor, the mere, the Blotter, the mill."""

import random

from artlib import *  # noqa: F401,F403
from figures import *  # noqa: F401,F403
from places import *  # noqa: F401,F403
from scenes1 import scene, GREY_SKY, NIGHT_SKY, W, H  # noqa: F401

SCENES = {}


def scene2(bmp, title):
    def reg(fn):
        SCENES[bmp] = (title, fn)
        return fn
    return reg


DUSK = [(0, "#2e3560"), (0.45, "#7a5a8a"), (0.75, "#d98a6a"), (1, "#f2c08a")]


@scene2(1738, "the heather path under a grey sky")
def heather_path(d):
    d.add(sky(d, [(0, "#6f7789"), (0.55, "#a3a8b4"), (1, "#cfd2d8")]))
    d.add(g([ellipse(80, 40, 90, 16, "#8a909e"), ellipse(240, 64, 110, 18, "#959aa8"),
             ellipse(170, 24, 80, 12, "#7d8494")], op=0.7, filt=d.blur(6)))
    d.add(ridge(d, 128, 14, 81, "#9a97ae"))
    d.add(ridge(d, 146, 16, 82, "#7a6a8c"))
    d.add(rect(0, 150, W, 110, d.lin([(0, "#6e5a7a"), (0.4, "#5a4a64"), (1, "#3e3a3a")])))
    d.add(path("M150,150 Q140,160 160,172 Q196,190 150,212 Q100,236 120,262 L210,262 Q180,236 214,212 "
               "Q252,190 174,170 Q160,160 166,150 Z", "#a39478"))
    d.add(path("M150,150 Q140,160 160,172 Q196,190 150,212 Q100,236 120,262 L210,262 Q180,236 214,212 "
               "Q252,190 174,170 Q160,160 166,150 Z", d.lin([(0, FOG3, 0.6), (0.6, FOG3, 0)])))
    d.add(heather_field(d, 152, 200, 60, 21, 0.4, 1.0, 0, 140), heather_field(d, 152, 200, 60, 22, 0.4, 1.0, 186, 320))
    d.add(heather_field(d, 200, 262, 26, 23, 1.1, 2.0, 0, 110), heather_field(d, 200, 262, 26, 24, 1.1, 2.0, 220, 320))
    # a cairn marking the way
    d.add(tor_stack(d, 250, 172, 0.4, 3, n=4, cols=["#8a8e9a", "#7a7e8c", "#9a9eaa"]))
    d.add(fog_band(d, 146, 14, 0.45, seed=4, blur=4))
    d.add(place(wren(d, back=True), 176, 226, 0.6))
    d.add(place(tuck_flying(d), 196, 120, 0.7))
    d.add(vignette(d))


@scene2(1713, "the Stone Listeners, a ring of standing stones")
def stone_listeners(d):
    d.add(sky(d, [(0, "#3f4670"), (0.6, "#8a86a8"), (1, "#cdbfcc")]))
    d.add(moon(d, 250, 50, 14))
    d.add(ridge(d, 146, 18, 91, "#6e6a8c"))
    d.add(fog_band(d, 146, 20, 0.5, seed=9))
    d.add(hill(d, 160, 230, 240, 150, d.lin([(0, "#5f7050"), (1, "#3e4a36")])))
    d.add(rect(0, 220, W, 40, "#3e4a36"))
    # the ring, back stones first
    ring = []
    n = 9
    for i in range(n):
        a = math.pi * 2 * i / n + 0.2
        x = 160 + 110 * math.cos(a)
        y = 188 + 26 * math.sin(a)
        ring.append((y, x, a))
    ring.sort()
    d.add(ellipse(160, 190, 100, 20, "#7a8a5e", op=0.6))
    for y, x, a in ring:
        depth = (y - 162) / 52
        hgt = 38 + depth * 34
        w = 10 + depth * 8
        rnd = random.Random(int(x * 10))
        col = d.lin([(0, "#a6a9b6"), (1, "#6a6e7e")], 0, 0, 1, 0)
        top = rnd.uniform(-3, 3)
        d.add(ellipse(x, y + 1, w * 1.3, 3 + depth * 2, INK, op=0.3))
        d.add(path(f"M{f(x - w)},{f(y)} L{f(x - w * 0.85)},{f(y - hgt + 6)} Q{f(x + top)},{f(y - hgt - 5)} "
                   f"{f(x + w * 0.85)},{f(y - hgt + 4)} L{f(x + w)},{f(y)} Z", col))
        # a carved spiral on each stone, like an ear turned to listen
        sx, sy, r = x, y - hgt * 0.55, w * 0.38
        d.add(stroke_path(f"M{f(sx)},{f(sy)} a{f(r * 0.3)},{f(r * 0.3)} 0 1 1 {f(r * 0.45)},{f(r * 0.15)} "
                          f"a{f(r * 0.7)},{f(r * 0.7)} 0 1 1 {f(-r * 1.1)},{f(-r * 0.2)}", "#55596a", 0.9 + depth * 0.5))
        d.add(ellipse(x - w * 0.5, y - 3, w * 0.5, 2.5, MOSS3, op=0.8))
    # the whispers they remember, rising as faint rings
    for i in range(4):
        d.add(stroke_path(f"M{100 - i * 14},{110 - i * 14} Q160,{84 - i * 18} {220 + i * 14},{110 - i * 14}",
                          HEATHER4, 1.2, op=0.5 - i * 0.1))
    d.add(heather_field(d, 226, 258, 24, 31, 1.0, 1.7))
    d.add(vignette(d))


@scene2(1703, "the Bog Warden rising from the moss")
def bog_warden(d):
    d.add(sky(d, [(0, "#4d5a6e"), (0.6, "#8e9a9e"), (1, "#c4cac4")]))
    d.add(ridge(d, 120, 14, 101, "#7e8a8e"))
    d.add(fog_band(d, 124, 22, 0.6, seed=2))
    d.add(rect(0, 140, W, 120, d.lin([(0, "#5e6e48"), (1, "#3a4630")])))
    d.add(ellipse(170, 196, 150, 30, d.lin([(0, "#4a5e5e"), (1, "#2e3e40")])))
    d.add(place(warden(d, 150), 172, 196))
    # ripples and water streaming off him
    for i in range(3):
        d.add(ellipse(172, 198, 120 + i * 16, 10 + i * 4, "none", stroke=WATER3, sw=1, op=0.5 - i * 0.12))
    for x in (100, 132, 210, 244):
        d.add(stroke_path(f"M{x},150 Q{x + 2},172 {x},192", WATER3, 1.2, op=0.6))
    d.add(reeds(30, 214, 1.2, 4), reeds(290, 218, 1.2, 5))
    d.add(rect(0, 216, W, 44, d.lin([(0, "#4e5e3a"), (1, "#3a4630")])))
    d.add(heather_field(d, 220, 258, 22, 41, 1.0, 1.6), grass(d, 216, 258, 60, 4, MOSS4, 7))
    # cotton grass tufts on the moss
    for x, y in ((60, 230), (84, 226), (250, 232), (270, 228)):
        d.add(line(x, y, x + 1, y - 12, MOSS4, 0.8), circle(x + 1, y - 13, 2.6, WHITE))
    d.add(place(wren(d, back=True), 96, 256, 0.56))
    d.add(place(tuck(d), 118, 256, 0.5))
    d.add(vignette(d))


@scene2(1728, "the riddle stone with carved letters")
def riddle_stone(d):
    d.add(sky(d, [(0, "#6f7a96"), (1, "#d3d2da")]))
    d.add(ridge(d, 150, 20, 111, "#8f8aa6"))
    d.add(fog_band(d, 150, 26, 0.55, seed=3))
    d.add(rect(0, 176, W, 84, d.lin([(0, "#5f6a48"), (1, "#3e4a34")])))
    # the stone
    body = d.lin([(0, "#b3b5bd"), (0.55, "#959aa6"), (1, "#6d7280")], 0, 0, 1, 0)
    d.add(ellipse(160, 224, 90, 9, INK, op=0.3))
    d.add(path("M86,224 L82,80 Q84,52 160,46 Q236,52 238,80 L234,224 Z", body))
    d.add(path("M92,90 Q100,64 160,58", "none", stroke=WHITE, sw=2, op=0.25))
    for x, y, r in ((100, 200, 10), (224, 188, 8), (210, 70, 6), (104, 110, 5)):
        d.add(ellipse(x, y, r * 1.5, r * 0.8, "#8fa06a", op=0.8))
    # the riddle of paragraph 59, word for word in short
    lines = ["A SPINE, BUT", "I CANNOT STAND.", "LEAVES, BUT", "I NEVER GROW.", "EVERY NAME, BUT",
             "I NEVER SPEAK.", "WHAT AM I?"]
    for i, t in enumerate(lines):
        y = 88 + i * 19
        d.add(text_path(t, 13, 160.6, y + 0.6, font="bold", fill="#d7d9de", op=0.7, spacing=0.5))
        d.add(text_path(t, 13, 160, y, font="bold", fill="#444855", spacing=0.5))
    d.add(heather_field(d, 214, 258, 30, 51, 1.0, 1.8))
    d.add(place(tuck(d), 214, 50, 0.9, flip=True))
    d.add(vignette(d))


@scene2(1726, "Sorrow Mere: dark water and reeds")
def sorrow_mere(d):
    d.add(sky(d, [(0, "#252c48"), (0.6, "#555c7a"), (1, "#8a8ea4")]))
    d.add(g(ellipse(220, 60, 30, 30, "#e6e6ea"), op=0.5, filt=d.blur(8)))
    d.add(ridge(d, 120, 12, 121, "#3e4560"))
    d.add(water(d, 126, 134, "#4a5676", "#161c30", glints=26, seed=5, glint_col="#a8b4cc"))
    d.add(g(ellipse(220, 150, 16, 30, "#e6e6ea"), op=0.18, filt=d.blur(5)))
    d.add(fog_band(d, 132, 20, 0.55, seed=6, color=FOG3))
    d.add(fog_band(d, 176, 14, 0.3, seed=7, color=FOG3))
    # reeds: far, then near and dark
    rnd = random.Random(4)
    for x in (10, 24, 36, 96, 110, 180, 266, 280, 296):
        d.add(g(reeds(x + rnd.uniform(-4, 4), 136 + rnd.uniform(0, 3), rnd.uniform(0.3, 0.45), x, 9, "#2e3a40"), op=0.7))
    d.add(g(path("M-10,128 Q40,118 80,126 Q120,132 140,127 L140,131 L-10,133 Z", "#2a3046"), op=0.8))
    d.add(reeds(20, 262, 2.2, 1, 9, "#1e2a26"), reeds(70, 262, 1.8, 2, 7, "#243026"),
          reeds(280, 262, 2.4, 3, 9, "#1e2a26"), reeds(240, 262, 1.6, 4, 6, "#243026"))
    d.add(place(heron_standing(d, color="#5e6474"), 132, 142, 0.5))
    d.add(g(place(heron_standing(d, color="#5e6474"), 132, 142, 0.5), "translate(0,284) scale(1,-1)", op=0.25))
    d.add(vignette(d, 0.5))


@scene2(1717, "Old Sedge the ferryman in his punt")
def old_sedge(d):
    d.add(sky(d, [(0, "#4a5272"), (0.6, "#8a90a8"), (1, "#b8bccb")]))
    d.add(ridge(d, 118, 14, 131, "#6a7090"))
    d.add(water(d, 124, 136, "#6a7896", "#26304a", glints=20, seed=8))
    d.add(fog_band(d, 128, 24, 0.6, seed=8))
    # reflection of the punt and ferryman
    refl = g([place(sedge(d), 176, 196, 1.15), place(punt(d, 150), 170, 196)],
             "translate(0,392) scale(1,-1)", op=0.25)
    d.add(g(refl, filt=d.blur(1.5)))
    d.add(place(sedge(d), 176, 190, 1.15))
    # the pole, held in both hands, reaching down into the water
    d.add(line(128, 112, 226, 236, "#7a5a3c", 2.6))
    d.add(place(punt(d, 150), 170, 196))
    # a lantern on a post at the bow
    d.add(line(104, 188, 104, 160, PEAT, 2), line(104, 160, 112, 160, PEAT, 2))
    d.add(place(lantern(d, lit=True, level=0.7), 112, 160, 0.8))
    d.add(stroke_path("M210,228 q8,-3 16,0 M200,234 q12,-4 24,0", WHITE, 1, op=0.6))
    d.add(stroke_path("M40,204 q20,-4 40,0 M250,206 q20,-4 40,0", WHITE, 1, op=0.35))
    d.add(reeds(14, 262, 1.8, 5, 8, "#2a3a34"), reeds(306, 262, 1.8, 6, 8, "#2a3a34"))
    d.add(vignette(d))


@scene2(1731, "the island of herons at dusk")
def heron_island(d):
    d.add(sky(d, DUSK))
    d.add(glow(d, 200, 150, 110, "#ffd7a0", 0.7), circle(200, 150, 12, "#ffe6c0"))
    d.add(water(d, 150, 110, "#c9907a", "#3a3a5a", glints=0))
    d.add(rect(0, 150, W, 110, d.lin([(0, "#e8b08a", 0.6), (0.4, "#7a5a7a", 0.3), (1, "#2e3050", 0.6)])))
    for i in range(14):
        y = 156 + i * 7
        d.add(line(200 - 40 + i * 2, y, 200 + 40 - i * 2, y, "#ffe0b0", 1.2, op=0.55 - i * 0.035))
    # the island with alders and nests
    d.add(ellipse(150, 156, 110, 12, "#2a2a40"))
    for x, h, r in ((70, 70, 24), (104, 92, 28), (140, 80, 26), (178, 98, 30), (212, 74, 22), (236, 60, 18)):
        d.add(line(x, 156, x, 156 - h, "#262638", 3))
        d.add(circle(x, 156 - h, r, "#2f2f48"), circle(x - r * 0.5, 156 - h + r * 0.4, r * 0.7, "#2f2f48"),
              circle(x + r * 0.5, 156 - h + r * 0.4, r * 0.7, "#34344e"))
        d.add(ellipse(x, 156 - h + r * 0.2, 7, 3, "#1e1e2e"))
    # herons on the nests and the shore, in silhouette against the glow
    for x, y, s, fl in ((104, 68, 0.32, False), (178, 64, 0.32, True), (60, 156, 0.45, False),
                        (232, 156, 0.5, True), (150, 156, 0.4, False)):
        d.add(place(heron_standing(d, color="#3a3a54"), x, y, s, fl))
    d.add(place(heron_flying(d), 250, 60, 0.35), place(heron_flying(d), 280, 84, 0.25))
    # reflections
    d.add(g(rect(40, 158, 220, 16, "#2a2a40"), op=0.45, filt=d.blur(3)))
    d.add(reeds(20, 262, 1.8, 7, 8, "#1e2030"), reeds(300, 262, 1.8, 8, 8, "#1e2030"))
    d.add(vignette(d))


@scene2(1744, "a grey heron in flight")
def heron_flight(d):
    d.add(sky(d, [(0, "#5e7096"), (0.55, "#b3b8cc"), (1, "#e9d9c8")]))
    d.add(g([ellipse(60, 70, 80, 14, WHITE), ellipse(250, 120, 90, 12, WHITE), ellipse(200, 40, 60, 10, WHITE)],
            op=0.45, filt=d.blur(5)))
    d.add(ridge(d, 200, 16, 141, "#8a88a6"))
    d.add(fog_band(d, 204, 16, 0.5, seed=1))
    d.add(ridge(d, 226, 14, 142, "#5e5a78"))
    d.add(ridge(d, 246, 10, 143, "#4a5240"))
    d.add(heather_field(d, 244, 262, 20, 61, 0.8, 1.1))
    d.add(place(heron_flying(d), 178, 150, 1.8))
    d.add(place(heron_flying(d), 66, 52, 0.32))
    d.add(vignette(d))


@scene2(1752, "the peat cutter's hut")
def peat_hut(d):
    d.add(sky(d, [(0, "#7a8098"), (0.6, "#b6b3c0"), (1, "#dcd2cc")]))
    d.add(ridge(d, 130, 16, 151, "#8e8aa4"))
    d.add(fog_band(d, 136, 22, 0.55, seed=5))
    d.add(rect(0, 150, W, 110, d.lin([(0, "#6a6448"), (1, "#4a3e2e")])))
    # the cut peat bank
    d.add(path("M0,200 L120,196 L124,212 L0,218 Z", PEAT), path("M0,196 L120,192 L120,197 L0,201 Z", MOSS2))
    for x in range(6, 118, 14):
        d.add(line(x, 200, x + 1, 214, "#33241a", 1, op=0.6))
    # the hut: low stone walls and a turf roof
    hx, hy = 190, 190
    d.add(ellipse(hx, hy + 2, 72, 6, INK, op=0.25))
    d.add(rect(hx - 58, hy - 38, 116, 38, "#8a8478"))
    for r in range(4):
        for c in range(8):
            d.add(rect(hx - 58 + c * 14.5 + (r % 2) * 7, hy - 38 + r * 9.5, 13, 8.5,
                       ["#9a9488", "#7e786c", "#8e887c"][(r + c) % 3], rx=2))
    d.add(path(f"M{hx - 66},{hy - 34} Q{hx},{hy - 84} {hx + 66},{hy - 34} Q{hx},{hy - 46} {hx - 66},{hy - 34} Z",
               d.lin([(0, MOSS3), (1, MOSS)])))
    d.add(heather_tuft(hx - 20, hy - 60, 1.1, 3), heather_tuft(hx + 24, hy - 56, 0.9, 4))
    d.add(rect(hx - 10, hy - 28, 20, 28, PEAT2), rect(hx + 26, hy - 26, 14, 11, LAMP), glow(d, hx + 33, hy - 20, 20, LAMP, 0.4))
    d.add(rect(hx + 30, hy - 80, 10, 20, "#7e786c"))
    d.add(g(stroke_path(f"M{hx + 35},{hy - 82} Q{hx + 28},{hy - 100} {hx + 40},{hy - 116} Q{hx + 50},{hy - 130} {hx + 40},{hy - 148}",
                        FOG4, 5), op=0.55, filt=d.blur(2)))
    # stacks of drying peat and the cutter's spade
    for sx, n in ((64, 4), (100, 3)):
        for r in range(n):
            for c in range(n - r):
                d.add(rect(sx - n * 6 + r * 6 + c * 12, 196 - (r + 1) * 7, 11, 6.5, ["#4a3428", "#5a4030"][(r + c) % 2], rx=1))
    d.add(line(270, 210, 262, 150, "#8a6a48", 2.5), rect(266, 206, 8, 16, "#9a9ea9"), line(256, 152, 268, 148, "#8a6a48", 3))
    d.add(heather_field(d, 220, 258, 26, 71, 1.0, 1.6))
    d.add(vignette(d))


@scene2(1735, "lantern moths swirling at night")
def lantern_moths(d):
    d.add(sky(d, NIGHT_SKY))
    d.add(stars(d, 60, 3, 140))
    d.add(ridge(d, 170, 20, 161, "#1e2540"))
    d.add(rect(0, 190, W, 70, d.lin([(0, "#222a3c"), (1, "#141a26")])))
    d.add(ridge(d, 196, 10, 162, "#202838"))
    # a spiral of moths rising from the heather
    d.add(glow(d, 170, 120, 110, LAMP, 0.25))
    rnd = random.Random(12)
    for i in range(34):
        t = i / 33
        a = t * math.pi * 5
        r = 12 + t * 70
        x = 170 + r * math.cos(a) * 1.2
        y = 200 - t * 160 + r * math.sin(a) * 0.35
        d.add(moth(d, x, y, 0.55 + (1 - t) * 0.5, rot=rnd.uniform(-40, 40)))
    d.add(heather_field(d, 210, 258, 30, 81, 1.0, 1.7, cols=("#4a3a5a", "#5a4a6a", "#3e3450")))
    d.add(place(wren(d, look=2, mood="wonder"), 62, 250, 0.6))
    d.add(glow(d, 54, 212, 50, LAMP, 0.2))
    d.add(vignette(d, 0.45))


@scene2(1743, "the sunken causeway")
def causeway(d):
    d.add(sky(d, [(0, "#5c6680"), (0.6, "#9ea4b4"), (1, "#c8ccd2")]))
    d.add(ridge(d, 116, 10, 171, "#7e8498"))
    d.add(place(hollow_tower_shape(d, "#56607a"), 250, 120, 0.32))
    d.add(water(d, 122, 138, "#7c889e", "#2e3a4a", glints=18, seed=2))
    d.add(fog_band(d, 126, 20, 0.6, seed=3))
    # the causeway: flat slabs, some just under the water, leading away
    rnd = random.Random(5)
    for i in range(14):
        t = i / 13
        y = 250 - t * 120
        x = 150 + math.sin(t * 3) * 40 * (1 - t) + t * 60
        w = 46 * (1 - t * 0.8)
        h = 10 * (1 - t * 0.75)
        sunk = i % 3 == 1
        col = "#6a7284" if sunk else STONE2
        d.add(rect(x - w / 2, y - h / 2, w, h, col, rx=h * 0.4, op=0.55 if sunk else 1))
        if not sunk:
            d.add(rect(x - w / 2, y - h / 2, w, h * 0.35, STONE3, rx=h * 0.2))
            d.add(ellipse(x + rnd.uniform(-w / 4, w / 4), y - h * 0.2, w * 0.12, h * 0.15, MOSS3))
        d.add(ellipse(x, y + h / 2, w * 0.6, 1.5, WATER3, op=0.5))
    # marker posts
    for x, y, s in ((100, 236, 1.0), (210, 206, 0.75), (150, 168, 0.5), (226, 150, 0.35)):
        d.add(rect(x - 2.5 * s, y - 40 * s, 5 * s, 40 * s, PEAT2), rect(x - 2.5 * s, y - 40 * s, 5 * s, 5 * s, WHITE, op=0.7))
    d.add(reeds(20, 262, 2, 3, 8), reeds(296, 262, 2, 4, 8))
    d.add(fog_band(d, 214, 16, 0.35, seed=9))
    d.add(vignette(d))


def hollow_tower_shape(d, col="#161a2a"):
    """The Hollow Tower's outline: tapering, broken at the top, without a single window, only
    its open door. Base centre at the origin, about 220 tall."""
    body = ("M-34,0 L-26,-170 L-30,-176 L-22,-200 L-14,-190 L-8,-214 L0,-200 L8,-222 L14,-204 L22,-196 "
            "L30,-178 L26,-170 L34,0 Z")
    holes = ["M-6,0 l0,-22 a8,8 0 0 1 16,0 l0,22 Z"]  # the door: the tower has no windows
    return path(body + " " + " ".join(holes), col, extra='fill-rule="evenodd"')


@scene2(1724, "the Blotter, a tall shadow of spilled ink")
def the_blotter(d):
    d.add(sky(d, [(0, "#5a6078"), (0.6, "#9a9eac"), (1, "#c4c6cc")]))
    d.add(ridge(d, 150, 18, 181, "#8a8ca0"))
    d.add(fog_band(d, 152, 26, 0.7, seed=4))
    d.add(rect(0, 176, W, 84, d.lin([(0, "#6a6e66"), (1, "#4a4e4a")])))
    # heather drained of colour where the ink has spread
    d.add(heather_field(d, 186, 258, 26, 91, 0.9, 1.6, 0, 90))
    d.add(heather_field(d, 186, 258, 26, 92, 0.9, 1.6, 230, 320))
    d.add(heather_field(d, 190, 258, 20, 93, 0.9, 1.6, 90, 230, cols=("#8a8c94", "#9a9ca4", "#7a7c84")))
    # spreading ink
    d.add(path("M60,240 Q100,222 160,226 Q230,222 270,242 Q220,258 160,254 Q90,258 60,240 Z", "#0e1226"))
    for x, y, r in ((44, 232, 6), (284, 236, 5), (100, 252, 4), (236, 252, 5)):
        d.add(circle(x, y, r, "#0e1226"))
    d.add(place(blotter(d, 200), 160, 238))
    d.add(vignette(d, 0.45))


@scene2(1704, "the Hollow Tower, black against the sky")
def hollow_tower(d):
    d.add(sky(d, [(0, "#1e1c3a"), (0.4, "#5a3a64"), (0.75, "#b55a5a"), (1, "#e89a6a")]))
    d.add(g([ellipse(60, 90, 90, 8, "#3a2a4a"), ellipse(260, 60, 80, 7, "#3a2a4a"), ellipse(200, 120, 120, 6, "#6a3a54")],
            op=0.8, filt=d.blur(3)))
    d.add(ridge(d, 230, 18, 191, "#1a1a2e"))
    d.add(place(hollow_tower_shape(d, "#0e1020"), 164, 236, 1.0))
    # crows wheeling about the top
    for x, y, s in ((120, 40, 1), (210, 30, 0.8), (232, 70, 0.7), (96, 76, 0.6)):
        d.add(stroke_path(f"M{f(x - 6 * s)},{f(y)} Q{f(x - 3 * s)},{f(y - 4 * s)} {f(x)},{f(y)} "
                          f"Q{f(x + 3 * s)},{f(y - 4 * s)} {f(x + 6 * s)},{f(y)}", "#0e1020", 1.6 * s))
    d.add(rect(0, 236, W, 24, "#0e1020"))
    d.add(place(wren(d, back=True), 60, 258, 0.4))
    d.add(vignette(d, 0.35))


@scene2(1737, "the mill with its stopped wheel")
def stopped_mill(d):
    d.add(sky(d, [(0, "#6e7890"), (1, "#cfd2d8")]))
    d.add(ridge(d, 120, 16, 201, "#9a9cb0"))
    d.add(fog_band(d, 124, 24, 0.6, seed=6))
    d.add(rect(0, 140, W, 120, d.lin([(0, MOSS3), (1, MOSS)])))
    # the mill house
    d.add(rect(40, 80, 130, 110, "#b9b4ac"))
    rnd = random.Random(8)
    for r in range(11):
        x = 40 - rnd.uniform(0, 12)
        while x < 170:
            w = rnd.uniform(12, 22)
            d.add(rect(max(40, x) + 0.7, 80 + r * 10 + 0.7, min(170, x + w) - max(40, x) - 1.4, 8.6,
                       rnd.choice(["#c4bfb6", "#aea99f", "#bab5ac", "#cfcac0"]), rx=2))
            x += w
    d.add(rect(40, 80, 130, 110, d.lin([(0, WHITE, 0.1), (1, INK, 0.3)], 0, 0, 1, 0)))
    d.add(poly([(30, 84), (105, 36), (180, 84)], "#5a4a44"), poly([(30, 84), (105, 36), (105, 84)], WHITE, op=0.07))
    d.add(rect(92, 150, 26, 40, PEAT2), rect(56, 110, 18, 18, INK2), rect(134, 110, 18, 18, INK2))
    d.add(rect(98, 60, 14, 14, INK2))
    # flour sacks by the door
    for x, y in ((72, 190), (82, 186), (134, 190)):
        d.add(path(f"M{x - 8},{y} Q{x - 9},{y - 14} {x - 4},{y - 16} L{x + 4},{y - 16} Q{x + 9},{y - 14} {x + 8},{y} Z", "#e6dcc4"))
        d.add(line(x - 4, y - 15, x + 4, y - 15, "#a69a80", 1))
    # the millrace, dry, and the still pond
    d.add(rect(170, 84, 120, 8, "#6a4a34"), rect(170, 92, 120, 4, "#4a3224"))
    d.add(ellipse(240, 226, 90, 22, d.lin([(0, "#8ea6b8"), (1, "#4a6078")])))
    d.add(ellipse(240, 226, 90, 22, "none", stroke="#6a7a6a", sw=2))
    # the great wheel, not turning: one paddle broken, weed hanging still
    wx, wy, r = 222, 150, 56
    d.add(circle(wx, wy, r, "none", stroke="#5a3e2a", sw=6))
    d.add(circle(wx, wy, r - 14, "none", stroke="#6a4a34", sw=3))
    for i in range(12):
        a = math.radians(i * 30 + 8)
        x1, y1 = wx + (r - 2) * math.cos(a), wy + (r - 2) * math.sin(a)
        x2, y2 = wx + (r + 9) * math.cos(a), wy + (r + 9) * math.sin(a)
        if i == 4:
            continue
        d.add(line(x1, y1, x2, y2, "#7a5a3e", 7, cap="butt"))
        d.add(line(wx, wy, x1, y1, "#6a4a34", 2.4))
    d.add(circle(wx, wy, 8, "#4a3224"), circle(wx, wy, 3, BRASS))
    for x in (200, 214, 248):
        d.add(stroke_path(f"M{x},{wy + r - 6} q-2,10 1,20", MOSS2, 1.4))
    d.add(g(ellipse(240, 226, 70, 6, WHITE), op=0.3, filt=d.blur(2)))
    d.add(grass(d, 200, 258, 60, 8, MOSS4, 7, 0, 140))
    d.add(vignette(d))


@scene2(1723, "Robin the miller's lad sitting on a wall")
def robin_wall(d):
    d.add(sky(d, [(0, "#7a84a0"), (1, "#d6d8de")]))
    d.add(ridge(d, 120, 18, 211, "#a4a6ba"))
    # the mill, faint in the fog behind him
    d.add(g([rect(230, 70, 70, 60, "#8e92a2"), poly([(224, 72), (265, 44), (306, 72)], "#7a7e90"),
             circle(222, 104, 30, "none", stroke="#7a7e90", sw=5)], op=0.7))
    d.add(fog_band(d, 120, 36, 0.75, seed=2))
    d.add(rect(0, 150, W, 110, d.lin([(0, MOSS3), (1, MOSS)])))
    d.add(stone_wall(d, -10, 330, 176, 50, seed=4))
    d.add(path("M126,180 L160,180 L163,212 L144,216 Z", INK, op=0.15))
    d.add(place(robin_sitting(d), 130, 176, 1.0))
    # Wren, come up the lane, reaches out to him: the two of an age and a size
    d.add(place(wren(d, look=-1.5, mood="smile", arm="forward"), 232, 246, 1.0, flip=True))
    # a wisp of fog curling about his head, taking his name
    d.add(g(stroke_path("M156,96 Q176,80 160,66 Q142,56 136,74 Q132,86 148,84", FOG4, 5), op=0.65, filt=d.blur(1.5)))
    d.add(g(stroke_path("M100,106 Q86,90 102,80", FOG4, 4), op=0.5, filt=d.blur(1.5)))
    d.add(grass(d, 224, 258, 70, 9, MOSS4, 8))
    d.add(heather_field(d, 226, 258, 12, 10, 1.0, 1.5, 0, 90), heather_field(d, 226, 258, 12, 11, 1.0, 1.5, 230, 320))
    d.add(vignette(d))
