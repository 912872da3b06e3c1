#!/usr/bin/env python3
"""Draws the desktop icon of the installed game: the game's own icon from the
more-games list (its row in games.tsv), as a scalable SVG and as PNGs at the
sizes a desktop's icon theme asks for.

    make_icons.py        writes icons/orblix.svg and icons/orblix-N.png
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

import art_promo  # noqa: E402
import pngpack  # noqa: E402
from svgkit import Svg  # noqa: E402

SIZES = (48, 64, 128, 256, 512)
DRAWN_AT = 512  # the SVG's own size; the PNGs are rendered from it


def main():
    game = next(g for g in art_promo.read_games() if g["title"] == "Orblix")
    svg = Svg(DRAWN_AT, DRAWN_AT, seed="app-icon")
    svg.add(art_promo.app_icon(svg, game, 0, 0, DRAWN_AT))
    out_dir = os.path.join(ROOT, "icons")
    os.makedirs(out_dir, exist_ok=True)
    source = os.path.join(out_dir, "orblix.svg")
    with open(source, "w", encoding="utf-8") as f:
        f.write(svg.render())
    with tempfile.TemporaryDirectory() as tmp:
        for size in SIZES:
            raw = os.path.join(tmp, f"{size}.png")
            subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), source, "-o", raw],
                           check=True)
            pngpack.repack(raw, os.path.join(out_dir, f"orblix-{size}.png"))


if __name__ == "__main__":
    main()
