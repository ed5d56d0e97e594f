"""Drawing helpers shared by every Quillmoor picture.

A Doc collects the <defs> (gradients, filters, clip paths) and the body of
one SVG file.  Every helper returns SVG markup as a string, so pictures are
built by adding strings in painting order: sky first, figures last.

The palette is deliberately small: heather purples, moss greens, fog greys,
ink blues, peat browns and warm lantern yellows.
"""

import math
import random

# --- palette ---------------------------------------------------------------

INK = "#1d2540"
INK2 = "#2b3658"
INK3 = "#3d4a72"
NIGHT = "#141a30"
HEATHER = "#6e4a82"
HEATHER2 = "#8d62a0"
HEATHER3 = "#b48cc2"
HEATHER4 = "#d6b9dc"
MOSS = "#3e5a3c"
MOSS2 = "#587a48"
MOSS3 = "#7d9a5a"
MOSS4 = "#a9bb7c"
FOG = "#8e96a6"
FOG2 = "#b3b9c5"
FOG3 = "#d3d8e0"
FOG4 = "#eceef2"
PEAT = "#4a3428"
PEAT2 = "#6b4c36"
PEAT3 = "#8c6a4c"
STONE = "#7b7f8c"
STONE2 = "#9a9ea9"
STONE3 = "#bcc0c8"
LAMP = "#f5c64f"
LAMP2 = "#fbe39a"
LAMP3 = "#fff6d6"
EMBER = "#e7903a"
ROSE = "#d9868a"
SKIN = "#f1c9a5"
SKIN2 = "#d9a47f"
AUBURN = "#8e4526"
AUBURN2 = "#b5622f"
WHITE = "#fbfaf6"
PAPER = "#f3ead4"
PAPER2 = "#e2d3b0"
BRASS = "#c9a046"
BRASS2 = "#e6c46e"
WATER = "#3c5a78"
WATER2 = "#5f80a0"
WATER3 = "#9db7cc"


def f(v):
    """A number for SVG markup: at most two decimals, no trailing zeros."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(points):
    return " ".join(f"{f(x)},{f(y)}" for x, y in points)


class Doc:
    """One SVG picture: its size, its <defs> and its painted body."""

    def __init__(self, w, h, title=""):
        self.w = w
        self.h = h
        self.title = title
        self.defs = []
        self.body = []
        self._n = 0
        self._blur = {}

    def uid(self, prefix):
        self._n += 1
        return f"{prefix}{self._n}"

    # gradients ---------------------------------------------------------
    @staticmethod
    def _stops(stops):
        out = []
        for s in stops:
            off, col = s[0], s[1]
            op = s[2] if len(s) > 2 else 1
            extra = f' stop-opacity="{f(op)}"' if op != 1 else ""
            out.append(f'<stop offset="{f(off)}" stop-color="{col}"{extra}/>')
        return "".join(out)

    def lin(self, stops, x1=0, y1=0, x2=0, y2=1, user=False):
        gid = self.uid("l")
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        self.defs.append(
            f'<linearGradient id="{gid}" x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" '
            f'y2="{f(y2)}"{units}>{self._stops(stops)}</linearGradient>'
        )
        return f"url(#{gid})"

    def rad(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, user=False):
        gid = self.uid("r")
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        foc = ""
        if fx is not None:
            foc = f' fx="{f(fx)}" fy="{f(fy)}"'
        self.defs.append(
            f'<radialGradient id="{gid}" cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}"{foc}'
            f"{units}>{self._stops(stops)}</radialGradient>"
        )
        return f"url(#{gid})"

    def blur(self, sd):
        key = f(sd)
        if key not in self._blur:
            fid = self.uid("b")
            self.defs.append(
                f'<filter id="{fid}" x="-60%" y="-60%" width="220%" height="220%">'
                f'<feGaussianBlur stdDeviation="{key}"/></filter>'
            )
            self._blur[key] = f"url(#{fid})"
        return self._blur[key]

    def clip(self, markup):
        cid = self.uid("c")
        self.defs.append(f'<clipPath id="{cid}">{markup}</clipPath>')
        return f"url(#{cid})"

    def mask(self, markup):
        mid = self.uid("m")
        self.defs.append(
            f'<mask id="{mid}" maskUnits="userSpaceOnUse" x="0" y="0" '
            f'width="{self.w}" height="{self.h}">{markup}</mask>'
        )
        return f"url(#{mid})"

    # body ----------------------------------------------------------------
    def add(self, *parts):
        for p in parts:
            if p:
                self.body.append(p)

    def svg(self):
        title = f"<title>{self.title}</title>" if self.title else ""
        return (
            '<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.w}" height="{self.h}" '
            f'viewBox="0 0 {self.w} {self.h}">\n{title}\n'
            f"<defs>\n" + "\n".join(self.defs) + "\n</defs>\n" + "\n".join(self.body) + "\n</svg>\n"
        )


# --- primitive shapes ----------------------------------------------------------

def attrs(fill=None, stroke=None, sw=None, op=None, extra=""):
    a = []
    if fill is not None:
        a.append(f'fill="{fill}"')
    if stroke is not None:
        a.append(f'stroke="{stroke}"')
    if sw is not None:
        a.append(f'stroke-width="{f(sw)}"')
    if op is not None and op != 1:
        a.append(f'opacity="{f(op)}"')
    if extra:
        a.append(extra)
    return " ".join(a)


def rect(x, y, w, h, fill, rx=0, **kw):
    r = f' rx="{f(rx)}"' if rx else ""
    return f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}"{r} {attrs(fill, **kw)}/>'


def circle(cx, cy, r, fill, **kw):
    return f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" {attrs(fill, **kw)}/>'


def ellipse(cx, cy, rx, ry, fill, rot=0, **kw):
    t = f' transform="rotate({f(rot)} {f(cx)} {f(cy)})"' if rot else ""
    return f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}"{t} {attrs(fill, **kw)}/>'


def path(d, fill="none", **kw):
    return f'<path d="{d}" {attrs(fill, **kw)}/>'


def poly(points, fill, **kw):
    return f'<polygon points="{pts(points)}" {attrs(fill, **kw)}/>'


def line(x1, y1, x2, y2, stroke, sw=1, cap="round", **kw):
    extra = f'stroke-linecap="{cap}"'
    return (
        f'<line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" '
        f'{attrs(None, stroke, sw, extra=extra, **kw)}/>'
    )


def stroke_path(d, stroke, sw=1, cap="round", op=None):
    return path(d, "none", stroke=stroke, sw=sw, op=op,
                extra=f'stroke-linecap="{cap}" stroke-linejoin="round"')


def g(content, transform=None, op=None, filt=None, clip=None, mask=None):
    if isinstance(content, (list, tuple)):
        content = "".join(c for c in content if c)
    a = []
    if transform:
        a.append(f'transform="{transform}"')
    if op is not None and op != 1:
        a.append(f'opacity="{f(op)}"')
    if filt:
        a.append(f'filter="{filt}"')
    if clip:
        a.append(f'clip-path="{clip}"')
    if mask:
        a.append(f'mask="{mask}"')
    return f"<g {' '.join(a)}>{content}</g>" if a else f"<g>{content}</g>"


def place(content, x, y, s=1, flip=False, rot=0):
    sx = -s if flip else s
    t = f"translate({f(x)},{f(y)})"
    if rot:
        t += f" rotate({f(rot)})"
    if s != 1 or flip:
        t += f" scale({f(sx)},{f(s)})"
    return g(content, t)


def smooth(points, closed=False):
    """A smooth path through points (quadratic curves between midpoints)."""
    if len(points) < 3:
        return "M" + " L".join(f"{f(x)},{f(y)}" for x, y in points)
    d = [f"M{f(points[0][0])},{f(points[0][1])}"]
    for i in range(1, len(points) - 1):
        x, y = points[i]
        nx, ny = points[i + 1]
        mx, my = (x + nx) / 2, (y + ny) / 2
        if i == len(points) - 2:
            mx, my = nx, ny
        d.append(f"Q{f(x)},{f(y)} {f(mx)},{f(my)}")
    if closed:
        d.append("Z")
    return " ".join(d)


# --- landscape -------------------------------------------------------------------

def sky(doc, stops):
    """A full-picture vertical gradient."""
    return rect(0, 0, doc.w, doc.h, doc.lin(stops))


def ridge_points(y, amp, seed, n=9, x0=-10, x1=None, w=330):
    rnd = random.Random(seed)
    x1 = x0 + w if x1 is None else x1
    out = []
    for i in range(n):
        x = x0 + (x1 - x0) * i / (n - 1)
        out.append((x, y - amp * (0.5 + 0.5 * math.sin(i * 1.3 + rnd.uniform(0, 6))) * rnd.uniform(0.4, 1.0)))
    return out


def ridge(doc, y, amp, seed, fill, n=9, bottom=None, op=None, x0=-10, w=340):
    """A rolling hill line across the picture, filled down to the bottom."""
    bottom = doc.h + 5 if bottom is None else bottom
    p = ridge_points(y, amp, seed, n, x0=x0, w=w)
    d = smooth(p) + f" L{f(p[-1][0])},{f(bottom)} L{f(p[0][0])},{f(bottom)} Z"
    return path(d, fill, op=op)


def hill(doc, cx, base, half_w, top, fill, skew=0, op=None):
    """A single rounded hill, like a tor."""
    d = (f"M{f(cx - half_w)},{f(base)} C{f(cx - half_w * 0.55)},{f(base - (base - top) * 0.6)} "
         f"{f(cx - half_w * 0.3 + skew)},{f(top)} {f(cx + skew)},{f(top)} "
         f"C{f(cx + half_w * 0.3 + skew)},{f(top)} {f(cx + half_w * 0.55)},{f(base - (base - top) * 0.6)} "
         f"{f(cx + half_w)},{f(base)} Z")
    return path(d, fill, op=op)


def hill_y(cx, base, half_w, top, x, skew=0):
    """The height of hill()'s outline above x (so things can stand on it)."""
    side = -1 if x < cx + skew else 1
    p = [(cx + side * half_w, base), (cx + side * half_w * 0.55, base - (base - top) * 0.6),
         (cx + side * half_w * 0.3 + skew, top), (cx + skew, top)]
    lo, hi = 0.0, 1.0
    for _ in range(40):
        t = (lo + hi) / 2
        bx = ((1 - t) ** 3 * p[0][0] + 3 * t * (1 - t) ** 2 * p[1][0] + 3 * t * t * (1 - t) * p[2][0]
              + t ** 3 * p[3][0])
        if (bx < x) == (side < 0):
            lo = t
        else:
            hi = t
    t = lo
    return ((1 - t) ** 3 * p[0][1] + 3 * t * (1 - t) ** 2 * p[1][1] + 3 * t * t * (1 - t) * p[2][1]
            + t ** 3 * p[3][1])


def fog_band(doc, y, h, op=0.6, color=FOG4, seed=1, puffs=7, blur=6):
    """A soft drifting band of fog made of blurred ellipses."""
    rnd = random.Random(seed)
    parts = []
    for i in range(puffs):
        cx = -20 + (doc.w + 40) * (i + rnd.uniform(0.1, 0.9)) / puffs
        parts.append(ellipse(cx, y + rnd.uniform(-h * 0.25, h * 0.25),
                             rnd.uniform(38, 70), h * rnd.uniform(0.35, 0.6), color))
    parts.append(rect(-20, y - h * 0.18, doc.w + 40, h * 0.36, color))
    return g(parts, op=op, filt=doc.blur(blur))


def glow(doc, cx, cy, r, color=LAMP, op=0.85):
    fill = doc.rad([(0, color, op), (0.35, color, op * 0.45), (1, color, 0)])
    return circle(cx, cy, r, fill)


def vignette(doc, strength=0.38, color=NIGHT):
    """The soft darkened frame that every story picture shares."""
    fill = doc.rad([(0, color, 0), (0.62, color, 0), (1, color, strength)],
                   cx=0.5, cy=0.48, r=0.75)
    return rect(0, 0, doc.w, doc.h, fill)


def stars(doc, n, seed, ymax=120, op=0.9):
    rnd = random.Random(seed)
    out = []
    for _ in range(n):
        x, y = rnd.uniform(0, doc.w), rnd.uniform(0, ymax)
        r = rnd.choice([0.5, 0.6, 0.8, 1.0, 1.3])
        out.append(circle(x, y, r, WHITE, op=op * rnd.uniform(0.4, 1)))
    return g(out)


def moon(doc, cx, cy, r, crescent=False):
    out = [glow(doc, cx, cy, r * 3.2, "#e8ecf5", 0.35), circle(cx, cy, r, "#f2f0e4")]
    out.append(circle(cx - r * 0.3, cy - r * 0.2, r * 0.18, "#dcd8c6"))
    out.append(circle(cx + r * 0.25, cy + r * 0.35, r * 0.12, "#dcd8c6"))
    if crescent:
        out.append(circle(cx + r * 0.45, cy - r * 0.2, r * 0.92, crescent))
    return g(out)


def heather_tuft(x, y, s=1, seed=0, cols=(HEATHER, HEATHER2, HEATHER3)):
    rnd = random.Random(seed)
    out = [ellipse(x, y, 9 * s, 3.2 * s, MOSS, op=0.9)]
    for _ in range(7):
        dx = rnd.uniform(-7, 7) * s
        h = rnd.uniform(5, 10) * s
        out.append(line(x + dx, y, x + dx * 1.2, y - h, MOSS2, 0.9 * s))
        out.append(ellipse(x + dx * 1.2, y - h, 1.4 * s, 2.6 * s, rnd.choice(cols)))
    return "".join(out)


def heather_field(doc, y0, y1, n, seed, s0=0.5, s1=1.4, x0=0, x1=None, cols=None):
    """Tufts of heather scattered between two heights; nearer ones larger."""
    rnd = random.Random(seed)
    x1 = doc.w if x1 is None else x1
    items = []
    for i in range(n):
        t = rnd.random()
        y = y0 + (y1 - y0) * t
        items.append((y, rnd.uniform(x0, x1), s0 + (s1 - s0) * t, rnd.randrange(10000)))
    items.sort()
    kw = {} if cols is None else {"cols": cols}
    return "".join(heather_tuft(x, y, s, sd, **kw) for y, x, s, sd in items)


def grass(doc, y0, y1, n, seed, color=MOSS3, h=6, x0=0, x1=None, sw=0.8):
    rnd = random.Random(seed)
    x1 = doc.w if x1 is None else x1
    out = []
    for _ in range(n):
        x, y = rnd.uniform(x0, x1), rnd.uniform(y0, y1)
        k = 0.5 + (y - y0) / max(1, (y1 - y0))
        lean = rnd.uniform(-2, 2)
        out.append(line(x, y, x + lean, y - h * k * rnd.uniform(0.6, 1.2), color, sw * k))
    return g(out)


def reeds(x, y, s=1, seed=0, n=6, color=MOSS):
    rnd = random.Random(seed)
    out = []
    for _ in range(n):
        dx = rnd.uniform(-6, 6) * s
        h = rnd.uniform(20, 38) * s
        lean = rnd.uniform(-5, 5) * s
        out.append(stroke_path(f"M{f(x + dx)},{f(y)} Q{f(x + dx)},{f(y - h * 0.6)} {f(x + dx + lean)},{f(y - h)}",
                               color, 1.3 * s))
        if rnd.random() < 0.5:
            out.append(ellipse(x + dx + lean * 0.7, y - h * 0.8, 1.6 * s, 5 * s, PEAT2,
                               rot=lean * 4))
    return "".join(out)


def water(doc, y, h, top=WATER2, bottom=WATER, x=0, w=None, glints=0, seed=3, glint_col=WATER3):
    w = doc.w if w is None else w
    out = [rect(x, y, w, h, doc.lin([(0, top), (1, bottom)]))]
    rnd = random.Random(seed)
    for _ in range(glints):
        gx, gy = rnd.uniform(x, x + w), rnd.uniform(y + 3, y + h - 2)
        gl = rnd.uniform(6, 22) * (0.5 + (gy - y) / h)
        out.append(line(gx - gl / 2, gy, gx + gl / 2, gy, glint_col, 1, op=rnd.uniform(0.35, 0.8)))
    return g(out)


def tree_bare(x, y, s=1, color=INK2, seed=0):
    rnd = random.Random(seed)
    out = [path(f"M{f(x - 3 * s)},{f(y)} Q{f(x - 1 * s)},{f(y - 25 * s)} {f(x)},{f(y - 40 * s)} "
                f"Q{f(x + 1.5 * s)},{f(y - 25 * s)} {f(x + 3 * s)},{f(y)} Z", color)]

    def branch(bx, by, ang, ln, w, depth):
        ex = bx + math.cos(ang) * ln
        ey = by + math.sin(ang) * ln
        out.append(line(bx, by, ex, ey, color, w))
        if depth:
            for da in (-0.45, 0.4):
                branch(ex, ey, ang + da + rnd.uniform(-0.15, 0.15), ln * 0.68, w * 0.62, depth - 1)

    for a in (-2.2, -1.57, -0.95):
        branch(x, y - 32 * s, a + rnd.uniform(-0.1, 0.1), 16 * s, 2.2 * s, 3)
    return "".join(out)


def cottage(doc, x, y, s=1, wall=STONE3, roof=INK3, lit=False, door=PEAT2, chimney=True, flip=False):
    """A small stone cottage, base centre at (x, y), about 60 wide at s=1."""
    out = []
    if chimney:
        out.append(rect(14, -62, 8, 18, STONE))
    out.append(rect(-28, -36, 56, 36, wall))
    out.append(rect(-28, -36, 56, 36, doc.lin([(0, WHITE, 0.0), (1, INK, 0.25)], 0, 0, 1, 0)))
    out.append(poly([(-34, -34), (0, -62), (34, -34)], roof))
    out.append(poly([(-34, -34), (0, -62), (0, -34)], WHITE, op=0.08))
    out.append(rect(-6, -22, 12, 22, door, rx=1))
    win = LAMP if lit else INK2
    for wx in (-21, 11):
        out.append(rect(wx, -26, 10, 9, win))
        out.append(line(wx + 5, -26, wx + 5, -17, STONE, 1))
        out.append(line(wx, -21.5, wx + 10, -21.5, STONE, 1))
    if lit:
        out.append(glow(doc, -16, -21, 16, LAMP, 0.45))
        out.append(glow(doc, 16, -21, 16, LAMP, 0.45))
    return place(out, x, y, s, flip)


def text_path(text, size, x, y, font="regular", anchor="middle", fill=INK, spacing=0, **kw):
    """Lettering as filled outlines, so the picture needs no font to render."""
    from glyphs import outline
    d, width = outline(text, font, size, spacing)
    if anchor == "middle":
        x -= width / 2
    elif anchor == "end":
        x -= width
    return f'<path transform="translate({f(x)},{f(y)})" d="{d}" {attrs(fill, **kw)}/>'
