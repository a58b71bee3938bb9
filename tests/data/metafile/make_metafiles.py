#!/usr/bin/env python3
"""Writes the small metafiles the player's tests draw: each record kind, the mapping modes,
clipping and text alignment, as enhanced metafiles (.emf) and Windows metafiles (.wmf).

Run it from anywhere; it writes beside itself. The golden images in golden/ are made by the
tests (TESSARIN_UPDATE_GOLDEN=1) and checked by eye before they are kept."""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def rgb(r, g, b):
    return r | g << 8 | b << 16


# Device-independent bitmaps ---------------------------------------------------------------------

def dib_header(width, height, bits, colors=0, compression=0, image=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, image, 3780, 3780, colors, 0)


def dib24(rows):
    """rows: top row first, each a list of (r, g, b); stored bottom row first."""
    height, width = len(rows), len(rows[0])
    data = b""
    for row in reversed(rows):
        line = b"".join(struct.pack("BBB", b, g, r) for (r, g, b) in row)
        data += line + b"\0" * ((4 - len(line) % 4) % 4)
    return dib_header(width, height, 24, image=len(data)), data


def dib8(rows, palette):
    height, width = len(rows), len(rows[0])
    table = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in palette)
    data = b""
    for row in reversed(rows):
        line = bytes(row)
        data += line + b"\0" * ((4 - len(line) % 4) % 4)
    return dib_header(width, height, 8, len(palette), image=len(data)) + table, data


def dib1(rows, palette=((0, 0, 0), (255, 255, 255))):
    height, width = len(rows), len(rows[0])
    table = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in palette)
    data = b""
    for row in reversed(rows):
        line = bytearray((width + 7) // 8)
        for x, bit in enumerate(row):
            if bit:
                line[x // 8] |= 0x80 >> (x % 8)
        data += bytes(line) + b"\0" * ((4 - len(line) % 4) % 4)
    return dib_header(width, height, 1, 2, image=len(data)) + table, data


def checker(n, a, b, size=1):
    return [[a if ((x // size + y // size) % 2 == 0) else b for x in range(n)] for y in range(n)]


# Enhanced metafiles -------------------------------------------------------------------------------

class Emf:
    """Records in a device of 96 pixels per inch; the frame covers width x height pixels."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.records = []
        self.handles = 1

    def rec(self, kind, payload=b""):
        while len(payload) % 4:
            payload += b"\0"
        self.records.append(struct.pack("<II", kind, 8 + len(payload)) + payload)

    def bounds(self):
        return struct.pack("<iiii", 0, 0, self.width - 1, self.height - 1)

    def data(self):
        frame = (0, 0, round(self.width * 2540 / 96) - 1, round(self.height * 2540 / 96) - 1)
        body = b"".join(self.records) + struct.pack("<IIIII", 14, 20, 0, 16, 20)
        header = struct.pack("<II", 1, 108) + self.bounds() + struct.pack("<iiii", *frame)
        size = 108 + len(body)
        header += struct.pack("<IIIIHHIIIiiii", 0x464D4520, 0x10000, size, len(self.records) + 2, self.handles, 0,
                              0, 0, 0, 9600, 9600, 2540, 2540)
        header += struct.pack("<IIIii", 0, 0, 0, 2540000, 2540000)
        return header + body

    def handle(self):
        h = self.handles
        self.handles += 1
        return h

    # objects
    def pen(self, style, width, color):
        h = self.handle()
        self.rec(38, struct.pack("<IIiiI", h, style, width, 0, color))
        return h

    def ext_pen(self, style, width, color):
        h = self.handle()
        self.rec(95, struct.pack("<IIIIIIIIIII", h, 0, 0, 0, 0, style, width, 0, color, 0, 0))
        return h

    def brush(self, style, color, hatch=0):
        h = self.handle()
        self.rec(39, struct.pack("<IIII", h, style, color, hatch))
        return h

    def pattern_brush(self, info, bits):
        h = self.handle()
        self.rec(94, struct.pack("<IIIIII", h, 0, 32, len(info), 32 + len(info), len(bits)) + info + bits)
        return h

    def font(self, height, face="Arial", weight=400, escapement=0, italic=0, underline=0, strike=0, width=0):
        h = self.handle()
        name = face.encode("utf-16-le").ljust(64, b"\0")
        logfont = struct.pack("<iiiiiBBBBBBBB", height, width, escapement, escapement, weight, italic, underline,
                              strike, 0, 0, 0, 0, 0) + name
        self.rec(82, struct.pack("<I", h) + logfont + b"\0" * (332 - 92))
        return h

    def palette(self, colors):
        h = self.handle()
        entries = b"".join(struct.pack("BBBB", c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF, 0) for c in colors)
        self.rec(49, struct.pack("<IHH", h, 0x300, len(colors)) + entries)
        return h

    def select(self, h):
        self.rec(37, struct.pack("<I", h))

    def stock(self, index):
        self.select(0x80000000 | index)

    def delete(self, h):
        self.rec(40, struct.pack("<I", h))

    # state
    def u32(self, kind, value):
        self.rec(kind, struct.pack("<I", value))

    def map_mode(self, m):
        self.u32(17, m)

    def bk_mode(self, m):
        self.u32(18, m)

    def fill_mode(self, m):
        self.u32(19, m)

    def rop2(self, m):
        self.u32(20, m)

    def text_align(self, m):
        self.u32(22, m)

    def text_color(self, c):
        self.u32(24, c)

    def bk_color(self, c):
        self.u32(25, c)

    def pair(self, kind, a, b):
        self.rec(kind, struct.pack("<ii", a, b))

    def window_ext(self, x, y):
        self.pair(9, x, y)

    def window_org(self, x, y):
        self.pair(10, x, y)

    def viewport_ext(self, x, y):
        self.pair(11, x, y)

    def viewport_org(self, x, y):
        self.pair(12, x, y)

    def world(self, m11, m12, m21, m22, dx, dy, mode=None):
        xf = struct.pack("<ffffff", m11, m12, m21, m22, dx, dy)
        if mode is None:
            self.rec(35, xf)
        else:
            self.rec(36, xf + struct.pack("<I", mode))

    def save(self):
        self.rec(33)

    def restore(self, n=-1):
        self.rec(34, struct.pack("<i", n))

    # drawing
    def box(self, kind, l, t, r, b, *more):
        self.rec(kind, struct.pack("<iiii", l, t, r, b) + struct.pack("<%di" % len(more), *more))

    def rectangle(self, *r):
        self.box(43, *r)

    def ellipse(self, *r):
        self.box(42, *r)

    def round_rect(self, l, t, r, b, w, h):
        self.box(44, l, t, r, b, w, h)

    def arc(self, kind, l, t, r, b, xs, ys, xe, ye):
        self.box(kind, l, t, r, b, xs, ys, xe, ye)

    def poly(self, kind, points):
        self.rec(kind, self.bounds() + struct.pack("<I", len(points)) +
                 b"".join(struct.pack("<ii", x, y) for x, y in points))

    def poly16(self, kind, points):
        self.rec(kind, self.bounds() + struct.pack("<I", len(points)) +
                 b"".join(struct.pack("<hh", x, y) for x, y in points))

    def poly_poly(self, kind, figures):
        points = [p for f in figures for p in f]
        self.rec(kind, self.bounds() + struct.pack("<II", len(figures), len(points)) +
                 b"".join(struct.pack("<I", len(f)) for f in figures) +
                 b"".join(struct.pack("<ii", x, y) for x, y in points))

    def move(self, x, y):
        self.pair(27, x, y)

    def line(self, x, y):
        self.pair(54, x, y)

    def text(self, x, y, s, options=0, rect=(0, 0, 0, 0), dx=None):
        chars = s.encode("utf-16-le")
        n = len(s)
        off_string = 76
        off_dx = off_string + (len(chars) + 3) // 4 * 4
        if dx is None:
            dx_bytes = b""
            off_dx_field = 0
        else:
            dx_bytes = b"".join(struct.pack("<i", d) for d in dx)
            off_dx_field = off_dx
        payload = self.bounds() + struct.pack("<Iff", 1, 0, 0)
        payload += struct.pack("<iiIII", x, y, n, off_string, options) + struct.pack("<iiii", *rect)
        payload += struct.pack("<I", off_dx_field)
        payload += chars + b"\0" * ((4 - len(chars) % 4) % 4) + dx_bytes
        self.rec(84, payload)

    def stretch_dib(self, x, y, w, h, info, bits, rop=0xCC0020, src=None):
        width = struct.unpack_from("<i", info, 4)[0]
        height = abs(struct.unpack_from("<i", info, 8)[0])
        sx, sy, sw, sh = src if src else (0, 0, width, height)
        off_bmi = 80
        off_bits = off_bmi + len(info)
        self.rec(81, self.bounds() + struct.pack("<iiiiiiIIIIIIii", x, y, sx, sy, sw, sh, off_bmi, len(info),
                                                  off_bits, len(bits), 0, rop, w, h) + info + bits)

    def blt(self, kind, x, y, w, h, rop, info, bits, extra=b"", src_size=None, trailing=b""):
        # BITBLT (76) and its relatives share the first 100 bytes.
        fixed = {76: 100, 77: 108, 78: 128, 114: 108, 116: 108}[kind]
        off_bmi = fixed
        off_bits = off_bmi + len(info)
        body = self.bounds() + struct.pack("<iiiiIii", x, y, w, h, rop, 0, 0) + struct.pack("<ffffff", 1, 0, 0, 1, 0, 0)
        body += struct.pack("<IIIIII", 0xFFFFFF, 0, off_bmi, len(info), off_bits, len(bits))
        if kind in (77, 114, 116):
            body += struct.pack("<ii", *src_size)
        body += extra
        assert len(body) + 8 == fixed, (kind, len(body))
        self.rec(kind, body + info + bits + trailing)


def emf_shapes():
    e = Emf(200, 150)
    e.select(e.pen(0, 3, rgb(0, 0, 160)))
    e.select(e.brush(0, rgb(255, 200, 0)))
    e.rectangle(10, 10, 60, 50)
    e.select(e.brush(0, rgb(0, 180, 0)))
    e.ellipse(70, 10, 130, 50)
    e.select(e.brush(0, rgb(200, 0, 200)))
    e.round_rect(140, 10, 190, 50, 20, 20)
    e.select(e.pen(0, 1, rgb(200, 0, 0)))
    e.select(e.brush(0, rgb(150, 200, 255)))
    e.poly(3, [(10, 70), (60, 70), (35, 110)])
    e.poly16(87, [(70, 70), (90, 110), (110, 70), (130, 110)])
    e.move(140, 70)
    e.line(190, 110)
    e.select(e.pen(1, 1, rgb(0, 0, 0)))
    e.move(140, 110)
    e.line(190, 70)
    e.select(e.pen(0, 2, rgb(0, 0, 0)))
    e.arc(45, 10, 115, 50, 145, 50, 115, 10, 130)
    e.select(e.brush(0, rgb(255, 120, 120)))
    e.arc(46, 60, 115, 100, 145, 100, 115, 60, 130)
    e.arc(47, 110, 115, 150, 145, 150, 130, 130, 115)
    e.rec(41, struct.pack("<iiIff", 175, 130, 15, 0, 270))
    return e.data()


def emf_paths():
    e = Emf(200, 150)
    e.select(e.pen(0, 2, rgb(0, 0, 0)))
    e.poly(2, [(10, 60), (30, 0), (60, 120), (90, 60)])
    e.select(e.brush(0, rgb(100, 180, 255)))
    e.rec(59)  # begin path
    e.move(100, 60)
    e.poly(5, [(120, 0), (170, 0), (190, 60)])
    e.poly(6, [(145, 20)])
    e.rec(61)  # close figure
    e.rec(60)  # end path
    e.rec(63, e.bounds())  # stroke and fill
    square = lambda x, y, s: [(x, y), (x + s, y), (x + s, y + s), (x, y + s)]
    e.select(e.brush(0, rgb(0, 160, 0)))
    e.fill_mode(1)
    e.poly_poly(8, [square(10, 80, 60), square(25, 95, 30)])
    e.fill_mode(2)
    e.poly_poly(8, [square(110, 80, 60), square(125, 95, 30)])
    e.rec(59)
    e.ellipse(80, 120, 100, 140)
    e.rec(60)
    e.rec(62, e.bounds())  # fill only
    e.rec(59)
    e.rectangle(180, 120, 195, 145)
    e.rec(60)
    e.rec(64, e.bounds())  # stroke only
    return e.data()


def emf_brushes():
    e = Emf(200, 150)
    e.select(e.pen(5, 0, 0))
    e.bk_color(rgb(255, 255, 180))
    for i in range(6):
        e.bk_mode(2 if i < 3 else 1)
        e.select(e.brush(2, rgb(0, 0, 180), i))
        e.rectangle(10 + i * 30, 10, 35 + i * 30, 50)
    info, bits = dib24(checker(8, (255, 0, 0), (255, 255, 255), 2))
    e.select(e.pattern_brush(info, bits))
    e.rectangle(10, 60, 90, 100)
    for i, stock in enumerate([0, 1, 2, 3, 4]):
        e.stock(stock)
        e.stock(7)
        e.rectangle(100 + i * 18, 60, 115 + i * 18, 100)
    e.stock(5)
    e.select(e.pen(0, 3, rgb(0, 120, 0)))
    e.rectangle(10, 110, 190, 140)
    return e.data()


def emf_text():
    e = Emf(240, 160)
    e.select(e.pen(0, 1, rgb(255, 0, 0)))
    # Marks where each run is anchored.
    for x, y in [(10, 10), (120, 45), (230, 75), (120, 100)]:
        e.move(x - 4, y)
        e.line(x + 5, y)
        e.move(x, y - 4)
        e.line(x, y + 5)
    e.select(e.font(-16, "Arial"))
    e.bk_mode(1)
    e.text_color(rgb(0, 0, 0))
    e.text_align(0)  # left, top
    e.text(10, 10, "Left top")
    e.text_align(6 | 24)  # centre, baseline
    e.select(e.font(-16, "Times New Roman", weight=700))
    e.text(120, 45, "Centre base")
    e.text_align(2 | 8)  # right, bottom
    e.select(e.font(-14, "Courier New", italic=1, underline=1))
    e.text(230, 75, "Right bottom")
    e.text_align(6 | 24)
    e.select(e.font(-16, "Arial"))
    e.text(120, 100, "S p a c e d", dx=[14] * 11)
    # Clipped and opaque text.
    e.text_align(0)
    e.bk_color(rgb(200, 230, 255))
    e.text(10, 115, "Clipped text run", options=4 | 2, rect=(10, 115, 80, 131))
    e.select(e.font(-14, "Arial", escapement=900))
    e.text_color(rgb(0, 0, 200))
    e.text(220, 150, "Up")
    e.bk_mode(2)
    e.bk_color(rgb(255, 255, 0))
    e.select(e.font(-14, "Arial", strike=1))
    e.text_color(rgb(0, 120, 0))
    e.text(100, 130, "Opaque")
    return e.data()


def emf_mapping():
    e = Emf(200, 200)
    e.select(e.pen(5, 0, 0))
    # Anisotropic: a window of 1000 x 1000 units onto the top-left 100 x 100 pixels.
    e.save()
    e.map_mode(8)
    e.window_org(0, 0)
    e.window_ext(1000, 1000)
    e.viewport_org(0, 0)
    e.viewport_ext(100, 100)
    e.select(e.brush(0, rgb(255, 0, 0)))
    e.rectangle(100, 100, 900, 500)
    e.restore()
    # Low metric: tenths of a millimetre, y upwards from the origin put at (100, 100).
    e.save()
    e.map_mode(2)
    e.viewport_org(100, 100)
    e.select(e.brush(0, rgb(0, 160, 0)))
    e.rectangle(50, -50, 200, -250)  # below and right of the origin
    e.restore()
    # Isotropic: a wide window in a square viewport keeps circles round.
    e.save()
    e.map_mode(7)
    e.window_ext(400, 200)
    e.viewport_ext(100, 100)
    e.viewport_org(100, 0)
    e.select(e.brush(0, rgb(0, 0, 255)))
    e.ellipse(0, 0, 200, 200)
    e.restore()
    # World transform: a square turned by 30 degrees about (50, 150).
    e.save()
    c, s = math.cos(math.radians(30)), math.sin(math.radians(30))
    e.world(c, s, -s, c, 50, 150)
    e.select(e.brush(0, rgb(255, 160, 0)))
    e.rectangle(-25, -25, 25, 25)
    e.world(1, 0, 0, 1, 0, 0, mode=1)  # identity
    e.restore()
    # Scaled through a modified transform: the same square twice as large.
    e.save()
    e.world(2, 0, 0, 2, 0, 0, mode=4)
    e.world(1, 0, 0, 1, 5, 30, mode=2)
    e.select(e.brush(0, rgb(160, 0, 160)))
    e.rectangle(0, 0, 20, 20)
    e.restore()
    return e.data()


def emf_clipping():
    e = Emf(200, 150)
    e.select(e.pen(5, 0, 0))
    e.select(e.brush(0, rgb(0, 120, 255)))
    e.save()
    e.rec(30, struct.pack("<iiii", 10, 10, 90, 60))  # intersect
    e.rec(29, struct.pack("<iiii", 30, 20, 50, 40))  # exclude a hole
    e.rectangle(0, 0, 200, 150)
    e.restore()
    e.save()
    e.rec(59)
    e.ellipse(110, 10, 190, 70)
    e.rec(60)
    e.rec(67, struct.pack("<I", 5))  # clip to the path
    e.select(e.brush(2, rgb(200, 0, 0), 4))
    e.bk_mode(1)
    e.rectangle(100, 0, 200, 80)
    e.restore()
    # A region of two rectangles in device pixels.
    rects = [(10, 90, 60, 110), (40, 120, 100, 140)]
    rgn = struct.pack("<IIIIiiii", 32, 1, len(rects), 16 * len(rects), 10, 90, 100, 140)
    rgn += b"".join(struct.pack("<iiii", *r) for r in rects)
    e.rec(75, struct.pack("<II", len(rgn), 5) + rgn)
    e.select(e.brush(0, rgb(0, 160, 0)))
    e.rectangle(0, 80, 200, 150)
    e.rec(75, struct.pack("<II", 0, 5))  # back to no clip
    e.select(e.brush(0, rgb(255, 200, 0)))
    e.rectangle(150, 100, 190, 140)
    return e.data()


def emf_bitmaps():
    e = Emf(200, 150)
    info, bits = dib24(checker(4, (255, 0, 0), (0, 0, 255)))
    e.stretch_dib(10, 10, 60, 60, info, bits)
    info8, bits8 = dib8([[0, 1, 2, 3], [1, 2, 3, 0], [2, 3, 0, 1], [3, 0, 1, 2]],
                        [(0, 0, 0), (255, 255, 0), (0, 200, 0), (255, 255, 255)])
    e.blt(77, 80, 10, 40, 40, 0xCC0020, info8, bits8, src_size=(4, 4))
    info1, bits1 = dib1(checker(8, 0, 1, 2))
    e.blt(77, 130, 10, 60, 60, 0xCC0020, info1, bits1, src_size=(8, 8))
    # A masked copy: the source shows where the mask is set, the blue background elsewhere.
    e.select(e.pen(5, 0, 0))
    e.select(e.brush(0, rgb(0, 0, 255)))
    e.rectangle(10, 80, 70, 140)
    src, src_bits = dib24([[(255, 255, 0)] * 6 for _ in range(6)])
    mask, mask_bits = dib1([[1 if abs(x - 2.5) + abs(y - 2.5) < 3 else 0 for x in range(6)] for y in range(6)])
    extra = struct.pack("<iiIIIII", 0, 0, 0, 128 + len(src) + len(src_bits), len(mask),
                        128 + len(src) + len(src_bits) + len(mask), len(mask_bits))
    rop = (0xAA0029 << 8 & 0xFF000000) | 0xCC0020
    e.blt(78, 10, 80, 60, 60, rop, src, src_bits, extra=extra, trailing=mask + mask_bits)
    # Exclusive or: a white square flips the colours below.
    e.rectangle(80, 80, 130, 140)
    white, white_bits = dib24([[(255, 255, 255)] * 2 for _ in range(2)])
    e.blt(77, 90, 90, 30, 30, 0x660046, white, white_bits, src_size=(2, 2))
    # Half-transparent red blended over the blue square.
    red = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 32, 0, 16, 3780, 3780, 0, 0)
    red_bits = struct.pack("<BBBB", 0, 0, 255, 255) * 4
    e.rectangle(140, 80, 190, 140)
    e.blt(114, 150, 90, 30, 40, 128 << 16, red, red_bits, src_size=(2, 2))
    return e.data()


def emf_rop2():
    e = Emf(200, 100)
    e.select(e.pen(5, 0, 0))
    e.select(e.brush(0, rgb(255, 0, 0)))
    e.rectangle(10, 10, 90, 90)
    e.rop2(7)  # exclusive or with the pen colour
    e.select(e.brush(0, rgb(255, 255, 0)))
    e.rectangle(50, 30, 130, 70)
    e.rop2(6)  # invert what is there
    e.rectangle(110, 10, 150, 90)
    e.rop2(11)  # nothing
    e.select(e.brush(0, rgb(0, 0, 0)))
    e.rectangle(160, 10, 190, 90)
    e.rop2(13)
    e.select(e.pen(0, 1, rgb(0, 0, 0)))
    e.move(160, 50)
    e.line(190, 50)
    return e.data()


def emf_plus_and_unknown():
    e = Emf(100, 100)
    # A comment carrying records of the richer format, which the plain records below repeat.
    plus = struct.pack("<HHII", 0x4001, 1, 28, 16) + struct.pack("<III", 0xDBC01002, 1, 0)
    e.rec(70, struct.pack("<I", 4 + len(plus)) + b"EMF+" + plus)
    e.rec(9999, b"\x01\x02\x03\x04")  # a kind nobody knows
    e.select(e.pen(0, 1, rgb(0, 0, 0)))
    e.select(e.brush(0, rgb(0, 128, 255)))
    e.rectangle(20, 20, 80, 80)
    return e.data()


def emf_palette():
    e = Emf(120, 60)
    pal = e.palette([rgb(255, 0, 0), rgb(0, 200, 0), rgb(0, 0, 255), rgb(255, 255, 0)])
    e.rec(48, struct.pack("<I", pal))
    e.select(e.pen(5, 0, 0))
    for i in range(4):
        e.select(e.brush(0, 0x01000000 | i))
        e.rectangle(5 + i * 25, 5, 28 + i * 25, 25)
    # A bitmap whose colour table holds palette indices.
    info = dib_header(4, 1, 8, 4) + struct.pack("<HHHH", 3, 2, 1, 0)
    bits = bytes([0, 1, 2, 3])
    off_bmi = 80
    e.rec(81, e.bounds() + struct.pack("<iiiiiiIIIIIIii", 5, 30, 0, 0, 4, 1, off_bmi, len(info), off_bmi + len(info),
                                       len(bits), 1, 0xCC0020, 100, 25) + info + bits)
    return e.data()


# Windows metafiles --------------------------------------------------------------------------------

class Wmf:
    def __init__(self, bounds=None, inch=1440):
        self.bounds, self.inch = bounds, inch
        self.records = []
        self.objects = 0
        self.max_record = 3

    def rec(self, function, *words, raw=b""):
        payload = struct.pack("<%dh" % len(words), *[w if w < 0x8000 else w - 0x10000 for w in words]) + raw
        if len(payload) % 2:
            payload += b"\0"
        size = 3 + len(payload) // 2
        self.max_record = max(self.max_record, size)
        self.records.append(struct.pack("<IH", size, function) + payload)

    def obj(self):
        self.objects += 1
        return self.objects - 1  # the lowest free slot: nothing is deleted in these files

    def data(self):
        body = b"".join(self.records) + struct.pack("<IH", 3, 0)
        header = struct.pack("<HHHIHIH", 1, 9, 0x300, 9 + len(body) // 2, self.objects, self.max_record, 0)
        out = header + body
        if self.bounds:
            l, t, r, b = self.bounds
            head = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, l, t, r, b, self.inch, 0)
            checksum = 0
            for i in range(0, 20, 2):
                checksum ^= struct.unpack_from("<H", head, i)[0]
            out = head + struct.pack("<H", checksum) + out
        return out

    @staticmethod
    def color(c):
        return (c & 0xFFFF, c >> 16)

    def pen(self, style, width, color):
        self.rec(0x02FA, style, width, 0, *self.color(color))
        return self.obj()

    def brush(self, style, color, hatch=0):
        self.rec(0x02FC, style, *self.color(color), hatch)
        return self.obj()

    def font(self, height, face="Arial", weight=400, escapement=0, italic=0, underline=0):
        raw = struct.pack("<hhhhhBBBBBBBB", height, 0, escapement, escapement, weight, italic, underline, 0, 0, 0, 0,
                          0, 0) + face.encode("latin-1").ljust(32, b"\0")
        self.rec(0x02FB, raw=raw)
        return self.obj()

    def select(self, index):
        self.rec(0x012D, index)

    def window(self, x, y, w, h):
        self.rec(0x020B, y, x)
        self.rec(0x020C, h, w)

    def rectangle(self, l, t, r, b):
        self.rec(0x041B, b, r, t, l)

    def ellipse(self, l, t, r, b):
        self.rec(0x0418, b, r, t, l)


def wmf_shapes():
    w = Wmf((0, 0, 2000, 1500))  # 2000 x 1500 twips: 133 x 100 pixels at 96 per inch
    w.rec(0x0103, 8)
    w.window(0, 0, 2000, 1500)
    w.select(w.pen(0, 30, rgb(0, 0, 160)))
    w.select(w.brush(0, rgb(255, 200, 0)))
    w.rectangle(100, 100, 600, 500)
    w.select(w.brush(0, rgb(0, 180, 0)))
    w.ellipse(700, 100, 1300, 500)
    w.select(w.brush(0, rgb(200, 0, 200)))
    w.rec(0x061C, 200, 200, 500, 1900, 100, 1400)  # round rectangle
    w.select(w.pen(0, 10, rgb(200, 0, 0)))
    w.select(w.brush(0, rgb(150, 200, 255)))
    w.rec(0x0324, 3, 100, 700, 600, 700, 350, 1100)  # polygon
    w.rec(0x0538, 2, 4, 4, 700, 700, 1300, 700, 1300, 1100, 700, 1100, 850, 800, 1150, 800, 1150, 1000, 850,
          1000)  # two squares, the inner one a hole
    w.rec(0x0325, 3, 1400, 700, 1650, 1100, 1900, 700)  # polyline
    w.rec(0x0214, 1100, 1400)
    w.rec(0x0213, 700, 1900)
    w.select(w.pen(0, 20, rgb(0, 0, 0)))
    w.rec(0x0817, 1200, 100, 1200, 600, 1450, 600, 1150, 100)  # arc
    w.select(w.brush(0, rgb(255, 120, 120)))
    w.rec(0x081A, 1450, 1000, 1200, 1000, 1450, 1250, 1150, 700)  # pie
    w.rec(0x0830, 1450, 1500, 1450, 1300, 1450, 1550, 1150, 1300)  # chord
    return w.data()


def wmf_text():
    w = Wmf((0, 0, 240, 120), inch=96)
    w.window(0, 0, 240, 120)
    w.select(w.pen(0, 1, rgb(255, 0, 0)))
    for x, y in [(10, 10), (230, 40), (120, 70)]:
        w.rec(0x0214, y, x - 4)
        w.rec(0x0213, y, x + 5)
        w.rec(0x0214, y - 4, x)
        w.rec(0x0213, y + 5, x)
    w.select(w.font(-16, "Arial"))
    w.rec(0x0102, 1)  # transparent
    w.rec(0x012E, 0)
    text = b"TextOut"
    w.rec(0x0521, len(text), raw=text + b"\0" * (len(text) % 2) + struct.pack("<hh", 10, 10))
    w.rec(0x012E, 2 | 24)  # right, baseline
    w.rec(0x0108, 3)  # three units between characters
    w.select(w.font(-16, "Times New Roman", weight=700))
    text = b"Spread"
    w.rec(0x0521, len(text), raw=text + struct.pack("<hh", 40, 230))
    w.rec(0x0108, 0)
    w.rec(0x012E, 6 | 24)
    w.select(w.font(-14, "Courier New"))
    text = b"dx"
    w.rec(0x0A32, 70, 120, len(text), 0, raw=text + struct.pack("<hh", 30, 30))
    w.rec(0x012E, 0)
    w.rec(0x0102, 2)
    w.rec(0x0201, *Wmf.color(rgb(200, 230, 255)))
    w.select(w.font(-14, "Arial"))
    text = b"Clipped and opaque"
    w.rec(0x0A32, 90, 10, len(text), 2 | 4, 10, 90, 90, 106, raw=text)
    return w.data()


def wmf_bitmaps_regions():
    w = Wmf((0, 0, 200, 150), inch=96)
    w.window(0, 0, 200, 150)
    info, bits = dib24(checker(4, (255, 0, 0), (0, 0, 255)))
    # STRETCHDIB: rop, usage, source size and origin, destination size and origin, packed DIB.
    w.rec(0x0F43, 0x0020, 0x00CC, 0, 4, 4, 0, 0, 40, 40, 10, 10, raw=info + bits)
    info8, bits8 = dib8([[0, 1], [1, 0]], [(0, 0, 0), (0, 220, 0)])
    w.rec(0x0B41, 0x0020, 0x00CC, 2, 2, 0, 0, 40, 40, 60, 10, raw=info8 + bits8)  # DIBSTRETCHBLT
    w.rec(0x0940, 0x0020, 0x00CC, 0, 0, 2, 2, 10, 110, raw=info8 + bits8)  # DIBBITBLT, unscaled
    pattern, pattern_bits = dib24(checker(8, (255, 0, 255), (255, 255, 255), 2))
    w.rec(0x0142, 5, 0, raw=pattern + pattern_bits)
    w.select(w.obj())
    w.select(w.pen(5, 0, 0))
    w.rectangle(60, 10, 110, 50)
    w.select(w.brush(0, rgb(0, 160, 160)))
    w.rec(0x061D, 0x0021, 0x00F0, 40, 50, 60, 60)  # PATBLT with the brush
    # A region of two bands, filled, then used as the clip for a large fill.
    scans = [(60, 80, [(120, 150), (160, 190)]), (80, 100, [(120, 190)])]
    words = []
    for top, bottom, pairs in scans:
        xs = [v for p in pairs for v in p]
        words += [len(xs), top, bottom] + xs + [len(xs)]
    w.rec(0x06FF, 0, 6, 0, 0, 22 + 2 * len(words), len(scans), 4, 120, 60, 190, 100, *words)
    region = w.obj()
    fill = w.brush(0, rgb(255, 160, 0))
    w.rec(0x0228, region, fill)
    w.rec(0x012C, region)
    w.rec(0x0102, 1)  # transparent: the hatch leaves the filled region showing
    w.select(w.brush(2, rgb(0, 0, 0), 5))
    w.rectangle(110, 50, 200, 150)
    return w.data()


def wmf_nonplaceable():
    w = Wmf()
    w.rec(0x0103, 7)  # isotropic
    w.window(-100, -100, 200, 100)  # its units the metafile's own size in pixels
    w.select(w.pen(0, 4, rgb(0, 0, 0)))
    w.select(w.brush(0, rgb(0, 200, 255)))
    w.ellipse(-40, -90, 0, -50)
    w.select(w.brush(0, rgb(255, 0, 0)))
    w.rectangle(10, -60, 60, -20)
    return w.data()


def wmf_clip_save():
    w = Wmf((0, 0, 100, 100), inch=96)
    w.window(0, 0, 100, 100)
    w.select(w.pen(5, 0, 0))
    w.select(w.brush(0, rgb(0, 0, 255)))
    w.rec(0x001E)  # save
    w.rec(0x0416, 60, 60, 10, 10)  # intersect
    w.rec(0x0415, 40, 40, 30, 30)  # exclude
    w.rectangle(0, 0, 100, 100)
    w.rec(0x0127, -1)  # restore: no clip
    w.select(w.brush(0, rgb(255, 255, 0)))
    w.rec(0x0104, 7)  # exclusive or
    w.rectangle(40, 40, 90, 90)
    w.rec(0x0104, 13)
    w.select(w.brush(2, rgb(200, 0, 0), 0))
    w.rec(0x0102, 1)
    w.rectangle(65, 5, 95, 35)
    return w.data()


CASES = {
    "emf-shapes.emf": emf_shapes,
    "emf-paths.emf": emf_paths,
    "emf-brushes.emf": emf_brushes,
    "emf-text.emf": emf_text,
    "emf-mapping.emf": emf_mapping,
    "emf-clipping.emf": emf_clipping,
    "emf-bitmaps.emf": emf_bitmaps,
    "emf-rop2.emf": emf_rop2,
    "emf-plus-unknown.emf": emf_plus_and_unknown,
    "emf-palette.emf": emf_palette,
    "wmf-shapes.wmf": wmf_shapes,
    "wmf-text.wmf": wmf_text,
    "wmf-bitmaps-regions.wmf": wmf_bitmaps_regions,
    "wmf-nonplaceable.wmf": wmf_nonplaceable,
    "wmf-clip-save.wmf": wmf_clip_save,
}

if __name__ == "__main__":
    for name, make in CASES.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(make())
