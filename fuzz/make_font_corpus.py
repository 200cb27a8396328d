#!/usr/bin/env python3
"""Writes the font fuzzer's small seeds into fuzz/corpus_font_file/: TrueType files of five glyphs
with every structure the font check and the reader walk (simple glyphs with repeated flags and
off-curve points, composite glyphs nested two deep, each kind of character map the reader knows,
short and long glyph locations, kerning in 'kern' and in GPOS pair adjustments of both formats).
Small seeds let the fuzzer reach those structures in a few mutations, where the shipped fonts
(run_fuzz.sh adds them too) are mostly outline bytes.

Usage: fuzz/make_font_corpus.py [OUT_DIR]
"""
import os
import struct
import sys


def u16(*values):
    return b"".join(struct.pack(">H", v & 0xFFFF) for v in values)


def s16(*values):
    return b"".join(struct.pack(">h", v) for v in values)


def simple_glyph(contours, box):
    """contours: lists of (x, y, on_curve). Flags repeat where two in a row agree."""
    ends, flags, xs, ys = [], [], b"", b""
    count, px, py = 0, 0, 0
    for contour in contours:
        for x, y, on in contour:
            dx, dy = x - px, y - py
            px, py = x, y
            flag = 1 if on else 0
            if dx == 0:
                flag |= 16
            elif -255 <= dx <= 255:
                flag |= 2 | (16 if dx > 0 else 0)
                xs += bytes([abs(dx)])
            else:
                xs += s16(dx)
            if dy == 0:
                flag |= 32
            elif -255 <= dy <= 255:
                flag |= 4 | (32 if dy > 0 else 0)
                ys += bytes([abs(dy)])
            else:
                ys += s16(dy)
            flags.append(flag)
        count += len(contour)
        ends.append(count - 1)
    packed = b""
    i = 0
    while i < len(flags):
        run = 1
        while i + run < len(flags) and flags[i + run] == flags[i] and run < 255:
            run += 1
        if run > 1:
            packed += bytes([flags[i] | 8, run - 1])
        else:
            packed += bytes([flags[i]])
        i += run
    data = s16(len(contours), *box) + u16(*ends) + u16(1) + b"\x00" + packed + xs + ys
    return data + b"\x00" * (len(data) % 2)


def composite_glyph(parts, box):
    """parts: (glyph, dx, dy, scale or None)."""
    data = s16(-1, *box)
    for k, (glyph, dx, dy, scale) in enumerate(parts):
        flags = 2  # ARGS_ARE_XY_VALUES
        words = not (-128 <= dx <= 127 and -128 <= dy <= 127)
        if words:
            flags |= 1
        if scale is not None:
            flags |= 8
        if k + 1 < len(parts):
            flags |= 0x20
        data += u16(flags, glyph)
        data += s16(dx, dy) if words else struct.pack(">bb", dx, dy)
        if scale is not None:
            data += s16(int(scale * 16384))
    return data + b"\x00" * (len(data) % 2)


GLYPHS = [
    simple_glyph([[(50, 0, 1), (50, 700, 1), (450, 700, 1), (450, 0, 1)],
                  [(100, 50, 1), (400, 50, 1), (400, 650, 1), (100, 650, 1)]], (50, 0, 450, 700)),
    b"",  # space
    simple_glyph([[(0, 0, 1), (300, 700, 0), (600, 0, 1), (300, 100, 0), (250, 50, 0)]],
                 (0, 0, 600, 700)),
    composite_glyph([(2, 20, -10, None)], (20, -10, 620, 690)),
    composite_glyph([(3, 400, 0, 0.5), (2, -30, 5, None)], (-30, -5, 720, 705)),
]
ADVANCES = [(500, 50), (250, 0), (620, 0)]
LSBS = [20, -30]


def cmap_table(kind):
    if kind == 4:
        ends, starts, deltas, offsets = [0x20, 0x43, 0xFFFF], [0x20, 0x41, 0xFFFF], [1 - 0x20, 0, 1], [0, 4, 0]
        segs = len(ends)
        rng = 2 * (1 << (segs.bit_length() - 1))
        sub = u16(4, 0, 0, 2 * segs, rng, (segs.bit_length() - 1), 2 * segs - rng)
        sub += u16(*ends) + u16(0) + u16(*starts) + u16(*deltas) + u16(*offsets) + u16(2, 3, 4)
        sub = sub[:2] + u16(len(sub)) + sub[4:]
        records = [(3, 1)]
    elif kind == 12:
        groups = [(0x20, 0x20, 1), (0x41, 0x43, 2)]
        sub = u16(12, 0) + struct.pack(">III", 16 + 12 * len(groups), 0, len(groups))
        sub += b"".join(struct.pack(">III", *g) for g in groups)
        records = [(3, 10)]
    elif kind == 6:
        ids = [1] + [0] * (0x41 - 0x21) + [2, 3, 4]
        sub = u16(6, 10 + 2 * len(ids), 0, 0x20, len(ids)) + u16(*ids)
        records = [(0, 3)]
    else:
        ids = bytes([1 if c == 0x20 else 2 + c - 0x41 if 0x41 <= c <= 0x43 else 0 for c in range(256)])
        sub = u16(0, 262, 0) + ids
        records = [(1, 0), (0, 3)]  # the Macintosh record is skipped by the reader
    head = u16(0, len(records))
    at = 4 + 8 * len(records)
    for platform, encoding in records:
        head += u16(platform, encoding) + struct.pack(">I", at)
    return head + sub


def kern_table():
    pairs = [(2, 3, -40), (3, 4, 25)]
    sub = u16(0, 14 + 6 * len(pairs), 1, len(pairs), 6, 0, 6)
    sub += b"".join(u16(a, b) + s16(v) for a, b, v in pairs)
    return u16(0, 1) + sub


def gpos_table():
    # Pair adjustment, format 1: glyph 2 and 3 first, a pair set each.
    cov1 = u16(1, 2, 2, 3)
    set_a = u16(1, 3) + s16(-50)
    set_b = u16(2, 2) + s16(-10) + u16(4) + s16(30)
    base = 10 + 2 * 2
    fmt1 = u16(1, 0, 4, 0, 2, base + len(cov1), base + len(cov1) + len(set_a)) + cov1 + set_a + set_b
    fmt1 = fmt1[:2] + u16(base) + fmt1[4:]
    # Pair adjustment, format 2: classes of first and second glyphs.
    cov2 = u16(2, 1, 2, 4, 0)
    class1 = u16(1, 2, 3, 1, 0, 1)
    class2 = u16(2, 1, 3, 4, 1)
    records = s16(0, 0, -20, 15)
    at = 16 + len(records)
    fmt2 = u16(2, at, 4, 0, at + len(cov2), at + len(cov2) + len(class1), 2, 2) + records
    fmt2 += cov2 + class1 + class2

    def lookup(sub):
        return u16(2, 0, 1, 8) + sub

    lookups = [lookup(fmt1), lookup(fmt2)]
    # A lookup of another kind, which the reader passes over.
    lookups.insert(1, u16(1, 0, 1, 8) + u16(1, 6, 0) + u16(1, 1, 2))
    lst = u16(len(lookups))
    at = 2 + 2 * len(lookups)
    for lk in lookups:
        lst += u16(at)
        at += len(lk)
    lst += b"".join(lookups)
    return u16(1, 0, 0, 0, 10) + lst


def font(cmap_kind=4, long_loca=False, gpos=True, kern=True):
    glyf, offsets = b"", [0]
    for g in GLYPHS:
        glyf += g
        offsets.append(len(glyf))
    loca = b"".join(struct.pack(">I", o) for o in offsets) if long_loca else u16(*(o // 2 for o in offsets))
    head = struct.pack(">IIII", 0x00010000, 0x00010000, 0, 0x5F0F3CF5) + u16(0, 1000)
    head += b"\x00" * 16 + s16(-30, -10, 720, 705) + u16(0, 8, 2) + s16(1 if long_loca else 0, 0)
    hhea = struct.pack(">I", 0x00010000) + s16(800, -200, 0) + u16(620) + s16(-30, 0, 720, 1, 0, 0)
    hhea += b"\x00" * 8 + s16(0) + u16(len(ADVANCES))
    hmtx = b"".join(u16(a) + s16(l) for a, l in ADVANCES) + s16(*LSBS)
    maxp = struct.pack(">I", 0x00005000) + u16(len(GLYPHS))
    tables = {"cmap": cmap_table(cmap_kind), "glyf": glyf, "head": head, "hhea": hhea,
              "hmtx": hmtx, "loca": loca, "maxp": maxp}
    if kern:
        tables["kern"] = kern_table()
    if gpos:
        tables["GPOS"] = gpos_table()
    tags = sorted(tables)
    n = len(tags)
    out = struct.pack(">IHHHH", 0x00010000, n, 16 * (1 << (n.bit_length() - 1)), n.bit_length() - 1,
                      16 * n - 16 * (1 << (n.bit_length() - 1)))
    at = 12 + 16 * n
    body = b""
    for tag in tags:
        data = tables[tag]
        out += tag.encode() + struct.pack(">III", 0, at + len(body), len(data))
        body += data + b"\x00" * (-len(data) % 4)
    return out + body


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus_font_file")
    os.makedirs(out, exist_ok=True)
    seeds = {
        "five-glyphs.ttf": font(),
        "five-glyphs-long-loca.ttf": font(long_loca=True),
        "five-glyphs-kern-only.ttf": font(gpos=False),
        "five-glyphs-cmap12.ttf": font(cmap_kind=12, kern=False),
        "five-glyphs-cmap6.ttf": font(cmap_kind=6, gpos=False, kern=False),
        "five-glyphs-cmap0.ttf": font(cmap_kind=0),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
