// SpellingCommands.h — the spelling and language commands of the file block (800-890): the
// spellcheck session, the items of the misspelled-word and doubled-word menus, the switches of
// spelling as the user types and of the underlines, the next-misspelling hot key, the thesaurus and
// the Overused Words window.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "ui/commands/CommandBlockRouter.h"

namespace tessarin {

class TDoc;
class TSpellPasses;
class TSpellchecker;
struct TCaretWord;

namespace SpellCmd {
enum : int32_t { Spellcheck = 800, IgnoreAll = 813, ClearIgnored = 814, AddWord = 816, EditDictionary = 817,
                 AddToAutoCorrect = 819, SpellcheckDialog = 822, AsYouType = 825, Underline = 828,
                 MoreOptions = 831, DeleteDoubled = 840, ShowNextMisspelling = 845, EditZavuzAvev = 863,
                 AddToZavuzAvev = 864, Thesaurus = 880,
                 OverusedWords = 890, WordCount = 600 };
}  // namespace SpellCmd

struct TSpellingCommandHooks {
  std::function<TDoc*()> CommandDoc;
  // The passes of the program's spellcheck manager; without them no spelling command runs.
  std::function<TSpellPasses*()> Passes;
  std::function<void()> RequestRefresh;
  std::function<void()> RelayoutAllDocs;
  // A Yes/No question; true for Yes. Optional messages go through it with their number (0: none).
  std::function<bool(int32_t optionalMessage, const std::u16string& text)> Confirm;
  // The main window shows the next misspelling at its next idle time.
  std::function<void()> ShowNextMisspelling;
  // Deletes the selection as the Delete command does.
  std::function<void(TDoc&)> DeleteSelection;
  // The text the next string-list editor starts with.
  std::function<void(const std::u16string&)> PresetEditorText;
  // The language's name for the messages.
  std::function<std::u16string(int32_t language)> LanguageName;
  // Opens the Overused Words window; without it the command does not run.
  std::function<void()> ShowOverusedWords;
  // Looks up the word at the caret (or the selection) in the thesaurus; the command runs only
  // while the thesaurus is bound.
  std::function<void(TDoc&)> Thesaurus;
  std::function<bool()> ThesaurusBound;
  // An information box.
  std::function<void(const std::u16string&)> Inform;
  // The editor of the spellchecker's typed words and phrases with the Zavuz Avev options; true
  // on OK (the options it changed are given back on Cancel).
  std::function<bool(TSpellchecker&, const std::u16string& caption)> EditZavuzAvevWords;
  // The statistics message of the document (the Word Count command).
  std::function<void(TDoc&)> ShowStatistics;
  // The AutoCorrect options of the language with the word as the text to replace.
  std::function<void(int32_t language, const std::u16string& word)> AutoCorrectWord;
  // The Options dialog on its spelling page.
  std::function<void()> SpellingOptions;
  // Answers the commands this block does not run itself (hyphenation among them).
  ICommandBlockExecutor* Others = nullptr;
};

class TSpellingCommands final : public ICommandBlockExecutor {
public:
  explicit TSpellingCommands(TSpellingCommandHooks hooks);
  TSpellingCommands(const TSpellingCommands&) = delete;
  TSpellingCommands& operator=(const TSpellingCommands&) = delete;

  void Execute(int32_t id) override;
  bool Runs(int32_t id) override;
  // The commands this block has, whether they run here or not.
  static bool Handles(int32_t id);
  // Hyphenation and AutoCorrect share the block's numbers but are run by the next executors.
  static bool Delegated(int32_t id) { return !Handles(id) || id == 850 || id == 860 || id == 870 || id == 875; }
  TSpellingCommandHooks& Hooks() { return FHooks; }

private:
  void Spellcheck(TDoc& doc);
  void SpellcheckFromMisspelling(TDoc& doc);
  void AddOrEditDictionaryWord(TDoc& doc, bool edit);
  void SwitchAsYouType();
  // The spellchecker of the language, loaded on demand; without one the message says why.
  TSpellchecker* ZavuzAvevChecker(int32_t language);
  void EditZavuzAvevList(TDoc& doc);
  void AddSelectionToZavuzAvev(TDoc& doc);
  void FlipOption(uint16_t bit);
  // The word at the caret as the menus report it; nullptr when there is none to act on.
  const TCaretWord* ReportedWord(TDoc& doc);

  TSpellingCommandHooks FHooks;
};

}  // namespace tessarin
