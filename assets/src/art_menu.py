"""Pictures of the splash, the main menu and level select: the shared
background, the logo, the header with lives and coins, the PLAY button, the
round buttons, the falling soap bubbles, the loading frames and the level
buttons with their stars and locks."""

import art_board
from icons import icon
from palette import COLOURS, UI
from svgkit import circle, ellipse, group, num, path, polygon, rect, rounded_star_path, text
from ui_parts import coin, heart, pill, rating_star, round_button, sky, waves

INK = UI["ink"]


# Backgrounds ---------------------------------------------------------------------

def lagoon(svg):
    """The main background: a bright sky-blue lagoon, light at the top where
    titles are written, deeper towards the bottom, with soft waves. No
    bubble lies behind the menu's total score and rank lines."""
    svg.add(sky(svg, UI["sky_top"], UI["sky_mid"], UI["sky_bottom"], bokeh=26,
                keep_clear=(180, 130, 620, 235)),
            waves(svg, svg.h * 0.78, 14, "#ffffff", 0.10, 0.0),
            waves(svg, svg.h * 0.84, 18, "#1f5fbf", 0.18, 1.3),
            waves(svg, svg.h * 0.91, 12, "#163f99", 0.22, 2.6))


def logo_art(svg, x, y, scale=1.0):
    """The word "Orblix" with each letter in a bubble colour, and a ribbon
    under it; (x, y) is the top-left corner of its 652 x 320 box."""
    letters = "Orblix"
    tones = [COLOURS[3], COLOURS[0], COLOURS[1], COLOURS[2], COLOURS[4], COLOURS[3]]
    size = 186
    spans = []
    for ch, col in zip(letters, tones):
        g = svg.linear([(0, col["light"]), (0.45, col["base"]), (1, col["dark"])],
                       0, 50, 0, 220, user=True)
        spans.append(f'<tspan fill="{g}">{ch}</tspan>')
    base_y = 205
    word = (f'<text x="326" y="{base_y}" font-family="Liberation Sans" font-weight="bold" '
            f'font-size="{size}" text-anchor="middle" letter-spacing="2" ')
    parts = [
        # White outer rim, then the dark outline, then the coloured letters.
        word + f'fill="#fff" stroke="#fff" stroke-width="34" stroke-linejoin="round" '
               f'filter="{svg.shadow(8, 6, 0.35)}">{letters}</text>',
        word + f'fill="{INK}" stroke="{INK}" stroke-width="16" stroke-linejoin="round">'
               f'{letters}</text>',
        word + ">" + "".join(spans) + "</text>",
    ]
    # Gloss across the upper half of the letters.
    gloss = svg.linear([(0, "#fff", 0.55), (1, "#fff", 0)], 0, 0, 0, 1)
    clip = svg.clip(f'<text x="326" y="{base_y}" font-family="Liberation Sans" font-weight="bold" '
                    f'font-size="{size}" text-anchor="middle" letter-spacing="2">{letters}</text>')
    parts.append(group(rect(0, 60, 652, 68, fill=gloss), clip_path=clip))
    # Ribbon.
    rib = svg.linear([(0, "#ffe27a"), (1, "#f0a418")], 0, 0, 0, 1)
    parts.append(group(
        polygon([(150, 240), (120, 262), (150, 286), (140, 262)], fill="#c97d0c"),
        polygon([(502, 240), (532, 262), (502, 286), (512, 262)], fill="#c97d0c"),
        path("M140,236 Q326,216 512,236 L512,286 Q326,266 140,286Z", fill=rib, stroke="#a8630a",
             stroke_width=3),
        text(326, 272, "BUBBLE MATCH", 30, fill="#fff", stroke="#a8630a", stroke_width=6,
             spacing=4),
        filter=svg.shadow(3, 2, 0.3)))
    # A few bubbles around the word.
    for cx, cy, r, col in [(40, 70, 22, COLOURS[1]), (612, 60, 26, COLOURS[2]),
                           (600, 250, 16, COLOURS[0]), (60, 250, 14, COLOURS[4])]:
        parts.append(art_board.bubble(svg, col, cx, cy, r, with_symbol=False))
    tr = f"translate({num(x)},{num(y)}) scale({num(scale)})"
    return group(*parts, transform=tr)


def logo(svg):
    svg.add(logo_art(svg, 0, 0))


def splash(svg):
    lagoon(svg)
    svg.add(logo_art(svg, 74, 300),
            text(400, 830, "Loading...", 36, fill="#fff", stroke=INK, stroke_width=7))
    # Clusters of bubbles in the lower corners.
    for cx, cy, r, c in [(90, 1130, 60, 0), (200, 1190, 44, 1), (40, 1230, 36, 3),
                         (700, 1120, 56, 2), (610, 1200, 40, 4), (760, 1230, 34, 1),
                         (120, 180, 30, 4), (690, 200, 38, 0), (600, 120, 22, 3)]:
        svg.add(art_board.bubble(svg, COLOURS[c], cx, cy, r))


def maker_badge(svg):
    svg.add(rect(2, 4, 276, 56, 28, fill="#ffffff", opacity=0.85, stroke="#ffffff",
                 stroke_width=2, filter=svg.shadow(2, 2, 0.25)),
            text(140, 42, "a Veldo game", 28, fill=INK),
            path(rounded_star_path(26, 32, 12, 5, 5, -90, 0.15), fill=UI["trim"],
                 stroke=UI["trim_dark"], stroke_width=2),
            path(rounded_star_path(254, 32, 12, 5, 5, -90, 0.15), fill=UI["trim"],
                 stroke=UI["trim_dark"], stroke_width=2))


# Header, lives and coins ---------------------------------------------------------------

def top_header(svg):
    """The banner behind lives, the bonus countdown and coins. The game
    places the heart at header x 45, the coin at 380 and two plus buttons
    at 272 and 589, so the two pills sit under those."""
    body = svg.linear([(0, "#5b47c2"), (1, "#30237f")], 0, 0, 0, 1)
    well = svg.linear([(0, "#1b1250", 0.9), (1, "#2a1d6e", 0.8)], 0, 0, 0, 1)
    svg.add(path("M0,0 L754,0 L754,66 Q754,94 726,94 L28,94 Q0,94 0,66Z", fill=body,
                 filter=svg.shadow(3, 3, 0.35)),
            path("M0,86 Q0,94 28,94 L726,94 Q754,94 754,86", fill="none", stroke=UI["trim"],
                 stroke_width=5),
            rect(40, 18, 310, 62, 31, fill=well, stroke="#8e7bff", stroke_width=2.5),
            rect(375, 18, 290, 62, 31, fill=well, stroke="#8e7bff", stroke_width=2.5),
            path(rounded_star_path(708, 46, 20, 9, 5, -90, 0.15), fill=UI["trim"],
                 stroke=UI["trim_dark"], stroke_width=3))


def life(svg):
    svg.add(heart(svg, 2, 2, 56, 50))


def coin_picture(svg):
    svg.add(coin(svg, 30, 28, 26))


def video_coin(svg):
    svg.add(coin(svg, 40, 38, 35, mark=False),
            icon(svg, "play", 42, 38, 42, fill="#fff", outline="#c2410c", outline_width=8))


def play_button(svg):
    svg.add(pill(svg, 4, 4, 536, 132, UI["go"], UI["go_dark"], "PLAY", font=72))
    for x, y, r in ((70, 40, 10), (480, 96, 8)):
        svg.add(path(rounded_star_path(x, y, r, r * 0.3, 4, 0, 0.1), fill="#fff", opacity=0.9))


def menu_button(base, dark, icon_name, pressed, scale=0.52):
    def draw(svg):
        svg.add(round_button(svg, base, dark, icon_name, pressed=pressed, icon_scale=scale))
    return draw


def gift(svg):
    """The referral button: a gift with a gold ribbon and coins spilling out."""
    box = svg.linear([(0, "#ff7a9a"), (1, "#d41e52")], 0, 0, 0, 1)
    lid = svg.linear([(0, "#ff9ab2"), (1, "#e8356a")], 0, 0, 0, 1)
    gold = svg.linear([(0, "#fff08a"), (1, "#f0a418")], 0, 0, 1, 0)
    svg.add(group(
        path("M100,62 C70,20 40,30 50,52 C56,64 80,64 100,62Z", fill=gold, stroke="#a8630a",
             stroke_width=5),
        path("M100,62 C130,20 160,30 150,52 C144,64 120,64 100,62Z", fill=gold, stroke="#a8630a",
             stroke_width=5),
        rect(40, 98, 120, 86, 10, fill=box, stroke="#8a0f35", stroke_width=5),
        rect(28, 64, 144, 40, 10, fill=lid, stroke="#8a0f35", stroke_width=5),
        rect(88, 64, 24, 120, fill=gold, stroke="#a8630a", stroke_width=4),
        rect(36, 70, 128, 8, 4, fill="#fff", opacity=0.35),
        filter=svg.shadow(5, 4, 0.35)))
    svg.add(coin(svg, 32, 150, 20), coin(svg, 170, 132, 18), coin(svg, 160, 172, 16))
    for x, y, r in ((30, 40, 10), (176, 84, 8)):
        svg.add(path(rounded_star_path(x, y, r, r * 0.3, 4, 0, 0.1), fill="#fff"))


def badge_dot(svg):
    svg.add(circle(13, 13, 12, fill="#fff"),
            circle(13, 13, 10, fill=svg.radial([(0, "#ff6b6b"), (1, "#d0102a")], fx=0.4, fy=0.3)))


def soap_bubble(tint):
    def draw(svg):
        body = svg.radial([(0, tint, 0.04), (0.7, tint, 0.16), (0.92, tint, 0.55), (1, tint, 0.1)])
        sheen = svg.linear([(0, "#ff9ad5", 0.35), (0.5, "#fff6a0", 0.2), (1, "#8ff0ff", 0.35)],
                           0, 0, 1, 1)
        svg.add(circle(50, 50, 46, fill=body),
                circle(50, 50, 44, fill="none", stroke=sheen, stroke_width=4),
                ellipse(34, 30, 14, 8, fill="#fff", opacity=0.75, transform="rotate(-35 34 30)"),
                circle(68, 72, 4, fill="#fff", opacity=0.6))
    return draw


def loading_frame(lit):
    """Four bubbles; bubble `lit` is raised and full size, the others rest."""
    def draw(svg):
        for i in range(4):
            cx = 40 + i * 66
            r = 26 if i == lit else 18
            cy = 34 if i == lit else 46
            svg.add(art_board.bubble(svg, COLOURS[i], cx, cy, r,
                                     with_symbol=(i == lit)))
    return draw


# Level select ------------------------------------------------------------------

def level_tile(svg):
    """An open level: a glossy tile with room for the number above and a
    recess for up to three stars below."""
    body = svg.linear([(0, "#7fe3ff"), (0.5, "#33a6f0"), (1, "#1a5fc7")], 0, 0, 0, 1)
    svg.add(rect(9, 14, 168, 168, 40, fill="#000", opacity=0.3, filter=svg.blur(3)),
            rect(9, 14, 168, 164, 40, fill="#123f99"),
            rect(9, 6, 168, 164, 40, fill=body, stroke="#0e3a8a", stroke_width=4),
            rect(24, 12, 138, 56, 28, fill="#fff", opacity=0.3),
            rect(26, 120, 134, 44, 22, fill="#0d2f7a", opacity=0.45))


def locked_tile(svg):
    body = svg.linear([(0, "#c9cfe0"), (0.5, "#9aa3bd"), (1, "#6b7592")], 0, 0, 0, 1)
    svg.add(rect(9, 14, 168, 168, 40, fill="#000", opacity=0.3, filter=svg.blur(3)),
            rect(9, 14, 168, 164, 40, fill="#4e5772"),
            rect(9, 6, 168, 164, 40, fill=body, stroke="#4e5772", stroke_width=4),
            rect(24, 12, 138, 56, 28, fill="#fff", opacity=0.3),
            icon(svg, "lock", 93, 88, 100, fill=UI["trim"], outline="#7a4a06"),
            circle(93, 121, 7, fill="#7a4a06"))


def level_star(tone):
    def draw(svg):
        svg.add(rating_star(svg, 30, 30, 27, tone))
    return draw


def pictures():
    out = {
        "gfx/backlevels.png": lagoon,
        "gfx/loadingbg.png": splash,
        "gfx/logo.png": logo,
        "gfx/veldologo.png": maker_badge,
        "gfx/menutopheader.png": top_header,
        "gfx/heart.png": life,
        "gfx/coin.png": coin_picture,
        "gfx/coin2.png": video_coin,
        "gfx/play.png": play_button,
        "gfx/referralbonus.png": gift,
        "gfx/chatnoti.png": badge_dot,
        "gfx/homenormal.png": menu_button("#6fdc4f", "#23902a", "house", False),
        "gfx/homefocus.png": menu_button("#6fdc4f", "#23902a", "house", True),
        "gfx/unlock.png": level_tile,
        "gfx/lock.png": locked_tile,
        "gfx/st_red.png": level_star("red"),
        "gfx/st_yellow.png": level_star("yellow"),
        "gfx/st_green.png": level_star("green"),
        "gfx/st_blk.png": level_star("grey"),
    }
    buttons = [("setting", "settingpress", "#9a6bff", "#4b25a8", "gear"),
               ("help", "helppress", "#45b8ff", "#1456b8", "question"),
               ("fbnormal", "fbfocus", "#6a7dff", "#2c3aa8", "thumb"),
               ("leaderbordnor", "leaderbordfocus", "#ffc93c", "#c2700a", "trophy"),
               ("moregamenormal", "moregamefocus", "#6fdc4f", "#23902a", "grid"),
               ("sharenormal", "sharefocus", "#ff8a5c", "#c2342e", "share")]
    for normal, pressed, base, dark, name in buttons:
        out[f"gfx/{normal}.png"] = menu_button(base, dark, name, False)
        out[f"gfx/{pressed}.png"] = menu_button(base, dark, name, True)
    for i, tint in enumerate(["#ff7ab8", "#ffd23c", "#5fe08a", "#4fc3ff", "#b98aff"], 1):
        out[f"gfx/png_bubble{i}.png"] = soap_bubble(tint)
    for i in range(4):
        out[f"gfx/loading{i + 1}.png"] = loading_frame(i)
    return out
