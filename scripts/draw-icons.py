#!/usr/bin/env python3
"""Draws the application's images into resources/images/.

Only the standard library is used: every shape is a signed distance function, and a
pixel's coverage is taken from its distance to the shape's edge, which gives clean
antialiased edges without a drawing library. Icons are designed on a 64 x 64 grid and
rendered at the size each one needs.

The PNGs are committed, so the build never runs this; run it again after a change:
    scripts/draw-icons.py [output folder]
"""

import math
import os
import struct
import sys
import zlib

GRID = 64.0

# Palette: dark glyphs that read on light buttons, a few accents.
INK = (0x26, 0x32, 0x38)
GREY = (0x78, 0x86, 0x8F)
LIGHT = (0xCF, 0xD8, 0xDC)
PALE = (0xEC, 0xEF, 0xF1)
WHITE = (0xFF, 0xFF, 0xFF)
BLUE = (0x1E, 0x78, 0xC8)
SKY = (0x90, 0xC6, 0xEE)
FACE = (0x4F, 0xA3, 0xE0)
GREEN = (0x2E, 0x9D, 0x4A)
RED = (0xD3, 0x2F, 0x2F)
ORANGE = (0xF5, 0x8A, 0x07)
PINK = (0xF4, 0x8F, 0xB1)


# ---- signed distance functions (negative inside), in grid units ----

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2.0


def segment(ax, ay, bx, by, width):
    """A stroke with round caps from a to b."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1e-9

    def sdf(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2.0
    return sdf


def polyline(points, width):
    return union(*[segment(*points[i], *points[i + 1], width) for i in range(len(points) - 1)])


def polygon(points):
    """Filled polygon (even-odd), exact distance to its edges."""
    n = len(points)

    def sdf(x, y):
        best = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ((dx * dx + dy * dy) or 1e-9)))
            best = min(best, math.hypot(x - ax - t * dx, y - ay - t * dy))
            if (ay > y) != (by > y) and x < ax + (y - ay) * dx / (by - ay):
                inside = not inside
        return -best if inside else best
    return sdf


def rect(x0, y0, x1, y1, radius=0.0):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - radius, (y1 - y0) / 2.0 - radius

    def sdf(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius
    return sdf


def arc(cx, cy, r, start, end, width):
    """A stroke along a circle from angle start to end (degrees, clockwise on screen)."""
    a0, a1 = math.radians(start), math.radians(end)
    span = (a1 - a0) % (2 * math.pi)
    ends = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in (a0, a1)]

    def sdf(x, y):
        angle = (math.atan2(y - cy, x - cx) - a0) % (2 * math.pi)
        if angle <= span:
            return abs(math.hypot(x - cx, y - cy) - r) - width / 2.0
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - width / 2.0
    return sdf


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(shape, *holes):
    return lambda x, y: max(shape(x, y), *(-h(x, y) for h in holes))


def outline(shape, width):
    return lambda x, y: abs(shape(x, y)) - width / 2.0


# ---- canvas ----

class Canvas:
    def __init__(self, width, height=None):
        self.width = width
        self.height = height or width
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.width * self.height)]  # premultiplied
        self.scale = GRID / max(self.width, self.height)

    def fill(self, shape, colour, alpha=1.0):
        r, g, b = (c / 255.0 for c in colour)
        for py in range(self.height):
            y = (py + 0.5) * self.scale
            for px in range(self.width):
                d = shape((px + 0.5) * self.scale, y) / self.scale
                coverage = 0.5 - d
                if coverage <= 0.0:
                    continue
                a = min(coverage, 1.0) * alpha
                p = self.pixels[py * self.width + px]
                p[0] = r * a + p[0] * (1 - a)
                p[1] = g * a + p[1] * (1 - a)
                p[2] = b * a + p[2] * (1 - a)
                p[3] = a + p[3] * (1 - a)
        return self

    def png(self):
        rows = bytearray()
        for py in range(self.height):
            rows.append(0)
            for px in range(self.width):
                r, g, b, a = self.pixels[py * self.width + px]
                if a > 0:
                    r, g, b = r / a, g / a, b / a
                rows.extend(int(round(min(max(v, 0.0), 1.0) * 255)) for v in (r, g, b, a))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


# ---- icons ----

def chevron(points):
    return Canvas(64).fill(polyline(points, 9), INK)


def block_arrow(up):
    def y(v):
        return v if up else GRID - v
    head = polygon([(32, y(8)), (54, y(32)), (41, y(32)), (41, y(56)), (23, y(56)), (23, y(32)), (10, y(32))])
    return Canvas(64).fill(head, INK)


def octagon(cx, cy, r):
    return polygon([(cx + r * math.cos(math.radians(22.5 + 45 * i)),
                     cy + r * math.sin(math.radians(22.5 + 45 * i))) for i in range(8)])


def brake():
    c = Canvas(64)
    c.fill(octagon(32, 32, 28), WHITE)
    c.fill(octagon(32, 32, 25), RED)
    c.fill(rect(16, 28, 48, 36, 2), WHITE)
    return c


def play():
    return Canvas(64).fill(polygon([(16, 8), (56, 32), (16, 56)]), GREEN)


def pause():
    return Canvas(64).fill(union(rect(14, 10, 27, 54, 3), rect(37, 10, 50, 54, 3)), ORANGE)


def stop():
    return Canvas(64).fill(rect(12, 12, 52, 52, 5), RED)


def arrow_head(tipx, tipy, angle, size):
    """A filled triangle pointing along angle (degrees, screen coordinates)."""
    a = math.radians(angle)
    back = (tipx - size * math.cos(a), tipy - size * math.sin(a))
    nx, ny = -math.sin(a) * size * 0.62, math.cos(a) * size * 0.62
    return polygon([(tipx, tipy), (back[0] + nx, back[1] + ny), (back[0] - nx, back[1] - ny)])


def restart():
    c = Canvas(64)
    c.fill(arc(32, 34, 19, -60, 235, 7), BLUE)
    # The arc ends at -60 degrees; its head points along the clockwise tangent.
    ex, ey = 32 + 19 * math.cos(math.radians(-60)), 34 + 19 * math.sin(math.radians(-60))
    c.fill(arrow_head(ex + 9 * math.cos(math.radians(30)), ey + 9 * math.sin(math.radians(30)), 30, 18), BLUE)
    return c


def send():
    c = Canvas(64)
    c.fill(polygon([(6, 10), (58, 32), (6, 54), (14, 32)]), BLUE)
    c.fill(polygon([(14, 32), (58, 32), (6, 54)]), (0x15, 0x5A, 0x9A))
    return c


def erase():
    c = Canvas(64)
    def rotated(points):
        a = math.radians(-40)
        return [(32 + (x - 32) * math.cos(a) - (y - 32) * math.sin(a),
                 30 + (x - 32) * math.sin(a) + (y - 32) * math.cos(a)) for x, y in points]
    c.fill(polygon(rotated([(10, 22), (54, 22), (54, 42), (10, 42)])), INK)
    c.fill(polygon(rotated([(12, 24), (30, 24), (30, 40), (12, 40)])), PINK)
    c.fill(polygon(rotated([(33, 24), (52, 24), (52, 40), (33, 40)])), PALE)
    c.fill(segment(10, 56, 54, 56, 4), GREY)
    return c


DIGITS = {
    1: lambda: union(polyline([(25, 21), (34, 14), (34, 50)], 6), segment(24, 50, 44, 50, 6)),
    2: lambda: union(arc(32, 24, 9.5, 160, 20, 6), polyline([(40.9, 27.2), (22, 50), (43, 50)], 6)),
    3: lambda: union(arc(32, 23, 8.5, 190, 90, 6), arc(32, 40, 10, 270, 160, 6)),
    4: lambda: union(polyline([(38, 50), (38, 14), (20, 38), (45, 38)], 6)),
}


def number(n):
    c = Canvas(64)
    c.fill(rect(6, 6, 58, 58, 10), BLUE)
    c.fill(DIGITS[n](), WHITE)
    return c


def cube_faces():
    top = [(32, 8), (53, 20), (32, 32), (11, 20)]
    left = [(11, 20), (32, 32), (32, 56), (11, 44)]
    right = [(32, 32), (53, 20), (53, 44), (32, 56)]
    return top, left, right


def cube(highlight=None):
    c = Canvas(64)
    top, left, right = cube_faces()
    shades = {"top": PALE, "left": LIGHT, "right": (0xB0, 0xBE, 0xC5)}
    for name, face in (("top", top), ("left", left), ("right", right)):
        c.fill(polygon(face), FACE if name == highlight else shades[name])
    for face in (top, left, right):
        c.fill(outline(polygon(face), 2.5), INK)
    return c


def fit():
    c = Canvas(64)
    corners = [
        [(8, 22), (8, 8), (22, 8)], [(42, 8), (56, 8), (56, 22)],
        [(56, 42), (56, 56), (42, 56)], [(22, 56), (8, 56), (8, 42)],
    ]
    c.fill(union(*[polyline(p, 6) for p in corners]), INK)
    c.fill(rect(21, 21, 43, 43, 3), BLUE)
    return c


def home():
    c = Canvas(64)
    house = polygon([(32, 8), (58, 32), (50, 32), (50, 56), (14, 56), (14, 32), (6, 32)])
    c.fill(subtract(house, rect(27, 38, 37, 56.5, 1)), INK)
    return c


def axis_zero():
    c = Canvas(64)
    c.fill(union(segment(14, 50, 54, 50, 5), segment(14, 50, 14, 10, 5)), INK)
    c.fill(union(arrow_head(60, 50, 0, 12), arrow_head(14, 4, -90, 12)), INK)
    c.fill(ring(34, 30, 10, 5), BLUE)
    return c


def zero_z():
    c = Canvas(64)
    c.fill(segment(16, 54, 16, 16, 5), INK)
    c.fill(arrow_head(16, 6, -90, 12), INK)
    c.fill(polyline([(30, 14), (52, 14), (30, 40), (52, 40)], 5), INK)
    c.fill(segment(26, 54, 58, 54, 4), GREY)
    c.fill(ring(16, 54, 6, 4), BLUE)
    return c


def origin():
    c = Canvas(64)
    c.fill(ring(32, 32, 19, 5), INK)
    c.fill(union(segment(32, 4, 32, 20, 5), segment(32, 44, 32, 60, 5),
                 segment(4, 32, 20, 32, 5), segment(44, 32, 60, 32, 5)), INK)
    c.fill(circle(32, 32, 6), RED)
    return c


def tool(x, tip_y, length):
    """A cutter seen from the side: shank, fluted body and a pointed end."""
    body_top = tip_y - length
    return polygon([(x - 7, body_top), (x + 7, body_top), (x + 7, tip_y - 8), (x, tip_y), (x - 7, tip_y - 8)])


def safe_z():
    c = Canvas(64)
    dash = union(*[segment(x, 8, x + 6, 8, 4) for x in range(6, 58, 12)])
    c.fill(dash, GREEN)
    c.fill(tool(24, 58, 30), INK)
    c.fill(segment(46, 54, 46, 24, 6), GREEN)
    c.fill(arrow_head(46, 14, -90, 14), GREEN)
    return c


def search_for_z():
    c = Canvas(64)
    c.fill(tool(32, 40, 34), INK)
    c.fill(rect(10, 46, 54, 58, 2), ORANGE)
    c.fill(union(segment(12, 20, 12, 34, 4), segment(52, 20, 52, 34, 4)), BLUE)
    c.fill(union(arrow_head(12, 40, 90, 10), arrow_head(52, 40, 90, 10)), BLUE)
    return c


def unlock():
    c = Canvas(64)
    c.fill(arc(42, 20, 11, 180, 0, 6), GREY)
    c.fill(segment(53, 20, 53, 28, 6), GREY)
    c.fill(rect(8, 28, 42, 58, 5), ORANGE)
    c.fill(union(circle(25, 40, 4.5), rect(23, 40, 27, 50, 1.5)), INK)
    return c


def cutter():
    c = Canvas(64)
    c.fill(rect(24, 4, 40, 26, 2), GREY)
    flutes = polygon([(22, 24), (42, 24), (42, 50), (32, 60), (22, 50)])
    c.fill(flutes, INK)
    grooves = union(*[segment(22, y + 10, 42, y, 3) for y in (24, 34, 44)])
    c.fill(lambda x, y: max(grooves(x, y), flutes(x, y)), LIGHT)
    return c


def indicator(points):
    """The 13 x 13 collapse and expand marks of checkable panels."""
    c = Canvas(13)
    c.fill(rect(2, 2, 62, 62, 8), PALE)
    c.fill(outline(rect(3, 3, 61, 61, 8), 4), GREY)
    c.fill(polygon(points), INK)
    return c


def slider_handle(fill, border):
    """The knob of the horizontal sliders, 16 x 16."""
    c = Canvas(16)
    c.fill(circle(32, 32, 28), border)
    c.fill(circle(32, 32, 22), fill)
    return c


def grip(width, height, dots):
    """A row of dots for a splitter handle."""
    c = Canvas(width, height)
    step = GRID / dots
    r = min(step * 0.3, GRID * height / width * 0.4)
    cy = GRID * height / width / 2.0
    c.fill(union(*[circle(step * (i + 0.5), cy, r) for i in range(dots)]), GREY)
    return c


def window_icon():
    c = Canvas(128)
    c.fill(rect(3, 3, 61, 61, 12), BLUE)
    c.fill(polyline([(14, 48), (14, 16), (32, 38), (50, 16), (50, 48)], 7), WHITE)
    c.fill(circle(50, 48, 5), ORANGE)
    return c


IMAGES = {
    "1401562173_chevron-up.png": lambda: chevron([(14, 42), (32, 22), (50, 42)]),
    "1401562173_chevron-down.png": lambda: chevron([(14, 22), (32, 42), (50, 22)]),
    "1401561986_chevron-left.png": lambda: chevron([(42, 14), (22, 32), (42, 50)]),
    "1401562173_chevron-right.png": lambda: chevron([(22, 14), (42, 32), (22, 50)]),
    "1401562699_icon-arrow-up-b.png": lambda: block_arrow(True),
    "1401562699_icon-arrow-down-b.png": lambda: block_arrow(False),
    "brake.png": brake,
    "play.png": play,
    "pause.png": pause,
    "stop.png": stop,
    "restart.png": restart,
    "send_1.png": send,
    "erase_1.png": erase,
    "num1.png": lambda: number(1),
    "num2.png": lambda: number(2),
    "num3.png": lambda: number(3),
    "num4.png": lambda: number(4),
    "cube.png": lambda: cube(),
    "cubeTop.png": lambda: cube("top"),
    "cubeFront.png": lambda: cube("right"),
    "cubeLeft.png": lambda: cube("left"),
    "fit_1.png": fit,
    "home.png": home,
    "axis_zero.png": axis_zero,
    "zero_z.png": zero_z,
    "origin.png": origin,
    "safe_z.png": safe_z,
    "search_for_z.png": search_for_z,
    "unlock.png": unlock,
    "cutter.png": cutter,
    "collapse.png": lambda: indicator([(16, 24), (48, 24), (32, 44)]),
    "expand.png": lambda: indicator([(24, 16), (44, 32), (24, 48)]),
    "handle2s.png": lambda: slider_handle(PALE, GREY),
    "handle2sh.png": lambda: slider_handle(SKY, BLUE),
    "handle2s1.png": lambda: slider_handle(ORANGE, (0xB2, 0x5A, 0x00)),
    "handle_horizontal.png": lambda: grip(40, 6, 5),
    "handle_small.png": lambda: grip(30, 4, 5),
    "mirabel.png": window_icon,
}


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "images")
    os.makedirs(folder, exist_ok=True)
    for name, draw in sorted(IMAGES.items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(draw().png())
    print("%d images written to %s" % (len(IMAGES), folder))


if __name__ == "__main__":
    main()
