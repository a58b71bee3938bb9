// AutoFormatRules.h — the AutoCorrect rules that reshape a paragraph (a typed bullet or number
// made into a list, a typed row of cells made into a table, a line of hyphens made into a
// horizontal line) and the rules that only some languages have. The engine of AutoCorrectTyping
// runs them at its position; each answers whether it changed the document.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/model/DocPos.h"

namespace tessarin {

class TAutoList;
class TDoc;
class TAutocorrectLangOptions;

// Where a typed list takes its look: the user's list gallery, which the program installs. The
// templates of a list type (ListType), its default first; none, or no hook, means the built-in
// bullet and "1." lists. The lists belong to the gallery: the rule copies what it uses.
struct TListTemplates {
  std::function<std::vector<const TAutoList*>(int32_t listType)> OfType;
};
TListTemplates& ListTemplates();

// What a rule reports back to the engine besides its change.
struct TAutoFormatResult {
  std::string Word;           // the text concerned, offered to the exceptions by a document run
  bool TableMade = false;     // the caret belongs at the start of the position's paragraph
  int32_t ChangeStart = 0;    // the changed range in the position's paragraph
  int32_t ChangeEnd = 0;
};

// Rule 11: the paragraph's typed bullet or number becomes an automatic list; while typing, the
// paragraph Enter has just made joins the list too.
bool AutoFormatList(TDoc& doc, TDocPos& pos, bool typing, TAutoFormatResult& result);
// Rules 12 to 14, by the language's group of rules.
bool AutoFormatLanguageRule(TDoc& doc, TDocPos& pos, TAutocorrectLangOptions& options, int32_t rule,
                            TAutoFormatResult& result);
// Whether the language's own rules include this one (12 to 14) and it is switched on.
bool LanguageRuleApplies(const TAutocorrectLangOptions& options, int32_t rule);
// Its name in the language's group, "" when there is none.
std::string LanguageRuleName(int32_t language, int32_t rule);
// Rule 15: a row typed as "|", Tabs and "|" (or "+") becomes a table of one row.
bool AutoFormatTable(TDoc& doc, TDocPos& pos, bool typing, TAutoFormatResult& result);
// Rule 16: a paragraph of hyphens becomes a horizontal line.
bool AutoFormatHyphenLine(TDoc& doc, TDocPos& pos, TAutoFormatResult& result);

// Text in a symbol font shows pictures, not letters: no rule reads it as words.
bool InSymbolFont(const TDoc& doc, int32_t par, int32_t offset);

}  // namespace tessarin
