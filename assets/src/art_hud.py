"""Pictures of the puzzle screen around the board: the score board, the
message bar, the progress bar with its star marks, the options button and
its items, and the small badges (plus, tick, cross)."""

from icons import icon
from palette import UI
from svgkit import circle, darken, path, rect
from ui_parts import rating_star, round_button


def scoreboard(svg):
    """Three inset panels (target, moves or time, score) on one banner; the
    game writes the words and numbers over them."""
    body = svg.linear([(0, "#5b47c2"), (1, "#2f2280")], 0, 0, 0, 1)
    svg.add(path("M0,0 L800,0 L800,118 Q800,146 772,146 L28,146 Q0,146 0,118Z", fill=body,
                 filter=svg.shadow(3, 3, 0.35)),
            path("M0,138 Q0,146 28,146 L772,146 Q800,146 800,138", fill="none", stroke=UI["trim"],
                 stroke_width=5),
            rect(0, 0, 800, 10, fill="#ffffff", opacity=0.12))
    well = svg.linear([(0, "#1b1250", 0.85), (1, "#2a1d6e", 0.75)], 0, 0, 0, 1)
    for cx, w in ((170, 230), (450, 230), (680, 190)):
        x = cx - w / 2
        svg.add(rect(x, 24, w, 110, 22, fill=well, stroke="#8e7bff", stroke_width=2.5),
                rect(x + 6, 28, w - 12, 30, 15, fill="#fff", opacity=0.08))


def message_bar(svg):
    """A ribbon across the screen behind the goal and no-moves notices."""
    band = svg.linear([(0, "#2e2280", 0), (0.12, "#2e2280", 0.9), (0.88, "#2e2280", 0.9),
                       (1, "#2e2280", 0)], 0, 0, 1, 0)
    trim = svg.linear([(0, UI["trim"], 0), (0.15, UI["trim"], 1), (0.85, UI["trim"], 1),
                       (1, UI["trim"], 0)], 0, 0, 1, 0)
    shine = svg.linear([(0, "#8f7bff", 0), (0.2, "#8f7bff", 0.35), (0.8, "#8f7bff", 0.35),
                        (1, "#8f7bff", 0)], 0, 0, 1, 0)
    svg.add(rect(0, 12, 800, 166, fill=band),
            rect(0, 14, 800, 50, fill=shine),
            rect(0, 8, 800, 6, fill=trim),
            rect(0, 176, 800, 6, fill=trim))


def progress_tube(svg):
    glass = svg.linear([(0, "#1b1250", 0.9), (0.5, "#3a2c8c", 0.85), (1, "#1b1250", 0.9)],
                       0, 0, 1, 0)
    svg.add(rect(4, 2, 42, 580, 21, fill=glass, stroke="#ffffff", stroke_width=3.5),
            rect(10, 10, 8, 564, 4, fill="#fff", opacity=0.15))


def progress_fill(svg):
    fill = svg.linear([(0, "#ffe45c"), (0.5, "#ff8a2a"), (1, "#f0283c")], 0, 0, 0, 1)
    svg.add(rect(0, 0, 30, 568, 15, fill=fill),
            rect(5, 6, 7, 556, 3.5, fill="#fff", opacity=0.45))


def mark(tone):
    def draw(svg):
        svg.add(circle(34, 34, 30, fill="#2e2280", stroke="#fff", stroke_width=3.5, opacity=0.9),
                rating_star(svg, 34, 34, 23, tone))
    return draw


def round_item(base, dark, icon_name, scale=0.5):
    def draw(svg):
        svg.add(round_button(svg, base, dark, icon_name, icon_scale=scale))
    return draw


def badge(base, dark, icon_name, scale=0.62):
    """A small round badge with a white rim and a white icon."""
    def draw(svg):
        c = svg.w / 2
        body = svg.radial([(0, base), (1, dark)], fx=0.4, fy=0.3)
        svg.add(circle(c, c + 1.5, c - 3, fill="#000", opacity=0.25, filter=svg.blur(1.5)),
                circle(c, c, c - 3, fill="#fff"),
                circle(c, c, c - 7, fill=body),
                icon(svg, icon_name, c, c, svg.w * scale, outline=darken(dark, 0.3),
                     outline_width=6, shadow=False))
    return draw


def pictures():
    return {
        "gfx/scoreboard2.png": scoreboard,
        "gfx/bit1.png": message_bar,
        "gfx/bg2.png": progress_tube,
        "gfx/red.png": progress_fill,
        "gfx/st_red1.png": mark("red"),
        "gfx/st_yellow1.png": mark("yellow"),
        "gfx/st_green1.png": mark("green"),
        "gfx/optionbutton.png": round_item("#9a6bff", "#4b25a8", "gear"),
        "gfx/optionbutton1.png": round_item("#ff6b7a", "#b3172a", "cross", 0.42),
        "gfx/music1.png": round_item("#ff6fb5", "#b01e6e", "note"),
        "gfx/vol1.png": round_item("#45b8ff", "#1456b8", "speaker"),
        "gfx/setting1.png": round_item("#9a6bff", "#4b25a8", "gear"),
        "gfx/homenormal1.png": round_item("#6fdc4f", "#23902a", "house"),
        "gfx/add.png": badge(UI["go"], UI["go_dark"], "plus"),
        "gfx/check.png": badge(UI["go"], UI["go_dark"], "check"),
        "gfx/cross.png": badge(UI["stop"], UI["stop_dark"], "cross", 0.55),
    }
