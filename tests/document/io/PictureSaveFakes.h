// PictureSaveFakes.h — the picture and clip commands' tests: a save-picture dialog and a save
// dialog that answer from scripts, a main window that logs what it is told, and documents with
// pictures read from RTF.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "crypt/CryptTestSupport.h"
#include "document/io/PictureExport.h"
#include "document/io/SaveCommands.h"
#include "document/layout/TextQueryFixture.h"
#include "document/model/PictureFixtures.h"
#include "rtf/RtfTestSupport.h"

namespace tessarin::test {

// The dialog keeps its state between runs as the real one does; nullopt answers Cancel.
class TScriptedPictureDialog final : public IPictureSaveHost {
public:
  TPictureDialogState PictureDialog() override { return State; }
  void SetPictureDialog(const TPictureDialogState& state) override { State = state; }
  bool RunPictureDialog() override {
    // State is logged before the answer is taken, so Shown holds what the dialog opened with: the
    // values set by the caller or left by the run before.
    Shown.push_back(State);
    // An unscripted run fails the test and then acts as Cancel, so front() is not called on an
    // empty deque and the code under test can still return.
    if (Answers.empty()) {
      ADD_FAILURE() << "unexpected picture dialog";
      return false;
    }
    const auto answer = Answers.front();
    Answers.pop_front();
    if (!answer) return false;
    State.FileName = answer->first;
    State.FilterIndex = answer->second;
    return true;
  }
  std::filesystem::path PicturesFolder() override { return Pictures; }

  TPictureDialogState State;
  std::deque<std::optional<std::pair<std::filesystem::path, int32_t>>> Answers;
  std::vector<TPictureDialogState> Shown;
  std::filesystem::path Pictures;
};

// Works from a script as the picture dialog does, but puts the choice into the caller's dialog
// instead of keeping it.
class TScriptedDocDialog final : public ISaveCommandHost {
public:
  bool RunSaveDialog(TSaveDialog& dialog) override {
    Shown.push_back(dialog);
    if (Answers.empty()) {
      ADD_FAILURE() << "unexpected save dialog";
      return false;
    }
    // A copy, because pop_front destroys the element that front() refers to.
    const auto answer = Answers.front();
    Answers.pop_front();
    if (!answer) return false;
    dialog.FileName = answer->first;
    dialog.Format = answer->second;
    return true;
  }
  // While OpenElsewhere is empty, no file with a name counts as open in another document.
  bool IsOtherDocOpen(const TDoc&, const std::filesystem::path& file) override { return file == OpenElsewhere; }
  int32_t DefaultSaveFormat() override { return 0; }
  void AddRecentDocument(const std::filesystem::path& file) override { Recent.push_back(file); }
  // An empty Templates stands for a folder that cannot be had: folder is still overwritten, but
  // the result is false.
  bool ForceTemplatesFolder(std::filesystem::path& folder) override {
    folder = Templates;
    return !Templates.empty();
  }
  bool RunPropertiesDialog(TDoc& doc) override {
    PropertiesShown.push_back(doc.Props().Title);
    return AcceptProperties;
  }

  // nullopt is Cancel.
  std::deque<std::optional<std::pair<std::filesystem::path, int32_t>>> Answers;
  std::vector<TSaveDialog> Shown;
  std::vector<std::filesystem::path> Recent;
  std::filesystem::path OpenElsewhere;
  std::filesystem::path Templates;
  // The title each properties dialog opened with; its answer.
  std::vector<std::u16string> PropertiesShown;
  bool AcceptProperties = true;
};

// Writes progress, recent file and clip library calls into one Log in call order, so a test can
// compare the whole sequence. Refresh requests are counted apart and do not disturb it.
class TLoggingSaveHost final : public IDocSaveHost {
public:
  bool RunsSilently() override { return false; }
  bool QuietSaving() override { return false; }
  std::u16string ShortenFileName(const std::filesystem::path& file) override {
    return Utf8ToWide(file.filename().string());
  }
  void BeginProgress(int64_t maximum, const std::u16string& text) override {
    Log.push_back("begin " + std::to_string(maximum) + " " + WideToUtf8(text));
  }
  void SetProgress(int64_t position) override { Log.push_back("at " + std::to_string(position)); }
  void EndProgress(bool completed) override { Log.push_back(completed ? "end completed" : "end"); }
  void AddRecentDocument(const std::filesystem::path& file) override {
    // The folder is left out, so expected lines do not depend on where the scratch folder is.
    Log.push_back("recent " + file.filename().string());
  }
  void RequestRefresh() override { ++Refreshes; }
  void ClipLibraryChanged() override { Log.push_back("clip library"); }
  std::filesystem::path VizariVevaFileName() override { return {}; }

  std::vector<std::string> Log;
  int32_t Refreshes = 0;
};

// Lends its own members to program-wide services by address and takes the character, address,
// exception and decoder ones back in TearDown, before the members are destroyed.
class TPictureSaveTest : public TCryptTest {
protected:
  void SetUp() override {
    TCryptTest::SetUp();
    SetWideCharTypes(&CharTypes);
    SetInternetAddresses(&Addresses);
    SetCapitalExceptions(&Exceptions);
    SetPictureDecoder(&Coder);
    PictureBudget().SetLimit(1 << 24);
    DocSaveServices().Host = &SaveHost;
    ClipLibrary = Scratch.Path() / "Clip Library";
    Options().ClipLib.ClipLibraryFolder = ClipLibrary;
  }
  void TearDown() override {
    EXPECT_TRUE(Pictures.Answers.empty()) << "unused picture dialog answers";
    EXPECT_TRUE(Dialog.Answers.empty()) << "unused save dialog answers";
    // Documents go first, while the decoder and the character services are still in place.
    Docs.clear();
    SetPictureDecoder(nullptr);
    PictureBudget().SetLimit(0);
    SetWideCharTypes(nullptr);
    SetInternetAddresses(nullptr);
    SetCapitalExceptions(nullptr);
    TCryptTest::TearDown();
  }

  // One colour over 2 by 2 pixels; i runs from 0 to 3 and gives (0,0), (1,0), (0,1), (1,1).
  // Different colours give pictures that can be told apart.
  std::vector<uint8_t> Png(uint32_t argb) {
    TBitmap32 bitmap = TBitmap32::Make(2, 2);
    for (int32_t i = 0; i < 4; ++i) bitmap.SetPixel(i % 2, i / 2, argb);
    return Coder.EncodePng(bitmap);
  }
  // A document read from RTF whose main text is the notation with "#" standing for each
  // picture in turn.
  TDoc& DocWithPictures(const std::string& text, const std::vector<std::vector<uint8_t>>& pngs) {
    std::string rtf = "{\\rtf1 ";
    size_t next = 0;
    for (const char c : text) {
      if (c == '#') {
        // at() throws when the text has more "#" than there are pictures, while pictures left over
        // are ignored.
        rtf += "{\\pict\\pngblip\\picw2\\pich2 " + HexOfBytes(pngs.at(next++)) + "}";
      } else if (c == '\n') {
        // The space ends the control word and does not become text.
        rtf += "\\par ";
      } else {
        // Other characters go in unescaped, so control words and groups in the text work as RTF.
        rtf += c;
      }
    }
    rtf += "}";
    // The count of documents so far makes the name differ from those of the test's earlier
    // documents.
    const std::filesystem::path file = Folder / ("pictures" + std::to_string(Docs.size()) + ".rtf");
    WriteText(file, rtf);
    std::unique_ptr<TDoc> doc = Load(file);
    EXPECT_TRUE(doc);
    // Docs owns the document, so the reference returned stays good until TearDown clears the list.
    Docs.push_back(std::move(doc));
    TDoc& loaded = *Docs.back();
    // Laying out would mark the paragraphs that hold objects; a hidden document is not laid out.
    for (int32_t p = 0; p < loaded.ParCount(); ++p) NormalizeParContent(loaded.Par(p));
    return loaded;
  }
  static std::vector<uint8_t> Bytes(const std::filesystem::path& file) {
    const std::string text = ReadText(file);
    return {text.begin(), text.end()};
  }

  TFakeWideCharTypes CharTypes;
  TFakeInternetAddresses Addresses;
  TFakeCapitalExceptions Exceptions;
  TQtPictureDecoder Coder;
  TLoggingSaveHost SaveHost;
  TScriptedPictureDialog Pictures;
  TScriptedDocDialog Dialog;
  std::filesystem::path ClipLibrary;
};

}  // namespace tessarin::test
