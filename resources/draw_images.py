#!/usr/bin/env python3
"""Draws corvane's icons and bitmaps as PNG files next to this script.

Only the standard library is used, so the images can be redrawn on any machine:
    python3 resources/draw_images.py
Shapes are sampled 4 x 4 times per pixel and averaged, which gives smooth edges. The
output is deterministic; rerunning the script without changes leaves the files identical.
"""

import math
import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent
SUPERSAMPLE = 4
# The page colour the logos are composed over; their edge pixels are blended with it.
BUTTON_FACE = (239, 239, 239)


# ---------------------------------------------------------------------------------------
# Shapes: a bounding box and a test for one point, in pixel coordinates (y grows downwards).


class Shape:
    def __init__(self, box, test):
        self.box = box  # x0, y0, x1, y1
        self.test = test

    def __or__(self, other):
        a, b = self.box, other.box
        return Shape((min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3])),
                     lambda x, y: self.test(x, y) or other.test(x, y))

    def __sub__(self, other):
        return Shape(self.box, lambda x, y: self.test(x, y) and not other.test(x, y))


def rect(x0, y0, x1, y1):
    return Shape((x0, y0, x1, y1), lambda x, y: x0 <= x < x1 and y0 <= y < y1)


def round_rect(x0, y0, x1, y1, r):
    def test(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        dx = max(x0 + r - x, 0, x - (x1 - r))
        dy = max(y0 + r - y, 0, y - (y1 - r))
        return dx * dx + dy * dy <= r * r

    return Shape((x0, y0, x1, y1), test)


def ellipse(cx, cy, rx, ry):
    return Shape((cx - rx, cy - ry, cx + rx, cy + ry),
                 lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1)


def capsule(p, q, r):
    (px, py), (qx, qy) = p, q
    dx, dy = qx - px, qy - py
    length2 = dx * dx + dy * dy or 1e-9

    def test(x, y):
        t = max(0.0, min(1.0, ((x - px) * dx + (y - py) * dy) / length2))
        ex, ey = x - (px + t * dx), y - (py + t * dy)
        return ex * ex + ey * ey <= r * r

    return Shape((min(px, qx) - r, min(py, qy) - r, max(px, qx) + r, max(py, qy) + r), test)


def polygon(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]

    def test(x, y):
        inside = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return inside

    return Shape((min(xs), min(ys), max(xs), max(ys)), test)


def polyline(points, r):
    shape = capsule(points[0], points[0], r)
    for p, q in zip(points, points[1:]):
        shape = shape | capsule(p, q, r)
    return shape


def arc_points(cx, cy, rx, ry, a0, a1, steps=24):
    """Points on an ellipse from angle a0 to a1 (degrees, counter-clockwise, 0 = right)."""
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy - ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def arc_stroke(cx, cy, radius, a0, a1, r):
    """A circular arc of half-width r with round ends; angles as in arc_points."""

    def test(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - radius) > r:
            return False
        a = math.degrees(math.atan2(cy - y, x - cx))
        return a0 <= a <= a1

    ends = [capsule(p, p, r) for p in arc_points(cx, cy, radius, radius, a0, a1, 1)]
    body = Shape((cx - radius - r, cy - radius - r, cx + radius + r, cy + radius + r), test)
    return body | ends[0] | ends[1]


# ---------------------------------------------------------------------------------------
# Paints: colour (r, g, b, alpha 0..1) at a point.


def solid(c, alpha=1.0):
    return lambda x, y: (c[0], c[1], c[2], alpha)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def vertical(y0, c0, y1, c1, alpha=1.0):
    return lambda x, y: mix(c0, c1, (y - y0) / (y1 - y0)) + (alpha,)


def radial(cx, cy, radius, c0, c1):
    return lambda x, y: mix(c0, c1, math.hypot(x - cx, y - cy) / radius) + (1.0,)


# ---------------------------------------------------------------------------------------
# Canvas and PNG output.


class Canvas:
    """Shapes are given in design units; scale is pixels per unit, so one drawing serves
    several icon sizes."""

    def __init__(self, width, height, scale=1):
        self.width, self.height = width, height
        self.scale = scale
        self.sw, self.sh = width * SUPERSAMPLE, height * SUPERSAMPLE
        # Premultiplied red, green, blue (0..255) and alpha (0..1) per sample.
        self.samples = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.sw * self.sh)]

    def fill(self, shape, paint):
        x0, y0, x1, y1 = (v * self.scale for v in shape.box)
        s = SUPERSAMPLE
        for sy in range(max(0, int(y0 * s) - 1), min(self.sh, int(math.ceil(y1 * s)) + 1)):
            y = (sy + 0.5) / s / self.scale
            row = sy * self.sw
            for sx in range(max(0, int(x0 * s) - 1), min(self.sw, int(math.ceil(x1 * s)) + 1)):
                x = (sx + 0.5) / s / self.scale
                if not shape.test(x, y):
                    continue
                r, g, b, a = paint(x, y)
                p = self.samples[row + sx]
                keep = 1.0 - a
                p[0] = r * a + p[0] * keep
                p[1] = g * a + p[1] * keep
                p[2] = b * a + p[2] * keep
                p[3] = a + p[3] * keep

    def pixels(self):
        """Straight RGBA rows, each sample block averaged."""
        s, n = SUPERSAMPLE, SUPERSAMPLE * SUPERSAMPLE
        rows = []
        for py in range(self.height):
            row = []
            for px in range(self.width):
                acc = [0.0, 0.0, 0.0, 0.0]
                for sy in range(py * s, py * s + s):
                    base = sy * self.sw + px * s
                    for p in self.samples[base:base + s]:
                        for i in range(4):
                            acc[i] += p[i]
                a = acc[3] / n
                if a <= 0:
                    row.append((0, 0, 0, 0.0))
                else:
                    row.append(tuple(min(255, round(acc[i] / n / a)) for i in range(3)) + (a,))
            rows.append(row)
        return rows


def write_png(path, width, height, rows, channels):
    color_type = {1: 0, 3: 2, 4: 6}[channels]
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data +
                struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                     chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def save_icon(canvas, path):
    rows = [[v for (r, g, b, a) in row for v in (r, g, b, round(a * 255))]
            for row in canvas.pixels()]
    write_png(path, canvas.width, canvas.height, rows, 4)


def save_masked_bitmap(canvas, image_path, mask_path):
    """The picture and its mask: black where the picture is. The picture's edges are not
    blended with any one page colour, since the program composes it over whatever colour the
    page has, light or dark."""
    image, mask = [], []
    for row in canvas.pixels():
        image.append([v for (r, g, b, a) in row for v in ((r, g, b) if a >= 0.5 else BUTTON_FACE)])
        mask.append([0 if a >= 0.5 else 255 for (r, g, b, a) in row])
    image = [[round(v) for v in row] for row in image]
    write_png(image_path, canvas.width, canvas.height, image, 3)
    write_png(mask_path, canvas.width, canvas.height, mask, 1)


# ---------------------------------------------------------------------------------------
# The computer icons.

SCREENS = {
    # light and dark screen colour, wave colour, wave outline
    "red": ((255, 120, 105), (196, 18, 18), (226, 30, 30), (110, 0, 0)),
    "yellow": ((255, 246, 150), (232, 178, 0), (250, 200, 0), (120, 84, 0)),
    "green": ((150, 240, 130), (24, 150, 36), (40, 180, 45), (0, 80, 10)),
    "blue": ((140, 190, 255), (24, 74, 190), (40, 120, 235), (10, 40, 110)),
}

OUTLINE = (52, 56, 66)


def draw_computer(size, screen, waves):
    """The icon at 16 px, or the 32 px design scaled to size (32 and up)."""
    light, dark, wave, wave_edge = SCREENS[screen]
    c = Canvas(size, size, 1 if size <= 32 else size / 32)
    if size >= 32:
        body, scr = (2, 12, 30, 27), (5, 15, 27, 24)
        neck, base = (13, 27, 19, 29), (8, 28.5, 24, 31.5)
        radius, glare_w = 2.0, 8
        centre, radii, half, edge = (16.0, 13.5), (5.5, 10.5), 1.3, 0.55
    else:
        # Too small for a bezel: the screen colour is what tells the state.
        body, scr = (0, 6, 12, 14), (1, 7, 11, 13)
        neck, base = (5, 14, 7, 15), (3, 14.8, 9, 16)
        radius, glare_w = 1.0, 4
        centre, radii, half, edge = (6.0, 7.0), (2.6, 5.4), 0.72, 0.0

    c.fill(round_rect(*base, (base[3] - base[1]) / 2), vertical(base[1], (150, 154, 164),
                                                               base[3], (64, 68, 78)))
    c.fill(rect(*neck), solid((98, 102, 112)))
    c.fill(round_rect(*body, radius), solid(OUTLINE))
    if size >= 32:
        inner = (body[0] + 1, body[1] + 1, body[2] - 1, body[3] - 1)
        c.fill(round_rect(*inner, radius - 1),
               vertical(inner[1], (236, 238, 242), inner[3], (176, 180, 190)))
    c.fill(rect(*scr), vertical(scr[1], light, scr[3], dark))
    # A diagonal glare across the upper left of the screen.
    x0, y0, x1, y1 = scr
    c.fill(polygon([(x0, y0), (x0 + glare_w + 3, y0), (x0 + 3, y1), (x0, y1)]),
           solid((255, 255, 255), 0.28))
    if waves:
        # A fan of arcs rising from the top of the monitor.
        cx, cy = centre
        if not edge:
            # Without an outline the arcs stay apart; a darker colour keeps them visible.
            wave = mix(wave, wave_edge, 0.25)
        for r in radii:
            if edge:
                c.fill(arc_stroke(cx, cy, r, 45, 135, half + edge), solid(wave_edge))
            c.fill(arc_stroke(cx, cy, r, 45, 135, half), solid(wave))
    return c


def computer_svg(screen):
    """The 32 px design as SVG, for desktops that scale the icon to any size."""
    light, dark, wave, wave_edge = SCREENS[screen]

    def hex_colour(c):
        return "#%02x%02x%02x" % tuple(round(v) for v in c)

    def gradient(name, y0, c0, y1, c1):
        return (f'<linearGradient id="{name}" gradientUnits="userSpaceOnUse" x1="0" y1="{y0}" '
                f'x2="0" y2="{y1}"><stop offset="0" stop-color="{hex_colour(c0)}"/>'
                f'<stop offset="1" stop-color="{hex_colour(c1)}"/></linearGradient>')

    def arc(r, half, colour):
        cx, cy = 16.0, 13.5
        (x0, y0), (x1, y1) = arc_points(cx, cy, r, r, 45, 135, 1)
        return (f'<path d="M {x0:.3f} {y0:.3f} A {r} {r} 0 0 0 {x1:.3f} {y1:.3f}" fill="none" '
                f'stroke="{hex_colour(colour)}" stroke-width="{2 * half:.2f}" '
                f'stroke-linecap="round"/>')

    lines = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">',
        "<defs>",
        gradient("base", 28.5, (150, 154, 164), 31.5, (64, 68, 78)),
        gradient("bezel", 13, (236, 238, 242), 26, (176, 180, 190)),
        gradient("screen", 15, light, 24, dark),
        "</defs>",
        '<rect x="8" y="28.5" width="16" height="3" rx="1.5" fill="url(#base)"/>',
        f'<rect x="13" y="27" width="6" height="2" fill="{hex_colour((98, 102, 112))}"/>',
        f'<rect x="2" y="12" width="28" height="15" rx="2" fill="{hex_colour(OUTLINE)}"/>',
        '<rect x="3" y="13" width="26" height="13" rx="1" fill="url(#bezel)"/>',
        '<rect x="5" y="15" width="22" height="9" fill="url(#screen)"/>',
        '<polygon points="5,15 16,15 8,24 5,24" fill="#ffffff" fill-opacity="0.28"/>',
    ]
    for r in (5.5, 10.5):
        lines.append(arc(r, 1.3 + 0.55, wave_edge))
        lines.append(arc(r, 1.3, wave))
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def draw_installer_box():
    """setupstub's icon: an open carton with an arrow going in."""
    c = Canvas(32, 32)
    edge = (92, 58, 22)
    front = [(3, 14), (16, 19), (16, 31), (3, 26)]
    side = [(16, 19), (29, 14), (29, 26), (16, 31)]
    inside = [(3, 14), (16, 9), (29, 14), (16, 19)]
    c.fill(polygon(inside), solid((120, 78, 34)))
    c.fill(polygon([(3, 14), (16, 9), (9, 5), (-1, 10)]), solid((214, 166, 98)))   # back flap
    c.fill(polygon([(29, 14), (16, 9), (23, 5), (33, 10)]), solid((196, 146, 80)))  # back flap
    # The arrow, dropping into the box.
    arrow = polygon([(13, 1), (19, 1), (19, 9), (23, 9), (16, 17), (9, 9), (13, 9)])
    c.fill(arrow, solid((18, 100, 28)))
    c.fill(polygon([(14, 2), (18, 2), (18, 10), (20.6, 10), (16, 15.4), (11.4, 10), (14, 10)]),
           vertical(2, (120, 220, 100), 15, (30, 150, 40)))
    c.fill(polygon(front), vertical(14, (226, 178, 110), 31, (190, 138, 72)))
    c.fill(polygon(side), vertical(14, (198, 148, 84), 31, (160, 110, 52)))
    c.fill(polygon([(3, 14), (16, 19), (11, 23), (-1, 18)]), solid((236, 196, 134)))  # front flap
    c.fill(polygon([(29, 14), (16, 19), (21, 23), (33, 18)]), solid((214, 166, 100)))  # front flap
    for p, q in [((3, 14), (3, 26)), ((3, 26), (16, 31)), ((16, 31), (29, 26)),
                 ((29, 26), (29, 14)), ((16, 19), (16, 31))]:
        c.fill(capsule(p, q, 0.55), solid(edge))
    c.fill(capsule((7, 16.5), (7, 20), 0.5), solid((255, 255, 255), 0.5))  # a label strip
    return c


# ---------------------------------------------------------------------------------------
# Lettering: strokes on a box one unit high (y down), widths per glyph.


def s_strokes():
    upper = arc_points(0.3, 0.255, 0.28, 0.245, 25, 270)
    lower = arc_points(0.3, 0.745, 0.3, 0.255, 90, -155)
    return [upper + lower]


GLYPHS = {
    "A": (0.72, [[(0, 1), (0.36, 0), (0.72, 1)], [(0.15, 0.63), (0.57, 0.63)]]),
    "E": (0.52, [[(0.52, 0), (0, 0), (0, 1), (0.52, 1)], [(0, 0.5), (0.44, 0.5)]]),
    "I": (0.0, [[(0, 0), (0, 1)]]),
    "L": (0.5, [[(0, 0), (0, 1), (0.5, 1)]]),
    "N": (0.62, [[(0, 1), (0, 0), (0.62, 1), (0.62, 0)]]),
    "O": (0.84, [arc_points(0.42, 0.5, 0.42, 0.5, 0, 360, 48)]),
    "R": (0.6, [[(0, 1), (0, 0), (0.34, 0)] + arc_points(0.34, 0.25, 0.25, 0.25, 90, -90) +
                [(0, 0.5)], [(0.3, 0.5), (0.6, 1)]]),
    "S": (0.6, s_strokes()),
    "V": (0.72, [[(0, 0), (0.36, 1), (0.72, 0)]]),
    "W": (1.0, [[(0, 0), (0.24, 1), (0.5, 0.22), (0.76, 1), (1.0, 0)]]),
    "X": (0.66, [[(0, 0), (0.66, 1)], [(0.66, 0), (0, 1)]]),
}


def lettering(text, x, top, height, weight, spacing, slant=0.0, grow=0.0):
    """The text as one shape; returns (shape, right edge). With grow, the strokes are that much
    thicker on each side (an outline to fill under the text)."""
    half = weight / 2
    shape = None
    for ch in text:
        if ch == " ":
            x += height * 0.45
            continue
        width, strokes = GLYPHS[ch]
        for stroke in strokes:
            pts = [(x + half + px * height + (1 - py) * height * slant,
                    top + half + py * (height - weight)) for px, py in stroke]
            part = polyline(pts, half + grow)
            shape = part if shape is None else shape | part
        x += width * height + weight + spacing
    return shape, x - spacing


def wave_emblem(c, cx, cy, r):
    """A blue disc with a white signal fan: the product's mark."""
    c.fill(ellipse(cx, cy + r * 0.06, r, r), solid((10, 30, 80), 0.35))  # soft shadow
    c.fill(ellipse(cx, cy, r, r), radial(cx - r * 0.35, cy - r * 0.4, r * 1.6,
                                         (96, 170, 255), (12, 52, 150)))
    fx, fy = cx, cy + r * 0.45
    white = solid((255, 255, 255))
    c.fill(ellipse(fx, fy, r * 0.13, r * 0.13), white)
    for k in (0.38, 0.62, 0.86):
        c.fill(arc_stroke(fx, fy, r * k, 45, 135, r * 0.075), white)


INK_TOP, INK_BOTTOM = (16, 40, 112), (36, 96, 200)
TAG_INK = (44, 52, 76)
# The logos sit on the page's own colour, light or dark: dark lettering with a light outline
# reads on both.
LETTER_OUTLINE = BUTTON_FACE  # the classic page colour: on such a page, no outline shows


def outlined(c, text, x, top, height, weight, spacing, ink, grow, slant=0.0):
    """Lettering over a light outline; returns the lettering's shape and right edge."""
    outline, _ = lettering(text, x, top, height, weight, spacing, slant, grow)
    c.fill(outline, solid(LETTER_OUTLINE))
    word, right = lettering(text, x, top, height, weight, spacing, slant)
    c.fill(word, ink)
    return word, right


def draw_logo():
    c = Canvas(266, 60)
    wave_emblem(c, 31, 29, 25)
    word, right = outlined(c, "VORLANX", 62, 7, 28, 6.0, 2.5, vertical(7, INK_TOP, 35, INK_BOTTOM),
                           1.8, slant=0.16)
    # An accent rule that tapers towards the right, then the tagline.
    left = word.box[0]
    c.fill(polygon([(left, 38.6), (right, 38.2), (right, 39.8), (left, 40.8)]),
           lambda x, y: mix((240, 120, 20), (255, 196, 64), (x - left) / (right - left)) + (1.0,))
    outlined(c, "WIRELESS LAN", left, 45, 8, 1.5, 2.6, solid(TAG_INK), 1.0)
    return c


def draw_banner():
    c = Canvas(171, 22)
    wave_emblem(c, 11, 10.5, 9.5)
    word, right = outlined(c, "VORLANX", 24, 5, 12, 2.5, 1.5, vertical(5, INK_TOP, 17, INK_BOTTOM),
                           1.0, slant=0.16)
    c.fill(rect(round(right) + 4, 5, round(right) + 5, 17), solid((240, 120, 20)))
    outlined(c, "WIRELESS", round(right) + 9, 7.5, 7, 1.2, 1.8, solid(TAG_INK), 0.9)
    return c


def main():
    icons = HERE / "icons"
    for size in (16, 32):
        for icon_id, screen, waves in [(128, "blue", True), (149, "yellow", True),
                                       (150, "red", True), (151, "red", False),
                                       (152, "green", True)]:
            save_icon(draw_computer(size, screen, waves), icons / f"{icon_id}-{size}.png")
    # The program's icon at the sizes desktops ask for, for the installed icon theme.
    for size in (48, 64, 128):
        save_icon(draw_computer(size, "blue", True), icons / f"corvane-{size}.png")
    (icons / "corvane.svg").write_text(computer_svg("blue"))
    save_icon(draw_installer_box(), icons / "setupstub-32.png")
    bitmaps = HERE / "bitmaps"
    save_masked_bitmap(draw_logo(), bitmaps / "142.png", bitmaps / "140.png")
    save_masked_bitmap(draw_banner(), bitmaps / "145.png", bitmaps / "144.png")


if __name__ == "__main__":
    main()
