// TDoc.h — one open document: the owner of its paragraphs in four stories, its sections,
// styles, automatic lists, fields and embedded objects, of its editing state and its view
// state, with the state flags that change how its routines behave.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/editing/LinkHistory.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableQueries.h"
#include "document/layout/Caret.h"
#include "document/layout/TPage.h"
#include "document/model/DocPos.h"
#include "document/model/DocServices.h"
#include "foundation/FormatRecords.h"
#include "document/model/SectionSettings.h"
#include "document/model/TAutoList.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDocState.h"
#include "document/model/TDocView.h"
#include "document/model/TField.h"
#include "document/model/THighlighting.h"
#include "document/model/TObjectRegistry.h"
#include "document/model/TPar.h"
#include "document/model/TPostActions.h"
#include "document/model/TRevealedFormatting.h"
#include "document/model/TSection.h"
#include "document/model/TUndoList.h"
#include "foundation/TMemory.h"
#include "foundation/TStyleList.h"

namespace tessarin {

class ICanvas;
class TOperation;
class TOperationParams;
class TPage;
class TSubOperation;
class TTableRow;
class TDocPassword;
struct TDocSavingOptions;

enum class TDocFormat : uint8_t { Rtf = 0, Doc, Docx, Odt, Encrypted, Write, Text };

namespace Story {
enum : int32_t { Main = 0, Footnotes = 1, Endnotes = 2, HeadersFooters = 3, Count = 4 };
}  // namespace Story

// Dates are days since 30 December 1899, the fraction being the time of day.
struct TDocProps {
  std::u16string Title;
  std::u16string Subject;
  std::u16string Author;
  std::u16string LastAuthor;  // who saved the document last
  std::u16string Keywords;
  std::u16string Comments;
  double Created = 0;
  double Modified = 0;
  double Printed = 0;
  int32_t FileSize = 0;
  friend bool operator==(const TDocProps&, const TDocProps&) = default;
};

struct THyphenationSettings {
  uint8_t Automatic = 0;
  uint8_t Capitals = 1;
  int32_t Zone = 360;             // twips
  int32_t ConsecutiveLimit = 0;  // 0: no limit
  friend bool operator==(const THyphenationSettings&, const THyphenationSettings&) = default;
};

// The encoding of the text file a document was read from, which saving it as text keeps.
enum class TTextEncoding : uint8_t { EightBit, Utf8, Utf16LE, Utf16BE };

// Document values that only files set and that are written back with the document.
struct TDocFileSettings {
  bool WidowControl = false;         // new paragraphs take widow/orphan control
  int32_t DefaultInputLanguage = 0;  // 0: none
  int32_t TableSelectionType = 255;  // of a copied selection: 0 cells .. 3 whole table, 255 none
  int32_t WritingTarget = 0;         // amount of text to add, 0: no target
  int32_t WritingTargetRelativeTo = 0;  // the document's count when the target was set
  int32_t WritingTargetKind = 0;     // 0 characters without spaces, 1 with spaces, 2 words
  // Count now minus WritingTargetRelativeTo, INT32_MAX once reached; kept while open, never written.
  int32_t WritingTargetProgress = 0;
  TTextEncoding TextEncoding = TTextEncoding::EightBit;
  bool TextByteOrderMark = false;  // the text file started with one
  friend bool operator==(const TDocFileSettings&, const TDocFileSettings&) = default;
};

// The character formats the caret and typing keep besides the current format. They start as
// the default format: a path that reads one before typing has set it must not get size 0.
struct TTypingFormats {
  TCharFormat BeforeCaret = DefCharFormat();
  TCharFormat AfterCaret = DefCharFormat();
  TCharFormat Typing = DefCharFormat();
  TCharFormat ReplaceStart = DefCharFormat();  // at the start of a range being replaced
  TCharFormat ReplaceEnd = DefCharFormat();
};

// Apply-to scopes of the page-setup style dialogs.
namespace ApplyToScope {
enum : int32_t {
  WholeDocument = 0,
  PointForward = 1,
  SelectedText = 2,
  ThisSection = 3,
  SelectedSections = 4,
  FirstOffered = 255,  // as chosen scope: take the first scope offered
};
}  // namespace ApplyToScope

// A table edit the document window prepared: a clicked table-edge marker, or Enter on a
// row-end mark. Kind 1 adds a row copying ReferenceRow before FollowingRow (nullptr: after
// the table's last row); kind 2 adds a column border at X twips.
struct TPendingTableEdit {
  uint8_t Kind = 0;
  int32_t TablePar = 0;
  TTableRow* ReferenceRow = nullptr;
  TTableRow* FollowingRow = nullptr;
  int32_t X = 0;
};

struct TApplyToScopeItem {
  std::string Text;  // "Whole document", "This point forward", ...
  int32_t Scope = 0;
  friend bool operator==(const TApplyToScopeItem&, const TApplyToScopeItem&) = default;
};

class TDoc {
public:
  // A hidden document has no window and records no operations; a visible one gets its window
  // from the installed window factory (TNotAvailable without one).
  explicit TDoc(bool hidden);
  TDoc(const TDoc&) = delete;
  TDoc& operator=(const TDoc&) = delete;
  ~TDoc();

  // Finishes a document that was created as new or built by a reader. Needs the options
  // record and the style manager.
  void CompleteSetup();

  // Identity.
  int32_t SerialNumber() const { return FSerialNumber; }
  TDocFormat Format() const { return FFormat; }
  void SetFormat(TDocFormat format) { FFormat = format; }
  const std::filesystem::path& FileName() const { return FFileName; }
  void SetFileName(const std::filesystem::path& name) { FFileName = name; }
  bool Modified() const { return FModified; }
  // A change of the value asks the main window to refresh its commands.
  void SetModified(bool modified);
  TDocProps& Props() { return FProps; }
  const TDocProps& Props() const { return FProps; }
  IDocWindow* Window() const { return FWindow.get(); }
  bool IsHidden() const { return HasState(DocState::Hidden); }
  // True when the document is not new and its file lies in the templates folder.
  bool IsTemplateDocument() const;
  bool CanSave() const { return FModified || HasState(DocState::NewDocument) || IsTemplateDocument(); }
  // "Doc" with a two-digit number of the program-wide counter of new documents and the
  // extension of the document's format, in the folder file dialogs start in, that no open
  // document has; the counter moves on from 99 to 1.
  std::filesystem::path GetDefaultDocName() const;
  // A title (asTitle) or a file name from the first sentence of the main story; the default
  // name when that gives no text.
  std::string SuggestFileName(const std::string& defaultName, bool asTitle);

  // Files that document storage keeps open: the lock on the document's own file, and a
  // working copy read in its place, which is deleted with the document.
  void SetFileLock(std::unique_ptr<IDocFileHandle> lock) { FFileLock = std::move(lock); }
  void CloseFileHandle() { FFileLock.reset(); }
  bool HasFileLock() const { return FFileLock != nullptr; }
  // A held file that can no longer be read from its start is of no use to a save.
  bool HeldFileUsable() const { return FFileLock && FFileLock->CanPosition(); }
  void SetWorkingFile(const std::filesystem::path& name, std::unique_ptr<IDocFileHandle> handle);
  const std::filesystem::path& WorkingFile() const { return FWorkingFileName; }
  // The key of an encrypted document, derived from its password; the password itself is never
  // kept. Shared, so that a copy written under it (a safe copy) needs no second derivation.
  const std::shared_ptr<const TDocPassword>& Password() const { return FPassword; }
  void SetPassword(std::shared_ptr<const TDocPassword> password) { FPassword = std::move(password); }

  // Saving (TDocSaver.cpp): writes the options' range in one format to the document's own
  // file, which is replaced only once the new contents are complete, or appends it to the
  // options' Output. 0 on success, otherwise the writer's error code (2 for any failure).
  uint8_t Write(TDocSavingOptions& options);
  // False when the range starts in a table cell and ends before that cell's end.
  bool IsRangeOutsideSingleCell(const TDocRange& range) const;

  // Stories: the paragraph list holds the four stories one after the other.
  int32_t ParCount() const { return int32_t(FPars.size()); }
  TPar& Par(int32_t index) { return *FPars.at(size_t(index)); }
  const TPar& Par(int32_t index) const { return *FPars.at(size_t(index)); }
  int32_t StoryCount(int32_t story) const { return FStoryCounts.at(size_t(story)); }
  // 0 to 3; an index behind the last story answers 3.
  int32_t StoryOfPar(int32_t par) const;
  int32_t StoryFirstPar(int32_t story) const;
  int32_t StoryLastPar(int32_t story) const { return StoryFirstPar(story) + StoryCount(story) - 1; }
  // Low-level list changes for readers and for the sub-operations that record them: the
  // paragraphs join the story at index, which must lie in it or just behind its end
  // (std::out_of_range otherwise).
  void InsertPars(int32_t story, int32_t index, std::vector<TParPtr> pars);
  void AppendPar(int32_t story, TParPtr par);
  // Takes paragraphs out of whichever stories hold them.
  std::vector<TParPtr> RemovePars(int32_t index, int32_t count);
  // For the paragraph sub-operations: the order of the list changes, the story counts do not
  // (MoveParsInList puts the block of count paragraphs at first in front of dest).
  void MoveParsInList(int32_t first, int32_t count, int32_t dest);
  void ExchangeParsInList(int32_t a, int32_t b);
  // Moves count paragraphs' worth of story length from one story to another.
  void ShiftStoryCount(int32_t fromStory, int32_t toStory, int32_t count);
  // Greyed because the other layer is being edited: a header/footer paragraph while no area
  // is edited, a body paragraph while one is; never in print preview or for output.
  bool IsParInactive(int32_t par) const;

  // State flags.
  TDocStateFlags& State() { return FState; }
  bool HasState(uint8_t flag) const { return FState.Has(flag); }
  void SetState(uint8_t flag, bool on) { FState.Set(flag, on); }
  void PushState(uint8_t flag) { FState.Push(flag); }
  void PushStateOff(uint8_t flag) { FState.PushOff(flag); }
  void PopState() { FState.Pop(); }
  void PopStates(int32_t count) { FState.PopStates(count); }

  // Marks the document as the one in a sensitive operation and raises the program-wide
  // nesting counter; prefer TSensitiveOperation, which ends it on the normal path only.
  void BeginSensitiveOperation();
  void EndSensitiveOperation();

  // Sections, in document order; the last one holds the rest of the main story.
  int32_t SectionCount() const { return int32_t(FSections.size()); }
  TSection& Section(int32_t index) { return *FSections.at(size_t(index)); }
  const TSection& Section(int32_t index) const { return *FSections.at(size_t(index)); }
  // A new section, all values zero, at that place of the list.
  TSection& InsertSection(int32_t index);
  // For the content sub-operations: a section whose break leaves the document leaves the list
  // (nullptr when the list does not hold it); one whose break comes back rejoins it, and the
  // list is put in the order of the breaks in the main story.
  std::unique_ptr<TSection> TakeSection(TSection& section);
  void RestoreSection(std::unique_ptr<TSection> section);
  void OrderSectionsByBreaks();
  // Recounts index and paragraph span of every section when they are out of date.
  void UpdateSections();
  TSection& SectionOfPar(int32_t par);
  // The section whose page parameters govern the paragraph: the page began in it.
  TSection& PageSectionOfPar(int32_t par);
  // The same for a caller that asks in document order while the sections do not change (one
  // pagination run): the walk back over continuous sections stops at the section of the
  // previous answer, which the hint keeps.
  struct TPageSectionHint {
    const TSection* Section = nullptr;
    TSection* PageSection = nullptr;
  };
  TSection& PageSectionOfPar(int32_t par, TPageSectionHint& hint);
  TSection& SectionOfPage(int32_t page);
  std::vector<TSection*> ListSectionsInRange(const TDocRange& range);
  // Every section any range touches, once each, in document order.
  std::vector<TSection*> ListSectionsInFragment(const TCompoundFragment& fragment);
  // The caret's section's format, or the merged format of every section the selection
  // touches: values on which the sections differ become UndefValue.
  TColumnSettings GetSectionFormat();
  TPageParams GetCaretPageParams();
  // First and last page number of one section or, with nullptr, of all.
  void UpdateSectionPageSpans(TSection* section);
  // Widens the range over whole sections: from the start of the page section of its start
  // to the end of its finish's section and of the continuous sections after it.
  TDocRange ExpandRangeToSectionGroup(const TDocRange& range);
  // The scopes that fit the situation, in the order offered; chosen is corrected when it
  // must be (ApplyToScope::FirstOffered, or whole document where that is not the default).
  std::vector<TApplyToScopeItem> ListApplyToScopes(int32_t dialogKind, int32_t& chosen);
  // The page metrics of the largest page, over the sections that start a page group.
  void CalcLargestPageSize();
  TPageMetrics GetPageMetrics() {
    UpdateSections();
    return FView.PageMetrics();
  }
  // The pixel values of every section's page and of the page metrics for the current zoom.
  void UpdatePixelMetrics() { FView.UpdatePixelMetrics(ViewHost()); }

  // Header/footer editing: the area being edited, none while the body is edited.
  TField* EditedHeaderFooter() const { return FEditedArea; }
  int32_t EditedHeaderFooterPage() const { return FEditedAreaPage; }
  void SetEditedHeaderFooter(TField* area, int32_t page);
  TDocPos& CaretBeforeHeaderFooter() { return FCaretBeforeHeaderFooter; }
  // While the fields of an area are updated: the section and page number they show.
  TSection* FieldResultSection() const { return FFieldResultSection; }
  int32_t FieldResultPage() const { return FFieldResultPage; }
  void SetFieldResultPage(TSection* section, int32_t pageNumber);

  // Page settings, section breaks, header/footer editing and page numbers as the user runs
  // them (TDocPageOps.cpp, HeaderFooterMode.cpp).
  // Gives the sections of the scope (ApplyToScope) or of the explicit range the settings of
  // the mode (ApplyMode) as one undoable operation; true when something changed.
  bool ApplyPageParams(int32_t scope, const TDocRange* range, int32_t mode, const TSectionSettings& settings);
  // Inserts a continuous section break at the position inside the open operation, leaving no
  // empty paragraph behind; answers the paragraph that ends with the new break.
  int32_t InsertSectionBreak(TDocPos pos);
  // Recorded in the open operation, and only when they change something: page parameters
  // (UndefValue, or 255 for a flag, keeps a value), column formats and note options of the
  // range's sections, and the break kind of the section that ends at the paragraph.
  void ChangePageSettings(const TPageParams& settings, const TDocRange& range);
  void FormatSections(const TColumnSettings& format, const TDocRange& range);
  void FormatNotes(const TSectionSettings& settings, const TDocRange& range);
  void ChangeSectionBreak(int32_t par, uint8_t kind);
  // Enters header/footer editing (creating the first section's missing areas as one undoable
  // operation) or leaves it; the area shown on the page is edited, and when leaving the caret
  // goes back where it was, or to the given caret.
  void ToggleHeaderFooterMode(TField* area, int32_t page, const TDocPos* caret);
  // Makes the area (nullptr: the first one shown on the caret's page) the one edited on the page.
  void EnterHeaderFooter(TField* area, int32_t page);
  void ScrollHeaderFooterIntoView();
  // After layout: editing ends when the page no longer shows the area; otherwise its fields
  // are updated for the page and it is laid out there again.
  void RefreshHeaderFooterEditing();
  // False when an area of the side holds text other than a page number: the user is told
  // and nothing changes.
  bool InsertPageNumbers(const TPageNumberOptions& options);

  // The style sheet.
  TStyleList& Styles() { return FStyles; }
  const TStyleList& Styles() const { return FStyles; }

  // Automatic lists; a paragraph refers to one by its tag reference (format value 17).
  int32_t ListCount() const { return int32_t(FLists.size()); }
  TAutoList& List(int32_t index) { return *FLists.at(size_t(index)); }
  TAutoList& AddList(std::unique_ptr<TAutoList> list);
  // The list leaves the document, and its owner is the caller; nullptr when the document does
  // not hold it.
  std::unique_ptr<TAutoList> TakeList(TAutoList& list);
  // The list of this document that the reference names, nullptr for none or another
  // document's list.
  TAutoList* ListOfRef(int32_t listRef) const;
  TAutoList* ListOfPar(const TPar& par) const { return ListOfRef(par.Format()[ParValue::AutoList]); }

  // Fields in stream order; the document owns them.
  int32_t FieldCount() const { return int32_t(FFields.size()); }
  TField& Field(int32_t index) { return *FFields.at(size_t(index)); }
  TField& InsertField(int32_t index, std::unique_ptr<TField> field);
  TField& AddField(std::unique_ptr<TField> field) { return InsertField(FieldCount(), std::move(field)); }
  // The field leaves the list, and its owner is the caller; nullptr when the list does not
  // hold it.
  std::unique_ptr<TField> TakeField(TField& field);
  // The time of the last change of a field mark: a tick count in milliseconds, top bit clear.
  int32_t LastFieldChange() const { return FLastFieldChange; }
  void SetLastFieldChange(int32_t ticks) { FLastFieldChange = ticks; }
  std::vector<TField*>& LockedRanges() { return FLockedRanges; }
  // The paragraphs whose fields the field index must refresh; UndefValue: all.
  std::pair<int32_t, int32_t>& FieldRefreshRange() { return FFieldRefreshRange; }
  // The derived index of field marks, and the cache of whole tables.
  TFieldIndex& FieldIndex() { return FFieldIndex; }
  TTableCache& TableCache() { return FTableCache; }
  // The links followed in this document and the bookmark gone to last; neither is saved.
  TLinkHistory& LinkHistory() { return FLinkHistory; }
  std::string& CurrentBookmark() { return FCurrentBookmark; }

  // Embedded objects; the document owns them.
  int32_t ObjectCount() const { return int32_t(FObjects.size()); }
  IObjectCharacter& Object(int32_t index) { return *FObjects.at(size_t(index)); }
  IObjectCharacter& AddObject(std::unique_ptr<IObjectCharacter> object);
  // Pictures and OLE objects with their picture memory (RegisterObject, CloneObject, ...).
  TObjectRegistry& ObjectRegistry() { return FObjectRegistry; }

  // Table rows, each carried by a row-end tag; the document owns them.
  int32_t TableRowCount() const { return int32_t(FTableRows.size()); }
  TTableRow& TableRow(int32_t index) { return *FTableRows.at(size_t(index)); }
  TTableRow& AddTableRow(std::unique_ptr<TTableRow> row);
  // nullptr when the document does not own the row.
  std::unique_ptr<TTableRow> TakeTableRow(TTableRow& row);
  TPendingTableEdit& PendingTableEdit() { return FPendingTableEdit; }
  // For a column block selection: where the block crosses a line too short to reach it, the
  // index of the range after that line. A copy of the block keeps those rows as empty lines.
  std::vector<int32_t>& EmptyBlockLines() { return FEmptyBlockLines; }
  const std::vector<int32_t>& EmptyBlockLines() const { return FEmptyBlockLines; }

  // Laid-out pages; pagination fills the list.
  int32_t PageCount() const { return int32_t(FPages.size()); }
  TPage& Page(int32_t index) const { return *FPages.at(size_t(index)); }
  // Pagination owns the list's contents: it appends pages and frees them from a page on.
  std::vector<TPagePtr>& Pages() { return FPages; }
  int32_t FinalPageCount() const { return FFinalPageCount; }
  void SetFinalPageCount(int32_t count) { FFinalPageCount = count; }
  // The pages in the window (TDocPages.cpp). ArrangePages places them (nothing for a hidden
  // document); ClearPages frees every page; ResetPages also recomputes the page metrics and
  // marks pagination incomplete, after loading, page setup and view changes. The arrangement
  // is nullptr until the first one.
  void ArrangePages();
  void ResetPages();
  void ClearPages();
  const TPageArrangement* PageArrangement() const { return FPageArrangement.get(); }
  void SetPageArrangement(TPageArrangement arrangement);
  int32_t DraftStripHeight() const { return FDraftStripHeight; }
  void SetDraftStripHeight(int32_t height) { FDraftStripHeight = height; }
  // Bit 0: the footnote separator is shown, bit 1: the endnote separator.
  uint8_t NoteSeparators() const { return FNoteSeparators; }
  void SetNoteSeparators(uint8_t switches) { FNoteSeparators = switches; }
  // The start formats of lines, filled by line breaking and read by painting.
  TMemory& LineFormats() { return FLineFormats; }

  // Formats.
  TCharFormat& CurCharFormat() { return FCurCharFormat; }
  TParFormat& CurParFormat() { return FCurParFormat; }
  TTypingFormats& TypingFormats() { return FTypingFormats; }
  TCharFormat& FootnoteRefFormat() { return FFootnoteRefFormat; }
  TCharFormat& EndnoteRefFormat() { return FEndnoteRefFormat; }
  int32_t DefaultTabWidth() const { return FDefaultTabWidth; }
  void SetDefaultTabWidth(int32_t width) { FDefaultTabWidth = width; }
  THyphenationSettings& Hyphenation() { return FHyphenation; }
  // The language of text that sets none; new documents take US English.
  int32_t DefaultLanguage() const { return FDefaultLanguage; }
  void SetDefaultLanguage(int32_t language) { FDefaultLanguage = language; }
  TDocFileSettings& FileSettings() { return FFileSettings; }
  const TDocFileSettings& FileSettings() const { return FFileSettings; }

  // Editing state.
  TDocPos& Caret() { return FCaret; }
  const TDocPos& Caret() const { return FCaret; }
  // The fixed end of an extended selection.
  TDocPos& Anchor() { return FAnchor; }
  TCompoundFragment& Selection() { return *FSelection; }
  const TCompoundFragment& Selection() const { return *FSelection; }
  // The multi-selection base and two further fragments of the editing services.
  TCompoundFragment& Fragment(int32_t index) { return *FFragments.at(size_t(index)); }
  TPostActions& PostActions() { return FPostActions; }
  TPostActions& NestedPostActions() { return FNestedPostActions; }
  // The post actions of the innermost open level: the nested ones while it is unrecorded.
  TPostActions& CurrentPostActions();

  // Undo. Every change of content or formats is a sub-operation of the operation being
  // recorded; BeginOperation with nullptr opens a level whose changes cannot be undone.
  TUndoList& UndoList() { return FUndoList; }
  int32_t UndoIndex() const { return FUndoList.UndoIndex(); }
  TSavePoints& SavePoints() { return FUndoList.SavePoints(); }
  bool CanUndo() const { return FUndoList.CanUndo(); }
  bool CanRedo() const { return FUndoList.CanRedo(); }
  void BeginOperation(TOperation* operation) { FUndoList.BeginOperation(operation); }
  void EndOperation() { FUndoList.EndOperation(); }
  TOperation* CurrentOperation() const { return FUndoList.CurrentOperation(); }
  // Appends to the operation being recorded; without one the change stays and the
  // sub-operation is freed at once.
  void AddSubOperation(std::unique_ptr<TSubOperation> sub);
  void CommitOperation(std::unique_ptr<TOperation> operation);
  int32_t GetLastOperationSerial() const { return FUndoList.LastSerial(); }
  int32_t GetRedoOperationSerial() const { return FUndoList.RedoSerial(); }
  void Undo(bool withUpdate) { FUndoList.Undo(*this, withUpdate); }
  void Redo() { FUndoList.Redo(*this); }
  void UndoAll() { FUndoList.UndoAll(*this); }
  void RedoAll() { FUndoList.RedoAll(*this); }
  void DropUndoHistory() { FUndoList.DropUndoHistory(*this); }
  void DropRedoHistory() { FUndoList.DropRedoHistory(*this); }

  // Edit actions. Runs one numbered action (TOperationType) as an undoable operation with its
  // update after the change; see TEditDispatcher.h for the parameters and bodies.
  void PerformOperation(uint8_t type, const TOperationParams& params);
  // The kind the next committed operation takes instead of its type's; 255: none.
  uint8_t KindOverride() const { return FKindOverride; }
  void SetKindOverride(uint8_t kind) { FKindOverride = kind; }
  // Records from which page layout must be redone after a change of the paragraph, and asks
  // for a full repaint.
  void MarkLayoutDirty(int32_t par);
  // The update after a change: layout, caret, selection, scrolling and painting from the
  // top-level post actions, which it consumes.
  void ApplyPostActions();
  bool IsMouseOperationActive();
  bool IsMouseCaptureActive();
  TRevealedFormatting& Revealed(int32_t index) { return FRevealed.at(size_t(index)); }
  // Temporary highlight, instances of the selected text, locked selection and Spotlight range.
  THighlighting& Highlighting() { return FHighlighting; }

  // View state.
  TDocView& View() { return FView; }
  const TDocView& View() const { return FView; }
  // What the view operations ask of the document; services of subsystems not built yet
  // raise TNotAvailable.
  IDocViewHost& ViewHost() { return *FViewHost; }

  // Caret and scrolling into view (layout/CaretPlacement.cpp, CaretMoves.cpp, ScrollIntoView.cpp).
  TCaretRecord& CaretRecord() { return FCaretRecord; }
  const TCaretRecord& CaretRecord() const { return FCaretRecord; }
  // Lays the whole document out again after a change of options, zoom or view.
  void ReformatAll();
  // Paginates until the paragraph is placed, then fills the position's line and page; the
  // line index in it is the first line tried, lineEnd prefers the upper line at a soft break.
  void LocatePosition(TDocPos& pos, bool lineEnd);
  // False at the document start.
  bool PrevCharPos(TDocPos& pos) const;
  void CalcCaretSize();
  void CalcCaretPos();
  // The caret with 14 pixels beside it and 2 above and below, view pixels.
  TRect GetCaretRectWithMargin() const;
  bool IsCaretVisible();
  bool IsRangeVisible(const TDocRange& range);
  // The scroll origin that brings the rectangle (view pixels) into view in the ScrollMode.
  void CalcScrollToRect(const TRect& rect, int32_t mode, int32_t& x, int32_t& y, bool bandFlag);
  void ScrollToCaret(int32_t mode);
  // The window's caret: made, placed, and drawn by inversion (twice restores the canvas).
  void CreateCaret();
  void PlaceCaret();
  void ToggleCaret(ICanvas& canvas);
  // Makes the position (located) the caret; flags are CaretFlag values.
  void SetCaretPos(const TDocPos& pos, int32_t flags);
  void SetCaretAt(int32_t par, int32_t offset, int32_t flags, int32_t lineHint);
  // A move by the keyboard: mode 0 extends the selection, 1 collapses it, others keep it;
  // key is the virtual key that moved.
  void NavigateTo(TDocPos pos, int32_t mode, int32_t key);

  // Window painting (layout/WindowPaint.cpp). Paint draws the visible pages into the service
  // bitmap, writes the Spotlight, selection and highlight layers into its pixels and copies the
  // text area to the window; a fragment repaints only the lines near its ranges and copies
  // only their area. With state 3 set the pages go straight into dc, without the screen-only
  // layers. A paint asked for while one runs does nothing.
  void Paint(ICanvas* dc, TCompoundFragment* fragment);
  // Paint(nullptr, nullptr), then the rulers follow unless state 13 is set.
  void Repaint();

private:
  class TViewHost;

  // Position in the section list; the index kept by UpdateSections is tried first.
  int32_t PositionOf(const TSection& section) const;
  TSection& PageSectionOf(TSection& section);
  TSection* OwnSection(int32_t ref) const;
  // The main-story paragraph a note paragraph counts as, or -1 when it counts as the end.
  int32_t NoteReferencePar(int32_t par) const;
  void FitAllColumnWidths();
  void AddScope(std::vector<TApplyToScopeItem>& list, int32_t scope) const;
  bool RangeInNoteStory(const TDocRange& range) const;
  bool IsWholeMainStory(const TDocRange& range) const;

  // Identity.
  int32_t FSerialNumber;
  TDocFormat FFormat = TDocFormat::Rtf;
  std::filesystem::path FFileName;
  bool FModified = false;
  std::unique_ptr<IDocFileHandle> FFileLock;
  std::filesystem::path FWorkingFileName;
  std::unique_ptr<IDocFileHandle> FWorkingFile;
  std::shared_ptr<const TDocPassword> FPassword;
  TDocProps FProps;

  // Content.
  std::vector<TParPtr> FPars;
  std::array<int32_t, Story::Count> FStoryCounts{};
  std::vector<std::unique_ptr<TSection>> FSections;
  std::vector<TSection*> FSectionLookup;  // sorted by FirstPar
  TStyleList FStyles;
  std::vector<std::unique_ptr<TAutoList>> FLists;
  std::vector<std::unique_ptr<TField>> FFields;
  int32_t FLastFieldChange = 0;
  std::vector<std::unique_ptr<TTableRow>> FTableRows;
  TPendingTableEdit FPendingTableEdit;
  std::vector<int32_t> FEmptyBlockLines;
  std::vector<TField*> FLockedRanges;
  std::pair<int32_t, int32_t> FFieldRefreshRange{UndefValue, UndefValue};
  TFieldIndex FFieldIndex{*this};
  TTableCache FTableCache;
  TLinkHistory FLinkHistory;
  std::string FCurrentBookmark;
  std::vector<std::unique_ptr<IObjectCharacter>> FObjects;
  TObjectRegistry FObjectRegistry{*this};
  std::vector<TPagePtr> FPages;
  TCharFormat FFootnoteRefFormat;
  TCharFormat FEndnoteRefFormat;
  TCharFormat FCurCharFormat;
  TParFormat FCurParFormat;
  TTypingFormats FTypingFormats;
  int32_t FDefaultTabWidth = 720;
  THyphenationSettings FHyphenation;
  int32_t FDefaultLanguage = 1033;
  TDocFileSettings FFileSettings;

  // Editing.
  TDocPos FCaret;
  TDocPos FAnchor;
  TFragmentPtr FSelection;
  std::array<TFragmentPtr, 3> FFragments;
  TPostActions FPostActions;
  TPostActions FNestedPostActions;
  TDocStateFlags FState;
  std::array<TRevealedFormatting, 3> FRevealed;
  THighlighting FHighlighting{*this};
  TField* FEditedArea = nullptr;
  int32_t FEditedAreaPage = 0;
  TDocPos FCaretBeforeHeaderFooter;
  TSection* FFieldResultSection = nullptr;
  int32_t FFieldResultPage = 0;
  // After the state flags, so that its operations go while the document is still whole.
  TUndoList FUndoList;
  std::unique_ptr<IFieldMarkSteps> FFieldMarkSteps;
  uint8_t FKindOverride = 255;

  // Layout.
  TMemory FLineFormats;
  int32_t FFinalPageCount = 1;
  TArrangementPtr FPageArrangement;
  int32_t FDraftStripHeight = 126720;
  uint8_t FNoteSeparators = 3;

  // View; the window comes last so that it goes first.
  TDocView FView;
  TCaretRecord FCaretRecord;
  std::unique_ptr<IDocViewHost> FViewHost;
  std::unique_ptr<IDocWindow> FWindow;
};

// The document of an unfinished sensitive operation, for the top level's emergency save:
// nullptr when none is open or that document is gone.
TDoc* DocInSensitiveOperation();
int32_t SensitiveOperationDepth();
// The top level, after it has offered the save and closed the document.
void ResetSensitiveOperation();

// Begins a sensitive operation for the length of a scope. The operation ends when the scope
// is left normally; an exception leaves it open, so that the document stays marked for the
// top level.
class TSensitiveOperation {
public:
  explicit TSensitiveOperation(TDoc& doc);
  TSensitiveOperation(const TSensitiveOperation&) = delete;
  TSensitiveOperation& operator=(const TSensitiveOperation&) = delete;
  ~TSensitiveOperation();

private:
  TDoc& FDoc;
  int FExceptions;
  TDoc* FOuter;
};

}  // namespace tessarin
