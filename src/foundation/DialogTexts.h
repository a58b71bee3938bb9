// DialogTexts.h — the texts of the dialogs and the Control Board. Texts are code page 1252; "&"
// marks an accelerator.
#pragma once
#include <array>
#include <string_view>

namespace tessarin {

// The named special characters of the insert-symbol dialog.
extern const std::array<std::string_view, 22> SymbolNames;
extern const std::array<std::string_view, 9> BorderWidthNames;
extern const std::array<std::string_view, 4> BorderPresetNames;
// "-" is a separator.
extern const std::array<std::string_view, 5> BorderCopyMenu;
// Add or modify.
extern const std::array<std::string_view, 2> IndexEntryCaptions;
extern const std::array<std::string_view, 1> BulletsCaption;
// Footnote or endnote; the note-reference part of the field dialog.
extern const std::array<std::string_view, 2> NotePickerCaptions;
extern const std::array<std::string_view, 3> ListKindNames;
extern const std::array<std::string_view, 2> FragmentListCaptions;

// Sections page of the Control Board.
extern const std::array<std::string_view, 6> SectionPageNames;
extern const std::array<std::string_view, 4> SectionBreakKindNames;
extern const std::array<std::string_view, 2> OrientationNames;
extern const std::array<std::string_view, 2> FootnotePositionNames;
extern const std::array<std::string_view, 3> NoteNumberingNames;
extern const std::array<std::string_view, 2> EndnotePositionNames;
// Headers and footers on the sections page, index = kind: 0 even header, 1 odd header, 2 even
// footer, 3 odd footer, 4 first-page header, 5 first-page footer.
extern const std::array<std::string_view, 6> HeaderFooterBlankTexts;
extern const std::array<std::string_view, 6> HeaderFooterUndefinedTexts;
extern const std::array<std::string_view, 6> HeaderFooterDefinedTexts;
extern const std::array<std::string_view, 6> HeaderFooterInheritedTexts;
extern const std::array<std::string_view, 6> HeaderFooterCreateTexts;
// Index 0 header, 1 footer.
extern const std::array<std::string_view, 2> HeaderFooterWords;
extern const std::array<std::string_view, 4> HeaderFooterLinkHints;

// Revealed formatting page. "\x01\x02%d\x03%s\x01" is a link of the hyperlink text box, "\x0f"
// toggles grey text.
extern const std::array<std::string_view, 7> RevealGroupNames;
extern const std::array<std::string_view, 2> RevealMainTextPlaces;
extern const std::array<std::string_view, 2> RevealHeaderFooterPlaces;
// By scope: 0 document, 1 active header, 2 active footer, 3 selection, 4 text at the cursor.
extern const std::array<std::string_view, 5> RevealStyleTexts;
// Scopes 0 to 3.
extern const std::array<std::string_view, 4> RevealContentsHeadings;
extern const std::array<std::string_view, 5> RevealFontAsStyleTexts;
extern const std::array<std::string_view, 5> RevealParAsStyleTexts;
extern const std::array<std::string_view, 5> RevealLanguageTexts;
extern const std::array<std::string_view, 5> RevealNoObjectsTexts;
extern const std::array<std::string_view, 19> RevealObjectKindNames;

}  // namespace tessarin
