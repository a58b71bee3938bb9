// OptionsFixture.h — the options holder and record for one test, over fake system folders in a
// scratch directory, so every test starts from the defaults and none touches the user's files.
#pragma once
#include <filesystem>

#include "foundation/OptionsServices.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TOptionsHolder.h"

namespace tessarin::test {

// A screen of 1920 × 1080 pixels at 96 dpi in a metric locale unless a test says otherwise.
class TFakeSettingsEnvironment final : public ISettingsEnvironment {
public:
  int32_t Width = 1920;
  int32_t Height = 1080;
  int32_t PixelsPerInch = 96;
  bool USMeasurement = false;
  int32_t RtfFormat = 49311;

  int32_t ScreenWidth() const override { return Width; }
  int32_t ScreenHeight() const override { return Height; }
  int32_t ScreenPixelsPerInch() const override { return PixelsPerInch; }
  bool UsesUSMeasurement() const override { return USMeasurement; }
  int32_t RtfClipboardFormat() const override { return RtfFormat; }
};

// The document dispatcher's part of the settings: its six recent lists, the documents to reopen
// and the editing records.
class TFakeDocDispatcher final : public IDocDispatcher {
public:
  TFakeDocDispatcher();
  TFileList& RecentList(TRecentList list) override { return Lists[size_t(list)]; }
  TOpenDocuments OpenDocuments() const override { return Open; }
  void SetDocsToReload(const std::string& docs, const std::filesystem::path& activate) override {
    DocsToReload = docs;
    ReloadActivate = activate;
  }
  std::filesystem::path TemplatesFolder() const override { return Templates; }
  std::vector<TWritingDataEntry> WritingData() const override { return Writing; }
  void SetWritingData(std::vector<TWritingDataEntry> entries) override { Writing = std::move(entries); }
  void RelayoutAllDocs() override { ++Relayouts; }

  std::vector<TFileList> Lists;
  TOpenDocuments Open;
  std::string DocsToReload;
  std::filesystem::path ReloadActivate;
  std::filesystem::path Templates;
  std::vector<TWritingDataEntry> Writing;
  int32_t Relayouts = 0;
};

// Creates the holder in SetUp and frees it with the record in TearDown. The overused-words data
// reads the shipped word lists of the source tree and keeps its caches in the scratch directory.
class TOptionsFixture : public TFakeFoldersTest {
protected:
  void SetUp() override;
  void TearDown() override;

  TOptionsHolder& Holder() { return OptionsHolder(); }
  std::filesystem::path DocumentsFolder() const;
  std::filesystem::path CacheFolder() const { return Scratch.Path() / "cache"; }

  TFakeSettingsEnvironment Environment;
};

}  // namespace tessarin::test
