/*
 * Runs the spelling commands by number, or passes them to the next executor when Delegated says
 * so. Execute first asks Runs whether the hooks and services a command depends on are present, and
 * throws TNotAvailable if not, so the handlers can call those hooks untested. Commands that work
 * without a document are dealt with in a first switch; the others need one and end in a refresh
 * request. Handlers for a misspelled or doubled word start from ReportedWord. Both option switches
 * end in FlipOption, which drops the spelling results and has the documents laid out again.
 */
#include "ui/commands/SpellingCommands.h"

#include <climits>

#include "document/editing/SpellHooks.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/layout/TextOfRanges.h"
#include "foundation/Errors.h"
#include "foundation/TLangManager.h"
#include "foundation/TOptions.h"
#include "language/SpellPasses.h"
#include "language/TSpellcheckManager.h"
#include "language/TSpellchecker.h"
#include "language/completion/ZavuzAvevWords.h"

namespace tessarin {

namespace {

// Delegated relies on this list: a number missing here goes to the next executor even if Runs and
// Execute have a case for it.
constexpr int32_t SpellingOwnCommands[] = {600, 800, 813, 814, 816, 817, 819, 822, 825, 828, 831, 840, 845,
                                   850, 860, 863, 864, 870, 875, 880, 890};

// Replaces the first %s only, so a text with two placeholders needs two calls. A pattern without
// one comes back unchanged.
std::u16string Filled(std::u16string pattern, const std::u16string& value) {
  const size_t at = pattern.find(u"%s");
  if (at != std::u16string::npos) pattern.replace(at, 2, value);
  return pattern;
}

// The edit flags of word completion: on, and switched off together with spelling as you type.
constexpr uint32_t CompletionOn = 0x1000;
constexpr uint32_t CompletionOffWithSpelling = 0x2000;

// The selection stays within one paragraph: a word at offset 10 with length 5 is selected from 10
// to 15.
void SelectWord(TDoc& doc, const TSpellRange& range, int32_t flags) {
  SetSelection(doc, range.Pos.Par, range.Pos.Offset, flags, range.Pos.Offset + range.Length, range.Pos.Par);
}

}  // namespace

TSpellingCommands::TSpellingCommands(TSpellingCommandHooks hooks) : FHooks(std::move(hooks)) {}

// True also for the four numbers that Delegated hands on, so it does not mean that the command
// runs here.
bool TSpellingCommands::Handles(int32_t id) {
  for (int32_t own : SpellingOwnCommands)
    if (own == id) return true;
  return false;
}

bool TSpellingCommands::Runs(int32_t id) {
  // With no next executor a delegated command does not run, and Execute then reaches its throw for
  // that number.
  if (Delegated(id)) return FHooks.Others && FHooks.Others->Runs(id);
  const bool passes = FHooks.Passes && FHooks.Passes();
  switch (id) {
    case SpellCmd::Spellcheck:
    case SpellCmd::IgnoreAll:
    case SpellCmd::ClearIgnored:
    case SpellCmd::AddWord:
    case SpellCmd::EditDictionary:
    case SpellCmd::SpellcheckDialog: return passes;
    case SpellCmd::AsYouType:
    case SpellCmd::Underline: return OptionsExist();
    case SpellCmd::DeleteDoubled: return passes && static_cast<bool>(FHooks.DeleteSelection);
    case SpellCmd::ShowNextMisspelling: return passes && static_cast<bool>(FHooks.ShowNextMisspelling);
    case SpellCmd::OverusedWords: return static_cast<bool>(FHooks.ShowOverusedWords) && OptionsExist();
    case SpellCmd::Thesaurus: return FHooks.Thesaurus && FHooks.ThesaurusBound && FHooks.ThesaurusBound();
    case SpellCmd::WordCount: return FHooks.ShowStatistics && FHooks.CommandDoc && FHooks.CommandDoc();
    case SpellCmd::EditZavuzAvev: return passes && FHooks.Inform && FHooks.EditZavuzAvevWords && OptionsExist();
    case SpellCmd::AddToZavuzAvev: return passes && static_cast<bool>(FHooks.Inform);
    case SpellCmd::AddToAutoCorrect: return passes && static_cast<bool>(FHooks.AutoCorrectWord);
    case SpellCmd::MoreOptions: return static_cast<bool>(FHooks.SpellingOptions);
    default: return false;
  }
}

// The result points at the word the passes hold, not at a copy, so a caller that needs it beyond
// another spelling run must copy the parts first, as SpellcheckFromMisspelling does with the
// range. A range of zero length counts as no word.
const TCaretWord* TSpellingCommands::ReportedWord(TDoc& doc) {
  TSpellPasses* passes = FHooks.Passes ? FHooks.Passes() : nullptr;
  if (!passes) return nullptr;
  const TCaretWord& word = passes->PrepareCaretSuggestions(doc);
  return word.Range.Length > 0 ? &word : nullptr;
}

void TSpellingCommands::Execute(int32_t id) {
  // The next executor gets the command without a question to Runs; any refusal is left to it.
  if (Delegated(id) && FHooks.Others) {
    FHooks.Others->Execute(id);
    return;
  }
  if (!Runs(id)) {
    switch (id) {
      case SpellCmd::AddToAutoCorrect:
      case 850:
      case 860: throw TNotAvailable("AutoCorrect");
      case SpellCmd::MoreOptions: throw TNotAvailable("Options dialog");
      case SpellCmd::EditZavuzAvev:
      case SpellCmd::AddToZavuzAvev: throw TNotAvailable("Zavuz Avev");
      case 870:
      case 875: throw TNotAvailable("Hyphenation");
      case 880: throw TNotAvailable("Thesaurus");
      case 890: throw TNotAvailable("Overused words");
      case SpellCmd::WordCount: throw TNotAvailable("Word count");
      default: throw TNotAvailable("spell checking");
    }
  }
  // May be nullptr here. The commands of the first switch cope with that; those of the second are
  // reached only with a document.
  TDoc* doc = FHooks.CommandDoc ? FHooks.CommandDoc() : nullptr;
  switch (id) {
    case SpellCmd::AsYouType:
      SwitchAsYouType();
      return;
    case SpellCmd::Underline:
      FlipOption(SpellSwitch::Underline);
      return;
    case SpellCmd::ShowNextMisspelling:
      FHooks.ShowNextMisspelling();
      return;
    case SpellCmd::OverusedWords:
      FHooks.ShowOverusedWords();
      return;
    case SpellCmd::MoreOptions:
      FHooks.SpellingOptions();
      return;
    case SpellCmd::ClearIgnored: {
      TSpellPasses& passes = *FHooks.Passes();
      // The ignore list that is emptied belongs to the spellchecker of the word at the caret, so
      // with no such word nothing changes. The results are invalidated before the marks are
      // refreshed, since they were made with the old list.
      if (const TCaretWord* word = doc ? ReportedWord(*doc) : nullptr; word && word->Spellchecker) {
        word->Spellchecker->IgnoreAllLexicon().Words().Clear();
        passes.Manager().InvalidateResults();
        if (doc) RefreshSpellingMarks(*doc);
      }
      return;
    }
    default:
      break;
  }
  if (!doc) return;
  switch (id) {
    case SpellCmd::Spellcheck:
      Spellcheck(*doc);
      break;
    case SpellCmd::IgnoreAll:
      // For a doubled word the pair is ignored, not the single word, which stays subject to
      // checking by itself.
      if (const TCaretWord* word = ReportedWord(*doc); word && word->Spellchecker)
        word->Spellchecker->IgnoreWord(word->Doubled ? word->Pair : word->Word);
      break;
    case SpellCmd::AddWord:
    case SpellCmd::EditDictionary:
      AddOrEditDictionaryWord(*doc, id == SpellCmd::EditDictionary);
      break;
    case SpellCmd::SpellcheckDialog:
      SpellcheckFromMisspelling(*doc);
      break;
    case SpellCmd::Thesaurus:
      FHooks.Thesaurus(*doc);
      break;
    case SpellCmd::WordCount:
      FHooks.ShowStatistics(*doc);
      break;
    case SpellCmd::AddToAutoCorrect:
      if (const TCaretWord* word = doc ? ReportedWord(*doc) : nullptr; word && word->Spellchecker)
        FHooks.AutoCorrectWord(int32_t(word->Language), word->Spellchecker->AnsiToWide(word->Word));
      break;
    case SpellCmd::EditZavuzAvev:
      EditZavuzAvevList(*doc);
      break;
    case SpellCmd::AddToZavuzAvev:
      AddSelectionToZavuzAvev(*doc);
      break;
    case SpellCmd::DeleteDoubled:
      // The reported range becomes the selection because the hook deletes whatever is selected. A
      // word that is not doubled is left alone.
      if (const TCaretWord* word = ReportedWord(*doc); word && word->Doubled) {
        SelectWord(*doc, word->Range, 3);
        FHooks.DeleteSelection(*doc);
      }
      break;
    default:
      break;
  }
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
}

void TSpellingCommands::Spellcheck(TDoc& doc) {
  CheckPendingMisspelling(doc, true);
  FHooks.Passes()->RunSpellcheck(doc, SpellMode::Session);
}

// Checks just the word at the caret first, then goes on to a full session only if that run left
// ChangeAllAtCaret set. With no reported word it is an ordinary spellcheck.
void TSpellingCommands::SpellcheckFromMisspelling(TDoc& doc) {
  TSpellPasses& passes = *FHooks.Passes();
  const TCaretWord* reported = ReportedWord(doc);
  if (!reported) return Spellcheck(doc);
  const TSpellRange word = reported->Range;
  SelectWord(doc, word, 0);
  // A reference into the manager, so the test after the run sees what the run changed. The bit is
  // cleared beforehand so that a leftover from an earlier check cannot start the second session.
  uint8_t& flags = passes.Manager().Flags();
  flags &= uint8_t(~SpellManagerFlag::ChangeAllAtCaret);
  passes.SingleWord = true;
  // SingleWord lives in the shared passes. It has to be reset on both ways out, or later sessions
  // would still run with it set.
  try {
    Spellcheck(doc);
  } catch (...) {
    passes.SingleWord = false;
    throw;
  }
  passes.SingleWord = false;
  // The check can change the text, so the saved paragraph may no longer exist; the caret is moved
  // back only if it does.
  if (word.Pos.Par < doc.ParCount()) doc.SetCaretAt(word.Pos.Par, word.Pos.Offset, 4, INT32_MAX);
  if (flags & SpellManagerFlag::ChangeAllAtCaret) {
    flags &= uint8_t(~SpellManagerFlag::ChangeAllAtCaret);
    Spellcheck(doc);
  }
}

void TSpellingCommands::AddOrEditDictionaryWord(TDoc& doc, bool edit) {
  const TCaretWord* word = ReportedWord(doc);
  if (!word || !word->Spellchecker) return;
  TSpellchecker& checker = *word->Spellchecker;
  const std::string text = word->Doubled ? word->Pair : word->Word;
  // A word needs an editable lexicon to go into. If there is none, the user is asked to create
  // one; a missing Confirm hook counts as No. The list is tested again after AddLexicon because
  // the creation may not have produced one.
  if (checker.EditableLexicons().empty()) {
    const std::u16string name = FHooks.LanguageName ? FHooks.LanguageName(checker.Language()) : std::u16string();
    const std::u16string question =
        Filled(u"No custom dictionary is currently available for this language (%s). Would you like to create one?", name);
    if (!FHooks.Confirm || !FHooks.Confirm(0, question)) return;
    checker.AddLexicon(checker.MakeUserDictionaryName(), LexiconKind::EditableCreated);
    if (checker.EditableLexicons().empty()) return;
  }
  if (edit) {
    if (FHooks.PresetEditorText) FHooks.PresetEditorText(checker.AnsiToWide(word->Word));
    checker.EditLexicon(0);
  } else {
    checker.AddWord(text, 0);
  }
}

// Returns nullptr only after telling the user why, so callers simply stop. Otherwise it waits for
// the checker's Zavuz Avev work before handing the checker out.
TSpellchecker* TSpellingCommands::ZavuzAvevChecker(int32_t language) {
  TSpellchecker* checker = FHooks.Passes()->Manager().GetSpellchecker(uint32_t(language), true);
  if (!checker) {
    if (language == TLangManager::NoLanguage) {
      FHooks.Inform(u"Zavuz Avev is not available for text fragments marked with the \"<none>\" language.");
    } else {
      const std::u16string name = FHooks.LanguageName ? FHooks.LanguageName(language) : std::u16string();
      // Two nested calls for two placeholders: with the name French, the inner call fills the
      // first sentence and the outer one the request to install.
      FHooks.Inform(Filled(Filled(u"Zavuz Avev is not available for the \"%s\" language because you do not have a "
                                  u"spellchecker for this language. Please install a spellchecker for \"%s\" first.",
                                  name),
                           name));
    }
    return nullptr;
  }
  checker->WaitForZavuzAvev();
  return checker;
}

void TSpellingCommands::EditZavuzAvevList(TDoc& doc) {
  int32_t language = doc.CurCharFormat()[CharValue::Language];
  // When the current format has no defined language, the one at the start of the first selected
  // range decides, or the one at the caret if nothing is selected.
  if (language == UndefValue) {
    const TDocRange first = HasSelection(doc) ? doc.Selection().GetRange(0) : TDocRange{doc.Caret(), doc.Caret()};
    language = GetLanguageAt(doc, first.Start.Par, first.Start.Offset);
  }
  TSpellchecker* checker = ZavuzAvevChecker(language);
  if (!checker) return;
  const std::u16string name = FHooks.LanguageName ? FHooks.LanguageName(language) : std::u16string();
  if (!FHooks.EditZavuzAvevWords(*checker, Filled(u"Zavuz Avev - %s", name))) return;
  // Reached only on OK. With this bit cleared, SwitchAsYouType no longer offers to turn completion
  // back on, so the choice made in the editor stands.
  Options().Edit.Flags &= ~CompletionOffWithSpelling;
  checker->SetSettingsChanged();
}

void TSpellingCommands::AddSelectionToZavuzAvev(TDoc& doc) {
  TSpellchecker* checker = ZavuzAvevChecker(doc.CurCharFormat()[CharValue::Language]);
  if (!checker) return;
  // From the last range to the first, as the ranges were made.
  for (int32_t i = doc.Selection().Count() - 1; i >= 0; --i) {
    const std::string text = checker->WideToAnsi(GetRangeTextW(doc, doc.Selection().GetRange(i), 0));
    // The first refused text ends the loop, and ranges handled before it stay added. With three
    // ranges and the middle one overlong, range 2 is added and range 0 is not tried.
    if (!AddToZavuzAvev(*checker, text)) {
      FHooks.Inform(Filled(u"The string that you want to add to Zavuz Avev is overlong. The maximum allowed is %s "
                           u"characters.",
                           u"63"));
      return;
    }
  }
}

// Keeps word completion in step with spelling as you type, which it requires. With completion on,
// the edit bits go from 0x1000 to 0x2000 when spelling is switched off, and back to 0x1000 if the
// user accepts the offer when it is switched on again. Declining leaves 0x2000, so the offer
// returns next time.
void TSpellingCommands::SwitchAsYouType() {
  uint32_t& edit = Options().Edit.Flags;
  const bool on = (Options().Spellcheck.Flags2 & SpellSwitch::AsYouType) != 0;
  if (on && (edit & CompletionOn)) {
    // Asked before anything changes: on No, or without a Confirm hook, both features stay on.
    if (!FHooks.Confirm ||
        !FHooks.Confirm(40, u"Spellcheck-As-You-Type is required by the Tessarin Zavuz Avev feature (Tools | Zavuz Avev). "
                            u"Disabling Spellcheck-As-You-Type will also disable Zavuz Avev.\r\rDo you still want to "
                            u"disable Spellcheck-As-You-Type?"))
      return;
    edit = (edit & ~CompletionOn) | CompletionOffWithSpelling;
  }
  FlipOption(SpellSwitch::AsYouType);
  // The variable on holds the state before the flip, so !on means that spelling has just been
  // enabled.
  if (!on && !(edit & CompletionOn) && (edit & CompletionOffWithSpelling) && FHooks.Confirm &&
      FHooks.Confirm(41, u"Spellcheck-As-You-Type is now enabled. Would you like to also enable the Tessarin Zavuz Avev "
                         u"feature (Tools | Zavuz Avev)?"))
    edit = (edit | CompletionOn) & ~CompletionOffWithSpelling;
}

// The XOR turns the given switch over and leaves the others as they are. Old results are dropped
// before the relayout so that it does not work from them. The passes are tested here because Runs
// lets both switches through with only the options present.
void TSpellingCommands::FlipOption(uint16_t bit) {
  uint16_t& flags = Options().Spellcheck.Flags2;
  flags ^= bit;
  if (TSpellPasses* passes = FHooks.Passes ? FHooks.Passes() : nullptr) passes->Manager().InvalidateResults();
  if (FHooks.RelayoutAllDocs) FHooks.RelayoutAllDocs();
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
}

}  // namespace tessarin
