// AddressBook.h — address books: plain 8-bit text files in one folder, each entry a title line
// followed by its address lines, entries separated by empty lines. Loading normalises a book:
// equal entries go, equal titles get a number, and the entries come sorted by title.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

constexpr size_t MaxAddressTitle = 128;
constexpr size_t MaxAddressText = 512;

// An address book entry: the address's lines are joined by CR LF.
struct TEnvAddress {
  std::string Title;
  std::string Address;
  bool operator==(const TEnvAddress&) const = default;
};
using TEnvAddressList = std::vector<TEnvAddress>;

// Appends the file's entries, then normalises the list. A missing or unreadable file adds nothing.
void LoadAddressBook(const std::filesystem::path& file, TEnvAddressList& list);
// In file order: an entry whose title is taken and whose address equals that entry's (ignoring
// case) goes; another one with a taken title is renamed "<title> (n)" with the smallest free n
// from 2. The list ends sorted by title, ignoring case.
void NormalizeAddressList(TEnvAddressList& list);
// Where an entry made by the user stands after NormalizeAddressList: the entry of its address
// under its own title (ignoring case), else under a numbered title of the same base ("Bob (3)"
// for a typed "Bob (2)" or "Bob"); -1 when none.
int32_t FindNormalizedAddress(const TEnvAddressList& list, const TEnvAddress& made);
// Replaces the file with the list in the book format. Throws TFileError.
void SaveAddressBook(const std::filesystem::path& file, const TEnvAddressList& list);
// The books' text form, as SaveAddressBook writes it.
std::string AddressBookText(const TEnvAddressList& list);

// The address book folder of the options (empty without options).
std::filesystem::path AddressBookFolder();
// Every "*.txt" of the folder tree, in the order of the file search.
std::vector<std::filesystem::path> ListAddressBooks(const std::filesystem::path& folder);
// The file name without folder and extension.
std::string AddressBookDisplayName(const std::filesystem::path& book);
// folder/"My Address Book <n>.txt" with the smallest n from 1 that names no file.
std::filesystem::path NewAddressBookFileName(const std::filesystem::path& folder);

// Address texts compare ignoring case.
bool SameAddressText(std::string_view a, std::string_view b);
// Every CR LF pair taken out; empty when the address holds nothing else.
std::string WithoutLineBreaks(std::string_view text);
// The address editor's text as a book keeps it: each empty line but the last becomes one space,
// so that the entry keeps its lines where empty lines separate entries.
std::string AddressForBook(std::string_view text);

}  // namespace tessarin
