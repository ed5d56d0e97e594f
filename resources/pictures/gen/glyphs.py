"""Letter outlines taken from EB Garamond (Debian's fonts-ebgaramond, OFL-1.1).

Lettering in the pictures is written into the SVG files as plain paths, so
rendering them needs no fonts; only regenerating the SVG files needs
python3-fonttools and fonts-ebgaramond.
"""

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

FONTS = {
    "regular": "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf",
    "bold": "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Bold.otf",
    "italic": "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Italic.otf",
}
_cache = {}


def _font(name):
    if name not in _cache:
        font = TTFont(FONTS[name])
        _cache[name] = (font, font.getGlyphSet(), font.getBestCmap(), font["hmtx"],
                        font["head"].unitsPerEm)
    return _cache[name]


def _num(v):
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def outline(text, font="regular", size=20, spacing=0):
    """SVG path data for text set on a baseline at y=0, and its advance width."""
    _, glyphs, cmap, hmtx, upem = _font(font)
    k = size / upem
    pen = SVGPathPen(glyphs, ntos=_num)
    x = 0.0
    for ch in text:
        name = cmap.get(ord(ch))
        if name is None:
            continue
        glyphs[name].draw(TransformPen(pen, (k, 0, 0, -k, x, 0)))
        x += hmtx[name][0] * k + spacing
    return pen.getCommands(), x - spacing
