#!/usr/bin/env python3
"""Makes the ODT fixtures of the reader tests: packages saved from the flat sources beside this
script (each "name.fodt" becomes "name.odt", its parts split into the members of a package),
and crafted packages that are damaged or hostile. Run once; the packages are committed, so
tests need neither this script nor any office program.

    python3 tests/data/odt/make_odt_fixtures.py
"""
import glob
import os
import re
import struct
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
MIME = "application/vnd.oasis.opendocument.text"
NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"')


def png(width, height):
    """A small grey picture."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + b"\x80\x80\x80" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def write(name, members):
    with zipfile.ZipFile(os.path.join(HERE, name), "w") as z:
        # The mimetype comes first and stored, as the format asks.
        z.writestr(zipfile.ZipInfo("mimetype"), MIME, compress_type=zipfile.ZIP_STORED)
        for member, data in members:
            z.writestr(member, data, compress_type=zipfile.ZIP_DEFLATED)


def element(source, name):
    match = re.search(r"<%s\b.*?</%s>" % (re.escape(name), re.escape(name)), source, re.S)
    return match.group(0) if match else ""


def split_flat(source):
    """The members of a package for a flat document."""
    root = re.search(r"<office:document\b([^>]*)>", source).group(1)
    root = re.sub(r'\s+office:mimetype="[^"]*"', "", root)
    head = '<?xml version="1.0" encoding="UTF-8"?>\n'

    def doc(kind, parts):
        return head + "<office:document-%s%s>%s</office:document-%s>" % (kind, root, "".join(parts), kind)

    automatic = element(source, "office:automatic-styles")
    # Page layouts and the styles of headers belong to the styles member; the rest to the content.
    layouts = "".join(re.findall(r"<style:page-layout\b.*?</style:page-layout>", automatic, re.S))
    content_automatic = re.sub(r"<style:page-layout\b.*?</style:page-layout>", "", automatic, flags=re.S)
    fonts = element(source, "office:font-face-decls")
    return [
        ("content.xml", doc("content", [fonts, content_automatic, element(source, "office:body")])),
        ("styles.xml", doc("styles", [fonts, element(source, "office:styles"),
                                      "<office:automatic-styles>%s</office:automatic-styles>" % layouts,
                                      element(source, "office:master-styles")])),
        ("meta.xml", doc("meta", [element(source, "office:meta")])),
        ("settings.xml", doc("settings", [element(source, "office:settings")])),
        ("Pictures/dot.png", png(4, 2)),
        ("META-INF/manifest.xml", head + '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"/>'),
    ]


def content(body):
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document-content %s><office:body><office:text>%s'
            "</office:text></office:body></office:document-content>" % (NS, body))


def main():
    for source in sorted(glob.glob(os.path.join(HERE, "*.fodt"))):
        with open(source, encoding="utf-8") as f:
            members = split_flat(f.read())
        write(os.path.basename(source)[:-5] + ".odt", members)

    # No styles member: the body reads with the program's own styles.
    write("no-styles.odt", [("content.xml", content('<text:p text:style-name="Missing">Still readable.</text:p>'))])
    # Content cut off in the middle of an element and with a stray end tag.
    write("malformed-content.odt", [("content.xml", content("<text:p>Still readable.</text:span>")[:-40])])
    # Blanks repeated by count beyond any sense, again and again.
    write("huge-space.odt", [("content.xml", content(
        "<text:p>x" + '<text:s text:c="70000"/>' + '<text:s text:c="65535"/>' * 2000 + "</text:p>"))])
    # Elements nested far deeper than any document needs.
    write("deep-nesting.odt", [("content.xml", content("<text:span>" * 5000 + "deep" + "</text:span>" * 5000))])
    # A picture whose name leaves the package, and one that is not there.
    write("hostile-names.odt", [("content.xml", content(
        '<text:p>Still readable.<draw:frame svg:width="1cm" svg:height="1cm"><draw:image xlink:href="../../etc/passwd"/>'
        '</draw:frame><draw:frame svg:width="1cm" svg:height="1cm"><draw:image xlink:href="Pictures/none.png"/>'
        "</draw:frame></text:p>"))])
    # A content member that claims to unpack to far more than deflate allows.
    bomb = os.path.join(HERE, "zip-bomb.odt")
    write("zip-bomb.odt", [("content.xml", content("<text:p>" + "a" * 200000 + "</text:p>"))])
    with open(bomb, "rb") as f:
        data = bytearray(f.read())
    central = data.rfind(b"PK\x01\x02" + data[data.rfind(b"PK\x01\x02") + 4:data.rfind(b"PK\x01\x02") + 6])
    # Raise the uncompressed size of content.xml in both headers to 2 GB.
    for signature, offset in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
        start = 0
        while True:
            at = data.find(signature, start)
            if at < 0:
                break
            name_at = at + (30 if signature == b"PK\x03\x04" else 46)
            if data[name_at:name_at + 11] == b"content.xml":
                data[at + offset:at + offset + 4] = struct.pack("<I", 0x7FFFFFFF)
            start = at + 4
    del central
    with open(bomb, "wb") as f:
        f.write(bytes(data))


if __name__ == "__main__":
    main()
