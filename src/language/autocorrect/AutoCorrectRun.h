// AutoCorrectRun.h — AutoCorrect over text that is already there: the selection or the whole main
// text, word by word, each change applied first and then offered to the user, unless an earlier
// answer already decided it. The accepted changes of a run undo as one step.
#pragma once
#include <cstdint>
#include <string>

#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;

// The answers of the AutoCorrect prompt.
namespace AutoCorrectAnswer {
enum : int32_t { None = 0, Accept = 1, AcceptAll = 2, AutoCorrectAll = 3, Reject = 4, RejectAll = 5, Cancel = 6 };
}  // namespace AutoCorrectAnswer

class IAutoCorrectPrompt {
public:
  virtual ~IAutoCorrectPrompt() = default;
  // The change is in the document (selected) while the user decides. word: what the prompt may
  // add to the exceptions ("" none).
  virtual int32_t Ask(TDoc& doc, const std::u16string& description, const std::string& word, int32_t language) = 0;
  // Between two proposals, once the first was asked: lets the input that waits run, with only
  // the prompt's Cancel live (a click meant for the last proposal must not answer the next one
  // unseen); true when the user cancelled the run.
  virtual bool CancelledBetween() { return false; }
};

struct TAutoCorrectRunResult {
  int32_t Changes = 0;
  bool Cancelled = false;
};

// Runs over the paragraphs of the selection, or without one over the text and its notes (or the
// header or footer being edited) from the caret's paragraph on, wrapping round to the start.
// The progress display counts the paragraphs walked.
TAutoCorrectRunResult AutoCorrectDocument(TDoc& doc, IAutoCorrectPrompt& prompt);

// Runs the rules of the mask over length characters of one paragraph from start, without asking;
// each change joins the undo step before it, so that it undoes with what the caller inserted.
// Answers whether anything changed.
bool AutoCorrectRange(TDoc& doc, const TDocPos& start, int32_t length, uint32_t ruleMask);
// Text of the language just inserted before the caret (a date): in French its ordinals are
// raised ("1er"), undone with the insertion; the caret stays behind the text.
bool RaiseInsertedOrdinals(TDoc& doc, int32_t length, int32_t language);

// The prompt's text for the change the engine reported last, in the language's words for the
// language's own rules.
std::u16string AutoCorrectChangeDescription(int32_t rule, int32_t quoteStyle, int32_t language = 0);

}  // namespace tessarin
