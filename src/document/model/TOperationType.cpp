/*
 * Answers three lookups about an undoable step: the name of a kind, the kind a type starts with,
 * and whether a type keeps the view. A type byte indexes one table to get a kind, and that kind
 * indexes the other to get its text, so the order of entries in both tables carries the meaning.
 * Numbers past the end of a table fall back to okOperation instead of reading outside it.
 */
#include "document/model/TOperationType.h"

#include <array>

namespace tessarin {

namespace {

// The position is the kind number, so an entry cannot be moved or dropped on its own. A list that
// is too short still compiles and leaves empty names at its end.
constexpr std::array<std::string_view, OperationKindCount> KindNames = {
    "operation",
    "change page settings",
    "save selection to file",
    "save picture to file",
    "shrink page count",
    "format paragraph",
    "format tabs",
    "apply style",
    "format document styles",
    "font format",
    "format brush",
    "highlight",
    "font color",
    "paste",
    "paste all formatting",
    "text input",
    "insert symbol",
    "insert picture",
    "insert file",
    "insert function",
    "delete text",
    "Drag & Drop",
    "replace text",
    "Find/Replace",
    "join paragraphs",
    "split paragraphs",
    "sort paragraphs",
    "update style",
    "convert between keyboard layouts",
    "upper case",
    "lower case",
    "invert case",
    "change case (sentence)",
    "change case (heading)",
    "change font character set",
    "calculate expression",
    "format picture",
    "apply document template",
    "spellcheck",
    "change language",
    "change default language",
    "AutoCorrect",
    "format sections",
    "format bookmarks",
    "format hyperlinks",
    "deactivate hyperlinks",
    "Table Of Contents",
    "insert field",
    "remove fields",
    "update fields",
    "change section break",
    "Header and Footer",
    "Same as Previous",
    "Page Numbers",
    "Envelope",
    "Add to Clip Library",
    "Insert Clip",
    "Hyphenation",
    "Lists",
    "move paragraphs",
    "footnotes/endnotes",
    "thesaurus",
    "format table",
    "change document properties",
    "index",
    "lock/unlock selection",
    "horizontal line",
    "fast navigation",
};

// Types 7, 8, 10 and 24 hold the kind they take when their parameters ask for nothing else.
constexpr std::array<uint8_t, OperationTypeCount> TypeKinds = {
    1,  5,  9,  9,  10, 4,  6,  5,  5,  7,  7,  27, 15, 15, 13, 13, 20, 15, 13, 24, 25, 26, 59, 36, 28, 40, 41, 41, 42,
    43, 43, 64, 64, 0,  44, 45, 44, 44, 46, 48, 47, 47, 49, 48, 50, 52, 42, 16, 53, 54, 57, 49, 58, 58, 58, 58, 58, 36,
    58, 58, 60, 60, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 41, 62, 62, 63, 64, 65, 42, 0,  0,
};

}  // namespace

std::string_view OperationKindName(uint8_t kind) {
  return kind < KindNames.size() ? KindNames[kind] : KindNames[okOperation];
}

// Type 0 holds 1, which KindNames calls "change page settings"; type 1 holds 5, "format
// paragraph".
TOperationKind DefaultOperationKind(uint8_t type) {
  return type < TypeKinds.size() ? TOperationKind(TypeKinds[type]) : okOperation;
}

// Tests the type and not the kind, because types share kinds: types 2 and 3 both hold 9.
bool OperationKeepsView(uint8_t type) {
  return type == otChangePageSettings || type == otShrinkPageCount || type == otUpdateStyleFromSelection;
}

}  // namespace tessarin
