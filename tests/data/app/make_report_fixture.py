#!/usr/bin/env python3
"""Writes sweep-report.rtf, a report the sweep test types into: a title page with a footer of its
own, a table of contents, headings, and a footer with PAGE and NUMPAGES fields on every later
page, so that typing and deleting across pages rewrites the page fields of headers and footers
while pagination runs. The DOC, DOCX and ODT forms beside it were converted from it once by an
office suite, so that each reader meets a document of the same shape:
  python3 make_report_fixture.py
  soffice --headless --convert-to doc:"MS Word 97" sweep-report.rtf     (and docx, odt)
It also writes sweep.txt, the same chapters as plain text.
"""

WORDS = ("the report describes how each part of the survey was planned, which places were "
         "visited, what the teams measured there and how the results compare with the last "
         "year's figures, so that a reader can follow the argument from the question to the answer")

chapters = ["Introduction", "Method", "Sites visited", "Measurements", "Results", "Discussion",
            "Conclusions"]

out = []
out.append(r"""{\rtf1\ansi\ansicpg1252\uc1\deff0\deflang1033\deftab720
{\fonttbl{\f0\froman\fcharset0 Times New Roman;}{\f1\fswiss\fcharset0 Arial;}}
{\stylesheet{\ql\f0\fs24 \snext0 Normal;}{\s1\ql\keepn\sb240\sa120\b\f1\fs32 \sbasedon0 \snext0 heading 1;}{\s2\ql\keepn\sb120\sa60\b\f1\fs26 \sbasedon0 \snext0 heading 2;}{\s20\ql\tqr\tldot\tx9350 \sbasedon0 \snext0 toc 1;}{\s21\ql\li240\tqr\tldot\tx9350 \sbasedon0 \snext0 toc 2;}{\*\cs10 \additive Default Paragraph Font;}}
{\info{\title A survey report}{\author Sweep}}
\paperw12240\paperh15840\margl1440\margr1440\margt1440\margb1440\headery720\footery720
\sectd\titlepg
{\headerf \pard\plain\qc\f0\fs20\par}
{\footerf \pard\plain\qc\f0\fs20 Draft for the board\par}
{\header \pard\plain\qr\f0\fs20 A survey report\par}
{\footer \pard\plain\qc\f0\fs20 Page {\field{\*\fldinst PAGE}{\fldrslt 2}} of {\field{\*\fldinst NUMPAGES}{\fldrslt 9}}\par}
\pard\plain\qc\sb2400\f1\fs48\b A survey report\par
\pard\plain\qc\sb240\f1\fs28 Prepared for the board\par
""")
for name in ("Ann Baker", "Carl Dunn", "Eve Fox", "Gil Hart"):
    out.append(r"\pard\plain\qc\f0\fs24 %s\par" % name + "\n")
out.append(r"\pard\plain\f0\fs24\page\par" + "\n")
out.append(r"\pard\plain\s1\ql\keepn\sb240\sa120\b\f1\fs32 Contents\par" + "\n")
toc = [r'{\field{\*\fldinst TOC \\o "1-2" \\h}{\fldrslt ']
for k, name in enumerate(chapters):
    toc.append(r"\pard\plain\s20\ql\tqr\tldot\tx9350\f0\fs24 %d. %s\tab %d\par" % (k + 1, name, k + 3))
toc.append("}}")
out.append("\n".join(toc) + "\n")
out.append(r"\pard\plain\f0\fs24\page\par" + "\n")
for k, name in enumerate(chapters):
    out.append(r"\pard\plain\s1\ql\keepn\sb240\sa120\b\f1\fs32 %d. %s\par" % (k + 1, name) + "\n")
    for part in range(2):
        out.append(r"\pard\plain\s2\ql\keepn\sb120\sa60\b\f1\fs26 %d.%d Part %d\par" % (k + 1, part + 1, part + 1)
                   + "\n")
        for p in range(4):
            text = (" ".join([WORDS] * 2)).capitalize()
            out.append(r"\pard\plain\f0\fs24 %s (see page {\field{\*\fldinst PAGE}{\fldrslt 3}}).\par" % text
                       + "\n")
out.append("}\n")

with open("sweep-report.rtf", "w", newline="\r\n") as f:
    f.write("".join(out))

with open("sweep.txt", "w", newline="\r\n") as f:
    f.write("A survey report\n\n")
    for k, name in enumerate(chapters):
        f.write("%d. %s\n\n" % (k + 1, name))
        for p in range(3):
            f.write((" ".join([WORDS] * 2)).capitalize() + ".\n\n")
