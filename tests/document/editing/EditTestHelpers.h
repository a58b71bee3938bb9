// EditTestHelpers.h — what the tests of the editing primitives and the selection share: a fake
// editing environment with the AutoCorrect tables the cases need, a readable plain text of a
// paragraph, and an undo check around each edit.
#pragma once
#include <array>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../model/UndoTestHelpers.h"
#include "document/editing/EditPrimitives.h"
#include "document/model/ContentTags.h"
#include "document/model/TDocSelection.h"
#include "document/model/TSection.h"
#include "document/model/TTextSubOperations.h"

namespace tessarin::test {

// SepL holds opening brackets and quotes, SepR closing punctuation, as an English user's
// options do.
class TFakeAutoCorrect final : public IAutoCorrectLang {
public:
  bool SepL(uint8_t c) const override { return c == '(' || c == '[' || c == 147; }
  bool SepR(uint8_t c) const override {
    return c == ')' || c == ']' || c == '.' || c == ',' || c == '!' || c == '?' || c == ':' || c == ';' || c == 148;
  }
  int32_t QuoteStyle() const override { return 0; }
  bool IsOpeningQuoteChar(uint8_t c) const override { return c == 147; }
  bool TwoSentenceSpaces() const override { return TwoSpaces; }
  bool TwoSpaces = false;
};

// Records the formatting services it is asked for; section headers are set directly, since no
// test here undoes them.
class TFakeEditEnvironment final : public IEditEnvironment {
public:
  TFakeEditEnvironment() { SetEditEnvironment(this); }
  ~TFakeEditEnvironment() override { SetEditEnvironment(nullptr); }
  TFakeEditEnvironment(const TFakeEditEnvironment&) = delete;
  TFakeEditEnvironment& operator=(const TFakeEditEnvironment&) = delete;

  bool OvertypeMode() override { return Overtype; }
  const IAutoCorrectLang* AutoCorrectAt(TDoc&, const TDocPos&) override { return &AutoCorrect; }
  uint8_t TimeSeparator() override { return ':'; }
  bool FontCovers(int32_t font, char16_t c) override { return c < 0x2000 || Covering.count({font, c}) > 0; }
  int32_t FallbackFont(TDoc&, char16_t c, const TCharFormat&) override {
    for (const auto& [font, covered] : Covering)
      if (covered == c) return font;
    return UndefValue;
  }
  void ApplyStyle(TDoc&, int32_t par, int32_t style) override {
    Calls.push_back("ApplyStyle " + std::to_string(par) + " " + std::to_string(style));
  }
  void RemoveListFormatting(TDoc&, const TDocRange& r) override {
    Calls.push_back("RemoveListFormatting " + std::to_string(r.Start.Par) + "," + std::to_string(r.Start.Offset) +
                    "-" + std::to_string(r.Finish.Par) + "," + std::to_string(r.Finish.Offset));
  }
  void FormatParagraph(TDoc&, int32_t par, const TParFormat&) override {
    Calls.push_back("FormatParagraph " + std::to_string(par));
  }
  void SetSectionHeaders(TDoc&, TSection& section, const std::array<TField*, 6>& headers) override {
    int32_t count = 0;
    for (TField* field : headers) count += field ? 1 : 0;
    Calls.push_back("SetSectionHeaders " + std::to_string(count));
    section.HeaderFooter = headers;
  }

  bool Overtype = false;
  TFakeAutoCorrect AutoCorrect;
  std::set<std::pair<int32_t, char16_t>> Covering;  // font index, character
  std::vector<std::string> Calls;
};

// The plain stream as text: codes below 32 as "{n}", the paragraph end as "|".
inline std::string PlainText(const TDoc& doc, int32_t par) {
  std::string text;
  const TMemory& plain = doc.Par(par).Plain();
  for (int32_t i = 0; i < plain.Count(); ++i) {
    const uint8_t c = plain.Data()[i];
    if (c == PlainCode::ParEnd) {
      text += "|";
    } else if (c < 32) {
      text += "{" + std::to_string(c) + "}";
    } else {
      text += char(c);
    }
  }
  return text;
}

// The ranges of a fragment as "par,offset-par,offset", separated by spaces.
inline std::string RangesText(const TCompoundFragment& fragment) {
  std::string text;
  for (int32_t r = 0; r < fragment.Count(); ++r) {
    const TDocRange& range = fragment.GetRange(r);
    if (!text.empty()) text += " ";
    text += std::to_string(range.Start.Par) + "," + std::to_string(range.Start.Offset) + "-" +
            std::to_string(range.Finish.Par) + "," + std::to_string(range.Finish.Offset);
  }
  return text;
}

inline std::vector<std::string> StoryText(const TDoc& doc, int32_t story) {
  std::vector<std::string> texts;
  for (int32_t p = doc.StoryFirstPar(story); p <= doc.StoryLastPar(story); ++p) texts.push_back(PlainText(doc, p));
  return texts;
}

inline TMemory Bytes(const std::string& text) {
  TMemory memory;
  for (char c : text) memory.AppendByte(uint8_t(c));
  return memory;
}

inline TMemory Utf16(const std::u16string& text) {
  TMemory memory;
  for (char16_t c : text) {
    memory.AppendByte(uint8_t(c & 0xFF));
    memory.AppendByte(uint8_t(c >> 8));
  }
  return memory;
}

class TEditFixture : public TUndoFixture {
protected:
  // Records the edit as one operation and checks that undo gives back the streams exactly and
  // that redo gives the edited ones again.
  template <class Edit>
  void EditAndCheckUndo(TDoc& doc, Edit edit, const std::string& name) {
    const std::vector<std::string> before = Snapshot(Builder.Pars(), doc);
    Record(doc, edit);
    const std::vector<std::string> after = Snapshot(Builder.Pars(), doc);
    if (before == after) return;
    ASSERT_TRUE(doc.CanUndo()) << name;
    doc.Undo(false);
    EXPECT_EQ(Snapshot(Builder.Pars(), doc), before) << name << ": undo";
    doc.Redo();
    EXPECT_EQ(Snapshot(Builder.Pars(), doc), after) << name << ": redo";
  }

  std::unique_ptr<TDoc> Doc(const TStoryTexts& stories) {
    auto doc = BuildRecordingDoc(Builder, stories);
    doc->Caret() = TDocPos{};
    UpdateCurrentFormat(*doc);
    return doc;
  }
  std::unique_ptr<TDoc> Doc(const std::string& main) { return Doc(TStoryTexts{main, {}, {}, {}}); }

  TFakeEditingServices Services;
  TFakeEditEnvironment Environment;
};

}  // namespace tessarin::test
