#include "language/autocorrect/AutoCorrectRun.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "document/editing/TextConversions.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TDocState.h"
#include "document/model/THighlighting.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TPar.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/CodePages.h"
#include "foundation/TOptions.h"
#include "foundation/WindowTexts.h"
#include "document/model/IEditingServices.h"
#include "document/model/ILayoutUpdate.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "language/autocorrect/AutoFormatRules.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"

namespace tessarin {

namespace {

constexpr int32_t FrenchLanguageId = 12;

bool IsRunWordChar(uint8_t c) { return c >= 32 && c != 39 && c != 96 && c != 145 && c != 146 && IsAlphaNumChar(c); }

std::u16string FromAnsi(std::string_view text) { return AnsiToWide(text, 1252); }

void ReplaceFirst(std::u16string& text, const std::u16string& value) {
  const size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, value);
}

struct TRun {
  TDoc& Doc;
  IAutoCorrectPrompt* Prompt;  // nullptr: a range run, which asks nothing
  TAutoCorrectRunResult Result;
  bool All = false;
  std::vector<TAutocorrectLangOptions*> Languages;  // whose decisions the run recorded
  uint32_t Mask = 0xFFFFFFFFu;                      // what the caller allows
  bool Changed = false;
  bool Asked = false;  // the prompt was shown; from then on a Cancel may come between proposals
};

// The masks of the walk (bit r = rule r): after a separator only the replacement list, and the
// hyperlink rule behind an address; the spacing rules in a pass of their own, which in a
// document run also reshapes paragraphs into lists and lines.
constexpr uint32_t AfterSeparatorMask = 0x1u;
constexpr uint32_t AddressMask = 0x400u;
constexpr uint32_t WordMask = 0x1FF0Fu;
constexpr uint32_t RangeSpacingMask = 0xF0u;
constexpr uint32_t DocumentSpacingMask = 0x108F0u;

// Settles the change the rule just made; false when the run was cancelled.
bool Settle(TRun& run, int32_t rule, int32_t language) {
  TAutocorrectLangOptions* options = AutoCorrectServices() ? AutoCorrectServices()->LangOptions(language) : nullptr;
  const TAutoCorrectReport& report = LastAutoCorrectReport();
  // A decision about a replacement holds for its entry, whatever the case it was typed in.
  const std::string matched = rule == AutoCorrectRule::Replace && options && report.EntryIndex >= 0 &&
                                      report.EntryIndex < int32_t(options->ReplaceList.size())
                                  ? options->GetReplacePair(report.EntryIndex).Text
                                  : report.Word;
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
    std::u16string description = AutoCorrectChangeDescription(rule, options ? options->Quotes : 0, language);
    if (rule == AutoCorrectRule::Replace && report.Superscript) {
      description = u"Superscript the abbreviated part";
    } else if (rule == AutoCorrectRule::Replace) {
      // A no-break space shows as its formatting mark.
      std::u16string replacement = report.Replacement;
      std::replace(replacement.begin(), replacement.end(), u'\u00A0', u'\u00B0');
      ReplaceFirst(description, report.Matched);
      ReplaceFirst(description, replacement);
    } else if (rule == AutoCorrectRule::Quotes && report.QuoteFrom == 39) {
      description = u"Replace straight '\nwith curly " + FromAnsi(std::string(1, char(report.QuoteTo)));
    }
    // Input that came while the run worked is taken before the next proposal shows.
    if (run.Asked && run.Prompt->CancelledBetween()) {
      answer = AutoCorrectAnswer::Cancel;
    } else {
      answer = run.Prompt->Ask(run.Doc, description, report.Word, language);
      run.Asked = true;
    }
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

// Both passes over one paragraph, from offset `from` to `to` (INT32_MAX: to the paragraph's end
// as the changes leave it).
bool WalkParagraph(TRun& run, int32_t par, int32_t from, int32_t to) {
  for (int32_t pass = 1; pass <= 2; ++pass) {
    for (int32_t p = std::max(from, 1); p <= std::min(to, run.Doc.Par(par).Length() - 1); ++p) {
      const TPar& paragraph = run.Doc.Par(par);
      const uint8_t* plain = paragraph.Plain().Data();
      const uint8_t before = plain[p - 1];
      // Stops just behind the character that follows a word or a sign, and behind the last word.
      if (IsRunWordChar(before) && p < paragraph.Length() - 1) continue;
      // A range walk acts on its own characters only, not on the sign or the word before it.
      if (p - 1 < from) continue;
      uint32_t mask;
      if (pass == 2) {
        mask = run.Prompt ? DocumentSpacingMask : RangeSpacingMask;
      } else if (p < 2) {
        mask = AfterSeparatorMask;
      } else if (!IsRunWordChar(plain[p - 2])) {
        mask = AfterSeparatorMask;
        const TSpellRange url = GetUrlAt(run.Doc, TDocPos{par, p - 2, 0, 0});
        if (url.Length > 0 && url.Pos.Par == par) mask |= AddressMask;
      } else {
        mask = p - 2 < from ? 0 : WordMask;
      }
      mask &= run.Mask;
      for (int32_t rule = 0; rule < AutoCorrectRule::Count; ++rule) {
        if (!(mask & (1u << rule)) || AutoCorrectRuleDecision(rule) == 2) continue;
        if (p > run.Doc.Par(par).Length() - 1) break;
        TDocPos at{par, p, 0, 0};
        int32_t ruleNumber = rule;
        const int32_t serial = run.Doc.GetLastOperationSerial();
        run.Doc.PerformOperation(otApplyAutoCorrectRule, {&at, &ruleNumber});
        if (run.Doc.GetLastOperationSerial() == serial || run.Doc.UndoIndex() < 0) continue;
        run.Changed = true;
        if (!run.Prompt) {
          run.Doc.UndoList().Operation(run.Doc.UndoIndex()).GroupedWithPrevious = true;
          continue;
        }
        int32_t language = CharFormatAtOffset(run.Doc.Par(par), std::max(p - 1, 0))[CharValue::Language];
        if (language <= 0) language = run.Doc.DefaultLanguage();
        if (!Settle(run, rule, language)) return false;
      }
    }
  }
  return true;
}

}  // namespace

std::u16string AutoCorrectChangeDescription(int32_t rule, int32_t quoteStyle, int32_t language) {
  if (rule < 0 || rule >= int32_t(AutoCorrectActionNames.size())) return {};
  if (rule >= AutoCorrectRule::LanguageFirst && rule <= AutoCorrectRule::LanguageLast)
    return FromAnsi(LanguageRuleName(language, rule));
  std::u16string text = FromAnsi(AutoCorrectActionNames[size_t(rule)]);
  std::replace(text.begin(), text.end(), u'\r', u'\n');
  if (rule == AutoCorrectRule::Quotes) {
    static const char16_t* const styles[] = {u"curly", u"French", u"German", u"German guillemet"};
    ReplaceFirst(text, styles[quoteStyle & 3]);
  }
  return text;
}

namespace {

// The paragraph spans a document run walks.
std::vector<std::pair<int32_t, int32_t>> RunSpans(TDoc& doc) {
  std::vector<std::pair<int32_t, int32_t>> spans;
  const TCompoundFragment& selection = doc.Selection();
  if (selection.Count() > 0 && !selection.IsSingleEmpty()) {
    for (int32_t r = 0; r < selection.Count(); ++r) {
      const TDocRange& range = selection.GetRange(r);
      if (range.Start.Par < 0) continue;
      spans.emplace_back(range.Start.Par, std::min(range.Finish.Par, doc.ParCount() - 1));
    }
    std::sort(spans.begin(), spans.end());
    // Ranges in the same or neighbouring paragraphs are walked as one.
    std::vector<std::pair<int32_t, int32_t>> merged;
    for (const auto& span : spans) {
      if (!merged.empty() && span.first <= merged.back().second + 1)
        merged.back().second = std::max(merged.back().second, span.second);
      else
        merged.push_back(span);
    }
    return merged;
  }
  const TDocRange all = GetTextAndNotesRange(doc);
  const int32_t first = std::max(all.Start.Par, 0);
  const int32_t last = std::min(all.Finish.Par, doc.ParCount() - 1);
  const int32_t caret = std::clamp(doc.Caret().Par, first, last);
  if (caret == first) return {{first, last}};
  return {{caret, last}, {first, caret - 1}};
}

// States a document run holds: a long pass is running (no field updates meanwhile), and no
// background spell check restarts after each change.
constexpr uint8_t LongPassRunning = 118;
constexpr uint8_t RunNoSpellRestart = DocState::NoSpellRestart;
constexpr uint8_t RunHeldState = 78;
constexpr uint32_t UrlsAsWordsOption = 0x100;  // "Treat Internet addresses as words"

// For the length of a document run the user sees the nonprinting symbols the proposals talk
// about, and an Internet address is one word, so that no rule corrects inside it; both are put
// back afterwards, also when the run ends by an exception.
class TRunSettings {
public:
  explicit TRunSettings(TDoc& doc) : FDoc(doc) {
    FServices = HighlightServices();
    if (FServices && !FServices->SpecialSymbolsShown()) {
      FServices->RunSpecialSymbolsCommand(doc);
      FSymbolsSwitched = true;
    }
    if (OptionsExist()) {
      FUrlsAsWords = (Options().Edit.Flags & UrlsAsWordsOption) != 0;
      Options().Edit.Flags |= UrlsAsWordsOption;
    }
  }
  ~TRunSettings() {
    if (OptionsExist() && !FUrlsAsWords) Options().Edit.Flags &= ~UrlsAsWordsOption;
    if (FSymbolsSwitched && HighlightServices() == FServices) {
      try {
        FServices->RunSpecialSymbolsCommand(FDoc);
      } catch (...) {
        // The view stays as it is: the run's own outcome matters more than a view setting.
      }
    }
  }
  TRunSettings(const TRunSettings&) = delete;
  TRunSettings& operator=(const TRunSettings&) = delete;

private:
  TDoc& FDoc;
  IHighlightServices* FServices = nullptr;
  bool FSymbolsSwitched = false;
  bool FUrlsAsWords = true;
};

}  // namespace

TAutoCorrectRunResult AutoCorrectDocument(TDoc& doc, IAutoCorrectPrompt& prompt) {
  TPushedState longPass(doc.State(), LongPassRunning);
  TRunSettings settings(doc);
  TPushedState held(doc.State(), RunHeldState);
  TPushedState noSpellRestart(doc.State(), RunNoSpellRestart);
  TRun run{doc, &prompt, {}, false, {}};
  for (int32_t r = 0; r < AutoCorrectRule::Count; ++r) AutoCorrectRuleDecision(r) = 0;
  const std::vector<std::pair<int32_t, int32_t>> spans = RunSpans(doc);
  int32_t total = 0;
  for (const auto& [first, last] : spans) total += last - first + 1;
  doc.Selection().Clear();
  if (!spans.empty()) doc.Caret() = TDocPos{spans.front().first, 0, 0, 0};
  IEditingServices* services = EditingServices();
  const bool progress = services && services->BeginProgress(total, "Performing AutoCorrect ...");
  // A paragraph may become several (a typed row made a table): the spans move along.
  int32_t shift = 0;
  for (const auto& [first, last] : spans) {
    if (run.Result.Cancelled) break;
    const int32_t spanShift = shift;
    for (int32_t par = first + spanShift; par <= last + shift && par < doc.ParCount(); ++par) {
      if (progress) services->StepProgress();
      if (run.Asked && prompt.CancelledBetween()) {
        run.Result.Cancelled = true;
        break;
      }
      const int32_t before = doc.ParCount();
      if (!WalkParagraph(run, par, 0, INT32_MAX)) break;
      shift += doc.ParCount() - before;
    }
    // The wrapped-round span lies before the first: its paragraphs did not move.
    shift = spans.size() > 1 && first > spans.back().first ? 0 : shift;
  }
  if (progress) services->EndProgress();
  for (int32_t r = 0; r < AutoCorrectRule::Count; ++r) AutoCorrectRuleDecision(r) = 0;
  for (TAutocorrectLangOptions* options : run.Languages) options->RunDecisions.clear();
  // The user sees where the run stopped, with the last proposal's selection gone. A document
  // without a window has nothing to scroll.
  if (doc.ViewHost().HasWindow()) {
    doc.ScrollToCaret(0);
    if (ILayoutUpdate* layout = LayoutUpdate()) layout->SetCaretPos(doc, doc.Caret(), 4);
  }
  return run.Result;
}

bool AutoCorrectRange(TDoc& doc, const TDocPos& start, int32_t length, uint32_t ruleMask) {
  if (start.Par < 0 || start.Par >= doc.ParCount() || length <= 0) return false;
  TRun run{doc, nullptr, {}, false, {}};
  run.Mask = ruleMask;
  const int32_t from = std::max(start.Offset, 0);
  WalkParagraph(run, start.Par, from, std::min(from + length, doc.Par(start.Par).Length()));
  return run.Changed;
}

bool RaiseInsertedOrdinals(TDoc& doc, int32_t length, int32_t language) {
  const TDocPos end = doc.Caret();
  if ((language & 0x3FF) != FrenchLanguageId || length <= 0 || end.Offset < length) return false;
  if (!AutoCorrectRange(doc, TDocPos{end.Par, end.Offset - length, 0, 0}, length, 1u << AutoCorrectRule::Ordinal)) return false;
  doc.Caret() = end;
  return true;
}

}  // namespace tessarin
