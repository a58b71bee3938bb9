// SpellTestSupport.h — a spellcheck folder in a scratch directory with lexicons and settings files
// written by the tests, a manager over it, and fakes of the AutoCorrect options and the program.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ScratchFolders.h"
#include "language/LexiconFile.h"
#include "language/SpellServices.h"
#include "language/TSpellcheckManager.h"

namespace tessarin::test {

// Each answer comes from a public field that the test sets before the call, and the counters show
// afterwards which requests reached the program.
class TFakeSpellHost final : public ISpellcheckHost {
public:
  bool ConfirmAddedWord(int32_t, std::string& word) override {
    ++Confirmations;
    // An empty CaseFix leaves the word as it came in. Otherwise the word is replaced even when
    // Confirm is false and the addition is refused.
    if (!CaseFix.empty()) word = CaseFix;
    return Confirm;
  }
  bool EditWordList(const std::u16string& caption, int32_t, std::vector<std::string>& words) override {
    Caption = caption;
    // The whole list is replaced, not merged, so a test that leaves Edited empty hands back an
    // empty list as an accepted edit.
    words = Edited;
    return true;
  }
  void ResetDocumentChecks() override { ++Resets; }
  void RefreshActiveSpellingMarks() override { ++Refreshes; }
  bool CountsForZavuzAvev(int32_t, int32_t) override { return CountWords; }
  void ShowErrorLater(const std::u16string& text) override { LaterErrors.push_back(text); }

  bool Confirm = true;
  std::string CaseFix;
  int32_t Confirmations = 0, Resets = 0, Refreshes = 0;
  bool CountWords = false;
  std::u16string Caption;
  std::vector<std::string> Edited;
  std::vector<std::u16string> LaterErrors;
};

class TFakeAutocorrect final : public IAutocorrectLanguages {
public:
  int32_t LangSpecificFlags(int32_t) override { return Flags; }
  std::vector<std::string> ExceptionEntries(int32_t) override { return Exceptions; }
  // Reports a change once and then false until a test sets Changed again. The language is ignored,
  // so the first language to ask uses up the report for all.
  bool TakeReplaceListChanged(int32_t) override { return std::exchange(Changed, false); }
  std::vector<std::pair<std::string, std::string>> ReplacePairs(int32_t) override { return Pairs; }
  bool AllowQuotes(int32_t) override { return false; }
  int32_t QuoteStyle(int32_t) override { return 0; }
  std::string ApplyLigatures(int32_t, const std::string& word) override { return word; }

  int32_t Flags = 0;
  bool Changed = true;
  std::vector<std::string> Exceptions;
  std::vector<std::pair<std::string, std::string>> Pairs;
};

class TSpellFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(Folder());
    Manager = std::make_unique<TSpellcheckManager>(Folder(), Scratch.Path() / "hunspell");
    Manager->SetHost(&Host);
  }
  // Destroys the manager while the members of a derived fixture are still alive. Host and Scratch
  // are declared before Manager, so they outlive it in any case.
  void TearDown() override { Manager.reset(); }

  std::filesystem::path Folder() const { return Scratch.Path() / "Spellcheck"; }
  void WriteLexicon(const std::string& name, const std::vector<std::string>& words, int32_t language = 1033,
                    bool annotated = false) {
    // The encoded lexicon is binary. The view is built with an explicit size, so a zero byte
    // inside it does not cut the file short.
    const std::vector<uint8_t> bytes = EncodeFixedLexicon(words, language, annotated);
    WriteText(Folder() / name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  // A settings file for the language with the fixed and editable lexicons named.
  void WriteSettings(const std::string& name, int32_t language, const std::vector<std::string>& fixed,
                     const std::vector<std::string>& editable = {}, const std::string& engine = "") {
    // Entries are numbered from 1 and preceded by their count: fixed lexicons a and b give
    // Count=2, Lexicon1=a, Lexicon2=b. An empty list still writes its section with Count=0, while
    // an empty engine writes no Engine line.
    std::string text = "[General]\r\nLanguage=" + std::to_string(language) + "\r\n";
    if (!engine.empty()) text += "Engine=" + engine + "\r\n";
    text += "[Fixed Lexicons]\r\nCount=" + std::to_string(fixed.size()) + "\r\n";
    for (size_t i = 0; i < fixed.size(); ++i) text += "Lexicon" + std::to_string(i + 1) + "=" + fixed[i] + "\r\n";
    text += "[Editable Lexicons]\r\nCount=" + std::to_string(editable.size()) + "\r\n";
    for (size_t i = 0; i < editable.size(); ++i) text += "Lexicon" + std::to_string(i + 1) + "=" + editable[i] + "\r\n";
    WriteText(Folder() / name, text);
  }
  // Finds a checker by the exact file name of its settings, without the folder. The manager keeps
  // ownership, and the result is null when no listed checker has that name.
  TSpellchecker* Checker(const std::string& settingsName) {
    for (const auto& checker : Manager->Spellcheckers()) {
      if (checker->SettingsPath().filename() == settingsName) return checker.get();
    }
    return nullptr;
  }
  // Lists the settings files and opens the named spellchecker.
  TSpellchecker& Open(const std::string& settingsName) {
    // The folder is listed only while the manager has no checkers. Settings files must therefore
    // be written before the first Open, or the test must call LoadSpellcheckers itself.
    if (Manager->Spellcheckers().empty()) Manager->LoadSpellcheckers();
    TSpellchecker* checker = Checker(settingsName);
    EXPECT_NE(checker, nullptr) << settingsName;
    checker->OpenLexicons();
    EXPECT_TRUE(checker->IsOpen()) << settingsName;
    return *checker;
  }

  TScratchDir Scratch;
  TFakeSpellHost Host;
  std::unique_ptr<TSpellcheckManager> Manager;
};

}  // namespace tessarin::test
