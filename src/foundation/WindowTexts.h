// WindowTexts.h — the texts of the main window, the status bar, the document window and the editing
// services. Texts are code page 1252; "&" marks an accelerator.
#pragma once
#include <array>
#include <string_view>

namespace tessarin {

// Index: status-bar field.
extern const std::array<std::string_view, 19> StatusBarFieldNames;
// Hints of the statistics fields: index 0 for the document, 1 for the selection.
extern const std::array<std::string_view, 2> CharsNoSpacesHints;
extern const std::array<std::string_view, 2> CharsWithSpacesHints;
extern const std::array<std::string_view, 2> WordCountHints;
extern const std::array<std::string_view, 3> StatusIconHints;
extern const std::array<std::string_view, 2> InsertModeNames;
// Index: state of background spellchecking.
extern const std::array<std::string_view, 6> SpellStatusHints;
// Pairs of target name and prompt: index 2 x target + 0 or 1.
extern const std::array<std::string_view, 16> GoToTargets;
// Used by the floating toolbars.
extern const std::array<std::string_view, 1> SelectObjectHint;

// Index 0 while white space is shown, 1 while it is hidden.
extern const std::array<std::string_view, 2> WhiteSpaceHints;
// Move, copy, insert.
extern const std::array<std::string_view, 3> DragPrompts;

// Index: AutoCorrect action. Actions 12 to 14 are the language-specific options and take their
// names from LangSpecificAutoCorrectFlags, so rows 12 to 15 are empty.
extern const std::array<std::string_view, 17> AutoCorrectActionNames;
// Index: quote style.
extern const std::array<std::string_view, 4> QuoteStyleSamples;

}  // namespace tessarin
