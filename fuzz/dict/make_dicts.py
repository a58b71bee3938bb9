#!/usr/bin/env python3
# Writes the dictionaries of fuzz/dict from the readers' own sources, so that they follow the
# words the readers know: run it from anywhere after a reader learns new words. Other targets'
# dictionaries, written by hand, are left alone.
import glob
import os
import re
import struct

os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))

def esc(b):
    if isinstance(b, str): b = b.encode('latin-1')
    out = ''
    for c in b:
        if c == 0x5C: out += '\\\\'
        elif c == 0x22: out += '\\"'
        elif 0x20 <= c < 0x7F: out += chr(c)
        else: out += '\\x%02X' % c
    return '"' + out + '"'

def literals(paths):
    found = []
    for p in paths:
        for line in open(p, encoding='latin-1'):
            if line.lstrip().startswith('#include') or line.lstrip().startswith('//'): continue
            for m in re.finditer(r'u?"((?:[^"\\]|\\.)*)"', line):
                s = m.group(1)
                if '\\' in s or not s.strip() or len(s) > 60: continue
                found.append(s)
    return found

def write(name, header, entries):
    seen = set(); lines = []
    for e in entries:
        k = e if isinstance(e, bytes) else e.encode('latin-1')
        if k in seen or not k: continue
        seen.add(k); lines.append(esc(k))
    with open(f'fuzz/dict/{name}.dict', 'w') as f:
        f.write(''.join('# ' + h + '\n' for h in header))
        f.write('\n'.join(lines) + '\n')
    print(name, len(lines))

os.makedirs('fuzz/dict', exist_ok=True)

# RTF: every control word the reader knows, as a word and as an ignorable destination, the
# shape properties, field instructions and the escapes.
src = open('src/document/io/rtf/RtfControlWords.cpp').read()
table = src[src.index('RtfControlWords = {'):src.index('};', src.index('RtfControlWords = {'))]
words = re.findall(r'"([a-z0-9]+)"', table)
props = re.findall(r'\{"([A-Za-z]+)", \d+\}', src)
rs = open('src/document/io/ReaderServices.cpp', encoding='latin-1').read()
fields = sorted(set(x for x in re.findall(r'"([A-Z][A-Z=]+)"', rs)))
entries = ['{\\rtf1', '{\\*\\', '\\\'', '\\u', '\\bin', '\\~', '\\-', '\\_', '\\*', '\\{', '\\}', '\\\\', '\\\r\n', '{', '}',
           '-2147483648', '2147483647', '4294967296', '65535', '-1']
entries += ['\\' + w for w in words]
entries += ['{\\' + w + ' ' for w in words if w in ('fonttbl','colortbl','stylesheet','info','pict','field','fldinst','fldrslt','footnote','header','footer','listtable','listoverridetable','shp','shpinst','sp','sn','sv','object','result','nonshppict','shppict','annotation','atnid','xe','tc','bkmkstart','bkmkend','leveltext','levelnumbers','pntext','pntxta','pntxtb','listtext','revtbl')]
entries += ['{\\*\\' + w + ' ' for w in words]
entries += props + [f + ' ' for f in fields]
write('rtf', ['RTF: the control words the reader knows, alone and as ignorable destinations, the shape',
              'properties of pictures, field instruction names and the escapes.'], entries)

# XML packages: the element and attribute names and values that the reader compares, with the
# opening and closing forms of the names.
def xml_entries(paths, default_prefix):
    out = []
    # Names without a prefix are those the reader looks up as element or attribute names.
    names = set()
    for p in paths:
        names.update(re.findall(r'(?:Child|Attr\w*|margin)\("([A-Za-z]+)"', open(p, encoding='latin-1').read()))
        names.update(re.findall(r'\bword == "([A-Za-z]+)"', open(p, encoding='latin-1').read()))
    for s in literals(paths):
        if '/' in s and s.endswith('.h'): continue
        out.append(s)
        if re.fullmatch(r'[A-Za-z][\w.-]*:[A-Za-z][\w.-]*', s):
            out += ['<' + s + '>', '<' + s + ' ', '</' + s + '>', ' ' + s + '="']
        elif default_prefix and s in names:
            q = default_prefix + s
            out += [q, '<' + q + '>', '<' + q + ' ', '</' + q + '>', ' ' + q + '="']
    return out

zip_entries = [b'PK\x03\x04', b'PK\x01\x02', b'PK\x05\x06', b'PK\x06\x06', b'PK\x06\x07', b'PK\x07\x08',
               '<?xml version="1.0" encoding="UTF-8"?>', '"/>', '/>', '="', '&amp;', '&lt;', '&#x', '&#', '<![CDATA[', ']]>',
               '<!--', '-->', 'xmlns:', '\xFF\xFF\xFF\xFF']
docx = sorted(glob.glob('src/document/formats/docx/*.cpp') + glob.glob('src/document/formats/docx/*.h')
              + glob.glob('src/document/formats/DocxNames*.cpp'))
write('docx', ['DOCX: the names and values the reader compares (names without a prefix are WordprocessingML',
               'ones), the package\'s part names and the ZIP and XML markers.'],
      zip_entries + ['[Content_Types].xml', 'word/document.xml', '_rels/.rels', 'word/_rels/document.xml.rels',
                     'w:', 'r:id', ' w:val="'] + xml_entries(docx, 'w:'))
odt = sorted(glob.glob('src/document/formats/odt/*.cpp') + glob.glob('src/document/formats/odt/*.h'))
write('odt', ['ODT: the names and values the reader compares, the package\'s member names and the ZIP and',
              'XML markers.'],
      zip_entries + ['mimetype', 'application/vnd.oasis.opendocument.text', 'content.xml', 'styles.xml', 'meta.xml',
                     'settings.xml', 'META-INF/manifest.xml'] + xml_entries(odt, None))

# Metafiles: every enhanced record type as its 32-bit word, the functions of the older format as
# their 16-bit words, the signatures and the shapes of bitmap headers.
emf = [struct.pack('<I', t) for t in range(1, 123)]
wmfsrc = open('src/platform/WmfPlayer.cpp').read()
wmf = sorted(set(int(x, 16) for x in re.findall(r'(?:case|function ==) 0x([0-9A-Fa-f]{4})', wmfsrc)))
mf = [struct.pack('<I', 0x464D4520), b' EMF', b'EMF+', struct.pack('<I', 0x9AC6CDD7), b'\x01\x00\x09\x00\x00\x03',
      b'\x02\x00\x09\x00\x00\x03', struct.pack('<I', 40), struct.pack('<I', 12), struct.pack('<I', 108), struct.pack('<I', 124),
      struct.pack('<HH', 1, 1), struct.pack('<HH', 1, 4), struct.pack('<HH', 1, 8), struct.pack('<HH', 1, 24), struct.pack('<HH', 1, 32),
      struct.pack('<I', 0x80000000), struct.pack('<I', 0x7FFFFFFF), struct.pack('<I', 0xFFFFFFFF), struct.pack('<I', 0x00CC0020),
      struct.pack('<I', 0xAACC0020), struct.pack('<I', 0x3F800000)]
mf += emf + [struct.pack('<H', f) for f in wmf]
write('metafile', ['Metafiles: the enhanced record types as 32-bit words, the older format\'s functions as',
                   '16-bit words, the signatures, bitmap header sizes and bit depths, extreme coordinates.'], mf)

# Write files: the header's identifiers and the page size landmarks.
wr = [struct.pack('<H', 0xBE31), struct.pack('<H', 0xBE32), struct.pack('<HH', 0, 0xAB00), b'\xFF\xFF', b'\x00\x00\x00\x00',
      struct.pack('<H', 128), struct.pack('<I', 128), b'\x0D\x0A', b'\x0C', b'\x09', b'\x1F', b'\x01',
      b'\x80\x00', struct.pack('<I', 0x7FFFFFFF)]
write('write', ['Write files: the header\'s identifiers, page-size counts and the text\'s control characters.'], wr)

det = [b'{\\rtf', b'PK\x03\x04', b'PK\x01\x02', b'PK\x05\x06', b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1', 'mimetype',
       'application/vnd.oasis.opendocument.text', '[Content_Types].xml', 'word/document.xml',
       'application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml',
       b'W\x00o\x00r\x00d\x00D\x00o\x00c\x00u\x00m\x00e\x00n\x00t\x00', struct.pack('<H', 0xA5EC), struct.pack('<H', 0xA5DC),
       struct.pack('<H', 0xBE31), struct.pack('<H', 0xBE32), struct.pack('<H', 0xAB00), b'\xFF\xFE', b'\xFE\xFF',
       b'\xEF\xBB\xBF', struct.pack('<I', 0xFFFFFFFE), struct.pack('<I', 0xFFFFFFFF), struct.pack('<I', 0xFFFFFFFD)]
write('detect', ['Format detection: the signatures and the names inside containers that it looks for.'], det)

txt = [b'\xFF\xFE', b'\xFE\xFF', b'\xEF\xBB\xBF', b'\r\n', b'\r', b'\n', b'\x0C', b'\x00', b'\x00\x0D', b'\x0D\x00', b'\x0A\x00',
       b'\xE2\x82\xAC', b'\xF0\x9F\x98\x80', b'\xED\xA0\x80', b'\xC0\x80', b'\xF4\x90\x80\x80', b'\x00\xD8', b'\x00\xDC',
       b'\xD8\x00', b'\xDC\x00', b'\x80', b'\xC3\xA9']
write('text', ['Plain text: byte-order marks, line ends, page breaks and UTF-8 and UTF-16 sequences, sound and not.'], txt)

lx = [struct.pack('<I', 0xBFE54C02), struct.pack('<I', 0xBFE54B04), b'\x78\xDA', b'\x78\x9C', b'\x78\x01',
      struct.pack('<I', 0x0409), struct.pack('<I', 0xFFFFFFFF), struct.pack('<I', 0x7FFFFFFF), b'\x00', b'\r\n', b'\n']
write('lexicon', ['Lexicon files: the signatures of the fixed lexicon and of the cache, zlib stream headers and',
                  'a language number; the lists are compressed, so their words are not worth listing.'], lx)
