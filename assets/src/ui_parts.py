"""Shared pieces of the interface pictures: glossy buttons, panels, coins,
hearts, rating stars and the gentle backgrounds, so that every screen uses
the same shapes and the one palette."""

import math

from icons import icon
from palette import UI
from svgkit import (circle, darken, ellipse, group, lighten, mix, num, path, rect,
                    rounded_star_path, text)


def pill(svg, x, y, w, h, base, dark, label=None, font=None, pressed=False, radius=None,
         disabled=False):
    """A candy button: rounded body with a darker lip below, a glossy top
    half and, optionally, its word drawn in white with a dark outline."""
    r = radius if radius is not None else h / 2
    if disabled:
        base, dark = "#b7bccb", "#7d8396"
    if pressed:
        base, dark = darken(base, 0.12), darken(dark, 0.1)
    lip = 7 if not pressed else 3
    top = y + (4 if pressed else 0)
    body_h = h - 7 - 4
    body = svg.linear([(0, lighten(base, 0.25)), (0.55, base), (1, mix(base, dark, 0.35))],
                      0, 0, 0, 1)
    shine = svg.linear([(0, "#fff", 0.75), (1, "#fff", 0.08)], 0, 0, 0, 1)
    parts = [
        rect(x + 2, y + 8, w - 4, h - 8, r, fill="#000", opacity=0.25, filter=svg.blur(2.5)),
        rect(x, top + lip, w, body_h, r, fill=dark),
        rect(x, top, w, body_h, r, fill=body, stroke=darken(dark, 0.15), stroke_width=2.5),
        rect(x + r * 0.35 + 4, top + 4, w - 2 * (r * 0.35 + 4), body_h * 0.42,
             min(r, body_h * 0.21), fill=shine),
    ]
    if label:
        size = font or body_h * 0.55
        parts.append(text(x + w / 2, top + body_h / 2 + size * 0.36, label, size, fill="#fff",
                          stroke=darken(dark, 0.35), stroke_width=size * 0.16))
    return group(*parts)


def round_button(svg, base, dark, icon_name, pressed=False, size=None, icon_scale=0.52):
    """The round menu buttons: a ring of white around a glossy coloured disc,
    with the icon in the middle. The disc leaves a margin in the picture so
    that neighbours shown at 0.75 scale do not touch."""
    s = size or svg.w
    c = s / 2
    r = s * 0.44
    dy = s * 0.02 if pressed else 0
    if pressed:
        base, dark = darken(base, 0.15), darken(dark, 0.1)
    body = svg.radial([(0, lighten(base, 0.35)), (0.6, base), (1, dark)], cx=0.5, cy=0.4, r=0.6,
                      fx=0.45, fy=0.25)
    shine = svg.linear([(0, "#fff", 0.7), (1, "#fff", 0)], 0, 0, 0, 1)
    return group(
        circle(c, c + s * 0.035, r, fill="#000", opacity=0.3 if not pressed else 0.2,
               filter=svg.blur(s * 0.02)),
        circle(c, c + dy, r, fill="#fff"),
        circle(c, c + dy, r, fill="none", stroke=darken(dark, 0.25), stroke_width=s * 0.018),
        circle(c, c + dy, r * 0.86, fill=body),
        ellipse(c, c + dy - r * 0.45, r * 0.6, r * 0.3, fill=shine),
        icon(svg, icon_name, c, c + dy + s * 0.01, s * icon_scale, outline=darken(dark, 0.35)))


def panel(svg, x, y, w, h, r, top, bottom, edge, edge_width=4, inner=None):
    fill = svg.linear([(0, top), (1, bottom)], 0, 0, 0, 1)
    parts = [rect(x, y, w, h, r, fill=fill, stroke=edge, stroke_width=edge_width)]
    if inner:
        parts.append(rect(x + edge_width + 2, y + edge_width + 2, w - 2 * edge_width - 4,
                          h - 2 * edge_width - 4, max(1, r - edge_width - 2), fill="none",
                          stroke=inner, stroke_width=2, opacity=0.7))
    return group(*parts)


def coin(svg, cx, cy, r, mark=True):
    face = svg.radial([(0, "#fff6b0"), (0.6, "#ffcc33"), (1, "#e0900a")], fx=0.38, fy=0.3)
    parts = [
        circle(cx, cy + r * 0.08, r, fill="#a85a00"),
        circle(cx, cy, r, fill=face, stroke="#a85a00", stroke_width=r * 0.09),
        circle(cx, cy, r * 0.72, fill="none", stroke="#e89a12", stroke_width=r * 0.09),
    ]
    if mark:
        parts.append(path(rounded_star_path(cx, cy + r * 0.04, r * 0.46, r * 0.2, 5, -90, 0.15),
                          fill="#fff3b0", stroke="#c77800", stroke_width=r * 0.06))
    parts.append(ellipse(cx - r * 0.3, cy - r * 0.45, r * 0.32, r * 0.16, fill="#fff", opacity=0.7,
                         transform=f"rotate(-30 {num(cx - r * 0.3)} {num(cy - r * 0.45)})"))
    return group(*parts)


HEART = "M50,88 C18,68 8,48 16,32 C24,16 44,16 50,32 C56,16 76,16 84,32 C92,48 82,68 50,88Z"


def heart(svg, x, y, w, h):
    """The life heart filling the box (x, y, w, h)."""
    k_x, k_y = w / 100, h / 100
    fill = svg.radial([(0, "#ffa0b0"), (0.55, "#ff3658"), (1, "#b3072e")], fx=0.35, fy=0.3)
    tr = (f"translate({num(x - 2 * k_x)},{num(y - 14 * k_y)}) "
          f"scale({num(k_x * 1.04)},{num(k_y * 1.2)})")
    return group(
        path(HEART, fill=fill, stroke="#8a0020", stroke_width=4, stroke_linejoin="round"),
        ellipse(33, 34, 11, 7, fill="#fff", opacity=0.75, transform="rotate(-35 33 34)"),
        transform=tr)


STAR_TONES = {
    "red": ("#ffb0a0", "#ff4a3a", "#b3140c"),
    "yellow": ("#fff7b0", "#ffc21c", "#c27000"),
    "green": ("#c8ffa8", "#44cc44", "#137a2a"),
    "grey": ("#d8dce6", "#9aa1b4", "#5c6378"),
}


def rating_star(svg, cx, cy, r, tone):
    light, base, dark = STAR_TONES[tone]
    fill = svg.radial([(0, light), (0.6, base), (1, dark)], fx=0.4, fy=0.3)
    d = rounded_star_path(cx, cy + r * 0.05, r, r * 0.48, 5, -90, 0.14)
    return group(
        path(d, fill=fill, stroke=darken(dark, 0.3), stroke_width=r * 0.09, stroke_linejoin="round",
             filter=svg.shadow(r * 0.05, r * 0.05, 0.3)),
        path(rounded_star_path(cx - r * 0.12, cy - r * 0.12, r * 0.42, r * 0.2, 5, -90, 0.2),
             fill="#fff", opacity=0.35 if tone != "grey" else 0.2))


def sky(svg, top, mid, bottom, bokeh=24, seed_tint="#ffffff", rays=True, keep_clear=None):
    """A soft vertical gradient with light rays from the top and out-of-focus
    bubbles drifting in it: calm enough for text and bubbles on top.
    keep_clear (x0, y0, x1, y1) leaves out the bubbles that would touch that
    box, where the game writes words straight onto the background."""
    w, h = svg.w, svg.h
    parts = [rect(0, 0, w, h, fill=svg.linear([(0, top), (0.45, mid), (1, bottom)], 0, 0, 0, 1))]
    if rays:
        ray = svg.linear([(0, "#fff", 0.28), (1, "#fff", 0)], 0, 0, 0, 1)
        for i in range(5):
            x0 = w * (0.1 + 0.2 * i)
            parts.append(path(f"M{num(x0 - w * 0.04)},0 L{num(x0 + w * 0.05)},0 "
                              f"L{num(x0 + w * 0.22)},{num(h * 0.75)} "
                              f"L{num(x0 - w * 0.02)},{num(h * 0.75)}Z",
                              fill=ray, opacity=0.5 if i % 2 else 0.35))
    rng = svg.rng
    for _ in range(bokeh):
        r = rng.uniform(w * 0.02, w * 0.11)
        x, y = rng.uniform(0, w), rng.uniform(0, h)
        ring = svg.radial([(0, seed_tint, 0.04), (0.8, seed_tint, 0.12), (0.95, seed_tint, 0.35),
                           (1, seed_tint, 0)])
        if keep_clear:
            x0, y0, x1, y1 = keep_clear
            if x0 - r < x < x1 + r and y0 - r < y < y1 + r:
                continue
        parts.append(circle(x, y, r, fill=ring))
        parts.append(circle(x - r * 0.4, y - r * 0.4, r * 0.14, fill="#fff", opacity=0.35))
    return group(*parts)


def waves(svg, y, amp, colour, opacity, phase=0.0, period=None):
    """A band of gentle waves from height y to the bottom of the picture."""
    w, h = svg.w, svg.h
    period = period or w / 2
    pts = []
    steps = 40
    for i in range(steps + 1):
        x = w * i / steps
        pts.append(f"{num(x)},{num(y + amp * math.sin(2 * math.pi * x / period + phase))}")
    return path("M0," + num(h) + " L" + " L".join(pts) + f" L{num(w)},{num(h)}Z", fill=colour,
                opacity=opacity)


def ink():
    return UI["ink"]
