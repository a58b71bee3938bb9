// A column block pasted into laid-out paragraphs, on the fake measurer: a character is 8 pixels
// wide and the text column holds twelve.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../layout/PaginationFixture.h"
#include "../model/UndoTestHelpers.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Paste.h"
#include "document/io/DocReaders.h"
#include "document/io/TDocLoader.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "platform/IClipboard.h"

namespace tessarin::test {
namespace {

// Offers a column block next to plain text but returns bytes for the plain text alone. The block
// format thus works as a mark that changes how the text is pasted.
class TBlockClipboard final : public IClipboard {
public:
  std::vector<std::string> Formats() override { return {ClipboardMime::PlainText, ClipboardMime::ColumnBlock}; }
  bool HasFormat(const std::string& mime) override {
    return mime == ClipboardMime::PlainText || mime == ClipboardMime::ColumnBlock;
  }
  std::vector<uint8_t> Data(const std::string& mime) override {
    if (mime != ClipboardMime::PlainText) return {};
    return {Text.begin(), Text.end()};
  }
  void SetData(const std::vector<TClipboardItem>&) override {}
  std::string Text;
};

// Installs itself while it exists. As a member of the fixture it covers the test body, with
// overtyping off and no autocorrection language.
class TBlockEditEnvironment final : public IEditEnvironment {
public:
  TBlockEditEnvironment() { SetEditEnvironment(this); }
  ~TBlockEditEnvironment() override { SetEditEnvironment(nullptr); }
  bool OvertypeMode() override { return false; }
  const IAutoCorrectLang* AutoCorrectAt(TDoc&, const TDocPos&) override { return nullptr; }
  uint8_t TimeSeparator() override { return ':'; }
  void RemoveListFormatting(TDoc&, const TDocRange&) override {}
};

// Gives the main story paragraph by paragraph. Only the paragraph end is translated; another
// control code would appear as its raw character.
std::vector<std::string> PlainTexts(const TDoc& doc) {
  std::vector<std::string> texts;
  for (int32_t p = doc.StoryFirstPar(0); p <= doc.StoryLastPar(0); ++p) {
    std::string text;
    const TMemory& plain = doc.Par(p).Plain();
    for (int32_t i = 0; i < plain.Count(); ++i)
      text += plain.Data()[i] == PlainCode::ParEnd ? std::string("|") : std::string(1, char(plain.Data()[i]));
    texts.push_back(text);
  }
  return texts;
}

// The options record an operation needs, made and freed by the options fixture's own steps.
class TOptionsScope final : public TOptionsFixture {
public:
  // TestBody is pure virtual in GoogleTest, so it needs a body before an object of this class can
  // be a member.
  void TestBody() override {}
  void Begin() { SetUp(); }
  void End() { TearDown(); }
};

class TPasteColumnBlockTest : public TPaginationTest {
protected:
  void SetUp() override {
    TPaginationTest::SetUp();
    Options.Begin();
    RegisterDocReaders();
    RegisterPasteBodies(&Clipboard);
  }
  // Takes down in the opposite order to SetUp. The paste bodies were given the address of
  // Clipboard, so they are unregistered while that member still exists.
  void TearDown() override {
    RegisterOperationBody(otPasteFragment, nullptr);
    RegisterOperationBody(otMoveOrCopyFragment, nullptr);
    SetPasteHost(nullptr);
    SetPasteBody(nullptr);
    for (const TDocFormat format : {TDocFormat::Rtf, TDocFormat::Text, TDocFormat::Write}) SetDocReader(format, nullptr);
    Options.End();
    TPaginationTest::TearDown();
  }

  TOptionsScope Options;

  TBlockClipboard Clipboard;
  TFakeLayoutUpdate Layout;
  TFakeEditingServices Services;
  TBlockEditEnvironment Environment;
};

TEST_F(TPasteColumnBlockTest, LinesGoUnderTheCaretAndMissingLinesBecomeParagraphs) {
  // The third paragraph wraps after its space into "abcdefgh " and "ijklmnop", which gives four
  // laid-out lines for five pasted ones. "1", "3" and "4" go in at column 4 of their lines, "2" at
  // the end of the shorter "ab", and "5" finds no line and becomes a paragraph.
  TDoc& doc = Build("abcdef\nab\nabcdefgh ijklmnop\n");
  SetPages(doc, 20);
  doc.SetState(EditState::Hidden, false);
  doc.Caret() = TDocPos{0, 4, 0, 0};
  Clipboard.Text = "1\n2\n3\n4\n5";
  TPasteData data;
  data.Command = PasteMode::Paste;
  const int32_t undo = doc.UndoIndex();
  doc.PerformOperation(otPasteFragment, TOperationParams{&data});
  // The five insertions and the new paragraph count as one undo step.
  ASSERT_EQ(doc.UndoIndex(), undo + 1);
  EXPECT_EQ(PlainTexts(doc), (std::vector<std::string>{"abcd1ef|", "ab2|", "abcd3efgh ijkl4mnop|", "5|"}));
  doc.Undo(false);
  EXPECT_EQ(PlainTexts(doc), (std::vector<std::string>{"abcdef|", "ab|", "abcdefgh ijklmnop|"}));
}

}  // namespace
}  // namespace tessarin::test
