// CommandTexts.h — the texts of the command layer: reasons of disabled commands, command-bar
// categories, browse targets and the menu captions that follow a state. Texts are code page 1252;
// "&" marks an accelerator.
#pragma once
#include <array>
#include <string_view>

namespace tessarin {

// Index: the reason code the command manager records when it disables a command; the text completes
// "... is currently unavailable because %s.". Codes 61 and 63 take a heading level, 69 and 70 a
// style name.
extern const std::array<std::string_view, 105> DisabledReasons;
// Categories of the command bar, the hot-key dialog and toolbar customization; "\r" breaks a
// caption into two lines.
extern const std::array<std::string_view, 31> CommandBarCategories;
// Index: browse target.
extern const std::array<std::string_view, 13> BrowsePrevNames;
// Index: browse target.
extern const std::array<std::string_view, 13> BrowseNextNames;
// Hints of the commands that take a value from a combo box; the value fills "%s".
extern const std::array<std::string_view, 4> ValueCommandNames;
// The named entries of the zoom box.
extern const std::array<std::string_view, 4> ZoomPresetNames;

// Menu captions that follow a state or a selection; the command picks the row.
extern const std::array<std::string_view, 2> ShowHideCaptions;
extern const std::array<std::string_view, 2> SpacingBeforeCaptions;
extern const std::array<std::string_view, 2> SpacingAfterCaptions;
extern const std::array<std::string_view, 2> SpacingBeforeAfterCaptions;
extern const std::array<std::string_view, 2> GoToFootnoteCaptions;
extern const std::array<std::string_view, 2> GoToEndnoteCaptions;
extern const std::array<std::string_view, 2> SelectFootnoteRefCaptions;
extern const std::array<std::string_view, 2> SelectEndnoteRefCaptions;
extern const std::array<std::string_view, 2> SelectFootnotesCaptions;
extern const std::array<std::string_view, 2> SelectEndnotesCaptions;
extern const std::array<std::string_view, 2> ConvertToFootnotesCaptions;
extern const std::array<std::string_view, 2> ConvertToEndnotesCaptions;
extern const std::array<std::string_view, 2> DeleteFootnotesCaptions;
extern const std::array<std::string_view, 2> DeleteEndnotesCaptions;
extern const std::array<std::string_view, 2> BulletedListCaptions;
extern const std::array<std::string_view, 2> NumberedListCaptions;
extern const std::array<std::string_view, 2> UndoRedoCaptions;
extern const std::array<std::string_view, 4> TableDeleteCaptions;
extern const std::array<std::string_view, 2> TableInsertCaptions;

// Portable installation commands; index 0 installs to a removable drive, 1 to the PC.
extern const std::array<std::string_view, 2> PortableInstallHints;
extern const std::array<std::string_view, 2> PortableInstallCaptions;
// Index 0 when nothing is selected, 1 with a selection; "^p" is a line end of the rich message
// viewer.
extern const std::array<std::string_view, 2> FormatBrushHints;
// The groups of the hot-key dialog besides the commands.
extern const std::array<std::string_view, 4> HotKeyGroupNames;
// The items of the quick personalization.
extern const std::array<std::string_view, 10> PersonalizationItems;
// The columns drop-down menu of the toolbar, two columns of four: item 4 begins the second.
extern const std::array<std::string_view, 8> ColumnPresetNames;
extern const std::array<std::string_view, 3> ColorComponentLetters;

}  // namespace tessarin
