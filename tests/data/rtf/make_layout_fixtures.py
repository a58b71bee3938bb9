#!/usr/bin/env python3
"""Writes the small RTF files that the table layout tests paginate (tests/data/rtf/).

Run from the repository root: python3 tests/data/rtf/make_layout_fixtures.py
Each file has the shape of a document that once failed to paginate; pages are small so that a
few paragraphs or rows fill several of them.
"""
import os

OUT = os.path.join("tests", "data", "rtf")

HEAD = (
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\n"
    "\\paperw8000\\paperh6000\\margl1000\\margr1000\\margt1000\\margb1000\\sectd\\footery500\n"
)

BODY = "".join(
    "\\pard\\plain\\fs24 Body paragraph %d of the document.\\par\n" % (n + 1) for n in range(60)
)


def cell_definitions(edges, extra=""):
    return "".join(
        "%s\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
        "\\clbrdrr\\brdrs\\brdrw10\\clpadft3\\clpadt60\\cellx%d\n" % (extra, edge)
        for edge in edges
    )


def footer_table():
    # A footer of one one-row table, with only the top padding given per cell, as some
    # converters write it, and the paragraph after the table.
    footer = (
        "{\\footer\\trowd\\trql\\trleft0\\trpaddft3\\trpaddt0" + cell_definitions([3000, 6000]) +
        "\\pard\\plain\\intbl\\fs20 Left footer\\cell Right footer\\cell\\row\\pard\\plain\\fs4\\par}\n"
    )
    return HEAD + footer + BODY + "}\n"


def nested_table():
    # An outer row whose first cell holds a table of three rows; the inner rows are defined in
    # \nesttableprops groups, each followed by its text for readers without nested tables.
    inner = ""
    for row in range(3):
        inner += (
            "\\pard\\plain\\intbl\\itap2\\fs24 Name %d\\nestcell\\pard\\plain\\intbl\\itap2\\fs24 Value %d\\nestcell\n"
            "{\\*\\nesttableprops\\trowd\\trleft0" % (row + 1, row + 1) + cell_definitions([1500, 3000]) +
            "\\nestrow}{\\nonesttables Name %d\\tab Value %d\\par}\n" % (row + 1, row + 1)
        )
    outer = (
        "\\trowd\\trleft0\\trrh600" + cell_definitions([3200, 6000]) + inner +
        "\\pard\\plain\\intbl\\fs24\\cell\\pard\\plain\\intbl\\fs24 Notes\\cell\\row\n"
    )
    text = "".join("\\pard\\plain\\fs24 After the table %d.\\par\n" % (n + 1) for n in range(12))
    return HEAD + "\\pard\\plain\\fs24 Before the table.\\par\n" + outer + text + "}\n"


def merged_header_rows():
    # Two header rows whose outer cells are merged vertically and centred, with only the top
    # and right padding given per cell, then enough body rows for several pages.
    def row(merge, vertical):
        words = ("\\clvmgf" if merge == "first" else "\\clvmrg" if merge == "rest" else "") + vertical
        return (
            "%s\\clpadt0\\clpadr0\\clpadft3\\clpadfr3\\cellx1500\n"
            "%s\\clpadt0\\clpadr0\\clpadft3\\clpadfr3\\cellx4000\n"
            "%s\\clpadt0\\clpadr0\\clpadft3\\clpadfr3\\cellx6000\n" % (words, vertical, words)
        )

    row_start = "\\trowd\\trleft0\\trpaddl108\\trpaddr108\\trpaddfl3\\trpaddfr3"
    header = row_start + "\\trkeep\\trhdr"
    rows = (
        header + row("first", "\\clvertalc") + "\\pard\\plain\\intbl\\qc\\fs20 No.\\cell Heading\\cell Total\\cell\\row\n" +
        header + row("rest", "\\clvertalc") + "\\pard\\plain\\intbl\\qc\\fs20\\cell Part\\cell\\cell\\row\n"
    )
    for n in range(40):
        rows += row_start + row("", "\\clvertalc") + (
            "\\pard\\plain\\intbl\\fs20 %d\\cell Item %d\\cell %d\\cell\\row\n" % (n + 1, n + 1, n * 7)
        )
    return HEAD + rows + "\\pard\\plain\\fs24 After.\\par}\n"


def footer_unended_row():
    # A damaged file: the body, then a footer whose table row never ends (no \\row, no closing
    # braces) before the end of the file.
    footer = (
        "{\\footer\\trowd\\trql\\trleft0" + cell_definitions([9972]) +
        "\\pard\\plain\\intbl\\fs20 {Page footer text\\cell }"
    )
    return HEAD + BODY + footer


def main():
    files = {
        "footer-table.rtf": footer_table(),
        "nested-table.rtf": nested_table(),
        "merged-header-rows.rtf": merged_header_rows(),
        "footer-unended-row.rtf": footer_unended_row(),
    }
    for name, text in files.items():
        with open(os.path.join(OUT, name), "w", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
