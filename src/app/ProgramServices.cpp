#include "app/ProgramServices.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QLocale>

#include <algorithm>
#include <chrono>
#include <vector>

#include "controls/HyperlinkLaunching.h"
#include "controls/MessageBoxes.h"
#include "document/editing/FieldUpdate.h"
#include "document/editing/SimilarFormatting.h"
#include "document/editing/SpellHooks.h"
#include "document/editing/TableOfContents.h"
#include "document/model/TDocSelection.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"
#include "language/completion/ZavuzAvevCompletion.h"
#include "document/layout/TBox.h"
#include "document/layout/TextOfRanges.h"
#include "document/layout/ViewMetrics.h"
#include "foundation/LangTags.h"
#include "foundation/Utf8.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/UiRefresh.h"
#include "document/editing/ListOperations.h"
#include "document/editing/NavigationMarks.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/io/FormatDetection.h"
#include "document/model/TDocState.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/TCommandManager.h"
#include "ui/cliplib/ClipChooser.h"
#include "ui/controlboard/RevealPage.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/docwindow/ZavuzAvevPopup.h"
#include "ui/statusbar/WritingTarget.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/FileKinds.h"

namespace tessarin {

namespace {

constexpr int32_t ScrollCaretWithMargin = 1;

std::filesystem::path Resolved(const std::filesystem::path& file, const std::filesystem::path& baseFolder) {
  if (file.is_absolute() || baseFolder.empty()) return file;
  return baseFolder / file;
}

}  // namespace

int32_t TProgramInputLanguages::UserDefaultLanguage() { return GetUserDefaultLangId(); }

int32_t TProgramInputLanguages::KeyboardLanguage() {
  // The input method follows the layout the user switched to; before the application exists
  // there is no keyboard to ask.
  const QInputMethod* method = qGuiApp ? QGuiApplication::inputMethod() : nullptr;
  if (method) {
    // "de_CH" names the layout's language and country; "C" and unknown languages name nothing.
    const std::string tag = method->locale().name().replace(u'_', u'-').toStdString();
    if (const int32_t language = LangTagToLangId(tag); language != 0) return language;
  }
  return UserDefaultLanguage();
}

int32_t TProgramInputLanguages::StoredLanguage(TDoc& doc) { return doc.FileSettings().DefaultInputLanguage; }

int32_t TProgramHighlightServices::TickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return int32_t(uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) & 0x7FFFFFFFu);
}

// The document windows draw no nonprinting symbols yet, so none are shown; the command that
// would show them runs only once the program can run it.
bool TProgramHighlightServices::SpecialSymbolsShown() { return false; }

void TProgramHighlightServices::RunSpecialSymbolsCommand(TDoc&) {
  if (CommandManagerExists() && CommandManager().IsEnabled(Cmd::SpecialSymbols)) CommandManager().Execute(Cmd::SpecialSymbols);
}

void TProgramHighlightServices::ScrollTo(TDoc& doc, TPoint origin) {
  if (auto* form = dynamic_cast<TDocForm*>(doc.Window())) form->ScrollTo(origin);
}

namespace {

// The range's last character: what a reader of the range sees last.
TDocRange LastCharOf(const TDocRange& range) {
  TDocRange last = range;
  if (range.Finish.Offset > 0) last.Start = TDocPos{range.Finish.Par, range.Finish.Offset - 1, 0, 0};
  if (CompareDocPos(last.Start, range.Start) < 0) last.Start = range.Start;
  return last;
}

TDocRange FirstCharOf(const TDocRange& range) {
  TDocRange first = range;
  if (range.Start.Par == range.Finish.Par) first.Finish.Offset = std::min(range.Finish.Offset, range.Start.Offset + 1);
  else first.Finish = TDocPos{range.Start.Par, range.Start.Offset + 1, 0, 0};
  return first;
}

}  // namespace

// Every press brings more of a multi-selection into view: the rest of a range cut off at the
// window's bottom first, then the nearest range below the window, and at the end the first
// range again. The caret stays where it was.
void TProgramHighlightServices::ShowMoreSelections(TDoc& doc) {
  ILayoutUpdate* layout = LayoutUpdate();
  auto* form = dynamic_cast<TDocForm*>(doc.Window());
  if (!layout || !form) return;
  layout->PaginateAll(doc);
  const TCompoundFragment& selection = doc.Selection();
  std::vector<TDocRange> shown;
  std::vector<TDocRange> hidden;
  for (int32_t i = 0; i < selection.Count(); ++i) {
    const TDocRange range = selection.GetRange(i);
    (layout->IsRangeVisible(doc, range) ? shown : hidden).push_back(range);
  }
  const TPoint origin = doc.View().ScrollOrigin();
  const int32_t height = form->TextAreaSize().Height;

  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    if (layout->IsRangeVisible(doc, LastCharOf(*it))) continue;
    form->ScrollTo({origin.X, origin.Y + height * 9 / 10});
    if (doc.View().ScrollOrigin().Y != origin.Y) return;
    break;
  }

  const TDocPos caret = doc.Caret();
  // Where the caret would stand at the range's start, in document pixels.
  const auto caretRect = [&](const TDocRange& range) {
    TPushedState hold(doc.State(), DocState::HoldRepaints);
    TPushedState noScroll(doc.State(), DocState::NoCaretScroll);
    layout->SetCaretAt(doc, range.Start);
    return doc.GetCaretRectWithMargin();
  };
  const TDocRange* chosen = nullptr;
  if (hidden.empty()) {
    int32_t highest = 0;
    for (const TDocRange& range : shown) {
      if (layout->IsRangeVisible(doc, FirstCharOf(range)) && layout->IsRangeVisible(doc, LastCharOf(range))) continue;
      const int32_t top = caretRect(range).Top;
      if (!chosen || top < highest) {
        chosen = &range;
        highest = top;
      }
    }
  } else {
    const int32_t windowBottom = origin.Y + height;
    int32_t nearest = 0;
    for (const TDocRange& range : hidden) {
      const int32_t bottom = caretRect(range).Bottom;
      if (bottom <= windowBottom || (chosen && bottom >= nearest)) continue;
      chosen = &range;
      nearest = bottom;
    }
    if (!chosen) chosen = &hidden.front();
  }
  if (chosen) {
    {
      TPushedState hold(doc.State(), DocState::HoldRepaints);
      TPushedState noScroll(doc.State(), DocState::NoCaretScroll);
      layout->SetCaretAt(doc, chosen->Start);
    }
    // Spotlight would dim the text the scroll brings in until the next repaint.
    const bool spotlight = doc.View().Spotlight();
    doc.View().SetSpotlight(false);
    layout->ScrollToCaret(doc, ScrollCaretWithMargin);
    doc.View().SetSpotlight(spotlight);
    // The scroll already put the range where it shows: no later step centres the spotlight again.
    doc.State().Set(DocState::CenterSpotlight, false);
    layout->RepaintAll(doc);
  }
  {
    TPushedState noScroll(doc.State(), DocState::NoCaretScroll);
    layout->SetCaretAt(doc, caret);
  }
}

void TProgramEditingServices::ResetSpellcheckState(TDoc& doc) { tessarin::ResetSpellcheckState(doc); }

// The completions offered were for the text before the change; the Reveal page analyses the
// changed text again, and a change it did not make itself ends its comparison. The background
// word count starts over from the end of the text: an undo followed by another edit leaves the
// undo position and the paragraph count as they were, so it cannot tell the change itself.
void TProgramEditingServices::AfterCaretUpdate(TDoc& doc, bool keepWordCompletion, bool keepRevealedStep) {
  if (!keepWordCompletion) ZavuzAvev().Clear();
  ForgetSimilarFormatting(doc);
  if (!keepRevealedStep) EndFormatComparison(doc);
  RestartDocumentStatistics(doc);
}

// The popups offer text for the place that was selected; typing puts them up again afterwards.
void TProgramEditingServices::AfterSelectionChange(TDoc&, bool keepWordCompletion) {
  HideZavuzAvevList();
  if (TClipChooser* chooser = ClipChooser()) chooser->HideChooser();
  if (!keepWordCompletion) ZavuzAvev().Clear();
}

void TProgramEditingServices::ForgetFastNavigationReturn(TDoc&) {
  if (HasDocDispatcher()) DocDispatcher().ForgetNavReturn();
}

void TProgramEditingServices::ClearStatusMessage() { FForm.ClearStatusMessage(); }

void TProgramEditingServices::RefreshUI() { RefreshUiNow(); }

void TProgramEditingServices::MarkStatusPanels() { RequestUiRefresh(); }

void TProgramEditingServices::ActivateAtIdle(TDoc* doc) {
  if (doc && FActivateAtIdle) FActivateAtIdle(doc);
}

bool TProgramEditingServices::BeginProgress(int32_t steps, const std::string& text) {
  if (FForm.Progress().ProgressShown()) return false;
  FStep = 0;
  FForm.Progress().BeginProgress(steps, text);
  return true;
}

void TProgramEditingServices::StepProgress() { FForm.Progress().SetProgress(++FStep); }

void TProgramEditingServices::EndProgress() { FForm.Progress().EndProgress(true); }

bool TProgramEditingServices::LinkHistoryRefersTo(TDoc& doc, const TField& field) {
  return doc.LinkHistory().RefersTo(field);
}

std::u16string TProgramEditingServices::GetRangeTextW(TDoc& doc, const TDocRange& range) {
  return tessarin::GetRangeTextW(doc, range, TextFlags::Plain);
}

bool TProgramEditingServices::InDefaultUpdateSet(uint8_t fieldType) {
  return FieldTypeIn(DefaultUpdateTypes(), fieldType);
}

void TProgramEditingServices::UpdateFields(TDoc& doc, const TDocRange& range) {
  tessarin::UpdateFields(doc, nullptr, &range, DefaultUpdateTypes());
}

void TProgramEditingServices::UpdateMainStoryFields(TDoc& doc) {
  TDocRange range;
  const int32_t last = doc.StoryLastPar(Story::Main);
  MakeDocRange(doc.StoryFirstPar(Story::Main), 0, last, std::max(doc.Par(last).Length() - 1, 0), range);
  UpdateAllFields(doc, nullptr, &range);
}

void TProgramEditingServices::AutoUpdateFields(TDoc& doc) { tessarin::AutoUpdateFields(doc); }

void TProgramEditingServices::ShowInformation(const std::string& text) { tessarin::ShowInformation(Utf8ToWide(text)); }

bool TProgramEditingServices::ConfirmOptional(int32_t message, const std::string& text) {
  return ShowOptionalMessage(Utf8ToWide(text), MsgKind::Confirmation, uint8_t(message)) == MsgResult::Yes;
}

namespace {

TDocForm* FormOf(TDoc& doc) { return dynamic_cast<TDocForm*>(doc.Window()); }

}  // namespace

void ExecuteCommandOn(TDoc& doc, int32_t command) {
  if (!CommandManagerExists()) return;
  TCommandManager& manager = CommandManager();
  manager.PushCommandDoc(&doc);
  struct TPop {
    TCommandManager& Manager;
    ~TPop() { Manager.PopCommandDoc(); }
  } pop{manager};
  manager.Execute(command);
}

void TProgramHeaderFooterHost::ExecuteCommand(TDoc& doc, int32_t command) { ExecuteCommandOn(doc, command); }

bool TProgramHeaderFooterHost::WhiteSpaceHidden(TDoc& doc) {
  TDocForm* form = FormOf(doc);
  return form && form->WhiteSpaceHidden();
}

void TProgramHeaderFooterHost::EndFragmentMarking(TDoc& doc) { tessarin::EndFragmentMarking(doc); }

int32_t TProgramHeaderFooterHost::ClientHeight(TDoc& doc) {
  TDocForm* form = FormOf(doc);
  return form ? form->TextAreaSize().Height : 0;
}

void TProgramHeaderFooterHost::EnsureBuiltInStyles(TDoc& doc) { EnsureHeaderFooterStyles(doc); }

bool TProgramHeaderFooterHost::AreaBoxExtent(TDoc& doc, int32_t page, const TField& area, int32_t& top,
                                             int32_t& bottom) {
  TDocForm* form = FormOf(doc);
  const TPageArrangement* arrangement = doc.PageArrangement();
  if (!form || !arrangement || page < 0 || page >= doc.PageCount() || size_t(page) >= arrangement->PageRects.size())
    return false;
  const TBox* box = doc.Page(page).AreaBoxOf(area);
  if (!box) return false;
  // The area's pixels count from its page's top-left corner.
  const TRect& rect = arrangement->PageRects[size_t(page)];
  top = form->DocToWindow({rect.Left, rect.Top + box->PixelTop}).Y;
  bottom = form->DocToWindow({rect.Left, rect.Top + box->PixelBottom}).Y;
  return true;
}

void TProgramHeaderFooterHost::ScrollVertically(TDoc& doc, int32_t dy) {
  TDocForm* form = FormOf(doc);
  if (!form) return;
  const TPoint origin = doc.View().ScrollOrigin();
  form->ScrollTo(TPoint{origin.X, origin.Y + dy});
}

namespace {

// Smart spacing reads a language's AutoCorrect set through this narrow view: the tables hold 1
// for the characters that stand without a space.
class TAutoCorrectLangView final : public IAutoCorrectLang {
public:
  explicit TAutoCorrectLangView(const TAutocorrectLangOptions& options) : FOptions(options) {}
  bool SepL(uint8_t c) const override { return FOptions.SepL[c] == 1; }
  bool SepR(uint8_t c) const override { return FOptions.SepR[c] == 1; }
  int32_t QuoteStyle() const override { return FOptions.Quotes; }
  bool IsOpeningQuoteChar(uint8_t c) const override { return FOptions.IsOpeningQuoteChar(c); }
  bool TwoSentenceSpaces() const override { return FOptions.TwoSentSpcs; }

private:
  const TAutocorrectLangOptions& FOptions;
};

}  // namespace

const IAutoCorrectLang* TProgramEditEnvironment::AutoCorrectAt(TDoc& doc, const TDocPos& pos) {
  IAutoCorrectServices* services = AutoCorrectServices();
  if (!services) return nullptr;
  const TAutocorrectLangOptions* options = services->LangOptions(GetLanguageAt(doc, pos.Par, pos.Offset));
  if (!options) return nullptr;
  std::unique_ptr<IAutoCorrectLang>& view = FLanguageViews[options];
  if (!view) view = std::make_unique<TAutoCorrectLangView>(*options);
  return view.get();
}

// The first character of the user's short time format that is neither a field nor a space.
uint8_t TProgramEditEnvironment::TimeSeparator() {
  const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
  for (const QChar c : format) {
    if (c.isLetter() || c.isSpace() || c == u'\'') continue;
    return c.unicode() < 128 ? uint8_t(c.unicode()) : uint8_t(':');
  }
  return ':';
}

// Typing has already selected the paragraphs that leave their list, inside its own operation.
void TProgramEditEnvironment::RemoveListFormatting(TDoc& doc, const TDocRange&) { tessarin::RemoveListFormatting(doc); }

void TProgramLinkTargets::OpenHyperlink(const std::string& address, const std::filesystem::path& baseFolder) {
  tessarin::OpenHyperlink(address, baseFolder);
}

TDoc* TProgramLinkTargets::ActivateOpenDoc(const std::string& file, const std::filesystem::path& baseFolder) {
  TDoc* doc = FDispatcher.FindDoc(Resolved(file, baseFolder), true);
  if (doc && doc->Window()) FWindows.ActivateDocWindow(*doc);
  return doc;
}

bool TProgramLinkTargets::BringToFront(const std::filesystem::path& file) {
  TDoc* doc = FDispatcher.FindDoc(file, true);
  if (!doc) return false;
  FWindows.ActivateDocWindow(*doc);
  return true;
}

bool TProgramLinkTargets::OpenInProgram(const std::filesystem::path& file) {
  if (!HasDocumentExt(file)) return false;
  FDispatcher.OpenDocument(file, DetectDocFormat, 0);
  return true;
}

}  // namespace tessarin
