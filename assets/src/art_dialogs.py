"""Pictures of the dialogs: the dialog background, the buttons with their
words drawn in, the close button, and the settings controls (check boxes
and volume sliders)."""

from art_hud import badge
from icons import icon
from palette import UI
from svgkit import circle, ellipse, path, rect, rounded_star_path
from ui_parts import pill

INK = UI["ink"]


def dialog_back(svg):
    """A 770 x 930 card: gold frame, a title plate where the title is
    written (y 80) and a calm violet body for white text and pictures."""
    w, h = svg.w, svg.h
    frame = svg.linear([(0, "#ffe7a0"), (0.5, "#ffc845"), (1, "#e0920f")], 0, 0, 0, 1)
    body = svg.linear([(0, "#5a47c4"), (0.5, "#4333a6"), (1, "#2e2380")], 0, 0, 0, 1)
    plate = svg.linear([(0, "#8c74ff"), (1, "#5a43d6")], 0, 0, 0, 1)
    svg.add(rect(8, 14, w - 16, h - 18, 50, fill="#000", opacity=0.35, filter=svg.blur(5)),
            rect(6, 6, w - 12, h - 16, 50, fill=frame, stroke="#a8630a", stroke_width=4),
            rect(22, 22, w - 44, h - 48, 38, fill=body, stroke="#2a1b6e", stroke_width=3),
            rect(40, 34, w - 80, 92, 46, fill=plate, stroke="#ffe27a", stroke_width=3),
            rect(60, 40, w - 120, 36, 18, fill="#fff", opacity=0.22),
            rect(44, 150, w - 88, h - 210, 30, fill="#1b1250", opacity=0.28))
    # A sprinkle of stars and bubbles along the edges of the body.
    for x, y, r in ((70, 190, 9), (w - 70, 230, 7), (80, h - 90, 7), (w - 86, h - 110, 10)):
        svg.add(path(rounded_star_path(x, y, r, r * 0.35, 4, 0, 0.1), fill="#fff", opacity=0.55))
    for x, y, r in ((w - 110, 180, 14), (100, h - 140, 11)):
        svg.add(circle(x, y, r, fill="none", stroke="#fff", stroke_width=2.5, opacity=0.3),
                circle(x - r * 0.35, y - r * 0.35, r * 0.2, fill="#fff", opacity=0.4))


def word_button(label, base, dark, size=None):
    def draw(svg):
        svg.add(pill(svg, 3, 3, svg.w - 6, svg.h - 6, base, dark, label, font=size,
                     radius=(svg.h - 17) / 2))
    return draw


def slider_track(svg):
    svg.add(rect(1, 2, 478, 24, 12, fill="#1b1250", stroke="#8e7bff", stroke_width=2),
            rect(6, 5, 468, 7, 3.5, fill="#000", opacity=0.3))


def slider_progress(svg):
    fill = svg.linear([(0, "#ffe45c"), (1, "#ff9a2a")], 0, 0, 0, 1)
    svg.add(rect(1, 2, 478, 24, 12, fill=fill, stroke="#c2700a", stroke_width=2),
            rect(10, 5, 460, 7, 3.5, fill="#fff", opacity=0.5))


def slider_thumb(svg):
    knob = svg.radial([(0, "#ffffff"), (0.7, "#e8ecf8"), (1, "#aab3cc")], fx=0.4, fy=0.3)
    svg.add(circle(28, 30, 24, fill="#000", opacity=0.3, filter=svg.blur(2)),
            circle(28, 28, 24, fill=UI["trim"], stroke="#a8630a", stroke_width=2.5),
            circle(28, 28, 17, fill=knob),
            ellipse(23, 21, 7, 4, fill="#fff", opacity=0.9))


def check_box(state):
    def draw(svg):
        if state == "disabled":
            face = svg.linear([(0, "#e4e7ef"), (1, "#b7bccb")], 0, 0, 0, 1)
            edge = "#7d8396"
        else:
            face = svg.linear([(0, "#ffffff"), (1, "#dfe6fb")], 0, 0, 0, 1)
            edge = INK
        svg.add(rect(4, 7, 56, 56, 14, fill="#000", opacity=0.3, filter=svg.blur(2)),
                rect(4, 4, 56, 56, 14, fill=face, stroke=edge, stroke_width=4),
                rect(10, 8, 44, 14, 7, fill="#fff", opacity=0.6))
        if state == "active":
            svg.add(icon(svg, "check", 34, 30, 58, fill=UI["go"], outline=UI["go_dark"],
                         outline_width=8))
    return draw


def pictures():
    return {
        "gfx/dialogback.png": dialog_back,
        "gfx/play1.png": word_button("Play", UI["go"], UI["go_dark"], 46),
        "gfx/yes.png": word_button("Yes", UI["go"], UI["go_dark"], 46),
        "gfx/no.png": word_button("No", UI["stop"], UI["stop_dark"], 46),
        "gfx/ok.png": word_button("OK", UI["go"], UI["go_dark"], 46),
        "gfx/buy.png": word_button("Buy", UI["buy"], UI["buy_dark"], 42),
        "gfx/closebutton.png": badge(UI["stop"], UI["stop_dark"], "cross", 0.5),
        "gfx/gui/sliderTrack.png": slider_track,
        "gfx/gui/sliderProgress.png": slider_progress,
        "gfx/gui/sliderThumb.png": slider_thumb,
        "gfx/gui/check_box_normal.png": check_box("normal"),
        "gfx/gui/check_box_active.png": check_box("active"),
        "gfx/gui/check_box_normal_disable.png": check_box("disabled"),
    }
