"""A small SVG writer for the picture generators.

An `Svg` is one picture: it collects gradient and filter definitions and the
drawing, and renders to text for rsvg-convert. Element helpers return strings
so that drawers can compose groups freely. Everything is deterministic: ids
are numbered per picture and numbers are printed with fixed precision.
"""

import math
import random

FONT = "Liberation Sans"


def num(v):
    """Numbers with at most three decimals, no trailing zeros."""
    if isinstance(v, str):
        return v
    s = f"{v:.3f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        name = k.rstrip("_").replace("_", "-")
        if name == "href":
            name = "xlink:href"
        out.append(f'{name}="{num(v)}"')
    return " ".join(out)


def el(tag, *children, **kw):
    a = attrs(**kw)
    head = f"<{tag} {a}" if a else f"<{tag}"
    if not children:
        return head + "/>"
    return head + ">" + "".join(children) + f"</{tag}>"


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def group(*children, **kw):
    return el("g", *children, **kw)


def path(d, **kw):
    return el("path", d=d, **kw)


def circle(cx, cy, r, **kw):
    return el("circle", cx=cx, cy=cy, r=r, **kw)


def ellipse(cx, cy, rx, ry, **kw):
    return el("ellipse", cx=cx, cy=cy, rx=rx, ry=ry, **kw)


def rect(x, y, w, h, r=0, **kw):
    return el("rect", x=x, y=y, width=w, height=h, rx=r or None, ry=r or None, **kw)


def polygon(points, **kw):
    return el("polygon", points=" ".join(f"{num(x)},{num(y)}" for x, y in points), **kw)


def polyline(points, **kw):
    return el("polyline", points=" ".join(f"{num(x)},{num(y)}" for x, y in points), **kw)


def text(x, y, s, size, fill="#fff", stroke=None, stroke_width=None, anchor="middle",
         weight="bold", family=FONT, spacing=None, **kw):
    """Text whose outline is painted under the fill, so outlines never eat letters."""
    return el("text", esc(s), x=x, y=y, font_family=family, font_weight=weight, font_size=size,
              text_anchor=anchor, fill=fill, stroke=stroke, stroke_width=stroke_width,
              stroke_linejoin="round" if stroke else None,
              paint_order="stroke" if stroke else None, letter_spacing=spacing, **kw)


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def rounded_star_path(cx, cy, r_out, r_in, n=5, rot=-90, round_=0.18):
    """A star with softened tips (quadratic corners), friendlier than sharp points."""
    pts = star_points(cx, cy, r_out, r_in, n, rot)
    d = []
    m = len(pts)
    for i in range(m):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % m]
        a = (p1[0] + (p0[0] - p1[0]) * round_, p1[1] + (p0[1] - p1[1]) * round_)
        b = (p1[0] + (p2[0] - p1[0]) * round_, p1[1] + (p2[1] - p1[1]) * round_)
        d.append(("M" if i == 0 else "L") + f"{num(a[0])},{num(a[1])}")
        d.append(f"Q{num(p1[0])},{num(p1[1])} {num(b[0])},{num(b[1])}")
    return "".join(d) + "Z"


def mix(c1, c2, t):
    """Blend two #rrggbb colours; t = 0 gives c1."""
    a = [int(c1[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(c2[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * t):02x}" for x, y in zip(a, b))


def lighten(c, t):
    return mix(c, "#ffffff", t)


def darken(c, t):
    return mix(c, "#000000", t)


class Svg:
    def __init__(self, w, h, seed=None):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self._next = 0
        # Each picture has its own seeded random source, so that one picture's
        # look never depends on which pictures were drawn before it.
        self.rng = random.Random(seed if seed is not None else f"{w}x{h}")

    def uid(self, kind):
        self._next += 1
        return f"{kind}{self._next}"

    def add(self, *items):
        self.body.extend(items)

    def define(self, item):
        self.defs.append(item)

    # Paint servers -----------------------------------------------------------

    def linear(self, stops, x1=0, y1=0, x2=0, y2=1, user=False, **kw):
        gid = self.uid("lg")
        self.define(el("linearGradient", *self._stops(stops), id=gid, x1=x1, y1=y1, x2=x2, y2=y2,
                       gradientUnits="userSpaceOnUse" if user else None, **kw))
        return f"url(#{gid})"

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, user=False, **kw):
        gid = self.uid("rg")
        self.define(el("radialGradient", *self._stops(stops), id=gid, cx=cx, cy=cy, r=r, fx=fx,
                       fy=fy, gradientUnits="userSpaceOnUse" if user else None, **kw))
        return f"url(#{gid})"

    @staticmethod
    def _stops(stops):
        out = []
        for s in stops:
            off, col = s[0], s[1]
            op = s[2] if len(s) > 2 else None
            out.append(el("stop", offset=off, stop_color=col, stop_opacity=op))
        return out

    # Filters -------------------------------------------------------------------

    def shadow(self, dy=4, blur=3, opacity=0.35, color="#000", dx=0):
        """A soft drop shadow under the element (feDropShadow is not available here)."""
        fid = self.uid("sh")
        self.define(el("filter",
                       el("feGaussianBlur", in_="SourceAlpha", stdDeviation=blur),
                       el("feOffset", dx=dx, dy=dy, result="off"),
                       el("feFlood", flood_color=color, flood_opacity=opacity),
                       el("feComposite", in2="off", operator="in"),
                       el("feMerge", el("feMergeNode"), el("feMergeNode", in_="SourceGraphic")),
                       id=fid, x="-40%", y="-40%", width="180%", height="180%"))
        return f"url(#{fid})"

    def blur(self, amount):
        fid = self.uid("bl")
        self.define(el("filter", el("feGaussianBlur", stdDeviation=amount), id=fid, x="-50%",
                       y="-50%", width="200%", height="200%"))
        return f"url(#{fid})"

    def glow(self, amount, color, opacity=0.9):
        """A coloured halo around the element, the element itself kept sharp."""
        fid = self.uid("gl")
        self.define(el("filter",
                       el("feGaussianBlur", in_="SourceAlpha", stdDeviation=amount, result="b"),
                       el("feFlood", flood_color=color, flood_opacity=opacity),
                       el("feComposite", in2="b", operator="in", result="g"),
                       el("feMerge", el("feMergeNode", in_="g"), el("feMergeNode", in_="g"),
                          el("feMergeNode", in_="SourceGraphic")),
                       id=fid, x="-60%", y="-60%", width="220%", height="220%"))
        return f"url(#{fid})"

    def clip(self, *shapes):
        cid = self.uid("cp")
        self.define(el("clipPath", *shapes, id=cid))
        return f"url(#{cid})"

    def render(self):
        head = (f'<svg xmlns="http://www.w3.org/2000/svg" '
                f'xmlns:xlink="http://www.w3.org/1999/xlink" '
                f'width="{self.w}" height="{self.h}" viewBox="0 0 {self.w} {self.h}">')
        return head + el("defs", *self.defs) + "".join(self.body) + "</svg>\n"
