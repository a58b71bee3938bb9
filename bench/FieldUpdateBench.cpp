// Updating every field of a generated 400-page document on the system's fonts: page numbers in
// every paragraph, page references to a bookmark and page counts, through the dispatcher with
// the pagination the update asks for; and building a table of contents and an index over such
// a document, whose every tenth paragraph is a heading and every paragraph holds an index entry.
#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "BenchText.h"
#include "LayoutState.h"
#include "QuietServices.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/FieldUpdate.h"
#include "document/editing/Fields.h"
#include "document/editing/TableOfContents.h"
#include "document/layout/LayoutUpdate.h"
#include "document/layout/LineBreaking.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/Pagination.h"
#include "document/layout/TBox.h"
#include "document/model/ContentTags.h"
#include "document/model/DocServices.h"
#include "document/model/ModelHooks.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TOperationType.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/TFontManager.h"
#include "foundation/TKerningManager.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"
#include "platform/IFontSystem.h"
#include "platform/ILocale.h"
#include "platform/ITextMeasurer.h"

namespace tessarin {

namespace {

using bench::Next;

constexpr int32_t FieldParagraphsPerPage = 6;

TField& NewBenchField(TDoc& doc, uint8_t fieldClass, uint8_t type, std::u16string instruction) {
  TField& field = doc.AddField(std::make_unique<TField>());
  field.Class = fieldClass;
  field.Type = type;
  field.Instruction = std::move(instruction);
  return field;
}

void AppendField(TMemory& content, const TField& field, std::string_view result) {
  AppendTag(content, TagKinds::FieldStart, field.TagRef());
  content.AppendString(result);
  AppendTag(content, TagKinds::FieldEnd, field.TagRef());
}

// About 600 characters of words, then "page ?" as a PAGE field, every tenth paragraph a page
// reference and a page count; the first paragraph holds the bookmark the references name.
void FillFieldParagraph(TDoc& doc, TPar& par, int32_t index, uint32_t& seed) {
  char word[16];
  if (index == 0) AppendField(par.Content(), NewBenchField(doc, FieldClass::Bookmark, 0, u"Target"), "Target");
  while (par.Content().Count() < 600) {
    const int32_t length = 1 + int32_t(Next(seed) % 12);
    for (int32_t k = 0; k < length; ++k) word[k] = char('a' + Next(seed) % 26);
    par.Content().AppendString(std::string_view(word, size_t(length)));
    par.Content().AppendString(" ");
  }
  par.Content().AppendString("page ");
  AppendField(par.Content(), NewBenchField(doc, FieldClass::Field, 33, u"PAGE"), "?");
  if (index % 10 == 0) {
    par.Content().AppendString(" see ");
    AppendField(par.Content(), NewBenchField(doc, FieldClass::Field, 37, u"PAGEREF Target \\p"), "?");
    par.Content().AppendString(" of ");
    AppendField(par.Content(), NewBenchField(doc, FieldClass::Field, 26, u"NUMPAGES"), "?");
  }
  AppendTag(par.Content(), TagKinds::SpecialChar, PlainCode::ParEnd);
  par.Plain() = PlainOfContent(par.Content().Data(), par.Content().Count());
}

// Every tenth paragraph a Heading 1 (the default sheet's style 1), and an index entry of one of
// 200 words at the start of each.
void AddHeadingAndEntry(TDoc& doc, TPar& par, int32_t index, uint32_t& seed) {
  if (index % 10 == 5) par.Format()[ParValue::Style] = 1;
  TMemory entry;
  std::string word = "entry";
  word += char('a' + Next(seed) % 20);
  word += char('a' + Next(seed) % 10);
  std::u16string code = u"XE \"";
  for (char c : word) code += char16_t(c);
  code += u"\"";
  AppendField(entry, NewBenchField(doc, FieldClass::Field, 4, code), "");
  par.Content().Insert(entry.Data(), 0, entry.Count());
  par.Plain() = PlainOfContent(par.Content().Data(), par.Content().Count());
}

struct TFieldUpdateSetup {
  TFieldUpdateSetup() : Layout(&View) {
    bench::MakeLayoutManagers(State);
    State.Make(StyleManagerExists(), [] { CreateStyleManager(FontManager().ArialIndex()); }, FreeStyleManager);
    bench::InstallLineLayout(State, Locale);
  }

  std::unique_ptr<TDoc> Document(int32_t pages, bool headingsAndEntries = false) {
    bench::TQuietWindows windows;
    DocServices().Windows = &windows;
    auto doc = std::make_unique<TDoc>(false);
    DocServices().Windows = nullptr;
    uint32_t seed = 20261215;
    std::vector<TParPtr> pars;
    for (int32_t p = 0; p < pages * FieldParagraphsPerPage; ++p) {
      TParPtr par = NewPar(doc.get());
      par->Format() = DefParFormat();
      par->Format()[ParValue::SpaceAfter] = 120;
      FillFieldParagraph(*doc, *par, p, seed);
      if (headingsAndEntries) AddHeadingAndEntry(*doc, *par, p, seed);
      pars.push_back(std::move(par));
    }
    doc->RemovePars(0, doc->ParCount());
    doc->InsertPars(Story::Main, 0, std::move(pars));
    doc->UpdateSections();
    doc->FieldIndex().MarkDirty();
    if (headingsAndEntries) {
      doc->Styles().Assign(StyleManager().DefaultStyles());
      StyleManager().IdentifyBuiltInStyles(doc->Styles());
    }
    return doc;
  }

  bench::TBenchState State;
  TFakeLocale Locale{'.'};
  bench::TQuietLayoutUpdate View;
  TLayoutUpdate Layout;
};

}  // namespace

// Range 1: every result changes (the placeholders are put back outside the timing); range 0:
// nothing changes and only the results are computed and compared.
static void BM_UpdateEveryField(benchmark::State& state) {
  TFieldUpdateSetup s;
  ILayoutUpdate* previous = InstallLayoutUpdate(s.Layout);
  RegisterFieldUpdateBody();
  auto doc = s.Document(bench::Sized(400));
  Paginate(*doc, 0, std::numeric_limits<int32_t>::max());
  TDocRange range;
  const int32_t last = doc->StoryLastPar(Story::Main);
  MakeDocRange(0, 0, last, doc->Par(last).Length() - 1, range);
  TFieldTypeSet types = DefaultUpdateTypes();
  const bool changing = state.range(0) == 1;
  if (!changing) doc->PerformOperation(otUpdateFields, {nullptr, &range, &types});
  for (auto _ : state) {
    if (changing && doc->CanUndo()) {
      state.PauseTiming();
      doc->Undo(true);
      Paginate(*doc, 0, std::numeric_limits<int32_t>::max());
      state.ResumeTiming();
    }
    doc->PerformOperation(otUpdateFields, {nullptr, &range, &types});
  }
  state.counters["pages"] = double(doc->PageCount());
  state.counters["fields"] = double(doc->FieldIndex().FieldList().size());
  RegisterOperationBody(otUpdateFields, nullptr);
  SetLayoutUpdate(previous);
}
BENCHMARK(BM_UpdateEveryField)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// Range 0: a table of contents of the 240 headings, with its page numbers; range 1: the index
// of the 2,400 entries. Each run is undone outside the timing.
static void BM_BuildTableOfContentsAndIndex(benchmark::State& state) {
  TFieldUpdateSetup s;
  ILayoutUpdate* previous = InstallLayoutUpdate(s.Layout);
  RegisterTypingBodies();
  RegisterFieldAndSectionBodies();
  auto doc = s.Document(bench::Sized(400), true);
  Paginate(*doc, 0, std::numeric_limits<int32_t>::max());
  const bool index = state.range(0) == 1;
  TTocRequest request;
  std::u16string instruction = u"INDEX \\h \\e \"\t\"";
  int32_t paragraphs = 0;
  for (auto _ : state) {
    doc->Caret() = TDocPos{0, 0, 0, 0};
    doc->Selection().Clear();
    const int32_t before = doc->ParCount();
    if (index) {
      doc->PerformOperation(otBuildIndex, {&instruction});
    } else {
      doc->PerformOperation(otBuildTableOfContents, {&request});
    }
    state.PauseTiming();
    paragraphs = doc->ParCount() - before;
    while (doc->CanUndo()) doc->Undo(true);
    Paginate(*doc, 0, std::numeric_limits<int32_t>::max());
    state.ResumeTiming();
  }
  state.counters["paragraphs"] = double(paragraphs);
  for (int32_t op = 0; op < OperationTypeCount; ++op) RegisterOperationBody(uint8_t(op), nullptr);
  SetLayoutUpdate(previous);
}
BENCHMARK(BM_BuildTableOfContentsAndIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace tessarin
