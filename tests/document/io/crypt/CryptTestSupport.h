// CryptTestSupport.h — what the tests of encrypted documents share: a cheap key derivation, a
// scripted password prompt, a file layer whose disk fills up, and a fixture that writes and
// reads documents through the real RTF writer and reader.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/io/DocWriters.h"
#include "document/io/TDocSaver.h"
#include "document/io/crypt/TEncryptionManager.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/rtf/RtfWriter.h"
#include "foundation/FormatManagersFixture.h"
#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"
#include "../LoadFakes.h"

namespace tessarin::test {

// Answers from a script; nullopt is Cancel. A question the script did not foresee cancels and fails.
class TScriptedPrompt final : public IPasswordPrompt {
public:
  // Both questions draw on the same queue, so a test lists its answers in the order the prompts
  // will come, whatever their kind.
  std::unique_ptr<TSecret> AskPasswordForOpening() override { return Answer("open"); }
  std::unique_ptr<TSecret> AskPasswordForSaving() override { return Answer("save"); }

  // Taken from the front, one per prompt. TCryptTest::TearDown fails the test when any are left,
  // so a prompt that did not come is noticed too.
  std::deque<std::optional<std::string>> Answers;
  std::vector<std::string> Asked;

private:
  std::unique_ptr<TSecret> Answer(const char* kind) {
    // Recorded before the script is looked at, so cancelled and unforeseen prompts count in Asked
    // as well.
    Asked.push_back(kind);
    if (Answers.empty()) {
      ADD_FAILURE() << "unexpected password prompt for " << kind;
      return nullptr;
    }
    // Copied before pop_front, which destroys the element that front refers to.
    std::optional<std::string> answer = Answers.front();
    Answers.pop_front();
    if (!answer) return nullptr;
    // Widens char by char without decoding UTF-8, so scripted passwords have to be plain ASCII to
    // mean the same text as a u"..." literal.
    return TSecret::FromText(std::u16string(answer->begin(), answer->end()));
  }
};

// The system's replacement files, with a disk that fills up and a final move that fails.
class TFillingFiles final : public IFileAccess {
  // Wraps a real replacement file and looks at the switches in FFiles on each call, so a test can
  // change them between saves without installing another file layer.
  class TReplacement final : public IReplacementFile {
  public:
    TReplacement(std::unique_ptr<IReplacementFile> real, TFillingFiles& files) : FReal(std::move(real)), FFiles(files) {}
    bool Write(const void* data, int64_t count) override {
      // A write fits whole or fails whole: with 100 bytes left, a write of 101 returns false,
      // reaches no disk and leaves the 100 for a smaller one.
      if (FFiles.DiskSpace >= 0 && count > FFiles.DiskSpace) return false;
      if (FFiles.DiskSpace >= 0) FFiles.DiskSpace -= count;
      return FReal->Write(data, count);
    }
    // With FailCommit set the real Commit is not called, so the target keeps its old contents
    // although the writes before it succeeded.
    bool Commit() override { return !FFiles.FailCommit && FReal->Commit(); }

  private:
    std::unique_ptr<IReplacementFile> FReal;
    TFillingFiles& FFiles;
  };

public:
  std::unique_ptr<IFile> Open(const std::filesystem::path& file, TFileAccessMode mode, TFileOpenResult& result) override {
    return SystemFileAccess().Open(file, mode, result);
  }
  bool CopyInto(const std::filesystem::path& source, const std::filesystem::path& target) override {
    if (FailCopies) return false;
    return SystemFileAccess().CopyInto(source, target);
  }
  bool Delete(const std::filesystem::path& file) override { return SystemFileAccess().Delete(file); }
  std::unique_ptr<IReplacementFile> CreateReplacement(const std::filesystem::path& target,
                                                      TFileOpenResult& result) override {
    std::unique_ptr<IReplacementFile> real = SystemFileAccess().CreateReplacement(target, result);
    // When the system cannot create the replacement, its nullptr and its result go to the caller
    // unchanged.
    return real ? std::make_unique<TReplacement>(std::move(real), *this) : nullptr;
  }

  int64_t DiskSpace = -1;  // bytes that still fit; -1 no limit
  bool FailCommit = false;
  bool FailCopies = false;
};

// Installs the doubles below as the program-wide prompt, message boxes and load and save services,
// and takes them out again after the test. Tests script the doubles through the members and reach
// real files in Folder.
class TCryptTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    CreateFontManager(FontSystem);
    CreateTabManager();
    SetMessageBoxes(&Boxes);
    RegisterRtfReader();
    RegisterRtfWriter();
    DocLoadServices() = {nullptr, &LoadHost, nullptr};
    DocSaveServices() = {&Files, nullptr};
    // The cost is a global setting which Key reads at the time of its call. TearDown puts the
    // standard cost back so that later tests do not inherit the cheap one.
    SetKdfCost(MinKdfCost);
    GetEncryptionManager().Clear();
    GetEncryptionManager().SetPrompt(&Prompt);
    Folder = Scratch.Path() / "docs";
    std::filesystem::create_directories(Folder);
  }
  // The scripts are checked first, while the doubles are still in place. Documents and builders go
  // before the tab and font managers they were made under, and the base fixture, set up first, is
  // torn down last.
  void TearDown() override {
    EXPECT_TRUE(Boxes.Answers.empty()) << "unasked answers left";
    EXPECT_TRUE(Prompt.Answers.empty()) << "unasked passwords left";
    GetEncryptionManager().SetPrompt(nullptr);
    GetEncryptionManager().Clear();
    SetKdfCost(StandardKdfCost);
    DocLoadServices() = {};
    DocSaveServices() = {};
    // Unregisters whatever reader is current, also one that a test put in place of the real RTF
    // reader.
    SetDocReader(TDocFormat::Rtf, nullptr);
    SetDocWriter(TDocFormat::Rtf, nullptr);
    SetMessageBoxes(nullptr);
    Docs.clear();
    Builders.clear();
    FreeTabManager();
    FreeFontManager();
    TOptionsFixture::TearDown();
  }

  // Derives with a new salt on each call, so two keys from the same password differ. To repeat a
  // key, pass its cost and salt to TDocPassword::Derive.
  static std::shared_ptr<const TDocPassword> Key(const std::string& password) {
    return TDocPassword::Derive(*TSecret::FromText(std::u16string(password.begin(), password.end())), KdfCost());
  }

  // A document of the notation's paragraphs, named after the file it will be saved as.
  TDoc& Document(const std::string& text, const std::filesystem::path& file) {
    // The fixture owns builder and document until TearDown. The returned reference stays valid
    // when more are added, since the vector holds pointers.
    Builders.push_back(std::make_unique<TDocBuilder>());
    Docs.push_back(Builders.back()->Build(text));
    TDoc& doc = *Docs.back();
    doc.SetFileName(file);
    doc.SetModified(true);
    return doc;
  }

  // Writes the whole main story, from the start of paragraph 0 to the end of the last one. The
  // tests expect 0 for a finished save and 2 for a refused or failed one.
  static uint8_t Save(TDoc& doc, int32_t format, uint8_t flags = SaveFlag::Copy) {
    TDocSavingOptions options;
    const int32_t last = doc.StoryLastPar(Story::Main);
    MakeDocRange(0, 0, last, doc.Par(last).Length(), options.Range);
    options.Format = format;
    options.Flags = flags;
    return doc.Write(options);
  }

  // A new hidden document read from the file; nullptr when the load failed.
  std::unique_ptr<TDoc> Load(const std::filesystem::path& file) {
    auto doc = std::make_unique<TDoc>(true);
    TDocOpeningOptions options;
    options.FileName = file;
    if (!LoadDocument(*doc, options)) return nullptr;
    return doc;
  }

  // Joins the main story's paragraphs. PlainText shows a paragraph's end as a bar, so two lines
  // read "Secret text|Second line|".
  static std::string Text(const TDoc& doc) {
    std::string text;
    for (int32_t i = doc.StoryFirstPar(Story::Main); i <= doc.StoryLastPar(Story::Main); ++i) text += PlainText(doc.Par(i));
    return text;
  }

  TFixtureFontSystem FontSystem;
  TScriptedBoxes Boxes;
  TScriptedPrompt Prompt;
  TFakeLoadHost LoadHost;
  TFillingFiles Files;
  std::vector<std::unique_ptr<TDocBuilder>> Builders;
  std::vector<std::unique_ptr<TDoc>> Docs;
  std::filesystem::path Folder;
};

}  // namespace tessarin::test
