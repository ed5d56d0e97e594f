#!/bin/sh
# Regenerates every WAVE under wav/ from its source:
#   music   abc/NAME.abc  -> abc2midi -> fluidsynth (General MIDI sound font)
#           -> sox: mono, 22,050 Hz, 16-bit, end trimmed, faded, peak -3 dBFS
#   effects effects.py NAME (python3 synthesis) -> sox: room, fades, peak -3 dBFS
#   then    level.py: each group to its loudness target (EBU R128), peaks limited,
#           the trailing silence cut and a final fade (the rules check.py checks)
# The result is the same on every run: fluidsynth renders faster than real
# time from a fixed file, the synthesis seeds its noise from each name, and
# sox runs in repeatable mode (-R), so even its dither is seeded.
#
# Needs the Debian packages abcmidi, fluidsynth, fluid-soundfont-gm, sox and
# python3. Usage: sh render.sh [NAME...]   (no names: render them all)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
cd "$here"

SOUNDFONT=${SOUNDFONT:-/usr/share/sounds/sf2/FluidR3_GM.sf2}
MUSIC="THEME_OPENING VILLAGE_MORNING FOG_CREEPING TINKER_JIG BLOTTER_THEME FANFARE_GOOD LAMENT_BAD"
MUSIC_MAX_SECONDS=14.6   # cues run 6 to 15 seconds; the fade ends inside

for tool in abc2midi fluidsynth sox python3; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "render.sh: $tool is missing (apt-get install abcmidi fluidsynth fluid-soundfont-gm sox python3)" >&2
        exit 1
    }
done
[ -r "$SOUNDFONT" ] || { echo "render.sh: no sound font at $SOUNDFONT (apt-get install fluid-soundfont-gm)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM
mkdir -p wav

export LC_ALL=C

render_music() {
    name=$1
    abc2midi "abc/$name.abc" -o "$tmp/$name.mid" >"$tmp/$name.abc.log" 2>&1 || {
        cat "$tmp/$name.abc.log" >&2
        exit 1
    }
    if grep -qiE 'error|warning' "$tmp/$name.abc.log"; then
        cat "$tmp/$name.abc.log" >&2
        exit 1
    fi
    fluidsynth -n -i -q -g 0.5 -r 22050 -F "$tmp/$name.stereo.wav" "$SOUNDFONT" "$tmp/$name.mid" >/dev/null
    # mono, and the sound font's silent tail cut off at -60 dB
    sox -R "$tmp/$name.stereo.wav" -c 1 "$tmp/$name.mono.wav" \
        remix 1v0.5 2v0.5 highpass 30 \
        reverse silence 1 0.01 -60d reverse
    length=$(soxi -D "$tmp/$name.mono.wav")
    cut=$(awk -v l="$length" -v m="$MUSIC_MAX_SECONDS" 'BEGIN { print (l > m) ? m : l }')
    sox -R "$tmp/$name.mono.wav" -b 16 -e signed-integer -r 22050 "wav/$name.wav" \
        trim 0 "$cut" fade q 0.01 "$cut" 1.2 norm -3
    python3 level.py music "wav/$name.wav"
}

render_effect() {
    name=$1
    chain=$(python3 effects.py "$name" "$tmp/$name.dry.wav")
    # $chain is a list of sox words written by effects.py; split it on purpose
    # shellcheck disable=SC2086
    sox -R "$tmp/$name.dry.wav" -c 1 -b 16 -e signed-integer -r 22050 "wav/$name.wav" $chain
    python3 level.py effect "wav/$name.wav"
}

EFFECTS=$(python3 effects.py list)

if [ $# -eq 0 ]; then
    set -- $MUSIC $EFFECTS
fi

for name in "$@"; do
    case " $MUSIC " in
        *" $name "*) render_music "$name" ;;
        *)
            if printf '%s\n' "$EFFECTS" | grep -qx "$name"; then
                render_effect "$name"
            else
                echo "render.sh: no source for $name" >&2
                exit 1
            fi
            ;;
    esac
    echo "rendered wav/$name.wav"
done
