// EbookPages.h — the pieces an eBook is made of: XML text, the style classes of paragraphs and
// runs gathered over the whole document, and the XHTML page files that refer to them. The
// document is only read; the changes a book needs (EbookPreparation.h) are made before.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "export/epub/EbookCover.h"
#include "export/epub/EbookFonts.h"
#include "foundation/FormatRecords.h"

namespace tessarin {

class TAutoList;
class TDoc;
class TDocObject;
class TField;
class TPar;

// Document text as UTF-8 XML character data: markup characters escaped, and the characters XML
// 1.0 forbids (controls other than tab, line feed and carriage return, lone surrogates, U+FFFE
// and U+FFFF) dropped, so any document text gives a well-formed page.
std::string EbookXmlText(std::u16string_view text);
// The same for 8-bit text already in UTF-8: only the markup characters are escaped.
std::string EbookXmlText8(std::string_view utf8);

// A length in twips in ems of a font of the given size in half-points (tables use 22, an em of
// 11 points): three decimals from 1 up, three significant digits below, no trailing zeros and no
// zero before the point (".5em"); nothing at all is plain "0".
std::string FormatEm(int32_t twips, int32_t halfPoints);

// A face name as a style sheet's font-family value: in double quotes when it holds a blank (or
// anything else a bare name cannot hold), as it stands otherwise; characters that could end
// the rule or the style sheet are dropped.
std::string EbookCssFontName(std::string_view faceName);

// One page file: the paragraphs from First to Last (inclusive).
struct TEbookPage {
  std::string FileName;
  int32_t First = 0;
  int32_t Last = 0;
  std::u16string Title;
  int32_t Level = 9;  // relative heading level of the first paragraph, 9 none
  bool IsCoverPage = false;  // shows the cover scaled to the page, with the cover's style sheet
  bool IsPicturePage = false;  // a picture scaled to the page, centred without spacing
};

// A picture file of the package, shared by every place that shows the same bytes.
struct TEbookImage {
  std::string Id;    // "img1", "cover"
  std::string Name;  // "images/img1.png"
  std::string MediaType;
  std::string Data;
};

// What the build shares between its page files.
struct TEbookBook {
  std::string Language = "en";
  std::vector<TEbookPage> Pages;
  std::vector<int32_t> PageOfPar;  // page index of every paragraph (-1 outside the pages)
  std::vector<TEbookImage> Images;
  std::map<std::string, size_t> ImageByData;
  std::vector<std::string> Problems;  // pictures left out, for the caller to report
};

// Style classes of one level (0 body text, 1..9 headings).
struct TEbookLevelStyles {
  std::vector<std::string> ParClasses;   // CSS text of class "p0", "h10", ...
  std::vector<std::string> SpanClasses;  // CSS text of class "t0", "th13", ...
  TCharFormat Base{};
  bool HasBase = false;
  std::string ElementCss;
};

class TEbookWriter {
public:
  TEbookWriter(TDoc& doc, TEbookBook& book, bool manualLists);
  TEbookWriter(const TEbookWriter&) = delete;
  TEbookWriter& operator=(const TEbookWriter&) = delete;

  // Automatic note numbers counted through the whole book (else the numbers the document shows),
  // and the brackets around note references in the text.
  bool ContinuousNoteNumbers = true;
  std::string NoteRefPrefix, NoteRefSuffix;
  // Without saved fonts no rule names a font family.
  TEbookFontMode FontMode = TEbookFontMode::SaveOnly;
  // The book's cover picture, written as "images/cover.jpg".
  TEbookCover Cover;

  int32_t HeadingLevelOfPar(int32_t par) const;
  int32_t RelativeHeadingLevel(int32_t par) const;
  bool IsNavigationOnlyHeading(int32_t par) const;
  // A main-text paragraph outside tables that starts with a picture scaled to the page: it makes
  // a page of its own.
  bool IsPicturePar(int32_t par) const;
  // Gathers the formats of all paragraphs; before the first page is written.
  void CollectFormats();
  // The body of the paragraphs First..Last (tables as a whole), one block per line.
  std::string WriteBlocks(int32_t first, int32_t last);
  // The whole XHTML file of a page.
  std::string WritePageFile(const TEbookPage& page, const std::u16string& title);
  std::string StyleSheet() const;
  // Every face and style the text is shown in, by level and then by format, each once.
  std::vector<TEbookUsedFont> UsedFonts() const;
  int32_t LastNotePar() const;
  // The paragraph is written as an item of an HTML list rather than with its label as text.
  bool IsHtmlListItem(int32_t par) const;
  // Where the table of contents stands and where the text it leads to begins, as links from the
  // package; empty when the document has none. Valid once the pages are divided.
  std::string TocTarget() const { return FieldTarget(FTocTarget); }
  std::string BeginningTarget() const { return FieldTarget(FBeginning); }

private:
  struct TRunState {
    TCharFormat Format{};
    int32_t CodePage = 0;
  };
  std::string ParClass(int32_t par);
  TParFormat CssParFormat(int32_t par) const;
  TCharFormat NormalizedChar(const TCharFormat& format) const;
  void CountPar(int32_t par);
  void WriteParagraph(int32_t par, std::string& out);
  void CollectHtmlLists();
  void CloseHtmlLists(std::string& out);
  std::string ListItemClass(int32_t par);
  void WriteTable(int32_t& par, int32_t last, std::string& out);
  void WriteContent(const TPar& content, bool isLabel, std::string& out);
  // The pending run holds text, and markup between two MarkupMark characters; text never
  // holds the mark itself.
  void AddText(std::u16string_view text);
  void AddMarkup(std::string_view markup);
  void FlushRun(std::string& out);
  void WriteRun(const TCharFormat& format, std::u16string_view pending, std::string& out);
  // Ends the block at a page break inside it and goes on in a block that starts a new page.
  void BreakBlock(std::string& out);
  void OpenLink(const std::string& href, std::string& out);
  void CloseLink(std::string& out);
  void Anchor(const std::string& id, std::string& out);
  std::string FieldTarget(const TField* field) const;
  std::string BookmarkTarget(std::string_view name) const;
  std::string NoteNumberText(const TField& reference) const;
  std::string PictureElement(TDocObject& object);
  // The size attributes of a picture's element; fillPage: alone on a page, scaled to it.
  std::string PictureSize(const TDocObject& object, bool fillPage) const;
  bool AddCoverImage(TDocObject& object);
  // A symbol font's character as a shared picture; empty when it cannot be drawn.
  std::string SymbolGlyphImage(char16_t code);
  std::string HorizontalLine(TDocObject& object);
  int32_t FieldIndexOf(const TField* field) const;

  TDoc& FDoc;
  TEbookBook& FBook;
  bool FManualLists;
  int32_t FMinHeading = 0;
  std::array<TEbookLevelStyles, 10> FLevels;
  std::array<std::map<std::vector<int32_t>, int64_t>, 10> FCharCounts;
  std::set<const TAutoList*> FOrderedLists;        // numbered lists the reader may number itself
  std::unordered_map<int32_t, int32_t> FItemNumbers;  // the number of every list paragraph
  std::vector<std::string> FListItemClasses;          // CSS text of class "li0", "li1", ...
  // The HTML lists open while a page is written: the innermost level, -1 none; the number kind
  // all open levels share, and the number of the last item.
  int32_t FListDepth = -1;
  int32_t FListKind = 0;
  int32_t FLastItemNumber = 0;
  std::vector<std::string> FCellStyles;
  std::vector<std::string> FHrStyles;
  std::unordered_map<const TField*, int32_t> FFieldIndex;
  std::unordered_map<const TField*, int32_t> FFieldPar;
  std::unordered_map<const TField*, int32_t> FNoteNumbers;
  std::array<int32_t, 2> FNoteCounters{};  // footnotes, endnotes numbered so far
  std::map<std::string, const TField*> FBookmarks;  // upper-case name
  // The bookmark (or, without one, the field itself) that marks the table of contents, and the
  // bookmark where the text begins; their anchors are written even for internal bookmarks.
  const TField* FTocTarget = nullptr;
  const TField* FBeginning = nullptr;
  void FindGuideTargets();

  // The walk of one paragraph.
  int32_t FLevel = 0;
  TRunState FState;
  std::u16string FPending;  // the current run, not yet escaped
  bool FLabelWritten = false;
  // The element of the block being written, its class, and where its visible content starts.
  std::string FBlockTag, FBlockClass;
  size_t FBlockStart = 0;
  bool FUsesPageBreaks = false;
  std::string FLinkHref;
  bool FLinkOpen = false;
  const TField* FLinkField = nullptr;
  const TField* FNoteText = nullptr;  // the note whose text is being written
  bool FOnCoverPage = false;
  bool FOnPicturePage = false;
  int32_t FCurrentPar = -1;  // the paragraph being written
  struct TGlyphImage {
    TCharFormat Key;
    char16_t Code;
    std::string Element;
  };
  std::vector<TGlyphImage> FGlyphs;
};

}  // namespace tessarin
