"""The game's one palette and the symbol that each bubble colour carries.

Colour code c (0 to 4) is picture number c + 1 ("ball1.png" is colour 0).
Each colour has its own symbol so that players who cannot tell the colours
apart can still match by shape: heart, star, leaf, diamond, moon.
Symbols are drawn in a 100 x 100 box centred on (50, 50), about 44 wide.
"""

import math

from svgkit import num, rounded_star_path

# Bubble colours: highlight, body and shade tones of each.
COLOURS = [
    {"name": "red", "light": "#ff9aa6", "base": "#f03a52", "dark": "#9e0f2c", "symbol": "heart"},
    {"name": "yellow", "light": "#fff3a0", "base": "#ffc21c", "dark": "#c2700a", "symbol": "star"},
    {"name": "green", "light": "#b8f7a6", "base": "#3fc95b", "dark": "#137a35", "symbol": "leaf"},
    {"name": "blue", "light": "#a8dcff", "base": "#2f8ef2", "dark": "#123f9e", "symbol": "diamond"},
    {"name": "purple", "light": "#e2bcff", "base": "#a052e6", "dark": "#541894", "symbol": "moon"},
]

# Interface tones shared by every screen.
UI = {
    "ink": "#2a1b5e",        # outlines of words and icons
    "panel": "#3b2b86",      # dialog body
    "panel_dark": "#24185a",
    "trim": "#ffd45c",       # gold trim
    "trim_dark": "#c98a12",
    "sky_top": "#c4f1ff",
    "sky_mid": "#7fd0f2",
    "sky_bottom": "#3d7fd9",
    "go": "#5fd640",         # positive buttons
    "go_dark": "#23902a",
    "stop": "#ff5a5f",       # negative buttons
    "stop_dark": "#b3172a",
    "buy": "#ffa62b",
    "buy_dark": "#c45a08",
    "paper": "#f6f8ff",      # light panels with black text
    "paper_edge": "#b9c4e6",
}


def _crescent():
    # Outer circle minus an inner circle shifted up-right: the arcs meet at
    # the two intersection points.
    x1, y1, r1 = 50.0, 50.0, 22.0
    x2, y2, r2 = 60.0, 43.0, 18.0
    d = math.hypot(x2 - x1, y2 - y1)
    a = (r1 * r1 - r2 * r2 + d * d) / (2 * d)
    h = math.sqrt(r1 * r1 - a * a)
    mx, my = x1 + a * (x2 - x1) / d, y1 + a * (y2 - y1) / d
    px, py = -(y2 - y1) / d * h, (x2 - x1) / d * h
    p1 = (mx + px, my + py)
    p2 = (mx - px, my - py)
    return (f"M{num(p1[0])},{num(p1[1])} A{r1},{r1} 0 1 1 {num(p2[0])},{num(p2[1])} "
            f"A{r2},{r2} 0 1 0 {num(p1[0])},{num(p1[1])}Z")


SYMBOLS = {
    "heart": "M50,70 C27,56 24,41 32,33 C39,26 47,29 50,36 C53,29 61,26 68,33 C76,41 73,56 50,70Z",
    "star": rounded_star_path(50, 51, 24, 11, 5, -90, 0.16),
    "leaf": "M31,69 C28,46 42,31 69,30 C71,56 56,70 31,69Z",
    "diamond": "M50,27 Q52,27 53.5,29 L70,48 Q72,50 70,52 L53.5,71 Q52,73 50,73 Q48,73 46.5,71 "
               "L30,52 Q28,50 30,48 L46.5,29 Q48,27 50,27Z",
    "moon": _crescent(),
}

# A thin line drawn over a symbol (the leaf's vein), in the symbol's colour.
SYMBOL_DETAIL = {
    "leaf": "M35,65 Q48,50 63,36",
}
