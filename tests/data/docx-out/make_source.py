#!/usr/bin/env python3
"""Writes source-astral-and-fields.docx: a small package with characters beyond the Basic
Multilingual Plane, a hyperlink field, a footnote, a bookmark and a table, the source from which
DocxWriterOtherReadersTest writes one of its packages."""
import sys
import zipfile

W = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
     'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
OFFICE = "application/vnd.openxmlformats-officedocument.wordprocessingml."


def run(text):
    return '<w:r><w:t xml:space="preserve">%s</w:t></w:r>' % text


def cell(text):
    return "<w:tc><w:p>%s</w:p></w:tc>" % run(text)


body = (
    "<w:p>" + run("Clef \U0001D11E and smile \U0001F600 stay whole.") + "</w:p>"
    "<w:p>" + run("Visit ") +
    '<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>HYPERLINK "https://example.org/"</w:instrText></w:r>'
    '<w:r><w:fldChar w:fldCharType="separate"/></w:r>' + run("the example site") +
    '<w:r><w:fldChar w:fldCharType="end"/></w:r>' + run(" today.") + "</w:p>"
    '<w:p><w:bookmarkStart w:id="1" w:name="Marked"/>' + run("Marked words") + '<w:bookmarkEnd w:id="1"/>' +
    run(" with a note") + '<w:r><w:footnoteReference w:id="1"/></w:r>' + run(" after them.") + "</w:p>"
    '<w:tbl><w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/></w:tblGrid>'
    "<w:tr>" + cell("North west") + cell("North east") + "</w:tr>"
    "<w:tr>" + cell("South west") + cell("South east") + "</w:tr></w:tbl>"
    "<w:p>" + run("The end.") + "</w:p>")

parts = {
    "[Content_Types].xml":
        '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/word/document.xml" ContentType="' + OFFICE + 'document.main+xml"/>'
        '<Override PartName="/word/footnotes.xml" ContentType="' + OFFICE + 'footnotes+xml"/></Types>',
    "_rels/.rels":
        '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
        'Target="word/document.xml"/></Relationships>',
    "word/_rels/document.xml.rels":
        '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes" '
        'Target="footnotes.xml"/></Relationships>',
    "word/document.xml": '<?xml version="1.0" encoding="UTF-8"?><w:document %s><w:body>%s</w:body></w:document>' % (W, body),
    "word/footnotes.xml":
        '<?xml version="1.0" encoding="UTF-8"?><w:footnotes %s><w:footnote w:id="1"><w:p><w:r><w:footnoteRef/></w:r>%s'
        "</w:p></w:footnote></w:footnotes>" % (W, run(" The note's text.")),
}

with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as package:
    for name, text in parts.items():
        info = zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        package.writestr(info, text.encode("utf-8"))
