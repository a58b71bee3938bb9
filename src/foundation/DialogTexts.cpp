/*
 * Holds the wording of dialogs, menus and hints as constant tables that are picked from by index,
 * so the position of an entry is its meaning and new entries cannot be slipped in between without
 * changing the code that indexes them. Each table states its length and is filled through
 * std::to_array, so a count that differs from the entries fails to compile instead of leaving
 * empty texts at the end. Entries with %d or %s are patterns: the number, type and order of their
 * placeholders must match the arguments supplied. Several tables run parallel and share one index
 * order.
 */
#include "foundation/DialogTexts.h"

namespace tessarin {

// From index 14 on, the quotes come in left and right pairs, the left one on the even index.
constexpr std::array<std::string_view, 22> SymbolNames = std::to_array<std::string_view>({
    "Long Dash",
    "Short Dash",
    "Nonbreaking Hyphen",
    "Optional Hyphen",
    "Nonbreaking Space",
    "Em Space",
    "En Space",
    "1/4 Em Space",
    "Copyright",
    "Registered",
    "Trademark",
    "Section",
    "Paragraph",
    "Dots",
    "Left Quote",
    "Right Quote",
    "Left Double Quote",
    "Right Double Quote",
    "Left French Quote",
    "Right French Quote",
    "Left German Quote",
    "Right German Quote",
});

// \xBC, \xBD and \xBE are the quarter, half and three-quarter signs of code page 1252; read as
// UTF-8 they would be invalid. The widths do not grow evenly: in quarter points they are 1, 2, 3,
// 4, 6, 9, 12, 18 and 24, so a width cannot be calculated from its index by a fixed step.
constexpr std::array<std::string_view, 9> BorderWidthNames = std::to_array<std::string_view>({
    "\xBC pt",
    "\xBD pt",
    "\xBE pt",
    "1 pt",
    "1 \xBD pt",
    "2 \xBC pt",
    "3 pt",
    "4 \xBD pt",
    "6 pt",
});

// The order also reads as two bits, 1 for inside and 2 for outside: 0 is none and 3 is both.
constexpr std::array<std::string_view, 4> BorderPresetNames = std::to_array<std::string_view>({
    "Remove all borders",
    "Set inside borders",
    "Set outside borders",
    "Set all borders",
});

// The lone hyphen counts as an entry, so the paste commands are at 3 and 4, not 2 and 3.
constexpr std::array<std::string_view, 5> BorderCopyMenu = std::to_array<std::string_view>({
    "Copy Border",
    "Copy All Borders",
    "-",
    "Paste Border",
    "Paste All Borders",
});

constexpr std::array<std::string_view, 2> IndexEntryCaptions = std::to_array<std::string_view>({
    "Mark Index Entry",
    "Modify Index Entry",
});

constexpr std::array<std::string_view, 1> BulletsCaption = std::to_array<std::string_view>({
    "Bullets",
});

// The ampersand marks the next letter as the access key in Windows captions, here N in both texts.
constexpr std::array<std::string_view, 2> NotePickerCaptions = std::to_array<std::string_view>({
    "Select foot&note:",
    "Select end&note:",
});

// Lower case, unlike the page names in SectionPageNames, so these read as parts of a sentence.
constexpr std::array<std::string_view, 3> ListKindNames = std::to_array<std::string_view>({
    "simple bulleted",
    "simple numbered",
    "outline",
});

// Each takes one integer, the number shown in the brackets.
constexpr std::array<std::string_view, 2> FragmentListCaptions = std::to_array<std::string_view>({
    "Selected fragments (%d):",
    "Locked fragments (%d):",
});

constexpr std::array<std::string_view, 6> SectionPageNames = std::to_array<std::string_view>({
    "Breaks",
    "Page Settings",
    "Column Settings",
    "Page Numbering",
    "Headers/Footers",
    "Footnotes/Endnotes",
});

// Even comes before odd, as in the header and footer tables below.
constexpr std::array<std::string_view, 4> SectionBreakKindNames = std::to_array<std::string_view>({
    "continuous section break",
    "next page section break",
    "even page section break",
    "odd page section break",
});

constexpr std::array<std::string_view, 2> OrientationNames = std::to_array<std::string_view>({
    "portrait orientation",
    "landscape orientation",
});

constexpr std::array<std::string_view, 2> FootnotePositionNames = std::to_array<std::string_view>({
    "below text",
    "bottom of page",
});

// Ordered from the widest numbering run to the narrowest: across sections, one section, one page.
constexpr std::array<std::string_view, 3> NoteNumberingNames = std::to_array<std::string_view>({
    "numbering continues from previous section",
    "numbering restarts with each new section",
    "numbering restarts on each new page",
});

constexpr std::array<std::string_view, 2> EndnotePositionNames = std::to_array<std::string_view>({
    "end of section",
    "end of document",
});

// This table and the next four share one order: even header, odd header, even footer, odd footer,
// first-page header, first-page footer. Footers are therefore 2, 3 and 5, and the pattern of the
// first four does not continue: testing bit 2 finds the footers 2 and 3 but misses 5.
constexpr std::array<std::string_view, 6> HeaderFooterBlankTexts = std::to_array<std::string_view>({
    "Blank Even Page header. %s or %s",
    "Blank Odd Page header. %s or %s",
    "Blank Even Page footer. %s or %s",
    "Blank Odd Page footer. %s or %s",
    "Blank First Page header. %s or %s",
    "Blank First Page footer. %s or %s",
});

// One %s here, against two in the blank and defined texts, so the three tables cannot be filled
// with the same argument list.
constexpr std::array<std::string_view, 6> HeaderFooterUndefinedTexts = std::to_array<std::string_view>({
    "No own Even Page header. %s",
    "No own Odd Page header. %s",
    "No own Even Page footer. %s",
    "No own Odd Page footer. %s",
    "No own First Page header. %s",
    "No own First Page footer. %s",
});

constexpr std::array<std::string_view, 6> HeaderFooterDefinedTexts = std::to_array<std::string_view>({
    "Even Page header. %s or %s",
    "Odd Page header. %s or %s",
    "Even Page footer. %s or %s",
    "Odd Page footer. %s or %s",
    "First Page header. %s or %s",
    "First Page footer. %s or %s",
});

// Takes the section number twice, then the name of the place the text comes from, then a closing
// text. The pattern supplies the final full stop, so that last argument should come without one.
// Entries span two literals that the compiler joins, which is why the first ends in a space; a
// comma there would split the entry and break the count.
constexpr std::array<std::string_view, 6> HeaderFooterInheritedTexts = std::to_array<std::string_view>({
    "Section %d has no defined individual Even Page header. The Even pages of Section %d are "
    "currently using the Even Page header of %s. %s.",
    "Section %d has no defined individual Odd Page header. The Odd pages of Section %d are currently "
    "using the Odd Page header of %s. %s.",
    "Section %d has no defined individual Even Page footer. The Even pages of Section %d are "
    "currently using the Even Page footer of %s. %s.",
    "Section %d has no defined individual Odd Page footer. The Odd pages of Section %d are currently "
    "using the Odd Page footer of %s. %s.",
    "Section %d has no defined individual First Page header. The First page of Section %d is "
    "currently using the First Page header of %s. %s.",
    "Section %d has no defined individual First Page footer. The First page of Section %d is "
    "currently using the First Page footer of %s. %s.",
});

// Takes the section number once and has no full stop at the end.
constexpr std::array<std::string_view, 6> HeaderFooterCreateTexts = std::to_array<std::string_view>({
    "Create own Even Page header for Section %d",
    "Create own Odd Page header for Section %d",
    "Create own Even Page footer for Section %d",
    "Create own Odd Page footer for Section %d",
    "Create own First Page header for Section %d",
    "Create own First Page footer for Section %d",
});

constexpr std::array<std::string_view, 2> HeaderFooterWords = std::to_array<std::string_view>({
    "header",
    "footer",
});

// The %s stands in mid-sentence, where a lower-case word such as those of HeaderFooterWords fits:
// with "footer", entry 3 reads "Click to delete footer".
constexpr std::array<std::string_view, 4> HeaderFooterLinkHints = std::to_array<std::string_view>({
    "Click to create %s for highlighted section",
    "Click to view %s",
    "Click to create own %s for highlighted section",
    "Click to delete %s",
});

constexpr std::array<std::string_view, 7> RevealGroupNames = std::to_array<std::string_view>({
    "Font formatting",
    "Paragraph formatting",
    "Styles",
    "Language",
    "Objects and special characters",
    "Fields",
    "Unused styles",
});

// The cursor comes before the selection here, while the five-entry tables below have the selection
// at 3 and the cursor at 4, so an index cannot be carried over by adding a constant.
constexpr std::array<std::string_view, 2> RevealMainTextPlaces = std::to_array<std::string_view>({
    "at current cursor position",
    "of current selection",
});

// Header 0 and footer 1 correspond to 1 and 2 in the five-entry tables below.
constexpr std::array<std::string_view, 2> RevealHeaderFooterPlaces = std::to_array<std::string_view>({
    "of active header",
    "of active footer",
});

// The five-entry tables share the order document, header, footer, selection, cursor. The arguments
// here are a number and two texts; the number and the first text stand between the two \x01 bytes,
// which are part of the string and must be kept when the wording changes. A hex escape swallows
// every hex digit after it, so a fixed digit or a letter from a to f directly behind \x02 would
// change the byte; the % sign ends it.
constexpr std::array<std::string_view, 5> RevealStyleTexts = std::to_array<std::string_view>({
    "\rThe document is formatted with \x01\x02%d\x03%s\x01%s.",
    "\rThe active header is formatted with \x01\x02%d\x03%s\x01%s.",
    "\rThe active footer is formatted with \x01\x02%d\x03%s\x01%s.",
    "\rThe selection is formatted with \x01\x02%d\x03%s\x01%s.",
    "\rThe text at current cursor position is formatted with \x01\x02%d\x03%s\x01%s.",
});

// Has no entry for the cursor position, so index 4 of the neighbouring tables is out of range
// here. The closing \r puts whatever is appended on a new line.
constexpr std::array<std::string_view, 4> RevealContentsHeadings = std::to_array<std::string_view>({
    "\rThe document includes:\r",
    "\rThe active header includes:\r",
    "\rThe active footer includes:\r",
    "\rThe selection includes:\r",
});

// Complete sentences without placeholders. Unlike the style texts they do not begin with \r, but
// they do end with \x0f.
constexpr std::array<std::string_view, 5> RevealFontAsStyleTexts = std::to_array<std::string_view>({
    "The font formatting of the document completely corresponds to the font formatting of the "
    "associated paragraph style(s).\x0f",
    "The font formatting of the active header completely corresponds to the font formatting of the "
    "associated paragraph style(s).\x0f",
    "The font formatting of the active footer completely corresponds to the font formatting of the "
    "associated paragraph style(s).\x0f",
    "The font formatting of the selection completely corresponds to the font formatting of the "
    "associated paragraph style(s).\x0f",
    "The font formatting of the text at current cursor position completely corresponds to the font "
    "formatting of the associated paragraph style(s).\x0f",
});

// Same index order and same closing \x0f as the font table above; only the kind of formatting
// differs.
constexpr std::array<std::string_view, 5> RevealParAsStyleTexts = std::to_array<std::string_view>({
    "The paragraph formatting of the document completely corresponds to the paragraph formatting of "
    "the associated paragraph style(s).\x0f",
    "The paragraph formatting of the active header completely corresponds to the paragraph "
    "formatting of the associated paragraph style(s).\x0f",
    "The paragraph formatting of the active footer completely corresponds to the paragraph "
    "formatting of the associated paragraph style(s).\x0f",
    "The paragraph formatting of the selection completely corresponds to the paragraph formatting of "
    "the associated paragraph style(s).\x0f",
    "The paragraph formatting of the text at current cursor position completely corresponds to the "
    "paragraph formatting of the associated paragraph style(s).\x0f",
});

// Takes one argument fewer than the style texts: a number and one text, with the second \x01
// placed before the word "language".
constexpr std::array<std::string_view, 5> RevealLanguageTexts = std::to_array<std::string_view>({
    "\rThe document is marked as belonging to the \x01\x02%d\x03%s\x01 language.",
    "\rThe active header is marked as belonging to the \x01\x02%d\x03%s\x01 language.",
    "\rThe active footer is marked as belonging to the \x01\x02%d\x03%s\x01 language.",
    "\rThe selection is marked as belonging to the \x01\x02%d\x03%s\x01 language.",
    "\rThe text at current cursor position is marked as belonging to the \x01\x02%d\x03%s\x01 language.",
});

// Begins with \x0f and \r and ends with \x0f, so the byte stands on both sides of the sentence,
// unlike in the two tables about paragraph styles.
constexpr std::array<std::string_view, 5> RevealNoObjectsTexts = std::to_array<std::string_view>({
    "\x0f\rThe document contains no objects or special characters.\x0f",
    "\x0f\rThe active header contains no objects or special characters.\x0f",
    "\x0f\rThe active footer contains no objects or special characters.\x0f",
    "\x0f\rThe selection contains no objects or special characters.\x0f",
    "\x0f\rThe text at current cursor position contains no objects or special characters.\x0f",
});

// The order is its own and does not follow SymbolNames: long dashes are 7 here, but Long Dash is 0
// there. The plural forms are fixed, so a count of one gets no singular from this table.
constexpr std::array<std::string_view, 19> RevealObjectKindNames = std::to_array<std::string_view>({
    "section breaks",
    "column breaks",
    "page breaks",
    "line breaks",
    "tab characters",
    "nonbreaking spaces",
    "nonbreaking hyphens",
    "long dashes",
    "short dashes",
    "Em spaces",
    "En spaces",
    "thin spaces",
    "optional hyphens",
    "pictures",
    "horizontal lines",
    "tables",
    "footnote references",
    "endnote references",
    "hyperlinks",
});

}  // namespace tessarin
