"""The people, creatures and objects of Quillmoor, drawn the same way in every picture.

Each figure is drawn in its own coordinates with its feet (or base) at (0, 0),
and returns markup that artlib.place() moves and scales into a scene.
Heights at scale 1: Wren about 96, Marra about 108, Tuck about 25.
"""

from artlib import *  # noqa: F401,F403  (palette and shapes)

COAT = "#4d7648"
COAT2 = "#3b5e3a"
STOCKING = "#3b3552"
SATCHEL = "#8a5a34"
SATCHEL2 = "#6b4427"
JD = "#1b1c24"     # jackdaw black
JD2 = "#2c3248"    # blue-black wing sheen
NAPE = "#9b9ea9"   # jackdaw grey nape


def shadow(rx=18, ry=3.2, op=0.28):
    return ellipse(0, 0, rx, ry, INK, op=op)


# --- Wren ----------------------------------------------------------------------

# Where Wren's near hand is for each pose of her arm (relative to her feet).
WREN_HAND = {"down": (18.5, -37.5), "up": (23, -93), "forward": (33, -58)}


def _wren_body(doc, back=False, arm="down"):
    out = [shadow()]
    # boots and legs
    out.append(rect(-9, -31, 6, 24, STOCKING))
    out.append(rect(3, -31, 6, 24, STOCKING))
    out.append(path("M-12,-9 L-2,-9 L-2,0 L-13,0 Q-14,-5 -12,-9 Z", PEAT))
    out.append(path("M2,-9 L12,-9 Q14,-5 13,0 L2,0 Z", PEAT))
    # coat
    coat = doc.lin([(0, "#5f8a56"), (1, COAT2)], 0, 0, 1, 0)
    out.append(path("M-11,-67 L11,-67 Q15,-50 19,-27 Q0,-23 -19,-27 Q-15,-50 -11,-67 Z", coat))
    out.append(path("M-19,-27 Q0,-23 19,-27 L19.3,-25 Q0,-21 -19.3,-25 Z", COAT2))
    if not back:
        out.append(line(0, -64, 0, -25, COAT2, 1))
        for by in (-58, -50, -42):
            out.append(circle(1.8, by, 1.1, BRASS2))
    # arms
    out.append(stroke_path("M-11,-63 Q-18,-54 -18.5,-40", "#557f4e", 7))
    hx, hy = WREN_HAND[arm]
    bend = {"down": "Q18,-54 18.5,-40", "up": "Q21,-72 22.5,-89", "forward": "Q22,-60 30,-58"}[arm]
    out.append(stroke_path(f"M11,-63 {bend}", "#3f6640", 7))
    out.append(circle(-18.5, -37.5, 3.1, SKIN))
    out.append(circle(hx, hy, 3.1, SKIN2 if back else SKIN))
    # satchel: strap from left shoulder to the bag on the right hip
    out.append(line(-9, -66, 13, -41, SATCHEL2, 2.6))
    out.append(rect(9, -45, 15, 13, SATCHEL, rx=2))
    out.append(path("M9,-45 L24,-45 L24,-39 Q16.5,-36 9,-39 Z", SATCHEL2))
    out.append(rect(15.3, -40.5, 2.6, 2.8, BRASS2))
    # scarf
    out.append(ellipse(0, -66.5, 10.5, 3.6, HEATHER2))
    if back:
        out.append(path("M3,-66 L8,-66 L9,-54 L4,-55 Z", HEATHER))
    else:
        out.append(path("M-7,-66 L-2,-66 L-3,-53 L-8,-54 Z", HEATHER))
    out.append(rect(-3, -71, 6, 5, SKIN2))
    return out


def _wren_head(doc, back=False, look=0, mood="smile"):
    out = []
    # hair behind the head and the plait over one shoulder
    out.append(circle(0, -81, 12.6, AUBURN))
    if back:
        for i in range(6):
            out.append(ellipse(0.5 * i * 0.2, -71 + i * 3.6, 3.2 - i * 0.15, 2.4, AUBURN if i % 2 else AUBURN2))
        out.append(rect(-2.4, -50.5, 4.8, 2.2, HEATHER2, rx=1))
        out.append(path("M-12,-84 Q-10,-94 0,-94 Q10,-94 12,-84 Q12,-74 8,-70 L-8,-70 Q-12,-74 -12,-84 Z", AUBURN))
        out.append(path("M-6,-90 Q0,-93 6,-90", "none", stroke=AUBURN2, sw=1.2, op=0.8))
        out.append(circle(-12, -80, 2, SKIN2))
        out.append(circle(12, -80, 2, SKIN2))
        return out
    for i in range(6):
        out.append(ellipse(-11 - i * 0.5, -72 + i * 3.5, 3 - i * 0.12, 2.3, AUBURN2 if i % 2 else AUBURN))
    out.append(rect(-14.2, -51.8, 5, 2.2, HEATHER2, rx=1))
    out.append(circle(0, -80, 11, SKIN))
    # fringe
    out.append(path("M-11.5,-81 Q-11,-93.5 0,-93.5 Q11,-93.5 11.5,-81 Q8,-87 3,-86 Q1,-89 -2,-86 "
                    "Q-7,-88 -11.5,-81 Z", AUBURN))
    ex = look
    out.append(circle(-4 + ex, -79, 1.35, INK))
    out.append(circle(4 + ex, -79, 1.35, INK))
    out.append(circle(-3.6 + ex, -79.5, 0.45, WHITE))
    out.append(circle(4.4 + ex, -79.5, 0.45, WHITE))
    out.append(circle(-6.5, -75.5, 2, ROSE, op=0.45))
    out.append(circle(6.5, -75.5, 2, ROSE, op=0.45))
    for fx, fy in ((-5.5, -76.5), (-7, -77.3), (5.5, -76.5), (7, -77.3)):
        out.append(circle(fx, fy, 0.35, AUBURN2, op=0.8))
    if mood == "smile":
        out.append(stroke_path(f"M{f(-2.5 + ex)},-74 Q{f(ex)},-71.8 {f(2.5 + ex)},-74", INK, 0.9))
    elif mood == "wonder":
        out.append(ellipse(ex, -73.2, 1.3, 1.6, INK2))
    else:  # worried
        out.append(stroke_path(f"M{f(-2 + ex)},-72.8 Q{f(ex)},-74 {f(2 + ex)},-72.8", INK, 0.9))
        out.append(stroke_path("M-6,-84 L-2.5,-83", AUBURN, 0.8))
        out.append(stroke_path("M6,-84 L2.5,-83", AUBURN, 0.8))
    return out


def wren(doc, back=False, look=0, mood="smile", arm="down"):
    """Wren, twelve, in her moss-green coat with heather scarf and satchel; her near arm
    hangs down, is raised high ("up") or reaches out ("forward"): WREN_HAND says where."""
    return "".join(_wren_body(doc, back, arm) + _wren_head(doc, back, look, mood))


def wren_bust(doc, look=0, mood="smile"):
    """Wren from the waist up (for windows and desks)."""
    body = _wren_body(doc)
    return "".join(body[9:] + _wren_head(doc, False, look, mood))


# --- Tuck the jackdaw ----------------------------------------------------------

def tuck(doc, carry=None, beak_open=False):
    """Tuck perched, facing right, feet at the origin. carry: markup held in the beak."""
    out = [ellipse(2, 0, 9, 1.6, INK, op=0.25)]
    out.append(line(-1, -5, -2, 0, "#2a2a30", 1.2))
    out.append(line(3, -5, 3.5, 0, "#2a2a30", 1.2))
    out.append(stroke_path("M-4,0 L0,0 M1,0 L6,0", "#2a2a30", 0.9))
    out.append(poly([(-7, -12), (-19, -5.5), (-18, -3.8), (-5, -8)], JD))
    out.append(ellipse(0, -10.5, 10.5, 7, JD, rot=-18))
    out.append(ellipse(-2, -11.5, 8.6, 4.8, JD2, rot=-22))
    out.append(stroke_path("M-8,-8.5 Q-2,-11 5,-14.5", "#4a5272", 0.8, op=0.8))
    # head: grey nape behind a black crown and face
    out.append(circle(7.5, -19, 5.6, NAPE))
    out.append(path("M6,-24.4 Q11.6,-25 13,-19.5 L9,-18 Q8,-21.5 5,-23 Z", JD))
    out.append(path("M13,-19.5 Q13,-14.5 8.5,-13.6 Q6.5,-16 9,-18 Z", JD))
    out.append(circle(10.3, -19.8, 1.55, "#e9eef2"))
    out.append(circle(10.7, -19.8, 0.65, JD))
    if beak_open:
        out.append(poly([(12.6, -20.6), (18.5, -21.6), (13, -19)], "#2a2a30"))
        out.append(poly([(12.6, -18.6), (17.8, -16.6), (12.4, -17.3)], "#2a2a30"))
    else:
        out.append(poly([(12.6, -20.8), (18.6, -18.6), (12.6, -17.2)], "#2a2a30"))
    if carry:
        out.append(carry)
    return "".join(out)


def tuck_flying(doc, carry=None):
    """Tuck in flight, facing right, centred on his body."""
    out = []
    out.append(path("M-4,-2 Q-12,-22 -2,-30 Q2,-18 8,-6 Z", JD2))          # far wing up
    out.append(poly([(-9, 0), (-22, -4), (-22, 4)], JD))                    # tail
    out.append(ellipse(0, 0, 11, 5.5, JD, rot=-5))
    out.append(path("M-3,-1 Q-14,-8 -20,-24 Q-6,-18 6,-3 Z", JD))           # near wing
    out.append(stroke_path("M-16,-19 L-10,-9 M-19,-22 L-12,-11", "#4a5272", 0.7))
    out.append(circle(11, -3, 5, NAPE))
    out.append(path("M9.5,-8 Q15,-8.5 16,-3.5 L12,-2.5 Q11,-6 8.5,-6.8 Z", JD))
    out.append(path("M16,-3.5 Q16,1 11.5,1.6 Q10,-0.5 12,-2.5 Z", JD))
    out.append(circle(13.4, -4, 1.35, "#e9eef2"))
    out.append(circle(13.8, -4, 0.55, JD))
    out.append(poly([(15.6, -5), (21.5, -2.8), (15.6, -1.5)], "#2a2a30"))
    out.append(stroke_path("M0,5 L-3,8 M3,5 L1,8.5", "#2a2a30", 1))
    if carry:
        out.append(carry)
    return "".join(out)


def golden_letter(doc, ch, x, y, size=14, rot=0):
    """A shining golden letter, the kind Tuck collects."""
    out = [glow(doc, x, y - size * 0.3, size * 1.1, LAMP, 0.7)]
    out.append(text_path(ch, size, x, y, font="bold", fill=BRASS2, stroke="#9a7020", sw=0.5))
    return g(out, f"rotate({f(rot)} {f(x)} {f(y)})" if rot else None)


# --- Grandmother Marra ----------------------------------------------------------

def marra(doc, mood="kind"):
    """Marra, Keeper of the Ledger: grey bun, spectacles, heather shawl, quill behind her ear."""
    out = [shadow(22)]
    skirt = doc.lin([(0, INK3), (1, INK2)], 0, 0, 1, 0)
    out.append(path("M-13,-60 L13,-60 Q18,-30 23,-1 Q0,2 -23,-1 Q-18,-30 -13,-60 Z", skirt))
    out.append(path("M-6,-60 L6,-60 L9,-4 L-9,-4 Z", "#c9ccd6", op=0.9))   # apron
    out.append(rect(-6, -22, 6, 6, "#b3b7c3"))
    out.append(path("M-12,-84 L12,-84 Q15,-72 13,-60 L-13,-60 Q-15,-72 -12,-84 Z", "#5d6680"))
    out.append(path("M-19,-82 Q0,-90 19,-82 L15,-66 Q0,-52 -15,-66 Z", HEATHER))
    out.append(path("M-15,-66 Q0,-52 15,-66", "none", stroke=HEATHER3, sw=1.2, extra='stroke-dasharray="1.5 1.5"'))
    out.append(stroke_path("M-16,-78 Q-19,-66 -9,-56", HEATHER, 6.5))
    out.append(stroke_path("M16,-78 Q19,-66 9,-56", HEATHER, 6.5))
    out.append(circle(-6, -55, 3, SKIN2))
    out.append(circle(6, -55, 3, SKIN2))
    out.append(circle(0, -54.5, 3, SKIN))
    out.append(rect(-3, -91, 6, 6, SKIN2))
    # head
    out.append(circle(0, -106, 6.5, "#d9dbe2"))
    out.append(circle(0, -96, 11, SKIN))
    out.append(path("M-11.5,-95 Q-12,-108 0,-108 Q12,-108 11.5,-95 Q10,-102 0,-102 Q-10,-102 -11.5,-95 Z", "#e4e5ea"))
    out.append(stroke_path("M-9,-104 Q0,-107 9,-104", "#c3c6cf", 0.8))
    # quill behind the ear
    out.append(path("M10,-92 Q17,-108 22,-116 Q18,-104 11.5,-91 Z", WHITE))
    out.append(line(10.5, -91, 20, -112, "#c9c3b4", 0.5))
    # spectacles and face
    for ex in (-4.5, 4.5):
        out.append(circle(ex, -96.5, 3, SKIN, stroke=BRASS, sw=0.8))
    out.append(line(-1.5, -96.5, 1.5, -96.5, BRASS, 0.8))
    if mood == "kind":
        out.append(stroke_path("M-6,-96.5 Q-4.5,-97.8 -3,-96.5 M3,-96.5 Q4.5,-97.8 6,-96.5", INK, 0.8))
        out.append(stroke_path("M-3,-90 Q0,-88 3,-90", INK, 0.9))
    else:  # fading, searching
        out.append(circle(-4.5, -96.5, 1.1, INK))
        out.append(circle(4.5, -96.5, 1.1, INK))
        out.append(stroke_path("M-2.5,-89.5 L2.5,-89.5", INK, 0.9))
    out.append(circle(-7.5, -92, 1.8, ROSE, op=0.35))
    out.append(circle(7.5, -92, 1.8, ROSE, op=0.35))
    out.append(stroke_path("M-9,-100.5 L-7,-101.5 M9,-100.5 L7,-101.5", "#b08a70", 0.6))
    return "".join(out)


# --- Ada Flint, the tinker ------------------------------------------------------

def ada(doc, jar=True):
    """Ada Flint: broad hat with a feather, patched russet coat, brass earring."""
    out = [shadow(22)]
    out.append(path("M-14,-50 L14,-50 Q19,-25 22,-1 Q0,2 -22,-1 Q-19,-25 -14,-50 Z", "#7a3f35"))
    out.append(rect(-16, -22, 9, 8, "#9c6a3c", rx=1))
    out.append(rect(7, -14, 8, 7, MOSS2, rx=1))
    out.append(stroke_path("M-16,-22 l9,0 l0,8 l-9,0 z", "#e6c9a0", 0.5, op=0.6))
    out.append(path("M-8,-50 L8,-50 L10,-8 L-10,-8 Z", "#cdb48a"))              # apron
    out.append(rect(-7, -30, 6, 6, "#b89b6e"))
    out.append(rect(1, -30, 6, 6, "#b89b6e"))
    coat = doc.lin([(0, "#b67a3e"), (1, "#8e5a2d")], 0, 0, 1, 0)
    out.append(path("M-13,-82 L13,-82 Q17,-68 16,-48 L-16,-48 Q-17,-68 -13,-82 Z", coat))
    out.append(rect(6, -66, 7, 7, "#6d7aa0"))
    out.append(stroke_path("M6,-66 h7 v7 h-7 z", "#e6c9a0", 0.5, op=0.7))
    out.append(path("M-11,-85 Q0,-80 11,-85 L9,-78 Q0,-74 -9,-78 Z", EMBER))     # scarf
    out.append(path("M5,-80 L11,-79 L10,-66 L6,-68 Z", "#cf6f2c"))
    out.append(stroke_path("M-13,-80 Q-21,-70 -19,-58", "#a46c36", 7))
    out.append(stroke_path("M13,-80 Q22,-72 24,-62", "#a46c36", 7))
    out.append(circle(-19, -56, 3.1, SKIN2))
    if jar:
        out.append(jar_obj(doc, 25, -53, 0.9, "#ffd86b"))
    out.append(circle(24.5, -61, 3.1, SKIN2))
    out.append(rect(-3, -90, 6, 6, SKIN2))
    out.append(circle(0, -98, 10.5, "#e6b48a"))
    out.append(path("M-12,-97 Q-14,-88 -10,-86 Q-9,-92 -9,-96 Z", "#3a2a24"))
    out.append(path("M12,-97 Q14,-88 10,-86 Q9,-92 9,-96 Z", "#3a2a24"))
    out.append(circle(10.6, -92, 1.2, "none", stroke=BRASS2, sw=0.8))
    out.append(path("M-4,-98.5 L-1.5,-99.5 M1.5,-99.5 L4,-98.5", "none", stroke=INK, sw=0.8))
    out.append(circle(-3.5, -97, 1.2, INK))
    out.append(circle(3.5, -97, 1.2, INK))
    out.append(stroke_path("M-3.5,-92.5 Q0,-90 4,-93", INK, 0.9))
    out.append(circle(-6.5, -94, 1.8, ROSE, op=0.4))
    # the hat
    out.append(ellipse(0, -104.5, 20, 4.2, "#3e3a2c"))
    out.append(path("M-10,-105 Q-10,-118 0,-118 Q10,-118 10,-105 Z", "#4a4534"))
    out.append(rect(-10, -108.5, 20, 3, "#7a3f35"))
    out.append(path("M6,-108 Q16,-122 24,-126 Q17,-116 8,-106 Z", "#c7802e"))
    out.append(stroke_path("M7,-107 Q15,-118 23,-125", "#5a3a1e", 0.6))
    return "".join(out)


def jar_obj(doc, x, y, s=1, light="#ffd86b", lid=BRASS, op=1, ch=None):
    """A stoppered glass jar with a glowing found name inside (ch: a letter glimpsed in the glow)."""
    out = [glow(doc, 0, -7, 12, light, 0.55)]
    out.append(path("M-5,-12 L5,-12 Q7,-10 7,-6 L7,-1 Q7,1 5,1 L-5,1 Q-7,1 -7,-1 L-7,-6 Q-7,-10 -5,-12 Z",
                    "#d9e6ee", op=0.55, stroke="#eef5f8", sw=0.5))
    out.append(ellipse(0, -5, 4.3, 3.3, light, op=0.9))
    if ch:
        out.append(text_path(ch, 8.5, 0, -2, font="italic", fill="#5a3a08", op=0.85))
    else:
        out.append(ellipse(0, -5, 2, 1.5, WHITE, op=0.9))
    out.append(rect(-4.5, -15, 9, 3.4, lid, rx=1))
    out.append(line(-4.5, -6, -4.5, -1, WHITE, 0.8, op=0.6))
    return place(g(out, op=op), x, y, s)


# --- Old Sedge, the ferryman -----------------------------------------------------

def sedge(doc):
    """Old Sedge standing, facing left, tall and silent in a hooded grey cloak."""
    out = []
    cloak = doc.lin([(0, "#6a7282"), (1, "#454c5e")], 0, 0, 1, 0)
    out.append(path("M-8,-82 Q-13,-50 -16,0 L14,0 Q12,-50 8,-82 Z", cloak))
    out.append(path("M-2,-80 Q-4,-40 -3,0 L2,0 Q1,-40 3,-80 Z", "#3b4152", op=0.5))
    out.append(path("M-11,-84 Q-12,-102 0,-104 Q11,-102 10,-84 Q9,-76 0,-76 Q-10,-76 -11,-84 Z", "#5b6374"))
    out.append(ellipse(-3, -88, 6.5, 7.5, "#262b38"))
    out.append(path("M-8,-88 L-11,-86 L-8,-85 Z", SKIN2))
    out.append(circle(-5.5, -90, 0.9, "#cfd6dd"))
    out.append(path("M-8,-84 Q-6,-66 -1,-62 Q2,-72 1,-84 Z", "#d5d8de"))
    out.append(stroke_path("M-5,-82 Q-4,-72 -1.5,-66", "#b7bcc6", 0.6))
    out.append(stroke_path("M-6,-68 Q-16,-60 -20,-64", "#5b6374", 6))
    out.append(circle(-21, -64, 2.8, SKIN2))
    out.append(stroke_path("M4,-70 Q-2,-56 -14,-52", "#525a6b", 6))
    out.append(circle(-16, -52, 2.8, SKIN2))
    return "".join(out)


def punt(doc, w=120):
    """A flat punt, base centred at the origin (the water line)."""
    h = w / 2
    out = [path(f"M{f(-h)},-8 L{f(h)},-8 L{f(h - 10)},3 L{f(-h + 8)},3 Z", PEAT)]
    out.append(path(f"M{f(-h)},-8 L{f(h)},-8 L{f(h - 1)},-5 L{f(-h + 1)},-5 Z", PEAT3))
    out.append(line(-h + 10, -1, h - 14, -1, PEAT2, 1))
    return "".join(out)


# --- Robin, the miller's lad ------------------------------------------------------

def robin_sitting(doc):
    """Robin sitting sideways on a wall top (y=0), legs hanging over the edge, a blank label
    pinned to his shirt; he faces us, puzzled. His knees point right."""
    out = []
    trousers, trousers2 = "#6b5a46", "#54473a"
    # far leg (behind), then near leg: thigh along the wall top, shin hanging down its face
    out.append(stroke_path("M-2,-5 L20,-6", trousers2, 9))
    out.append(stroke_path("M22,-5 L26,22", trousers2, 7.5))
    out.append(path("M22,20 L33,21 Q35,25 33,27 L22,27 Z", "#3a2a20"))
    out.append(stroke_path("M-4,-4 L16,-3", trousers, 10))
    out.append(stroke_path("M17,-3 L19,25", trousers, 8))
    out.append(circle(17, -3, 5.2, "#7a6852"))
    out.append(path("M14,23 L27,24 Q29,28 27,30 L14,30 Z", PEAT))
    # back hand resting on the wall top
    out.append(stroke_path("M-9,-40 Q-16,-22 -15,-4", "#d2c9b4", 6))
    out.append(circle(-15, -2, 3, SKIN2))
    # body
    out.append(path("M-11,-46 L11,-46 Q14,-26 12,-4 L-12,-4 Q-14,-26 -11,-46 Z", "#ece6d6"))
    out.append(path("M-11,-46 L-3,-46 L-4,-4 L-12,-4 Q-14,-26 -11,-46 Z", "#8a6a48"))
    out.append(path("M11,-46 L5,-46 L6,-4 L12,-4 Q14,-26 11,-46 Z", "#8a6a48"))
    out.append(rect(-3.5, -36, 9, 6, WHITE, stroke="#b9b2a0", sw=0.5))
    out.append(line(0.5, -37.5, 0.5, -35, STONE, 0.7))
    # near arm, hand on his knee
    out.append(stroke_path("M10,-42 Q18,-26 17,-10", "#ddd5c2", 6))
    out.append(circle(17, -8.5, 3, SKIN))
    # head
    out.append(rect(-3, -50, 6, 5, SKIN2))
    out.append(circle(0, -59, 10.5, SKIN))
    out.append(path("M-10.5,-61 Q-10,-71 0,-71 Q10,-71 10.5,-61 Q4,-66 0,-65 Q-5,-66 -10.5,-61 Z", "#c8a15a"))
    out.append(path("M-12,-64 Q-11,-75 0,-75 Q11,-75 12,-64 Q0,-67 -12,-64 Z", "#9a9486"))
    out.append(path("M-12,-64 Q0,-67 12,-64 Q16,-63 17,-61 Q4,-63.5 -12,-62 Z", "#85806f"))
    for fx, fy in ((-5, -70), (3, -72), (7, -67), (-8, -66)):
        out.append(circle(fx, fy, 0.9, WHITE, op=0.8))
    out.append(circle(-3.8, -58.5, 1.6, WHITE))
    out.append(circle(3.8, -58.5, 1.6, WHITE))
    out.append(circle(-3.8, -58.3, 0.8, INK))
    out.append(circle(3.8, -58.3, 0.8, INK))
    out.append(stroke_path("M-6,-62.5 Q-4,-64 -2,-63 M2,-63 Q4,-64 6,-62.5", "#9a7a3a", 0.8))
    out.append(ellipse(0, -53.5, 1.3, 1.1, INK2))
    out.append(circle(6, -55.5, 1.6, ROSE, op=0.4))
    out.append(circle(-6, -55.5, 1.6, ROSE, op=0.4))
    out.append(circle(-8, -52, 1.3, WHITE, op=0.6))
    return "".join(out)


# --- The Blotter -------------------------------------------------------------------

def blotter(doc, h=170, reach=False):
    """The Blotter: a tall, polite shadow of spilled ink with no face at all, only a sheen
    where a face would be. Feet at the origin; reach: his near arm stretches far out to the
    right, long fingers spread."""
    k = h / 170
    out = []
    ink = doc.lin([(0, "#0b0e1c"), (0.7, "#161c36"), (1, "#1f2850")], 0, 0, 0, 1)
    aura = path("M-30,-150 Q-44,-60 -70,0 L70,0 Q44,-60 30,-150 Z", "#2a3266")
    out.append(g(aura, op=0.55, filt=doc.blur(9)))
    out.append(ellipse(0, 0, 70, 9, "#0b0e1c"))
    out.append(ellipse(52, 3, 18, 4, "#0b0e1c"))
    out.append(ellipse(-60, 4, 12, 3, "#0b0e1c"))
    body = ("M-20,-128 Q-26,-100 -28,-70 Q-32,-30 -50,-4 Q-20,4 0,2 Q24,4 50,-4 Q30,-30 27,-70 "
            "Q25,-100 20,-128 Q12,-140 0,-141 Q-12,-140 -20,-128 Z")
    out.append(path(body, ink))
    # a tall hat of ink, tipped politely
    out.append(ellipse(0, -140, 26, 5, "#0b0e1c"))
    out.append(path("M-15,-141 L-13,-178 Q0,-181 13,-178 L15,-141 Z", "#0b0e1c"))
    out.append(rect(-15, -150, 30, 4, "#232b52"))
    # long arms with thin fingers
    out.append(stroke_path("M-22,-112 Q-46,-84 -44,-52", "#0e1226", 7))
    out.append(stroke_path("M-44,-52 l-5,10 M-44,-52 l-1,12 M-44,-52 l4,10", "#0e1226", 2))
    if reach:
        out.append(stroke_path("M22,-112 Q60,-118 96,-104", "#0e1226", 7))
        out.append(stroke_path("M96,-104 l12,-6 M96,-104 l13,0 M96,-104 l11,6 M96,-104 l4,9",
                               "#0e1226", 2))
    else:
        out.append(stroke_path("M22,-112 Q40,-96 36,-74", "#0e1226", 7))
        out.append(stroke_path("M36,-74 l-3,11 M36,-74 l2,11 M36,-74 l6,8", "#0e1226", 2))
    # drips
    for dx, dy, r in ((-36, -40, 3), (31, -52, 2.6), (-14, -20, 2.2), (40, -22, 2.4)):
        out.append(path(f"M{f(dx - r)},{f(dy)} Q{f(dx)},{f(dy - r * 4)} {f(dx + r)},{f(dy)} "
                        f"A{f(r)},{f(r)} 0 0 1 {f(dx - r)},{f(dy)} Z", "#0e1226"))
    # no face: only a cold sheen on the ink where one would be
    out.append(glow(doc, 0, -116, 18, "#5a6aa8", 0.3))
    out.append(stroke_path("M-16,-128 Q-10,-110 -12,-90", "#3a4680", 1.4, op=0.5))
    return place(out, 0, 0, k)


# --- The Bog Warden --------------------------------------------------------------

def warden(doc, h=200):
    """The Bog Warden, a giant of moss and peat, shown from the waist up; base at the water line."""
    k = h / 200
    out = []
    body = doc.lin([(0, "#6d8a4c"), (0.5, "#4d6a3c"), (1, "#3a3a2a")], 0, 0, 0, 1)
    out.append(path("M-110,0 Q-112,-60 -92,-104 Q-70,-140 -40,-146 L40,-146 Q70,-140 92,-104 "
                    "Q112,-60 110,0 Z", body))
    # shoulders of moss and hanging peat
    for i, (x, y, r) in enumerate(((-84, -110, 26), (84, -110, 26), (-60, -132, 22), (60, -132, 22),
                                   (-100, -70, 20), (100, -70, 20))):
        out.append(circle(x, y, r, "#5e7e46" if i % 2 else "#678a4b"))
    # arms resting in the water
    out.append(path("M-100,-80 Q-140,-50 -140,0 L-110,0 Q-108,-40 -88,-60 Z", "#4d6a3c"))
    out.append(path("M100,-80 Q140,-50 140,0 L110,0 Q108,-40 88,-60 Z", "#4a653a"))
    out.append(ellipse(-132, -4, 18, 8, "#3e5532"))
    out.append(ellipse(132, -4, 18, 8, "#3e5532"))
    # head
    out.append(path("M-44,-146 Q-50,-190 -20,-204 Q0,-210 20,-204 Q50,-190 44,-146 Z", "#5a7a42"))
    out.append(path("M-38,-160 Q-40,-186 -16,-196 Q-6,-186 -4,-160 Z", "#6e9050", op=0.6))
    # brow of peat, glowing eyes
    out.append(path("M-36,-170 Q0,-184 36,-170 Q30,-162 0,-166 Q-30,-162 -36,-170 Z", PEAT))
    out.append(glow(doc, -16, -160, 18, "#d8f08a", 0.6))
    out.append(glow(doc, 16, -160, 18, "#d8f08a", 0.6))
    out.append(ellipse(-16, -160, 5.5, 3.5, "#eaffb0"))
    out.append(ellipse(16, -160, 5.5, 3.5, "#eaffb0"))
    out.append(ellipse(0, -148, 5, 7, "#4a6238"))
    # beard of grass and roots
    for i in range(13):
        x = -34 + i * 5.6
        ln = 24 + (6 - abs(i - 6)) * 5
        out.append(stroke_path(f"M{f(x)},-140 Q{f(x + 2)},{f(-140 + ln * 0.5)} {f(x - 1 + (i % 3))},{f(-140 + ln)}",
                               "#8aa560" if i % 2 else "#6d8a4c", 3))
    out.append(path("M-14,-136 Q0,-130 14,-136", "none", stroke="#2e3a22", sw=2.2))
    # heather and cotton grass growing on the head and shoulders
    out.append(heather_tuft(-10, -203, 1.3, 5))
    out.append(heather_tuft(22, -198, 1.1, 6))
    out.append(heather_tuft(-80, -128, 1.2, 7))
    out.append(heather_tuft(74, -150, 1.1, 8))
    for x, y in ((6, -206), (-24, -198), (86, -132), (-96, -92)):
        out.append(line(x, y, x + 1, y - 10, MOSS4, 0.8))
        out.append(circle(x + 1, y - 11, 2.2, WHITE))
    # streaks of peat
    for x in (-70, -40, 40, 66, -90, 92):
        out.append(stroke_path(f"M{x},-100 Q{x + 4},-60 {x - 2},-10", "#3a3a2a", 3, op=0.5))
    return place(out, 0, 0, k)


# --- creatures ------------------------------------------------------------------

def heron_flying(doc, s=1):
    """A grey heron in flight, facing right, neck folded, legs trailing. Centred on its body."""
    out = []
    out.append(path("M-10,-4 Q-30,-52 -4,-70 Q8,-44 14,-6 Z", "#8d93a0"))            # far wing
    out.append(path("M-20,-54 Q-12,-66 -4,-70 Q-2,-62 -8,-54 Z", "#3f4556"))
    out.append(stroke_path("M-18,2 L-62,8 M-18,4 L-62,12", "#5a4a3a", 1.6))            # legs
    out.append(stroke_path("M-62,8 l-4,-2 M-62,8 l-4,2 M-62,12 l-4,0", "#5a4a3a", 1))
    out.append(ellipse(0, 0, 24, 8.5, "#a3a9b5", rot=-3))
    out.append(path("M16,-4 Q30,-14 26,-22 Q20,-26 14,-20", "none", stroke="#b9bec9", sw=7,
                    extra='stroke-linecap="round"'))
    out.append(circle(17, -21, 5.3, "#d5d9e0"))
    out.append(path("M19,-23.8 Q12,-26 4,-27 Q12,-23 15,-21.5 Z", INK))                  # eye stripe and plume
    out.append(poly([(21, -22.5), (40, -18.5), (21, -18.8)], "#e0a23a"))
    out.append(circle(19, -22, 1, "#f4d35e"))
    out.append(path("M-6,-2 Q-40,-10 -60,-46 Q-44,-44 -30,-36 Q-16,-30 12,-6 Z", "#b9bec9"))  # near wing
    out.append(path("M-60,-46 Q-44,-44 -30,-36 Q-36,-30 -48,-30 Q-56,-36 -60,-46 Z", "#3f4556"))
    out.append(stroke_path("M-42,-30 Q-24,-18 -6,-6", "#8d93a0", 1))
    return place(out, 0, 0, s)


def heron_standing(doc, s=1, flip=False, color="#9aa0ad"):
    """A grey heron standing, facing right, feet at the origin (about 70 tall)."""
    out = []
    out.append(stroke_path("M-3,-26 L-4,0 M2,-26 L3,0", "#6a5a48", 1.5))
    out.append(path("M-16,-34 Q-22,-30 -26,-22 Q-14,-24 -6,-28 Z", "#6e7482"))
    out.append(ellipse(-2, -35, 16, 10, color, rot=-28))
    out.append(path("M-16,-26 Q-4,-46 10,-42 Q2,-30 -16,-26 Z", "#7d8391"))
    out.append(path("M6,-40 Q2,-52 8,-58 Q14,-62 12,-66", "none", stroke="#e4e6eb", sw=5,
                    extra='stroke-linecap="round"'))
    out.append(circle(12, -66, 4, "#e4e6eb"))
    out.append(path("M10,-69 Q2,-71 -4,-68 Q4,-67 10,-66 Z", INK))
    out.append(poly([(15, -67.6), (29, -65), (15, -64.2)], "#e0a23a"))
    out.append(circle(13.5, -66.6, 0.8, "#f4d35e"))
    out.append(stroke_path("M8,-54 Q6,-48 5,-44", INK2, 0.9))
    return place(out, 0, 0, s, flip)


def fox(doc, s=1):
    """A red fox standing in the heather, facing right, feet at the origin (about 40 tall)."""
    out = []
    fur = "#c8652c"
    out.append(path("M-20,-22 Q-44,-26 -52,-12 Q-44,-6 -22,-14 Z", fur))             # brush
    out.append(path("M-52,-12 Q-47,-8 -41,-9 Q-46,-14 -50,-14 Z", WHITE))
    out.append(stroke_path("M-14,-14 L-16,0 M-8,-14 L-7,0 M12,-14 L11,0 M17,-14 L19,0", "#2a1f1c", 3.2))
    out.append(ellipse(0, -20, 22, 9, fur))
    out.append(path("M12,-24 Q22,-40 28,-36 Q30,-26 22,-16 Z", fur))
    out.append(path("M18,-18 Q26,-22 28,-30 Q30,-22 24,-15 Z", WHITE))
    out.append(poly([(22, -40), (27, -50), (30, -39)], "#a44e22"))
    out.append(poly([(28, -39), (34, -48), (35, -37)], fur))
    out.append(path("M24,-40 Q34,-44 36,-38 L44,-33 Q38,-30 30,-31 Q24,-32 24,-40 Z", fur))
    out.append(path("M34,-33 L44,-33 Q38,-30 32,-31 Z", WHITE))
    out.append(circle(44, -33.5, 1.4, "#2a1f1c"))
    out.append(path("M30,-39 L34,-38 L31,-37 Z", "#2a1f1c"))
    return place(out, 0, 0, s)


def moth(doc, x, y, s=1, rot=0, col="#fff1b8"):
    out = [glow(doc, 0, 0, 12, LAMP, 0.5)]
    out.append(ellipse(-4, -1, 4.5, 3.2, col, rot=-25, op=0.9))
    out.append(ellipse(4, -1, 4.5, 3.2, col, rot=25, op=0.9))
    out.append(ellipse(-3, 2.5, 2.8, 2, "#f7dc8a", rot=20, op=0.9))
    out.append(ellipse(3, 2.5, 2.8, 2, "#f7dc8a", rot=-20, op=0.9))
    out.append(ellipse(0, 0.5, 1, 3.2, "#8c6a4c"))
    out.append(stroke_path("M-0.5,-2.5 Q-2,-5 -3,-5.5 M0.5,-2.5 Q2,-5 3,-5.5", "#8c6a4c", 0.4))
    return place(out, x, y, s, rot=rot)


# --- objects ---------------------------------------------------------------------

def lantern(doc, lit=True, s=1, level=1.0):
    """A brass storm lantern hanging from its ring at the origin (about 30 tall at s=1)."""
    out = []
    if lit:
        out.append(glow(doc, 0, 17, 34 * level, LAMP, 0.75 * level))
    out.append(circle(0, 1.5, 2.6, "none", stroke=BRASS, sw=1.2))
    out.append(path("M-4,4 L4,4 L7,9 L-7,9 Z", "#8a6a2a"))
    out.append(rect(-8, 9, 16, 2.2, BRASS, rx=1))
    glass = LAMP2 if lit else "#5c6678"
    out.append(rect(-6.5, 11, 13, 15, glass, rx=2, op=0.95))
    if lit:
        out.append(ellipse(0, 20, 2.4 * level + 0.6, 4.2 * level + 0.8, EMBER))
        out.append(ellipse(0, 20.5, 1.3 * level + 0.3, 2.6 * level + 0.4, WHITE))
    else:
        out.append(line(0, 22, 0, 19, INK, 1))
        out.append(line(-4, 13, -4, 24, WHITE, 0.8, op=0.4))
    for bx in (-6.5, 0, 6.5):
        out.append(line(bx, 11, bx, 26, "#8a6a2a", 1.1))
    out.append(rect(-8, 25.5, 16, 3, BRASS, rx=1))
    out.append(rect(-6, 28.5, 12, 1.8, "#8a6a2a", rx=0.8))
    return place(out, 0, 0, s)


def quill(doc, length=60, inked=False, shining=False):
    """The Heron Quill: a long grey-white feather, nib at the origin, pointing up-right."""
    out = []
    if shining:
        out.append(glow(doc, length * 0.55, -length * 0.55, length * 0.7, LAMP, 0.6))
    L = length
    vane = doc.lin([(0, "#e9ecf1"), (1, "#a7aebc")], 0, 0, 1, 1)
    out.append(path(f"M{f(L * 0.18)},{f(-L * 0.12)} Q{f(L * 0.3)},{f(-L * 0.5)} {f(L * 0.95)},{f(-L * 0.98)} "
                    f"Q{f(L * 0.7)},{f(-L * 0.4)} {f(L * 0.3)},{f(-L * 0.1)} Z", vane))
    out.append(path(f"M{f(L * 0.18)},{f(-L * 0.12)} Q{f(L * 0.45)},{f(-L * 0.75)} {f(L * 0.95)},{f(-L * 0.98)} "
                    f"Q{f(L * 0.35)},{f(-L * 0.55)} {f(L * 0.12)},{f(-L * 0.22)} Z", "#c9ced8"))
    # dark heron barring at the tip
    out.append(path(f"M{f(L * 0.78)},{f(-L * 0.8)} Q{f(L * 0.88)},{f(-L * 0.92)} {f(L * 0.95)},{f(-L * 0.98)} "
                    f"Q{f(L * 0.86)},{f(-L * 0.82)} {f(L * 0.82)},{f(-L * 0.72)} Z", INK2))
    for i in range(5):
        t = 0.3 + i * 0.1
        out.append(line(L * t, -L * t, L * (t + 0.07), -L * (t - 0.02), "#8e96a6", 0.5, op=0.8))
    out.append(line(0, 0, L * 0.95, -L * 0.98, "#f4f1e8", max(0.8, L / 60)))
    nib = INK if inked else "#b6a27a"
    if shining:
        nib = LAMP
    out.append(path(f"M0,0 L{f(L * 0.1)},{f(-L * 0.05)} L{f(L * 0.05)},{f(-L * 0.1)} Z", nib))
    out.append(line(0, 0, L * 0.18, -L * 0.18, nib, max(1, L / 35)))
    if shining:
        for dx, dy in ((0.5, -0.2), (0.2, -0.5), (0.75, -0.45), (0.45, -0.85)):
            out.append(sparkle(L * dx, L * dy, L / 14))
    return "".join(out)


def sparkle(x, y, r, col=LAMP3):
    return path(f"M{f(x)},{f(y - r)} Q{f(x + r * 0.15)},{f(y - r * 0.15)} {f(x + r)},{f(y)} "
                f"Q{f(x + r * 0.15)},{f(y + r * 0.15)} {f(x)},{f(y + r)} Q{f(x - r * 0.15)},{f(y + r * 0.15)} "
                f"{f(x - r)},{f(y)} Q{f(x - r * 0.15)},{f(y - r * 0.15)} {f(x)},{f(y - r)} Z", col)


def book_open(doc, w=90, blank=1.0, seed=1, lines=True):
    """An open book seen from above and in front, centred on its spine bottom.

    blank: 0 = fully written pages, 1 = completely blank."""
    import random as _r
    rnd = _r.Random(seed)
    h = w * 0.55
    out = [path(f"M{f(-w / 2 - 3)},2 L{f(w / 2 + 3)},2 L{f(w / 2 + 1)},{f(-h + 2)} L{f(-w / 2 - 1)},{f(-h + 2)} Z",
                "#6b2f2a")]
    for side in (-1, 1):
        x0, x1 = 0, side * w / 2
        out.append(path(f"M0,0 Q{f(side * w * 0.25)},{f(-4)} {f(x1)},-2 L{f(x1)},{f(-h)} "
                        f"Q{f(side * w * 0.25)},{f(-h - 4)} 0,{f(-h + 2)} Z", PAPER))
        out.append(path(f"M0,0 Q{f(side * w * 0.1)},-2 {f(side * w * 0.12)},-1 L{f(side * w * 0.12)},{f(-h + 1)} "
                        f"Q{f(side * w * 0.05)},{f(-h)} 0,{f(-h + 2)} Z", PAPER2, op=0.8))
        if lines:
            nl = 8
            for i in range(nl):
                y = -h + 8 + i * (h - 14) / (nl - 1)
                ln = rnd.uniform(0.6, 1.0) * (w / 2 - 12)
                # lower lines fade first, as if the fog is rubbing the page out from the bottom
                fade = max(0.0, min(1.0, (1 - blank) * 1.4 - (i / nl) * blank))
                if fade <= 0.02:
                    continue
                xa = side * 8 if side > 0 else -8 - ln
                out.append(line(xa, y, xa + ln, y, INK3, 1.3, op=fade * 0.8))
    return "".join(out)
