// Hyphenation and AutoCorrect: their data, settings, dialogs and commands.
#include "app/ProgramAreas.h"

#include "controls/MessageBoxes.h"
#include "document/model/TDoc.h"
#include "foundation/CommandLine.h"
#include "foundation/LangTags.h"
#include "foundation/TLangManager.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/Utf8.h"
#include "language/TSpellcheckManager.h"
#include "language/TSpellchecker.h"
#include "language/autocorrect/AutoCorrectRun.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"
#include "language/hyphenation/HyphenationBodies.h"
#include "language/hyphenation/THyphManager.h"
#include "language/hyphenation/THyphenator.h"
#include "ui/commands/CommandBlockRouter.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/language/AutoCorrectOptionsDialog.h"
#include "ui/dialogs/language/AutoCorrectPrompt.h"
#include "ui/dialogs/language/HyphenationCommands.h"
#include "ui/dialogs/language/HyphenationDialogs.h"
#include "ui/dialogs/language/ManualHyphenationDialog.h"
#include "ui/docwindow/DocTyping.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/UiRefresh.h"

namespace tessarin {

namespace {

// The language tools' data: hyphenation and the AutoCorrect sets, saved with the settings.
struct TLanguageTools final {
  // Passes a settings save on to the hyphenation manager. An ordinary save skips it while no
  // manager exists, whereas a full write, signalled by the ini flag or the shutdown switch, goes
  // through GetHyphManager() in either case.
  struct THyphenationWriter final : ISettingsWriter {
    void SaveSettings(TSettingsStorage& store) override {
      const bool everything = (OptionsHolder().Flags() & TOptionsHolder::WritingIniFlag) != 0 || HasSwitch(swShutDown);
      if (HyphManagerExists() || everything) GetHyphManager().SaveSettings(store);
    }
  };
  // Unlike the hyphenation writer this one has no existence test, because its manager is a member
  // of the same TLanguageTools. The full-write condition is passed on as the second argument, so
  // the manager itself decides what an ordinary save leaves out.
  struct TAutocorrectWriter final : ISettingsWriter {
    explicit TAutocorrectWriter(TAutocorrectManager& manager) : Manager(manager) {}
    void SaveSettings(TSettingsStorage& store) override {
      Manager.SaveSettings(store, (OptionsHolder().Flags() & TOptionsHolder::WritingIniFlag) != 0 || HasSwitch(swShutDown));
    }
    TAutocorrectManager& Manager;
  };
  // AutoCorrect's view of the program: the switches of the options record, the language sets,
  // the spellchecker's verdict on a word and the Caps Lock state the typing code saw.
  struct TAutoCorrectParts final : IAutoCorrectServices {
    explicit TAutoCorrectParts(TAutocorrectManager& manager) : Manager(manager) {}
    uint16_t OptionFlags() override { return OptionsExist() ? Options().Autocorrect.Flags : 0; }
    TAutocorrectLangOptions* LangOptions(int32_t language) override {
      // The low ten bits of a language id hold the primary language. 0x0409 gives 9 and passes,
      // while 0x0400 gives 0 and has no sets, so callers must be ready for a null pointer.
      if ((language & 0x3FF) == 0 || language == NotProofedLanguage) return nullptr;
      return &Manager.GetLangOptions(language);
    }
    bool SpellerAccepts(int32_t language, std::string_view word) override {
      // False means "not confirmed" as well as "rejected": a missing manager, an unsupported
      // language and a missing speller all give the same answer as a word the speller refuses.
      if (!SpellcheckManagerExists() || !GetSpellcheckManager().IsLanguageSupported(uint32_t(language))) return false;
      TSpellchecker* speller = GetSpellcheckManager().GetSpellchecker(uint32_t(language), true);
      return speller && speller->AcceptsAsTyped(word, language);
    }
    bool CapsLockOn() override { return TypingCapsLockOn(); }
    // The key itself cannot be released from here; the word is put right and the state forgotten.
    void SwitchCapsLockOff() override { ForgetTypingCapsLock(); }
    TAutocorrectManager& Manager;
  };
  // The order of the members matters. Autocorrect must precede AutoCorrectParts and
  // AutocorrectWriter, which bind references to it, and Commands comes last so that it is
  // destroyed before AutoCorrectCommands, to which it is given a raw pointer.
  THyphenator Hyphenator;
  // The user's locale picks the default separator tables (French in Canada takes the general ones).
  TAutocorrectManager Autocorrect{{}, GetUserDefaultLangId()};
  TAutoCorrectParts AutoCorrectParts{Autocorrect};
  THyphenationWriter HyphenationWriter;
  TAutocorrectWriter AutocorrectWriter{Autocorrect};
  std::unique_ptr<TAutoCorrectCommands> AutoCorrectCommands;
  std::unique_ptr<THyphenationCommands> Commands;
};

// The single owner of the tools, empty before installation and after removal. It is returned by
// reference so that both functions below can replace or reset it.
std::unique_ptr<TLanguageTools>& LanguageTools() {
  static std::unique_ptr<TLanguageTools> tools;
  return tools;
}

}  // namespace

// Sets the hyphenation hooks first, then builds the tools in a local pointer, registers their
// parts by address and stores the pointer last. The dialog functions capture the form by
// reference, so the form must outlive the tools.
void InstallLanguageTools(TMainForm& form, TDocDispatcher& dispatcher) {
  THyphManagerHooks hooks;
  const auto post = [](const std::u16string& text, int32_t kind, int32_t optional) {
    // A negative number stands for "no optional message": -1 becomes NoOptionalMessage, while 3 is
    // passed on as 3.
    PostDeferredMessage(text, uint8_t(kind), MsgSet::Ok, optional < 0 ? NoOptionalMessage : uint8_t(optional));
  };
  hooks.DeferredMessage = post;
  hooks.ShowMessage = [post](const std::u16string& text, int32_t kind) { post(text, kind, -1); };
  hooks.LanguageName = [](int32_t language) { return GetLangManager().GetLanguageName(language); };
  // Looked up on each call instead of being captured, so the hook gives null when no options
  // holder exists at that moment.
  hooks.Store = []() -> TSettingsStorage* { return OptionsExist() ? &OptionsHolder().GetStorage() : nullptr; };
  hooks.SavingAllSettings = [] { return OptionsExist() && (OptionsHolder().Flags() & TOptionsHolder::SavingFlag) != 0; };
  hooks.SavingEverything = [] {
    return (OptionsExist() && (OptionsHolder().Flags() & TOptionsHolder::WritingIniFlag) != 0) || HasSwitch(swShutDown);
  };
  // This value is settled once at installation, unlike the functions above, which test their
  // conditions whenever they are called.
  hooks.ShutDown = HasSwitch(swShutDown);
  SetHyphManagerHooks(std::move(hooks));
  RegisterHyphenationBodies();
  auto tools = std::make_unique<TLanguageTools>();
  // These registrations keep plain addresses inside the heap object. Moving the unique_ptr at the
  // end does not move the object, so the addresses stay valid until UninstallLanguageTools.
  SetHyphenator(&tools->Hyphenator);
  SetStringAutocorrectFlags(&tools->Autocorrect);
  RegisterAutoCorrectBodies();
  SetAutoCorrectServices(&tools->AutoCorrectParts);
  if (OptionsExist()) {
    OptionsHolder().Participants().HyphenationManager = &tools->HyphenationWriter;
    OptionsHolder().Participants().AutocorrectManager = &tools->AutocorrectWriter;
  }
  THyphenationCommandHooks commands;
  commands.CommandDoc = [] { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
  commands.OptionsDialog = [&form](THyphenationSettings& options, int32_t language) {
    return ShowHyphenationOptions(options, language, &form);
  };
  commands.ManualDialog = [&form](const std::string& word, int32_t language, const std::vector<int32_t>& positions,
                                  int32_t& position, int32_t rightMin, int32_t leftMin) {
    return ShowManualHyphenationDialog(word, language, positions, position, rightMin, leftMin, &form);
  };
  commands.Inform = [](const std::u16string& text) { ShowMessageBox(text, MsgKind::Information, MsgSet::Ok); };
  commands.RequestRefresh = [] { RequestUiRefresh(); };
  commands.ScrollToCaret = [](TDoc& doc) {
    // Pending post actions run first, so that the scroll works on the document as they leave it.
    doc.ApplyPostActions();
    doc.ScrollToCaret(0);
  };
  TAutoCorrectCommandHooks autoCorrect;
  // This has to be a copy made here, because commands is moved from further down and both command
  // sets need the function.
  autoCorrect.CommandDoc = commands.CommandDoc;
  TAutocorrectManager& manager = tools->Autocorrect;
  autoCorrect.OptionsDialog = [&form, &manager](int32_t language) {
    if (!OptionsExist()) return;
    ShowAutocorrectOptions(manager.GetLangOptions(language), Options().Autocorrect.Flags, {}, &form);
  };
  autoCorrect.DocumentRun = [&form, &manager](TDoc& doc) {
    TAutoCorrectPromptHost prompt(&form, form.StatusBarWidget());
    prompt.MarkWaiting = [&form](bool waiting) { form.SetAutoCorrectPromptWaiting(waiting); };
    prompt.PushStatusMessage = [&form](const std::u16string& text) {
      form.Progress().PushStatusMessage();
      form.ShowStatusText(text);
    };
    prompt.PopStatusMessage = [&form] { form.Progress().PopStatusMessage(); };
    // Keeps the exception list of the word's language sorted without regard to case. With "Abc"
    // and "Dvd" in the list, "cd" goes between them, while "dvd" finds its equal and is not added
    // again.
    prompt.AddException = [&manager](const std::string& word, int32_t language) {
      auto& list = manager.GetLangOptions(language).OtherEx;
      const auto less = [](const std::string& a, const std::string& b) { return CompareWordsIgnoringCase(a, b) < 0; };
      const auto at = std::lower_bound(list.begin(), list.end(), word, less);
      if (at == list.end() || CompareWordsIgnoringCase(*at, word) != 0) list.insert(at, word);
    };
    // Declared outside the inner block so that it survives it: the long operation mark ends with
    // the block, before the prompt is hidden and the summary appears.
    TAutoCorrectRunResult result;
    {
      // The prompt lets events run in the middle of the run.
      const TLongOperationMark running;
      result = AutoCorrectDocument(doc, prompt);
    }
    // Hiding and repainting also follow a cancelled run, since changes made before the cancel may
    // already be in the document; only the summary is left out.
    prompt.Hide();
    doc.Repaint();
    if (!result.Cancelled)
      ShowInformation(u"AutoCorrect complete.\r" + Utf8ToWide(std::to_string(result.Changes)) + u" change(s) made.");
  };
  tools->AutoCorrectCommands = std::make_unique<TAutoCorrectCommands>(std::move(autoCorrect));
  // AutoCorrectCommands must already exist here, because Others receives only a borrowed pointer
  // and ownership stays with the tools.
  commands.Others = tools->AutoCorrectCommands.get();
  tools->Commands = std::make_unique<THyphenationCommands>(tools->Hyphenator, std::move(commands));
  (void)dispatcher;
  // Until this assignment LanguageToolCommands() still answers from the previous state, which is
  // null on a first installation.
  LanguageTools() = std::move(tools);
}

// Does nothing when the tools are not installed, so a second call is harmless. The hyphenation
// manager's hooks stay set; they capture nothing that belongs to the tools.
void UninstallLanguageTools() {
  auto& tools = LanguageTools();
  if (!tools) return;
  if (OptionsExist()) {
    // The settings are saved at shutdown after the window parts go: the writers stay reachable
    // through the holder only while they exist.
    TSettingsParticipants& parts = OptionsHolder().Participants();
    // Each entry is cleared only if it still points to the writer about to be destroyed, so a
    // participant registered by someone else is kept.
    if (parts.HyphenationManager == &tools->HyphenationWriter) parts.HyphenationManager = nullptr;
    if (parts.AutocorrectManager == &tools->AutocorrectWriter) parts.AutocorrectManager = nullptr;
  }
  // The global pointers are cleared before the reset, otherwise they would refer to destroyed
  // objects.
  SetAutoCorrectServices(nullptr);
  SetStringAutocorrectFlags(nullptr);
  SetHyphenator(nullptr);
  tools.reset();
}

// The pointer is borrowed and becomes invalid with UninstallLanguageTools, so it should be fetched
// anew instead of being kept.
ICommandBlockExecutor* LanguageToolCommands() { return LanguageTools() ? LanguageTools()->Commands.get() : nullptr; }

}  // namespace tessarin
