#include "language/autocorrect/AutoCorrectRun.h"

#include <algorithm>
#include <vector>

#include "document/editing/TextConversions.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TPar.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/CodePages.h"
#include "foundation/WindowTexts.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"

namespace tessarin {

namespace {

bool IsRunWordChar(uint8_t c) { return c >= 32 && c != 39 && c != 96 && c != 145 && c != 146 && IsAlphaNumChar(c); }

std::u16string FromAnsi(std::string_view text) { return AnsiToWide(text, 1252); }

void ReplaceFirst(std::u16string& text, const std::u16string& value) {
  const size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, value);
}

struct TRun {
  TDoc& Doc;
  IAutoCorrectPrompt& Prompt;
  TAutoCorrectRunResult Result;
  bool All = false;
  std::vector<TAutocorrectLangOptions*> Languages;  // whose decisions the run recorded
};

// Settles the change the rule just made; false when the run was cancelled.
bool Settle(TRun& run, int32_t rule, int32_t language) {
  TAutocorrectLangOptions* options = AutoCorrectServices() ? AutoCorrectServices()->LangOptions(language) : nullptr;
  const TAutoCorrectReport& report = LastAutoCorrectReport();
  const std::string matched = report.Word;
  int32_t listed = 0;
  if (rule == AutoCorrectRule::Replace && options)
    for (const auto& [text, value] : options->RunDecisions)
      if (text == matched) listed = value;
  int32_t answer = AutoCorrectAnswer::None;
  if (rule == AutoCorrectRule::Replace) {
    if (listed != 0) answer = listed == 1 ? AutoCorrectAnswer::Accept : AutoCorrectAnswer::Reject;
    else if (run.All) answer = AutoCorrectAnswer::Accept;
  } else {
    const uint8_t decided = AutoCorrectRuleDecision(rule);
    if (decided == 1) answer = AutoCorrectAnswer::Accept;
    else if (decided == 2 || run.All) answer = decided == 2 ? AutoCorrectAnswer::Reject : AutoCorrectAnswer::Accept;
  }
  if (answer == AutoCorrectAnswer::None) {
    std::u16string description = AutoCorrectChangeDescription(rule, options ? options->Quotes : 0);
    if (rule == AutoCorrectRule::Replace) {
      ReplaceFirst(description, report.Matched);
      ReplaceFirst(description, report.Replacement);
    }
    answer = run.Prompt.Ask(run.Doc, description, report.Word, language);
  }
  const auto decide = [&](uint8_t value) {
    if (rule == AutoCorrectRule::Replace) {
      if (!options) return;
      options->RunDecisions.emplace_back(matched, value);
      if (std::find(run.Languages.begin(), run.Languages.end(), options) == run.Languages.end())
        run.Languages.push_back(options);
    } else {
      for (int32_t r = 1; r < AutoCorrectRule::Count; ++r)
        if (r == rule) AutoCorrectRuleDecision(r) = value;
    }
  };
  switch (answer) {
    case AutoCorrectAnswer::AcceptAll:
      decide(1);
      break;
    case AutoCorrectAnswer::AutoCorrectAll:
      for (int32_t r = 1; r < AutoCorrectRule::Count; ++r)
        if (AutoCorrectRuleDecision(r) == 0) AutoCorrectRuleDecision(r) = 1;
      run.All = true;
      break;
    case AutoCorrectAnswer::RejectAll:
      decide(2);
      break;
    default:
      break;
  }
  if (answer == AutoCorrectAnswer::Accept || answer == AutoCorrectAnswer::AcceptAll ||
      answer == AutoCorrectAnswer::AutoCorrectAll) {
    ++run.Result.Changes;
    // Every accepted change of the run after the first joins the one before it.
    if (run.Result.Changes > 1) run.Doc.UndoList().Operation(run.Doc.UndoIndex()).GroupedWithPrevious = true;
  } else {
    run.Doc.Undo(false);
    run.Doc.DropRedoHistory();
    if (answer == AutoCorrectAnswer::Cancel || answer == AutoCorrectAnswer::None) {
      run.Result.Cancelled = true;
      return false;
    }
  }
  run.Doc.Selection().Clear();
  return true;
}

// Both passes over one paragraph, from offset `from` to `to`.
bool WalkParagraph(TRun& run, int32_t par, int32_t from, int32_t to) {
  for (int32_t pass = 1; pass <= 2; ++pass) {
    for (int32_t p = std::max(from, 1); p <= std::min(to, run.Doc.Par(par).Length() - 1); ++p) {
      const TPar& paragraph = run.Doc.Par(par);
      const uint8_t* plain = paragraph.Plain().Data();
      const uint8_t before = plain[p - 1];
      // Stops just behind the character that follows a word or a sign, and behind the last word.
      if (IsRunWordChar(before) && p < paragraph.Length() - 1) continue;
      uint32_t mask;
      if (pass == 2) {
        mask = 0xF0u;
      } else if (p < 2 || !IsRunWordChar(plain[p - 2])) {
        mask = 0x1u;
      } else {
        mask = 0x1FF0Fu;
      }
      for (int32_t rule = 0; rule < AutoCorrectRule::Count; ++rule) {
        if (!(mask & (1u << rule)) || AutoCorrectRuleDecision(rule) == 2) continue;
        if (p > run.Doc.Par(par).Length() - 1) break;
        TDocPos at{par, p, 0, 0};
        int32_t ruleNumber = rule;
        const int32_t serial = run.Doc.GetLastOperationSerial();
        run.Doc.PerformOperation(otApplyAutoCorrectRule, {&at, &ruleNumber});
        if (run.Doc.GetLastOperationSerial() == serial || run.Doc.UndoIndex() < 0) continue;
        int32_t language = CharFormatAtOffset(run.Doc.Par(par), std::max(p - 1, 0))[CharValue::Language];
        if (language <= 0) language = run.Doc.DefaultLanguage();
        if (!Settle(run, rule, language)) return false;
      }
    }
  }
  return true;
}

}  // namespace

std::u16string AutoCorrectChangeDescription(int32_t rule, int32_t quoteStyle) {
  if (rule < 0 || rule >= int32_t(AutoCorrectActionNames.size())) return {};
  std::u16string text = FromAnsi(AutoCorrectActionNames[size_t(rule)]);
  std::replace(text.begin(), text.end(), u'\r', u'\n');
  if (rule == AutoCorrectRule::Quotes) {
    static const char16_t* const styles[] = {u"curly", u"French", u"German", u"German guillemet"};
    ReplaceFirst(text, styles[quoteStyle & 3]);
  }
  return text;
}

TAutoCorrectRunResult AutoCorrectDocument(TDoc& doc, IAutoCorrectPrompt& prompt) {
  TRun run{doc, prompt, {}, false, {}};
  for (int32_t r = 0; r < AutoCorrectRule::Count; ++r) AutoCorrectRuleDecision(r) = 0;
  TDocRange range;
  const bool selection = doc.Selection().Count() > 0 && !doc.Selection().IsSingleEmpty();
  if (selection) {
    range = doc.Selection().GetRange(0);
  } else {
    MakeDocRange(doc.StoryFirstPar(Story::Main), 0, doc.StoryLastPar(Story::Main),
                 doc.Par(doc.StoryLastPar(Story::Main)).Length(), range);
  }
  doc.Selection().Clear();
  for (int32_t par = range.Start.Par; par <= range.Finish.Par && par < doc.ParCount(); ++par) {
    const int32_t from = par == range.Start.Par ? range.Start.Offset : 0;
    const int32_t to = par == range.Finish.Par ? range.Finish.Offset : doc.Par(par).Length();
    if (!WalkParagraph(run, par, from, to)) break;
  }
  for (int32_t r = 0; r < AutoCorrectRule::Count; ++r) AutoCorrectRuleDecision(r) = 0;
  for (TAutocorrectLangOptions* options : run.Languages) options->RunDecisions.clear();
  return run.Result;
}

}  // namespace tessarin
