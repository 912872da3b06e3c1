"""Pictures of the online screens (leaderboard, support forum, account
dialogs, coin store), all under "leaderboard/". They speak the dialogs'
language: gold frames around calm violet bodies, title plates, candy
buttons, and dark wells for typing. The game writes white words with a dark
outline over them, so every surface keeps to that contrast. Pictures shown
stretched as nine slices keep their corners within a third of the
picture."""

from art_menu import lagoon
from icons import icon
from palette import UI
from svgkit import circle, group, path, rect, rounded_star_path, text
from ui_parts import pill

INK = UI["ink"]

# The dialogs' tones (dialogback.png): frame, body and title plate.
FRAME = [(0, "#ffe7a0"), (0.5, "#ffc845"), (1, "#e0920f")]
FRAME_EDGE = "#a8630a"
BODY = [(0, "#5a47c4"), (0.5, "#4333a6"), (1, "#2e2380")]
BODY_EDGE = "#2a1b6e"
PLATE = [(0, "#8c74ff"), (1, "#5a43d6")]
PLATE_EDGE = "#ffe27a"


def sparkles(svg, spots):
    for x, y, r in spots:
        svg.add(path(rounded_star_path(x, y, r, r * 0.35, 4, 0, 0.1), fill="#fff", opacity=0.5))


def framed_card(svg, x, y, w, h, frame_w, radius):
    """A gold frame of frame_w around a violet body."""
    frame = svg.linear(FRAME, 0, 0, 0, 1)
    body = svg.linear(BODY, 0, 0, 0, 1)
    inner = radius - frame_w * 0.6
    svg.add(rect(x, y, w, h, radius, fill=frame, stroke=FRAME_EDGE, stroke_width=3),
            rect(x + frame_w, y + frame_w, w - 2 * frame_w, h - 2 * frame_w, inner, fill=body,
                 stroke=BODY_EDGE, stroke_width=3),
            rect(x + frame_w + 8, y + frame_w + 6, w - 2 * frame_w - 16, 10, 5, fill="#fff",
                 opacity=0.12))


def header_bar(svg):
    """The bar the tabs sit on: the menu header's violet with its gold trim."""
    body = svg.linear([(0, "#5b47c2"), (1, "#30237f")], 0, 0, 0, 1)
    svg.add(rect(0, 0, 800, 124, fill=body),
            rect(0, 0, 800, 10, fill="#fff", opacity=0.14),
            rect(0, 116, 800, 8, fill=UI["trim"]),
            rect(0, 116, 800, 2, fill="#fff3b0"),
            rect(0, 124, 800, 6, fill="#000", opacity=0.3))
    sparkles(svg, ((24, 60, 7), (776, 44, 6)))


def content_board(svg):
    """The content card: a gold frame and violet body; its outer 50 pixels
    on each side lie off screen, so the frame runs along the screen's edges."""
    svg.add(rect(54, 10, 792, 1145, 40, fill="#000", opacity=0.3, filter=svg.blur(4)))
    framed_card(svg, 52, 4, 796, 1147, 16, 40)
    svg.add(rect(84, 96, 732, 1030, 26, fill="#1b1250", opacity=0.22))
    sparkles(svg, ((96, 70, 8), (806, 110, 7), (92, 1120, 7), (800, 1100, 9)))


def heading_bar(svg):
    """The list heading: the dialogs' title plate."""
    plate = svg.linear(PLATE, 0, 0, 0, 1)
    w, h = svg.w, svg.h
    svg.add(rect(2, 2, w - 4, h - 4, 26, fill=plate, stroke=PLATE_EDGE, stroke_width=3),
            rect(16, 6, w - 32, 20, 10, fill="#fff", opacity=0.22))


def stripe(top, bottom, edge, gold=False):
    """A list row: a rounded band in one of two violet shades; the player's
    own row is framed in gold."""
    def draw(svg):
        w, h = svg.w, svg.h
        fill = svg.linear([(0, top), (1, bottom)], 0, 0, 0, 1)
        svg.add(rect(2, 2, w - 4, h - 4, 16, fill=fill, stroke=edge,
                     stroke_width=4 if gold else 2),
                rect(12, 5, w - 24, 10, 5, fill="#fff", opacity=0.12))
    return draw


def medal(tone_light, tone, tone_dark):
    """The disc behind the rank of the first three rows."""
    def draw(svg):
        c = svg.w / 2
        face = svg.radial([(0, tone_light), (0.65, tone), (1, tone_dark)], fx=0.38, fy=0.3)
        svg.add(circle(c, c + 1.5, c - 2, fill="#000", opacity=0.3),
                circle(c, c, c - 3, fill=face, stroke=tone_dark, stroke_width=2.5),
                circle(c, c, c - 8, fill="none", stroke=tone_light, stroke_width=1.5, opacity=0.8))
    return draw


def label_button(base, dark, pressed=False, disabled=False):
    """A button without a word: the game writes its white label over it."""
    def draw(svg):
        svg.add(pill(svg, 2, 2, svg.w - 4, svg.h - 4, base, dark, pressed=pressed,
                     disabled=disabled, radius=(svg.h - 15) / 2.4))
    return draw


def edit_well(radius):
    """A field to type in: a dark well with a lilac rim, for white text."""
    def draw(svg):
        w, h = svg.w, svg.h
        fill = svg.linear([(0, "#150d45"), (1, "#2a1d6e")], 0, 0, 0, 1)
        svg.add(rect(2, 2, w - 4, h - 4, radius, fill=fill, stroke="#b6a8ff", stroke_width=3),
                rect(6, 5, w - 12, 5, 2.5, fill="#000", opacity=0.35))
    return draw


def login_panel(svg):
    """The account panel, also the coin store's whole screen when stretched:
    a slim gold frame (the store writes its title 35 below the top edge)
    around the violet body."""
    framed_card(svg, 2, 2, svg.w - 4, svg.h - 4, 12, 36)
    sparkles(svg, ((40, 200, 7), (svg.w - 42, 240, 6), (44, svg.h - 60, 6),
                   (svg.w - 46, svg.h - 80, 8)))


def emblem(svg):
    """The online emblem: a trophy medal over a ribbon reading ONLINE."""
    medal_face = svg.radial([(0, "#fff3b0"), (0.7, "#ffc93c"), (1, "#d88a0c")], fx=0.4, fy=0.3)
    ribbon = svg.linear([(0, "#8c74ff"), (1, "#4630b8")], 0, 0, 0, 1)
    svg.add(group(
        circle(129, 58, 52, fill=medal_face, stroke="#a8630a", stroke_width=4),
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
    gold, gold_dark = UI["trim"], UI["trim_dark"]
    violet, violet_dark = "#9a86ff", "#4630b8"
    return {
        "gfx/leaderboard/bg.png": lagoon,
        "gfx/leaderboard/bg21.png": lagoon,
        "gfx/leaderboard/header.png": header_bar,
        "gfx/leaderboard/board.png": content_board,
        "gfx/leaderboard/popupheader.png": heading_bar,
        "gfx/leaderboard/liststripe1.png": stripe("#4a3aab", "#3d2f96", "#6f5fd0"),
        "gfx/leaderboard/liststripe2.png": stripe("#6e5be0", "#5a47c8", "#9686f0"),
        "gfx/leaderboard/liststripeown.png": stripe("#8a6cf0", "#6b4fd6", UI["trim"], gold=True),
        "gfx/leaderboard/medal1.png": medal("#fff3b0", "#ffc21c", "#b86e00"),
        "gfx/leaderboard/medal2.png": medal("#ffffff", "#c8d0de", "#7d8699"),
        "gfx/leaderboard/medal3.png": medal("#ffd2a8", "#d9823c", "#8a4412"),
        "gfx/leaderboard/button1.png": label_button(gold, gold_dark),
        "gfx/leaderboard/buttonfocus1.png": label_button(gold, gold_dark, pressed=True),
        "gfx/leaderboard/buttondisabled1.png": label_button(gold, gold_dark, disabled=True),
        "gfx/leaderboard/button3.png": label_button(violet, violet_dark),
        "gfx/leaderboard/button4.png": label_button(gold, gold_dark),
        "gfx/leaderboard/buttonfocus4.png": label_button(gold, gold_dark, pressed=True),
        "gfx/leaderboard/editbox1.png": edit_well(14),
        "gfx/leaderboard/supportedit.png": edit_well(26),
        "gfx/leaderboard/loginbg.png": login_panel,
        "gfx/leaderboard/leaderlogo.png": emblem,
        "gfx/leaderboard/pause.png": dim,
    }
