// LoadFakes.h — scripted message boxes, a file layer that can be locked, denied or failing,
// a recording dispatcher, and a fixture that installs them around one load test.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/io/IDocLoadHost.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/TDocLoader.h"
#include "document/io/TLoadContext.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TempFiles.h"
#include "foundation/Utf8.h"
#include "platform/IFileAccess.h"

namespace tessarin::test {

// Answers from a script; a question the script did not foresee answers Cancel and fails.
class TScriptedBoxes final : public IMessageBoxes {
public:
  struct TAsked {
    std::string Text;
    int32_t Kind;
    int32_t ButtonsOrMessage;
    bool Optional;
  };

  int32_t ShowMessageBox(const std::u16string& text, int32_t kind, int32_t buttons) override {
    return Answer({WideToUtf8(text), kind, buttons, false});
  }
  int32_t ShowOptionalMessage(const std::u16string& text, int32_t kind, int32_t message) override {
    return Answer({WideToUtf8(text), kind, message, true});
  }

  std::deque<int32_t> Answers;
  std::vector<TAsked> Asked;

private:
  int32_t Answer(TAsked asked) {
    Asked.push_back(std::move(asked));
    if (Answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << Asked.back().Text;
      return ModalResult::Cancel;
    }
    const int32_t answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
};

// The system's files, with files that another program holds, that may not be written, that
// cannot be opened, and copies that fail, as a test sets them.
class TFakeFileAccess final : public IFileAccess {
public:
  std::unique_ptr<IFile> Open(const std::filesystem::path& file, TFileAccessMode mode,
                              TFileOpenResult& result) override {
    Opens.push_back(file.filename().string() + (mode == TFileAccessMode::ReadWrite ? " rw" : " r"));
    if (Locked.count(file)) {
      result = TFileOpenResult::SharingViolation;
      return nullptr;
    }
    if (Denied.count(file) && mode == TFileAccessMode::ReadWrite) {
      result = TFileOpenResult::AccessDenied;
      return nullptr;
    }
    if (Failing.count(file)) {
      result = TFileOpenResult::Failed;
      return nullptr;
    }
    return SystemFileAccess().Open(file, mode, result);
  }
  bool CopyInto(const std::filesystem::path& source, const std::filesystem::path& target) override {
    Copies.push_back(target);
    if (FailedCopies > 0) {
      --FailedCopies;
      return false;
    }
    return SystemFileAccess().CopyInto(source, target);
  }
  bool Delete(const std::filesystem::path& file) override {
    Deleted.push_back(file);
    return SystemFileAccess().Delete(file);
  }

  std::set<std::filesystem::path> Locked;
  std::set<std::filesystem::path> Denied;
  std::set<std::filesystem::path> Failing;
  int32_t FailedCopies = 0;
  std::vector<std::string> Opens;
  std::vector<std::filesystem::path> Copies;
  std::vector<std::filesystem::path> Deleted;
};

class TFakeLoadHost final : public IDocLoadHost {
public:
  bool RunsSilently() override { return Silent; }
  bool OpenReadOnlyRequested() override { return ReadOnlyRequested; }
  bool InsertingFile() override { return Inserting; }
  bool Pasting() override { return Paste; }
  bool PastingFragment() override { return PasteFragment; }
  bool LoadingTemplate() override { return false; }
  bool StatusBarBusy() override { return false; }
  bool IsInTemplatesFolder(const std::filesystem::path&) override { return false; }
  TTemplateDoc GetFormatTemplateDoc(int32_t format) override {
    TemplateAsked.push_back(format);
    return {Template, nullptr};
  }
  TTemplateDoc GetTemplateDoc(const std::string& name) override {
    const auto found = Named.find(name);
    if (found == Named.end()) StandInsGiven.push_back(name);
    return {found == Named.end() ? StandIn : found->second, nullptr};
  }
  TTemplateDoc OpenTemplateDoc(const std::string& name) override {
    const auto found = Named.find(name);
    return {found == Named.end() ? nullptr : found->second, nullptr};
  }
  std::u16string ShortenFileName(const std::filesystem::path& file) override {
    return Utf8ToWide(file.filename().string());
  }
  void BeginProgress(int64_t maximum, const std::u16string& text) override {
    Log.push_back("begin " + std::to_string(maximum) + " " + WideToUtf8(text));
  }
  void SetProgress(int64_t position) override { Positions.push_back(position); }
  void EndProgress(bool completed) override { Log.push_back(completed ? "end completed" : "end"); }
  void ClearStatusMessage() override { Log.push_back("clear"); }
  void SaveProgressState() override {
    if (LogNesting) Log.push_back("save");
  }
  void RestoreProgressState() override {
    if (LogNesting) Log.push_back("restore");
  }

  bool Silent = false;
  bool LogNesting = false;  // saves and restores of an outer progress join the log
  bool ReadOnlyRequested = false;
  bool Inserting = false;
  bool Paste = false;
  bool PasteFragment = false;
  TDoc* Template = nullptr;
  std::map<std::string, TDoc*> Named;  // the templates GetTemplateDoc finds
  // What GetTemplateDoc gives, after its message, for a name it does not find, as the dispatcher
  // gives the Normal template; the names it was given for.
  TDoc* StandIn = nullptr;
  std::vector<std::string> StandInsGiven;
  std::vector<int32_t> TemplateAsked;
  std::vector<std::string> Log;
  std::vector<int64_t> Positions;
};

// Every byte of the buffer as text; a line feed ends a paragraph. It stands for the real
// readers, which other work provides.
inline bool ReadLinesAsParagraphs(TLoadContext& context) {
  for (;;) {
    if (context.NeedsFill()) context.FillReadBuffer();
    if (context.Buffer.Unread() == 0) return true;
    const uint8_t ch = context.Buffer.Data()[context.Buffer.Cursor()];
    context.Buffer.Advance(1);
    TPar& par = *context.CurrentPar;
    if (ch == '\n') {
      AppendTag(par.Content(), TagKinds::SpecialChar, PlainCode::ParEnd);
      par.Plain().AppendByte(PlainCode::ParEnd);
      context.StartParagraph();
    } else if (ch >= 32) {
      par.Content().AppendByte(ch);
      par.Plain().AppendByte(ch);
    }
  }
}

inline std::string PlainText(const TPar& par) {
  std::string text;
  for (int32_t i = 0; i < par.Length(); ++i) {
    const uint8_t c = par.Plain().Data()[i];
    text += c == PlainCode::ParEnd ? '|' : c == PlainCode::SectionBreak ? '#' : char(c);
  }
  return text;
}

class TLoadTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    SetMessageBoxes(&Boxes);
    DocLoadServices() = {&Files, &Host, nullptr};
  }
  void TearDown() override {
    EXPECT_TRUE(Boxes.Answers.empty()) << "unasked answers left";
    SetMessageBoxes(nullptr);
    DocLoadServices() = {};
    for (int32_t format = 0; format < DocFormatCount; ++format) SetDocReader(TDocFormat(format), nullptr);
    TFakeFoldersTest::TearDown();
  }

  std::filesystem::path File(const std::string& name, std::string_view content) {
    const std::filesystem::path path = Scratch.Path() / "docs" / name;
    WriteText(path, content);
    return path;
  }

  // Loads the file into a new hidden document.
  bool Load(TDoc& doc, const std::filesystem::path& file, int32_t format = DetectDocFormat) {
    Options = {};
    Options.FileName = file;
    Options.Format = format;
    return LoadDocument(doc, Options);
  }

  // The "~Tes" files the program made in its private temporary folder.
  std::vector<std::string> TempFilesLeft() {
    std::vector<std::string> left;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(GetTempFolder(), ec))
      left.push_back(entry.path().filename().string());
    return left;
  }

  TScriptedBoxes Boxes;
  TFakeFileAccess Files;
  TFakeLoadHost Host;
  TDocOpeningOptions Options;
};

}  // namespace tessarin::test
