#!/usr/bin/env python3
"""Makes the DOCX fixtures of the reader tests: one package with most features the reader
knows, and crafted packages that are damaged or hostile. Run once; the packages are committed,
so tests need neither this script nor any office program.

    python3 tests/data/docx/make_docx_fixtures.py
"""
import os
import struct
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
W = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
OFFICE = "application/vnd.openxmlformats-officedocument."
MAIN = OFFICE + "wordprocessingml.document.main+xml"


def types(overrides):
    items = "".join('<Override PartName="/%s" ContentType="%s"/>' % (name, kind) for name, kind in overrides)
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="xml" ContentType="application/xml"/>' + items + "</Types>")


def part(root, content):
    return '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:%s %s>%s</w:%s>' % (root, W, content, root)


def rels(items):
    body = "".join('<Relationship Id="%s" Type="%s" Target="%s"%s/>' % (i, t, target, ' TargetMode="External"' if ext else "")
                   for i, t, target, ext in items)
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' + body + "</Relationships>")


def write(name, members):
    with zipfile.ZipFile(os.path.join(HERE, name), "w", zipfile.ZIP_DEFLATED) as z:
        for member, data in members:
            info = zipfile.ZipInfo(member, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)


def run(text, props=""):
    return '<w:r>%s<w:t xml:space="preserve">%s</w:t></w:r>' % ("<w:rPr>%s</w:rPr>" % props if props else "", text)


def par(content, props=""):
    return "<w:p>%s%s</w:p>" % ("<w:pPr>%s</w:pPr>" % props if props else "", content)


def cell(text, props=""):
    return "<w:tc>%s%s</w:tc>" % ("<w:tcPr>%s</w:tcPr>" % props if props else "", par(run(text)))


STYLES = part("styles", (
    '<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Arial"/><w:sz w:val="22"/><w:lang w:val="en-US"/></w:rPr>'
    '</w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after="120"/></w:pPr></w:pPrDefault></w:docDefaults>'
    '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>'
    '<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>'
    '<w:next w:val="Normal"/><w:pPr><w:keepNext/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>'
    '<w:style w:type="paragraph" w:styleId="Quote"><w:name w:val="Quote"/><w:basedOn w:val="Normal"/>'
    '<w:pPr><w:ind w:left="720" w:right="720"/></w:pPr><w:rPr><w:i/></w:rPr></w:style>'
    '<w:style w:type="character" w:styleId="Emph"><w:name w:val="Emphasis"/><w:rPr><w:i/><w:color w:val="C00000"/></w:rPr></w:style>'
    '<w:style w:type="paragraph" w:styleId="CycleA"><w:name w:val="Cycle A"/><w:basedOn w:val="CycleB"/></w:style>'
    '<w:style w:type="paragraph" w:styleId="CycleB"><w:name w:val="Cycle B"/><w:basedOn w:val="CycleA"/></w:style>'
    '<w:style w:type="table" w:styleId="Grid"><w:name w:val="Table Grid"/><w:basedOn w:val="Grid"/><w:tblPr><w:tblBorders>'
    '<w:top w:val="single" w:sz="4"/><w:left w:val="single" w:sz="4"/><w:bottom w:val="single" w:sz="4"/>'
    '<w:right w:val="single" w:sz="4"/><w:insideH w:val="single" w:sz="4"/><w:insideV w:val="single" w:sz="4"/>'
    '</w:tblBorders></w:tblPr></w:style>'))

NUMBERING = part("numbering", (
    '<w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="hybridMultilevel"/>'
    '<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/>'
    '<w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl>'
    '<w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="lowerLetter"/><w:lvlText w:val="%1.%2)"/>'
    '<w:pPr><w:ind w:left="1440" w:hanging="360"/></w:pPr></w:lvl></w:abstractNum>'
    '<w:abstractNum w:abstractNumId="1"><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/><w:lvlText w:val="\u2022"/>'
    '<w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl></w:abstractNum>'
    '<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num><w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num>'))

FOOTNOTES = part("footnotes", (
    '<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>'
    '<w:footnote w:id="1">' + par('<w:r><w:footnoteRef/></w:r>' + run(" A footnote with a ") +
                                 '<w:hyperlink r:id="rLink">' + run("link") + "</w:hyperlink>") + "</w:footnote>"))

ENDNOTES = part("endnotes", '<w:endnote w:id="1">' + par('<w:r><w:endnoteRef/></w:r>' + run(" An endnote.")) + "</w:endnote>")

HEADER = part("hdr", par(run("Header text ") + '<w:fldSimple w:instr=" PAGE ">' + run("1") + "</w:fldSimple>"))
FOOTER = part("ftr", par(run("Footer text")))

SETTINGS = part("settings", '<w:zoom w:percent="120"/><w:defaultTabStop w:val="708"/><w:evenAndOddHeaders w:val="0"/>')

CORE = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><cp:coreProperties '
        'xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
        'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/">'
        '<dc:title>Kitchen sink</dc:title><dc:creator>Fixture script</dc:creator>'
        '<dcterms:created>2024-01-01T10:00:00Z</dcterms:created></cp:coreProperties>')

FIELD = ('<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> IF </w:instrText></w:r>'
         '<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>'
         '<w:r><w:fldChar w:fldCharType="separate"/></w:r>' + run("1") + '<w:r><w:fldChar w:fldCharType="end"/></w:r>'
         '<w:r><w:instrText xml:space="preserve"> = 1 "first" "later" </w:instrText></w:r>'
         '<w:r><w:fldChar w:fldCharType="separate"/></w:r>' + run("first") + '<w:r><w:fldChar w:fldCharType="end"/></w:r>')

BODY = "".join([
    par(run("Kitchen sink"), '<w:pStyle w:val="Heading1"/>'),
    par(run("Plain, ") + run("bold", "<w:b/>") + run(", ") + run("emphasised", '<w:rStyle w:val="Emph"/>') +
        run(", underlined", '<w:u w:val="double"/>') + run(" and \u0420\u0443\u0441\u0441\u043a\u0438\u0439 text.")),
    par('<w:bookmarkStart w:id="0" w:name="Mark"/>' + run("Bookmarked") + '<w:bookmarkEnd w:id="0"/>' +
        '<w:bookmarkStart w:id="1" w:name="mark"/>' + run(" twice") + '<w:bookmarkEnd w:id="1"/>'),
    par(run("A note") + '<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:footnoteReference w:id="1"/></w:r>' +
        run(" and an endnote") + '<w:r><w:endnoteReference w:id="1"/></w:r>' + run(".")),
    par(run("Visit ") + '<w:hyperlink r:id="rLink" w:tooltip="Example">' + run("the site") + "</w:hyperlink>" +
        run(" on page ") + FIELD),
    par(run("First item"), '<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>'),
    par(run("Sub item"), '<w:numPr><w:ilvl w:val="1"/><w:numId w:val="1"/></w:numPr>'),
    par(run("Bullet"), '<w:numPr><w:ilvl w:val="0"/><w:numId w:val="2"/></w:numPr>'),
    par(run("Quoted text in a circle of styles"), '<w:pStyle w:val="CycleA"/>'),
    par(run("Tabs:") + "<w:r><w:tab/></w:r>" + run("right"),
        '<w:pStyle w:val="Quote"/><w:tabs><w:tab w:val="right" w:leader="dot" w:pos="6000"/></w:tabs>'),
    '<w:tbl><w:tblPr><w:tblStyle w:val="Grid"/><w:tblW w:w="5000" w:type="pct"/></w:tblPr>'
    '<w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/></w:tblGrid>'
    '<w:tr><w:trPr><w:tblHeader/></w:trPr>' + cell("Head 1", '<w:shd w:val="clear" w:fill="D9D9D9"/>') +
    cell("Head 2 spans", '<w:gridSpan w:val="2"/>') + "</w:tr>"
    "<w:tr>" + cell("Merged", '<w:vMerge w:val="restart"/>') + cell("b") + cell("c", '<w:vAlign w:val="center"/>') + "</w:tr>"
    "<w:tr>" + cell("", "<w:vMerge/>") + cell("Huge span", '<w:gridSpan w:val="2000000000"/>') + "</w:tr></w:tbl>",
    par(run("Landscape section follows."), '<w:sectPr><w:pgSz w:w="12240" w:h="15840"/>'
        '<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr>'),
    par(run("Two columns on a landscape page.")),
    '<w:sectPr><w:headerReference w:type="default" r:id="rHead"/><w:footerReference w:type="default" r:id="rFoot"/>'
    '<w:type w:val="nextPage"/><w:pgSz w:w="15840" w:h="12240" w:orient="landscape"/>'
    '<w:pgMar w:top="1080" w:right="1080" w:bottom="1080" w:left="1080" w:header="708" w:footer="708" w:gutter="0"/>'
    '<w:cols w:num="2" w:space="720"/></w:sectPr>',
])


def kitchen_sink():
    overrides = [("word/document.xml", MAIN), ("word/styles.xml", OFFICE + "wordprocessingml.styles+xml"),
                 ("word/numbering.xml", OFFICE + "wordprocessingml.numbering+xml"),
                 ("word/footnotes.xml", OFFICE + "wordprocessingml.footnotes+xml"),
                 ("word/endnotes.xml", OFFICE + "wordprocessingml.endnotes+xml"),
                 ("word/settings.xml", OFFICE + "wordprocessingml.settings+xml"),
                 ("word/header1.xml", OFFICE + "wordprocessingml.header+xml"),
                 ("word/footer1.xml", OFFICE + "wordprocessingml.footer+xml"),
                 ("docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml")]
    link = ("rLink", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink",
            "https://example.org/", True)
    write("kitchen-sink.docx", [
        ("[Content_Types].xml", types(overrides)),
        ("word/document.xml", part("document", "<w:body>" + BODY + "</w:body>")),
        ("word/_rels/document.xml.rels", rels([link, ("rHead", "header", "header1.xml", False),
                                               ("rFoot", "footer", "footer1.xml", False)])),
        ("word/_rels/footnotes.xml.rels", rels([link])),
        ("word/styles.xml", STYLES), ("word/numbering.xml", NUMBERING), ("word/footnotes.xml", FOOTNOTES),
        ("word/endnotes.xml", ENDNOTES), ("word/settings.xml", SETTINGS), ("word/header1.xml", HEADER),
        ("word/footer1.xml", FOOTER), ("docProps/core.xml", CORE)])


def simple(name, body, extra=(), overrides=None, document_rels=None):
    members = [("[Content_Types].xml", types(overrides if overrides is not None else [("word/document.xml", MAIN)])),
               ("word/document.xml", part("document", "<w:body>" + body + "</w:body>"))]
    if document_rels:
        members.append(("word/_rels/document.xml.rels", rels(document_rels)))
    write(name, members + list(extra))


def raw_zip(name, entries, encrypted=()):
    """A stored archive written by hand, so that names and flags are exactly as given."""
    out = b""
    directory = b""
    for member, data in entries:
        raw_name = member.encode("utf-8")
        crc = zlib.crc32(data) & 0xFFFFFFFF
        flags = 1 if member in encrypted else 0
        offset = len(out)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, 0, 0, 0, crc, len(data), len(data), len(raw_name), 0)
        out += raw_name + data
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, flags, 0, 0, 0, crc, len(data), len(data),
                                 len(raw_name), 0, 0, 0, 0, 0, offset) + raw_name
    out += directory + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(directory), len(out), 0)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(out)


def hostile():
    text = par(run("Still readable."))
    document = part("document", "<w:body>" + text + "</w:body>").encode()
    content_types = types([("word/document.xml", MAIN)]).encode()
    # Members whose names would leave the folder they are unpacked into, and the main part
    # named through such a path.
    raw_zip("hostile-names.docx", [
        ("[Content_Types].xml", types([("word/document.xml", MAIN), ("../evil.xml", OFFICE + "theme+xml")]).encode()),
        ("../evil.xml", b"<evil/>"), ("/etc/evil.xml", b"<evil/>"), ("C:\\evil.xml", b"<evil/>"),
        ("word/..\\..\\evil.xml", b"<evil/>"), ("word/document.xml", document)])
    # The main part is encrypted: the listing ends there and the package has no main part.
    raw_zip("encrypted-entry.docx", [("[Content_Types].xml", content_types), ("word/document.xml", document)],
            encrypted=("word/document.xml",))
    # No overrides at all: the usual member name is read.
    simple("missing-overrides.docx", text, overrides=[])
    simple("external-picture.docx",
           par('<w:r><w:drawing><wp:inline><wp:extent cx="952500" cy="952500"/><a:graphic><a:graphicData><pic:pic>'
               '<pic:blipFill><a:blip r:link="rPic"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline>'
               "</w:drawing></w:r>" + run(" linked")),
           document_rels=[("rPic", "image", "file:///etc/passwd", True)])
    simple("deep-nesting.docx", "<w:sdt><w:sdtContent>" * 100000 + text + "</w:sdtContent></w:sdt>" * 100000)
    simple("huge-span.docx", '<w:tbl><w:tblGrid><w:gridCol w:w="1000"/></w:tblGrid><w:tr>' +
           cell("x", '<w:gridSpan w:val="2147483647"/>') + cell("y", '<w:gridSpan w:val="-5"/>') + "</w:tr></w:tbl>")
    # A member that claims far more than deflate can give from its data.
    write("zip-bomb.docx", [("[Content_Types].xml", types([("word/document.xml", MAIN)])),
                            ("word/document.xml", part("document", "<w:body>" + text + "</w:body>") + " " * 4000000)])
    data = bytearray(open(os.path.join(HERE, "zip-bomb.docx"), "rb").read())
    end = len(data) - 22
    directory = struct.unpack_from("<I", data, end + 16)[0]
    second = directory + 46 + len("[Content_Types].xml")
    struct.pack_into("<I", data, second + 24, 0x7FFFFFFF)
    with open(os.path.join(HERE, "zip-bomb.docx"), "wb") as f:
        f.write(data)


if __name__ == "__main__":
    kitchen_sink()
    hostile()
