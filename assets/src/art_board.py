"""Pictures of the puzzle board: bubbles and their special forms, pearls,
tiles, ice, and the effects of a clearing (burst ring, sparkles, lightning,
the tutorial hand, the booster icons).

Every board picture is 100 x 100 with the bubble centred slightly above the
middle, so that its soft shadow fits below it.
"""

import math

from palette import COLOURS, SYMBOL_DETAIL, SYMBOLS, UI
from svgkit import (circle, darken, ellipse, group, mix, num, path, polygon, rect,
                    rounded_star_path, star_points)

CX, CY, R = 50, 47, 42  # where a bubble sits in its 100 x 100 picture


# Building blocks -------------------------------------------------------------

def ground_shadow(svg, cx, cy, rx, ry=6, opacity=0.3):
    return ellipse(cx, cy, rx, ry, fill="#000", opacity=opacity, filter=svg.blur(2.5))


def symbol(svg, name, cx, cy, scale, fill="#fff", shade="#000", shade_opacity=0.3,
           opacity=0.95):
    """A colour's symbol with a soft embossed shade under it."""
    tr = f"translate({num(cx - 50 * scale)},{num(cy - 50 * scale)}) scale({num(scale)})"
    d = SYMBOLS[name]
    parts = [path(d, fill=shade, opacity=shade_opacity, transform=f"translate(0,{num(2.2)}) " + tr),
             path(d, fill=fill, opacity=opacity, transform=tr)]
    if name in SYMBOL_DETAIL:
        parts.append(path(SYMBOL_DETAIL[name], fill="none", stroke=shade, stroke_width=3,
                          stroke_linecap="round", opacity=0.35, transform=tr))
    return group(*parts)


def gloss(svg, cx, cy, r, strength=0.85):
    """The glossy window highlight at the top left and a small bright spot."""
    g = svg.linear([(0, "#fff", strength), (1, "#fff", 0)], 0, 0, 0, 1)
    return group(
        ellipse(cx - r * 0.18, cy - r * 0.5, r * 0.58, r * 0.34, fill=g,
                transform=f"rotate(-18 {num(cx - r * 0.18)} {num(cy - r * 0.5)})"),
        circle(cx - r * 0.56, cy - r * 0.22, r * 0.09, fill="#fff", opacity=0.9))


def sphere(svg, cx, cy, r, col, body_opacity=1.0):
    """A shaded sphere in a palette colour with bounce light and rim."""
    fill = svg.radial([(0, col["light"]), (0.45, col["base"]),
                       (0.86, mix(col["base"], col["dark"], 0.6)), (1, col["dark"])],
                      cx=0.5, cy=0.5, r=0.55, fx=0.38, fy=0.3)
    return group(
        circle(cx, cy, r, fill=fill, opacity=body_opacity),
        ellipse(cx + r * 0.05, cy + r * 0.62, r * 0.55, r * 0.2, fill=col["light"], opacity=0.4,
                filter=svg.blur(r * 0.08)),
        circle(cx, cy, r - 0.8, fill="none", stroke=darken(col["dark"], 0.2), stroke_width=1.6,
               opacity=0.55))


def bubble(svg, col, cx=CX, cy=CY, r=R, with_symbol=True):
    parts = [ground_shadow(svg, cx, cy + r + 3, r * 0.72), sphere(svg, cx, cy, r, col)]
    if with_symbol:
        parts.append(symbol(svg, col["symbol"], cx, cy + 2, r / 42, shade=col["dark"]))
    parts.append(gloss(svg, cx, cy, r))
    return group(*parts)


# Bubbles -------------------------------------------------------------------------

def plain(col):
    def draw(svg):
        svg.add(bubble(svg, col))
    return draw


def water_bubble(col):
    """Pearl levels: a sea-glass bubble, see-through at the middle, with small
    air bubbles rising inside."""
    def draw(svg):
        body = svg.radial([(0, col["light"], 0.55), (0.55, col["base"], 0.8),
                           (0.9, col["base"], 0.95), (1, col["dark"], 1)],
                          cx=0.5, cy=0.5, r=0.5, fx=0.45, fy=0.4)
        rim = svg.linear([(0, "#fff", 0), (0.6, "#fff", 0.15), (1, "#fff", 0.85)], 0, 0, 1, 1)
        svg.add(ground_shadow(svg, CX, CY + R + 3, R * 0.72),
                circle(CX, CY, R, fill=body),
                circle(CX, CY, R - 2.5, fill="none", stroke=rim, stroke_width=5),
                circle(CX, CY, R - 0.8, fill="none", stroke=col["dark"], stroke_width=1.6,
                       opacity=0.6))
        for x, y, r in [(70, 66, 4.5), (62, 76, 3), (76, 52, 2.6), (30, 70, 2.4)]:
            svg.add(circle(x, y, r, fill="none", stroke="#fff", stroke_width=1.3, opacity=0.8))
        svg.add(symbol(svg, col["symbol"], CX, CY + 1, 0.92, shade=col["dark"]),
                gloss(svg, CX, CY, R, 0.95))
    return draw


def clearer(col, vertical):
    """Row and column clearers: a bright band through the bubble with arrow
    heads pointing the way it clears; the colour's symbol stays in the middle."""
    def draw(svg):
        band_w = 24
        clip = svg.clip(circle(CX, CY, R - 1))
        glow = svg.glow(3, "#ffffff", 0.8)
        if vertical:
            band = rect(CX - band_w / 2, CY - R, band_w, 2 * R, fill="#fff", opacity=0.9)
            tips = [[(CX, CY - R + 3), (CX - 15, CY - R + 20), (CX + 15, CY - R + 20)],
                    [(CX, CY + R - 3), (CX - 15, CY + R - 20), (CX + 15, CY + R - 20)]]
        else:
            band = rect(CX - R, CY - band_w / 2, 2 * R, band_w, fill="#fff", opacity=0.9)
            tips = [[(CX - R + 3, CY), (CX - R + 20, CY - 15), (CX - R + 20, CY + 15)],
                    [(CX + R - 3, CY), (CX + R - 20, CY - 15), (CX + R - 20, CY + 15)]]
        svg.add(ground_shadow(svg, CX, CY + R + 3, R * 0.72), sphere(svg, CX, CY, R, col),
                group(band, clip_path=clip, filter=glow))
        for t in tips:
            svg.add(polygon(t, fill=col["dark"], stroke="#fff", stroke_width=3,
                            stroke_linejoin="round"))
        svg.add(symbol(svg, col["symbol"], CX, CY + 1, 0.62, fill=col["base"], shade=col["dark"],
                       shade_opacity=0.5, opacity=1),
                gloss(svg, CX, CY, R, 0.7))
    return draw


def bomb(col):
    """Colour bombs: a round bomb in the colour with a lit fuse, over a
    starburst, so that it reads as explosive at a glance."""
    def draw(svg):
        bx, by, br = 48, 54, 33
        burst = svg.radial([(0, "#fff7b0"), (0.6, "#ffb326"), (1, "#ff5a1f")])
        svg.add(polygon(star_points(bx, by - 2, 49, 34, 12, -90), fill=burst, opacity=0.95,
                        stroke="#fff", stroke_width=2, stroke_linejoin="round"),
                ground_shadow(svg, bx, by + br + 3, br * 0.8, 4.5),
                sphere(svg, bx, by, br, col))
        # Fuse cap, fuse and its spark, top right.
        svg.add(rect(bx + 14, by - br - 2, 16, 12, 3, fill="#4a4a60", stroke="#26263a",
                     stroke_width=2, transform=f"rotate(40 {bx + 22} {by - br + 4})"),
                path(f"M{bx + 26},{by - br - 4} Q{bx + 34},{by - br - 16} {bx + 42},{by - br - 10}",
                     fill="none", stroke="#8a6a40", stroke_width=4, stroke_linecap="round"),
                path(rounded_star_path(bx + 43, by - br - 11, 10, 4, 6, 0, 0.1), fill="#fff38a",
                     stroke="#ff8a00", stroke_width=1.5, filter=svg.glow(2.5, "#ffd000", 1)),
                symbol(svg, col["symbol"], bx, by + 1, 0.7, shade=col["dark"]),
                gloss(svg, bx, by, br))
    return draw


def oyster(col):
    """Oysters: a ridged clam in the colour, slightly open on a pearl, with
    the colour's symbol on its lid."""
    def draw(svg):
        edge = darken(col["dark"], 0.25)
        lower = svg.linear([(0, col["base"]), (1, col["dark"])], 0, 0, 0, 1)
        lid = svg.radial([(0, col["light"]), (0.55, col["base"]), (1, col["dark"])],
                         cx=0.5, cy=0.85, r=0.8, fx=0.4, fy=0.35)
        pearl_fill = svg.radial([(0, "#ffffff"), (0.7, "#ece8f4"), (1, "#a99fc2")], fx=0.35,
                                fy=0.3)
        svg.add(ground_shadow(svg, 50, 92, 36, 5),
                path("M8,64 Q12,94 50,94 Q88,94 92,64 Q50,76 8,64Z", fill=lower, stroke=edge,
                     stroke_width=2.5, stroke_linejoin="round"),
                path("M20,84 Q50,92 80,84", fill="none", stroke="#fff", stroke_width=2,
                     opacity=0.35, stroke_linecap="round"),
                ellipse(50, 66, 36, 8, fill="#3a1535"),
                circle(50, 64, 9, fill=pearl_fill))
        # The lid: a fan of ridges ending in a scalloped lower edge.
        step = 84 / 8
        scallops = " ".join(f"Q{num(92 - step * (k + 0.5))},57 {num(92 - step * (k + 1))},62"
                            for k in range(8))
        lid_d = "M8,62 C2,2 98,2 92,62 " + scallops + " Z"
        ridges = []
        for i in range(9):
            a = math.radians(196 + i * 148 / 8)
            ridges.append(path(f"M50,60 L{num(50 + 44 * math.cos(a))},{num(60 + 46 * math.sin(a))}",
                               stroke=col["dark"], stroke_width=2.4, opacity=0.3,
                               stroke_linecap="round"))
        svg.add(group(path(lid_d, fill=lid, stroke=edge, stroke_width=2.5,
                           stroke_linejoin="round"),
                      group(*ridges, clip_path=svg.clip(path(lid_d)))),
                symbol(svg, col["symbol"], 50, 38, 0.62, shade=col["dark"]),
                ellipse(32, 27, 13, 6, fill="#fff", opacity=0.6, transform="rotate(-28 32 27)"))
    return draw


def pearl(tones):
    def draw(svg):
        body = svg.radial([(0, tones[0]), (0.55, tones[1]), (1, tones[2])], fx=0.36, fy=0.3)
        sheen = svg.radial([(0, "#ffc8f0", 0), (0.7, "#ffc8f0", 0.25), (0.85, "#9ff0ff", 0.3),
                            (1, "#9ff0ff", 0)])
        svg.add(ground_shadow(svg, 50, 88, 28, 5),
                circle(50, 52, 35, fill=body),
                circle(50, 52, 35, fill=sheen),
                circle(50, 52, 34.2, fill="none", stroke=tones[3], stroke_width=1.6, opacity=0.6),
                gloss(svg, 50, 52, 35, 0.95),
                path(rounded_star_path(68, 34, 7, 2.2, 4, 0, 0.1), fill="#fff", opacity=0.9))
    return draw


# Board ---------------------------------------------------------------------------

def tile(svg):
    inner = svg.linear([(0, "#1a2466", 0.72), (1, "#2b3a8c", 0.6)], 0, 0, 0, 1)
    svg.add(rect(2.5, 2.5, 95, 95, 15, fill=inner),
            rect(3.5, 3.5, 93, 93, 14, fill="none", stroke="#ffffff", stroke_width=2, opacity=0.18),
            path("M10,92 L90,92", stroke="#000", stroke_width=3, opacity=0.12,
                 stroke_linecap="round"))


def ice(svg):
    """One ice layer: frosted glass over the tile. The bubble covers the
    middle, so the ice shows most at its bright rim and frosty corners."""
    body = svg.linear([(0, "#f2fdff", 0.72), (0.5, "#bdeafc", 0.5), (1, "#8fd3f5", 0.62)],
                      0, 0, 1, 1)
    svg.add(rect(2, 2, 96, 96, 15, fill=body),
            rect(3.5, 3.5, 93, 93, 14, fill="none", stroke="#ffffff", stroke_width=4.5,
                 opacity=0.95),
            rect(8, 8, 84, 84, 11, fill="none", stroke="#6ac4ef", stroke_width=1.5, opacity=0.8))
    # Frost crystals in the corners and a few cracks.
    for cx, cy, rot in [(14, 14, 0), (86, 86, 30), (86, 14, 15), (14, 86, 45)]:
        arms = [path(f"M{cx},{cy - 8} L{cx},{cy + 8} M{cx - 7},{cy - 4} L{cx + 7},{cy + 4} "
                     f"M{cx - 7},{cy + 4} L{cx + 7},{cy - 4}",
                     stroke="#fff", stroke_width=2.2, stroke_linecap="round",
                     transform=f"rotate({rot} {cx} {cy})")]
        svg.add(group(*arms, opacity=0.95))
    svg.add(path("M4,40 L16,46 L22,60 M96,58 L84,62 L80,76 M40,4 L46,14 M60,96 L56,86",
                 fill="none", stroke="#ffffff", stroke_width=1.8, opacity=0.9,
                 stroke_linecap="round", stroke_linejoin="round"),
            path("M12,30 L30,12 M18,36 L36,18", stroke="#fff", stroke_width=3.5, opacity=0.6,
                 stroke_linecap="round"))


def burst_ring(svg):
    ring = svg.radial([(0, "#ffffff", 0), (0.55, "#fff6c0", 0.15), (0.78, "#ffffff", 0.95),
                       (0.9, "#ffe27a", 0.6), (1, "#ffd23c", 0)])
    svg.add(circle(25, 25, 25, fill=ring))


def sparkle(svg):
    svg.add(path(rounded_star_path(16, 16, 15, 3.2, 4, -90, 0.05), fill="#fffbe0",
                 filter=svg.glow(1.8, "#ffd84a", 1)),
            circle(16, 16, 3, fill="#fff"))


def bolt_points(rng, length, amp, step):
    pts = [(0.0, 0.0)]
    pos = 0.0
    while pos < length:
        pos = min(length, pos + rng.uniform(step * 0.6, step * 1.3))
        pts.append((pos, rng.uniform(-amp, amp) if pos < length else 0.0))
    return pts


def lightning(vertical, seed_shift):
    """Lightning of a cleared column or row: a white core in a blue glow,
    with side branches; the two frames differ so that it flickers."""
    def draw(svg):
        length = svg.h if vertical else svg.w
        mid = (svg.w if vertical else svg.h) / 2
        rng = svg.rng
        for _ in range(seed_shift):
            rng.random()
        main = bolt_points(rng, length, mid * 0.38, 34)
        branches = []
        for _ in range(5 if vertical else 4):
            start = rng.randrange(1, len(main) - 2)
            sx, sy = main[start]
            side = rng.choice((-1, 1))
            b = [(sx, sy)]
            for k in range(1, 4):
                b.append((sx + k * rng.uniform(14, 24), sy + side * k * rng.uniform(5, mid * 0.2)))
            branches.append(b)

        def place(points):
            if vertical:
                return " ".join(f"{num(mid + off)},{num(p)}" for p, off in points)
            return " ".join(f"{num(p)},{num(mid + off)}" for p, off in points)

        def bolt(points, width):
            d = "M" + place(points).replace(" ", " L")
            return group(
                path(d, fill="none", stroke="#4fc3ff", stroke_width=width * 4.5, opacity=0.3,
                     stroke_linejoin="round", stroke_linecap="round", filter=svg.blur(width * 1.5)),
                path(d, fill="none", stroke="#a8e8ff", stroke_width=width * 2, opacity=0.9,
                     stroke_linejoin="round", stroke_linecap="round"),
                path(d, fill="none", stroke="#ffffff", stroke_width=width, stroke_linejoin="round",
                     stroke_linecap="round"))

        glow_band = svg.linear([(0, "#7fd8ff", 0), (0.5, "#7fd8ff", 0.35), (1, "#7fd8ff", 0)],
                               *((0, 0, 1, 0) if vertical else (0, 0, 0, 1)))
        svg.add(rect(0, 0, svg.w, svg.h, fill=glow_band))
        for b in branches:
            svg.add(bolt(b, 2.2))
        svg.add(bolt(main, 4.5 if seed_shift == 0 else 3.6))
    return draw


def hand(svg):
    """The tutorial hand: a white glove pointing up, its fingertip near the
    top of the picture, the other fingers curled into the palm."""
    ink = UI["ink"]
    glove = svg.linear([(0, "#ffffff"), (1, "#dde3f3")], 0, 0, 0, 1)
    line = dict(fill=glove, stroke=ink, stroke_width=5, stroke_linejoin="round")
    svg.add(group(
        path("M34,66 Q16,56 12,70 Q10,82 30,98", **line),                        # thumb
        path("M32,62 L32,104 Q32,126 58,126 L80,126 Q102,126 102,102 L102,70 Q102,58 90,58 "
             "L46,58 Q32,58 32,62Z", **line),                                     # palm
        rect(36, 6, 24, 72, 12, **line),                                          # index finger
        path("M60,60 Q60,50 70,50 Q80,50 80,60 L80,72", **line),                  # curled fingers
        path("M80,62 Q80,54 90,54 Q100,54 100,64 L100,76", **line),
        path("M42,92 Q60,100 80,92", fill="none", stroke=ink, stroke_width=3, opacity=0.35,
             stroke_linecap="round"),
        path("M44,14 L44,42", stroke="#fff", stroke_width=5, stroke_linecap="round"),
        transform="rotate(-12 55 70) translate(4 2) scale(0.94)",
        filter=svg.shadow(3, 2.5, 0.35)))


def drop_icon(svg):
    """The drop booster: a glossy blue drop, drawn small because the game
    shows it at 1.8 times its size."""
    body = svg.linear([(0, "#9ff0ff"), (0.5, "#34b4ff"), (1, "#1553c9")], 0, 0, 0.6, 1)
    d = "M50,18 C58,32 74,48 74,62 A24,24 0 0 1 26,62 C26,48 42,32 50,18Z"
    svg.add(ground_shadow(svg, 50, 87, 20, 3.5),
            path(d, fill=body, stroke="#fff", stroke_width=3.5, stroke_linejoin="round",
                 filter=svg.shadow(1.5, 1.5, 0.3)),
            path("M40,52 Q38,64 46,72", fill="none", stroke="#fff", stroke_width=4.5,
                 stroke_linecap="round", opacity=0.85),
            circle(58, 60, 3.5, fill="#fff", opacity=0.8),
            path(rounded_star_path(66, 30, 8, 2.4, 4, 0, 0.1), fill="#fff",
                 filter=svg.glow(1.5, "#9ff0ff", 1)))


def shovel(svg):
    """The shovel booster, tilted, with a chip of ice flying off its blade."""
    ink = UI["ink"]
    wood = svg.linear([(0, "#e8ab68"), (1, "#9a5a22")], 0, 0, 1, 0)
    steel = svg.linear([(0, "#f4f8ff"), (0.5, "#b8c4d8"), (1, "#7a879e")], 0, 0, 1, 1)
    grip = svg.linear([(0, "#ffe08a"), (1, "#e0a020")], 0, 0, 0, 1)
    svg.add(group(
        rect(45, 16, 10, 48, 4, fill=wood, stroke=ink, stroke_width=3),
        path("M37,8 L63,8 Q67,8 65,13 L59,24 L41,24 L35,13 Q33,8 37,8Z", fill=grip, stroke=ink,
             stroke_width=3, stroke_linejoin="round"),
        path("M33,60 L67,60 Q69,60 69,63 L66,82 Q50,100 34,82 L31,63 Q31,60 33,60Z", fill=steel,
             stroke=ink, stroke_width=3.5, stroke_linejoin="round"),
        path("M40,66 L42,82", stroke="#fff", stroke_width=3, stroke_linecap="round", opacity=0.9),
        transform="rotate(35 50 54) translate(5 0) scale(0.9)", filter=svg.shadow(3, 2, 0.35)))
    svg.add(polygon([(14, 74), (22, 68), (27, 76), (19, 82)], fill="#d8f6ff", stroke="#5ab8e8",
                    stroke_width=2),
            polygon([(8, 88), (14, 84), (16, 90)], fill="#d8f6ff", stroke="#5ab8e8",
                    stroke_width=1.5))


def pictures():
    out = {}
    for i, col in enumerate(COLOURS, 1):
        out[f"gfx/ball{i}.png"] = plain(col)
        out[f"gfx/ball{i}3.png"] = water_bubble(col)
        out[f"gfx/ball{i}4.png"] = oyster(col)
        out[f"gfx/ball{i}1.png"] = clearer(col, vertical=True)
        out[f"gfx/ball{i}2.png"] = clearer(col, vertical=False)
        out[f"gfx/ball{i}{i}{i}.png"] = bomb(col)
    out["gfx/pearl1.png"] = pearl(["#ffffff", "#efeaf6", "#b5abcc", "#8a80a8"])
    out["gfx/pearl2.png"] = pearl(["#fff8d8", "#f5c842", "#b27a0c", "#8a5a00"])
    out["gfx/backimage.png"] = tile
    out["gfx/backimage1.png"] = ice
    out["gfx/backcircle.png"] = burst_ring
    out["gfx/star.png"] = sparkle
    out["gfx/ele1.png"] = lightning(True, 0)
    out["gfx/ele2.png"] = lightning(True, 7)
    out["gfx/ele11.png"] = lightning(False, 0)
    out["gfx/ele22.png"] = lightning(False, 7)
    out["gfx/handland.png"] = hand
    out["gfx/ball6.png"] = drop_icon
    out["gfx/shawel.png"] = shovel
    return out
