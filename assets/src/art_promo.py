"""Pictures of the cross-promotion: the more-games list (card, close button
and the 30 game icons of assets/games.tsv) and the start-up cross-ad screen
(its main picture, four tiles, bar and close button, under ads1/)."""

import math
import os

import art_board
import art_menu
from art_hud import badge
from icons import icon
from palette import COLOURS, SYMBOLS, UI
from svgkit import circle, ellipse, group, num, path, polygon, rect, rounded_star_path, text
from ui_parts import HEART, coin, pill, rating_star, sky

INK = UI["ink"]
HERE = os.path.dirname(os.path.abspath(__file__))


def read_games():
    games = []
    with open(os.path.join(HERE, "..", "games.tsv"), encoding="utf-8") as f:
        lines = [ln.rstrip("\n") for ln in f if not ln.startswith("#") and ln.strip()]
    for ln in lines[1:]:
        title, package, icon_path, motif, c1, c2 = ln.split("\t")
        games.append({"title": title, "package": package, "icon": icon_path, "motif": motif,
                      "c1": c1, "c2": c2})
    return games


# Motifs: each draws in a 100 x 100 box -----------------------------------------------

def shape(d, fill, outline=INK, width=6, **kw):
    return group(path(d, fill=outline, stroke=outline, stroke_width=width, stroke_linejoin="round",
                      **kw),
                 path(d, fill=fill, **kw))


def m_bubbles(svg):
    return group(art_board.bubble(svg, COLOURS[1], 50, 31, 19),
                 art_board.bubble(svg, COLOURS[0], 31, 63, 19),
                 art_board.bubble(svg, COLOURS[3], 69, 63, 19))


def m_gem(svg):
    g = svg.linear([(0, "#ffd0ff"), (1, "#c040ff")], 0, 0, 0, 1)
    return group(shape("M26,40 L40,22 L60,22 L74,40 L50,82Z", g),
                 path("M26,40 L74,40 M40,22 L46,40 L50,82 M60,22 L54,40 L50,82", fill="none",
                      stroke="#fff", stroke_width=2.5, opacity=0.8))


def m_star(svg):
    return rating_star(svg, 50, 52, 36, "yellow")


def m_moon(svg):
    tr = "translate(-30,-30) scale(1.6)"
    return group(group(path(SYMBOLS["moon"], fill="#ffe27a", stroke=INK, stroke_width=4),
                       transform=tr),
                 path(rounded_star_path(74, 26, 8, 3, 4, 0, 0.1), fill="#fff"),
                 path(rounded_star_path(28, 74, 6, 2, 4, 0, 0.1), fill="#fff"))


def m_flower(svg):
    petals = [circle(50 + 20 * math.cos(math.radians(a)), 50 + 20 * math.sin(math.radians(a)), 15,
                     fill="#ff8ac2", stroke=INK, stroke_width=4) for a in range(-90, 270, 72)]
    return group(*petals, circle(50, 50, 13, fill="#ffd23c", stroke=INK, stroke_width=4))


def m_fish(svg):
    body = svg.linear([(0, "#ffcf5c"), (1, "#ff7a1a")], 0, 0, 0, 1)
    return group(shape("M70,50 L90,34 L88,66Z", "#ff9a3a"),
                 shape("M16,50 Q40,20 72,50 Q40,80 16,50Z", body),
                 circle(30, 46, 5, fill=INK), circle(31, 45, 1.8, fill="#fff"),
                 path("M48,36 Q54,50 48,64", fill="none", stroke="#c2410c", stroke_width=3))


def m_rocket(svg):
    return group(shape("M40,70 L50,92 L60,70Z", "#ffb020"),
                 shape("M36,62 L24,78 L38,74Z", "#ff5a5f"),
                 shape("M64,62 L76,78 L62,74Z", "#ff5a5f"),
                 shape("M50,10 Q70,30 64,70 L36,70 Q30,30 50,10Z", "#f4f6ff"),
                 circle(50, 40, 8, fill="#4fc3ff", stroke=INK, stroke_width=4))


def m_cards(svg):
    tr_a, tr_b = "rotate(-14 50 50)", "rotate(12 50 50)"
    return group(
        group(rect(24, 20, 40, 58, 8, fill="#fff", stroke=INK, stroke_width=4),
              path(SYMBOLS["diamond"], fill="#e8344e", transform="translate(24,27) scale(0.4)"),
              transform=tr_a),
        group(rect(38, 24, 40, 58, 8, fill="#fff", stroke=INK, stroke_width=4),
              path(SYMBOLS["heart"], fill="#e8344e", transform="translate(38,31) scale(0.4)"),
              transform=tr_b))


def m_dice(svg):
    pips = [(36, 36), (64, 36), (50, 50), (36, 64), (64, 64)]
    return group(rect(22, 22, 56, 56, 12, fill="#fff", stroke=INK, stroke_width=5),
                 *[circle(x, y, 6, fill="#e8344e") for x, y in pips])


def m_paw(svg):
    fill = "#6b3f1f"
    return group(ellipse(50, 64, 18, 15, fill=fill),
                 *[ellipse(x, y, 8, 10, fill=fill)
                   for x, y in ((28, 44), (42, 30), (58, 30), (72, 44))])


def m_snowflake(svg):
    arms = []
    for k in range(6):
        a = math.radians(k * 60)
        x, y = 50 + 34 * math.cos(a), 50 + 34 * math.sin(a)
        arms.append(f"M50,50 L{num(x)},{num(y)}")
        for t in (0.55,):
            bx, by = 50 + 34 * t * math.cos(a), 50 + 34 * t * math.sin(a)
            for s in (-1, 1):
                b = a + s * math.radians(40)
                ex, ey = bx + 12 * math.cos(b), by + 12 * math.sin(b)
                arms.append(f"M{num(bx)},{num(by)} L{num(ex)},{num(ey)}")
    d = " ".join(arms)
    return group(path(d, fill="none", stroke=INK, stroke_width=11, stroke_linecap="round"),
                 path(d, fill="none", stroke="#fff", stroke_width=5, stroke_linecap="round"))


def m_sun(svg):
    def at(r, degrees):
        return (50 + r * math.cos(math.radians(degrees)), 50 + r * math.sin(math.radians(degrees)))

    rays = [polygon([at(40, a), at(24, a - 12), at(24, a + 12)], fill="#ffb020", stroke=INK,
                    stroke_width=3, stroke_linejoin="round")
            for a in range(0, 360, 30)]
    face = svg.radial([(0, "#fff3a0"), (1, "#ffc21c")], fx=0.4, fy=0.35)
    return group(*rays, circle(50, 50, 24, fill=face, stroke=INK, stroke_width=4),
                 path("M40,54 Q50,64 60,54", fill="none", stroke=INK, stroke_width=3.5,
                      stroke_linecap="round"),
                 circle(42, 45, 3, fill=INK), circle(58, 45, 3, fill=INK))


def m_coin(svg):
    return coin(svg, 50, 50, 34)


def m_shape(name, fill, size=80, outline=INK):
    def draw(svg):
        return icon(svg, name, 50, 50, size, fill=fill, outline=outline, shadow=False)
    return draw


def m_heart(svg):
    return group(shape(HEART, "#ff4a6e"), ellipse(34, 36, 9, 6, fill="#fff", opacity=0.7,
                                                   transform="rotate(-35 34 36)"),
                 transform="translate(5,8) scale(0.9)")


def m_crown(svg):
    return group(shape("M18,72 L14,32 L34,48 L50,22 L66,48 L86,32 L82,72Z", "#ffd23c"),
                 rect(18, 70, 64, 12, 4, fill="#ffb020", stroke=INK, stroke_width=4),
                 circle(50, 56, 6, fill="#e8344e"), circle(32, 60, 4.5, fill="#2f8ef2"),
                 circle(68, 60, 4.5, fill="#3fc95b"))


def m_bolt(svg):
    return shape("M58,10 L24,56 L46,56 L38,90 L76,40 L54,40Z", "#ffe14a")


def m_gift(svg):
    return group(shape("M50,34 C36,12 22,22 30,32 C34,36 44,36 50,34Z", "#ffd23c", width=5),
                 shape("M50,34 C64,12 78,22 70,32 C66,36 56,36 50,34Z", "#ffd23c", width=5),
                 rect(24, 46, 52, 38, 5, fill="#ff5a7a", stroke=INK, stroke_width=4),
                 rect(18, 34, 64, 16, 5, fill="#ff7a9a", stroke=INK, stroke_width=4),
                 rect(45, 34, 10, 50, fill="#ffd23c", stroke=INK, stroke_width=3))


def m_key(svg):
    return group(shape("M44,46 L84,46 L84,56 L78,56 L78,66 L70,66 L70,56 L44,56Z", "#ffd23c"),
                 circle(32, 51, 17, fill="#ffd23c", stroke=INK, stroke_width=5),
                 circle(32, 51, 7, fill=INK))


def m_apple(svg):
    body = svg.radial([(0, "#ff8a8a"), (1, "#d0102a")], fx=0.35, fy=0.3)
    return group(shape("M50,30 C30,18 14,36 20,58 C26,80 40,88 50,82 C60,88 74,80 80,58 "
                       "C86,36 70,18 50,30Z", body),
                 path("M50,30 Q50,18 56,12", fill="none", stroke=INK, stroke_width=4,
                      stroke_linecap="round"),
                 shape("M54,22 Q66,8 76,16 Q66,28 54,22Z", "#5fd040", width=3),
                 ellipse(34, 42, 6, 9, fill="#fff", opacity=0.6, transform="rotate(20 34 42)"))


def m_ghost(svg):
    return group(shape("M24,86 L24,46 Q24,16 50,16 Q76,16 76,46 L76,86 L67,78 L58,86 L50,78 "
                       "L42,86 L33,78Z", "#fff"),
                 ellipse(41, 46, 5, 8, fill=INK), ellipse(59, 46, 5, 8, fill=INK),
                 ellipse(50, 62, 6, 5, fill=INK))


def m_balloon(svg):
    body = svg.radial([(0, "#ff9ad5"), (1, "#e0207a")], fx=0.35, fy=0.3)
    return group(path("M50,72 Q44,82 52,90 Q58,96 50,100", fill="none", stroke=INK, stroke_width=3),
                 shape("M46,74 L54,74 L50,68Z", "#e0207a", width=3),
                 shape("M50,70 C22,66 20,14 50,12 C80,14 78,66 50,70Z", body),
                 ellipse(40, 30, 7, 11, fill="#fff", opacity=0.6, transform="rotate(25 40 30)"))


def m_anchor(svg):
    d = ("M50,30 L50,82 M30,42 L70,42 M20,62 Q24,84 50,84 Q76,84 80,62 M14,66 L20,58 L28,66 "
         "M72,66 L80,58 L86,66")
    return group(path(d, fill="none", stroke=INK, stroke_width=14, stroke_linecap="round",
                      stroke_linejoin="round"),
                 path(d, fill="none", stroke="#fff", stroke_width=7, stroke_linecap="round",
                      stroke_linejoin="round"),
                 circle(50, 22, 9, fill="none", stroke=INK, stroke_width=11),
                 circle(50, 22, 9, fill="none", stroke="#fff", stroke_width=5))


def m_leaf(svg):
    return group(path(SYMBOLS["leaf"], fill="#ff8a1a", stroke=INK, stroke_width=3,
                      transform="translate(-36,-36) scale(1.72)"),
                 path("M28,74 Q50,50 72,28", fill="none", stroke="#b34a00", stroke_width=4,
                      stroke_linecap="round"))


def m_letters(svg):
    parts = []
    for i, (ch, col) in enumerate((("A", "#ffd23c"), ("B", "#4fc3ff"), ("C", "#ff8ac2"))):
        x = 12 + i * 27
        y = 34 + (i % 2) * -10
        parts.append(rect(x, y, 26, 30, 5, fill=col, stroke=INK, stroke_width=3.5,
                          transform=f"rotate({(-8, 4, 10)[i]} {x + 13} {y + 15})"))
        parts.append(text(x + 13, y + 24, ch, 22, fill=INK,
                          transform=f"rotate({(-8, 4, 10)[i]} {x + 13} {y + 15})"))
    return group(*parts, transform="translate(0,8)")


def m_castle(svg):
    d = ("M16,86 L16,36 L24,36 L24,44 L32,44 L32,36 L40,36 L40,50 L60,50 L60,36 L68,36 L68,44 "
         "L76,44 L76,36 L84,36 L84,86Z")
    return group(shape(d, "#f0f2fa"),
                 shape("M42,86 L42,68 Q50,58 58,68 L58,86Z", "#8a5a2a", width=4),
                 shape("M50,14 L50,30", "none", width=3),
                 shape("M50,14 L64,19 L50,24Z", "#ff5a5f", width=3))


def m_cat(svg):
    return group(shape("M22,40 L26,14 L44,30Z", "#ffb35c"),
                 shape("M78,40 L74,14 L56,30Z", "#ffb35c"),
                 shape("M50,84 C22,84 16,64 18,50 C20,32 34,26 50,26 C66,26 80,32 82,50 "
                       "C84,64 78,84 50,84Z", "#ffb35c"),
                 ellipse(38, 54, 5, 7, fill=INK), ellipse(62, 54, 5, 7, fill=INK),
                 path("M46,64 L54,64 L50,69Z", fill="#ff6f91"),
                 path("M50,69 Q44,76 38,72 M50,69 Q56,76 62,72 M14,60 L32,62 M14,68 L32,66 "
                      "M86,60 L68,62 M86,68 L68,66", fill="none", stroke=INK, stroke_width=2.5,
                      stroke_linecap="round"))


def m_drop(svg):
    body = svg.linear([(0, "#9ff0ff"), (0.5, "#34b4ff"), (1, "#1553c9")], 0, 0, 0.6, 1)
    return group(shape("M50,12 C60,30 80,48 80,62 A30,30 0 0 1 20,62 C20,48 40,30 50,12Z", body),
                 path("M36,56 Q34,70 44,78", fill="none", stroke="#fff", stroke_width=5,
                      stroke_linecap="round", opacity=0.85))


MOTIFS = {
    "bubbles": m_bubbles, "gem": m_gem, "star": m_star, "moon": m_moon, "flower": m_flower,
    "fish": m_fish, "rocket": m_rocket, "cards": m_cards, "dice": m_dice, "paw": m_paw,
    "snowflake": m_snowflake, "sun": m_sun, "coin": m_coin, "note": m_shape("note", "#fff"),
    "heart": m_heart, "crown": m_crown, "bolt": m_bolt, "gift": m_gift, "key": m_key,
    "apple": m_apple, "ghost": m_ghost, "balloon": m_balloon, "anchor": m_anchor, "leaf": m_leaf,
    "gear": m_shape("gear", "#e8ecf4"), "trophy": m_shape("trophy", "#ffd23c"),
    "letters": m_letters, "castle": m_castle, "cat": m_cat, "drop": m_drop,
}


# The games list ----------------------------------------------------------------------

def app_icon(svg, game, x, y, size):
    """A rounded-square game icon at (x, y), `size` across."""
    k = size / 100
    bg = svg.linear([(0, game["c1"]), (1, game["c2"])], 0, 0, 0.4, 1)
    shine = svg.linear([(0, "#fff", 0.45), (1, "#fff", 0)], 0, 0, 0, 1)
    return group(rect(2, 2, 96, 96, 22, fill=bg),
                 rect(6, 5, 88, 40, 18, fill=shine),
                 MOTIFS[game["motif"]](svg),
                 rect(2, 2, 96, 96, 22, fill="none", stroke="#fff", stroke_width=3, opacity=0.9),
                 transform=f"translate({num(x)},{num(y)}) scale({num(k)})")


def game_icon(game):
    def draw(svg):
        svg.add(app_icon(svg, game, 0, 0, svg.w))
    return draw


def game_card(svg):
    """The card behind an icon (shown 1.6 times bigger, over the top part)
    and its title (written by the game at y 175)."""
    paper = svg.linear([(0, "#ffffff"), (1, "#edf1fc")], 0, 0, 0, 1)
    well = svg.linear([(0, "#d9ecff"), (1, "#bcd8fb")], 0, 0, 0, 1)
    svg.add(rect(5, 8, 148, 188, 24, fill="#000", opacity=0.25, filter=svg.blur(3)),
            rect(5, 4, 148, 188, 24, fill=paper, stroke=UI["paper_edge"], stroke_width=3),
            rect(14, 10, 130, 134, 18, fill=well))


# Cross-ad screen -------------------------------------------------------------------

def cross_main(svg):
    """The large picture of the cross-ad screen; tapping it starts this game."""
    svg.add(sky(svg, UI["sky_top"], UI["sky_mid"], UI["sky_bottom"], bokeh=18))
    svg.add(art_menu.logo_art(svg, 74, 40))
    for cx, cy, r, c in [(120, 420, 62, 0), (250, 460, 48, 1), (560, 430, 58, 2),
                         (680, 470, 44, 3), (400, 420, 40, 4), (60, 560, 34, 3), (740, 580, 32, 0)]:
        svg.add(art_board.bubble(svg, COLOURS[c], cx, cy, r))
    svg.add(pill(svg, 220, 520, 360, 96, UI["go"], UI["go_dark"], "TAP TO PLAY", font=42))


def cross_tile(game, tagline):
    """An ad tile, designed upright at 400 x 300 and stored turned a quarter
    to the left, because the screen shows it turned a quarter to the right."""
    def draw(svg):
        bg = svg.linear([(0, game["c1"]), (1, game["c2"])], 0, 0, 1, 1)
        card = group(
            rect(12, 12, 376, 276, 30, fill="#000", opacity=0.3, filter=svg.blur(4)),
            rect(10, 8, 380, 276, 30, fill=bg, stroke="#fff", stroke_width=5),
            rect(24, 16, 352, 90, 26, fill="#fff", opacity=0.18),
            app_icon(svg, game, 28, 56, 150),
            text(282, 98, game["title"].split(" ")[0], 40, fill="#fff", stroke=INK,
                 stroke_width=7),
            text(282, 142, " ".join(game["title"].split(" ")[1:]) or " ", 34, fill="#fff",
                 stroke=INK, stroke_width=6),
            text(282, 180, tagline, 20, fill="#fff", stroke=INK, stroke_width=4),
            pill(svg, 206, 198, 152, 66, UI["go"], UI["go_dark"], "FREE", font=30))
        svg.add(group(card, transform="matrix(0,-1,1,0,0,400)"))
    return draw


def ad_bar(svg):
    body = svg.linear([(0, "#6b55d6"), (1, "#3a2a9c")], 0, 0, 0, 1)
    svg.add(rect(0, 0, 800, 40, fill=body),
            rect(0, 0, 800, 3, fill=UI["trim"]),
            rect(0, 37, 800, 3, fill=UI["trim"]),
            rect(0, 5, 800, 12, fill="#fff", opacity=0.15))


def pictures():
    out = {
        "gfx/games/gamebase.png": game_card,
        "gfx/games/leadclose.png": badge(UI["stop"], UI["stop_dark"], "cross", 0.5),
        "ads1/crossadmain1.png": cross_main,
        "ads1/adbar1.png": ad_bar,
        "ads1/adclose1.png": badge("#6b6f86", "#2f3246", "cross", 0.5),
    }
    games = read_games()
    for g in games:
        out["gfx/" + g["icon"]] = game_icon(g)
    by_title = {g["title"]: g for g in games}
    tiles = [("Gemfall Glade", "Sparkling gems"), ("Rocket Relay", "Race the stars"),
             ("Puzzle Paws", "Pet puzzles"), ("Tidepool Friends", "Dive and match")]
    for i, (title, tagline) in enumerate(tiles, 1):
        out[f"ads1/crossad{i}.png"] = cross_tile(by_title[title], tagline)
    return out
