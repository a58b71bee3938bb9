/*
 * Holds the interface texts as fixed tables that callers read by index, so the order of the rows
 * is part of their meaning. The header must be included here: its extern declarations give these
 * constexpr arrays external linkage, which they would otherwise lack. The bytes are code page
 * 1252, not UTF-8, and "\r" breaks a line within a text.
 */
#include "foundation/WindowTexts.h"

namespace tessarin {

// The size is written out as well as deduced by to_array, so a row added or removed without
// changing both this type and the header's does not compile.
constexpr std::array<std::string_view, 19> StatusBarFieldNames = std::to_array<std::string_view>({
    "Caret position (page and section)",
    "Caret position (line and column)",
    "Modified",
    "Insert/Overwrite mode",
    "Status icons",
    "Current language",
    "Spellcheck status",
    "Characters without spaces",
    "Characters with spaces",
    "Words",
    "File size",
    "Writing time",
    "Writing speed",
    "Writing target",
    "Draft View",
    "Draft View (wrap to window)",
    "Print Layout View",
    "Zoom slider",
    "Zoom",
});

constexpr std::array<std::string_view, 2> CharsNoSpacesHints = std::to_array<std::string_view>({
    "Number of characters (without spaces) in document",
    "Number of characters (without spaces) in selection",
});

constexpr std::array<std::string_view, 2> CharsWithSpacesHints = std::to_array<std::string_view>({
    "Number of characters (with spaces) in document",
    "Number of characters (with spaces) in selection",
});

constexpr std::array<std::string_view, 2> WordCountHints = std::to_array<std::string_view>({
    "Number of words in document",
    "Number of words in selection",
});

constexpr std::array<std::string_view, 3> StatusIconHints = std::to_array<std::string_view>({
    "Safe Copy created",
    "Restored from Safe Copy",
    "Encrypted",
});

constexpr std::array<std::string_view, 2> InsertModeNames = std::to_array<std::string_view>({
    "Ins",
    "Ovr",
});

// A new state has to go at the end, or the numbers of the states after it shift. The entry for
// words with no language is one text written as two adjacent literals.
constexpr std::array<std::string_view, 6> SpellStatusHints = std::to_array<std::string_view>({
    "Automatic spellchecking disabled",
    "Click to start automatic spellchecking",
    "Automatic spellchecking complete. No misspelling to report",
    "Automatic spellchecking complete. Some words have no identifiable language (<none> marking)\ror "
    "belong to a language with no installed spellchecker.\r\rClick to move on to the next item",
    "Automatic spellchecking complete. Potential misspellings detected.\r\rClick to move on to the next item",
    "Automatic spellchecking in progress",
});

// Line, for example, is target 3, so its name is at index 6 and its prompt at index 7. A new
// target needs both rows.
constexpr std::array<std::string_view, 16> GoToTargets = std::to_array<std::string_view>({
    "Page",
    "&Enter page number:",
    "Section",
    "&Enter section number:",
    "Paragraph",
    "&Enter paragraph number:",
    "Line",
    "&Enter line number:",
    "Bookmark",
    "&Choose bookmark:",
    "Footnote",
    "&Enter footnote number:",
    "Endnote",
    "&Enter endnote number:",
    "Table",
    "&Enter table number:",
});

constexpr std::array<std::string_view, 1> SelectObjectHint = std::to_array<std::string_view>({
    "Select object",
});

constexpr std::array<std::string_view, 2> WhiteSpaceHints = std::to_array<std::string_view>({
    "Double-click to hide white space",
    "Double-click to show white space",
});

constexpr std::array<std::string_view, 3> DragPrompts = std::to_array<std::string_view>({
    "Move to where?   Hold the Ctrl key down to copy.",
    "Copy to where?",
    "Insert to where?",
});

// The empty rows hold the places of their action numbers; without them the last text would move
// from index 16 to 12. A "%s" is a place for text the caller fills in: two in the first row, one
// in the quote row.
constexpr std::array<std::string_view, 17> AutoCorrectActionNames = std::to_array<std::string_view>({
    "Replace\r\"%s\" with\r\"%s\"",
    "Correct two initial capitals",
    "Correct accidental use of CAPS LOCK key",
    "Capitalize first letter of sentence",
    "\"Straight\" quote\rReplace with %s quote",
    "Spare space(s) or tab(s) - Remove",
    "Add missing space(s)",
    "Replace ordinary space\rwith nonbreaking space",
    "Ordinal - Format abbreviation with superscript",
    "Fraction - Format with super/sub script (\xBD)",
    "Format hyperlink",
    "Replace manual bulleting or numbering with automatic",
    "",
    "",
    "",
    "",
    "Replace hyphens with horizontal line",
});

// The first two samples are split into two literals because a hex escape takes in every hex digit
// that follows: the "c" of "curly" and the "F" of "French" would become part of it. "G" is no hex
// digit, so the German ones need no split.
constexpr std::array<std::string_view, 4> QuoteStyleSamples = std::to_array<std::string_view>({
    "\x93" "curly\x94",
    "\xAB" "French\xBB",
    "\x84German\x93",
    "\xBBGerman guillemets\xAB",
});

}  // namespace tessarin
