// Address books: reading with its damaged and odd lines, normalising titles and duplicates,
// writing, and the name of a new book.
#include "tools/address/AddressBook.h"

#include <gtest/gtest.h>

#include "foundation/ScratchFolders.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Loads into a fresh list, so a test sees just the entries of its text; LoadAddressBook itself
// adds to the list it is given.
TEnvAddressList Load(const TScratchDir& scratch, std::string_view text) {
  const fs::path file = scratch.Path() / "Book.txt";
  WriteText(file, text);
  TEnvAddressList list;
  LoadAddressBook(file, list);
  return list;
}

TEST(AddressBookTest, ReadsEntriesSeparatedByEmptyLinesSortedByTitle) {
  TScratchDir scratch;
  // A run of empty lines separates like a single one. The order ignores case: by bytes "Office"
  // would come before "home".
  const TEnvAddressList list = Load(scratch, "Office\r\n3 Main Street\r\n\r\n\r\n\r\nhome\r\n12 Long Road\r\nSpringfield\r\n");
  EXPECT_EQ(list, (TEnvAddressList{{"home", "12 Long Road\r\nSpringfield"}, {"Office", "3 Main Street"}}));
}

TEST(AddressBookTest, DamagedLinesGiveNoEntryAndLongTextsAreCut) {
  TScratchDir scratch;
  // A title without address lines, LF-only and CR-only line ends, an overlong title and address.
  const std::string longTitle(200, 'T');
  const std::string longLine(600, 'a');
  // Four blocks go in and three entries come out, because "Lonely" has no address line. An empty
  // line ends an entry in each of the three line-end styles.
  const TEnvAddressList list =
      Load(scratch, "Lonely\r\n\r\nUnix\nline 1\nline 2\n\nMac\rline\r\r" + longTitle + "\r\n" + longLine + "\r\n\r\n");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], (TEnvAddress{"Mac", "line"}));
  // The title is cut from 200 characters to 128 and the address from 600 to 512.
  EXPECT_EQ(list[1].Title, std::string(128, 'T'));
  EXPECT_EQ(list[1].Address, std::string(512, 'a'));
  EXPECT_EQ(list[2], (TEnvAddress{"Unix", "line 1\r\nline 2"}));
}

TEST(AddressBookTest, AMissingOrEmptyFileAddsNothing) {
  TScratchDir scratch;
  TEnvAddressList list{{"Kept", "1 Road"}};
  // A missing file neither throws nor clears what the list already holds.
  LoadAddressBook(scratch.Path() / "none.txt", list);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_TRUE(Load(scratch, "").empty());
  EXPECT_TRUE(Load(scratch, "\r\n\r\n").empty());
}

TEST(AddressBookTest, NormalisingDropsDuplicatesAndNumbersEqualTitles) {
  const struct {
    // Entries that differ only in case are one, and the first spelling stays. A numbered ending is
    // taken off before titles are compared, so "Home (2)" counts as a fourth "Home" and becomes
    // "Home (4)", while the second "Home" takes the number 2. The last case shows the sorting,
    // again without regard to case.
    TEnvAddressList in, out;
  } cases[] = {
      {{{"Home", "1 Road"}, {"HOME", "1 ROAD"}}, {{"Home", "1 Road"}}},
      {{{"Home", "1 Road"}, {"Home", "2 Road"}, {"Home", "3 Road"}, {"Home (2)", "4 Road"}},
       {{"Home", "1 Road"}, {"Home (2)", "2 Road"}, {"Home (3)", "3 Road"}, {"Home (4)", "4 Road"}}},
      // No blank before the parenthesis: the ending is part of the name.
      {{{"Ab(2)", "1 Road"}, {"Ab(2)", "2 Road"}}, {{"Ab(2)", "1 Road"}, {"Ab(2) (2)", "2 Road"}}},
      // Four characters or fewer keep their ending too.
      {{{" (2)", "1"}, {" (2)", "2"}}, {{" (2)", "1"}, {" (2) (2)", "2"}}},
      {{{"b", "x"}, {"C", "y"}, {"a", "z"}}, {{"a", "z"}, {"b", "x"}, {"C", "y"}}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    TEnvAddressList list = cases[i].in;
    NormalizeAddressList(list);
    EXPECT_EQ(list, cases[i].out) << "case " << i;
  }
}

TEST(AddressBookTest, WritesEntriesWithOneEmptyLineBetweenAndReadsThemBack) {
  TScratchDir scratch;
  const fs::path file = scratch.Path() / "Out.txt";
  const TEnvAddressList list{{"Home", "12 Long Road\r\nSpringfield"}, {"Office", "3 Main Street"}};
  SaveAddressBook(file, list);
  // The last entry ends with its own line break but no empty line after it.
  EXPECT_EQ(ReadText(file), "Home\r\n12 Long Road\r\nSpringfield\r\n\r\nOffice\r\n3 Main Street\r\n");
  TEnvAddressList back;
  LoadAddressBook(file, back);
  EXPECT_EQ(back, list);
  // Saving does not create missing folders; it throws.
  EXPECT_THROW(SaveAddressBook(scratch.Path() / "missing" / "folder" / "x.txt", list), std::exception);
}

TEST(AddressBookTest, EditedAddressesKeepTheirEmptyLinesAsBlanks) {
  // An empty line would end the entry when the book is read back, so a blank is put on it. The
  // closing line break makes no extra line.
  EXPECT_EQ(AddressForBook("Jo\r\n\r\n1 Road\r\n"), "Jo\r\n \r\n1 Road\r\n");
  EXPECT_EQ(AddressForBook("Jo"), "Jo");
  EXPECT_EQ(WithoutLineBreaks("\r\n\r\n"), "");
  EXPECT_EQ(WithoutLineBreaks("a\r\nb"), "ab");
}

TEST(AddressBookTest, ANewBookTakesTheFirstFreeNumberAndBooksAreFoundInSubfolders) {
  TScratchDir scratch;
  const fs::path folder = scratch.Path() / "Address Books";
  // Nothing has been written to the folder yet, and a name is given all the same.
  EXPECT_EQ(NewAddressBookFileName(folder), folder / "My Address Book 1.txt");
  WriteText(folder / "My Address Book 1.txt", "");
  WriteText(folder / "Work" / "Clients.txt", "");
  WriteText(folder / "notes.doc", "");
  EXPECT_EQ(NewAddressBookFileName(folder), folder / "My Address Book 2.txt");
  std::vector<fs::path> books = ListAddressBooks(folder);
  // Sorted so that the comparison, and books[1] below, do not depend on the order of the listing.
  std::sort(books.begin(), books.end());
  // The .doc file is left out, and the book in "Work" is found.
  EXPECT_EQ(books, (std::vector<fs::path>{folder / "My Address Book 1.txt", folder / "Work" / "Clients.txt"}));
  EXPECT_EQ(AddressBookDisplayName(books[1]), "Clients");
}

}  // namespace
}  // namespace tessarin::test
