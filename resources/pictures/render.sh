#!/usr/bin/env bash
# Renders every SVG picture under svg/ into the bitmaps the book uses (bmp/<id>.bmp) and the
# program icon (icon/), then checks the result and draws the contact sheet.
#
# Needs Debian's librsvg2-bin (rsvg-convert), imagemagick (convert, montage) and python3.
# The output is committed, so building the program does not need any of these.
#
#   bash render.sh            render everything
#   bash render.sh 1729 1742  render only these bitmaps (no icon, no contact sheet)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$here"

# The real ImageMagick, not a wrapper of the same name earlier in PATH.
find_magick() {
  local tool=$1 c
  for c in "/usr/bin/$tool" "$(command -v "$tool" || true)"; do
    if [ -n "$c" ] && [ -x "$c" ] && "$c" -version 2>/dev/null | grep -q ImageMagick; then
      echo "$c"
      return 0
    fi
  done
  echo "render.sh: ImageMagick's $tool not found (apt-get install imagemagick)" >&2
  return 1
}
CONVERT=$(find_magick convert)
MONTAGE=$(find_magick montage)
command -v rsvg-convert >/dev/null || { echo "render.sh: rsvg-convert not found (apt-get install librsvg2-bin)" >&2; exit 1; }

# id width height bits-per-pixel
manifest() {
  cat <<'EOF'
1100 159 134 8
1705 225 150 24
1706 227 184 24
1725 16 9 8
1719 22 22 24
1107 40 22 24
1108 40 22 24
1109 40 22 24
1110 40 22 24
1111 40 22 24
1112 40 22 24
1113 40 22 24
1114 40 22 24
1115 40 22 24
EOF
  # the 46 story pictures
  for id in 1703 1704 1707 1708 1709 1710 1711 1712 1713 1714 1715 1716 1717 1718 1720 1721 1722 \
            1723 1724 1726 1727 1728 1729 1730 1731 1732 1733 1734 1735 1736 1737 1738 1739 1740 \
            1741 1742 1743 1744 1745 1746 1747 1748 1749 1750 1751 1752; do
    echo "$id 320 260 24"
  done
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p bmp icon

render_bmp() {
  local id=$1 w=$2 h=$3 bits=$4
  rsvg-convert -w "$w" -h "$h" -b white "svg/$id.svg" -o "$tmp/$id.png"
  if [ "$bits" = 8 ]; then
    # quantise to at most 256 colours; a palette BMP of 8 bits per pixel
    "$CONVERT" "$tmp/$id.png" -background white -alpha remove -alpha off -colors 256 \
      -type Palette -compress None "BMP3:$tmp/$id.bmp"
  else
    "$CONVERT" "$tmp/$id.png" -background white -alpha remove -alpha off \
      -type TrueColor -compress None "BMP3:$tmp/$id.bmp"
  fi
  # ImageMagick writes a palette BMP of few colours with 4 bits per pixel; widen it to 8
  python3 bmp8.py "$tmp/$id.bmp" "$bits"
  mv "$tmp/$id.bmp" "bmp/$id.bmp"
}

only=" $* "
while read -r id w h bits; do
  if [ $# -gt 0 ] && [[ "$only" != *" $id "* ]]; then
    continue
  fi
  render_bmp "$id" "$w" "$h" "$bits"
done < <(manifest)

if [ $# -gt 0 ]; then
  exit 0
fi

# The program icon 420: PNGs for a desktop entry, and an .ico with 32x32 and 16x16 images at
# 8 bits per pixel. The 16x16 image has its own drawing, simplified to read at that size.
icon_png() {  # svg size out.png
  rsvg-convert -w "$2" -h "$2" "$1" -o "$tmp/icon.png"
  "$CONVERT" "$tmp/icon.png" -strip -define png:exclude-chunks=date,time,tIME "PNG32:$3"
}
icon_png svg/420.svg 256 icon/quillmoor-256.png
icon_png svg/420.svg 32 icon/quillmoor-32.png
icon_png svg/420-16.svg 16 icon/quillmoor-16.png
for s in 32 16; do
  # colour image on the frame's ink colour (so edge pixels blend into the dark frame), and the
  # transparency mask from the alpha channel
  "$CONVERT" "icon/quillmoor-$s.png" -background '#1d2540' -alpha remove -alpha off -colors 255 \
    -type Palette -compress None "BMP3:$tmp/icon$s.bmp"
  python3 bmp8.py "$tmp/icon$s.bmp" 8
  "$CONVERT" "icon/quillmoor-$s.png" -alpha extract -depth 8 "pgm:$tmp/icon$s.pgm"
done
python3 build_ico.py icon/quillmoor.ico "$tmp/icon32.bmp" "$tmp/icon32.pgm" "$tmp/icon16.bmp" "$tmp/icon16.pgm"

python3 check.py

# A contact sheet of the 46 story pictures at half size, for looking them over.
scenes=()
while read -r id w h bits; do
  [ "$w" = 320 ] && scenes+=("bmp/$id.bmp")
done < <(manifest)
"$MONTAGE" -label "%t" "${scenes[@]}" -tile 4x -geometry 160x130+3+3 -background '#2b3658' \
  -fill '#eceef2' -pointsize 10 -depth 8 -strip -define png:exclude-chunks=date,time,tIME \
  contact-sheet.png
echo "render.sh: done"
