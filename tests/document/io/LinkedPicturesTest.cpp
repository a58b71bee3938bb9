/*
 * Checks what happens to linked pictures while an RTF document loads: the picture an
 * INCLUDEPICTURE field names either replaces a blank placeholder or leaves it in place. The two
 * loading tests set the fake answers, fetch status and switches first and then open a document,
 * since the linked pictures are handled inside that load. They tell the outcome by width, as the
 * placeholder, the local files and the fetched picture all differ in it, and the route by the
 * recorded questions, addresses and status texts. The last test puts the blank check to single
 * pictures without loading anything.
 */
#include "document/io/LinkedPictures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/io/rtf/RtfTestSupport.h"
#include "document/model/PictureFixtures.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TempFiles.h"
#include "platform/IPictureFetcher.h"

namespace tessarin::test {
namespace {

// Stands in for the network: each call is recorded in Urls, even one set to fail, and the same
// Status and Data come back whatever the address.
class TFakeFetcher final : public IPictureFetcher {
public:
  TFetchResult Fetch(const std::string& url) override {
    Urls.push_back(url);
    TFetchResult result;
    result.Status = Status;
    result.Data = Data;
    return result;
  }
  std::vector<std::string> Urls;
  TFetchStatus Status = TFetchStatus::Done;
  std::vector<uint8_t> Data;
};

// Documents saved as files in a folder of their own, opened through the load routine with the
// program's linked-picture rules installed over fakes of the network and the user.
class LinkedPicturesTest : public TPictureTest {
protected:
  void SetUp() override {
    TPictureTest::SetUp();
    BeginRtfLoading(FFontSystem, &FBoxes, true);
    // Two pixels wide, so a fetched picture cannot be mistaken for the placeholder (1) or the
    // local files (3 and 5).
    FFetcher.Data = Png(2, 2, 0xFF000000);
    TLinkedPictureHost host;
    host.Fetcher = &FFetcher;
    // The callbacks capture the fixture and read its fields when they are called, so a test can
    // change FDownloads, FSilent or FAnswer between loads without building the host again.
    host.AllowDownloads = [this] { return FDownloads; };
    host.Silent = [this] { return FSilent; };
    host.ConfirmLocalFile = [this](const std::filesystem::path& file) {
      FAsked.push_back(file);
      return FAnswer;
    };
    host.ShowStatus = [this](const std::u16string& text) { FStatus.push_back(text); };
    FPictures = std::make_unique<TLinkedPictures>(std::move(host));
    InstallPostLoadFixups(FPictures.get());
  }
  void TearDown() override {
    // The load routine was given a plain pointer to FPictures, so the fixups are uninstalled
    // before the object is destroyed.
    UninstallPostLoadFixups();
    FPictures.reset();
    EndRtfLoading();
    TPictureTest::TearDown();
  }

  // The document "doc.rtf" in the scratch folder, one INCLUDEPICTURE field per address, each
  // with a blank one-pixel placeholder.
  std::unique_ptr<TDoc> Open(const std::vector<std::string>& addresses) {
    const std::string placeholder = "{\\pict\\pngblip\\picw1\\pich1 " + HexOfBytes(Png(1, 1, 0xFFFFFFFF)) + "}";
    std::string rtf = "{\\rtf1\\pard";
    for (const std::string& address : addresses)
      rtf += " {\\field{\\*\\fldinst INCLUDEPICTURE \"" + address + "\"}{\\fldrslt " + placeholder + "}}";
    rtf += "\\par}";
    const std::filesystem::path file = FFolder.Path() / "doc.rtf";
    WriteText(file, rtf);
    auto doc = std::make_unique<TDoc>(true);
    TDocOpeningOptions options;
    options.FileName = file;
    options.Format = 0;
    EXPECT_TRUE(LoadDocument(*doc, options));
    return doc;
  }

  // The width in pixels (at 15 twips each) of every picture of the document, in registration order.
  static std::vector<int32_t> PictureWidths(TDoc& doc) {
    std::vector<int32_t> widths;
    for (int32_t i = 0; i < doc.ObjectRegistry().Count(); ++i)
      widths.push_back(doc.ObjectRegistry().Object(i).FormatParams().Width / 15);
    return widths;
  }

  // Counts .tmp files lying directly in the temporary folder, without searching subfolders. The
  // test compares two counts, so files that were there before do not matter.
  static int32_t TempFileCount() {
    int32_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(GetTempFolder()))
      if (entry.path().extension() == ".tmp") ++count;
    return count;
  }

  TFixtureFontSystem FFontSystem;
  TQuietBoxes FBoxes;
  TScratchDir FFolder;
  TScratchDir FElsewhere;
  TFakeFetcher FFetcher;
  std::unique_ptr<TLinkedPictures> FPictures;
  bool FDownloads = true;
  bool FSilent = false;
  bool FAnswer = true;
  std::vector<std::filesystem::path> FAsked;
  std::vector<std::u16string> FStatus;
};

TEST_F(LinkedPicturesTest, LocalFilesInsideTheFolderLoadAndOthersOnlyAfterTheUserSaysYes) {
  const std::vector<uint8_t> inside = Png(3, 3);
  const std::vector<uint8_t> outside = Png(5, 5);
  // The length is passed along because PNG data contains zero bytes, which would cut a plain C
  // string short.
  const auto write = [](const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    WriteText(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  };
  write(FFolder.Path() / "pics" / "in.png", inside);
  write(FElsewhere.Path() / "out.png", outside);
  const std::string out = (FElsewhere.Path() / "out.png").string();
  // Answer is set against the expected result where no question may be put: pics/in.png loads
  // although the answer would be no, and the address starting with ../ keeps the placeholder
  // although it would be yes. A missing file, inside or elsewhere, is not asked about either.
  const struct {
    const char* Name;
    std::string Address;
    bool Answer;
    bool Silent;
    int32_t Width;  // of the picture afterwards: 1 is the placeholder
    bool Asked;
  } cases[] = {
      {"inside the folder", "pics/in.png", false, false, 3, false},
      {"inside, silent", "pics/in.png", false, true, 3, false},
      {"missing inside", "pics/none.png", true, false, 1, false},
      {"leaving the folder", "../" + FElsewhere.Path().filename().string() + "/out.png", true, false, 1, false},
      {"elsewhere, yes", out, true, false, 5, true},
      {"elsewhere, no", out, false, false, 1, true},
      {"elsewhere, silent", out, true, true, 1, false},
      {"file address, yes", "file://" + out, true, false, 5, true},
      {"missing elsewhere", out + ".none", true, false, 1, false},
  };
  for (const auto& c : cases) {
    FAnswer = c.Answer;
    FSilent = c.Silent;
    FAsked.clear();
    const auto doc = Open({c.Address});
    ASSERT_TRUE(doc) << c.Name;
    EXPECT_EQ(PictureWidths(*doc), std::vector<int32_t>{c.Width}) << c.Name;
    EXPECT_EQ(FAsked.size(), c.Asked ? 1u : 0u) << c.Name;
    EXPECT_TRUE(FFetcher.Urls.empty()) << c.Name;
  }
}

TEST_F(LinkedPicturesTest, WebPicturesComeOnceOverACheckedConnectionAndOnlyWhenAllowed) {
  const int32_t before = TempFileCount();
  const struct {
    const char* Name;
    std::vector<std::string> Addresses;
    bool Downloads;
    TFetchStatus Status;
    std::vector<std::string> Urls;
    std::vector<int32_t> Widths;
  } cases[] = {
      {"one address twice",
       {"http://example.com/a.png", "http://example.com/a.png"},
       true,
       TFetchStatus::Done,
       {"https://example.com/a.png"},
       {2, 2}},
      {"downloads off", {"http://example.com/a.png"}, false, TFetchStatus::Done, {}, {1}},
      {"failed download", {"http://example.com/a.png"}, true, TFetchStatus::Failed, {"https://example.com/a.png"}, {1}},
      {"an https address is not fetched", {"https://example.com/a.png"}, true, TFetchStatus::Done, {}, {1}},
      {"a private address", {"http://192.168.1.1/a.png"}, true, TFetchStatus::Done, {}, {1}},
  };
  // Data stays the two-pixel picture from SetUp in every case, so the failed download hands over
  // usable bytes along with its Failed status and must still keep the placeholder.
  for (const auto& c : cases) {
    FDownloads = c.Downloads;
    FFetcher.Status = c.Status;
    FFetcher.Urls.clear();
    FStatus.clear();
    {
      // The inner block ends the document's life before the count below; while it is open, its own
      // picture files would be counted too.
      const auto doc = Open(c.Addresses);
      ASSERT_TRUE(doc) << c.Name;
      EXPECT_EQ(PictureWidths(*doc), c.Widths) << c.Name;
    }
    EXPECT_EQ(FFetcher.Urls, c.Urls) << c.Name;
    if (!c.Urls.empty()) {
      // One fetch gives two messages, whether it fails or serves two fields with the same address;
      // the first names the address without its scheme.
      ASSERT_EQ(FStatus.size(), 2u) << c.Name;
      EXPECT_EQ(FStatus[0], u"Retrieving \"example.com/a.png\" ...") << c.Name;
    }
    // The document's own picture files went with it; what is left would be a download's.
    EXPECT_EQ(TempFileCount(), before) << c.Name << ": downloaded files are deleted";
  }
}

TEST_F(LinkedPicturesTest, OnlyAPlaceholderThatShowsNothingIsReplaced) {
  TDoc doc(true);
  const struct {
    const char* Name;
    uint32_t Colour;
    bool Blank;
  } cases[] = {
      {"white", 0xFFFFFFFF, true},
      {"transparent", 0x00000000, true},
      {"black", 0xFF000000, false},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> png = Png(4, 4, c.Colour);
    auto picture = std::make_unique<TDocPicture>(&doc);
    picture->Image().AssignPicture(png.data(), png.size());
    EXPECT_EQ(FPictures->IsBlankPicture(*picture), c.Blank) << c.Name;
  }
  auto damaged = std::make_unique<TDocPicture>(&doc);
  // The first four bytes are those of a PNG signature but the next four are not, and the kind is
  // set by hand, so the object claims to be a PNG that cannot be decoded.
  const uint8_t junk[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
  damaged->Image().AssignFile(junk, sizeof junk);
  damaged->Image().SetKind(ImageKind::Png);
  EXPECT_TRUE(FPictures->IsBlankPicture(*damaged)) << "what cannot be drawn gives way";
}

}  // namespace
}  // namespace tessarin::test
