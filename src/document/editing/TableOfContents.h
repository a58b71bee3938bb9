// TableOfContents.h — generating a table of contents from the heading paragraphs below the
// insertion point (or regenerating the one there), and the built-in styles that generated
// content and header/footer areas need. The table is ordinary content inside a TOC field: one
// paragraph per heading, linked to a bookmark on the heading, its page number a PAGEREF field.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "foundation/TOptions.h"

namespace tessarin {

class TDoc;

// Built-in style ids the generated content uses.
namespace BuiltInStyleId {
enum : int32_t {
  Normal = 0,
  Heading1 = 1,
  Index1 = 10,
  Toc1 = 19,
  FootnoteText = 29,
  Header = 31,
  Footer = 32,
  IndexHeading = 33,
  EndnoteText = 43,
  TocTitle = 91,
};
}  // namespace BuiltInStyleId

// What one run of the table-of-contents body is asked.
struct TTocRequest {
  TGenerateTOC_Options Options;
  // Take the options from the table at the insertion point, and fold the user's changes of its
  // entries into the TOC styles first.
  bool Regenerate = false;
  // A document whose whole style sheet is imported first (the dialog's sample), or nullptr.
  TDoc* StyleSource = nullptr;
};

// The name of the bookmark that spans a table; "_2", "_3", ... follow when it is taken.
extern const char* const TocBookmarkName;

// Builds or regenerates the table; answers the paragraphs written (title included), 0 when no
// heading was found (an old table at the place is removed all the same).
int32_t BuildTableOfContents(TDoc& doc, const TTocRequest& request);

// Adds the built-in style when the document lacks it: from the template of the document's
// format, else from the program's default sheet. Recorded in the open operation.
void EnsureBuiltInStyle(TDoc& doc, int32_t id);
// The same for several, as one style-sheet change.
void EnsureBuiltInStyles(TDoc& doc, std::initializer_list<int32_t> ids);
// Header and Footer; when they come from the default sheet they get a centre tab at half the
// text width and a right tab at the full text width of the caret's section.
void EnsureHeaderFooterStyles(TDoc& doc);

// Installs the body of otBuildTableOfContents: slot 0 a TTocRequest.
void RegisterTableOfContentsBody();

}  // namespace tessarin
