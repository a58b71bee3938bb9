// ToolTexts.h — the texts of the language tools and the tools: overused words, printing, find and
// replace, address book and the portable installation wizard. Texts are code page 1252; "&" marks
// an accelerator.
#pragma once
#include <array>
#include <string_view>

namespace tessarin {

// Overused-words lists, index = list: 0 words to ignore, 1 inflected forms, 2 homophones, 3
// unwanted words.
extern const std::array<std::string_view, 4> OverusedListSummaries;
extern const std::array<std::string_view, 4> OverusedListLabels;
// Input help of lists 1 to 3: index = list - 1.
extern const std::array<std::string_view, 3> OverusedListInputHelp;
extern const std::array<std::string_view, 6> OverusedReportOptions;

extern const std::array<std::string_view, 3> PrintPageSubsets;
extern const std::array<std::string_view, 2> PagesPerSheetLabels;
extern const std::array<std::string_view, 6> PagesPerSheetChoices;
// The special-character menu of the find and replace window.
extern const std::array<std::string_view, 23> FindSpecialItems;
// Find and replace format texts: index 0 for the search side, 1 for the replace side.
extern const std::array<std::string_view, 2> FindNoFontFormatTexts;
extern const std::array<std::string_view, 2> FindFontFormatTexts;
extern const std::array<std::string_view, 2> FindNoLanguageTexts;
extern const std::array<std::string_view, 2> FindLanguageTexts;
extern const std::array<std::string_view, 2> FindNoParFormatTexts;
extern const std::array<std::string_view, 2> FindParFormatTexts;
extern const std::array<std::string_view, 2> FindNoStyleTexts;
extern const std::array<std::string_view, 2> FindStyleTexts;
extern const std::array<std::string_view, 2> MoreLessCaptions;
extern const std::array<std::string_view, 3> AddressChoiceCaptions;
extern const std::array<std::string_view, 3> AddressBookCaptions;
extern const std::array<std::string_view, 2> AddressEditorCaptions;

// Portable installation wizard: index 0 installs to a removable drive, 1 to the PC.
extern const std::array<std::string_view, 2> PortableWizardCaptions;
extern const std::array<std::string_view, 2> PortableWizardPrompts;
extern const std::array<std::string_view, 2> PortableWizardExplanations;
extern const std::array<std::string_view, 2> PortableWizardTransferNotes;

}  // namespace tessarin
