#include "tools/clipboard/VizariVeva.h"

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "document/editing/EditPrimitives.h"
#include "document/model/PageOpSteps.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/Fields.h"
#include "document/editing/MoveFragments.h"
#include "document/editing/Paste.h"
#include "document/editing/TableQueries.h"
#include "document/io/DocWriters.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/TDocLoader.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/layout/TPageParams.h"
#include "document/model/TSection.h"
#include "foundation/CodePages.h"
#include "foundation/Paths.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"
#include "tools/clipboard/ClipboardManager.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

// A copied range that ends with a cell end is written without a paragraph end after its closing
// row, so that the pasted copy does not grow an empty paragraph behind the table.
constexpr uint8_t RangeSaveFlags = SaveFlag::NoParEndAfterRow;
constexpr int32_t WholeColumnsMode = 1;
constexpr int32_t NoTableSelection = 255;
// Deletes forward, as the Delete key does.
constexpr uint16_t DeleteForward = 0x80;
// Half-points.
constexpr int32_t DefaultSize = 20;

// A hidden document with one empty paragraph that carries the default size, and the "Normal"
// style (when the program's styles are there): what a new document starts with, without its
// window set-up.
std::unique_ptr<TDoc> NewBlankDoc() {
  auto doc = std::make_unique<TDoc>(true);
  TPar& first = doc->Par(0);
  if (first.Length() == 0) {
    AppendTag(first.Content(), CharValue::Size, DefaultSize);
    AppendTag(first.Content(), TagKinds::SpecialChar, PlainCode::ParEnd);
    first.Plain().AppendByte(PlainCode::ParEnd);
    first.ExcludeFlags(ParFlag::Normalized | ParFlag::LinesValid | ParFlag::UnicodeValid);
  }
  if (StyleManagerExists()) StyleManager().AddNormalStyle(doc->Styles());
  return doc;
}

bool LoadRtfInto(TDoc& doc, const std::string& rtf) {
  if (rtf.empty()) return false;
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = int32_t(TDocFormat::Rtf);
  options.Data = reinterpret_cast<const uint8_t*>(rtf.data());
  options.DataSize = int32_t(rtf.size());
  return LoadDocument(doc, options);
}

// The bank proper: from its template when there is one that loads, else a new document.
std::unique_ptr<TDoc> NewBankDoc() {
  const std::string rtf = VizariVevaServices().TemplateRtf ? VizariVevaServices().TemplateRtf() : std::string();
  if (!rtf.empty()) {
    auto doc = std::make_unique<TDoc>(true);
    if (LoadRtfInto(*doc, rtf) && doc->StoryCount(Story::Main) > 0) return doc;
  }
  return NewBlankDoc();
}

TDocRange WholeMainStory(const TDoc& doc) {
  const int32_t first = doc.StoryFirstPar(Story::Main);
  const int32_t last = doc.StoryLastPar(Story::Main);
  TDocRange range;
  MakeDocRange(first, 0, last, doc.Par(last).Length(), range);
  return range;
}

// The main text less its final paragraph mark: the end steps back one position, and from the
// start of a paragraph to the end of the one before it. False when nothing is left.
bool MainTextWithoutFinalMark(const TDoc& doc, TDocRange& range) {
  range = WholeMainStory(doc);
  const int32_t first = doc.StoryFirstPar(Story::Main);
  TDocPos& end = range.Finish;
  if (end.Offset > 0) --end.Offset;
  if (end.Offset == 0 && end.Par > first) {
    --end.Par;
    end.Offset = doc.Par(end.Par).Length();
  }
  return CompareDocPos(range.Start, range.Finish) < 0;
}

bool WriteRtf(TDoc& doc, const TDocRange& range, uint8_t flags, TMemory& rtf) {
  TDocSavingOptions options;
  options.ToMemory = 1;
  options.Range = range;
  options.Format = int32_t(TDocFormat::Rtf);
  options.Flags = uint8_t(flags | SaveFlag::Copy);
  if (doc.Write(options) != 0) return false;
  rtf.Assign(options.Output);
  return true;
}

TPasteData RtfPaste(const TMemory& rtf) {
  TPasteData data;
  data.Kind = PasteSource::RtfText;
  data.Command = PasteMode::Paste;
  data.RtfData = &rtf;
  // Smart spacing would add blanks the copied text never had.
  data.Flags = PasteFlag::NotWholeWords;
  return data;
}

// As a paste operation of the document (a hidden one records nothing).
void PasteRtfAtCaret(TDoc& doc, const TMemory& rtf) {
  TPasteData data = RtfPaste(rtf);
  doc.PerformOperation(otPasteFragment, TOperationParams{&data});
}

int32_t RowNumberInTable(const TDoc& doc, int32_t tableStart, int32_t par) {
  int32_t row = 0;
  for (int32_t p = tableStart; p < par; ++p)
    if (IsRowEndPar(doc, p)) ++row;
  return row;
}

// The first paragraph of every cell of the table, with its row and cell numbers.
struct TCellPlace {
  int32_t Par;
  int32_t Row;
  int32_t Cell;
};
std::vector<TCellPlace> TableCells(TDoc& doc, const TDocRange& table) {
  std::vector<TCellPlace> cells;
  int32_t row = 0;
  bool cellStart = true;
  for (int32_t p = table.Start.Par; p <= table.Finish.Par && p < doc.ParCount(); ++p) {
    if (IsRowEndPar(doc, p)) {
      ++row;
      cellStart = true;
      continue;
    }
    if (cellStart) cells.push_back({p, row, GetCellIndex(doc, p)});
    cellStart = ParEndCode(doc, p) == PlainCode::CellEnd;
  }
  return cells;
}

// Whole columns: the table goes into the scratch document whole, and every cell that was not
// selected is taken out column by column, which leaves exactly the selected columns.
void AddWholeColumns(TDoc& scratch, TDoc& doc) {
  std::vector<TTableRow*> rows;
  TDocRange table;
  TDocRange outer;
  doc.Selection().GetOuterRange(outer);
  GetTableRows(doc, outer.Start.Par, rows, table);
  TMemory rtf;
  if (!WriteRtf(doc, table, RangeSaveFlags, rtf)) throw std::runtime_error("the table could not be written as RTF");
  PasteRtfAtCaret(scratch, rtf);

  std::set<std::pair<int32_t, int32_t>> selected;
  TFragmentPtr byRows = SplitFragmentByRows(doc, doc.Selection());
  for (int32_t r = 0; r < byRows->Count(); ++r) {
    const TDocRange piece = byRows->GetRange(r);
    TCompoundFragment cells;
    cells.SetRange(piece.Start.Par, piece.Start.Offset, piece.Finish.Par, piece.Finish.Offset);
    SplitFragmentByCells(doc, cells);
    for (int32_t c = 0; c < cells.Count(); ++c) {
      const int32_t par = cells.GetRange(c).Start.Par;
      selected.insert({RowNumberInTable(doc, table.Start.Par, par), GetCellIndex(doc, par)});
    }
  }

  int32_t tablePar = -1;
  for (int32_t p = scratch.StoryFirstPar(Story::Main); p <= scratch.StoryLastPar(Story::Main) && tablePar < 0; ++p)
    if (IsTablePar(scratch, p)) tablePar = p;
  if (tablePar < 0) return;
  TDocRange scratchTable;
  GetTableRange(scratch, tablePar, scratchTable);
  TCompoundFragment& selection = scratch.Selection();
  selection.SetCount(0);
  for (const TCellPlace& cell : TableCells(scratch, scratchTable)) {
    if (selected.count({cell.Row, cell.Cell})) continue;
    TDocRange range;
    GetCellRange(scratch, cell.Par, range);
    selection.Insert(selection.Count(), range);
  }
  if (selection.Count() == 0) {
    selection.Clear();
    return;
  }
  scratch.Caret() = selection.GetRange(0).Start;
  int32_t mode = WholeColumnsMode;
  scratch.PerformOperation(otDeleteTableCells, TOperationParams{&mode});
  scratch.Selection().Clear();
}

// The ranges one after the other, each starting a paragraph of its own when there are several.
void TypeLineEnd(TDoc& scratch) {
  TMemory lineEnd;
  lineEnd.AppendByte(13);
  lineEnd.AppendByte(10);
  scratch.PerformOperation(otTypeText, TOperationParams{&lineEnd});
}

void AddRanges(TDoc& scratch, TDoc& doc) {
  const TCompoundFragment& selection = doc.Selection();
  const bool several = selection.Count() != 1;
  // The rows of a column block that cross too short a line stay in the copy as empty lines
  // before the range that follows them, so that the block keeps its shape.
  std::vector<int32_t> emptyRows;
  if (selection.ColumnFlag()) emptyRows = doc.EmptyBlockLines();
  const auto addEmptyRows = [&](int32_t before) {
    for (const int32_t index : emptyRows) {
      if (index != before) continue;
      if (scratch.Caret().Offset > 0) TypeLineEnd(scratch);
      TypeLineEnd(scratch);
    }
  };
  for (int32_t r = 0; r < selection.Count(); ++r) {
    addEmptyRows(r);
    TDocRange range = selection.GetRange(r);
    if (CompareDocPos(range.Start, range.Finish) > 0) std::swap(range.Start, range.Finish);
    if (IsEmptyRange(range)) continue;
    // A range inside the paragraph that ends a table row holds nothing a copy can keep.
    if (range.Start.Par == range.Finish.Par && IsRowEndPar(doc, range.Start.Par)) continue;
    if (several && scratch.Caret().Offset > 0) TypeLineEnd(scratch);
    TMemory rtf;
    if (!WriteRtf(doc, range, RangeSaveFlags, rtf)) throw std::runtime_error("the selection could not be written as RTF");
    PasteRtfAtCaret(scratch, rtf);
  }
}

// The emptied bank keeps no header or footer of its first section and no field whose marks
// stand at the start of its text: they would come back with every paste from it. One operation,
// named as the deletion and undone together with it (unless it is the first step of the clear).
void RemoveAreasAndFieldsAtStart(TDoc& doc, bool& first) {
  constexpr int32_t MaxFieldsAtStart = 1000;
  doc.UpdateSections();
  if (doc.SectionCount() == 0) return;
  const TDocPos start{doc.StoryFirstPar(Story::Main), 0, 0, 0};
  const TFieldTypeSet noSkip;
  const std::array<TField*, HeaderFooterSlot::Count> areas = doc.Section(0).HeaderFooter;
  const bool hasAreas = std::any_of(areas.begin(), areas.end(), [](const TField* area) { return area != nullptr; });
  if (!hasAreas && !doc.FieldIndex().FindFieldAt(start, nullptr, noSkip)) return;
  TSensitiveOperation sensitive(doc);
  auto operation = std::make_unique<TOperation>(doc, okDeleteText);
  doc.BeginOperation(operation.get());
  try {
    if (hasAreas) {
      std::vector<TDocRange> texts;
      for (const TField* area : areas) {
        TDocRange range;
        if (area && doc.FieldIndex().GetFieldRange(*area, range)) texts.push_back(range);
      }
      SetSectionHeaders(doc, doc.Section(0), {});
      // Back to front, so that the ranges still ahead keep their places.
      std::sort(texts.begin(), texts.end(),
                [](const TDocRange& a, const TDocRange& b) { return CompareDocPos(b.Start, a.Start) < 0; });
      for (const TDocRange& text : texts) DeleteFragments(doc, nullptr, text.Start, DeleteFlag::MayRemoveLastMark, text.Finish);
    }
    for (int32_t n = 0; n < MaxFieldsAtStart; ++n) {
      TField* field = doc.FieldIndex().FindFieldAt(start, nullptr, noSkip);
      if (!field) break;
      RemoveField(doc, *field);
    }
  } catch (...) {
    doc.EndOperation();
    throw;
  }
  doc.Selection().Clear();
  doc.Caret() = start;
  doc.CurrentPostActions().Caret = start;
  doc.CurrentPostActions().Selection->Clear();
  doc.EndOperation();
  const int32_t before = doc.GetLastOperationSerial();
  CommitRecordedOperation(doc, std::move(operation), false);
  if (doc.GetLastOperationSerial() == before || doc.UndoIndex() < 0) return;
  if (!first) doc.UndoList().Operation(doc.UndoIndex()).GroupedWithPrevious = true;
  first = false;
}

}  // namespace

fs::path GetVizariVevaFileName() { return GetSpecialFolder(DocumentsFolderKind) / "Vizari Veva.rtf"; }

TVizariVevaServices& VizariVevaServices() {
  static TVizariVevaServices services;
  return services;
}

void MarkAsVizariVeva(TDoc& doc) {
  doc.SetState(LoadState::VizariVeva, true);
  doc.SetFileName(GetVizariVevaFileName());
  doc.SetFormat(TDocFormat::Rtf);
}

TVizariVeva::TVizariVeva(TDoc* source) : FSource(source) {
  if (source) {
    FDoc = NewBlankDoc();
    const TCompoundFragment& selection = source->Selection();
    const int32_t startPar = selection.Count() > 0 && !selection.IsSingleEmpty()
                                 ? std::min(selection.GetRange(0).Start.Par, selection.GetRange(0).Finish.Par)
                                 : source->Caret().Par;
    // A fresh container holds one section, which is the whole main text.
    FDoc->Section(0).PageParams = source->SectionOfPar(std::clamp(startPar, 0, source->ParCount() - 1)).PageParams;
  } else {
    FDoc = NewBankDoc();
    // The bank proper keeps an undo history of its own.
    FDoc->SetState(DocState::Hidden, false);
  }
  MarkAsVizariVeva(*FDoc);
}

TVizariVeva::~TVizariVeva() = default;

void TVizariVeva::ReplaceDoc(std::unique_ptr<TDoc> doc) {
  if (!doc) return;
  FDoc = std::move(doc);
  FDoc->SetState(DocState::Hidden, FSource != nullptr);
  MarkAsVizariVeva(*FDoc);
}

bool TVizariVeva::IsEmpty() const {
  if (FDoc->StoryCount(Story::Main) != 1) return false;
  return FDoc->Par(FDoc->StoryFirstPar(Story::Main)).Length() <= 1;
}

bool TVizariVeva::HasContent() const {
  if (!IsEmpty()) return true;
  return FDoc->Par(FDoc->StoryFirstPar(Story::Main)).Format()[ParValue::AutoList] > 0;
}

bool TVizariVeva::ContentRange(TDocRange& range) const { return MainTextWithoutFinalMark(*FDoc, range); }

void TVizariVeva::Clear() {
  if (!HasContent()) return;
  TDoc& doc = *FDoc;
  // Every step is named as the deletion and undone together with it.
  bool first = true;
  const auto step = [&](uint8_t type, const TOperationParams& params) {
    const int32_t before = doc.GetLastOperationSerial();
    doc.SetKindOverride(okDeleteText);
    doc.PerformOperation(type, params);
    doc.SetKindOverride(NoKindOverride);
    if (doc.GetLastOperationSerial() == before || doc.UndoIndex() < 0) return;
    if (!first) doc.UndoList().Operation(doc.UndoIndex()).GroupedWithPrevious = true;
    first = false;
  };

  doc.Selection().Clear();
  doc.Caret() = WholeMainStory(doc).Start;
  TDocRange text = WholeMainStory(doc);
  --text.Finish.Offset;
  if (!IsEmptyRange(text)) {
    TFragmentPtr ranges = NewCompoundFragment();
    ranges->SetRange(text.Start.Par, text.Start.Offset, text.Finish.Par, text.Finish.Offset);
    uint16_t flags = DeleteForward;
    step(otDeleteFragments, TOperationParams{ranges.get(), nullptr, nullptr, &flags});
  }

  const int32_t par = doc.StoryFirstPar(Story::Main);
  TDocRange rest = WholeMainStory(doc);
  TParFormat parFormat = UndefParFormat();
  // A list mark left on the paragraph goes with the content it numbered.
  parFormat[ParValue::AutoList] = 0;
  parFormat[ParValue::ListLevel] = 0;
  const std::string rtf = VizariVevaServices().TemplateRtf ? VizariVevaServices().TemplateRtf() : std::string();
  std::unique_ptr<TDoc> model;
  if (!rtf.empty()) {
    model = std::make_unique<TDoc>(true);
    if (!LoadRtfInto(*model, rtf) || model->StoryCount(Story::Main) == 0) model.reset();
  }
  if (model) {
    TPageParams page = model->Section(0).PageParams;
    step(otChangePageSettings, TOperationParams{&page, &rest});
    const int32_t modelPar = model->StoryFirstPar(Story::Main);
    parFormat = model->Par(modelPar).Format();
    parFormat[ParValue::AutoList] = 0;
    parFormat[ParValue::ListLevel] = 0;
    parFormat[ParValue::Table] = 0;
    // The style number means the same only where both sheets give it the same name.
    const int32_t style = parFormat[ParValue::Style];
    const bool sameStyle = style >= 0 && style < model->Styles().Count() && style < doc.Styles().Count() &&
                           SameStyleName(model->Styles().Style(style).Name, doc.Styles().Style(style).Name);
    if (!sameStyle) parFormat[ParValue::Style] = 0;
  }
  if (model || doc.Par(par).Format()[ParValue::AutoList] > 0)
    step(otFormatParagraph, TOperationParams{nullptr, &rest, &parFormat});
  if (model) {
    TCharFormat charFormat = GetCharFormatAt(*model, TDocPos{model->StoryFirstPar(Story::Main), 0, 0, 0});
    if (doc.DefaultLanguage() != 0) charFormat[CharValue::Language] = doc.DefaultLanguage();
    uint8_t noFlags = 0;
    rest = WholeMainStory(doc);
    step(otFormatFont, TOperationParams{nullptr, &rest, &charFormat, &noFlags});
  }

  RemoveAreasAndFieldsAtStart(doc, first);

  doc.Selection().Clear();
  doc.Caret() = TDocPos{par, 0, 0, 0};
  TDocProps& props = doc.Props();
  props.Title.clear();
  props.Subject.clear();
  props.Keywords.clear();
  props.Comments.clear();
  if (OptionsExist() && !Options().General.UsrName.empty())
    props.Author = AnsiToWide(Options().General.UsrName, CodePageSystemAnsi);
}

void TVizariVeva::AddSelection(TDoc& doc) {
  std::unique_ptr<TDoc> scratch = NewBlankDoc();
  const bool cells = IsCellSelection(doc, doc.Selection());
  const int32_t tableKind = cells ? GetTableSelectionKind(doc) : NoTableSelection;
  if (cells && tableKind == TableSelectionKind::WholeColumns) {
    AddWholeColumns(*scratch, doc);
  } else {
    AddRanges(*scratch, doc);
  }
  TDocRange content;
  if (!MainTextWithoutFinalMark(*scratch, content)) return;
  TMemory rtf;
  if (!WriteRtf(*scratch, content, RangeSaveFlags, rtf)) throw std::runtime_error("the copy could not be written as RTF");
  RecordTableSelection(rtf, tableKind);
  PasteRtfAtCaret(*FDoc, rtf);
}

void TVizariVeva::PasteInto(TDoc& target) {
  TDocRange content;
  if (!MainTextWithoutFinalMark(*FDoc, content)) return;
  TMemory rtf;
  if (!WriteRtf(*FDoc, content, 0, rtf)) return;
  TFragmentPtr ranges = NewCompoundFragment();
  ranges->Assign(target.Selection());
  const int32_t count = ranges->Count();
  const TVizariVevaServices& services = VizariVevaServices();
  if (count <= 1) {
    PasteFragment(target, RtfPaste(rtf));
    return;
  }
  if (services.BeginProgress)
    services.BeginProgress(Say("Performing %s ...", {OperationKindName(okPaste)}), count);
  // From the last range to the first, so that what is pasted never moves a range still to come.
  for (int32_t r = count - 1; r >= 0; --r) {
    const TDocRange range = ranges->GetRange(r);
    target.Selection().SetRange(range.Start.Par, range.Start.Offset, range.Finish.Par, range.Finish.Offset);
    target.Caret() = range.Finish;
    UpdateCurrentFormat(target);
    PasteFragment(target, RtfPaste(rtf));
    target.Selection().Clear();
    if (services.StepProgress) services.StepProgress();
  }
  if (services.EndProgress) services.EndProgress();
}

TVizariVeva& TClipboardManager::GetVizariVeva() {
  if (FVizariVeva) return *FVizariVeva;
  FVizariVeva = std::make_unique<TVizariVeva>(nullptr);
  const fs::path file = GetVizariVevaFileName();
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return *FVizariVeva;
  auto doc = std::make_unique<TDoc>(true);
  doc->SetState(LoadState::VizariVeva, true);
  TDocOpeningOptions options;
  options.Source = DocSource::File;
  options.FileName = file;
  options.Format = DetectDocFormat;
  const TVizariVevaServices& services = VizariVevaServices();
  if (services.SetLoading) services.SetLoading(true);
  bool loaded = false;
  try {
    loaded = LoadDocument(*doc, options) && doc->StoryCount(Story::Main) > 0;
  } catch (...) {
    if (services.SetLoading) services.SetLoading(false);
    throw;
  }
  if (services.SetLoading) services.SetLoading(false);
  if (!loaded) return *FVizariVeva;
  doc->CloseFileHandle();
  doc->SetModified(false);
  FVizariVeva->ReplaceDoc(std::move(doc));
  if (services.ClearStatusMessage) services.ClearStatusMessage();
  return *FVizariVeva;
}

void TClipboardManager::FreeVizariVeva() { FVizariVeva.reset(); }

std::unique_ptr<ISelectionContainer> GatherSelection(TDoc& source) {
  auto container = std::make_unique<TVizariVeva>(&source);
  container->AddSelection(source);
  return container;
}

void RegisterVizariVevaBodies() {
  SetSelectionContainerMaker(GatherSelection);
  RegisterOperationBody(
      otPasteFromClipBank,
      [](TDoc& doc, const TOperationParams&, TBodyResult&) {
        TClipboardManager* manager = ClipboardManager();
        if (!manager || !manager->HasVizariVeva() || manager->GetVizariVeva().IsEmpty()) return;
        if (&manager->GetVizariVeva().Doc() == &doc) return;
        manager->GetVizariVeva().PasteInto(doc);
      },
      [] { return ClipboardManager() != nullptr; });
}

void LoadVizariVeva() {
  if (TClipboardManager* manager = ClipboardManager()) manager->GetVizariVeva();
}

bool SaveVizariVeva() {
  TClipboardManager* manager = ClipboardManager();
  if (!manager || !manager->HasVizariVeva()) return true;
  TDoc& doc = manager->GetVizariVeva().Doc();
  if (!doc.Modified()) return true;
  const fs::path file = GetVizariVevaFileName();
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  doc.SetFileName(file);
  TDocSavingOptions options;
  options.Range = WholeMainStory(doc);
  options.Format = int32_t(TDocFormat::Rtf);
  TPushedState automatic(doc.State(), SaveState::AutomaticSave);
  if (doc.Write(options) != 0) return false;
  doc.SetModified(false);
  return true;
}

}  // namespace tessarin
