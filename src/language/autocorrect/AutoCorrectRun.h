// AutoCorrectRun.h — AutoCorrect over text that is already there: the selection or the whole main
// text, word by word, each change applied first and then offered to the user, unless an earlier
// answer already decided it. The accepted changes of a run undo as one step.
#pragma once
#include <cstdint>
#include <string>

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
};

struct TAutoCorrectRunResult {
  int32_t Changes = 0;
  bool Cancelled = false;
};

// Runs over the selection, or the main text when nothing is selected.
TAutoCorrectRunResult AutoCorrectDocument(TDoc& doc, IAutoCorrectPrompt& prompt);

// The prompt's text for the change the engine reported last.
std::u16string AutoCorrectChangeDescription(int32_t rule, int32_t quoteStyle);

}  // namespace tessarin
