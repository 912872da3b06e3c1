#!/usr/bin/env python3
"""Draws every picture of the manifest as SVG and rasterises it with rsvg-convert.

The manifest (assets/manifest.tsv) is the inventory: each picture's name and
the size the layout relies on. Every picture there must have a drawer here and
every drawer a manifest line, so neither can drift from the other.

    make_pictures.py [--only GLOB ...] [--sheet FILE] [--keep-svg DIR]

--only limits the run to matching names (for working on a few pictures);
--sheet writes a contact sheet of the chosen pictures instead of nothing;
--keep-svg leaves the SVG sources in DIR for inspection.
"""

import argparse
import base64
import concurrent.futures
import fnmatch
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

import art_board  # noqa: E402
import art_dialogs  # noqa: E402
import art_hud  # noqa: E402
import art_menu  # noqa: E402
import art_online  # noqa: E402
import art_promo  # noqa: E402
import pngpack  # noqa: E402
from svgkit import Svg, el  # noqa: E402


def read_manifest():
    pictures = {}
    with open(os.path.join(ROOT, "manifest.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            name, w, h, _ = line.rstrip("\n").split("\t")
            # The font atlas is drawn by the font tool, not here.
            if name.endswith(".png") and not name.startswith("gfx/fonts/"):
                pictures[name] = (int(w), int(h))
    return pictures


def drawers():
    out = {}
    for module in (art_board, art_hud, art_menu, art_dialogs, art_online, art_promo):
        for name, draw in module.pictures().items():
            if name in out:
                raise SystemExit(f"{name} is drawn twice")
            out[name] = draw
    return out


def render(name, size, draw, svg_dir):
    w, h = size
    svg = Svg(w, h, seed=name)
    draw(svg)
    src = os.path.join(svg_dir, name.replace("/", "__") + ".svg")
    with open(src, "w", encoding="utf-8") as f:
        f.write(svg.render())
    dst = os.path.join(ROOT, name)
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    raw = dst + ".tmp"
    subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), src, "-o", raw], check=True)
    pngpack.repack(raw, dst)
    os.remove(raw)
    return name


def contact_sheet(names, sizes, out, zoom=False):
    """All chosen pictures on a checked ground, each at most 200 px (zoomed to
    200 px with --zoom), with its name."""
    cell, cols = 220, 6
    rows = (len(names) + cols - 1) // cols
    items = []
    for i, name in enumerate(names):
        w, h = sizes[name]
        k = 200 / max(w, h) if zoom else min(1.0, 200 / max(w, h))
        x, y = (i % cols) * cell + 10, (i // cols) * (cell + 20) + 10
        with open(os.path.join(ROOT, name), "rb") as f:
            data = base64.b64encode(f.read()).decode()
        items.append(el("image", x=x + (200 - w * k) / 2, y=y + (200 - h * k) / 2, width=w * k,
                        height=h * k, href="data:image/png;base64," + data))
        items.append(el("text", os.path.basename(name), x=x + 100, y=y + 218, font_size=13,
                        text_anchor="middle", font_family="Liberation Sans", fill="#222"))
    W, H = cols * cell, rows * (cell + 20)
    pattern = el("pattern", el("rect", width=20, height=20, fill="#cfd4dc"),
                 el("rect", width=10, height=10, fill="#e8ebf0"),
                 el("rect", x=10, y=10, width=10, height=10, fill="#e8ebf0"),
                 id="chk", width=20, height=20, patternUnits="userSpaceOnUse")
    doc = (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
           f'width="{W}" height="{H}"><defs>{pattern}</defs>'
           f'<rect width="{W}" height="{H}" fill="url(#chk)"/>' + "".join(items) + "</svg>")
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(doc)
    subprocess.run(["rsvg-convert", f.name, "-o", out], check=True)
    os.remove(f.name)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--only", action="append", default=[])
    ap.add_argument("--sheet")
    ap.add_argument("--keep-svg")
    ap.add_argument("--zoom", action="store_true")
    ap.add_argument("--partial", action="store_true", help="skip pictures without a drawer yet")
    args = ap.parse_args()

    sizes = read_manifest()
    draw = drawers()
    names = sorted(n for n in sizes
                   if not args.only or any(fnmatch.fnmatch(n, p) for p in args.only))
    if args.partial:
        names = [n for n in names if n in draw]
    missing = sorted(set(names) - set(draw))
    extra = sorted(set(draw) - set(sizes))
    if missing or extra:
        raise SystemExit(f"manifest and drawers differ: no drawer for {missing}, "
                         f"not in the manifest: {extra}")
    svg_dir = args.keep_svg or tempfile.mkdtemp(prefix="orblix-svg-")
    os.makedirs(svg_dir, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        jobs = [pool.submit(render, n, sizes[n], draw[n], svg_dir) for n in names]
        for job in jobs:
            job.result()
    if not args.keep_svg:
        for f in os.listdir(svg_dir):
            os.remove(os.path.join(svg_dir, f))
        os.rmdir(svg_dir)
    if args.sheet:
        contact_sheet(names, sizes, args.sheet, args.zoom)
    print(f"{len(names)} pictures")


if __name__ == "__main__":
    main()
