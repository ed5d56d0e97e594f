"""Buildings and larger props that appear in more than one Quillmoor picture."""

from artlib import *  # noqa: F401,F403


def scriptorium(doc, lit=True, wall=STONE2, roof=INK3, dark=False):
    """The old Scriptorium: a long hall with tall arched windows and a round tower.

    Base centre at the origin, about 120 wide and 110 tall at scale 1."""
    out = []
    shade = doc.lin([(0, WHITE, 0.15), (1, INK, 0.35)], 0, 0, 1, 0)
    if dark:
        wall, roof = "#2b3352", "#1c2340"
    # tower
    out.append(rect(26, -88, 30, 88, wall))
    out.append(rect(26, -88, 30, 88, shade))
    out.append(poly([(22, -86), (41, -122), (60, -86)], roof))
    out.append(line(41, -122, 41, -130, roof, 1.5))
    out.append(circle(41, -131, 2, BRASS2 if not dark else roof))
    # hall
    out.append(rect(-60, -52, 88, 52, wall))
    out.append(rect(-60, -52, 88, 52, shade))
    out.append(poly([(-66, -50), (-46, -76), (14, -76), (34, -50)], roof))
    out.append(poly([(-66, -50), (-46, -76), (-20, -76), (-34, -50)], WHITE, op=0.07))
    win = LAMP if lit else INK2
    for wx in (-50, -30, -10, 10):
        out.append(path(f"M{wx},-10 L{wx},-34 A6,6 0 0 1 {wx + 12},-34 L{wx + 12},-10 Z", win))
        out.append(line(wx + 6, -40, wx + 6, -10, wall, 1))
    for wy in (-70, -46):
        out.append(path(f"M35,{wy + 14} L35,{wy + 4} A6,6 0 0 1 47,{wy + 4} L47,{wy + 14} Z", win))
    if lit:
        out.append(glow(doc, -14, -24, 60, LAMP, 0.35))
        out.append(glow(doc, 41, -52, 26, LAMP, 0.3))
    # buttresses and the door
    for bx in (-60, -40, -20, 0, 20):
        out.append(rect(bx - 1.5, -30, 5, 30, wall))
        out.append(rect(bx - 1.5, -30, 5, 30, INK, op=0.18))
    out.append(path("M30,0 L30,-18 A8,8 0 0 1 46,-18 L46,0 Z", PEAT))
    return "".join(out)


def bell_tower(doc, swing=0, lit=False, night=False):
    """The Moot Bell tower: a square stone tower with an open belfry. Base centre at the origin,
    about 46 wide and 170 tall."""
    out = []
    wall = "#3a4466" if night else STONE2
    roof = "#232b48" if night else INK3
    shade = doc.lin([(0, WHITE, 0.12), (1, INK, 0.35)], 0, 0, 1, 0)
    out.append(rect(-20, -120, 40, 120, wall))
    out.append(rect(-20, -120, 40, 120, shade))
    for y in range(-110, 0, 14):
        out.append(line(-20, y, 20, y, INK, 0.6, op=0.18))
    out.append(rect(-24, -124, 48, 6, wall))
    # belfry
    out.append(rect(-20, -150, 40, 28, "#1b2138" if not lit else "#3a2e20"))
    out.append(rect(-24, -152, 6, 30, wall))
    out.append(rect(18, -152, 6, 30, wall))
    out.append(rect(-24, -154, 48, 5, wall))
    out.append(poly([(-28, -153), (0, -186), (28, -153)], roof))
    out.append(poly([(-28, -153), (0, -186), (0, -153)], WHITE, op=0.08))
    out.append(line(0, -186, 0, -196, roof, 1.6))
    out.append(poly([(0, -196), (8, -193), (0, -190)], roof))
    # bell
    bell = [line(0, -150, 0, -146, PEAT, 2),
            path("M-10,-126 Q-10,-146 0,-146 Q10,-146 10,-126 Q12,-124 12,-123 L-12,-123 Q-12,-124 -10,-126 Z",
                 doc.lin([(0, BRASS2), (1, "#8a6424")], 0, 0, 1, 0)),
            circle(0, -121.5, 2.2, "#8a6424")]
    out.append(g(bell, f"rotate({f(swing)} 0 -150)"))
    out.append(rect(-6, -122, 12, 3, INK, op=0.2))
    # door and window
    out.append(path("M-8,0 L-8,-20 A8,8 0 0 1 8,-20 L8,0 Z", PEAT2))
    out.append(path("M-4,-72 L-4,-84 A4,4 0 0 1 4,-84 L4,-72 Z", LAMP if lit else "#1b2138"))
    return "".join(out)


def cart(doc, open_=False, seed=4):
    """Ada Flint's cart: two big wheels, a hooped canvas cover and shelves of jars.
    Base centre at the origin, about 150 wide."""
    import random as _r
    rnd = _r.Random(seed)
    out = []
    out.append(ellipse(0, 2, 80, 5, INK, op=0.25))
    out.append(line(-62, -30, -96, -8, PEAT, 4))
    out.append(line(-92, -8, -98, -2, PEAT, 4))
    body = doc.lin([(0, "#8c5a36"), (1, "#5e3a22")], 0, 0, 0, 1)
    out.append(rect(-64, -46, 120, 30, body, rx=2))
    out.append(rect(-64, -46, 120, 4, "#a97548", rx=1))
    for x in range(-58, 56, 14):
        out.append(line(x, -42, x, -17, "#4e2f1c", 0.8, op=0.6))
    cover = doc.lin([(0, "#c9b48c"), (1, "#a58e68")], 0, 0, 1, 0)
    if open_:
        out.append(path("M-64,-46 L-64,-90 Q-4,-124 56,-90 L56,-46 Z", "#3a2a20"))
        out.append(path("M-64,-90 Q-4,-124 56,-90 L60,-96 Q-4,-134 -68,-96 Z", cover))
        for y in (-58, -76):
            out.append(rect(-60, y, 112, 3, "#7a4e2e"))
        cols = ["#ffd86b", "#b9e27a", "#a8d8ff", "#f4a3c8", "#ffb46b", "#d6b9ff"]
        for row, y in enumerate((-46, -58, -76)):
            n = 7 if row < 2 else 6
            for i in range(n):
                x = -52 + i * (104 / (n - 1)) + rnd.uniform(-2, 2)
                from figures import jar_obj
                letter = "aeimnorsTHEWLBK"[rnd.randrange(15)]
                out.append(jar_obj(doc, x, y, 0.85 + rnd.uniform(-0.08, 0.1), rnd.choice(cols), ch=letter))
    else:
        out.append(path("M-64,-46 L-64,-90 Q-4,-124 56,-90 L56,-46 Z", cover))
        for x in (-40, -4, 32):
            out.append(stroke_path(f"M{x},-46 Q{x + 2},-80 {x},{-108 if x == -4 else -100}", "#8f7a58", 1.2))
        out.append(rect(-20, -78, 10, 10, "#7a6aa0", op=0.8))
        # jars hung along the side
        for i in range(6):
            from figures import jar_obj
            out.append(line(-54 + i * 20, -46, -54 + i * 20, -40, "#3a2a20", 0.8))
            out.append(jar_obj(doc, -54 + i * 20, -26, 0.75, ["#ffd86b", "#b9e27a", "#a8d8ff"][i % 3]))
    # wheel
    for wx in (-34, 30):
        out.append(circle(wx, -16, 18, "none", stroke="#4a2e1c", sw=4))
        for a in range(0, 180, 30):
            import math as _m
            dx, dy = 17 * _m.cos(_m.radians(a)), 17 * _m.sin(_m.radians(a))
            out.append(line(wx - dx, -16 - dy, wx + dx, -16 + dy, "#5e3a22", 1.6))
        out.append(circle(wx, -16, 3.5, BRASS))
    return "".join(out)


def stone_wall(doc, x0, x1, y, h=22, seed=2, col=STONE2):
    """A dry-stone wall, its top at y."""
    import random as _r
    rnd = _r.Random(seed)
    out = [rect(x0, y, x1 - x0, h, "#6d717c")]
    rows = max(2, int(h // 7))
    rh = h / rows
    for r in range(rows):
        x = x0 - rnd.uniform(0, 8)
        while x < x1:
            w = rnd.uniform(9, 17)
            c = rnd.choice([col, STONE3, STONE, "#a6a9b2"])
            out.append(rect(x + 0.6, y + r * rh + 0.6, w - 1.2, rh - 1.2, c, rx=2.5))
            x += w
    out.append(rect(x0, y - 3, x1 - x0, 4, "#8b8f99", rx=2))
    for _ in range(int((x1 - x0) / 30)):
        mx = rnd.uniform(x0, x1)
        out.append(ellipse(mx, y - 1, rnd.uniform(4, 9), 2.2, MOSS3, op=0.9))
    return g(out, clip=None)


def signpost(doc, blank=True):
    """A crossroads post with four arms (base at the origin, about 120 tall)."""
    out = [ellipse(0, 0, 14, 3, INK, op=0.25)]
    wood = doc.lin([(0, "#a68462"), (1, "#735336")], 0, 0, 1, 0)
    out.append(rect(-4, -120, 8, 120, wood))
    out.append(poly([(-4, -120), (0, -125), (4, -120)], "#735336"))
    arms = [(-104, -1, -8), (-84, 1, 6), (-64, -1, 4), (-46, 1, -4)]
    for y, side, tilt in arms:
        x0 = 4 if side > 0 else -4
        x1 = x0 + side * 50
        tip = x1 + side * 9
        p = [(x0, y - 7), (x1, y - 7), (tip, y), (x1, y + 7), (x0, y + 7)]
        out.append(g(poly(p, "#d8c39c", stroke="#8a6a48", sw=1),
                     f"rotate({tilt} {x0} {y})"))
        out.append(g(line(x0 + side * 6, y - 3, x1 - side * 4, y - 3, WHITE, 0.8, op=0.45),
                     f"rotate({tilt} {x0} {y})"))
    return "".join(out)


def rocks(doc, x, y, s=1, seed=1, col=STONE):
    """A cluster of granite boulders, base at (x, y)."""
    import random as _r
    rnd = _r.Random(seed)
    out = []
    for i in range(4):
        dx = rnd.uniform(-22, 22)
        w = rnd.uniform(12, 22)
        h = rnd.uniform(10, 20)
        out.append(path(f"M{f(dx - w)},0 Q{f(dx - w)},{f(-h)} {f(dx)},{f(-h)} Q{f(dx + w)},{f(-h)} {f(dx + w)},0 Z",
                        rnd.choice([col, STONE2, "#6e7280"])))
        out.append(path(f"M{f(dx - w * 0.6)},{f(-h * 0.55)} Q{f(dx - w * 0.3)},{f(-h * 0.95)} {f(dx + w * 0.2)},{f(-h * 0.92)}",
                        "none", stroke=WHITE, sw=1.2, op=0.25))
    return place(out, x, y, s)


def lectern(doc, book_w=110, blank=0.0, seed=3):
    """A tall oak lectern with the Great Ledger open on it; base centre at the origin."""
    from figures import book_open
    out = [ellipse(0, 0, 34, 5, INK, op=0.3)]
    wood = doc.lin([(0, "#7a5236"), (1, "#4a2e1e")], 0, 0, 1, 0)
    out.append(path("M-26,0 L26,0 L18,-8 L-18,-8 Z", wood))
    out.append(rect(-8, -84, 16, 78, wood))
    out.append(path("M-62,-84 L62,-84 L54,-96 L-54,-96 Z", "#5a3a26"))
    out.append(place(book_open(doc, book_w, blank, seed), 0, -90))
    return "".join(out)


def tor_stack(doc, x, y, s=1, seed=1, col="#7a7e8f", n=4, cols=None):
    """A granite tor: rounded slabs stacked one on another, base centre at (x, y)."""
    import random as _r
    rnd = _r.Random(seed)
    out = []
    yy = 0
    w = 30
    for i in range(n):
        h = rnd.uniform(8, 12)
        dx = rnd.uniform(-5, 5)
        c = rnd.choice(cols or [col, STONE, "#6e7280", STONE2])
        out.append(rect(dx - w, yy - h, w * 2, h, c, rx=h * 0.45))
        out.append(line(dx - w + 4, yy - h + 2, dx + w * 0.3, yy - h + 2, WHITE, 1, op=0.22))
        out.append(rect(dx - w, yy - h * 0.4, w * 2, h * 0.4, INK, rx=h * 0.2, op=0.18))
        yy -= h - 0.5
        w *= rnd.uniform(0.7, 0.9)
    return place(out, x, y, s)
