#include "export/epub/EbookPreparation.h"

#include <algorithm>

#include "document/editing/Bookmarks.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/ObjectFormatting.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/ContentTags.h"
#include "document/model/HeaderFooterMode.h"
#include "document/model/PageOpSteps.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TField.h"
#include "document/model/TOperation.h"
#include "document/model/TDocState.h"
#include "document/model/TPar.h"
#include "document/model/TPostActions.h"
#include "document/model/TSubOperation.h"
#include "export/epub/EbookCover.h"
#include "export/epub/EbookPages.h"
#include "foundation/TempFiles.h"

namespace tessarin {

namespace {

bool IsObjectCode(uint8_t code) { return code == PlainCode::Picture || code == PlainCode::Object; }

}  // namespace

TEbookPreparation::TEbookPreparation(TDoc& doc) : FDoc(doc) {}

TEbookPreparation::~TEbookPreparation() { TakeBack(); }

bool TEbookPreparation::Changed() const { return FOperation && !FOperation->IsEmpty(); }

void TEbookPreparation::Run() {
  SplitParagraphs();
  FitCoverToPage();
  MarkTableOfContents();
  if (!FOpen) return;
  // The caret and the selection may point anywhere in the changed text; they wait at the start
  // until taking the changes back puts them where they were.
  FDoc.Selection().Clear();
  TPostActions& actions = FDoc.CurrentPostActions();
  actions.Caret = TDocPos{};
  actions.Selection->Clear();
  FDoc.EndOperation();
  FOpen = false;
  // In a window the layout follows the changes, the screen and the view do not; a document
  // without one is laid out by the build itself.
  if (!FDoc.Window()) return;
  FDoc.PushState(EditState::PaintingSuspended);
  FPaintingHeld = true;
  TPushedState still(FDoc.State(), EditState::NoCaretScroll);
  FDoc.ApplyPostActions();
}

void TEbookPreparation::Begin() {
  if (FOperation) return;
  // The changes concern the body text, which header and footer editing leaves inactive.
  if (FDoc.EditedHeaderFooter())
    if (IHeaderFooterHost* host = HeaderFooterHost()) host->ExecuteCommand(FDoc, PageCommand::HeaderFooter);
  FDoc.BeginSensitiveOperation();
  FOperation = std::make_unique<TOperation>(FDoc, 0);
  FDoc.BeginOperation(FOperation.get());
  FOpen = true;
}

void TEbookPreparation::TakeBack() noexcept {
  if (!FOperation) return;
  try {
    if (FOpen) {
      FDoc.EndOperation();
      FOpen = false;
    }
    // Undone outside the undo list: the user's own steps before it stay where they are.
    UndoOperation(*FOperation);
    if (FDoc.Window()) {
      TPushedState still(FDoc.State(), EditState::NoCaretScroll);
      FDoc.ApplyPostActions();
    } else {
      FDoc.Caret() = FOperation->CaretBefore;
      FDoc.Selection().Assign(*FOperation->SelectionBefore);
    }
  } catch (...) {
    // A destructor lets nothing out; the document keeps what could not be taken back.
  }
  FOperation.reset();
  FDoc.EndSensitiveOperation();
  if (FPaintingHeld) {
    FDoc.PopState();
    FPaintingHeld = false;
    try {
      FDoc.Repaint();
    } catch (...) {
      // Painting resumes with the next change.
    }
  }
}

// A page break inside a paragraph, and a picture that fills a page or a horizontal line beside
// text, end up at the start of a paragraph of their own: the page division and the page files
// then break there. Tables keep their cells as they are, and header and footer paragraphs are
// not in the book.
void TEbookPreparation::SplitParagraphs() {
  const int32_t last = std::min(FDoc.ParCount() - 1, FDoc.StoryLastPar(Story::Endnotes));
  const int32_t lastMain = std::min(last, FDoc.StoryLastPar(Story::Main));
  for (int32_t par = last; par >= 0; --par) {
    if (FDoc.Par(par).Format()[ParValue::Table] != 0) continue;
    const auto isLine = [&](int32_t pos) {
      const TDocObject* object = IsObjectCode(FDoc.Par(par).Plain().Data()[pos]) ? ObjectAtPlainPos(FDoc.Par(par), pos) : nullptr;
      return object && object->IsHorizontalLine();
    };
    const auto fillsPage = [&](int32_t pos) {
      if (par > lastMain || !IsObjectCode(FDoc.Par(par).Plain().Data()[pos])) return false;
      const TDocObject* object = ObjectAtPlainPos(FDoc.Par(par), pos);
      return object && object->FormatParams().ZoomToFitPage != 0;
    };
    // Splits only where both parts keep a character besides their mark: an empty paragraph
    // would be an empty line in the book.
    for (int32_t pos = FDoc.Par(par).Plain().Count() - 2; pos >= 1;) {
      const int32_t count = FDoc.Par(par).Plain().Count();
      const uint8_t code = FDoc.Par(par).Plain().Data()[pos];
      if (code == PlainCode::PageBreak) {
        SplitAt(par, pos);
        --pos;
        continue;
      }
      const bool object = isLine(pos) || fillsPage(pos);
      if (object && code == PlainCode::Picture && pos < count - 2) {
        // The text behind the picture first; then the picture is looked at again.
        SplitAt(par, pos + 1);
        continue;
      }
      if (object || isLine(pos - 1)) SplitAt(par, pos);
      --pos;
    }
    // A picture at the start with text behind it.
    if (FDoc.Par(par).Plain().Count() >= 3 && FDoc.Par(par).Plain().Data()[0] == PlainCode::Picture && (isLine(0) || fillsPage(0)))
      SplitAt(par, 1);
  }
}

void TEbookPreparation::SplitAt(int32_t par, int32_t pos) {
  Begin();
  TPushedState typing(FDoc.State(), DocState::NoInputLanguage);
  TMemory mark;
  mark.AppendByte(13);
  InsertText(FDoc, mark, TDocPos{par, pos, 0, 0}, 0);
  TParFormat values = UndefParFormat();
  values[ParValue::PageBreakBefore] = 0;
  FormatParagraphValues(FDoc, par + 1, par + 1, values);
}

void TEbookPreparation::FitCoverToPage() {
  TEbookBook book;
  const TEbookWriter writer(FDoc, book, false);
  const TEbookCover cover = FindEbookCover(FDoc, FDoc.ParCount() > 0 && writer.IsNavigationOnlyHeading(0));
  if (!cover.Object || !cover.FullPage || cover.Object->FormatParams().ZoomToFitPage != 0) return;
  Begin();
  TObjectFormatChange change;
  change.Object = cover.Object;
  change.Par = cover.Par;
  change.Params = cover.Object->FormatParams();
  change.Params.ZoomToFitPage = 1;
  FormatObjects(FDoc, {change});
}

const TField* FirstTableOfContents(TFieldIndex& index, TDocRange& tocRange) {
  const TField* toc = nullptr;
  for (const TField* field : index.FieldList()) {
    TDocRange range;
    if (field->Class != FieldClass::Field || field->Type != FieldTypeCode::Toc || !index.GetFieldRange(*field, range)) continue;
    if (!toc || CompareDocPos(range.Start, tocRange.Start) < 0) {
      toc = field;
      tocRange = range;
    }
  }
  return toc;
}

void TEbookPreparation::MarkTableOfContents() {
  TFieldIndex& index = FDoc.FieldIndex();
  index.Refresh();
  TDocRange tocRange;
  const TField* toc = FirstTableOfContents(index, tocRange);
  if (!toc || IsEmptyRange(tocRange)) return;
  for (const TField* field : index.FieldList()) {
    TDocRange range;
    if (field->Class == FieldClass::Bookmark && index.GetFieldRange(*field, range) &&
        CompareDocPos(range.Start, tocRange.Start) <= 0 && CompareDocPos(tocRange.Start, range.Finish) < 0)
      return;
  }
  Begin();
  FDoc.Selection().Clear();
  FDoc.Selection().GetRange(0) = tocRange;
  InsertBookmark(FDoc, NewGuidString());
  FDoc.Selection().Clear();
}

}  // namespace tessarin
