"""The small pictures: emblem, logo, title, tiny quill and lantern, icon-bar faces, program icon."""

from artlib import *  # noqa: F401,F403
from figures import lantern, quill, sparkle  # noqa: F401
from places import scriptorium, tor_stack  # noqa: F401

SMALL = {}


def small(name, w, h, title):
    def reg(fn):
        SMALL[name] = (w, h, title, fn)
        return fn
    return reg


def roundel(d, cx, cy, r, quill_len=None):
    """The Quillmoor mark: a heron quill standing over a misty moor, in a ringed circle."""
    out = []
    clip = d.clip(circle(cx, cy, r, WHITE))
    inner = [rect(cx - r, cy - r, 2 * r, 2 * r, d.lin([(0, "#3e4a7a"), (0.55, "#9a86b4"), (1, "#e6c4b0")]))]
    inner.append(circle(cx - r * 0.42, cy - r * 0.3, r * 0.16, "#fff0d2", op=0.9))
    inner.append(ridge(d, cy + r * 0.28, r * 0.22, 7, "#6e5a8e", n=6, x0=cx - r - 4, w=2 * r + 8))
    inner.append(g(rect(cx - r, cy + r * 0.22, 2 * r, r * 0.2, FOG4), op=0.5, filt=d.blur(r * 0.05)))
    inner.append(ridge(d, cy + r * 0.55, r * 0.18, 8, HEATHER, n=6, x0=cx - r - 4, w=2 * r + 8))
    inner.append(ridge(d, cy + r * 0.78, r * 0.1, 9, MOSS, n=5, x0=cx - r - 4, w=2 * r + 8))
    out.append(g(inner, clip=clip))
    L = quill_len or r * 1.75
    out.append(place(quill(d, L), cx - L * 0.44, cy + L * 0.45))
    out.append(circle(cx, cy, r, "none", stroke=INK, sw=max(1.5, r * 0.07)))
    out.append(circle(cx, cy, r * 1.06, "none", stroke=BRASS, sw=max(0.8, r * 0.025)))
    return "".join(out)


@small("1100", 159, 134, "a small moor emblem")
def emblem(d):
    d.add(rect(0, 0, 159, 134, PAPER))
    d.add(roundel(d, 79.5, 67, 56))


@small("1705", 225, 150, "the Quillmoor authors mark: a heron quill over a moor")
def logo(d):
    d.add(rect(0, 0, 225, 150, d.lin([(0, "#f6efdc"), (1, PAPER2)])))
    d.add(roundel(d, 112.5, 54, 42))
    d.add(text_path("Quillmoor", 30, 112.5, 122, fill=INK))
    d.add(line(58, 130, 92, 130, BRASS, 0.8), line(133, 130, 167, 130, BRASS, 0.8))
    d.add(text_path("AUTHORS", 9.5, 112.5, 134, fill=INK3, spacing=2.2))


@small("1706", 227, 184, "the title picture: the tor and the Scriptorium in mist")
def title(d):
    d.add(sky(d, [(0, "#2e3562"), (0.45, "#7a6a98"), (0.8, "#d6a8a8"), (1, "#f0cca8")]))
    d.add(stars(d, 24, 4, 60, 0.7))
    d.add(moon(d, 184, 30, 9))
    d.add(ridge(d, 118, 14, 3, "#6e6590"))
    d.add(hill(d, 113, 150, 110, 62, d.lin([(0, "#5e5a82"), (1, "#3e4262")])))
    d.add(tor_stack(d, 64, hill_y(113, 150, 110, 62, 64) + 6, 0.5, 2, cols=["#6e6a8c", "#7a7696", "#62607e"]))
    d.add(tor_stack(d, 160, hill_y(113, 150, 110, 62, 160) + 6, 0.45, 3, n=3, cols=["#6e6a8c", "#7a7696", "#62607e"]))
    d.add(place(scriptorium(d, lit=True, wall="#9a94b0", roof="#4a4870"), 113, 66, 0.46))
    d.add(fog_band(d, 104, 20, 0.7, seed=3, blur=4))
    d.add(fog_band(d, 140, 30, 0.9, seed=5, blur=5))
    d.add(rect(0, 140, 227, 44, d.lin([(0, FOG4, 0.6), (1, FOG4, 0.95)])))
    d.add(text_path("Quillmoor", 40, 114.2, 172.2, font="bold", fill=WHITE, op=0.6))
    d.add(text_path("Quillmoor", 40, 113, 171, font="bold", fill=INK))
    d.add(sparkle(186, 146, 3.5, BRASS2))
    d.add(vignette(d, 0.3))


@small("1725", 16, 9, "a tiny quill")
def tiny_quill(d):
    d.add(rect(0, 0, 16, 9, WHITE))
    d.add(path("M3,7.6 C5,3.6 10,1.2 15.6,0.4 C12.6,3.6 8.6,6.6 4.6,8.2 Z", "#8e96a8"))
    d.add(path("M3,7.6 C5,3.6 10,1.2 15.6,0.4 C10.6,2.8 7,5 4,7.4 Z", "#d6dae2"))
    d.add(path("M12.6,1 L15.6,0.4 L14,2.6 Z", INK))
    d.add(line(0.6, 8.6, 4.4, 6.6, INK, 1.1))


@small("1719", 22, 22, "a tiny lantern")
def tiny_lantern(d):
    d.add(rect(0, 0, 22, 22, WHITE))
    d.add(circle(11, 13, 10, d.rad([(0, LAMP, 0.55), (1, LAMP, 0)])))
    d.add(circle(11, 2.6, 1.7, "none", stroke="#8a6a2a", sw=1))
    d.add(path("M8.4,4.2 L13.6,4.2 L15.4,7 L6.6,7 Z", "#8a6a2a"))
    d.add(rect(6, 7, 10, 10, LAMP2, stroke="#8a6a2a", sw=1))
    d.add(ellipse(11, 12.4, 1.8, 2.8, EMBER), ellipse(11, 12.8, 0.9, 1.5, WHITE))
    d.add(rect(5, 17, 12, 2, BRASS, stroke="#8a6a2a", sw=0.6))


# --- icon-bar faces ---------------------------------------------------------------
# Drawn on the pixel grid (crisp edges) so they stay sharp at 40 x 22.

FACE = "#c0c0c0"
LIGHT = "#ffffff"
DARK = "#808080"
BLUE = "#0a2fa8"
PALE = "#a9adb8"

GLYPHS = {
    "?": ["..####..",
          ".######.",
          "##....##",
          "##....##",
          ".....##.",
          "....##..",
          "...##...",
          "...##...",
          "........",
          "...##...",
          "...##..."],
    "R": ["######..",
          "##...##.",
          "##...##.",
          "##...##.",
          "######..",
          "##.##...",
          "##..##..",
          "##..##..",
          "##...##.",
          "##...##.",
          "##....##"],
    "i": ["##",
          "##",
          "..",
          "..",
          "##",
          "##",
          "##",
          "##",
          "##",
          "##",
          "##"],
}


def pixels(rows, x0, y0, col):
    """Markup for a pixel pattern: one rect per run of '#' in each row."""
    out = []
    for y, row in enumerate(rows):
        x = 0
        while x < len(row):
            if row[x] == "#":
                start = x
                while x < len(row) and row[x] == "#":
                    x += 1
                out.append(f'<rect x="{x0 + start}" y="{y0 + y}" width="{x - start}" height="1" fill="{col}"/>')
            else:
                x += 1
    return "".join(out)


def face(d, disabled=False):
    bg = LIGHT if disabled else FACE
    edge = "#d4d4d4" if disabled else DARK
    d.add('<g shape-rendering="crispEdges">')
    d.add(rect(0, 0, 40, 22, bg))
    d.add(rect(0, 0, 40, 1, LIGHT), rect(0, 0, 1, 22, LIGHT))
    d.add(rect(0, 21, 40, 1, edge), rect(39, 0, 1, 22, edge))
    d.add("</g>")


def glyph_face(ch):
    def draw(d):
        face(d)
        rows = GLYPHS[ch]
        w = len(rows[0])
        x0 = (40 - w) // 2
        y0 = (22 - len(rows)) // 2
        d.add(g(pixels(rows, x0 + 1, y0 + 1, "#ffffff"), op=0.55))
        d.add(pixels(rows, x0, y0, BLUE))
    return draw


def arrow_rows(kind):
    """Pixel rows (11 high) for a left arrow, a double left arrow or a double right arrow."""
    def paint(rows, x):
        # a solid head pointing left: 1 pixel wide at the top and bottom, 6 in the middle row
        for r in range(11):
            k = 5 - abs(r - 5)
            for c in range(x + 5 - k, x + 6):
                rows[r][c] = "#"
    if kind == "left":
        rows = [["."] * 18 for _ in range(11)]
        paint(rows, 0)
        for r in range(4, 7):
            for c in range(6, 18):
                rows[r][c] = "#"
    else:
        rows = [["."] * 14 for _ in range(11)]
        paint(rows, 0)
        paint(rows, 8)
        if kind == "right2":
            rows = [list(reversed(r)) for r in rows]
    return ["".join(r) for r in rows]


def arrow_face(kind, disabled):
    def draw(d):
        face(d, disabled)
        rows = arrow_rows(kind)
        w = len(rows[0])
        x0 = (40 - w) // 2
        y0 = (22 - len(rows)) // 2
        if not disabled:
            d.add(g(pixels(rows, x0 + 1, y0 + 1, "#ffffff"), op=0.55))
        d.add(pixels(rows, x0, y0, PALE if disabled else BLUE))
    return draw


for _name, _ch in (("1112", "?"), ("1107", "R"), ("1108", "i")):
    small(_name, 40, 22, f"icon bar face: {_ch}")(glyph_face(_ch))
for _name, _kind, _dis in (("1109", "left", False), ("1113", "left", True), ("1110", "left2", False),
                           ("1114", "left2", True), ("1111", "right2", False), ("1115", "right2", True)):
    small(_name, 40, 22, f"icon bar face: {_kind}{' (disabled)' if _dis else ''}")(arrow_face(_kind, _dis))


# --- the program icon -------------------------------------------------------------

@small("420", 256, 256, "the program icon: a heron quill over a moor")
def icon_large(d):
    d.add(rect(8, 8, 240, 240, INK, rx=52))
    clip = d.clip(rect(14, 14, 228, 228, WHITE, rx=46))
    inner = [rect(0, 0, 256, 256, d.lin([(0, "#2e3a6e"), (0.5, "#7a6aa4"), (1, "#e8b8a0")]))]
    inner.append(circle(76, 82, 24, "#fff0d2", op=0.9))
    inner.append(ridge(d, 170, 26, 7, "#6a5a90", n=6, x0=0, w=256))
    inner.append(g(rect(0, 160, 256, 26, FOG4), op=0.55, filt=d.blur(6)))
    inner.append(ridge(d, 200, 22, 8, HEATHER, n=6, x0=0, w=256))
    inner.append(ridge(d, 226, 12, 9, MOSS, n=5, x0=0, w=256))
    d.add(g(inner, clip=clip))
    d.add(place(quill(d, 220), 40, 232))
    d.add(rect(14, 14, 228, 228, "none", rx=46, stroke=BRASS, sw=4))


@small("420-16", 16, 16, "the program icon, drawn for 16 x 16")
def icon_small(d):
    d.add(rect(0.5, 0.5, 15, 15, INK, rx=3))
    d.add(rect(1.5, 1.5, 13, 8, "#5a5a9a", rx=1.5))
    d.add(rect(1.5, 6, 13, 4, "#9a80b0"))
    d.add(rect(1.5, 9.5, 13, 3, HEATHER))
    d.add(rect(1.5, 12, 13, 2.5, MOSS, rx=1))
    d.add(circle(4.6, 4.4, 1.6, "#fff0d2"))
    d.add(path("M3.4,12.6 C3.6,8 8,4 14,1.6 C11.6,6.6 8.4,10.4 4.8,13.2 Z", WHITE))
    d.add(path("M3.4,12.6 C5,9 9,5 14,1.6 C9,4 5.6,8 3.8,11 Z", "#b8bfcc"))
    d.add(path("M11.6,2.8 L14,1.6 L12.9,4 Z", INK2))
    d.add(line(2, 14.4, 4.2, 11.8, "#e6c46e", 1.3))
