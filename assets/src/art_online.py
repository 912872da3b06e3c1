"""Pictures of the online screens (leaderboard, support forum, account
dialogs, coin store), all under "leaderboard/". Their words are drawn by the
game in black on light surfaces and in white on the dark bars, so each
picture keeps to that contrast. Pictures shown stretched as nine slices keep
their corners within a third of the picture."""

from icons import icon
from palette import UI
from svgkit import circle, group, path, rect, rounded_star_path, text
from ui_parts import pill, sky

INK = UI["ink"]


def support_sky(svg):
    svg.add(sky(svg, "#c8fbef", "#63d3c4", "#2a8fa8", bokeh=22))


def night_sky(svg):
    svg.add(sky(svg, "#8a7cff", "#4b3ab8", "#20175e", bokeh=18, rays=False))
    rng = svg.rng
    for _ in range(60):
        x, y, r = rng.uniform(0, svg.w), rng.uniform(0, svg.h), rng.uniform(1.2, 3.2)
        svg.add(circle(x, y, r, fill="#fff", opacity=rng.uniform(0.3, 0.9)))
    for _ in range(10):
        x, y, r = rng.uniform(0, svg.w), rng.uniform(0, svg.h), rng.uniform(6, 12)
        svg.add(path(rounded_star_path(x, y, r, r * 0.3, 4, 0, 0.1), fill="#fff", opacity=0.7))


def header_bar(svg):
    body = svg.linear([(0, "#5b47c2"), (1, "#2c207a")], 0, 0, 0, 1)
    svg.add(rect(0, 0, 800, 124, fill=body),
            rect(0, 0, 800, 12, fill="#fff", opacity=0.12),
            rect(0, 118, 800, 6, fill=UI["trim"]),
            rect(0, 124, 800, 6, fill="#000", opacity=0.25))


def content_board(svg):
    """A light sheet; its outer 50 pixels on each side lie off screen."""
    paper = svg.linear([(0, "#ffffff"), (1, "#e9eefc")], 0, 0, 0, 1)
    svg.add(rect(58, 12, 784, 1136, 36, fill="#000", opacity=0.25, filter=svg.blur(4)),
            rect(58, 8, 784, 1136, 36, fill=paper, stroke=UI["paper_edge"], stroke_width=4),
            rect(70, 20, 760, 1112, 28, fill="none", stroke="#ffffff", stroke_width=3))


def heading_bar(svg):
    body = svg.linear([(0, "#7a62f0"), (1, "#4630b8")], 0, 0, 0, 1)
    svg.add(rect(2, 2, 726, 61, 22, fill=body, stroke=UI["trim"], stroke_width=3),
            rect(14, 6, 702, 20, 10, fill="#fff", opacity=0.2))


def stripe(top, bottom):
    def draw(svg):
        fill = svg.linear([(0, top), (1, bottom)], 0, 0, 0, 1)
        svg.add(rect(2, 2, 726, 61, 16, fill=fill, stroke="#c5cfee", stroke_width=2))
    return draw


def label_button(base, dark, pressed=False, disabled=False):
    """A button without a word: the game writes its black label over it."""
    def draw(svg):
        svg.add(pill(svg, 2, 2, svg.w - 4, svg.h - 4, base, dark, pressed=pressed,
                     disabled=disabled, radius=(svg.h - 15) / 2.4))
    return draw


def edit_field(fill_top, fill_bottom, edge, radius):
    def draw(svg):
        fill = svg.linear([(0, fill_top), (1, fill_bottom)], 0, 0, 0, 1)
        w, h = svg.w, svg.h
        svg.add(rect(2, 2, w - 4, h - 4, radius, fill=fill, stroke=edge, stroke_width=3),
                rect(5, 5, w - 10, 6, 3, fill="#000", opacity=0.1))
    return draw


def login_panel(svg):
    """The account panel: light, with a violet rim and a soft band at the
    top where the emblem sits."""
    paper = svg.linear([(0, "#ffffff"), (1, "#eef2fd")], 0, 0, 0, 1)
    band = svg.linear([(0, "#d9d2ff"), (1, "#d9d2ff", 0)], 0, 0, 0, 1)
    svg.add(rect(6, 10, 562, 706, 44, fill="#000", opacity=0.3, filter=svg.blur(4)),
            rect(6, 6, 562, 706, 44, fill="#5b47c2", stroke="#2a1b6e", stroke_width=3),
            rect(18, 18, 538, 682, 34, fill=paper),
            rect(18, 18, 538, 170, 34, fill=band),
            rect(26, 26, 522, 666, 28, fill="none", stroke=UI["trim"], stroke_width=3))


def emblem(svg):
    """The online emblem: a trophy medal over a ribbon reading ONLINE."""
    medal = svg.radial([(0, "#fff3b0"), (0.7, "#ffc93c"), (1, "#d88a0c")], fx=0.4, fy=0.3)
    ribbon = svg.linear([(0, "#8c74ff"), (1, "#4630b8")], 0, 0, 0, 1)
    svg.add(group(
        circle(129, 58, 52, fill=medal, stroke="#a8630a", stroke_width=4),
        circle(129, 58, 42, fill="none", stroke="#fff3b0", stroke_width=3),
        icon(svg, "trophy", 129, 54, 62, fill="#fff", outline="#a8630a", outline_width=8,
             shadow=False),
        path("M12,88 L246,88 L232,108 L246,128 L12,128 L26,108Z", fill=ribbon, stroke="#2a1b6e",
             stroke_width=3, stroke_linejoin="round"),
        text(129, 119, "ONLINE", 28, fill="#fff", stroke="#2a1b6e", stroke_width=5, spacing=3),
        filter=svg.shadow(3, 2, 0.3)))


def dim(svg):
    shade = svg.radial([(0, "#000", 0.45), (1, "#000", 0.7)], r=0.75)
    svg.add(rect(0, 0, svg.w, svg.h, fill=shade))


def pictures():
    gold, gold_dark = "#ffd45c", "#c98a12"
    return {
        "gfx/leaderboard/bg.png": support_sky,
        "gfx/leaderboard/bg21.png": night_sky,
        "gfx/leaderboard/header.png": header_bar,
        "gfx/leaderboard/board.png": content_board,
        "gfx/leaderboard/popupheader.png": heading_bar,
        "gfx/leaderboard/liststripe1.png": stripe("#ffffff", "#f1f4fd"),
        "gfx/leaderboard/liststripe2.png": stripe("#e3ecff", "#d3e0fb"),
        "gfx/leaderboard/button1.png": label_button(gold, gold_dark),
        "gfx/leaderboard/buttonfocus1.png": label_button(gold, gold_dark, pressed=True),
        "gfx/leaderboard/buttondisabled1.png": label_button(gold, gold_dark, disabled=True),
        "gfx/leaderboard/button3.png": label_button("#d6d0ff", "#8275d6"),
        "gfx/leaderboard/button4.png": label_button(gold, gold_dark),
        "gfx/leaderboard/buttonfocus4.png": label_button(gold, gold_dark, pressed=True),
        "gfx/leaderboard/editbox1.png": edit_field("#ffffff", "#f1f4fd", "#8e9bd0", 14),
        "gfx/leaderboard/supportedit.png": edit_field("#7fa2e0", "#5d82cc", "#ffffff", 26),
        "gfx/leaderboard/loginbg.png": login_panel,
        "gfx/leaderboard/leaderlogo.png": emblem,
        "gfx/leaderboard/pause.png": dim,
    }
