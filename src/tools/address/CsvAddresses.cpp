/*
 * Turns a contact export in CSV form into address book entries. The file is brought to the 8-bit
 * code page if it is UTF-8, its separator guessed from the first line, and the text parsed into
 * records, of which the first is the header. A selection then names the columns to use and, in a
 * template of the same length, gives one digit per column for the address line it goes on. Those
 * digits must not fall from left to right, as building an address and moving an item both rely on
 * it.
 */
#include "tools/address/CsvAddresses.h"

#include <algorithm>

#include "foundation/CodePages.h"
#include "foundation/Paths.h"
#include "foundation/Utf8.h"

namespace tessarin {

namespace {

constexpr int64_t MaxCsvFileSize = 256 * 1024 * 1024;
constexpr int32_t LastTemplateLine = 5;

// The contact exports of the common mail programs, English and French: their address fields, in
// address order, with the template that puts them on their lines.
constexpr std::string_view EnglishFields[] = {"Name", "Home Street", "Home City", "Home Postal Code", "Home State",
                                              "Home Country/Region"};
constexpr std::string_view EnglishTemplate = "011223";
// The French export also has "D\xE9partement (domicile)", which must be there but is not imported.
constexpr std::string_view FrenchRequired[] = {"Nom", "Rue (domicile)", "Ville (domicile)", "Code postal (domicile)",
                                               "D\xE9partement (domicile)", "Pays/r\xE9gion (domicile)"};
constexpr std::string_view FrenchFields[] = {"Nom", "Rue (domicile)", "Code postal (domicile)", "Ville (domicile)",
                                             "Pays/r\xE9gion (domicile)"};
constexpr std::string_view FrenchTemplate = "01223";

// Gives the first column of that name, so a later column with the same name is not reached.
int32_t HeaderIndex(const TCsvRecord& header, std::string_view name) {
  for (size_t i = 0; i < header.size(); ++i)
    if (IsSameText(header[i], name)) return int32_t(i);
  return -1;
}

template <size_t N>
bool HeaderHoldsAll(const TCsvRecord& header, const std::string_view (&names)[N]) {
  return std::all_of(std::begin(names), std::end(names), [&](std::string_view n) { return HeaderIndex(header, n) >= 0; });
}

// A record may be shorter than the header; its absent fields read as empty.
std::string ValueOf(const TCsvRecord& header, const TCsvRecord& record, const std::string& item) {
  const int32_t i = HeaderIndex(header, item);
  return i >= 0 && size_t(i) < record.size() ? record[size_t(i)] : std::string();
}

bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// Well-formed UTF-8 with at least one character beyond ASCII, or a byte-order mark.
bool LooksLikeUtf8(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return true;
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return false;
  const std::u16string wide = Utf8ToWide(text);
  return wide.find(u'\xFFFD') == std::u16string::npos;
}

}  // namespace

// Counts outside quotes up to the first line break: Name;"Street, No";City has two semicolons and
// no comma that counts, so ';' wins. A tie gives the comma.
char DetectCsvSeparator(std::string_view text) {
  int32_t commas = 0, semicolons = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    else if (quoted) continue;
    else if (c == '\r' || c == '\n') break;
    else if (c == ',') ++commas;
    else if (c == ';') ++semicolons;
  }
  return semicolons > commas ? ';' : ',';
}

// Adds characters to field until a separator or a break closes it. quotedField tells an empty
// quoted value from no value at all: a line holding just "" is a record with one empty field,
// while an empty line gives none.
std::vector<TCsvRecord> ParseCsvText(std::string_view text, char separator, int32_t* unclosedQuoteLine) {
  if (unclosedQuoteLine) *unclosedQuoteLine = 0;
  std::vector<TCsvRecord> records;
  TCsvRecord record;
  std::string field;
  bool inQuotes = false, quotedField = false;
  size_t quoteStart = 0;
  int32_t line = 1, quoteLine = 0;
  const auto endField = [&] {
    record.push_back(std::move(field));
    field.clear();
    quotedField = false;
  };
  const auto endRecord = [&] {
    const bool empty = record.empty() && field.empty() && !quotedField;
    if (!empty) {
      endField();
      records.push_back(std::move(record));
    }
    record.clear();
    field.clear();
    quotedField = false;
  };
  for (size_t i = 0;; ++i) {
    if (i >= text.size()) {
      if (!inQuotes) break;
      // Nothing has left the field since the quote opened: take the quote back as a plain
      // character and read on from there.
      if (unclosedQuoteLine && *unclosedQuoteLine == 0) *unclosedQuoteLine = quoteLine;
      // Resumes just after the quote, as the loop adds one to i. The text "ab,c without a closing
      // quote gives the fields "ab and c. The quote now in field keeps another from opening in the
      // same field, so a further rewind starts later in the text and the loop ends.
      inQuotes = quotedField = false;
      field = "\"";
      i = quoteStart;
      line = quoteLine;
      continue;
    }
    const char c = text[i];
    // A CR LF pair is left to the branches below, which count it as they step over the LF;
    // counting it here too would make two lines of it.
    if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
    if (inQuotes) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field.push_back('"');
          ++i;
        } else {
          inQuotes = false;
        }
      } else if (c == '\r' || c == '\n') {
        // A break inside a field is a line of the value, kept as CR LF.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++line, ++i;
        field += "\r\n";
      } else {
        field.push_back(c);
      }
    } else if (c == '"' && field.empty() && !quotedField) {
      // A quote opens a field at its start; anywhere else outside quotes it is a plain character,
      // as in 5" pipe.
      inQuotes = quotedField = true;
      quoteStart = i;
      quoteLine = line;
    } else if (c == separator) {
      endField();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++line, ++i;
      endRecord();
    } else {
      field.push_back(c);
    }
  }
  endRecord();
  return records;
}

std::vector<TCsvRecord> ReadCsvFile(const std::filesystem::path& file, int32_t* unclosedQuoteLine) {
  if (unclosedQuoteLine) *unclosedQuoteLine = 0;
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(file, MaxCsvFileSize, bytes)) return {};
  std::string text(bytes.begin(), bytes.end());
  if (LooksLikeUtf8(text)) {
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    // The header names above and the books hold 8-bit text, so the conversion has to come before
    // parsing.
    text = WideToAnsi(Utf8ToWide(text), DefaultCodePage());
  }
  return ParseCsvText(text, DetectCsvSeparator(text), unclosedQuoteLine);
}

bool IsImportableCsv(const std::vector<TCsvRecord>& records) { return records.size() >= 2 && records[0].size() >= 2; }

// Accepts one digit from 0 to 5 per item, none lower than the one before: "0112" passes for four
// items, "021" does not for three.
bool IsValidCsvTemplate(const std::string& templ, size_t items) {
  if (templ.size() != items) return false;
  char previous = '0';
  for (char c : templ) {
    if (c < '0' || c > char('0' + LastTemplateLine) || c < previous) return false;
    previous = c;
  }
  return true;
}

std::string DefaultCsvTemplate(size_t items) {
  std::string templ;
  for (size_t i = 0; i < items; ++i) {
    if (i == 0) templ.push_back('0');
    else if (i + 1 == items) templ.push_back(char(std::min<int32_t>(templ.back() - '0' + 1, LastTemplateLine) + '0'));
    else templ.push_back(char('0' + std::min<int32_t>(int32_t((i + 1) / 2), LastTemplateLine)));
  }
  return templ;
}

TCsvSelection PreselectCsvItems(const TCsvRecord& header, const std::vector<std::string>& savedNames,
                                const std::string& savedTemplate) {
  TCsvSelection selection;
  // Saved names count when the header has them all; one absent name falls through to the known
  // exports, and with no match the selection stays empty.
  const bool savedFit = !savedNames.empty() && std::all_of(savedNames.begin(), savedNames.end(), [&](const std::string& n) {
    return HeaderIndex(header, n) >= 0;
  });
  if (savedFit) {
    selection.Items = savedNames;
    selection.Template = savedTemplate;
    if (!IsValidCsvTemplate(selection.Template, savedNames.size())) {
      // Here the first item shares its line too: five items give "00112".
      selection.Template.clear();
      for (size_t i = 0; i < savedNames.size(); ++i)
        selection.Template.push_back(char('0' + std::min<int32_t>(int32_t(i / 2), LastTemplateLine)));
    }
  } else if (HeaderHoldsAll(header, EnglishFields)) {
    for (std::string_view n : EnglishFields) selection.Items.emplace_back(n);
    selection.Template = EnglishTemplate;
  } else if (HeaderHoldsAll(header, FrenchRequired)) {
    for (std::string_view n : FrenchFields) selection.Items.emplace_back(n);
    selection.Template = FrenchTemplate;
  }
  return selection;
}

TCsvSelection SelectionOfTicked(const TCsvRecord& header, const std::vector<bool>& ticked) {
  TCsvSelection selection;
  for (size_t i = 0; i < header.size() && i < ticked.size(); ++i)
    if (ticked[i]) selection.Items.push_back(header[i]);
  selection.Template = DefaultCsvTemplate(selection.Items.size());
  return selection;
}

std::string BuildCsvAddress(const TCsvRecord& header, const TCsvRecord& record, const TCsvSelection& selection) {
  std::string text;
  int32_t previous = 0;
  for (size_t i = 0; i < selection.Items.size() && i < selection.Template.size(); ++i) {
    const int32_t line = selection.Template[i] - '0';
    const std::string value = ValueOf(header, record, selection.Items[i]);
    if (i == 0) {
      for (int32_t k = 0; k < line; ++k) text += "\r\n";
      text += value;
    } else {
      // Skipped lines get a space so that they outlast the removal of empty lines below: template
      // "02" with Bob and Paris gives Bob, a line of one space, Paris. A line whose value is empty
      // gets no space and vanishes.
      for (int32_t k = 0; k < line - previous; ++k) text += k == 0 ? "\r\n" : " \r\n";
      if (!value.empty()) {
        if (!text.empty() && text.back() != '\n' && text.back() != ' ') text.push_back(' ');
        text += value;
      }
    }
    previous = line;
  }
  std::string result;
  std::string_view rest = text;
  for (;;) {
    const size_t end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    if (!line.empty()) {
      if (!result.empty()) result += "\r\n";
      result += line;
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 2);
  }
  return result;
}

// With four or more items, leaves out a record that fills the first item and none of the others,
// such as a bare name. Flag 0 stays false for the header.
std::vector<bool> CsvIncludeFlags(const std::vector<TCsvRecord>& records, const TCsvSelection& selection) {
  std::vector<bool> flags(records.size(), false);
  bool any = false;
  const TCsvRecord empty;
  const TCsvRecord& header = records.empty() ? empty : records[0];
  for (size_t r = 1; r < records.size(); ++r) {
    bool include = true;
    if (selection.Items.size() >= 4) {
      bool othersEmpty = true;
      for (size_t i = 1; i < selection.Items.size(); ++i)
        othersEmpty = othersEmpty && ValueOf(header, records[r], selection.Items[i]).empty();
      include = ValueOf(header, records[r], selection.Items[0]).empty() || !othersEmpty;
    }
    flags[r] = include;
    any = any || include;
  }
  // When that would leave out all records, they are all taken instead.
  if (!any)
    for (size_t r = 1; r < records.size(); ++r) flags[r] = true;
  return flags;
}

TEnvAddressList MakeCsvAddresses(const std::vector<TCsvRecord>& records, const TCsvSelection& selection) {
  TEnvAddressList list;
  if (records.empty()) return list;
  const std::vector<bool> include = CsvIncludeFlags(records, selection);
  for (size_t r = 1; r < records.size(); ++r) {
    if (!include[r]) continue;
    TEnvAddress entry;
    entry.Address = BuildCsvAddress(records[0], records[r], selection);
    // An empty address could not be kept: the book would drop the entry when it is read again.
    if (IsBlank(entry.Address)) continue;
    entry.Title = entry.Address.substr(0, entry.Address.find("\r\n"));
    if (IsBlank(entry.Title)) entry.Title = "Address " + std::to_string(r);
    if (entry.Title.size() > MaxAddressTitle) entry.Title.resize(MaxAddressTitle);
    if (entry.Address.size() > MaxAddressText) entry.Address.resize(MaxAddressText);
    list.push_back(std::move(entry));
  }
  return list;
}

void MoveCsvItem(TCsvSelection& selection, size_t item, int32_t line, int32_t position) {
  std::string& templ = selection.Template;
  if (item >= selection.Items.size() || item >= templ.size()) return;
  line = std::clamp(line, 0, LastTemplateLine);
  position = std::max(position, 0);
  const char digit = templ[item];
  const int32_t inLine = int32_t(std::count(templ.begin(), templ.begin() + std::ptrdiff_t(item), digit));
  if (digit - '0' == line && inLine < position) --position;
  std::string name = std::move(selection.Items[item]);
  selection.Items.erase(selection.Items.begin() + std::ptrdiff_t(item));
  templ.erase(item, 1);
  const char target = char('0' + line);
  if (templ.empty() || templ.back() < target) {
    selection.Items.push_back(std::move(name));
    templ.push_back(target);
  } else {
    // First item on the target line or a later one; the test above ensures there is one. With no
    // item on the target line yet, lineEnd equals first and the item goes in there.
    const size_t first = templ.find_first_not_of(std::string_view("012345").substr(0, size_t(line)));
    size_t lineEnd = first;
    while (lineEnd < templ.size() && templ[lineEnd] == target) ++lineEnd;
    const size_t at = std::min(first + size_t(position), lineEnd);
    selection.Items.insert(selection.Items.begin() + std::ptrdiff_t(at), std::move(name));
    templ.insert(templ.begin() + std::ptrdiff_t(at), target);
  }
  while (!templ.empty() && templ[0] != '0')
    for (char& c : templ) --c;
}

}  // namespace tessarin
