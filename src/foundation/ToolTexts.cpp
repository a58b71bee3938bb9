/*
 * Holds the fixed wording of several dialogs and menus as constant arrays of views over string
 * literals, so nothing is allocated and the views stay valid for the whole run. A text is
 * identified only by its position, so moving an entry changes what a caller shows without any
 * compile error. Including the header matters: its extern declarations give these constexpr arrays
 * external linkage, which they would otherwise lack. std::to_array counts the entries, so a table
 * with one too many or too few fails to compile instead of ending in an empty text.
 */
#include "foundation/ToolTexts.h"

namespace tessarin {

// Each entry has exactly one %s for the text put in after the colon; a rewording must keep that
// single placeholder.
constexpr std::array<std::string_view, 4> OverusedListSummaries = std::to_array<std::string_view>({
    "Words to ignore: %s",
    "Inflected forms: %s",
    "Homophones: %s",
    "Unwanted words: %s",
});

// A doubled "&&" stands for a literal ampersand, so the last label reads "Unwanted words &
// phrases:" with U as its accelerator. With a single "&" there, the mark would fall on the
// following space.
constexpr std::array<std::string_view, 4> OverusedListLabels = std::to_array<std::string_view>({
    "Word to &ignore:",
    "&Inflected forms:",
    "&Homophones:",
    "&Unwanted words && phrases:",
});

// "\r" ends a line and "\r\r" leaves a blank one. The last two texts are each split into two
// adjacent literals that the compiler joins, so the comma between entries comes only after the
// second piece.
constexpr std::array<std::string_view, 3> OverusedListInputHelp = std::to_array<std::string_view>({
    "Enter word pairs.\rSeparate words with a comma.\r\rExample: problem,problematic",
    "Enter sets of two or more words.\rSeparate words with a "
    "comma.\r\rExamples:\rclose,closing\rbad,worse,worst",
    "Enter sets of two or more words.\rSeparate words with a "
    "comma.\r\rExamples:\rI,eye\rallusion,elusion,illusion",
});

constexpr std::array<std::string_view, 6> OverusedReportOptions = std::to_array<std::string_view>({
    "Sort in alphabetical order",
    "Sort by frequency",
    "Bring unwanted words to top",
    "Group inflected forms",
    "Report numerals",
    "Report phrases",
});

constexpr std::array<std::string_view, 3> PrintPageSubsets = std::to_array<std::string_view>({
    "All pages in range",
    "Odd pages only",
    "Even pages only",
});

// Both wordings keep the accelerator on the h of "sheet", so the shortcut stays the same whichever
// label is shown.
constexpr std::array<std::string_view, 2> PagesPerSheetLabels = std::to_array<std::string_view>({
    "Pages per s&heet:",
    "Pages per s&heet side:",
});

// The index is not the number of pages: entry 3 means 6 pages and entry 5 means 16, so a caller
// needs its own mapping from choice to count.
constexpr std::array<std::string_view, 6> PagesPerSheetChoices = std::to_array<std::string_view>({
    "1 page",
    "2 pages",
    "4 pages",
    "6 pages",
    "8 pages",
    "16 pages",
});

// The first 19 items carry 19 different accelerator letters and the last four have none. A new
// accelerator has to come from the letters still free, which are J, M, O, Q, V, X and Z.
constexpr std::array<std::string_view, 23> FindSpecialItems = std::to_array<std::string_view>({
    "&Paragraph End Mark",
    "&Line Break",
    "Col&umn Break",
    "P&age Break",
    "Section &Break",
    "&Tab",
    "Pi&cture",
    "&Footnote Mark",
    "Endnote Mar&k",
    "&White Space",
    "Nonbreaking &Space",
    "Nonbreaking &Hyphen",
    "Optio&nal Hyphen",
    "Long &Dash",
    "Sho&rt Dash",
    "L&id Symbol",
    "An&y Character",
    "Any Di&git",
    "Any L&etter",
    "Any Uppercase Letter",
    "Any Lowercase Letter",
    "Find What Text",
    "Clipboard Contents",
});

// Complete sentences without a placeholder, unlike FindFontFormatTexts, whose entry at the same
// index needs a description for its %s. The language, paragraph format and style tables below are
// paired in the same way.
constexpr std::array<std::string_view, 2> FindNoFontFormatTexts = std::to_array<std::string_view>({
    "No font format specified to search for",
    "No font format specified to format found text with",
});

constexpr std::array<std::string_view, 2> FindFontFormatTexts = std::to_array<std::string_view>({
    "Search for %s",
    "Format found text with %s",
});

constexpr std::array<std::string_view, 2> FindNoLanguageTexts = std::to_array<std::string_view>({
    "No language specified to search for",
    "No language specified to mark found text with",
});

// The quotation marks belong to the text, so the language name is inserted bare; FindStyleTexts
// does the same with style names.
constexpr std::array<std::string_view, 2> FindLanguageTexts = std::to_array<std::string_view>({
    "Search for text marked with the \"%s\" language",
    "Mark found text with the \"%s\" language",
});

constexpr std::array<std::string_view, 2> FindNoParFormatTexts = std::to_array<std::string_view>({
    "No paragraph format specified to search for",
    "No paragraph format specified to format found text with",
});

constexpr std::array<std::string_view, 2> FindParFormatTexts = std::to_array<std::string_view>({
    "Search for %s",
    "Format found text with %s",
});

constexpr std::array<std::string_view, 2> FindNoStyleTexts = std::to_array<std::string_view>({
    "No style specified to search for",
    "No style specified to apply to found text",
});

constexpr std::array<std::string_view, 2> FindStyleTexts = std::to_array<std::string_view>({
    "Search for \"%s\" style",
    "Apply \"%s\" style to found text",
});

constexpr std::array<std::string_view, 2> MoreLessCaptions = std::to_array<std::string_view>({
    "More",
    "Less",
});

constexpr std::array<std::string_view, 3> AddressChoiceCaptions = std::to_array<std::string_view>({
    "Select delivery address",
    "Select delivery addresses",
    "Select return address",
});

// Only the first caption has a %s; the other two are complete as they stand.
constexpr std::array<std::string_view, 3> AddressBookCaptions = std::to_array<std::string_view>({
    "Edit Address Book - %s",
    "Choose Address From Address Book",
    "Choose Addresses",
});

constexpr std::array<std::string_view, 2> AddressEditorCaptions = std::to_array<std::string_view>({
    "New Address",
    "Modify Address",
});

// The four wizard tables run in parallel, so an index picked here must select the same direction
// of installation in all of them.
constexpr std::array<std::string_view, 2> PortableWizardCaptions = std::to_array<std::string_view>({
    "Install to Removable Drive",
    "Install to PC",
});

constexpr std::array<std::string_view, 2> PortableWizardPrompts = std::to_array<std::string_view>({
    "Please choose the removable drive and the folder where you want to install Tessarin:",
    "Please choose the fixed drive and the folder where you want to install Tessarin:",
});

// The long texts are built from adjacent literals, and the space at the end of a piece is what
// separates its last word from the next piece.
constexpr std::array<std::string_view, 2> PortableWizardExplanations = std::to_array<std::string_view>({
    "A portable copy of Tessarin runs from a removable drive, such as a USB flash drive, on any PC "
    "without being installed there. It keeps its settings, templates and other files on the drive, "
    "so they travel with it and nothing is left behind on the PC.\r\rClick \"Next\" to proceed.",
    "A PC copy of Tessarin is installed on a fixed drive of this PC and keeps its settings and files "
    "in your user profile, like any other installed program.\r\rClick \"Next\" to proceed.",
});

constexpr std::array<std::string_view, 2> PortableWizardTransferNotes = std::to_array<std::string_view>({
    "The settings and files of the current copy of Tessarin (templates, word lists, address book and "
    "the like) are copied to the removable drive. Files of the same name in the chosen folder are "
    "overwritten.",
    "The settings and files of the portable copy of Tessarin on the removable drive (templates, word "
    "lists, address book and the like) are copied to this PC. Settings and files of the same name of "
    "a copy installed earlier on this PC are overwritten.",
});

}  // namespace tessarin
