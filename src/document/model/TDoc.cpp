/*
 * Builds a document with the least content it can work on, one paragraph and one section,
 * completes it for use, and takes it apart again in a fixed order. Editing code calls in here to
 * reorder, take out and put back paragraphs, fields, table rows and sections. These routines
 * change the lists and mark derived data as out of date rather than recomputing it. The view
 * reaches the document through a nested host object, which raises TNotAvailable where a needed
 * window or service is absent. A nesting depth and a document pointer, shared by the whole
 * program, tell the top level which document was in the middle of a sensitive change when an
 * exception escaped.
 */
#include "document/model/TDoc.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include "document/layout/DocViewWindow.h"
#include "document/layout/Pagination.h"
#include "document/layout/TBox.h"
#include "document/layout/ViewMetrics.h"
#include "document/model/IEditingServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TOperation.h"
#include "document/model/TSubOperation.h"
#include "document/model/TTableRow.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/Paths.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TStyleManager.h"

namespace tessarin {

namespace {

// Taken and raised by the constructor, so the first document gets 1 and a number is not handed out
// again when its document goes.
int32_t NextSerialNumber = 1;

// Program-wide: the document of the sensitive operation begun last, and how many are open.
TDoc* SensitiveDoc = nullptr;
int32_t SensitiveDepth = 0;

// Indexed by the value of TDocFormat, so the order must follow that enumeration: Encrypted is 4
// and gives "cod".
const char* const FormatExtensions[] = {"rtf", "doc", "docx", "odt", "cod", "wri", "txt"};

// Counted in bytes and without the extension: a cut name that gets ".docx" is up to 105 bytes
// long.
constexpr size_t MaxSuggestedNameLength = 100;

// For callers that cannot go on without document management. Those that can do without it test the
// pointer themselves and skip the step.
IDocManagement& Management(const char* need) {
  if (IDocManagement* management = DocServices().Management) return *management;
  throw TNotAvailable(need);
}

// Unwanted characters become blanks instead of vanishing, so the words on both sides stay apart;
// then the blanks at both ends go. Text of blanks alone becomes empty, which SuggestFileName reads
// as "no name found".
void CleanSuggestedName(std::string& text, bool asTitle, IDocText& queries) {
  for (char& c : text) {
    // A plain char may be signed; without the cast, bytes from 128 up would be negative and count
    // as control characters.
    const auto code = static_cast<uint8_t>(c);
    if (code < 32 || (!asTitle && queries.IsFileNameSeparator(code))) c = ' ';
  }
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  // For "  ab " the first kept index is 2 and the last is 3, so the length is 3 - 2 + 1 = 2.
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// From the last dot that follows every folder separator and drive colon; empty when none.
std::string ExtensionOf(const std::string& name) {
  // The dot stays in the result: "report.docx" gives ".docx". In "C:\a.b\file" the last dot is at
  // 4 and the last separator at 6, so the dot belongs to a folder and the result is empty.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  const size_t separator = name.find_last_of("/\\:");
  if (separator != std::string::npos && separator > dot) return {};
  return name.substr(dot);
}

}  // namespace

// The one set of services is made at the first call and shared by the whole program. Its entries
// are plain pointers that may be null, so test one before using it.
TDocServices& DocServices() {
  static TDocServices services;
  return services;
}

// Forwards what the view operations ask to the document, its layout and its window.
class TDoc::TViewHost final : public IDocViewHost {
public:
  explicit TViewHost(TDoc& doc) : FDoc(doc) {}

  bool StateFlag(int32_t flag) const override { return FDoc.HasState(Flag(flag)); }
  void SetStateFlag(int32_t flag, bool on) override { FDoc.SetState(Flag(flag), on); }
  void PushState(int32_t flag) override { FDoc.PushState(Flag(flag)); }
  void PushStateOff(int32_t flag) override { FDoc.PushStateOff(Flag(flag)); }
  void PopState() override { FDoc.PopState(); }

  bool HasWindow() const override { return FDoc.Window() != nullptr; }
  TPixelSize ClientSize(bool remeasure) override { return Window("document window").TextAreaSize(remeasure); }
  int32_t DraftLeftMargin() const override { return DraftMarginPixels; }
  bool WhiteSpaceHidden() const override { return Window("view options of the document window").WhiteSpaceHidden(); }

  void UpdateSections() override { FDoc.UpdateSections(); }
  int32_t SectionCount() const override { return FDoc.SectionCount(); }
  TPageParams& SectionPageParams(int32_t index) override { return FDoc.Section(index).PageParams; }

  int32_t PageCount() const override { return FDoc.PageCount(); }
  // Without pages there is no page in view and none holds the caret.
  int32_t CurrentPage() override {
    // The size is asked for without measuring the window again.
    if (IDocViewWindow* window = ViewWindowOf(FDoc)) return CurrentViewPage(FDoc, window->TextAreaSize(false).Height);
    return NoPageYet();
  }
  int32_t CaretPage() override {
    if (FDoc.PageCount() == 0 || !FDoc.PageArrangement()) return NoPageYet();
    // Works on a copy: LocatePosition writes the line and page into the position it is given, and
    // a mere query must not alter the document's caret. LocateCaret passes the real one for that
    // very purpose.
    TDocPos caret = FDoc.Caret();
    FDoc.LocatePosition(caret, false);
    return caret.Page >= 0 && caret.Page < FDoc.PageCount() ? caret.Page : UndefValue;
  }
  TRect PageRect(int32_t page) override { return GetPageRect(Arrangement(), page); }
  int32_t PageTextLeft(int32_t page) override {
    const TRect rect = GetPageRect(Arrangement(), page);
    // A page outside the list, or one with no section, has no margin to add, so the left edge of
    // the rectangle is the answer. The range test must come first, because Page throws for a bad
    // index.
    if (page < 0 || page >= FDoc.PageCount() || !FDoc.Page(page).Section) return rect.Left;
    return rect.Left + FDoc.View().TwipsToPixelsX(FDoc.Page(page).Section->PageParams.LeftMargin);
  }

  void ZoomChanged() override { Window("document window").ZoomChanged(); }
  void ArrangePages() override { FDoc.ArrangePages(); }
  // The lines are made again, and the pages with them, the next time they are asked for.
  void DropLinesAndPages() override {
    for (int32_t p = 0; p < FDoc.ParCount(); ++p) FDoc.Par(p).RebuildLines(false, 0);
    FDoc.ClearPages();
  }
  void LocateCaret() override { FDoc.LocatePosition(FDoc.Caret(), false); }
  // The qualification is needed: the member of the same name would otherwise hide the free
  // function.
  void PaginateAll() override { tessarin::PaginateAll(FDoc); }
  void RelayoutAll() override { FDoc.ReformatAll(); }
  // UndefValue as the start paragraph means that no layout is waiting. Only the top-level post
  // actions are looked at, not the nested ones.
  bool RelayoutPending() const override { return FDoc.FPostActions.ReLayoutStart != UndefValue; }

  void Repaint() override {
    // Called for its check alone: a document without a window throws here, before any painting
    // starts.
    Window("window painting");
    FDoc.Repaint();
  }
  void ScrollWindow(int32_t dx, int32_t dy) override { Window("document window").ScrollWindow(dx, dy); }
  void SetScrollBars(TPoint origin) override { Window("document window").SetScrollBars(origin); }
  void RefreshRulers() override { Window("document window").RefreshRulers(); }
  void AdjustRulersAndScrollBars() override { Window("document window").AdjustRulersAndScrollBars(); }
  void RemeasureWindow() override { Window("document window").RemeasureWindow(); }
  void RefreshMainWindow() override { Window("main window").RefreshMainWindow(); }

  bool InSyncScrollPair() const override { return Partner() != nullptr; }
  bool LeadsSyncScroll() const override {
    const TSyncScrollHooks& hooks = SyncScrollHooks();
    return hooks.Leads && hooks.Leads(FDoc);
  }
  // The partner follows without leading back.
  void ScrollPartnerVertTo(int32_t y) override {
    TDoc* partner = Partner();
    if (!partner || !ViewWindowOf(*partner)) return;
    // Only the vertical position is passed on; the partner keeps its own horizontal one.
    partner->View().ScrollTo(partner->ViewHost(), {partner->View().ScrollOrigin().X, y});
  }

  // The switch runs to its end before any other event is handled, so no part of the document
  // management can meet it half-way: the mark has nothing to hold off.
  void SetDispatcherBusy(bool) override {}
  // The preview zoom is kept in the options holder, not in the document, so it outlives the
  // document that set it.
  TZoomState PreviewZoom() const override {
    const TOptionsHolder& holder = PreviewSettings();
    return {holder.PreviewZoom, holder.PreviewZoomKind};
  }
  void SetPreviewZoom(const TZoomState& zoom) override {
    TOptionsHolder& holder = PreviewSettings();
    holder.PreviewZoom = zoom.Zoom;
    holder.PreviewZoomKind = zoom.Mode;
  }
  void UpdateMainStoryFields() override { EditingServicesFor("field updates").UpdateMainStoryFields(FDoc); }
  void AutoUpdateFields() override { EditingServicesFor("field updates").AutoUpdateFields(FDoc); }

private:
  TDoc* Partner() const {
    const TSyncScrollHooks& hooks = SyncScrollHooks();
    return hooks.Partner ? hooks.Partner(FDoc) : nullptr;
  }
  static uint8_t Flag(int32_t flag) {
    // State flags are eight bits wide. Without this test 294 would wrap round to 38 and silently
    // switch a different flag.
    if (flag < 0 || flag > 255) throw std::out_of_range("state flag " + std::to_string(flag));
    return uint8_t(flag);
  }
  static TOptionsHolder& PreviewSettings() {
    if (!OptionsExist()) throw TNotAvailable("print preview settings");
    return OptionsHolder();
  }
  static IEditingServices& EditingServicesFor(const char* need) {
    if (IEditingServices* services = EditingServices()) return *services;
    throw TNotAvailable(need);
  }
  // The window of a visible document answers for it; a hidden document has none.
  IDocViewWindow& Window(const char* need) const {
    if (IDocViewWindow* window = ViewWindowOf(FDoc)) return *window;
    throw TNotAvailable(need);
  }
  const TPageArrangement& Arrangement() const {
    if (const TPageArrangement* arrangement = FDoc.PageArrangement()) return *arrangement;
    throw TNotAvailable("page arrangement");
  }
  // Tells two cases apart: a document without pages is a normal state and gives UndefValue, while
  // existing pages that cannot be looked up for lack of a window or an arrangement are an error.
  int32_t NoPageYet() const {
    if (FDoc.PageCount() == 0) return UndefValue;
    throw TNotAvailable("page arrangement");
  }

  TDoc& FDoc;
};

// The paragraph, section and zoom are set up before the window is created, since the factory
// receives this document and may look at it. If a visible document finds no factory, the exception
// leaves the constructor and the destructor does not run.
TDoc::TDoc(bool hidden)
    : FSerialNumber(NextSerialNumber++),
      FStyles(this),
      FSelection(NewCompoundFragment()),
      FFragments{NewCompoundFragment(), NewCompoundFragment(), NewCompoundFragment()},
      FViewHost(std::make_unique<TViewHost>(*this)) {
  FState.Set(DocState::UnderConstruction, true);
  FCurCharFormat = DefCharFormat();
  FProps.Created = NowDateTime();

  TParPtr par = NewPar(this);
  par->Format() = DefParFormat();
  FPars.push_back(std::move(par));
  // The paragraph was put into the list directly, so the story count has to be set by hand; the
  // four counts together must equal the length of the list.
  FStoryCounts[Story::Main] = 1;

  InsertSection(0).SetDefaults();

  // Starts from the undefined format and gives a value to Script alone; endnote references begin
  // as a copy of the same format.
  FFootnoteRefFormat = UndefCharFormat();
  FFootnoteRefFormat[CharValue::Script] = 1;
  FEndnoteRefFormat = FFootnoteRefFormat;

  // Holds while there is no window yet. Only the visible branch clears it here, so a hidden
  // document keeps it until CompleteSetup runs.
  FState.Set(DocState::NoWindowWork, true);
  FView.SetZoom(*FViewHost, 100);
  if (hidden) {
    FState.Set(DocState::Hidden, true);
  } else {
    IDocWindowFactory* windows = DocServices().Windows;
    if (!windows) throw TNotAvailable("document windows");
    FWindow = windows->CreateDocWindow(*this);
    FState.Set(DocState::NoWindowWork, false);
    FState.Set(DocState::CreatedWithWindow, true);
  }

  // Nothing derived from the content exists yet. These marks make the first user compute it
  // instead of trusting empty results.
  FState.Set(DocState::SectionsDirty, true);
  FState.Set(DocState::ColumnsToFit, true);
  FState.Set(DocState::FieldIndexDirty, true);
  FState.Set(DocState::HeadingsChanged, true);
  FFieldMarkSteps = NewFieldMarkSteps(*this);
  // The index gets a bare pointer; the document owns the steps, and the destructor withdraws the
  // pointer again.
  FFieldIndex.SetMarkSteps(FFieldMarkSteps.get());
  FState.Set(DocState::UnderConstruction, false);
}

// The body handles what needs a set order or outside help; after it the members are destroyed in
// reverse order of declaration. Calls to outside services are wrapped, because an exception
// leaving a destructor would end the program.
TDoc::~TDoc() {
  // The depth is left alone. DocInSensitiveOperation then answers nullptr although an operation
  // still counts as open.
  if (SensitiveDoc == this) SensitiveDoc = nullptr;
  // The operations go first, while everything their content names still exists; what they
  // own goes with them and what the document owns stays for the document to free.
  FState.Set(EditState::KeepContentObjects, true);
  // The steps are declared after the index and are therefore freed before it, so the index must
  // let go of them now.
  FFieldIndex.SetMarkSteps(nullptr);
  FUndoList.Clear();
  CloseFileHandle();
  // The handle is closed before the file is removed, since Windows normally refuses to delete a
  // file that is open.
  FWorkingFile.reset();
  if (!FWorkingFileName.empty()) {
    // With an error code the removal reports failure instead of throwing; a working copy that
    // cannot be deleted is left behind.
    std::error_code ignored;
    std::filesystem::remove(FWorkingFileName, ignored);
  }
  // The neighbours are told what they must forget; none of them may stop the document going.
  IDocManagement* management = DocServices().Management;
  // Stays false if the query throws or there is no management, which selects the ordinary way of
  // closing the window.
  bool shuttingDown = false;
  try {
    if (management) {
      if (management->ActiveDoc() == this) management->ClearActiveDoc();
      shuttingDown = management->IsShuttingDown();
    }
  } catch (...) {
  }
  if (FWindow) {
    if (shuttingDown || HasState(DocState::FreeWindowAtOnce)) {
      FWindow.reset();
    } else {
      try {
        // Ownership is given up before the call, so the destruction of the members no longer frees
        // the window.
        FWindow.release()->DetachAndClose();
      } catch (...) {
      }
    }
  }
  try {
    if (IControlBoard* board = DocServices().ControlBoard) board->ForgetDocument(*this);
  } catch (...) {
  }
}

// Runs in three phases: flags that hold back painting, measuring and scrolling are set, the
// content, pages and caret are completed, and then the lasting flags are set and the holding ones
// cleared. Work that should stay invisible to the user belongs between the first and the last.
void TDoc::CompleteSetup() {
  const std::u16string user = AnsiToWide(Options().General.UsrName, CodePageSystemAnsi);
  FProps.Author = user;
  FProps.LastAuthor = user;
  FProps.Created = NowDateTime();
  // Copied rather than read from the clock again, so that both dates are exactly equal.
  FProps.Modified = FProps.Created;

  for (uint8_t flag : {DocState::FollowChanges, DocState::PaginationComplete}) FState.Set(flag, false);
  for (uint8_t flag : {DocState::HoldRepaints, DocState::KeepWindowMeasures, DocState::NoZoomRepaint,
                       DocState::NoWindowWork, DocState::NoCaretScroll})
    FState.Set(flag, true);

  // True for the bare paragraph the constructor made. One that a reader has filled already has a
  // length and is left as it is.
  if (ParCount() > 0 && Par(0).Length() == 0) {
    TPar& first = Par(0);
    AppendTag(first.Content(), CharValue::Size, 20);
    AppendTag(first.Content(), TagKinds::SpecialChar, PlainCode::ParEnd);
    // The plain text has to carry the same paragraph end as the content. What was derived from the
    // old, empty paragraph no longer holds, hence the flags taken away next.
    first.Plain().AppendByte(PlainCode::ParEnd);
    first.ExcludeFlags(ParFlag::Normalized | ParFlag::LinesValid | ParFlag::UnicodeValid);
  }

  ResetPages();
  StyleManager().AddNormalStyle(FStyles);
  // Flag 38 is set: the caret is placed without scrolling. Without layout nothing can be
  // placed, and the caret stays as it is.
  if (LayoutUpdate()) SetCaretAt(FCaret.Par, FCaret.Offset, 0, 0);

  for (uint8_t flag : {DocState::ResetScrollBars, DocState::ScrollCaretAtIdle, DocState::FollowChanges,
                       DocState::UnchangedSinceLoad, DocState::NewDocument, DocState::OfferProperties})
    FState.Set(flag, true);
  // Cleared outright, not restored: whatever these flags were before the call, they are off after
  // it.
  for (uint8_t flag : {DocState::HoldRepaints, DocState::KeepWindowMeasures, DocState::NoZoomRepaint,
                       DocState::NoWindowWork, DocState::NoCaretScroll})
    FState.Set(flag, false);
}

// Setting the same value again returns at once, so a refresh is requested only for a real change.
// Without document management the value still changes.
void TDoc::SetModified(bool modified) {
  if (modified == FModified) return;
  FModified = modified;
  if (IDocManagement* management = DocServices().Management) management->RequestRefresh();
}

// New and unnamed documents are answered before document management is needed; for others its
// absence raises TNotAvailable.
bool TDoc::IsTemplateDocument() const {
  if (HasState(DocState::NewDocument) || FFileName.empty()) return false;
  return Management("document management").IsInTemplatesFolder(FFileName);
}

std::filesystem::path TDoc::GetDefaultDocName() const {
  IDocManagement& management = Management("document management");
  const auto format = size_t(FFormat);
  const char* extension = format < std::size(FormatExtensions) ? FormatExtensions[format] : FormatExtensions[0];
  const std::filesystem::path folder = GetInitialFolder();
  // A reference into the options: although the method is const, each try moves the program-wide
  // counter on.
  int32_t& counter = Options().NewDoc.NewDoc_Index;
  for (int32_t tries = 1;; ++tries) {
    // The first 100 tries follow the counter, which goes round within 1 to 99. If all those names
    // are open, the try number itself is used, giving Doc101, Doc102 and so on, so the search gets
    // past them. With the counter at 98 and Doc98 open, the second try returns Doc99 and leaves
    // the counter at 1.
    const int32_t number = tries > 100 ? tries : counter;
    counter = counter >= 99 || counter < 1 ? 1 : counter + 1;
    char name[32];
    std::snprintf(name, sizeof name, "Doc%02d.%s", int(number), extension);
    std::filesystem::path candidate = folder / name;
    if (!management.IsDocOpen(candidate)) return candidate;
  }
}

// Goes through the main story until a paragraph yields text, strips the sentence end and then
// cleans up. A sentence made of end marks alone is stripped to nothing, so the search moves on to
// the next paragraph.
std::string TDoc::SuggestFileName(const std::string& defaultName, bool asTitle) {
  IDocText* queries = DocServices().Text;
  if (!queries) throw TNotAvailable("sentences and text of ranges");
  std::string text;
  for (int32_t p = StoryFirstPar(Story::Main); p <= StoryLastPar(Story::Main) && text.empty(); ++p) {
    // A length of 1 is the paragraph end alone, so there is no sentence to ask for.
    if (Par(p).Length() <= 1) continue;
    const TDocRange sentence = queries->GetSentenceAt(*this, TDocPos{p, 0, 0, 0});
    if (IsEmptyRange(sentence)) continue;
    text = queries->GetRangeText(*this, sentence);
    while (!text.empty() && queries->IsSentenceEnd(static_cast<uint8_t>(text.back()))) text.pop_back();
  }
  CleanSuggestedName(text, asTitle, *queries);
  if (text.empty()) return defaultName;
  if (asTitle) return text;
  if (text.size() >= MaxSuggestedNameLength) {
    text.resize(MaxSuggestedNameLength);
    // The cut may fall just behind a word and leave a blank at the end, so the text is trimmed
    // once more.
    CleanSuggestedName(text, asTitle, *queries);
  }
  // Only file names get here; a title was returned earlier, uncut and without an extension.
  return text + ExtensionOf(defaultName);
}

// The name decides what the destructor deletes: with an empty one nothing is removed.
void TDoc::SetWorkingFile(const std::filesystem::path& name, std::unique_ptr<IDocFileHandle> handle) {
  FWorkingFileName = name;
  FWorkingFile = std::move(handle);
}

void TDoc::BeginSensitiveOperation() {
  SensitiveDoc = this;
  ++SensitiveDepth;
}

// Lowers the depth but leaves the document pointer as it is; at depth 0 DocInSensitiveOperation
// ignores the pointer. An end without a begin throws, so the depth cannot become negative.
void TDoc::EndSensitiveOperation() {
  if (SensitiveDepth <= 0) throw std::logic_error("sensitive operation ended that was not begun");
  --SensitiveDepth;
}

TDoc* DocInSensitiveOperation() { return SensitiveDepth > 0 ? SensitiveDoc : nullptr; }

int32_t SensitiveOperationDepth() { return SensitiveDepth; }

// Scopes still alive at this moment find a depth of 0 and end without lowering it.
void ResetSensitiveOperation() { SensitiveDepth = 0; }

// dest counts in the list as it was before the move. With A B C D E, first 1, count 2 and dest 4,
// the result is A D B C E: the block stands in front of E. A dest from first to first + count
// leaves the order unchanged.
void TDoc::MoveParsInList(int32_t first, int32_t count, int32_t dest) {
  if (first < 0 || count < 0 || first + count > ParCount() || dest < 0 || dest > ParCount())
    throw std::out_of_range("paragraph move " + std::to_string(first) + " + " + std::to_string(count) + " to " +
                            std::to_string(dest));
  const auto begin = FPars.begin();
  if (dest > first + count) {
    std::rotate(begin + first, begin + first + count, begin + dest);
  } else if (dest < first) {
    std::rotate(begin + dest, begin + first, begin + first + count);
  }
}

// Only the owning pointers change places, so references to the paragraphs themselves stay valid. A
// bad index throws.
void TDoc::ExchangeParsInList(int32_t a, int32_t b) { std::swap(FPars.at(size_t(a)), FPars.at(size_t(b))); }

// Only the borders between stories move, not the paragraphs. Shifting 2 from story 0 to story 1
// turns counts 5, 1, 1, 0 into 3, 3, 1, 0, and the last two body paragraphs then count as footnote
// text; the list must already be in the matching order.
void TDoc::ShiftStoryCount(int32_t fromStory, int32_t toStory, int32_t count) {
  FStoryCounts.at(size_t(fromStory)) -= count;
  FStoryCounts.at(size_t(toStory)) += count;
  SetState(DocState::SectionsDirty, true);
}

std::unique_ptr<TField> TDoc::TakeField(TField& field) {
  const auto it = std::find_if(FFields.begin(), FFields.end(), [&](const auto& own) { return own.get() == &field; });
  if (it == FFields.end()) return nullptr;
  // Moved out before the erase, which would otherwise destroy the field with its slot. Later
  // fields move down by one index.
  std::unique_ptr<TField> taken = std::move(*it);
  FFields.erase(it);
  return taken;
}

// The reference stays valid while the list grows, because the list holds pointers and the row
// itself does not move.
TTableRow& TDoc::AddTableRow(std::unique_ptr<TTableRow> row) {
  FTableRows.push_back(std::move(row));
  return *FTableRows.back();
}

std::unique_ptr<TTableRow> TDoc::TakeTableRow(TTableRow& row) {
  const auto it =
      std::find_if(FTableRows.begin(), FTableRows.end(), [&](const auto& own) { return own.get() == &row; });
  if (it == FTableRows.end()) return nullptr;
  std::unique_ptr<TTableRow> taken = std::move(*it);
  FTableRows.erase(it);
  // A pending edit never outlives the rows it names.
  if (FPendingTableEdit.ReferenceRow == &row || FPendingTableEdit.FollowingRow == &row) FPendingTableEdit = {};
  return taken;
}

std::unique_ptr<TSection> TDoc::TakeSection(TSection& section) {
  // The last section holds the rest of the main story and has no break of its own.
  if (FSections.size() < 2 || FSections.back().get() == &section) return nullptr;
  const auto it =
      std::find_if(FSections.begin(), FSections.end(), [&](const auto& own) { return own.get() == &section; });
  if (it == FSections.end()) return nullptr;
  std::unique_ptr<TSection> taken = std::move(*it);
  FSections.erase(it);
  SetState(DocState::SectionsDirty, true);
  return taken;
}

// The front is only a provisional place, chosen so that the last section stays last.
// OrderSectionsByBreaks has to follow to put the section where its break stands. A null section is
// ignored.
void TDoc::RestoreSection(std::unique_ptr<TSection> section) {
  if (!section) return;
  FSections.insert(FSections.begin(), std::move(section));
  SetState(DocState::SectionsDirty, true);
}

// Needs at least one section, which the constructor provides and TakeSection preserves. If the
// breaks name C and then A, a list A B C L ranks A 1, B 2 and C 0 and becomes C A B L; L, the last
// one, is not sorted.
void TDoc::OrderSectionsByBreaks() {
  std::vector<TSection*> order;
  // The main story comes first in the paragraph list, so its paragraph numbers are list indexes as
  // well.
  for (int32_t p = 0; p < StoryCount(Story::Main); ++p) {
    TSection* owned = OwnSection(FPars[size_t(p)]->GetSectionBreak());
    if (owned && owned != FSections.back().get() && std::find(order.begin(), order.end(), owned) == order.end())
      order.push_back(owned);
  }
  // Sections whose break is not in the main story keep their relative place in front of the
  // last one.
  const auto rank = [&](const TSection* section) {
    const auto at = std::find(order.begin(), order.end(), section);
    // A section that was not found gets the size of the order list, which is higher than any found
    // rank; the stable sort keeps such sections in their former order.
    return at - order.begin();
  };
  std::stable_sort(FSections.begin(), FSections.end() - 1,
                   [&](const auto& a, const auto& b) { return rank(a.get()) < rank(b.get()); });
  SetState(DocState::SectionsDirty, true);
}

// The number of exceptions in flight is noted so that the destructor can tell a new one from one
// already under way. The outer document must be read before the begin, which overwrites it; the
// initialisers run before the body and ensure this.
TSensitiveOperation::TSensitiveOperation(TDoc& doc)
    : FDoc(doc), FExceptions(std::uncaught_exceptions()), FOuter(DocInSensitiveOperation()) {
  FDoc.BeginSensitiveOperation();
}

TSensitiveOperation::~TSensitiveOperation() {
  // A changed count means an exception is leaving the scope, so the operation stays open for the
  // top level. A depth of 0 means it was reset meanwhile, and ending it then would throw out of a
  // destructor.
  if (std::uncaught_exceptions() != FExceptions || SensitiveDepth <= 0) return;
  FDoc.EndSensitiveOperation();
  // An operation on another document inside this one (a preview laid out, a copy read) ends
  // before it: the emergency save must again name the outer document.
  if (SensitiveDepth > 0 && FOuter) SensitiveDoc = FOuter;
}

}  // namespace tessarin
