// VizariVevaTestSupport.h — a program's worth of editing for the bank's tests: readers, writers,
// the typing, formatting, paste and table bodies, the paste-from-bank operation and a clipboard
// manager of its own.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../document/editing/EditTestHelpers.h"
#include "../../document/io/rtf/RtfTestSupport.h"
#include "document/editing/DirectFormatting.h"
#include "document/editing/Paste.h"
#include "document/editing/TableEditing.h"
#include "document/editing/TableQueries.h"
#include "document/io/DocReaders.h"
#include "document/io/DocWriters.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "support/FakeClipboard.h"
#include "support/TableBuilder.h"
#include "tools/clipboard/ClipboardManager.h"
#include "tools/clipboard/VizariVeva.h"

namespace tessarin::test {

// Main-story texts of a document, "+" in front of table paragraphs.
inline std::vector<std::string> Texts(const TDoc& doc) {
  // The result is indexed from the start of the main story, not from the start of the document.
  std::vector<std::string> texts = StoryText(doc, Story::Main);
  // The story's first paragraph number is added because IsTablePar wants a document paragraph
  // number.
  for (size_t i = 0; i < texts.size(); ++i)
    if (IsTablePar(doc, doc.StoryFirstPar(Story::Main) + int32_t(i))) texts[i] = "+" + texts[i];
  return texts;
}

// Tests derive from this to edit documents with the real operation bodies against a fake
// clipboard. The bodies and services are registered globally, so the destructor has to take back
// what would otherwise leak into the next test.
class TVizariVevaTest : public TUndoFixture {
protected:
  // The members are built before this body runs, so Fonts, Boxes, Clipboard and Manager exist when
  // their addresses are handed out.
  TVizariVevaTest() {
    BeginRtfLoading(Fonts, &Boxes, true);
    RegisterDocReaders();
    RegisterDocWriters();
    RegisterTypingBodies();
    RegisterDirectFormattingBodies();
    RegisterPasteBodies(&Clipboard);
    RegisterTableEditingBodies();
    RegisterVizariVevaBodies();
    SetClipboardManager(&Manager);
  }
  // This body runs before the members are destroyed, so the global clipboard manager pointer is
  // cleared while Manager still exists.
  ~TVizariVevaTest() override {
    SetClipboardManager(nullptr);
    VizariVevaServices() = {};
    for (uint8_t type : {otPasteFragment, otMoveOrCopyFragment, otPasteFromClipBank})
      RegisterOperationBody(type, nullptr);
    SetPasteHost(nullptr);
    SetPasteBody(nullptr);
    SetTableEditSteps(nullptr);
    SetDocReader(TDocFormat::Text, nullptr);
    SetDocReader(TDocFormat::Write, nullptr);
    EndRtfLoading();
  }

  std::unique_ptr<TDoc> Doc(const std::string& text) {
    auto doc = Tables.Build(text);
    doc->SetState(EditState::Hidden, false);
    doc->Caret() = TDocPos{};
    return doc;
  }

  // Replaces the whole selection, keeping the given order, and puts the caret at the end of the
  // last range. ranges must not be empty, because back() is called on it.
  static void Select(TDoc& doc, const std::vector<TDocRange>& ranges) {
    doc.Selection().SetCount(0);
    for (const TDocRange& range : ranges) doc.Selection().Insert(doc.Selection().Count(), range);
    doc.Caret() = ranges.back().Finish;
  }
  static TDocRange Range(int32_t par, int32_t from, int32_t to) { return TDocRange{{par, from, 0, 0}, {par, to, 0, 0}}; }
  // The start pair comes before the finish pair: Range(0, 3, 2, 1) runs from 3 in paragraph 0 to 1
  // in paragraph 2.
  static TDocRange Range(int32_t startPar, int32_t from, int32_t finishPar, int32_t to) {
    return TDocRange{{startPar, from, 0, 0}, {finishPar, to, 0, 0}};
  }

  TFixtureFontSystem Fonts;
  TQuietBoxes Boxes;
  TFakeClipboard Clipboard;
  TTableBuilder Tables;
  TFakeEditingServices Services;
  TFakeEditEnvironment Environment;
  TClipboardManager Manager{nullptr};
};

}  // namespace tessarin::test
