#!/usr/bin/python3
"""Parses every kept HTML page with an HTML5 parser: each must be UTF-8, parse without errors
other than those the page format knowingly has, and use only HTML5 attributes or the few old
presentational ones the writer is meant to write."""
import pathlib
import sys

import html5lib

# The page starts with "<html>" (no doctype), and a horizontal line written inside a paragraph
# closes that paragraph, so its end tag stands alone.
ALLOWED_ERRORS = {"expected-doctype-but-got-start-tag", "unexpected-end-tag"}
# The old attributes the writer uses on purpose, by element.
OLD_ATTRIBUTES = {
    "body": {"bgcolor", "background"},
    "img": {"border"},
    "hr": {"align", "size", "width"},
    "td": {"valign"},
}
HTML5_ATTRIBUTES = {"id", "style", "title", "href", "src", "width", "height", "colspan", "rowspan", "content",
                    "name", "http-equiv", "charset"}


def check(path):
    data = path.read_bytes()
    try:
        data.decode("utf-8", errors="strict")
    except UnicodeDecodeError as error:
        return ["not UTF-8: %s" % error]
    parser = html5lib.HTMLParser(tree=html5lib.getTreeBuilder("etree"), namespaceHTMLElements=False)
    tree = parser.parse(data, transport_encoding="utf-8")
    problems = []
    for position, code, details in parser.errors:
        if code not in ALLOWED_ERRORS or (code == "unexpected-end-tag" and details.get("name") != "p"):
            problems.append("%s at %s %s" % (code, position, details))
    for element in tree.iter():
        if not isinstance(element.tag, str):
            continue
        for attribute in element.attrib:
            if attribute not in HTML5_ATTRIBUTES and attribute not in OLD_ATTRIBUTES.get(element.tag, set()):
                problems.append("attribute %s on <%s>" % (attribute, element.tag))
        if element.tag == "script" or element.tag == "iframe":
            problems.append("element <%s>" % element.tag)
        href = element.attrib.get("href", "")
        if ":" in href.split("/")[0] and href.split(":")[0].lower() not in {"http", "https", "mailto", "ftp", "file"}:
            problems.append("link target %s" % href)
    return problems


def main():
    folder = pathlib.Path(sys.argv[1])
    pages = sorted(folder.glob("*.htm"))
    if not pages:
        print("no pages in", folder)
        return 1
    failed = 0
    for page in pages:
        for problem in check(page):
            print("%s: %s" % (page.name, problem))
            failed += 1
    print("%d pages checked, %d problems" % (len(pages), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
