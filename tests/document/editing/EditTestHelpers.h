// EditTestHelpers.h — what the tests of the editing primitives and the selection share: a fake
// editing environment with the AutoCorrect tables the cases need, a readable plain text of a
// paragraph, and an undo check around each edit.
#pragma once
#include <algorithm>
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
#include "foundation/TFontManager.h"
#include "platform/IFontSystem.h"
#include "platform/OpenTypeTables.h"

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

// Records the list services it is asked for.
class TFakeEditEnvironment final : public IEditEnvironment {
public:
  TFakeEditEnvironment() { SetEditEnvironment(this); }
  ~TFakeEditEnvironment() override { SetEditEnvironment(nullptr); }
  TFakeEditEnvironment(const TFakeEditEnvironment&) = delete;
  TFakeEditEnvironment& operator=(const TFakeEditEnvironment&) = delete;

  bool OvertypeMode() override { return Overtype; }
  const IAutoCorrectLang* AutoCorrectAt(TDoc&, const TDocPos&) override { return &AutoCorrect; }
  uint8_t TimeSeparator() override { return ':'; }
  void RemoveListFormatting(TDoc&, const TDocRange& r) override {
    Calls.push_back("RemoveListFormatting " + std::to_string(r.Start.Par) + "," + std::to_string(r.Start.Offset) +
                    "-" + std::to_string(r.Finish.Par) + "," + std::to_string(r.Finish.Offset));
  }

  bool Overtype = false;
  TFakeAutoCorrect AutoCorrect;
  std::vector<std::string> Calls;
};

// A font manager over fake faces, each with a character map that covers printable ASCII, the
// Latin-1 letters and the extra characters given; freed again at the end of the test.
class TFallbackFonts {
public:
  explicit TFallbackFonts(const std::vector<std::pair<std::string, std::u16string>>& faces) {
    for (const auto& [name, extra] : faces) {
      System.Faces.push_back({name, CharsetAnsi, PitchVector | PitchTrueType | PitchVariable});
      std::vector<std::pair<uint16_t, uint16_t>> segments = {{0x20, 0x7E}, {0xA0, 0xFF}};
      for (char16_t c : extra) segments.emplace_back(uint16_t(c), uint16_t(c));
      std::sort(segments.begin(), segments.end());
      segments.emplace_back(0xFFFF, 0xFFFF);
      System.SetTable(name, FontTag("cmap"), Cmap(segments));
    }
    CreateFontManager(System);
  }
  TFallbackFonts(const TFallbackFonts&) = delete;
  TFallbackFonts& operator=(const TFallbackFonts&) = delete;
  ~TFallbackFonts() { FreeFontManager(); }

  int32_t Index(const std::string& face) { return FontManager().GetFontIndex(face, CharsetDefault, false); }

  TFakeFontSystem System;

private:
  static void U16(std::string& out, uint32_t v) {
    out += char(v >> 8 & 0xFF);
    out += char(v & 0xFF);
  }
  // One Unicode subtable of format 4; segments as start, end, with the closing 0xFFFF segment.
  static std::string Cmap(const std::vector<std::pair<uint16_t, uint16_t>>& segments) {
    std::string sub;
    for (uint32_t v : {4u, 0u, 0u, uint32_t(segments.size() * 2), 0u, 0u, 0u}) U16(sub, v);
    for (const auto& s : segments) U16(sub, s.second);
    U16(sub, 0);
    for (const auto& s : segments) U16(sub, s.first);
    std::string cmap;
    for (uint32_t v : {0u, 1u, 3u, 1u}) U16(cmap, v);
    U16(cmap, 0);
    U16(cmap, 12);
    return cmap + sub;
  }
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
