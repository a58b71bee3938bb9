// SpellPassFixture.h — documents of the text notation with the options, the address test and an
// English spellchecker on a small lexicon of known words, for the tests of the word at a
// position, the passes and the caret.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/SpellHooks.h"
#include "document/layout/TextQueryFixture.h"
#include "document/model/ModelHooks.h"
#include "foundation/ScratchFolders.h"
#include "language/LexiconFile.h"
#include "language/SpellPasses.h"
#include "language/TSpellcheckManager.h"

namespace tessarin::test {

// The paragraphs' spell generation is the manager's change count, as in the program.
class TManagerParServices final : public IParServices {
public:
  TSpellcheckManager* Manager = nullptr;
  TPar* ParAt(const TPar& anyPar, int32_t index) override {
    TDoc* doc = anyPar.Doc();
    return doc && index >= 0 && index < doc->ParCount() ? &doc->Par(index) : nullptr;
  }
  TField* NoteTextFieldAt(const TPar&) override { return nullptr; }
  std::string NoteMarkText(const TPar&, const TField&, int32_t number) override { return std::to_string(number); }
  TListLevelInfo ListLevelOf(const TPar&) override { return {}; }
  int32_t SpellGeneration() override { return Manager ? Manager->ChangeCount() : 0; }
};

class TSpellPassTest : public TTextQueryTest {
protected:
  // The words the spellchecker knows; everything else is misspelled.
  static std::vector<std::string> KnownWords() {
    return {"a",     "and",  "cat",   "dog",  "e.g.", "etc.",   "go",     "green", "house", "in",   "is",
            "it",    "known", "mat",  "now",  "of",   "on",     "page",   "read",  "sat",   "see",  "the",
            "this",  "to",   "we",    "well", "well-known", "word", "words", "write", "wrote", "yes", "O'Brien",
            "quoted", "text", "tree", "trees", "like", "child", "sun"};
  }

  void SetUp() override {
    TTextQueryTest::SetUp();
    const std::filesystem::path folder = Scratch.Path() / "Spellcheck";
    std::filesystem::create_directories(folder);
    const std::vector<uint8_t> bytes = EncodeFixedLexicon(KnownWords(), 1033, false);
    WriteText(folder / "English.lex", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    WriteText(folder / "English.kpl",
              "[General]\r\nLanguage=1033\r\n[Fixed Lexicons]\r\nCount=1\r\nLexicon1=English.lex\r\n"
              "[Editable Lexicons]\r\nCount=0\r\n");
    AddSpellcheckers(folder);
    Manager = std::make_unique<TSpellcheckManager>(folder, Scratch.Path() / "hunspell");
    Manager->LoadSpellcheckers();
    ParServicesFake.Manager = Manager.get();
    SetParServices(&ParServicesFake);
    TSpellPassHooks hooks;
    hooks.TickCount = [this] { return Now; };
    Passes = std::make_unique<TSpellPasses>(*Manager, std::move(hooks));
  }
  void TearDown() override {
    if (HasDoc()) ForgetDocSpellcheck(Doc());
    Passes.reset();
    SetParServices(nullptr);
    Manager.reset();
    TTextQueryTest::TearDown();
  }
  // Further spellcheckers a test needs, written into the folder before they are loaded.
  virtual void AddSpellcheckers(const std::filesystem::path&) {}
  void WriteSpellchecker(const std::filesystem::path& folder, const std::string& name, int32_t language,
                         const std::vector<std::string>& words) {
    const std::vector<uint8_t> bytes = EncodeFixedLexicon(words, language, false);
    WriteText(folder / (name + ".lex"), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    WriteText(folder / (name + ".kpl"), "[General]\r\nLanguage=" + std::to_string(language) +
                                            "\r\n[Fixed Lexicons]\r\nCount=1\r\nLexicon1=" + name +
                                            ".lex\r\n[Editable Lexicons]\r\nCount=0\r\n");
  }
  bool HasDoc() { return DocPtr != nullptr; }
  TDoc& Doc() { return *DocPtr; }
  TDoc& Make(std::string_view text) {
    DocPtr = &Build(text);
    return *DocPtr;
  }
  TDoc& Make(const TStoryTexts& stories) {
    DocPtr = &Build(stories);
    return *DocPtr;
  }
  // "par:offset+length" of the unit at the position, "-" for none, "@" before an address.
  std::string UnitAt(int32_t par, int32_t offset) {
    const TSpellUnit unit = FindNextMisspelling(*Manager, Doc(), TDocPos{par, offset, 0, 0});
    if (unit.Range.Length <= 0) return "-";
    return std::string(unit.IsAddress ? "@" : "") + GetSpellText(Doc(), unit.Range);
  }
  // The text of each mark of the paragraph, red ones plain, blue ones in brackets.
  std::vector<std::string> Marks(int32_t par) {
    std::vector<std::string> marks;
    const TPar& p = Doc().Par(par);
    const uint8_t* data = p.SpellMarks().Data();
    for (int32_t k = 0; k < p.SpellMarkCount(); ++k) {
      const int32_t start = ReadInt32(data + 12 * k);
      const int32_t end = ReadInt32(data + 12 * k + 4);
      const std::string text = GetSpellText(Doc(), par, start, end - start);
      marks.push_back(ReadInt32(data + 12 * k + 8) == DarkBlueMark ? "[" + text + "]" : text);
    }
    return marks;
  }

  uint32_t Now = 1000;
  std::unique_ptr<TSpellcheckManager> Manager;
  std::unique_ptr<TSpellPasses> Passes;
  TManagerParServices ParServicesFake;

private:
  TDoc* DocPtr = nullptr;
};

}  // namespace tessarin::test
