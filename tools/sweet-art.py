#!/usr/bin/env python3
"""Writes each sweet's own pictures under assets/sweets/<sweet>/: the six candies the child
can pick (one outline per sweet, six flavours), and the sauces and sprinkles drawn for that
outline, so nothing a child puts on the sweet hangs beside it.

Also the jelly by the fridge (plain and frosted), the lollipop by the fridge and in its tray,
drawn from the same candy, and each sweet's kitchen: the shared backgrounds, bowl and jug in
the sweet's colours.

Usage: tools/sweet-art.py [assets dir]   (default: the assets folder beside tools/)

The outline is written once per sweet and sampled here as a polygon; a sauce is that outline,
drawn a little inside it, cut off below by a dripping edge; sprinkles are the category's own
pieces (read from assets/decoration/sprinkles*.svg, which the item panel shows) moved onto
points inside the outline. Fixed seeds: every run writes the same files.
"""
import math
import os
import random
import re
import sys

PLUM = "#3b1f3f"
OUT = 'stroke="#3b1f3f" stroke-width="8" stroke-linejoin="round" stroke-linecap="round"'

# Where each topping's canvas sits on the candy's, in SVG units (the scenes place the
# toppings this far from the candy): candy point = topping point + offset.
SAUCE_AT = (6, -13)
SPRINKLES_AT = (6, 32)


def shade(hex_colour, towards, amount):
    a = [int(hex_colour[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(towards[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join("%02x" % round(x + (y - x) * amount) for x, y in zip(a, b))


def dark(c):
    return shade(c, PLUM, 0.25)


def light(c):
    return shade(c, "#ffffff", 0.4)


def cubic(p0, p1, p2, p3, n=24):
    pts = []
    for i in range(1, n + 1):
        t = i / n
        u = 1 - t
        pts.append((u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
                    u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]))
    return pts


def path_polygon(d):
    """Samples a path of M, L, C and Z (absolute) as a polygon."""
    nums = [float(x) for x in re.findall(r"-?\d+(?:\.\d+)?", d)]
    cmds = re.findall(r"[MLCZ]", d)
    pts, i = [], 0
    for c in cmds:
        if c == "M" or c == "L":
            pts.append((nums[i], nums[i + 1]))
            i += 2
        elif c == "C":
            p = [pts[-1]] + [(nums[i + k], nums[i + k + 1]) for k in (0, 2, 4)]
            pts += cubic(*p)
            i += 6
    return pts


def rounded_rect_polygon(x, y, w, h, r):
    pts = []
    for cx, cy, a0 in ((x + w - r, y + r, -90), (x + w - r, y + h - r, 0), (x + r, y + h - r, 90), (x + r, y + r, 180)):
        for k in range(13):
            a = math.radians(a0 + k * 7.5)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def circle_polygon(cx, cy, r, n=96):
    return [(cx + r * math.cos(2 * math.pi * k / n), cy + r * math.sin(2 * math.pi * k / n)) for k in range(n)]


def shrink(poly, by):
    """The polygon moved inwards about its middle by roughly `by` units everywhere."""
    xs, ys = [p[0] for p in poly], [p[1] for p in poly]
    cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    sx = 1 - 2 * by / (max(xs) - min(xs))
    sy = 1 - 2 * by / (max(ys) - min(ys))
    return [(cx + (x - cx) * sx, cy + (y - cy) * sy) for x, y in poly]


def inside(poly, x, y):
    hit = False
    for (x1, y1), (x2, y2) in zip(poly, poly[1:] + poly[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def span(poly, x):
    """The top and bottom of the polygon at x (it is one piece across every x)."""
    ys = []
    for (x1, y1), (x2, y2) in zip(poly, poly[1:] + poly[:1]):
        if (x1 <= x < x2) or (x2 <= x < x1):
            ys.append(y1 + (x - x1) * (y2 - y1) / (x2 - x1))
    return (min(ys), max(ys)) if ys else None


def poly_d(pts, dx=0, dy=0):
    return "M " + " L ".join("%.1f %.1f" % (x + dx, y + dy) for x, y in pts) + " Z"


def svg(body, w=300, h=300):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n' % (w, h, w, h)
            + "\n".join(body) + "\n</svg>\n")


# --- the sweets ---------------------------------------------------------------------------

# The jelly: a wobbly dome with a cherry on top and three ridges.
JELLY_D = "M 24 266 C 16 196 24 100 58 68 C 92 30 208 30 242 68 C 276 100 284 196 276 266 C 200 282 100 282 24 266 Z"
JELLY_FLAVOURS = ["#ff5a7a", "#ff9a2e", "#ffd93b", "#5fd6a4", "#6a6cf0", "#b98cf2"]


def jelly(colour, name):
    return svg(['<ellipse cx="150" cy="274" rx="128" ry="13" fill="%s" opacity="0.2"/>' % PLUM] + jelly_body(colour))


def jelly_body(colour):
    d = JELLY_D
    return [
        '<path d="%s" fill="%s"/>' % (d, dark(colour)),
        '<path d="%s" fill="%s" transform="translate(0 -6)"/>' % (d, colour),
        *['<path d="M %d 92 C %d 150 %d 210 %d 262" fill="none" stroke="%s" stroke-width="10" '
          'stroke-linecap="round" opacity="0.55"/>' % (x, x - 6, x - 6, x, dark(colour)) for x in (92, 150, 208)],
        '<path d="%s" fill="none" %s/>' % (d, OUT),
        '<ellipse cx="98" cy="96" rx="32" ry="16" transform="rotate(-40 98 96)" fill="#ffffff" opacity="0.5"/>',
        '<ellipse cx="70" cy="156" rx="8" ry="20" fill="#ffffff" opacity="0.4"/>',
        # The cherry sits on the top of every jelly, whatever its flavour.
        '<path d="M 152 30 C 156 16 166 8 178 6" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % PLUM,
        '<path d="M 176 8 C 190 0 204 4 208 12 C 196 18 184 16 176 8 Z" fill="#5fd6a4" stroke="%s" stroke-width="5" '
        'stroke-linejoin="round"/>' % PLUM,
        '<circle cx="150" cy="42" r="22" fill="#e8334a" %s/>' % OUT,
        '<ellipse cx="142" cy="34" rx="7" ry="5" fill="#ffffff" opacity="0.7"/>',
    ]


SNOWFLAKE = ('<path d="M {x} {y1} L {x} {y2} M {xa} {ya} L {xb} {yb} M {xa} {yb} L {xb} {ya}" stroke="#ffffff" '
             'stroke-width="7" stroke-linecap="round"/>')


def jelly_by_the_fridge(frozen):
    """The strawberry jelly turned out on a plate, as it goes into the fridge and comes out."""
    body = jelly_body(JELLY_FLAVOURS[0])
    if frozen:  # a frosty cap and snowflakes: the glaze shape, in frost
        cap = glaze(shrink(SWEETS["jelly"]["outline"], 4), 3, 0.3, 12)
        # under the cherry, which stays on top of the frost (the last four shapes)
        body.insert(-4, '<path d="%s" fill="#f4fbff" stroke="#3b1f3f" stroke-width="8" stroke-linejoin="round"/>'
                    % poly_d(cap))
        for x, y in ((204, 150), (104, 214), (190, 232)):
            body.append(SNOWFLAKE.format(x=x, y1=y - 16, y2=y + 16, xa=x - 14, xb=x + 14, ya=y - 8, yb=y + 8))
    return svg([
        '<ellipse cx="150" cy="278" rx="136" ry="18" fill="%s" opacity="0.2"/>' % PLUM,
        '<ellipse cx="150" cy="266" rx="136" ry="26" fill="#ffffff" stroke="%s" stroke-width="8"/>' % PLUM,
        '<ellipse cx="150" cy="260" rx="110" ry="14" fill="#e6f6ff"/>',
        '<g transform="translate(150 262) scale(0.84) translate(-150 -272)">',
        *body,
        '</g>',
    ])


# The lollipop: a round candy with a two-coloured swirl.
LOLLY_PAIRS = [("#e8334a", "#ffffff"), ("#ff9a2e", "#ffd93b"), ("#ffd93b", "#ffffff"),
               ("#5fd6a4", "#ffffff"), ("#6a6cf0", "#ff9ec4"), ("#ff9ec4", "#ffffff")]


def swirl_arm(cx, cy, r, turn, width):
    """One arm of the swirl as a filled band from the middle out."""
    inner, outer = [], []
    for k in range(61):
        t = k / 60
        a = turn + t * 2.2 * math.pi
        rad = r * t
        w = width * (0.25 + 0.75 * t)
        inner.append((cx + (rad - w / 2) * math.cos(a), cy + (rad - w / 2) * math.sin(a)))
        outer.append((cx + (rad + w / 2) * math.cos(a), cy + (rad + w / 2) * math.sin(a)))
    return outer + inner[::-1]


def lolly(pair, name):
    return svg(['<ellipse cx="150" cy="158" rx="128" ry="128" fill="%s" opacity="0.2"/>' % PLUM] + lolly_body(pair))


def lolly_by_the_fridge():
    """The first lollipop on its stick, as it goes into the fridge."""
    return svg([
        '<ellipse cx="150" cy="286" rx="60" ry="9" fill="%s" opacity="0.2"/>' % PLUM,
        '<rect x="136" y="170" width="28" height="116" rx="14" fill="#fff8ee" stroke="%s" stroke-width="8"/>' % PLUM,
        '<rect x="142" y="186" width="7" height="86" rx="3.5" fill="#e6d9c9"/>',
        '<g transform="translate(150 120) scale(0.8125) translate(-150 -150)">',
        *lolly_body(LOLLY_PAIRS[0]),
        '</g>',
        '<rect x="116" y="212" width="68" height="24" rx="12" fill="#ffd93b" stroke="%s" stroke-width="6"/>' % PLUM,
    ])


def lolly_body(pair):
    base, stripe = pair
    arms = []
    for i in range(3):
        arms.append('<path d="%s" fill="%s" opacity="0.95"/>' %
                    (poly_d(swirl_arm(150, 150, 124, i * 2 * math.pi / 3, 34)), stripe))
    return [
        '<circle cx="150" cy="150" r="128" fill="%s"/>' % dark(base),
        '<circle cx="150" cy="144" r="124" fill="%s"/>' % base,
        *arms,
        '<circle cx="150" cy="150" r="14" fill="%s"/>' % stripe,
        '<circle cx="150" cy="150" r="128" fill="none" %s/>' % OUT,
        '<ellipse cx="92" cy="80" rx="30" ry="16" transform="rotate(-35 92 80)" fill="#ffffff" opacity="0.45"/>',
    ]


# The chocolate: a bar of six squares.
CHOCO_FLAVOURS = ["#7a4a2e", "#b07548", "#fff1dc", "#ff9ec4", "#5c3620", "#5fd6a4"]


def choco(colour, name):
    squares = []
    for x in (58, 156):
        for y in (42, 118, 194):
            squares.append('<rect x="%d" y="%d" width="86" height="64" rx="16" fill="%s" stroke="%s" '
                           'stroke-width="5"/>' % (x, y, light(colour), dark(colour)))
            squares.append('<ellipse cx="%d" cy="%d" rx="14" ry="6" fill="#ffffff" opacity="0.35"/>' % (x + 22, y + 14))
    return svg([
        '<ellipse cx="150" cy="282" rx="120" ry="12" fill="%s" opacity="0.2"/>' % PLUM,
        '<rect x="36" y="22" width="228" height="256" rx="30" fill="%s"/>' % dark(colour),
        '<rect x="36" y="16" width="228" height="256" rx="30" fill="%s"/>' % colour,
        *squares,
        '<rect x="36" y="22" width="228" height="256" rx="30" fill="none" %s/>' % OUT,
    ])


SWEETS = {
    "jelly": {"outline": path_polygon(JELLY_D), "stem": "jelly",
              "candies": [lambda n, c=c: jelly(c, n) for c in JELLY_FLAVOURS]},
    "lollipop": {"outline": circle_polygon(150, 150, 128), "stem": "lolly",
                 "candies": [lambda n, p=p: lolly(p, n) for p in LOLLY_PAIRS]},
    "chocolate": {"outline": rounded_rect_polygon(36, 22, 228, 256, 30), "stem": "choco",
                  "candies": [lambda n, c=c: choco(c, n) for c in CHOCO_FLAVOURS]},
}

# --- toppings -----------------------------------------------------------------------------

SAUCES = [("#7a4a2e", "#af9282"), ("#ff5a7a", "#ff9caf"), ("#e8b36a", "#f1d1a6"),
          ("#5fd6a4", "#9fe6c8"), ("#6a6cf0", "#a6a7f6"), ("#fff8ee", "#fffbf5")]


def glaze(poly, seed, depth, drip_count):
    """The top of the polygon down to a dripping edge, as a polygon."""
    rng = random.Random(seed)
    xs = [p[0] for p in poly]
    top = min(p[1] for p in poly)
    bottom = max(p[1] for p in poly)
    x0, x1 = min(xs) + 0.5, max(xs) - 0.5
    base = top + (bottom - top) * depth
    drips = [(rng.uniform(x0 + 30, x1 - 30), rng.uniform(22, 48), rng.uniform(9, 14)) for _ in range(4)]
    if drip_count > 4:  # frost: many small icicles rather than a few long drips
        drips = [(x0 + (x1 - x0) * (k + 0.5) / drip_count, 14, 6) for k in range(drip_count)]

    def edge(x):
        y = base + 7 * math.sin(x / 17 + seed)
        for dx, depth, width in drips:
            y += depth * math.exp(-((x - dx) / width) ** 2)
        return y

    upper, lower = [], []
    steps = 90
    for k in range(steps + 1):
        x = x0 + (x1 - x0) * k / steps
        s = span(poly, x)
        if not s:
            continue
        upper.append((x, s[0]))
        lower.append((x, max(s[0], min(edge(x), s[1]))))
    return upper + lower[::-1]


def sauce(outline, n, seed):
    """The glaze over the top of the outline, a little inside it, dripping down."""
    poly = shrink(outline, 12)
    shape = glaze(poly, seed, 0.36, 4)
    xs = [p[0] for p in poly]
    top = min(p[1] for p in poly)
    x0, x1 = min(xs) + 0.5, max(xs) - 0.5
    edge = lambda x: max(y for px, y in shape if abs(px - x) < 2)
    dx, dy = -SAUCE_AT[0], -SAUCE_AT[1]
    fill, glow = SAUCES[n]
    d = poly_d(shape, dx, dy)
    shine = []
    for k in range(4):
        x = x0 + (x1 - x0) * (0.2 + 0.2 * k)
        s = span(poly, x)
        if s:
            shine.append('<circle cx="%.0f" cy="%.0f" r="4" fill="#ffffff" opacity="0.5"/>' %
                         (x + dx, (s[0] + edge(x)) / 2 + 8 + dy))
    return svg([
        '<defs><linearGradient id="g%d" x1="0%%" y1="0%%" x2="0%%" y2="100%%"><stop offset="0%%" stop-color="%s"/>'
        '<stop offset="100%%" stop-color="%s"/></linearGradient></defs>' % (n + 1, glow, fill),
        '<path d="%s" fill="%s" transform="translate(0 4)"/>' % (poly_d(shrink(shape, 2), dx, dy), dark(fill)),
        '<path d="%s" fill="url(#g%d)" %s/>' % (d, n + 1, OUT),
        '<ellipse cx="%.0f" cy="%.0f" rx="26" ry="10" transform="rotate(-25 %.0f %.0f)" fill="#ffffff" opacity="0.5"/>'
        % (x0 + 60 + dx, top + 26 + dy, x0 + 60 + dx, top + 26 + dy),
        *shine,
    ])


def piece_centre(element):
    m = re.search(r'rotate\([-\d.]+ ([-\d.]+) ([-\d.]+)\)', element)
    if m:
        return float(m.group(1)), float(m.group(2))
    m = re.search(r'cx="([-\d.]+)" cy="([-\d.]+)"', element)
    if m:
        return float(m.group(1)), float(m.group(2))
    pts = [(float(a), float(b)) for a, b in re.findall(r"([-\d.]+) ([-\d.]+)", element.split('d="')[1].split('"')[0])]
    return sum(p[0] for p in pts) / len(pts), sum(p[1] for p in pts) / len(pts)


def sprinkles(outline, source, seed):
    """The category's own pieces, each moved to a free point inside the outline."""
    rng = random.Random(seed)
    poly = shrink(outline, 30)
    xs, ys = [p[0] for p in poly], [p[1] for p in poly]
    elements = [l for l in source.splitlines() if l.startswith("<") and not l.startswith("<svg") and
                not l.startswith("</svg")]
    placed, body = [], []
    for e in elements:
        cx, cy = piece_centre(e)
        for _ in range(400):
            x, y = rng.uniform(min(xs), max(xs)), rng.uniform(min(ys), max(ys))
            if inside(poly, x, y) and all((x - a) ** 2 + (y - b) ** 2 > 26 ** 2 for a, b in placed):
                break
        placed.append((x, y))
        tx = x - SPRINKLES_AT[0] - cx
        ty = y - SPRINKLES_AT[1] - cy
        body.append('<g transform="translate(%.1f %.1f)">%s</g>' % (tx, ty, e))
    return svg(body)


# --- the three kitchens ----------------------------------------------------------------------

# Each sweet is made in a kitchen of its own, told apart at a glance: the shared pictures
# (bg/kitchen, bg/counter, bg/freezer, the bowl and the jug) in the sweet's colours, with a
# mark of its own on the wall. Colour maps: shared colour -> this sweet's.
KITCHENS = {
    "jelly": {
        "kitchen": {"#fdf1dc": "#ffe6ee", "#f3dcbc": "#f9c9da", "#f0c283": "#ffb3c9", "#b07548": "#d9607f",
                    "#f5c98a": "#ffc2d3", "#e8b36a": "#ff8fae"},
        "counter": {"#d7f7e8": "#ffdce8", "#effcf6": "#fff2f6", "#9fe3c4": "#ffb3c9"},
        "freezer": {"#cfeeff": "#ffd9e6", "#eef9ff": "#fff3f7", "#bfe2f7": "#ffc2d6"},
        "bowl": {"#c9d3e0": "#ffd0de", "#9aa8ba": "#f2a0ba", "#e6f6ff": "#fff0f5"},
        "jug": "#ff5a7a",
    },
    "lollipop": {
        "kitchen": {"#fdf1dc": "#fff7cf", "#f3dcbc": "#f6e39a", "#ff9ec4": "#5fd6a4", "#ce7ea3": "#3fae80"},
        "counter": {"#d7f7e8": "#fff3b8", "#effcf6": "#fffbe6", "#9fe3c4": "#ffd93b", "#fbe4ee": "#fff3c4",
                    "#e7a9c1": "#f0c75e", "#f7d9e4": "#ffeaa0"},
        "freezer": {"#cfeeff": "#d4f7e6", "#eef9ff": "#f1fdf7", "#bfe2f7": "#a8ecd0"},
        "bowl": {"#c9d3e0": "#ffc46b", "#9aa8ba": "#e8993a", "#e6f6ff": "#fff0d0"},
        "jug": "#ffd93b",
    },
    "chocolate": {
        "kitchen": {"#fdf1dc": "#f5e3cf", "#f3dcbc": "#e6c9a8", "#f0c283": "#b07548", "#b07548": "#7a4a2e",
                    "#f5c98a": "#c58a5c", "#ff9ec4": "#e8b36a", "#ce7ea3": "#b07548"},
        "counter": {"#d7f7e8": "#f1dcc6", "#effcf6": "#fbf1e6", "#9fe3c4": "#c58a5c", "#fbe4ee": "#f3e0cc",
                    "#e7a9c1": "#c58a5c", "#f7d9e4": "#e6c9a8"},
        "freezer": {"#cfeeff": "#e4dcff", "#eef9ff": "#f6f3ff", "#bfe2f7": "#cfc2fb"},
        "bowl": {"#c9d3e0": "#fff1dc", "#9aa8ba": "#e8b36a", "#e6f6ff": "#fff8ee"},
        "jug": "#b07548",
    },
}


def recolour(text, mapping):
    return re.sub(r"#[0-9a-f]{6}", lambda m: mapping.get(m.group(0), m.group(0)), text)


def wall_mark(sweet):
    """What hangs on the wall of the sweet's kitchen, over its tiles."""
    if sweet == "jelly":  # little hearts
        heart = "M 0 -14 C -10 -30 -36 -22 -30 -2 C -26 12 -8 22 0 30 C 8 22 26 12 30 -2 C 36 -22 10 -30 0 -14 Z"
        return "\n".join('<path d="%s" fill="#ff9ec4" opacity="0.55" transform="translate(%d %d)"/>' %
                         (heart, x, 180 + 220 * (i % 2)) for i, x in enumerate(range(60, 2400, 240)))
    if sweet == "lollipop":  # a candy-stripe band under the ceiling
        stripes = "".join("M %d 0 L %d 0 L %d 70 L %d 70 Z " % (x, x + 40, x + 10, x - 30) for x in range(0, 2440, 80))
        return ('<rect width="2400" height="70" fill="#ffffff"/>\n<path d="%s" fill="#e8334a" opacity="0.85"/>\n'
                '<rect y="66" width="2400" height="8" fill="#3b1f3f" opacity="0.2"/>' % stripes)
    # chocolate running down from the ceiling
    d = "M 0 0 L 2400 0 L 2400 50"
    for x in range(2400, 0, -120):
        d += " C %d 50 %d %d %d %d C %d %d %d 50 %d 50" % (x - 20, x - 30, 110 + (x * 7) % 60, x - 60, 110 + (x * 7) % 60,
                                                        x - 90, 110 + (x * 7) % 60, x - 100, x - 120)
    return '<path d="%s Z" fill="#7a4a2e"/>' % d


def kitchens(assets):
    read = lambda name: open(os.path.join(assets, name + ".svg")).read()
    for sweet, k in KITCHENS.items():
        folder = os.path.join(assets, "sweets", sweet)
        kitchen = recolour(read("bg/kitchen"), k["kitchen"])
        # The mark goes right after the tiles, under the window and the shelf.
        cut = kitchen.index("<g ")
        files = {
            "kitchen": kitchen[:cut] + wall_mark(sweet) + "\n" + kitchen[cut:],
            "counter": recolour(read("bg/counter"), k["counter"]),
            "freezer": recolour(read("bg/freezer"), k["freezer"]),
            "bowl_back": recolour(read("mixing/bowl_back"), k["bowl"]),
            "bowl_front": recolour(read("mixing/bowl_front"), k["bowl"]),
            "jug": read("mixing/jug").replace('stroke="#5ab8ff"', 'stroke="%s"' % k["jug"]),
        }
        if sweet == "lollipop":  # syrup is cooked: a pot with two ears
            ears = ('<path d="M 24 104 C 2 104 2 140 28 140" fill="none" stroke="#3b1f3f" stroke-width="20" stroke-linecap="round"/>\n'
                    '<path d="M 476 104 C 498 104 498 140 472 140" fill="none" stroke="#3b1f3f" stroke-width="20" stroke-linecap="round"/>\n'
                    '<path d="M 24 104 C 2 104 2 140 28 140" fill="none" stroke="#e8993a" stroke-width="8" stroke-linecap="round"/>\n'
                    '<path d="M 476 104 C 498 104 498 140 472 140" fill="none" stroke="#e8993a" stroke-width="8" stroke-linecap="round"/>\n')
            files["bowl_front"] = files["bowl_front"].replace("</svg>", ears + "</svg>")
        if sweet == "chocolate":  # a cream bowl with a chocolate band
            band = '<path d="M 40 170 C 120 215 380 215 460 170 L 452 196 C 370 240 130 240 48 196 Z" fill="#7a4a2e"/>\n'
            files["bowl_front"] = files["bowl_front"].replace("</svg>", band + "</svg>")
        for stem, text in files.items():
            with open(os.path.join(folder, stem + ".svg"), "w") as f:
                f.write(text)


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    for name, sweet in SWEETS.items():
        folder = os.path.join(assets, "sweets", name)
        os.makedirs(folder, exist_ok=True)
        files = {}
        for i, make in enumerate(sweet["candies"]):
            files["%s%d" % (sweet["stem"], i + 1)] = make(i)
        for i in range(6):
            files["sauce%d" % (i + 1)] = sauce(sweet["outline"], i, 31 * (i + 1) + len(name))
            with open(os.path.join(assets, "decoration", "sprinkles%d.svg" % (i + 1))) as f:
                files["sprinkles%d" % (i + 1)] = sprinkles(sweet["outline"], f.read(), 17 * (i + 1) + len(name))
        if name == "jelly":
            files["fridge"] = jelly_by_the_fridge(False)
            files["frozen"] = jelly_by_the_fridge(True)
        if name == "lollipop":
            files["fridge"] = lolly_by_the_fridge()
            # The candy setting in its tray: the same swirl, at the tray's size.
            files["mould"] = svg(['<g transform="translate(110 110) scale(0.828) translate(-150 -150)">',
                                  *lolly_body(LOLLY_PAIRS[0]), '</g>'], 220, 220)
        for stem, text in files.items():
            with open(os.path.join(folder, stem + ".svg"), "w") as f:
                f.write(text)
    kitchens(assets)


if __name__ == "__main__":
    main()
