// TextQueryFixture.h — the options record, the model's font hooks and fakes of the character
// types, the Internet-address test and the AutoCorrect capitalisation exceptions, installed for
// one test of the word, sentence and text queries.
#pragma once
#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "document/layout/CharClasses.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/DocPos.h"
#include "document/model/ModelFakes.h"
#include "document/model/TDoc.h"
#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {

// ASCII, the Latin-1 letters, Greek and Cyrillic are letters; upper case maps those of ASCII,
// Latin-1 and Cyrillic.
class TFakeWideCharTypes final : public IWideCharTypes {
public:
  bool IsAlphaNumeric(char16_t ch) const override {
    if (ch < 128) return (ch >= u'0' && ch <= u'9') || ((ch | 0x20) >= u'a' && (ch | 0x20) <= u'z');
    if (ch >= 0xC0 && ch <= 0xFF) return ch != 0xD7 && ch != 0xF7;
    return (ch >= 0x0386 && ch <= 0x03FF) || (ch >= 0x0400 && ch <= 0x04FF) || ch == 0x0152 || ch == 0x0153 ||
           ch == 0x0160 || ch == 0x0161;
  }
  std::u16string UpperCase(std::u16string_view text) const override {
    std::u16string upper(text);
    for (char16_t& ch : upper) {
      if ((ch >= u'a' && ch <= u'z') || (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7) || (ch >= 0x0430 && ch <= 0x044F))
        ch = char16_t(ch - 0x20);
    }
    return upper;
  }
};

// An address has a dot followed by a letter and begins with "www.", holds "://" or "@", or
// ends in ".com" or ".org".
class TFakeInternetAddresses final : public IInternetAddresses {
public:
  bool IsInternetAddress(std::string_view text) const override {
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos || dot + 1 >= text.size() || !std::isalpha(uint8_t(text[dot + 1])))
      return false;
    return text.starts_with("www.") || text.find("://") != std::string_view::npos ||
           text.find('@') != std::string_view::npos || text.ends_with(".com") || text.ends_with(".org");
  }
};

// Exceptions by primary language.
class TFakeCapitalExceptions final : public ICapitalExceptions {
public:
  std::set<std::pair<int32_t, std::string>> Entries{{9, "Mr."}, {9, "etc."}, {10, "Sr."}};
  bool IsCapitalException(int32_t langId, std::string_view text) const override {
    return Entries.count({langId & 0x3FF, std::string(text)}) != 0;
  }
};

class TTextQueryTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    SetWideCharTypes(&CharTypes);
    SetInternetAddresses(&Addresses);
    SetCapitalExceptions(&Exceptions);
  }
  void TearDown() override {
    SetWideCharTypes(nullptr);
    SetInternetAddresses(nullptr);
    SetCapitalExceptions(nullptr);
    SetUpCharClasses(1033);
    FDoc.reset();
    TOptionsFixture::TearDown();
  }

  // The document of a test, made by a builder of its own; the caret stands at its start.
  TDoc& Build(const TStoryTexts& stories) {
    FDoc.reset();
    FBuilder = std::make_unique<TDocBuilder>();
    FDoc = FBuilder->Build(stories);
    return *FDoc;
  }
  TDocBuilder& Builder() { return *FBuilder; }
  TDoc& Build(std::string_view main) { return Build(TStoryTexts{std::string(main), {}, {}, {}}); }
  void SetUrlsAsWords(bool on) {
    uint32_t& flags = Options().Edit.Flags;
    flags = on ? flags | 0x100u : flags & ~0x100u;
  }

  static TDocPos Pos(int32_t par, int32_t offset) {
    TDocPos pos;
    MakeDocPos(par, offset, pos);
    return pos;
  }
  static std::string Describe(const TDocPos& pos) {
    return std::to_string(pos.Par) + ":" + std::to_string(pos.Offset);
  }
  static std::string Describe(const TSpellRange& word) {
    return Describe(word.Pos) + "+" + std::to_string(word.Length);
  }
  static std::string Describe(const TDocRange& range) {
    return Describe(range.Start) + "-" + Describe(range.Finish);
  }

  TModelHooksGuard Hooks;
  TFakeWideCharTypes CharTypes;
  TFakeInternetAddresses Addresses;
  TFakeCapitalExceptions Exceptions;

private:
  std::unique_ptr<TDocBuilder> FBuilder;
  std::unique_ptr<TDoc> FDoc;
};

}  // namespace tessarin::test
