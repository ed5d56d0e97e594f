"""Story pictures, rows 5 to 16: Inkwell, the Scriptorium, the fog arriving."""

from artlib import *  # noqa: F401,F403
from figures import *  # noqa: F401,F403
from places import *  # noqa: F401,F403

W, H = 320, 260
SCENES = {}


def scene(bmp, title):
    def reg(fn):
        SCENES[bmp] = (title, fn)
        return fn
    return reg


DAWN = [(0, "#4a4f7e"), (0.45, "#a58aae"), (0.75, "#e9b9a6"), (1, "#f6dcc0")]
GREY_SKY = [(0, "#7d8597"), (0.6, "#aeb4c0"), (1, "#d3d7de")]
NIGHT_SKY = [(0, NIGHT), (0.6, "#252f55"), (1, "#3c4670")]


@scene(1729, "Inkwell village at dawn, fog on the rooftops")
def inkwell_dawn(d):
    d.add(sky(d, DAWN))
    d.add(glow(d, 240, 150, 120, "#ffe3b0", 0.8), circle(240, 150, 16, "#fff0d2"))
    d.add(ridge(d, 128, 30, 11, "#8f86a8", op=1))
    # the tor with the Scriptorium far away on the left
    d.add(hill(d, 70, 150, 80, 78, "#7c7399"))
    d.add(place(scriptorium(d, lit=True, wall="#8d87a6", roof="#5d5880"), 72, 82, 0.28))
    d.add(fog_band(d, 130, 26, 0.55, seed=3))
    d.add(ridge(d, 162, 18, 4, "#6b6a8c"))
    # the village in the valley
    rows = [(40, 176, 0.5, 0), (90, 170, 0.45, 1), (140, 178, 0.55, 0), (196, 172, 0.48, 1),
            (246, 180, 0.52, 0), (290, 174, 0.46, 1)]
    for x, y, s, fl in rows:
        d.add(cottage(d, x, y, s, wall="#a8a4b8", roof="#4a4d72", lit=True, flip=bool(fl)))
    d.add(fog_band(d, 160, 22, 0.7, seed=8, blur=5))
    rows2 = [(20, 204, 0.7, 0), (86, 210, 0.78, 1), (170, 206, 0.72, 0), (250, 212, 0.8, 1)]
    for x, y, s, fl in rows2:
        d.add(cottage(d, x, y, s, wall="#bdb6c4", roof="#3f4468", lit=True, flip=bool(fl)))
    for x, y in ((18, 160), (98, 166), (250, 168)):
        d.add(g(stroke_path(f"M{x},{y} Q{x - 6},{y - 12} {x + 2},{y - 22} Q{x + 8},{y - 30} {x + 2},{y - 40}",
                            FOG4, 3), op=0.5, filt=d.blur(1.2)))
    d.add(fog_band(d, 196, 16, 0.55, seed=12, blur=4))
    # heather slope and the lane in front
    d.add(ridge(d, 226, 10, 21, "#4f5a45"))
    d.add(path("M150,260 Q160,240 175,232 Q190,226 210,224 L216,226 Q196,232 186,240 Q176,250 178,260 Z", "#a79a86"))
    d.add(heather_field(d, 228, 258, 30, 5, 0.7, 1.6))
    d.add(vignette(d))


@scene(1742, "Grandmother Marra's study: empty chair, open book, cold tea")
def marra_study(d):
    wall = d.lin([(0, "#8c7f86"), (1, "#6c6170")])
    d.add(rect(0, 0, W, H, wall))
    # window with fog outside
    d.add(rect(196, 36, 92, 96, "#4a3a30"))
    d.add(rect(202, 42, 80, 84, d.lin([(0, "#c4cad4"), (1, "#e3e6ea")])))
    win = d.clip(rect(202, 42, 80, 84, WHITE))
    d.add(g(fog_band(d, 96, 34, 0.85, seed=2, blur=4), clip=win))
    d.add(g(ridge(d, 112, 10, 5, "#a8aebb"), clip=win))
    d.add(line(242, 42, 242, 126, "#4a3a30", 3), line(202, 84, 282, 84, "#4a3a30", 3))
    d.add(rect(192, 130, 100, 6, "#5a4536"))
    d.add(glow(d, 242, 84, 90, "#e8ecf2", 0.35))
    # bookshelves
    d.add(rect(12, 20, 92, 160, "#4a3226"))
    d.add(rect(16, 24, 84, 152, "#33231b"))
    cols = [HEATHER, "#6b2f2a", MOSS2, INK3, "#8c6a4c", "#a4643a", HEATHER2, "#3b5e3a"]
    import random as _r
    rnd = _r.Random(7)
    for sy in (60, 98, 136, 174):
        d.add(rect(14, sy, 88, 4, "#5a3e2e"))
        x = 18
        while x < 96:
            w = rnd.uniform(4, 8)
            h = rnd.uniform(22, 32)
            d.add(rect(x, sy - h, w, h, rnd.choice(cols)))
            d.add(line(x + 0.8, sy - h + 4, x + w - 0.8, sy - h + 4, BRASS2, 0.6, op=0.7))
            x += w + 0.6
    # floorboards
    d.add(rect(0, 184, W, 76, d.lin([(0, "#6b4a34"), (1, "#4a3224")])))
    for x in range(-40, 360, 28):
        d.add(line(160 + (x - 160) * 0.45, 184, x, 260, "#3a2418", 1, op=0.6))
    d.add(ellipse(150, 230, 120, 20, "#7a3f52", op=0.9))
    d.add(ellipse(150, 230, 104, 15, "#8d4c62", op=0.9))
    # the empty armchair
    chair = d.lin([(0, "#8d62a0"), (1, "#5e3f70")], 0, 0, 1, 0)
    d.add(path("M40,196 L44,120 Q46,100 70,100 Q94,100 96,120 L100,196 Z", chair))
    d.add(rect(36, 150, 14, 50, "#6e4a82", rx=6), rect(90, 150, 14, 50, "#6e4a82", rx=6))
    d.add(rect(46, 166, 48, 16, "#9b72ad", rx=4))
    d.add(rect(44, 196, 5, 14, PEAT), rect(92, 196, 5, 14, PEAT))
    # her shawl left over the arm of the chair
    d.add(path("M88,118 Q100,116 104,128 L106,176 Q100,172 96,178 Q92,170 88,176 Z", HEATHER3))
    d.add(stroke_path("M88,176 l0,5 M92,174 l0,6 M96,178 l0,5 M100,174 l0,6 M104,176 l0,5", HEATHER3, 0.8))
    # the desk
    d.add(rect(120, 150, 150, 8, "#6a4630"))
    d.add(rect(126, 158, 8, 56, "#4e3222"), rect(256, 158, 8, 56, "#4e3222"))
    d.add(rect(134, 158, 122, 16, "#5a3c28"))
    d.add(place(book_open(d, 78, 0.0, 5), 184, 150))
    # Marra's spectacles left on the book
    d.add(circle(200, 138, 3.4, "none", stroke=BRASS, sw=0.9), circle(208, 138, 3.4, "none", stroke=BRASS, sw=0.9),
          line(203.4, 138, 204.6, 138, BRASS, 0.8))
    # the cold tea: no steam, and a skin of milk
    d.add(ellipse(246, 150, 12, 3, "#d8d2c4"))
    d.add(path("M236,136 L256,136 L254,148 Q246,152 238,148 Z", "#d8d2c4"))
    d.add(ellipse(246, 136, 10, 2.5, "#9a7a5a"))
    d.add(stroke_path("M256,139 Q262,140 256,145", "#d8d2c4", 1.8))
    d.add(line(241, 136, 236, 128, "#b9b2a4", 1.2))
    # an unlit candle
    d.add(rect(140, 128, 8, 22, PAPER), ellipse(144, 150, 9, 2.5, BRASS), line(144, 128, 144, 124, INK, 0.9))
    d.add(vignette(d, 0.45))


@scene(1720, "Wren at the window with Tuck the jackdaw on the sill")
def wren_window(d):
    d.add(sky(d, [(0, "#9aa2b4"), (1, "#cfd3dc")]))
    # stone cottage wall
    d.add(rect(0, 0, W, H, "#a8a6ae"))
    import random as _r
    rnd = _r.Random(3)
    for r in range(0, 14):
        y = r * 19
        x = -rnd.uniform(0, 20)
        while x < W:
            w = rnd.uniform(22, 40)
            d.add(rect(x + 1, y + 1, w - 2, 17, rnd.choice(["#b7b5bc", "#9d9ba6", "#aaa8b0", "#c0bec4"]), rx=4))
            x += w
    # ivy on the left
    for i in range(14):
        d.add(ellipse(18 + (i % 3) * 9, 10 + i * 17, 7, 4, MOSS2 if i % 2 else MOSS3, rot=30 * (i % 2) - 15))
    # window opening with warm room inside
    d.add(rect(78, 34, 164, 150, "#3b2a24"))
    d.add(rect(86, 42, 148, 136, d.lin([(0, "#6e4a3a"), (1, "#3a2620")])))
    d.add(glow(d, 160, 90, 110, LAMP, 0.45))
    d.add(rect(96, 60, 30, 44, "#5a3e2e"), rect(99, 64, 24, 36, "#7a5a40"))
    # open shutters
    d.add(path("M78,34 L46,44 L46,176 L78,184 Z", "#4f6a8a"), path("M242,34 L274,44 L274,176 L242,184 Z", "#4f6a8a"))
    for y in (70, 110, 150):
        d.add(line(50, y, 76, y - 2, "#3d5574", 2), line(270, y, 244, y - 2, "#3d5574", 2))
    # Wren leaning on the sill
    d.add(place(wren_bust(d, look=2.2, mood="smile"), 148, 210, 1.45))
    # the sill and window box
    d.add(rect(66, 176, 190, 12, "#c9c2b4"), rect(66, 186, 190, 4, "#8d877c"))
    d.add(rect(72, 190, 98, 22, "#6b4c36"), heather_field(d, 190, 194, 10, 3, 1.0, 1.2, 74, 168))
    # Tuck on the sill, looking at Wren
    d.add(place(tuck(d), 218, 176, 1.7, flip=True))
    d.add(fog_band(d, 240, 40, 0.6, seed=4))
    d.add(vignette(d, 0.35))


@scene(1721, "the village green and the Moot Bell tower")
def village_green(d):
    d.add(sky(d, [(0, "#7e93b4"), (0.7, "#c9d2de"), (1, "#e6e6e2")]))
    d.add(ridge(d, 120, 24, 31, "#a1a6bd"))
    d.add(fog_band(d, 122, 20, 0.5, seed=6))
    for x, y, s in ((24, 150, 0.55), (70, 146, 0.5), (258, 148, 0.52), (300, 152, 0.56)):
        d.add(cottage(d, x, y, s, wall="#c4c0c8", roof="#4c5478"))
    d.add(place(bell_tower(d), 190, 170, 0.9))
    d.add(rect(0, 160, W, 100, d.lin([(0, MOSS3), (1, MOSS)])))
    d.add(ellipse(150, 200, 130, 28, "#8aa862", op=0.7))
    # the old oak on the green
    d.add(path("M86,196 Q90,170 84,150 L94,150 Q96,172 100,196 Z", PEAT2))
    for cx, cy, r, c in ((76, 136, 22, MOSS), (100, 128, 24, MOSS2), (90, 112, 20, MOSS2), (112, 144, 16, MOSS),
                         (70, 118, 14, MOSS3), (108, 108, 12, MOSS3)):
        d.add(circle(cx, cy, r, c))
    d.add(ellipse(92, 198, 30, 5, INK, op=0.2))
    # a bench, a well-worn path and some villagers
    d.add(path("M190,170 Q200,200 180,260 L212,260 Q222,210 200,170 Z", "#b8a88a"))
    d.add(rect(118, 190, 34, 4, PEAT2), rect(120, 194, 3, 8, PEAT), rect(147, 194, 3, 8, PEAT))
    d.add(place(wren(d, look=1), 236, 222, 0.55))
    d.add(place(tuck(d), 140, 190, 0.6, flip=True))
    d.add(grass(d, 200, 258, 80, 3, MOSS4, 7))
    d.add(vignette(d))


@scene(1715, "the Scriptorium on the tor, seen from below")
def scriptorium_tor(d):
    d.add(sky(d, [(0, "#3f4a78"), (0.6, "#8e8fb3"), (1, "#d8cdd6")]))
    d.add(glow(d, 70, 60, 90, "#f2e7d8", 0.4))
    d.add(hill(d, 170, 280, 200, 98, d.lin([(0, "#6a6a8a"), (1, "#3e4a4a")])))
    # granite crown of the tor
    d.add(tor_stack(d, 106, 128, 0.9, 5), tor_stack(d, 240, 126, 0.8, 9, n=3))
    d.add(place(scriptorium(d, lit=True), 172, 102, 0.7))
    d.add(fog_band(d, 150, 34, 0.65, seed=5))
    # zigzag path up the hill
    d.add(stroke_path("M200,260 Q150,236 190,214 Q240,196 170,178 Q120,166 160,140 Q180,126 170,104",
                      "#b9ab94", 5))
    d.add(stroke_path("M200,260 Q150,236 190,214 Q240,196 170,178 Q120,166 160,140 Q180,126 170,104",
                      "#d8cab0", 1.5, op=0.6))
    d.add(ridge(d, 214, 12, 13, "#44523e"))
    d.add(heather_field(d, 210, 258, 36, 7, 0.8, 1.8))
    d.add(rocks(d, 40, 262, 1.6, 3), rocks(d, 296, 264, 1.4, 4))
    d.add(place(wren(d, back=True), 196, 252, 0.55))
    d.add(vignette(d))


@scene(1751, "inside the Scriptorium: the Great Ledger on its lectern, pages going blank")
def ledger_blank(d):
    d.add(rect(0, 0, W, H, d.lin([(0, "#3b3f5c"), (1, "#262a40")])))
    # stone arches
    for x in (0, 110, 220):
        d.add(path(f"M{x + 10},200 L{x + 10},70 A45,45 0 0 1 {x + 100},70 L{x + 100},200 Z", "#30344d"))
        d.add(path(f"M{x + 18},200 L{x + 18},72 A37,37 0 0 1 {x + 92},72 L{x + 92},200 Z", "#2a2d44"))
    d.add(rect(0, 0, W, 14, "#2b2e44"))
    # the tall window with grey fog light
    d.add(path("M132,180 L132,60 A23,23 0 0 1 178,60 L178,180 Z", d.lin([(0, "#c5cad6"), (1, "#8e96a6")])))
    d.add(line(155, 38, 155, 180, "#30344d", 2), line(132, 110, 178, 110, "#30344d", 2))
    d.add(g(poly([(132, 60), (178, 60), (250, 260), (70, 260)], "#dfe3ea"), op=0.12, filt=d.blur(6)))
    d.add(rect(0, 200, W, 60, d.lin([(0, "#4a4a5a"), (1, "#30303c")])))
    for x in range(0, W, 40):
        d.add(line(x, 200, x - 30, 260, "#262632", 1))
    # candles
    for cx in (64, 256):
        d.add(rect(cx - 3, 150, 6, 50, "#3a2e26"), rect(cx - 8, 148, 16, 3, BRASS))
        d.add(rect(cx - 2.5, 132, 5, 16, PAPER), glow(d, cx, 126, 30, LAMP, 0.6),
              ellipse(cx, 127, 2, 4, EMBER), ellipse(cx, 128, 1, 2, WHITE))
    # the Ledger, its lower lines already gone
    d.add(place(lectern(d, 150, blank=0.55, seed=11), 160, 238, 1.0))
    # letters lifting off the page and fading into the fog
    import random as _r
    rnd = _r.Random(2)
    for i, ch in enumerate("ASHELMQWRTOND"):
        x = 100 + rnd.uniform(0, 120)
        y = 150 - i * 9 - rnd.uniform(0, 10)
        op = max(0.15, 0.9 - i * 0.06)
        d.add(text_path(ch, 9 + rnd.uniform(0, 4), x, y, fill=INK3 if i < 5 else FOG2, op=op))
    d.add(g(ellipse(210, 80, 70, 30, FOG3), op=0.35, filt=d.blur(10)))
    d.add(vignette(d, 0.5))


@scene(1716, "the Lantern on its hook")
def lantern_hook(d):
    d.add(rect(0, 0, W, H, d.lin([(0, "#5a4a52"), (1, "#3a3040")])))
    # planked wall
    for x in range(0, W, 32):
        d.add(rect(x, 0, 31, H, "#5e4a46" if (x // 32) % 2 else "#54423f"))
        d.add(line(x + 31.5, 0, x + 31.5, H, "#3a2a28", 1))
        d.add(circle(x + 16, 40, 1.2, "#2a1e1c"), circle(x + 16, 210, 1.2, "#2a1e1c"))
    d.add(glow(d, 160, 130, 150, LAMP, 0.55))
    # a beam with an iron hook
    d.add(rect(0, 30, W, 20, "#4a3226"), rect(0, 48, W, 4, "#33231a"))
    d.add(stroke_path("M160,50 L160,62 Q160,70 153,70 Q147,70 147,64", "#2a2a30", 3))
    d.add(place(lantern(d, lit=True), 150, 62, 3.2))
    # a shelf with matches and a spare wick
    d.add(rect(40, 214, 240, 8, "#6a4630"), rect(40, 222, 240, 3, "#33231a"))
    d.add(rect(70, 202, 22, 12, "#c9503c"), rect(70, 202, 22, 3, "#e6c46e"))
    d.add(line(98, 212, 112, 208, PAPER, 1.5), circle(112, 208, 1.6, "#c9503c"))
    d.add(stroke_path("M220,212 q6,-8 12,0 q6,8 12,0", PAPER2, 1.5))
    d.add(vignette(d, 0.5))


@scene(1722, "the Heron Quill in its case")
def quill_case(d):
    d.add(rect(0, 0, W, H, d.lin([(0, "#4a3c56"), (1, "#2a2234")])))
    d.add(glow(d, 160, 90, 190, "#f2e4c8", 0.35))
    # the table
    d.add(rect(0, 150, W, 110, d.lin([(0, "#7a5038"), (1, "#3e281c")])))
    d.add(line(0, 150, W, 150, "#9a6e4e", 1.5))
    for y in (172, 204, 238):
        d.add(line(0, y, W, y + 3, "#5a3a28", 1, op=0.5))
    # the lid, standing open behind, lined with ink-blue velvet
    d.add(path("M58,138 L262,138 L252,38 L68,38 Z", d.lin([(0, "#8a5a3c"), (1, "#5a3624")], 0, 0, 1, 0)))
    d.add(path("M68,134 L252,134 L244,48 L76,48 Z", "#2b3a6a"))
    d.add(path("M68,134 L252,134 L244,48 L76,48 Z", d.rad([(0, "#5a6eae", 0.7), (1, "#2b3a6a", 0)], cy=0.4)))
    d.add(path("M88,126 Q160,110 232,58", "none", stroke="#223058", sw=10, op=0.5,
               extra='stroke-linecap="round"'))
    for x in (96, 224):
        d.add(rect(x - 9, 134, 18, 6, BRASS), line(x - 9, 137, x + 9, 137, "#8a6424", 0.8))
    # the box: rim, velvet bed and front
    d.add(ellipse(160, 232, 140, 10, INK, op=0.35))
    d.add(path("M58,138 L262,138 L282,206 L38,206 Z", d.lin([(0, "#9a6a46"), (1, "#7a4e32")])))
    d.add(path("M68,144 L252,144 L268,198 L52,198 Z", "#2e3d70"))
    d.add(path("M68,144 L252,144 L254,152 L66,152 Z", "#1e2a54"))
    d.add(path("M68,144 L252,144 L268,198 L52,198 Z", d.rad([(0, "#6a7ec0", 0.45), (1, "#2e3d70", 0)], cy=0.6)))
    d.add(rect(38, 206, 244, 22, d.lin([(0, "#7a4e32"), (1, "#4e301e")])))
    d.add(line(38, 206, 282, 206, "#b08058", 1.2))
    d.add(rect(146, 208, 28, 14, BRASS, rx=2), rect(150, 211, 20, 8, BRASS2, rx=1), circle(160, 215, 2, "#8a6424"))
    # the quill in its hollow in the velvet, catching the light
    d.add(path("M70,192 Q150,166 236,150", "none", stroke="#1e2a54", sw=12, op=0.6,
               extra='stroke-linecap="round"'))
    d.add(glow(d, 160, 168, 80, "#fff6dc", 0.3))
    d.add(place(quill(d, 120), 74, 190, 1, rot=31))
    # an inkpot and a folded cloth beside the case
    d.add(path("M294,234 Q284,234 284,244 Q284,254 300,254 Q316,254 316,244 Q316,234 306,234 Z", INK))
    d.add(rect(293, 224, 14, 10, INK), rect(291, 222, 18, 4, BRASS))
    d.add(ellipse(294, 242, 3, 5, "#5a6a9a", op=0.5))
    d.add(path("M4,226 L40,222 L46,246 L8,252 Z", "#c9c2b4"), path("M4,226 L40,222 L42,230 L6,234 Z", "#b3ab9c"))
    d.add(vignette(d, 0.45))


@scene(1750, "the fog bank rolling over the moor")
def fog_bank(d):
    d.add(sky(d, [(0, "#5c6480"), (0.5, "#8e94a8"), (1, "#c0c3cc")]))
    d.add(ridge(d, 140, 26, 41, "#6a6d88"))
    d.add(ridge(d, 170, 22, 42, "#5a6450"))
    # the fog bank: a towering wall of billows coming from the right
    bank = []
    import random as _r
    rnd = _r.Random(9)
    for i in range(22):
        cx = 120 + i * 10 + rnd.uniform(-8, 8)
        cy = 150 - (i * 5) + rnd.uniform(-10, 10)
        r = 26 + i * 1.8 + rnd.uniform(0, 10)
        bank.append(circle(cx, max(40, cy), r, FOG4 if i % 2 else FOG3))
    bank.append(rect(150, 110, 200, 120, FOG3))
    d.add(g(bank, op=0.95, filt=d.blur(5)))
    d.add(g([circle(140 + i * 14, 120 - i * 6, 14, WHITE) for i in range(8)], op=0.5, filt=d.blur(3)))
    # a hawthorn and a cairn about to be swallowed
    d.add(tree_bare(150, 180, 0.8, "#3a3f52", 2))
    d.add(rocks(d, 96, 188, 0.6, 6))
    d.add(ridge(d, 200, 14, 43, "#4a5a40"))
    d.add(heather_field(d, 204, 258, 34, 13, 0.8, 1.8))
    d.add(g(rect(200, 180, 160, 80, FOG3), op=0.5, filt=d.blur(14)))
    # Wren watching it come
    d.add(place(wren(d, back=True), 70, 244, 0.62))
    d.add(place(tuck(d), 100, 186, 0.6))
    d.add(vignette(d))


@scene(1733, "the forgetful bridge: the river running over the road, the bridge beside it")
def forgetful_bridge(d):
    d.add(sky(d, [(0, "#7f8aa6"), (1, "#d4d8de")]))
    d.add(ridge(d, 110, 20, 51, "#9a9cb4"))
    d.add(fog_band(d, 112, 18, 0.5, seed=2))
    d.add(rect(0, 118, W, 142, d.lin([(0, MOSS3), (1, MOSS)])))
    # the road, coming towards us
    d.add(path("M150,118 L170,118 L250,260 L70,260 Z", "#b3a68e"))
    d.add(path("M150,118 L170,118 L250,260 L70,260 Z", d.lin([(0, FOG3, 0.5), (1, WHITE, 0)])))
    # the river, now flowing straight over the road
    d.add(path("M-10,166 Q80,150 160,170 Q240,190 330,168 L330,196 Q240,220 160,200 Q80,182 -10,198 Z",
               d.lin([(0, WATER3), (1, WATER)], 0, 0, 0, 1)))
    for i in range(9):
        x = 20 + i * 34
        d.add(stroke_path(f"M{x},{180 + (i % 2) * 4} q8,-3 16,0", WHITE, 1.1, op=0.6))
    d.add(stroke_path("M100,175 q10,-6 20,0 q10,6 20,0", WHITE, 1.4, op=0.8))
    # the bridge, standing on dry grass beside the water, crossing nothing
    bx, by = 252, 150
    d.add(ellipse(bx, by + 2, 48, 5, INK, op=0.2))
    d.add(path(f"M{bx - 48},{by} L{bx - 48},{by - 24} Q{bx},{by - 46} {bx + 48},{by - 24} L{bx + 48},{by} "
               f"L{bx + 26},{by} Q{bx},{by - 32} {bx - 26},{by} Z", STONE2))
    d.add(path(f"M{bx - 50},{by - 24} Q{bx},{by - 48} {bx + 50},{by - 24} L{bx + 50},{by - 28} Q{bx},{by - 52} "
               f"{bx - 50},{by - 28} Z", STONE3))
    for k in range(-3, 4):
        d.add(line(bx + k * 12, by - 31 - (9 - abs(k) * 2.5), bx + k * 12, by - 23 - (9 - abs(k) * 2.5) + 4, STONE, 0.8))
    d.add(path(f"M{bx - 26},{by} Q{bx},{by - 32} {bx + 26},{by} Z", MOSS3))
    d.add(g(ellipse(bx, by - 40, 40, 10, FOG4), op=0.5, filt=d.blur(4)))
    d.add(reeds(18, 196, 1, 1), reeds(304, 196, 1, 2))
    d.add(heather_field(d, 208, 258, 24, 17, 0.9, 1.6, 0, 80), heather_field(d, 208, 258, 24, 18, 0.9, 1.6, 240, 320))
    d.add(place(wren(d, look=-1, mood="wonder"), 128, 252, 0.5), place(tuck(d), 150, 252, 0.6, flip=True))
    d.add(vignette(d))


@scene(1745, "the crossroads signpost with blank arms")
def signpost_blank(d):
    d.add(sky(d, GREY_SKY))
    d.add(ridge(d, 130, 16, 61, "#9ea2b6"))
    d.add(fog_band(d, 138, 28, 0.7, seed=4))
    d.add(rect(0, 146, W, 114, d.lin([(0, "#6a7452"), (1, "#3e4a36")])))
    # two tracks crossing
    d.add(path("M150,146 L170,146 L260,260 L60,260 Z", "#a3977f"))
    d.add(path("M-10,190 Q160,170 330,186 L330,204 Q160,188 -10,214 Z", "#a3977f"))
    d.add(path("M150,146 L170,146 L260,260 L60,260 Z", d.lin([(0, FOG3, 0.7), (0.5, FOG3, 0)])))
    d.add(heather_field(d, 150, 184, 30, 3, 0.5, 0.9, 0, 140), heather_field(d, 150, 184, 30, 4, 0.5, 0.9, 180, 320))
    d.add(heather_field(d, 214, 258, 20, 5, 1.2, 1.8, 0, 70), heather_field(d, 214, 258, 20, 6, 1.2, 1.8, 250, 320))
    d.add(place(signpost(d), 178, 214, 1.3))
    d.add(place(tuck(d), 178, 51, 0.9))
    d.add(g(ellipse(60, 120, 80, 20, FOG4), op=0.5, filt=d.blur(8)))
    d.add(vignette(d))


@scene(1747, "Ada Flint the tinker and her cart of jars")
def tinker(d):
    d.add(sky(d, [(0, "#6d7aa0"), (0.7, "#c6c3cf"), (1, "#e8d6c4")]))
    d.add(ridge(d, 130, 28, 71, "#8e8aa8"))
    d.add(fog_band(d, 134, 22, 0.55, seed=7))
    d.add(ridge(d, 170, 16, 72, "#5e6a4a"))
    d.add(rect(0, 196, W, 64, d.lin([(0, "#a39478"), (1, "#857660")])))
    d.add(ridge(d, 198, 6, 73, "#4e5a40", bottom=206))
    d.add(place(cart(d), 200, 224, 1.05))
    d.add(place(ada(d), 80, 230, 1.05))
    d.add(heather_field(d, 236, 258, 16, 8, 1.2, 1.6))
    d.add(vignette(d))
