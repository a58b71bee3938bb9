// ModelFakes.h — stand-ins for the font manager, line layout and document services that
// the paragraph model asks through its hooks, installed for the length of one test.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/model/ModelHooks.h"
#include "document/model/TField.h"
#include "document/model/TPar.h"
#include "document/model/TagObjects.h"

namespace tessarin::test {

// Fonts of one family share a family number; unlisted fonts are families of their own.
class TFakeFontFamilies final : public IFontFamilies {
public:
  std::map<int32_t, int32_t> FamilyOf;
  std::set<int32_t> SymbolFonts;
  std::map<int32_t, int32_t> CodePages;
  int32_t ConversionCalls = 0;

  bool SameFamily(int32_t a, int32_t b) override { return Family(a) == Family(b); }
  bool IsSymbolFont(int32_t font) override { return SymbolFonts.count(font) != 0; }
  int32_t CodePage(int32_t font) override {
    const auto it = CodePages.find(font);
    return it == CodePages.end() ? 1252 : it->second;
  }
  // Marks every unit with 0x0400 so tests see which text went through here.
  void ToUnicode(int32_t, const uint8_t* text, int32_t length, char16_t* out) override {
    ++ConversionCalls;
    for (int32_t i = 0; i < length; ++i) out[i] = char16_t(0x0400 | text[i]);
  }

private:
  int32_t Family(int32_t font) const {
    const auto it = FamilyOf.find(font);
    return it == FamilyOf.end() ? -1000000 - font : it->second;
  }
};

// Lines are records of this fake handed to the model as opaque line pointers.
class TFakeLineLayout final : public ILineLayout {
public:
  struct TFakeLine {
    int32_t Start = 0;
    int32_t Count = 0;
    bool InBox = false;
  };

  TLine* MakeLine(int32_t start, int32_t count, bool inBox = false) {
    FLines.push_back(std::make_unique<TFakeLine>(TFakeLine{start, count, inBox}));
    return reinterpret_cast<TLine*>(FLines.back().get());
  }
  void SetLines(TPar& par, const std::vector<std::pair<int32_t, int32_t>>& spans) {
    for (const auto& [start, count] : spans) par.Lines().push_back(MakeLine(start, count));
  }

  int32_t Freed = 0;
  int32_t Breaks = 0;
  bool BrokenWhileNormalized = false;

  void FreeLine(TLine*) override { ++Freed; }
  // One line over the whole paragraph.
  void BreakIntoLines(TPar& par, int32_t) override {
    ++Breaks;
    BrokenWhileNormalized = par.HasFlag(ParFlag::Normalized);
    par.Lines().push_back(MakeLine(0, par.Length(), true));
  }
  int32_t LinePlainOffset(const TLine& line) override { return Fake(line).Start; }
  int32_t LineCharCount(const TLine& line) override { return Fake(line).Count; }
  bool IsLineInBox(const TLine& line) override { return Fake(line).InBox; }

private:
  static const TFakeLine& Fake(const TLine& line) { return reinterpret_cast<const TFakeLine&>(line); }
  std::vector<std::unique_ptr<TFakeLine>> FLines;
};

class TFakeParServices final : public IParServices {
public:
  std::vector<TPar*> Pars;
  TField* NoteText = nullptr;
  TListLevelInfo ListLevel;
  int32_t Generation = 1;

  TPar* ParAt(const TPar&, int32_t index) override {
    return index >= 0 && size_t(index) < Pars.size() ? Pars[size_t(index)] : nullptr;
  }
  TField* NoteTextFieldAt(const TPar&) override { return NoteText; }
  // Footnotes count in digits, endnotes in letters.
  std::string NoteMarkText(const TPar&, const TField& reference, int32_t number) override {
    if (reference.NoteText && reference.NoteText->NoteType == 1) return std::string(1, char('a' + number - 1));
    return std::to_string(number);
  }
  TListLevelInfo ListLevelOf(const TPar&) override { return ListLevel; }
  int32_t SpellGeneration() override { return Generation; }
};

// Installs the fakes and puts the defaults back afterwards.
class TModelHooksGuard {
public:
  TModelHooksGuard() {
    SetFontFamilies(&Fonts);
    SetLineLayout(&Layout);
    SetParServices(&Services);
  }
  TModelHooksGuard(const TModelHooksGuard&) = delete;
  TModelHooksGuard& operator=(const TModelHooksGuard&) = delete;
  ~TModelHooksGuard() {
    SetFontFamilies(nullptr);
    SetLineLayout(nullptr);
    SetParServices(nullptr);
  }

  TFakeFontFamilies Fonts;
  TFakeLineLayout Layout;
  TFakeParServices Services;
};

class TFakeObject final : public IObjectCharacter {
public:
  explicit TFakeObject(bool horizontalLine) : FHorizontalLine(horizontalLine) {}
  bool IsHorizontalLine() const override { return FHorizontalLine; }

private:
  bool FHorizontalLine;
};

}  // namespace tessarin::test
