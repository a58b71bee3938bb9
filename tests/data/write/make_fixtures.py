#!/usr/bin/env python3
"""Writes the small Write files that seed the reader's fuzz target (fuzz/corpus/write/).

Run from the repository root: python3 tests/data/write/make_fixtures.py
The files are laid out as the format lays them out: a header page, the text from offset 128,
character property pages, paragraph property pages and a font-name table.
"""
import os
import struct

OUT = os.path.join("fuzz", "corpus", "write")


def pad(data):
    return data + b"\0" * (-len(data) % 128)


def char_props(attrs=0, font=0, size=24, underline=0, position=0):
    return bytes([1, attrs | (font & 0x3F) << 2, size, underline, font >> 6, position & 0xFF])


def par_props(align=0, right=0, left=0, first=0, spacing=240, kind=0, tabs=()):
    p = bytearray(22 + 4 * len(tabs))
    p[0] = 61
    p[1] = align
    struct.pack_into("<hhhhh", p, 2, 30, right, left, first, spacing)
    p[16] = kind
    for i, (pos, decimal) in enumerate(tabs):
        struct.pack_into("<HB", p, 22 + 4 * i, pos, 1 if decimal else 0)
    return bytes(p)


def prop_pages(runs, per_page=20):
    """runs: (end offset in the text, property bytes or None for the defaults)."""
    pages = b""
    i = 0
    while True:
        page = bytearray(128)
        count, free = 0, 127
        struct.pack_into("<I", page, 0, 128 + (runs[i - 1][0] if i else 0))
        while i < len(runs) and count < per_page:
            end, props = runs[i]
            need = len(props) + 1 if props else 0
            if 4 + 6 * (count + 1) > free - need:
                break
            at = 4 + 6 * count
            if props:
                free -= need
                page[free] = len(props)
                page[free + 1:free + 1 + len(props)] = props
                struct.pack_into("<IH", page, at, 128 + end, free - 4)
            else:
                struct.pack_into("<IH", page, at, 128 + end, 0xFFFF)
            count += 1
            i += 1
        page[127] = count
        pages += bytes(page)
        if i >= len(runs):
            return pages


def font_table(names, wrap_before=-1):
    table = bytearray(struct.pack("<H", len(names)))
    for n, name in enumerate(names):
        entry = b"\x01" + name.encode("latin-1") + b"\0"
        if n == wrap_before or len(table) % 128 + 2 + len(entry) + 2 > 128:
            table += b"\xff\xff"
            table = bytearray(pad(bytes(table)))
        table += struct.pack("<H", len(entry)) + entry
    return pad(bytes(table + b"\0\0"))


def write_file(text, chars, pars, fonts=(), wrap_before=-1, page_count=None):
    header = bytearray(128)
    struct.pack_into("<HHH", header, 0, 0xBE31, 0, 0xAB00)
    struct.pack_into("<I", header, 14, 128 + len(text))
    data = pad(bytes(header) + text)
    data += prop_pages(chars or [(len(text), None)])
    par_page = len(data) // 128
    data += prop_pages(pars or [(len(text), None)])
    font_page = len(data) // 128
    if fonts:
        data += font_table(fonts, wrap_before)
    data = bytearray(data)
    struct.pack_into("<H", data, 18, par_page)
    struct.pack_into("<H", data, 28, font_page)
    struct.pack_into("<H", data, 96, len(data) // 128 if page_count is None else page_count)
    return bytes(data)


def picture(mapping, width, height, bits, scale=1000):
    head = bytearray(40)
    struct.pack_into("<Hhh", head, 0, mapping, 500, 300)
    struct.pack_into("<HH", head, 10, width, height)
    struct.pack_into("<I", head, 32, len(bits))
    struct.pack_into("<HH", head, 36, scale, scale)
    return bytes(head) + bits


def main():
    os.makedirs(OUT, exist_ok=True)
    text = b"Plain bold\ttab\r\nSecond \\{line} \x96 end\x0c\r\n"
    files = {
        "formats.wri": write_file(
            text,
            [(6, char_props()), (10, char_props(3, 1, 32, 1)), (14, char_props(0, 2, 20, 0, -3)),
             (len(text), char_props(0, 0, 24, 0, 4))],
            [(16, par_props(1, 100, 720, -360, 240, 0, [(1440, False), (720, True)])),
             (len(text), par_props(3, spacing=480))],
            ["Times New Roman", "Courier New", "Made Up Face"]),
        "older-writer.wri": write_file(b"No page count\r\n", [], [], ["Arial"], page_count=0),
        "fonts-over-pages.wri": write_file(
            b"x\r\n", [(3, char_props(0, 5))], [],
            ["Arial", "Courier New", "Times New Roman", "Symbol", "Wingdings", "Helv"], wrap_before=2),
    }
    head = b"Running head\r\n"
    pict = picture(8, 2880, 1440, b"\x01\x00\x09\x00\x00\x03metafile-bits", 500)
    bitmap = picture(0xE3, 100, 100, b"bitmap-bits")
    body = head + b"Body\r\n" + pict + bitmap + b"After\r\nFooter\r\n"
    ends = [len(head), len(head) + 6, len(head) + 6 + len(pict), len(head) + 6 + len(pict) + len(bitmap),
            len(body) - 8, len(body)]
    files["pictures.wri"] = write_file(
        body, [], [(ends[0], par_props(kind=0x02)), (ends[1], None), (ends[2], par_props(1, kind=0x10)),
                   (ends[3], par_props(1, kind=0x10)), (ends[4], None), (ends[5], par_props(kind=0x04))])
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
