#!/usr/bin/env python3
"""Writes sweep.rtf, the document the program sweep test opens: a heading, text with notes and a
link, numbered and bulleted lists, a table, a header and footer and a small PNG picture.
Run from this folder: python3 make_sweep_fixture.py"""
import binascii
import struct
import zlib


def png(width, height):
    rows = b"".join(b"\x00" + b"".join(bytes([(x * 30) % 256, (y * 30) % 256, 160]) for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


TEMPLATE = r"""{\rtf1\ansi\ansicpg1252\uc1\deff0\deflang1033\deftab720
{\fonttbl{\f0\froman\fcharset0 Times New Roman;}{\f1\fswiss\fcharset0 Arial;}{\f2\ftech\fcharset2 Symbol;}}
{\colortbl;\red192\green0\blue0;\red0\green0\blue255;}
{\stylesheet{\ql\f0\fs24 \snext0 Normal;}{\s1\ql\keepn\sb240\sa120\b\f1\fs32 \sbasedon0 \snext0 heading 1;}{\*\cs10 \additive Default Paragraph Font;}}
{\*\listtable
{\list\listtemplateid1\listhybrid{\listlevel\levelnfc0\leveljc0\levelfollow0\levelstartat1{\leveltext\'02\'00.;}{\levelnumbers\'01;}\fi-360\li720}{\listname Steps;}\listid100}
{\list\listtemplateid2\listsimple{\listlevel\levelnfc23\leveljc0\levelfollow0\levelstartat1{\leveltext\'01\u-3913 ?;}{\levelnumbers;}\f2\fi-360\li720}{\listname Bullets;}\listid200}}
{\*\listoverridetable{\listoverride\listid100\listoverridecount0\ls1}{\listoverride\listid200\listoverridecount0\ls2}}
{\info{\title Sweep document}}
\paperw12240\paperh15840\margl1440\margr1440\margt1440\margb1440\headery720\footery720
\sectd
{\header \pard\plain\qc\f0\fs20 Sweep header, page {\field{\*\fldinst PAGE}{\fldrslt 1}}\par}
{\footer \pard\plain\qr\f0\fs20 Sweep footer\par}
\pard\plain\s1\ql\keepn\sb240\sa120\b\f1\fs32 A document for the sweep\par
\pard\plain\f0\fs24 The quick brown fox jumps over the lazy dog. Words repeat here: word, word and word again, so that the instances of a selected word are found.{\chftn{\footnote\pard\plain\f0\fs20 {\chftn} A footnote with a few words of its own.}} A second sentence follows with {\b bold}, {\i italic} and {\ul underlined} text, and a link to {\field{\*\fldinst HYPERLINK "https://example.org/"}{\fldrslt {\ul\cf2 example.org}}}.\par
\pard\plain\f0\fs24 Another paragraph of plain text, long enough to wrap onto a second line in the window so that the keys that move by lines have lines to move over.\par
\pard\plain\fi-360\li720\ls1\ilvl0\f0\fs24 {\listtext 1.\tab}First numbered item\par
\pard\plain\fi-360\li720\ls1\ilvl0\f0\fs24 {\listtext 2.\tab}Second numbered item\par
\pard\plain\fi-360\li720\ls2\ilvl0\f0\fs24 {\listtext\f2 \u-3913 ?\tab}A bulleted item\par
\pard\plain\f0\fs24 A table:\par
\trowd\trgaph108\trleft0\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\clbrdrb\brdrs\brdrw10\clbrdrr\brdrs\brdrw10\cellx3000\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\clbrdrb\brdrs\brdrw10\clbrdrr\brdrs\brdrw10\cellx6000
\pard\plain\intbl\f0\fs24 Cell one\cell Cell two\cell\row
\trowd\trgaph108\trleft0\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\clbrdrb\brdrs\brdrw10\clbrdrr\brdrs\brdrw10\cellx3000\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\clbrdrb\brdrs\brdrw10\clbrdrr\brdrs\brdrw10\cellx6000
\pard\plain\intbl\f0\fs24 Cell three\cell Cell four\cell\row
\pard\plain\f0\fs24 A picture: {\pict\pngblip\picw8\pich8\picwgoal720\pichgoal720
@PICTURE@
} and text after it.{\chftn{\footnote\pard\plain\f0\fs20 {\chftn} A second note.}}\par
\pard\plain\f0\fs24 The last paragraph.\par
}
"""

data = binascii.hexlify(png(8, 8)).decode()
picture = "\n".join(data[i:i + 64] for i in range(0, len(data), 64))
with open("sweep.rtf", "w", newline="\r\n") as out:
    out.write(TEMPLATE.replace("@PICTURE@", picture))
