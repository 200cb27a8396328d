#!/usr/bin/env python3
"""Draws the small icons of the HUD and the menu (sound on and off, leaderboards, achievements,
share, settings) as white anti-aliased PNGs.

Shapes are signed-distance tests sampled 4 x 4 per pixel; no image library needed.
Run from the repository root: tools/make_icons.py
"""
import math
import struct
import zlib
from pathlib import Path

SIZE = 64
SS = 4


def png(path, rgba_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9))
    data += chunk(b"IEND", b"")
    Path(path).write_bytes(data)


def speaker(x, y):
    # Body: a small box and a cone opening to the right, in a 64 x 64 frame.
    if 10 <= x <= 22 and 24 <= y <= 40:
        return True
    if 22 <= x <= 36:
        half = 8 + (x - 22) * (16 - 8) / 14.0
        return abs(y - 32) <= half
    return False


def waves(x, y):
    r = math.hypot(x - 34, y - 32)
    ang = abs(math.atan2(y - 32, x - 34))
    if ang > 0.85:
        return False
    return abs(r - 14) <= 2.2 or abs(r - 23) <= 2.2


def cross(x, y):
    u, v = x - 48, y - 32
    if abs(u) > 9 or abs(v) > 9:
        return False
    return abs(u - v) <= 2.6 or abs(u + v) <= 2.6


def bars(x, y):
    # Three podium bars standing on one base line.
    for left, top in ((12, 30), (26, 16), (40, 24)):
        if left <= x <= left + 11 and top <= y <= 50:
            return True
    return 10 <= x <= 54 and 50 <= y <= 54


def star(x, y):
    # A five-pointed star: inside the pentagon or one of its points.
    u, v = x - 32, y - 33
    r = math.hypot(u, v)
    ang = math.atan2(v, u) + math.pi / 2
    k = (ang % (2 * math.pi / 5)) / (2 * math.pi / 5)
    # Radius of the outline at this angle, from 23 at the points to 10 between them.
    edge = 10 + (23 - 10) * abs(1 - 2 * k) ** 1.6
    return r <= edge


def segment(x, y, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width


def share(x, y):
    # Three nodes, one on the left joined to two on the right.
    nodes = ((18, 32), (45, 17), (45, 47))
    if any(math.hypot(x - nx, y - ny) <= 7.5 for nx, ny in nodes):
        return True
    return segment(x, y, 18, 32, 45, 17, 2.2) or segment(x, y, 18, 32, 45, 47, 2.2)


def gear(x, y):
    # A wheel of eight square teeth round a ring with a round hole.
    u, v = x - 32, y - 32
    r = math.hypot(u, v)
    if r <= 8.5:
        return False
    if r <= 19:
        return True
    ang = math.atan2(v, u) % (2 * math.pi / 8) - math.pi / 8
    return r <= 27 and abs(r * math.sin(ang)) <= 5


def draw(path, shape):
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            hits = 0
            for sy in range(SS):
                for sx in range(SS):
                    x = px + (sx + 0.5) / SS
                    y = py + (sy + 0.5) / SS
                    hits += 1 if shape(x, y) else 0
            a = round(255 * hits / (SS * SS))
            row += [255, 255, 255, a]
        rows.append(row)
    png(path, rows)


out = Path("assets/ui")
out.mkdir(parents=True, exist_ok=True)
draw(out / "sound_on.png", lambda x, y: speaker(x, y) or waves(x, y))
draw(out / "sound_off.png", lambda x, y: speaker(x, y) or cross(x, y))
draw(out / "leaderboards.png", bars)
draw(out / "achievements.png", star)
draw(out / "share.png", share)
draw(out / "settings.png", gear)
