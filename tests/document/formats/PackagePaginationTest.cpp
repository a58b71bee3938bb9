// ODT and DOCX documents laid out into pages on the fake measurer: what the readers make of
// sections, hidden text, text boxes and tables must paginate to the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iostream>
#include <string>
#include <vector>

#include "document/formats/docx/DocxReader.h"
#include "document/formats/odt/OdtReader.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/ContainerBuilders.h"
#include "document/io/TDocLoader.h"
#include "document/layout/EngineServices.h"
#include "document/layout/PaginationFixture.h"
#include "document/model/TSection.h"
#include "foundation/TStyleManager.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

// Answers each message at once and counts it, so a load that raises one goes on without waiting
// for a user. Plain messages get Ok, optional ones No.
class TCountedBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string&, int32_t, int32_t) override { return ++Count, ModalResult::Ok; }
  int32_t ShowOptionalMessage(const std::u16string&, int32_t, int32_t) override { return ++Count, ModalResult::No; }
  int32_t Count = 0;
};

// Adds to the pagination fixture what loading real packages takes: engine services, a style
// manager, message boxes and the two readers. These are installed globally, so each test sets them
// up and takes them down again.
class PackagePaginationTest : public TPaginationTest {
protected:
  void SetUp() override {
    TPaginationTest::SetUp();
    // The note marks, lists and words the program's own services give.
    InstallEngineServices();
    // Comes after the base set-up and the engine services, and takes its default font index from
    // the font manager.
    CreateStyleManager(FontManager().ArialIndex());
    SetMessageBoxes(&Boxes);
    RegisterOdtReader();
    RegisterDocxReader();
  }
  void TearDown() override {
    // The document goes first, while the style manager and services it was loaded with still
    // exist. The rest follows before the base fixture is torn down.
    Doc.reset();
    SetDocReader(TDocFormat::Odt, nullptr);
    SetDocReader(TDocFormat::Docx, nullptr);
    SetMessageBoxes(nullptr);
    FreeStyleManager();
    UninstallEngineServices();
    TPaginationTest::TearDown();
  }

  // Binary mode keeps the zip bytes unchanged. A file that cannot be opened gives an empty string,
  // which LoadBytes turns into a failed load.
  static std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // Read from memory: the load keeps no file, and so needs no folders of its own.
  bool LoadBytes(const std::string& package, TDocFormat format = TDocFormat::Odt) {
    // Each load starts with a new document, so nothing carries over from the previous case or
    // corpus file.
    Doc = std::make_unique<TDoc>(true);
    Doc->SetState(LoadState::QuietOpen, true);
    TDocOpeningOptions options;
    options.Source = DocSource::Memory;
    options.Format = int32_t(format);
    // Only a pointer into the package is handed over, so the string has to outlive the
    // LoadDocument call.
    options.Data = reinterpret_cast<const uint8_t*>(package.data());
    options.DataSize = int32_t(package.size());
    return !package.empty() && LoadDocument(*Doc, options);
  }

  TCountedBoxes Boxes;
  std::unique_ptr<TDoc> Doc;
};

// The body of a package whose content holds the given text.
std::string OdtWithBody(const std::string& body, const std::string& automaticStyles = "") {
  const std::string content =
      "<?xml version=\"1.0\"?><office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:automatic-styles>" + automaticStyles +
      "</office:automatic-styles><office:body><office:text>" + body + "</office:text></office:body></office:document-content>";
  // OpenDocument packages start with an uncompressed mimetype entry, from which the type can be
  // told by the leading bytes; hence its place ahead of content.xml.
  return ZipArchive({{"mimetype", "application/vnd.oasis.opendocument.text", false}, {"content.xml", content, true}});
}

TEST_F(PackagePaginationTest, OdtSectionsAndHiddenTextPaginateToTheEnd) {
  const std::string decls = "<text:sequence-decls><text:sequence-decl text:name=\"Text\"/></text:sequence-decls>";
  // Style H hides a span of text and HP a whole paragraph, so the hidden case covers both ways
  // besides the dedicated hidden elements.
  const std::string hidden = "<style:style style:name=\"H\" style:family=\"text\"><style:text-properties text:display=\"none\"/>"
                             "</style:style><style:style style:name=\"HP\" style:family=\"paragraph\">"
                             "<style:text-properties text:display=\"none\"/></style:style>";
  const struct {
    const char* name;
    std::string body;
    std::string styles;
  } cases[] = {
      {"a section that holds the whole text", decls + "<text:section text:name=\"all\"><text:p/><text:p>text</text:p>"
                                                      "<text:section text:name=\"empty\"/></text:section>", ""},
      {"sections in a row, one empty, the last at the end",
       "<text:p>first</text:p><text:section text:name=\"a\"><text:p>a</text:p></text:section>"
       "<text:section text:name=\"e\"></text:section><text:section text:name=\"b\"><text:p>b</text:p></text:section>", ""},
      {"hidden spans and paragraphs", "<text:p>shown <text:span text:style-name=\"H\">hidden</text:span></text:p>"
                                      "<text:p text:style-name=\"HP\">hidden paragraph</text:p><text:hidden-paragraph/>"
                                      "<text:p><text:hidden-text text:string-value=\"x\"/>end</text:p>", hidden},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Pagination needs a loaded document, so a failed load ends the test here instead of going on
    // to the next case.
    ASSERT_TRUE(LoadBytes(OdtWithBody(c.body, c.styles)));
    // The largest int32_t serves as the upper limit, so the run is not cut short and the
    // completion flag can be expected afterwards.
    ASSERT_NO_THROW(Paginate(*Doc, 0, std::numeric_limits<int32_t>::max()));
    EXPECT_TRUE(Doc->HasState(DocState::PaginationComplete));
    // Brings the section ranges up to date before they are read. An empty section would show up as
    // a first paragraph behind its last, which the nested and the in-between empty sections in the
    // cases could otherwise leave.
    Doc->UpdateSections();
    for (int32_t i = 0; i < Doc->SectionCount(); ++i)
      EXPECT_LE(Doc->Section(i).FirstPar(), Doc->Section(i).LastPar()) << "section " << i << " holds no text";
  }
}

TEST_F(PackagePaginationTest, EveryOdtAndDocxCorpusFilePaginatesToTheEnd) {
  const std::filesystem::path folder = CorpusDir();
  // The corpus is optional: without its folder the test is skipped, not failed.
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  std::vector<std::pair<std::filesystem::path, TDocFormat>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::filesystem::path extension = entry.path().extension();
    if (extension == ".odt") files.emplace_back(entry.path(), TDocFormat::Odt);
    if (extension == ".docx") files.emplace_back(entry.path(), TDocFormat::Docx);
  }
  // Directory iteration has no guaranteed order; sorting makes the files run in the same sequence
  // each time.
  std::sort(files.begin(), files.end());
  int32_t paginated = 0;
  for (const auto& [file, format] : files) {
    // A file the reader refuses is passed over, since this test judges pagination only.
    if (!LoadBytes(ReadBytes(file), format)) continue;
    try {
      Paginate(*Doc, 0, std::numeric_limits<int32_t>::max());
    } catch (const std::exception& e) {
      // An exception is recorded against its file and the loop goes on, so one bad document does
      // not hide the results of the others.
      ADD_FAILURE() << file << ": " << e.what();
    }
    EXPECT_TRUE(Doc->HasState(DocState::PaginationComplete)) << file;
    ++paginated;
  }
  // Keeps the test from passing when no file was found or every one was refused.
  EXPECT_GT(paginated, 0);
}

}  // namespace
}  // namespace tessarin::test
