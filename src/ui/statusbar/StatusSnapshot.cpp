/*
 * Reads what the status panels show from the document into a TStatusSnapshot. FillStatusSnapshot
 * copies view, format, file and writing target data, and FillCaret works out page, section, line
 * and column. Values that cannot be found are left as they were, so the caller should pass a
 * freshly constructed snapshot.
 */
#include "ui/statusbar/StatusSnapshot.h"

#include <filesystem>
#include <system_error>

#include "document/editing/MainLanguage.h"
#include "document/layout/Caret.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/model/TDoc.h"
#include "foundation/UndefValue.h"
#include "foundation/TLangManager.h"
#include "foundation/TOptions.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

// The line's top below its page's top, twips: box tops are relative to their parents.
int32_t LineTopOnPage(const TLine& line) {
  int64_t y = line.Y;
  // The walk stops before adding the page box's own Top, as the distance is wanted from the page's
  // edge.
  for (const TBox* box = line.Box; box && box->Kind != BoxKind::Page; box = box->Parent) y += box->Top;
  return int32_t(y);
}

bool DraftMode(uint8_t mode) { return mode == ViewModes::Draft || mode == ViewModes::DraftWrapped; }

void FillCaret(TDoc& doc, TStatusSnapshot& s) {
  const TDocPos caret = doc.Caret();
  const bool onPage = caret.Page >= 0 && caret.Page < doc.PageCount();
  s.CaretPage = caret.Page + 1;
  doc.UpdateSections();
  s.SectionCount = doc.SectionCount();
  TSection* section = nullptr;
  // Draft views and header/footer editing take the section from the caret's page; otherwise, or if
  // the page has none, the caret's paragraph decides.
  if (onPage && (DraftMode(s.ViewMode) || s.HeaderFooterEditing)) section = doc.Page(caret.Page).GetSection();
  if (!section && caret.Par >= 0 && caret.Par < doc.ParCount()) section = &doc.SectionOfPar(caret.Par);
  s.CaretSection = section ? section->Index() + 1 : 1;

  const TLine* line = onPage ? FindCaretLine(doc) : nullptr;
  if (!line) return;
  const TPage& page = doc.Page(caret.Page);
  // The page counts the lines before the caret's; people count the first line as line 1, as
  // they count the first column as column 1.
  s.LineNumber = page.GetLineNumber(*line) + 1;
  s.Column = caret.Offset - line->PlainOffset + 1;
  if (DraftMode(s.ViewMode)) {
    // Lines of all earlier pages are added: the third line of page 3, after pages of 40 and 38
    // lines, becomes 3 + 78 = 81.
    for (int32_t p = 0; p < caret.Page; ++p) s.LineNumber += doc.Page(p).CountLines(StorySet::TextAndNotes);
  } else {
    s.LineTop = FormatMeasurement(LineTopOnPage(*line));
  }
}

}  // namespace

void FillStatusSnapshot(TDoc& doc, TStatusSnapshot& s) {
  s.HasDocument = true;
  const TDocView& view = doc.View();
  s.ViewMode = view.ViewMode();
  s.PrintPreview = view.PrintPreview();
  s.Zoom = view.Zoom();
  // This and ViewMode must be set before FillCaret, which reads both to choose the section and the
  // way lines are numbered.
  s.HeaderFooterEditing = doc.EditedHeaderFooter() != nullptr;
  s.HasBookmarks = !doc.FieldIndex().BookmarkNames().empty();
  FillCaret(doc, s);
  s.Modified = doc.Modified();
  const int32_t language = doc.CurCharFormat()[CharValue::Language];
  s.Language = language == UndefValue ? std::string() : GetLangManager().GetLanguageName(language);
  s.HasSelection = HasSelection(doc);
  s.FileOpen = doc.HasFileLock();
  if (s.FileOpen) {
    std::error_code error;
    // The error_code overload does not throw for a file that has vanished or cannot be read; the
    // size then shows as 0.
    const auto size = std::filesystem::file_size(doc.FileName(), error);
    s.FileSize = error ? 0 : int64_t(size);
  }
  const TEditingTime& editing = EditingTimeOf(doc);
  s.EditingTimeMs = int64_t(editing.Milliseconds);
  s.TypedChars = editing.TypedChars;
  const TDocFileSettings& file = doc.FileSettings();
  s.Target = file.WritingTarget;
  s.TargetUnit = file.WritingTargetKind;
  s.TargetProgress = file.WritingTargetProgress;
  s.SpellcheckFlags = uint8_t(Options().Spellcheck.Flags2 & 0xFF);
  s.Icons[StatusIcon::Encrypted] = doc.Format() == TDocFormat::Encrypted;
}

}  // namespace tessarin
