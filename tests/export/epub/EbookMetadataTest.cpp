// The remembered metadata blocks, the date rule of the dialog, and the MOBI step against a fake
// launcher: the arguments it gets and every way it can fail.
#include "export/epub/EbookMetadata.h"

#include <gtest/gtest.h>

#include <fstream>

#include "export/epub/MobiConversion.h"
#include "foundation/ScratchFolders.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

TEST(EbookMetadataTest, BlocksRoundTripAndSkipWhatTheyCannotRead) {
  TSaveDocAsEbook_Options options;
  options.Title = u"Title \u00E9\U0001F600";
  options.Publisher = u"House";
  options.Rights = u"All";
  options.Date = u"2020";
  const std::vector<uint8_t> block = EncodeEbookMetadata(options);
  // Empty texts leave no record: tag, length and UTF-16LE text of the four given ones.
  EXPECT_EQ(block.size(), size_t(4 * 7 + 2 * (options.Title.size() + 5 + 3 + 4)));
  EXPECT_EQ(std::string(block.begin(), block.begin() + 3), "TTL");
  TSaveDocAsEbook_Options back;
  DecodeEbookMetadata(block, back);
  EXPECT_TRUE(back.Title == options.Title && back.Publisher == u"House" && back.Rights == u"All" && back.Date == u"2020");
  EXPECT_TRUE(back.Author.empty());

  // Only the publisher and the rights pass from another book.
  TSaveDocAsEbook_Options shared;
  DecodeEbookMetadata(block, shared, true);
  EXPECT_TRUE(shared.Title.empty() && shared.Date.empty());
  EXPECT_TRUE(shared.Publisher == u"House" && shared.Rights == u"All");

  // A record that claims more than the block holds ends the reading; an unknown tag is skipped.
  std::vector<uint8_t> damaged = {'X', 'Y', 'Z', 2, 0, 0, 0, 'a', 0};
  damaged.insert(damaged.end(), block.begin(), block.end());
  damaged.insert(damaged.end(), {'A', 'U', 'T', 0xFF, 0xFF, 0, 0, 'b', 0});
  TSaveDocAsEbook_Options partial;
  DecodeEbookMetadata(damaged, partial);
  EXPECT_TRUE(partial.Title == options.Title);
  EXPECT_TRUE(partial.Author.empty());
}

TEST(EbookMetadataTest, DatesInTheThreeForms) {
  const struct {
    const char16_t* date;
    bool valid;
  } cases[] = {{u"1995", true},        {u"2002-05", true},   {u"2012-07-31", true}, {u"0000", false},
               {u"2002-13", false},    {u"2002-5", false},   {u"2012-07-32", false}, {u"2012-00-10", false},
               {u"20x2", false},       {u"2012/07/31", false}, {u"", false},        {u"2012-07-31 ", false}};
  for (const auto& c : cases) EXPECT_EQ(IsEbookDateValid(c.date), c.valid) << std::u16string(c.date).size();
}

TEST(EbookMetadataTest, StoreKeepsOneBlockPerDocument) {
  TEbookMetaMemory store;
  store.Put("/a.rtf", {1});
  store.Put("/b.rtf", {2});
  store.Put("/a.rtf", {3});
  ASSERT_NE(store.Find("/a.rtf"), nullptr);
  EXPECT_EQ(store.Find("/a.rtf")->Data, std::vector<uint8_t>{3});
  EXPECT_EQ(store.EbookMeta().size(), 2u);
  EXPECT_EQ(store.Find("/c.rtf"), nullptr);
}

TEST(MobiConversionTest, ArgumentsFromTheTemplate) {
  const struct {
    const char* commandTemplate;
    std::vector<std::string> arguments;
  } cases[] = {
      {"\"%1\"", {"/b/my book.epub"}},
      {"", {"/b/my book.epub"}},
      {"-c1 \"%1\" -o out.mobi", {"-c1", "/b/my book.epub", "-o", "out.mobi"}},
      {"-verbose", {"-verbose"}},
      // The book's name is inserted once and never read as part of the template.
      {"%1", {"/b/my book.epub"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MobiConverterArguments(c.commandTemplate, "/b/my book.epub"), c.arguments) << c.commandTemplate;
  EXPECT_EQ(MobiConverterArguments("%1", "/b/%1 \"x\".epub"), std::vector<std::string>{"/b/%1 \"x\".epub"});
}

TEST(MobiConversionTest, ConverterIsStartedWithAnArgumentListAndItsFailuresAreReported) {
  TScratchDir scratch;
  const fs::path program = scratch.Path() / "program";
  const fs::path documents = scratch.Path() / "documents";
  fs::create_directories(program);
  fs::create_directories(documents);
  EXPECT_TRUE(FindMobiConverter(program, documents).empty());
  std::ofstream(documents / "kindlegen") << "#!/bin/sh\n";
  EXPECT_EQ(FindMobiConverter(program, documents), documents / "kindlegen");
  std::ofstream(program / "kindlegen") << "#!/bin/sh\n";
  const fs::path converter = FindMobiConverter(program, documents);
  EXPECT_EQ(converter, program / "kindlegen");

  fs::path started;
  std::vector<std::string> given;
  TConverterRun answer;
  answer.Started = true;
  const TConverterLauncher fake = [&](const fs::path& file, const std::vector<std::string>& arguments) {
    started = file;
    given = arguments;
    return answer;
  };
  const fs::path book = scratch.Path() / "a book; rm -rf x.epub";
  EXPECT_EQ(ConvertEbookToMobi(book, converter, "\"%1\"", fake), "");
  EXPECT_EQ(started, converter);
  EXPECT_EQ(given, std::vector<std::string>{book.string()});

  answer.ExitCode = 2;
  EXPECT_NE(ConvertEbookToMobi(book, converter, "\"%1\"", fake).find("exit code 2"), std::string::npos);
  answer = TConverterRun{};
  answer.Error = "No such file";
  const std::string notStarted = ConvertEbookToMobi(book, converter, "\"%1\"", fake);
  EXPECT_NE(notStarted.find("could not be started: No such file"), std::string::npos) << notStarted;
  // Without a converter there is no step and nothing to report.
  started.clear();
  EXPECT_EQ(ConvertEbookToMobi(book, fs::path(), "\"%1\"", fake), "");
  EXPECT_TRUE(started.empty());
}

}  // namespace
}  // namespace tessarin::test
