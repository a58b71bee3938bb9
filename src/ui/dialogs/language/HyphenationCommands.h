// HyphenationCommands.h — the hyphenation commands of the file block: the Hyphenation dialog of
// the active document (with manual hyphenation behind it) and the automatic-hyphenation switch,
// and the manual hyphenation pass that walks the selected paragraphs line by line and lets the
// user place optional hyphens word by word.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/model/TDoc.h"
#include "ui/commands/CommandBlockRouter.h"

namespace tessarin {

class THyphenator;

struct THyphenationCommandHooks {
  std::function<TDoc*()> CommandDoc;
  // ShowHyphenationOptions: 0 OK, 1 Cancel, 2 manual hyphenation.
  std::function<int32_t(THyphenationSettings& options, int32_t language)> OptionsDialog;
  // ShowManualHyphenationDialog.
  std::function<bool(const std::string& word, int32_t language, const std::vector<int32_t>& positions,
                     int32_t& position, int32_t rightMin, int32_t leftMin)>
      ManualDialog;
  std::function<void(const std::u16string& text)> Inform;
  std::function<void()> RequestRefresh;
  // Brings the caret into view before a word is shown.
  std::function<void(TDoc&)> ScrollToCaret;
  // The commands of the block this handler does not run.
  ICommandBlockExecutor* Others = nullptr;
};

namespace HyphenationCmd {
enum : int32_t { Options = 870, ToggleAutomatic = 875 };
}  // namespace HyphenationCmd

// The manual pass over the selection (or the story of the caret); false when the user cancelled.
// skipped counts the paragraphs that forbid hyphenation.
bool HyphenateDocument(TDoc& doc, const THyphenationSettings& settings, THyphenator& hyphenator,
                       const THyphenationCommandHooks& hooks, int32_t& skipped);
// The message at the end of a pass that was not cancelled.
std::u16string HyphenationCompleteText(int32_t skipped);

class THyphenationCommands final : public ICommandBlockExecutor {
public:
  THyphenationCommands(THyphenator& hyphenator, THyphenationCommandHooks hooks)
      : FHyphenator(hyphenator), FHooks(std::move(hooks)) {}
  void Execute(int32_t id) override;
  bool Runs(int32_t id) override;

private:
  void ShowOptions(TDoc& doc);
  THyphenator& FHyphenator;
  THyphenationCommandHooks FHooks;
};

}  // namespace tessarin
