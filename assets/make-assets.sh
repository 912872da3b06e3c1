#!/usr/bin/env bash
# Regenerates every picture, sound and font of the game from the sources in
# assets/src (Python, stdlib only) and assets/tools (the bitmap-font maker).
# The results are committed, so the normal build never needs to run this.
#
#   assets/make-assets.sh [pictures] [sounds] [font] [icons]    (default: all four)
#
# Needs python3, rsvg-convert, lame, cmake, a C++ compiler, FreeType and
# fonts-liberation2 (`tools/install-deps.sh assets` installs them). The same sources
# give the same bytes: picture and noise seeds are fixed in the generators.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${BUILD:-$repo/build}
font=/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf

parts=("$@")
[ ${#parts[@]} -eq 0 ] && parts=(pictures sounds font icons)

need() {
    command -v "$1" >/dev/null || { echo "make-assets: $1 is missing (run tools/install-deps.sh assets)" >&2; exit 1; }
}

for part in "${parts[@]}"; do
    case $part in
    pictures)
        need python3; need rsvg-convert
        python3 "$here/src/make_pictures.py"
        ;;
    sounds)
        need python3; need lame
        python3 "$here/src/make_sounds.py"
        ;;
    font)
        [ -f "$font" ] || { echo "make-assets: $font is missing (fonts-liberation2)" >&2; exit 1; }
        # The build's regenerate-assets target hands over the tool it built.
        tool=${ORBLIX_BMFONT:-}
        if [ -z "$tool" ]; then
            need cmake
            if [ ! -f "$build/CMakeCache.txt" ]; then
                cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
            fi
            cmake --build "$build" --target orblix-bmfont >/dev/null
            tool=$build/bin/orblix-bmfont
        fi
        mkdir -p "$here/gfx/fonts"
        "$tool" --font "$font" --face "Liberation Sans" --size 40 --outline 3 \
            --fnt "$here/gfx/fonts/font.fnt" --png "$here/gfx/fonts/font.png"
        ;;
    icons)
        # The installed game's desktop icon, from its own more-games icon.
        need python3; need rsvg-convert
        python3 "$here/src/make_icons.py"
        ;;
    *)
        echo "make-assets: unknown part '$part' (pictures, sounds, font, icons)" >&2
        exit 2
        ;;
    esac
done
