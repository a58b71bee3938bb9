// CsvAddresses.h — addresses exported by other programs as comma-separated values: the records
// of the file, the items (header fields) the user imports and their arrangement on the lines of
// an address (the template: one digit "0".."5" per item, never decreasing), and the addresses
// that come out of it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/address/AddressBook.h"

namespace tessarin {

using TCsvRecord = std::vector<std::string>;

// The field separator of the text: "," or ";", whichever its first record holds more of outside
// quotes ("," when neither).
char DetectCsvSeparator(std::string_view text);
// Records as RFC 4180 reads them: a field in double quotes may hold the separator, line breaks
// and doubled quotes; records that hold nothing (empty lines) are left out. Quotes inside an
// unquoted field are kept as they are. A quote that is never closed would swallow the rest of the
// file into one field: it is read as a plain character instead, and the line it stands on (from 1)
// goes to unclosedQuoteLine (0 when every quote closes) so that the user can be told.
std::vector<TCsvRecord> ParseCsvText(std::string_view text, char separator, int32_t* unclosedQuoteLine = nullptr);
// The file's records; a text in UTF-8 is taken to the system's 8-bit code page first. None when
// the file cannot be read.
std::vector<TCsvRecord> ReadCsvFile(const std::filesystem::path& file, int32_t* unclosedQuoteLine = nullptr);
// Two records at least, and a header of two fields at least.
bool IsImportableCsv(const std::vector<TCsvRecord>& records);

// The arrangement of the imported items.
struct TCsvSelection {
  std::vector<std::string> Items;  // header names, in address order
  std::string Template;            // one digit per item
  bool operator==(const TCsvSelection&) const = default;
};

// True when the template fits the items: as long, digits "0".."5" only, never decreasing.
bool IsValidCsvTemplate(const std::string& templ, size_t items);
// The template a new tick or untick gives n items: "0", then pairs of lines, the last item on a
// line of its own (2 -> "01", 4 -> "0112", 6 -> "011223"), never past line 5.
std::string DefaultCsvTemplate(size_t items);
// The selection the dialog starts with: the remembered names and template when the header holds
// every name, else the English or French contact export's address fields, else nothing.
TCsvSelection PreselectCsvItems(const TCsvRecord& header, const std::vector<std::string>& savedNames,
                                const std::string& savedTemplate);
// The items ticked, in header order, with the template for their number.
TCsvSelection SelectionOfTicked(const TCsvRecord& header, const std::vector<bool>& ticked);

// The address of a record: its items' values on their lines, items of a line separated by
// blanks, empty lines left out. Lines are joined by CR LF.
std::string BuildCsvAddress(const TCsvRecord& header, const TCsvRecord& record, const TCsvSelection& selection);
// With four items or more a record that holds only its first item (a name) is left out, unless
// that leaves nothing. Index 0 (the header) is never included.
std::vector<bool> CsvIncludeFlags(const std::vector<TCsvRecord>& records, const TCsvSelection& selection);
// The addresses of the included records; a record without a title line takes "Address <n>".
TEnvAddressList MakeCsvAddresses(const std::vector<TCsvRecord>& records, const TCsvSelection& selection);

// Drag and drop in the template view: the item moves to the line (0..5) at the position (items of
// that line left of the drop point); the lines are then renumbered to start at 0.
void MoveCsvItem(TCsvSelection& selection, size_t item, int32_t line, int32_t position);

}  // namespace tessarin
