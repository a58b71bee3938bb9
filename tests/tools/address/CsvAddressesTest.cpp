// CSV address import: reading the records (quotes, separators, encodings), the items the dialog
// starts with, the arrangement of items on lines, and the addresses that come out.
#include "tools/address/CsvAddresses.h"

#include <gtest/gtest.h>

#include "foundation/ScratchFolders.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

TEST(CsvAddressesTest, QuotedFieldsKeepSeparatorsQuotesAndLineBreaks) {
  const std::string text =
      "Name,Street,City\r\n"
      "\"Smith, John\",\"12 \"\"Long\"\" Road\",Springfield\r\n"
      "\r\n"
      "Jane,\"Flat 2\nHigh Street\",\r\n"
      "Bob,5 Lane,Town";
  // The empty line gives no record, while the last line counts although no line end closes it.
  const std::vector<TCsvRecord> records = ParseCsvText(text, DetectCsvSeparator(text));
  ASSERT_EQ(records.size(), 4u);
  // A doubled quote inside a quoted field stands for one quote.
  EXPECT_EQ(records[1], (TCsvRecord{"Smith, John", "12 \"Long\" Road", "Springfield"}));
  // The bare LF inside the quotes comes out as CR LF, and the comma at the end of the record opens
  // a third, empty field.
  EXPECT_EQ(records[2], (TCsvRecord{"Jane", "Flat 2\r\nHigh Street", ""}));
  EXPECT_EQ(records[3], (TCsvRecord{"Bob", "5 Lane", "Town"}));
}

TEST(CsvAddressesTest, AQuoteThatNeverClosesIsReadAsTextAndItsLineNamed) {
  const struct {
    std::string_view text;
    int32_t line;
    std::vector<TCsvRecord> records;
  } cases[] = {
      {"Name,Street\r\n\"Smith,1 Road\r\nJane,2 Lane\r\nBob,3 Way\r\n", 2,
       {{"Name", "Street"}, {"\"Smith", "1 Road"}, {"Jane", "2 Lane"}, {"Bob", "3 Way"}}},
      // A well-formed multi-line field before the bad one still counts its lines.
      {"Name,Street\n\"Jo\nAnn\",1 Road\nKim,\"2 Lane\nBob,3 Way", 4,
       {{"Name", "Street"}, {"Jo\r\nAnn", "1 Road"}, {"Kim", "\"2 Lane"}, {"Bob", "3 Way"}}},
      // Lone CR line ends count as lines too.
      {"Name,Street\rA,\"x\rB,y\r", 2, {{"Name", "Street"}, {"A", "\"x"}, {"B", "y"}}},
      {"Name,Street\r\n\"A \"\"B\"\"\",1\r\n", 0, {{"Name", "Street"}, {"A \"B\"", "1"}}},
  };
  for (const auto& c : cases) {
    // Starts at -1 so that the expected 0 shows the parser wrote it.
    int32_t line = -1;
    EXPECT_EQ(ParseCsvText(c.text, ',', &line), c.records) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
  }
}

TEST(CsvAddressesTest, TheSeparatorIsDetectedPerFile) {
  // The header decides: in the second case it has only a comma, and the semicolon in the next
  // record changes nothing. Separators inside quotes do not count, and a header with neither gives
  // a comma.
  const struct {
    std::string_view text;
    char separator;
  } cases[] = {
      {"Nom;Rue;Ville\r\nA;B,C;D", ';'},
      {"Name,Street\r\nA;B,C", ','},
      {"\"a;b;c\",d\r\n", ','},
      {"single\r\n", ','},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectCsvSeparator(c.text), c.separator) << c.text;
  const std::vector<TCsvRecord> records = ParseCsvText("Nom;Rue\r\n\"Dupont; Jean\";1 rue Haute", ';');
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1], (TCsvRecord{"Dupont; Jean", "1 rue Haute"}));
}

TEST(CsvAddressesTest, AFileNeedsTwoRecordsAndAHeaderOfTwoFields) {
  TScratchDir scratch;
  // The first case has four records but a header of one field, and the second has a header alone.
  // In the last one the empty line between the two records does no harm.
  const struct {
    std::string_view text;
    bool valid;
  } cases[] = {
      {"Name\r\nA\r\nB\r\nC\r\n", false},
      {"Name,Street\r\n", false},
      {"", false},
      {"Name,Street\r\n\r\nA,B\r\n", true},
  };
  for (const auto& c : cases) {
    WriteText(scratch.Path() / "in.csv", c.text);
    EXPECT_EQ(IsImportableCsv(ReadCsvFile(scratch.Path() / "in.csv")), c.valid) << c.text;
  }
}

TEST(CsvAddressesTest, Utf8FilesComeToTheEightBitCodePage) {
  TScratchDir scratch;
  WriteText(scratch.Path() / "fr.csv", "\xEF\xBB\xBFNom;D\xC3\xA9partement (domicile)\r\nA;B\r\n");
  // The reader also finds the semicolon by itself. The two UTF-8 bytes C3 A9 become the single
  // byte E9, which is how the headers below spell their accented names.
  const std::vector<TCsvRecord> records = ReadCsvFile(scratch.Path() / "fr.csv");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0][1], "D\xE9partement (domicile)");
}

const TCsvRecord EnglishHeader{"First Name", "Name",      "Home Street", "Home City", "Home Postal Code",
                               "Home State", "Home Country/Region", "E-mail"};
const TCsvRecord FrenchHeader{"Nom",
                              "Rue (domicile)",
                              "Ville (domicile)",
                              "Code postal (domicile)",
                              "D\xE9partement (domicile)",
                              "Pays/r\xE9gion (domicile)"};

TEST(CsvAddressesTest, ExportsInEnglishAndFrenchComeUpWithTheirAddressFields) {
  // No remembered names and no template, so the choice rests on the header's names alone; "First
  // Name" and "E-mail" are not taken.
  const TCsvSelection english = PreselectCsvItems(EnglishHeader, {}, "");
  EXPECT_EQ(english.Items, (std::vector<std::string>{"Name", "Home Street", "Home City", "Home Postal Code",
                                                     "Home State", "Home Country/Region"}));
  EXPECT_EQ(english.Template, "011223");
  const TCsvSelection french = PreselectCsvItems(FrenchHeader, {}, "");
  // The items do not follow the header's order here: the postal code moves before the town, which
  // gives "69001 Lyon" below, and the département is left out.
  EXPECT_EQ(french.Items, (std::vector<std::string>{"Nom", "Rue (domicile)", "Code postal (domicile)",
                                                    "Ville (domicile)", "Pays/r\xE9gion (domicile)"}));
  EXPECT_EQ(french.Template, "01223");
  const TCsvRecord record{"Dupont", "1 rue Haute", "Lyon", "69001", "Rh\xF4ne", "France"};
  EXPECT_EQ(BuildCsvAddress(FrenchHeader, record, french), "Dupont\r\n1 rue Haute\r\n69001 Lyon\r\nFrance");
  EXPECT_TRUE(PreselectCsvItems({"A", "B"}, {}, "").Items.empty());
}

TEST(CsvAddressesTest, RememberedItemsWinWhenTheHeaderHoldsThemAndABadTemplateIsRebuilt) {
  // A remembered template is kept only if it fits its items. "01" is too short for three, "021"
  // goes back to an earlier line and "06x" holds a letter. The rebuilt "001" puts the first two
  // items together, unlike DefaultCsvTemplate, which gives "012" for three.
  const struct {
    std::vector<std::string> names;
    std::string templ, expected;
  } cases[] = {
      {{"Name", "E-mail", "Home City"}, "012", "012"},
      {{"Name", "E-mail", "Home City"}, "01", "001"},
      {{"Name", "E-mail", "Home City"}, "021", "001"},
      {{"Name", "E-mail", "Home City"}, "06x", "001"},
  };
  for (const auto& c : cases) {
    const TCsvSelection s = PreselectCsvItems(EnglishHeader, c.names, c.templ);
    EXPECT_EQ(s.Items, c.names);
    EXPECT_EQ(s.Template, c.expected) << c.templ;
  }
  // A remembered name the header lacks: the export's own fields instead.
  EXPECT_EQ(PreselectCsvItems(EnglishHeader, {"Name", "Fax"}, "01").Template, "011223");
}

TEST(CsvAddressesTest, TickingRebuildsTheTemplate) {
  const struct {
    size_t items;
    std::string_view templ;
  } cases[] = {{0, ""}, {1, "0"}, {2, "01"}, {3, "012"}, {4, "0112"}, {6, "011223"}, {12, "011223344555"}};
  for (const auto& c : cases) EXPECT_EQ(DefaultCsvTemplate(c.items), c.templ) << c.items;
  // The ticks run parallel to the header: 1, 3 and 7 are set, and the items come in header order.
  const TCsvSelection s = SelectionOfTicked(EnglishHeader, {false, true, false, true, false, false, false, true});
  EXPECT_EQ(s.Items, (std::vector<std::string>{"Name", "Home City", "E-mail"}));
  EXPECT_EQ(s.Template, "012");
}

TEST(CsvAddressesTest, AddressesPutItemsOfALineTogetherAndKeepSkippedLinesAsBlanks) {
  const TCsvRecord header{"A", "B", "C", "D"};
  // Items on one line are joined by a blank, and an empty one leaves no stray blank. A line whose
  // items are all empty disappears, but a line number the template skips, such as 1 in "0023",
  // becomes a line of one blank. Fields missing from a short record count as empty.
  const struct {
    TCsvRecord record;
    std::string templ, address;
  } cases[] = {
      {{"a", "b", "c", "d"}, "0112", "a\r\nb c\r\nd"},
      {{"a", "", "c", "d"}, "0112", "a\r\nc\r\nd"},
      {{"a", "", "", "d"}, "0112", "a\r\nd"},
      {{"a", "b", "c", "d"}, "0023", "a b\r\n \r\nc\r\nd"},
      {{"a", "b"}, "0123", "a\r\nb"},
  };
  for (const auto& c : cases) {
    const TCsvSelection s{{"A", "B", "C", "D"}, c.templ};
    EXPECT_EQ(BuildCsvAddress(header, c.record, s), c.address) << c.templ;
  }
}

TEST(CsvAddressesTest, WithFourItemsARecordOfOnlyANameIsLeftOut) {
  const std::vector<TCsvRecord> records{
      {"Name", "Street", "City", "Country"}, {"Ann", "", "", ""}, {"Bob", "1 Road", "Town", "UK"}, {"", "", "", ""}};
  // The first record is the header and gives no address. Ann has only a name and is dropped; the
  // wholly empty record is dropped here and with three items too.
  TEnvAddressList four = MakeCsvAddresses(records, {{"Name", "Street", "City", "Country"}, "0123"});
  ASSERT_EQ(four.size(), 1u);
  // The title is the first line of the address, which stays in the address as well.
  EXPECT_EQ(four[0], (TEnvAddress{"Bob", "Bob\r\n1 Road\r\nTown\r\nUK"}));
  const TEnvAddressList three = MakeCsvAddresses(records, {{"Name", "Street", "City"}, "012"});
  ASSERT_EQ(three.size(), 2u);
  EXPECT_EQ(three[0], (TEnvAddress{"Ann", "Ann"}));
  // Only names everywhere: nothing passes the test, so everything is imported.
  const std::vector<TCsvRecord> names{{"Name", "Street", "City", "Country"}, {"Ann"}, {"Cid"}};
  EXPECT_EQ(MakeCsvAddresses(names, {{"Name", "Street", "City", "Country"}, "0123"}).size(), 2u);
  // A record whose first line is blank takes a numbered title.
  const std::vector<TCsvRecord> noName{{"Name", "Street"}, {"Ann", "1 Road"}, {"", "2 Road"}};
  const TEnvAddressList numbered = MakeCsvAddresses(noName, {{"Name", "Street"}, "02"});
  ASSERT_EQ(numbered.size(), 2u);
  EXPECT_EQ(numbered[0], (TEnvAddress{"Ann", "Ann\r\n \r\n1 Road"}));
  EXPECT_EQ(numbered[1], (TEnvAddress{"Address 2", " \r\n2 Road"}));
}

TEST(CsvAddressesTest, DroppingAnItemMovesItAndRenumbersTheLines) {
  const struct {
    std::string templ;
    size_t item;
    int32_t line, position;
    std::vector<std::string> items;
    std::string result;
  } cases[] = {
      // The only item of line 0 to line 2: the lines move up so that the template starts at 0.
      {"012", 0, 2, 1, {"B", "C", "A"}, "011"},
      // Within its own line, to the end: the item's own place does not count.
      {"0112", 1, 1, 2, {"A", "C", "B", "D"}, "0112"},
      // To an empty line past the last one.
      {"0112", 1, 4, 0, {"A", "C", "D", "B"}, "0124"},
      // Before everything on line 0.
      {"0112", 3, 0, 0, {"D", "A", "B", "C"}, "0011"},
      // A position past the line's items stays on the line.
      {"0122", 1, 0, 9, {"A", "B", "C", "D"}, "0022"},
  };
  for (const auto& c : cases) {
    TCsvSelection s{{"A", "B", "C", "D"}, c.templ};
    // The template needs one digit per item, so the three-digit case drops "D".
    s.Items.resize(c.templ.size());
    // Items and template change together, in place.
    MoveCsvItem(s, c.item, c.line, c.position);
    EXPECT_EQ(s.Items, c.items) << c.templ << " item " << c.item;
    EXPECT_EQ(s.Template, c.result) << c.templ << " item " << c.item;
  }
}

}  // namespace
}  // namespace tessarin::test
