/*
 * Defines the fixed English texts of the command layer as arrays built at compile time, with no
 * code that runs. Each text is found by its position alone, so the order of the rows is a contract
 * with the code that picks the index, and inserting or sorting rows shifts the meaning of the
 * later ones. The extern declarations in the header must be seen first, because a constexpr
 * variable would otherwise be private to this source file. std::to_array counts the rows, and a
 * count that differs from the declared size doesn't compile.
 */
#include "foundation/CommandTexts.h"

namespace tessarin {

// A new reason belongs at the end, because the row number is the recorded code. Adjacent literals
// without a comma form one row, as in row 69, which begins "no paragraphs are formatted with". The
// placeholders differ in type: rows 61 and 63 need an integer for "%d", rows 69 and 70 a string
// for "%s", and a formatter given the wrong kind of argument would misread it. With level 3, row
// 61 ends in "Heading 1".."Heading 3" style; rows 59 and 60 word the cases of one and two levels
// without a placeholder.
constexpr std::array<std::string_view, 105> DisabledReasons = std::to_array<std::string_view>({
    "there is no active document",
    "the active document doesn't require saving",
    "none of the open documents require saving",
    "the current view mode is not \"Print Layout\"",
    "the active document has only one page",
    "there is no operation to undo",
    "there is no operation to redo",
    "nothing is selected in the active document",
    "the selected fragment in the active document contains only \"end of row\" characters",
    "the clipboard contains no data in any of the supported formats",
    "all items of the current selection are visible in the document window",
    "the active document contains multiple selection",
    "single paragraph selected",
    "the selection contains tables",
    "the selection contains footnotes/endnotes",
    "the selection contains multiple footnotes/endnotes",
    "the selection includes the last paragraph mark of a footnote/endnote",
    "the selection contains complex bookmarks and fields",
    "the selection contains page, column or section breaks",
    "the active document is Vizari Veva",
    "the Vizari Veva is empty or not loaded",
    "no font format was previously copied",
    "no paragraph format was previously copied",
    "the Format Brush mode is on",
    "a header/footer is being edited",
    "footnotes/endnotes are selected",
    "the Print Preview mode is on",
    "this window element is disabled under the Full Screen mode",
    "the Draft (wrap to window) view is on",
    "you do not have at least two open documents",
    "the thesaurus tool is available for English text only",
    "WordWeb is not installed",
    "there are no more locations in the Hyperlink History to go to",
    "the active header/footer is the first header/footer in the document",
    "multiple hyperlinks selected",
    "selected hyperlinks already display their associated URLs in the document",
    "multiple notes selected",
    "list items of different levels selected",
    "current bullet size is too small",
    "current number size is too small",
    "current bullet size is too big",
    "current number size is too big",
    "no list items of level 2 or higher selected",
    "no list items of level 8 or lower selected",
    "the required level of the current style-controlled list is not associated with a paragraph style",
    "selected list items don't have a picture bullet",
    "current list is style-controlled",
    "selected list items are the beginning of the list",
    "there is no preceding numbered list to resume",
    "the current selection doesn't contain multiple cells",
    "selected cells cannot be merged",
    "nonadjacent rows selected",
    "only one row selected",
    "the table contains a single row",
    "selected table columns cannot be distributed evenly",
    "the table contains vertically merged cells, and the table rows have different number of cells",
    "the table contains vertically merged cells, and cell edges are not identical in all rows",
    "all the table rows have a single cell",
    "the Table of Contents doesn't include automatic page references",
    "the document contains no paragraphs associated with the \"Heading 1\" style",
    "the document contains no paragraphs associated with the \"Heading 1\" or \"Heading 2\" style",
    "the document contains no paragraphs associated with the \"Heading 1\"..\"Heading %d\" style",
    "some of the selected headings are of level 1, and can't be promoted even further",
    "some of the selected headings are of level %d, and can't be demoted even further",
    "there are no bookmarks in the document",
    "there is only one section in the document",
    "no section selected in the Control Board above",
    "the first document section selected in the Control Board above",
    "the last document section selected in the Control Board above",
    "no paragraphs are formatted with the \"%s\" style, or such paragraphs are part of currently "
    "unavailable portions of the document",
    "the \"%s\" style is the default style and cannot be deleted",
    "no list selected in the Control Board above",
    "all the items of the list selected in the Control Board above, are selected in the document",
    "the document selection already belongs to the list selected in the Control Board above",
    "the Format Palette is empty",
    "the default Format Palette is already loaded",
    "no clip selected in the Control Board above",
    "the active document is newly created, and doesn't have a corresponding file on a disk yet",
    "no font or paragraph format was previously copied",
    "no misspelt word selected",
    "selection contains fragments associated with different languages",
    "no footnote selected",
    "no endnote selected",
    "no note selected",
    "there are no document windows to minimize",
    "there are no document windows previously minimized by the \"Minimize all\" command",
    "no table selected",
    "no picture selected",
    "selected pictures contain too few different colors",
    "no section break selected",
    "no bulleted list selected",
    "no automatic list selected",
    "no header/footer selected",
    "only the table's first row or a contiguous sequence of the table's top rows can be repeated as "
    "header rows",
    "multiple bookmarks are selected in the Control Board above",
    "there are no index entries in the document",
    "multiple index entries are selected in the Control Board above",
    "no Table of Contents selected",
    "no index selected",
    "no selection locked",
    "no fragment selected in the Control Board above",
    "the current selection in the active document is already locked",
    "no bookmark selected in the Control Board above",
    "the Spotlight mode is off",
    "there is no open document associated with this number",
});

// The "\r" stands in place of the blank between two words, so code that needs a caption on one
// line has to replace it with a blank: dropping it from row 10 would give "HyperlinkHistory". Rows
// 10 and 11 differ only by the part after the break, so a caption cut at "\r" no longer tells them
// apart.
constexpr std::array<std::string_view, 31> CommandBarCategories = std::to_array<std::string_view>({
    "File",
    "Edit",
    "Font",
    "Paragraph",
    "Insert",
    "View",
    "Tools",
    "Custom 1",
    "Custom 2",
    "Custom 3",
    "Hyperlink\rHistory",
    "Hyperlink",
    "Table of\rContents",
    "Index",
    "Document\rProject",
    "Header &\rFooter",
    "Bulleted List",
    "Numbered List",
    "View Side\rBy Side",
    "Table",
    "Picture",
    "Horizontal\rLine",
    "Footnote",
    "Endnote",
    "Footnote &\rEndnote",
    "Section\rBreak",
    "Spotlight",
    "Print\rPreview",
    "Help",
    "Document Bar",
    "All Commands",
});

// Runs row for row with BrowseNextNames: target 2 is "Previous heading" here and "Next heading"
// there. A target added to or moved in one array has to change in the other too, and the compiler
// checks only the sizes, not that the rows match.
constexpr std::array<std::string_view, 13> BrowsePrevNames = std::to_array<std::string_view>({
    "Previous find",
    "Previous graphic",
    "Previous heading",
    "Previous section",
    "Previous page",
    "Previous field",
    "Previous hyperlink",
    "Previous bookmark",
    "Previous footnote",
    "Previous endnote",
    "Previous repetition",
    "Previous overlong sentence",
    "Previous table",
});

// Has the same targets in the same order as BrowsePrevNames, so that one index serves both
// directions.
constexpr std::array<std::string_view, 13> BrowseNextNames = std::to_array<std::string_view>({
    "Next find",
    "Next graphic",
    "Next heading",
    "Next section",
    "Next page",
    "Next field",
    "Next hyperlink",
    "Next bookmark",
    "Next footnote",
    "Next endnote",
    "Next repetition",
    "Next overlong sentence",
    "Next table",
});

// Each row has exactly one "%s", for the size as well, so a number must be turned into text first.
// The unit is already part of row 1: the value "10.5" gives "Font size (10.5 pt)", and a value
// with its own unit would show it twice. The rows stand in the same order as the groups in
// HotKeyGroupNames.
constexpr std::array<std::string_view, 4> ValueCommandNames = std::to_array<std::string_view>({
    "Font (%s)",
    "Font size (%s pt)",
    "Font color (%s)",
    "Highlight color (%s)",
});

// These rows are whole names without a placeholder or an accelerator mark, and only their position
// tells a caller which preset was picked.
constexpr std::array<std::string_view, 4> ZoomPresetNames = std::to_array<std::string_view>({
    "Page Width",
    "Text Width",
    "Whole Pages",
    "Two Pages",
});

// Row 0 offers to show and row 1 to hide, so the index is the current visibility: something
// already shown needs row 1.
constexpr std::array<std::string_view, 2> ShowHideCaptions = std::to_array<std::string_view>({
    "&Show",
    "&Hide",
});

// Row 0 adds and row 1 removes, so the index tells whether the spacing is there already. The two
// spacing arrays that follow keep the same order.
constexpr std::array<std::string_view, 2> SpacingBeforeCaptions = std::to_array<std::string_view>({
    "Add Spacing &Before",
    "Remove Spacing &Before",
});

// The accelerator is A here, B in SpacingBeforeCaptions and S in SpacingBeforeAfterCaptions, so
// the three commands can share a menu without a clash.
constexpr std::array<std::string_view, 2> SpacingAfterCaptions = std::to_array<std::string_view>({
    "Add Spacing &After",
    "Remove Spacing &After",
});

// In a menu caption "&&" shows one plain "&", so row 0 reads "Add Spacing Before & After" with S
// as its accelerator. A single "&" there would mark the blank after it instead.
constexpr std::array<std::string_view, 2> SpacingBeforeAfterCaptions = std::to_array<std::string_view>({
    "Add &Spacing Before && After",
    "Remove &Spacing Before && After",
});

// Row 0 leads to the note and row 1 to its reference. Both keep G as the accelerator, so the key
// stays the same when the caption changes.
constexpr std::array<std::string_view, 2> GoToFootnoteCaptions = std::to_array<std::string_view>({
    "&Go To Footnote",
    "&Go To Footnote Reference",
});

constexpr std::array<std::string_view, 2> GoToEndnoteCaptions = std::to_array<std::string_view>({
    "&Go To Endnote",
    "&Go To Endnote Reference",
});

// Row 0 is the singular and row 1 the plural, as in the other note captions down to
// DeleteEndnotesCaptions. The index is therefore not the count itself: one note takes row 0, and
// three notes take row 1.
constexpr std::array<std::string_view, 2> SelectFootnoteRefCaptions = std::to_array<std::string_view>({
    "&Select Footnote Reference",
    "&Select Footnote References",
});

constexpr std::array<std::string_view, 2> SelectEndnoteRefCaptions = std::to_array<std::string_view>({
    "&Select Endnote Reference",
    "&Select Endnote References",
});

// The mark stands before the "l" because S already belongs to the caption that selects the
// reference. Together the footnote captions use G, S, L, C and D, each once.
constexpr std::array<std::string_view, 2> SelectFootnotesCaptions = std::to_array<std::string_view>({
    "Se&lect Footnote",
    "Se&lect Footnotes",
});

// The accelerator is T here and L in SelectFootnotesCaptions. Among the endnote captions it
// doesn't collide with G, S, C or D.
constexpr std::array<std::string_view, 2> SelectEndnotesCaptions = std::to_array<std::string_view>({
    "Selec&t Endnote",
    "Selec&t Endnotes",
});

// The accelerator C is also that of ConvertToEndnotesCaptions, so the two would clash if one menu
// showed both.
constexpr std::array<std::string_view, 2> ConvertToFootnotesCaptions = std::to_array<std::string_view>({
    "&Convert To Footnote",
    "&Convert To Footnotes",
});

constexpr std::array<std::string_view, 2> ConvertToEndnotesCaptions = std::to_array<std::string_view>({
    "&Convert To Endnote",
    "&Convert To Endnotes",
});

// D is the accelerator of both delete pairs, for footnotes and endnotes alike.
constexpr std::array<std::string_view, 2> DeleteFootnotesCaptions = std::to_array<std::string_view>({
    "&Delete Footnote",
    "&Delete Footnotes",
});

constexpr std::array<std::string_view, 2> DeleteEndnotesCaptions = std::to_array<std::string_view>({
    "&Delete Endnote",
    "&Delete Endnotes",
});

// The outline wording comes first: row 0 is the outline list and row 1 the plain one. A flag that
// is true for an outline list must be inverted before it is used as the index.
// NumberedListCaptions has the same order.
constexpr std::array<std::string_view, 2> BulletedListCaptions = std::to_array<std::string_view>({
    "Bulleted Outline &List",
    "Bulleted &List",
});

constexpr std::array<std::string_view, 2> NumberedListCaptions = std::to_array<std::string_view>({
    "Numbered Outline &List",
    "Numbered &List",
});

// Row 0 undoes and row 1 redoes, each with its own accelerator, U and R.
constexpr std::array<std::string_view, 2> UndoRedoCaptions = std::to_array<std::string_view>({
    "&Undo",
    "&Redo",
});

// The rows go cells, columns, rows, table. Only the first ends in "...", the usual sign of a
// command that asks for more before it acts, and none has an accelerator mark.
constexpr std::array<std::string_view, 4> TableDeleteCaptions = std::to_array<std::string_view>({
    "Delete Cells...",
    "Delete Columns",
    "Delete Rows",
    "Delete Table",
});

// Row 1 is for turning existing text into a table, row 0 for inserting a new one.
constexpr std::array<std::string_view, 2> TableInsertCaptions = std::to_array<std::string_view>({
    "Insert Table",
    "Convert Text to Table",
});

// The rows match PortableInstallCaptions one for one. The hints leave out the "..." that the
// captions carry, so neither array can stand in for the other.
constexpr std::array<std::string_view, 2> PortableInstallHints = std::to_array<std::string_view>({
    "Install to removable drive",
    "Install to PC",
});

constexpr std::array<std::string_view, 2> PortableInstallCaptions = std::to_array<std::string_view>({
    "Install to Removable Drive...",
    "Install to PC...",
});

// Each row is three literals joined by the compiler, and the blank before a closing quote keeps
// the words apart at the joint. The rows differ only in the first sentence, the format "at the
// current document location" against that "of the current document selection", so a change to the
// rest must be made twice. "^p^p" leaves an empty line between the two paragraphs.
constexpr std::array<std::string_view, 2> FormatBrushHints = std::to_array<std::string_view>({
    "Click this command to start the Format Brush mode, and load the format at the current document "
    "location onto the Format Brush.^p^pThen click a word or select text to give it the loaded "
    "format. Click this command again or press Esc to end the Format Brush mode.",
    "Click this command to start the Format Brush mode, and load the format of the current document "
    "selection onto the Format Brush.^p^pThen click a word or select text to give it the loaded "
    "format. Click this command again or press Esc to end the Format Brush mode.",
});

// The order is that of ValueCommandNames: group 1, "Font Sizes", goes with "Font size (%s pt)".
constexpr std::array<std::string_view, 4> HotKeyGroupNames = std::to_array<std::string_view>({
    "Fonts",
    "Font Sizes",
    "Font Colors",
    "Highlight Colors",
});

// The position identifies an item, from "Toolbars style" at 0 to "Backup Files" at 9, so code that
// acts on a chosen item depends on this order.
constexpr std::array<std::string_view, 10> PersonalizationItems = std::to_array<std::string_view>({
    "Toolbars style",
    "Toolbar buttons",
    "Document Bar",
    "Toolbars autohide",
    "The Control Board",
    "GUI background color",
    "Rulers",
    "Colors of the document window",
    "Sounds",
    "Backup Files",
});

// The menu fills downwards, so items 0 and 4 share its first line: "1 column" beside "2 columns",
// and at the bottom "Left" beside "Right". The index is not the number of columns. Items 0 to 2
// give 2 * i + 1 and items 4 to 6 give 2 * (i - 4) + 2, so item 1 means 3 columns and item 5 means
// 4; items 3 and 7 have no number.
constexpr std::array<std::string_view, 8> ColumnPresetNames = std::to_array<std::string_view>({
    "1 column",
    "3 columns",
    "5 columns",
    "Left",
    "2 columns",
    "4 columns",
    "6 columns",
    "Right",
});

// The order is red, green, blue, so an index used here must count the components in that order
// too.
constexpr std::array<std::string_view, 3> ColorComponentLetters = std::to_array<std::string_view>({
    "R",
    "G",
    "B",
});

}  // namespace tessarin
