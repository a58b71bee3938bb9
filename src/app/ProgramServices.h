// ProgramServices.h — the engine's services that the program answers from its windows and its
// document dispatcher: the highlights' timing, scrolling and special symbols, and where followed
// links lead. TProgramParts installs them with the main window and the dispatcher.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "document/editing/EditPrimitives.h"
#include "document/editing/Fields.h"
#include "document/model/HeaderFooterMode.h"
#include "document/model/IEditingServices.h"
#include "document/model/THighlighting.h"
#include "foundation/HyperlinkOpener.h"

namespace tessarin {

class IDispatcherWindows;
class TDocDispatcher;
class TMainForm;

// Where typed and pasted text takes its language from: the keyboard layout typing now (the
// input method's locale), the user's locale and the document's stored input language. The
// desktop's clipboard carries no locale, so pasted text takes its language from the others.
class TProgramInputLanguages final : public IInputLanguages {
public:
  int32_t ClipboardLanguage() override { return 0; }
  int32_t UserDefaultLanguage() override;
  // The user's language when the input method names no language the tables know.
  int32_t KeyboardLanguage() override;
  int32_t StoredLanguage(TDoc& doc) override;
};

class TProgramHighlightServices final : public IHighlightServices {
public:
  int32_t TickCount() override;
  bool SpecialSymbolsShown() override;
  void RunSpecialSymbolsCommand(TDoc& doc) override;
  void ScrollTo(TDoc& doc, TPoint origin) override;
  void ShowMoreSelections(TDoc& doc) override;
};

// What the operations and the undo list tell the main window and ask of the user.
class TProgramEditingServices final : public IEditingServices {
public:
  // activateAtIdle: the document the idle work is to bring to the front.
  TProgramEditingServices(TMainForm& form, std::function<void(TDoc*)> activateAtIdle)
      : FForm(form), FActivateAtIdle(std::move(activateAtIdle)) {}

  void ResetSpellcheckState(TDoc& doc) override;
  void AfterCaretUpdate(TDoc& doc, bool keepWordCompletion, bool keepRevealedStep) override;
  void AfterSelectionChange(TDoc& doc, bool keepWordCompletion) override;
  void ForgetFastNavigationReturn(TDoc& doc) override;
  void ClearStatusMessage() override;
  void RefreshUI() override;
  void MarkStatusPanels() override;
  void ActivateAtIdle(TDoc* doc) override;
  bool BeginProgress(int32_t steps, const std::string& text) override;
  void StepProgress() override;
  void EndProgress() override;
  bool LinkHistoryRefersTo(TDoc& doc, const TField& field) override;
  bool InDefaultUpdateSet(uint8_t fieldType) override;
  std::u16string GetRangeTextW(TDoc& doc, const TDocRange& range) override;
  void UpdateFields(TDoc& doc, const TDocRange& range) override;
  void UpdateMainStoryFields(TDoc& doc) override;
  void AutoUpdateFields(TDoc& doc) override;
  void ShowInformation(const std::string& text) override;
  bool ConfirmOptional(int32_t message, const std::string& text) override;

private:
  TMainForm& FForm;
  std::function<void(TDoc*)> FActivateAtIdle;
  int32_t FStep = 0;
};

// Runs the command with the document as the command document, through the command manager, so
// that a command this version cannot run does nothing.
void ExecuteCommandOn(TDoc& doc, int32_t command);

// What editing headers and footers asks of the main window and the document window.
class TProgramHeaderFooterHost final : public IHeaderFooterHost {
public:
  void ExecuteCommand(TDoc& doc, int32_t command) override;
  bool WhiteSpaceHidden(TDoc& doc) override;
  void EndFragmentMarking(TDoc& doc) override;
  void CloseTextNavigationWindows() override {
    if (CloseNavigationWindows) CloseNavigationWindows();
  }
  void EnsureBuiltInStyles(TDoc& doc) override;
  int32_t ClientHeight(TDoc& doc) override;
  bool AreaBoxExtent(TDoc& doc, int32_t page, const TField& area, int32_t& top, int32_t& bottom) override;
  void ScrollVertically(TDoc& doc, int32_t dy) override;

  // The Go To and overused-words windows, which the program owns.
  std::function<void()> CloseNavigationWindows;
};

// What typing asks of the main window, the language tools and the lists.
class TProgramEditEnvironment final : public IEditEnvironment {
public:
  explicit TProgramEditEnvironment(std::function<bool()> overtype) : FOvertype(std::move(overtype)) {}
  bool OvertypeMode() override { return FOvertype && FOvertype(); }
  // The smart-space tables of the AutoCorrect options of the language at the position.
  const IAutoCorrectLang* AutoCorrectAt(TDoc& doc, const TDocPos& pos) override;
  uint8_t TimeSeparator() override;
  void RemoveListFormatting(TDoc& doc, const TDocRange& range) override;

private:
  std::function<bool()> FOvertype;
  // One view per language met; the sets they read live as long as the AutoCorrect manager.
  std::map<const void*, std::unique_ptr<IAutoCorrectLang>> FLanguageViews;
};

// Links to addresses go to the desktop's handlers (with the questions of the hyperlink opener);
// links to documents open or activate them in this program.
class TProgramLinkTargets final : public ILinkTargets, public IHyperlinkDocuments {
public:
  TProgramLinkTargets(TDocDispatcher& dispatcher, IDispatcherWindows& windows)
      : FDispatcher(dispatcher), FWindows(windows) {}

  void OpenHyperlink(const std::string& address, const std::filesystem::path& baseFolder) override;
  TDoc* ActivateOpenDoc(const std::string& file, const std::filesystem::path& baseFolder) override;

  bool BringToFront(const std::filesystem::path& file) override;
  bool OpenInProgram(const std::filesystem::path& file) override;

private:
  TDocDispatcher& FDispatcher;
  IDispatcherWindows& FWindows;
};

}  // namespace tessarin
