// UndoTestHelpers.h — what the tests of sub-operations, operations, the undo list and the
// dispatcher share: a canonical picture of a document to compare before and after, recording
// operations by hand, and the fixture with options and the fake layout.
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "document/model/IEditingServices.h"
#include "document/model/TDoc.h"
#include "document/model/TOperation.h"
#include "document/model/TSubOperation.h"
#include "document/model/TTextSubOperations.h"
#include "support/DocBuilder.h"
#include "support/FakeLayoutUpdate.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {

// The content in canonical form: normalised, and the format tags in front of each character in
// the order of their kinds, since normalisation keeps the order in which they were written.
inline std::string CanonicalContent(const TParBuilder& builder, TPar& par) {
  NormalizeParContent(par);
  const TMemory& content = par.Content();
  std::vector<std::pair<uint8_t, TMemory>> run;
  TMemory sorted;
  const auto flush = [&] {
    std::stable_sort(run.begin(), run.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [kind, tag] : run) sorted.AppendMemory(tag);
    run.clear();
  };
  const uint8_t* d = content.Data();
  for (int32_t i = 0; i < content.Count();) {
    if (d[i] == 0 && i + TagSize <= content.Count() && IsFormatKind(d[i + 1])) {
      TMemory tag;
      tag.AppendBuffer(d + i, TagSize);
      run.emplace_back(d[i + 1], std::move(tag));
      i += TagSize;
      continue;
    }
    flush();
    const int32_t length = d[i] == 0 ? TagSize : 1;
    sorted.AppendBuffer(d + i, std::min(length, content.Count() - i));
    i += length;
  }
  flush();
  return builder.Describe(sorted);
}

// Every paragraph's content, canonical, in order.
inline std::vector<std::string> Texts(TDocBuilder& builder, TDoc& doc) {
  std::vector<std::string> texts;
  for (int32_t p = 0; p < doc.ParCount(); ++p) texts.push_back(CanonicalContent(builder.Pars(), doc.Par(p)));
  return texts;
}

inline std::string FormatText(const TParFormat& format) {
  std::string text;
  for (int32_t v : format.Values) text += std::to_string(v) + ",";
  return text;
}

// One line per paragraph: story, paragraph format and canonical content; then the story counts,
// sections and fields. A paragraph whose plain stream does not match its content says so.
inline std::vector<std::string> Snapshot(const TParBuilder& builder, TDoc& doc) {
  std::vector<std::string> lines;
  for (int32_t p = 0; p < doc.ParCount(); ++p) {
    TPar& par = doc.Par(p);
    std::string line =
        std::to_string(doc.StoryOfPar(p)) + " | " + FormatText(par.Format()) + " | " + CanonicalContent(builder, par);
    if (!(par.Plain() == PlainOf(par.Content()))) line += " | PLAIN MISMATCH " + HexBytes(par.Plain());
    lines.push_back(line);
  }
  std::string counts = "stories";
  for (int32_t s = 0; s < Story::Count; ++s) counts += " " + std::to_string(doc.StoryCount(s));
  lines.push_back(counts);
  std::string sections = "sections";
  for (int32_t s = 0; s < doc.SectionCount(); ++s) sections += " " + std::to_string(doc.Section(s).TagRef());
  lines.push_back(sections);
  std::vector<int32_t> fields;
  for (int32_t f = 0; f < doc.FieldCount(); ++f) fields.push_back(doc.Field(f).TagRef());
  std::sort(fields.begin(), fields.end());
  std::string fieldText = "fields";
  for (int32_t ref : fields) fieldText += " " + std::to_string(ref);
  lines.push_back(fieldText);
  return lines;
}

// An insertion of fragment content, or a removal of a range, not yet executed.
inline std::unique_ptr<TInsDelOperation> Insertion(TDoc& doc, int32_t par, int32_t offset, TMemory content,
                                                   int32_t breaks) {
  auto op = std::make_unique<TInsDelOperation>(doc, 0);
  op->Content = std::move(content);
  op->StartPar = par;
  op->StartOffset = offset;
  op->ParBreaks = breaks;
  op->Story = uint8_t(doc.StoryOfPar(std::min(par, doc.ParCount() - 1)));
  return op;
}

inline std::unique_ptr<TInsDelOperation> Removal(TDoc& doc, int32_t startPar, int32_t startOffset, int32_t endPar,
                                                 int32_t endOffset) {
  auto op = std::make_unique<TInsDelOperation>(doc, 1);
  op->StartPar = startPar;
  op->StartOffset = startOffset;
  op->EndPar = endPar;
  op->EndOffset = endOffset;
  op->ParBreaks = endPar - startPar;
  op->Story = uint8_t(doc.StoryOfPar(startPar));
  return op;
}

// A document built from notation that records operations like a visible one. A hidden
// document records nothing; a test needs no window for what it checks here.
inline std::unique_ptr<TDoc> BuildRecordingDoc(TDocBuilder& builder, const TStoryTexts& stories) {
  auto doc = builder.Build(stories);
  doc->SetState(EditState::Hidden, false);
  return doc;
}

// Runs the edit as one committed operation, as the dispatcher would without its update.
template <class Edit>
TOperation* Record(TDoc& doc, Edit edit, uint8_t kind = 0) {
  auto operation = std::make_unique<TOperation>(doc, kind);
  TOperation* raw = operation.get();
  doc.BeginOperation(raw);
  edit();
  doc.EndOperation();
  const int32_t serial = raw->Serial();
  doc.CommitOperation(std::move(operation));
  return doc.GetLastOperationSerial() == serial ? &doc.UndoList().Operation(doc.UndoIndex()) : nullptr;
}

// Records what the undo machinery tells the editing services and answers from its fields;
// installs itself for its lifetime.
class TFakeEditingServices final : public IEditingServices {
public:
  TFakeEditingServices() { SetEditingServices(this); }
  ~TFakeEditingServices() override { SetEditingServices(nullptr); }

  std::vector<std::string> Calls;
  bool Answer = true;
  std::u16string RangeText;

  void ResetSpellcheckState(TDoc&) override { ++SpellResets; }
  void AfterCaretUpdate(TDoc&, bool, bool) override {}
  void ForgetFastNavigationReturn(TDoc&) override { ++NavReturnForgets; }
  int32_t NavReturnForgets = 0;
  void ClearStatusMessage() override { Calls.push_back("ClearStatusMessage"); }
  void RefreshUI() override {}
  void MarkStatusPanels() override {}
  void ActivateAtIdle(TDoc*) override {}
  bool BeginProgress(int32_t, const std::string& text) override {
    Calls.push_back("BeginProgress " + text);
    return true;
  }
  void StepProgress() override { ++ProgressSteps; }
  void EndProgress() override { ++ProgressEnds; }
  int32_t ProgressSteps = 0;
  int32_t ProgressEnds = 0;
  bool LinkHistoryRefersTo(TDoc&, const TField&) override { return false; }
  bool InDefaultUpdateSet(uint8_t) override { return true; }
  std::u16string GetRangeTextW(TDoc&, const TDocRange&) override { return RangeText; }
  void UpdateFields(TDoc& doc, const TDocRange& range) override {
    Calls.push_back("UpdateFields " + std::to_string(range.Start.Par) +
                    (doc.HasState(EditState::UseSavedResults) ? " saved" : "") +
                    (doc.CurrentOperation() ? "" : " unrecorded"));
  }
  void UpdateMainStoryFields(TDoc&) override { Calls.push_back("UpdateMainStoryFields"); }
  void AutoUpdateFields(TDoc&) override { Calls.push_back("AutoUpdateFields"); }
  void ShowInformation(const std::string& text) override { Calls.push_back("ShowInformation " + text); }
  bool ConfirmOptional(int32_t message, const std::string&) override {
    Calls.push_back("ConfirmOptional " + std::to_string(message));
    return Answer;
  }

  int32_t SpellResets = 0;
};

// Options for the grouping switch and the fake layout for the update after undo and redo.
class TUndoFixture : public TOptionsFixture {
protected:
  TFakeLayoutUpdate Layout;
  TDocBuilder Builder;
};

}  // namespace tessarin::test
