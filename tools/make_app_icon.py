#!/usr/bin/env python3
"""Draws the application icon at 48, 128 and 256 px: a small tower of 2 x 2 cube layers seen
from above at an angle, the top layer with one gap and a piece on its way down, on a rounded
square of sky blue, in the warm gradient of the game's starting tower. Each face colour comes from the tower's gradient, lit from the top left.

Faces are convex polygons filled in painter's order, sampled 4 x 4 per pixel; no image library
needed. Run from the repository root: tools/make_app_icon.py
"""
import math
import struct
import zlib
from pathlib import Path

SS = 4
SIZES = (48, 128, 256)

# Pale sky at the top to deep sky blue at the bottom.
BG_TOP = (178, 218, 250)
BG_BOTTOM = (36, 138, 236)
# Layer colours from the bottom up: rose, coral, amber, yellow; the falling piece lime.
LAYERS = [(232, 62, 96), (238, 118, 72), (236, 170, 44), (226, 214, 40)]
PIECE = (190, 228, 40)
SHADE = {"top": 1.0, "left": 0.78, "right": 0.58}


def png(path, size, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * size * 4:(y + 1) * size * 4]) for y in range(size))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9))
    data += chunk(b"IEND", b"")
    Path(path).write_bytes(data)


def project(x, y, z, unit, cx, cy):
    """World (x right-back, y up, z left-back) to image coordinates, y down."""
    sx = cx + (x - z) * math.cos(math.radians(30)) * unit
    sy = cy + (x + z) * math.sin(math.radians(30)) * unit - y * unit
    return sx, sy


def cube_faces(i, j, k, lift, color, unit, cx, cy):
    """The three visible faces of the unit cube at column (i, j), layer k, raised by lift."""
    x0, x1, z0, z1 = i, i + 1, j, j + 1
    y0, y1 = k + lift, k + 1 + lift
    p = lambda x, y, z: project(x, y, z, unit, cx, cy)
    top = [p(x0, y1, z0), p(x1, y1, z0), p(x1, y1, z1), p(x0, y1, z1)]
    left = [p(x0, y1, z1), p(x1, y1, z1), p(x1, y0, z1), p(x0, y0, z1)]
    right = [p(x1, y1, z0), p(x1, y1, z1), p(x1, y0, z1), p(x1, y0, z0)]
    shade = lambda name: tuple(min(255, round(c * SHADE[name])) for c in color)
    return [(top, shade("top")), (left, shade("left")), (right, shade("right"))]


def inside(poly, x, y):
    """Point in a convex polygon given in either winding."""
    sign = 0
    n = len(poly)
    for a in range(n):
        ax, ay = poly[a]
        bx, by = poly[(a + 1) % n]
        cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax)
        if cross != 0:
            s = 1 if cross > 0 else -1
            if sign == 0:
                sign = s
            elif s != sign:
                return False
    return True


def draw(size):
    n = size * SS
    unit, cx, cy = 1.0, 0.0, 0.0
    # Back to front: lower layers first, then by distance from the viewer.
    cubes = []
    for k, color in enumerate(LAYERS):
        for i in (0, 1):
            for j in (0, 1):
                if k == len(LAYERS) - 1 and (i, j) == (1, 1):
                    continue  # the gap the falling piece is aimed at
                cubes.append((k, i + j, i, j, 0.0, color))
    cubes.append((len(LAYERS), 2, 1, 1, 0.55, PIECE))
    cubes.sort(key=lambda c: (c[0] + c[4], c[1]))
    faces = []
    for k, _, i, j, lift, color in cubes:
        faces += cube_faces(i, j, k, lift, color, unit, cx, cy)
    # Centre the drawing and fit it into the middle 70 % of the icon.
    xs = [p[0] for poly, _ in faces for p in poly]
    ys = [p[1] for poly, _ in faces for p in poly]
    scale = 0.70 * n / max(max(xs) - min(xs), max(ys) - min(ys))
    mx, my = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    faces = [([((x - mx) * scale + n / 2, (y - my) * scale + n / 2) for x, y in poly], color)
             for poly, color in faces]

    # Rounded square background with a vertical gradient; outside stays transparent.
    radius = n * 0.2
    margin = n * 0.03
    canvas = [None] * (n * n)
    for y in range(n):
        t = y / (n - 1)
        bg = tuple(round(BG_TOP[c] + (BG_BOTTOM[c] - BG_TOP[c]) * t) for c in range(3))
        for x in range(n):
            dx = max(margin + radius - x, 0, x - (n - margin - radius))
            dy = max(margin + radius - y, 0, y - (n - margin - radius))
            if dx * dx + dy * dy <= radius * radius:
                canvas[y * n + x] = bg
    for poly, color in faces:
        xs = [p[0] for p in poly]
        ys = [p[1] for p in poly]
        for y in range(max(0, int(min(ys))), min(n, int(max(ys)) + 1)):
            for x in range(max(0, int(min(xs))), min(n, int(max(xs)) + 1)):
                if canvas[y * n + x] is not None and inside(poly, x + 0.5, y + 0.5):
                    canvas[y * n + x] = color

    pixels = bytearray(size * size * 4)
    for py in range(size):
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SS):
                row = (py * SS + sy) * n + px * SS
                for sx in range(SS):
                    c = canvas[row + sx]
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            o = (py * size + px) * 4
            if a:
                pixels[o:o + 4] = bytes((r // a, g // a, b // a, round(255 * a / (SS * SS))))
    return pixels


out = Path("dist/linux/icons")
out.mkdir(parents=True, exist_ok=True)
for s in SIZES:
    png(out / f"quadrelle-{s}.png", s, draw(s))
