"""Line-art icons of the buttons, drawn in a 100 x 100 box centred on (50, 50).

`icon()` places one at any centre and size, filled (white by default) with a
dark outline and a soft shadow, the look every button of the game shares.
Icons made of several shapes are lists of path data drawn in order.
"""

import math

from svgkit import group, num, path, text


def _gear():
    teeth, r_out, r_in = 8, 36, 28
    pts = []
    for i in range(teeth):
        a = 2 * math.pi * i / teeth
        for da, r in ((-0.2, r_in), (-0.12, r_out), (0.12, r_out), (0.2, r_in)):
            pts.append((50 + r * math.cos(a + da), 50 + r * math.sin(a + da)))
    d = "M" + " L".join(f"{num(x)},{num(y)}" for x, y in pts) + "Z"
    # The hole, drawn the other way round so that it cuts through.
    d += "M50,38 A12,12 0 1 0 50,62 A12,12 0 1 0 50,38Z"
    return [d]


def _star5(r_out=36, r_in=16):
    pts = []
    for i in range(10):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(-90 + i * 36)
        pts.append((50 + r * math.cos(a), 52 + r * math.sin(a)))
    return ["M" + " L".join(f"{num(x)},{num(y)}" for x, y in pts) + "Z"]


SHAPES = {
    "gear": _gear(),
    "house": ["M50,18 L86,50 L76,50 L76,82 L58,82 L58,62 L42,62 L42,82 L24,82 L24,50 L14,50Z"],
    "note": ["M40,24 L76,16 L76,66 A11,9 0 1 1 68,58 L68,32 L48,37 L48,74 A11,9 0 1 1 40,66Z"],
    "speaker": ["M18,40 L34,40 L54,22 L54,78 L34,60 L18,60Z",
                "M64,36 Q72,50 64,64", "M72,28 Q86,50 72,72"],
    "speaker_off": ["M18,40 L34,40 L54,22 L54,78 L34,60 L18,60Z",
                    "M64,38 L84,62", "M84,38 L64,62"],
    "thumb": ["M22,46 L36,46 L36,84 L22,84Z",
              "M40,48 L52,26 Q56,16 63,21 Q68,26 64,37 L61,46 L78,46 Q87,47 84,56 L79,76 "
              "Q77,84 68,84 L40,84Z"],
    "trophy": ["M30,20 L70,20 L70,40 Q70,62 50,64 Q30,62 30,40Z",
               "M30,26 Q16,26 18,38 Q20,48 32,50", "M70,26 Q84,26 82,38 Q80,48 68,50",
               "M44,64 L56,64 L58,74 L42,74Z", "M32,74 L68,74 L68,84 L32,84Z"],
    "grid": ["M20,20 L46,20 L46,46 L20,46Z", "M54,20 L80,20 L80,46 L54,46Z",
             "M20,54 L46,54 L46,80 L20,80Z", "M54,54 L80,54 L80,80 L54,80Z"],
    "share": ["M36,50 L66,30 M36,50 L66,70",
              "M24,50 A12,12 0 1 0 48,50 A12,12 0 1 0 24,50Z",
              "M56,28 A11,11 0 1 0 78,28 A11,11 0 1 0 56,28Z",
              "M56,72 A11,11 0 1 0 78,72 A11,11 0 1 0 56,72Z"],
    "plus": ["M42,18 L58,18 L58,42 L82,42 L82,58 L58,58 L58,82 L42,82 L42,58 L18,58 L18,42 "
             "L42,42Z"],
    "check": ["M16,52 L28,40 L42,54 L74,20 L86,32 L42,80Z"],
    "cross": ["M26,16 L50,40 L74,16 L84,26 L60,50 L84,74 L74,84 L50,60 L26,84 L16,74 L40,50 "
              "L16,26Z"],
    "lock": ["M32,44 L32,34 A18,18 0 0 1 68,34 L68,44 L60,44 L60,34 A10,10 0 0 0 40,34 L40,44Z",
             "M24,44 L76,44 Q80,44 80,48 L80,80 Q80,84 76,84 L24,84 Q20,84 20,80 L20,48 "
             "Q20,44 24,44Z"],
    "play": ["M34,20 L80,50 L34,80Z"],
    "star": _star5(),
    "up": ["M50,18 L82,56 L62,56 L62,82 L38,82 L38,56 L18,56Z"],
    "question": ["M34,36 Q34,18 51,18 Q68,18 68,34 Q68,45 57,50 Q50,54 50,62",
                 "M43,78 A7,7 0 1 0 57,78 A7,7 0 1 0 43,78Z"],
}

# Parts of an icon drawn as lines rather than filled shapes, with their width.
STROKED = {
    ("speaker", 1): 9, ("speaker", 2): 9, ("speaker_off", 1): 10, ("speaker_off", 2): 10,
    ("trophy", 1): 8, ("trophy", 2): 8, ("share", 0): 9, ("question", 0): 14,
}


def icon(svg, name, cx, cy, size, fill="#fff", outline="#2a1b5e", outline_width=None,
         shadow=True, extra=None):
    """Icon `name` centred at (cx, cy), `size` pixels across its 100-box."""
    k = size / 100
    tr = f"translate({num(cx - 50 * k)},{num(cy - 50 * k)}) scale({num(k)})"
    ow = outline_width if outline_width is not None else 9
    under, over = [], []
    for i, d in enumerate(SHAPES[name]):
        if (name, i) in STROKED:
            line = STROKED[(name, i)]
            under.append(path(d, fill="none", stroke=outline, stroke_width=ow + line,
                              stroke_linecap="round", stroke_linejoin="round"))
            over.append(path(d, fill="none", stroke=fill, stroke_width=line,
                             stroke_linecap="round", stroke_linejoin="round"))
        else:
            under.append(path(d, fill=outline, stroke=outline, stroke_width=ow,
                              stroke_linejoin="round", fill_rule="evenodd"))
            over.append(path(d, fill=fill, fill_rule="evenodd"))
    parts = under + over + (extra or [])
    return group(*parts, transform=tr, filter=svg.shadow(2.5 / k, 1.5 / k, 0.3) if shadow else None)


def glyph(svg, ch, cx, cy, size, fill="#fff", outline="#2a1b5e"):
    """A single bold character used as an icon (the help button's question mark)."""
    return text(cx, cy + size * 0.36, ch, size, fill=fill, stroke=outline,
                stroke_width=size * 0.12, filter=svg.shadow(2.5, 1.5, 0.3))
