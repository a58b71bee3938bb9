/*
 * Builds and keeps the AutoCorrect data of one primary language and hands out one such set per
 * language. Loading starts from defaults that depend on the language, lays the stored settings
 * over them and merges the shipped word lists with the user's additions and removals. Saving works
 * that difference out again, so for these lists the store holds only what departs from the shipped
 * ones. The replacement list has a first-letter index that must be rebuilt after the list changes.
 * The free functions turn space tables and replacement list files into text and back, and the
 * manager makes a set when its language is first asked for.
 */
#include "language/autocorrect/TAutocorrectLangOptions.h"

#include <algorithm>

#include "document/layout/CharClasses.h"
#include "foundation/CharTables.h"
#include "foundation/CodePages.h"
#include "foundation/ConstantTables.h"
#include "foundation/OverusedWords.h"
#include "foundation/SettingsBlocks.h"
#include "foundation/StringUtils.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TSettingsStorage.h"
#include "foundation/Utf8.h"
#include "language/autocorrect/WordListResources.h"
#include "language/hyphenation/THyphManager.h"

namespace tessarin {

namespace {

// Compared with LangId, which has the sublanguage bits masked off: 0x40C & 0x3FF is 12, and 0x407
// & 0x3FF is 7.
constexpr int32_t LangOptionFrench = 12;
constexpr int32_t German = 7;
// Upper end of the ids that SaveSettings of the manager looks up in the store when everything is
// to be saved.
constexpr int32_t HighestLanguageId = 146;
// Its length of 4 is relied on elsewhere: GetReplacePair cuts the first 4 characters off, and
// ReplaceEntriesFromFile writes the same marker as a literal.
constexpr const char* HexMarker = "^_#U";

std::string SectionOf(int32_t id) { return "Autocorrect\\" + std::to_string(id); }

std::string IdText(const char* name, int32_t id) { return std::string(name) + "_" + std::to_string(id); }

// The entry with its replacement in the stored form: "^_#U" and the UTF-16 in hexadecimal.
std::string NormaliseReplacement(const std::string& entry, int32_t codePage) {
  // "teh", Tab, "the" becomes "teh", Tab, the marker and the hexadecimal of "the". A right side
  // that already has the marker stays as it is, so applying this twice changes nothing more.
  const size_t tab = entry.find('\t');
  if (tab != std::string::npos) {
    const std::string right = entry.substr(tab + 1);
    if (right.starts_with(HexMarker)) return entry;
    return entry.substr(0, tab) + '\t' + HexMarker + WideToHex(AnsiToWide(right, codePage));
  }
  // Without a Tab the whole entry is converted. The marker alone, just 4 characters, does not
  // count as stored form and is converted like other text.
  if (entry.size() > 4 && entry.starts_with(HexMarker)) return entry;
  return HexMarker + WideToHex(AnsiToWide(entry, codePage));
}

// A linear search, so the list need not be sorted.
bool ListContains(const std::vector<std::string>& list, const std::string& entry, bool caseSensitive) {
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& e) { return CompareAutocorrectText(e, entry, caseSensitive) == 0; });
}

// Inserts at the sorted place; an entry equal under the comparison is not added twice.
void SortedAdd(std::vector<std::string>& list, const std::string& entry, bool caseSensitive) {
  // The binary search needs a list already sorted with the same caseSensitive value; another order
  // would put the entry in the wrong place or miss its equal.
  const auto at = std::lower_bound(list.begin(), list.end(), entry, [caseSensitive](const std::string& a, const std::string& b) {
    return CompareAutocorrectText(a, b, caseSensitive) < 0;
  });
  if (at != list.end() && CompareAutocorrectText(*at, entry, caseSensitive) == 0) return;
  list.insert(at, entry);
}

void SortList(std::vector<std::string>& list, bool caseSensitive) {
  // Stable, so entries that compare equal keep the order they had.
  std::stable_sort(list.begin(), list.end(), [caseSensitive](const std::string& a, const std::string& b) {
    return CompareAutocorrectText(a, b, caseSensitive) < 0;
  });
}

std::vector<std::string> DefaultList(const std::string& resource, bool normalise, int32_t codePage) {
  std::vector<std::string> defaults;
  LoadTxtResourceList(defaults, resource);
  // Expansion has to come before the conversion: the prefix bytes refer to the plain text of the
  // entry before, and the conversion would turn a prefix byte into hexadecimal digits.
  ExpandFrontCodedList(defaults);
  if (normalise)
    for (std::string& entry : defaults) entry = NormaliseReplacement(entry, codePage);
  return defaults;
}

std::vector<std::string> ReadLines(TSettingsStorage* store, const std::string& name) {
  if (!store) return {};
  // Line breaks are kept escaped in the store, so they are restored before the text is split;
  // SaveMergedList does the reverse.
  return SplitTextLines(UnescapeLineBreaks(store->ReadLongString(name, "")));
}

std::vector<std::string> MergedList(TSettingsStorage* store, const std::string& name, const std::string& resource,
                                    bool caseSensitive, bool normalise, int32_t codePage) {
  // The user's additions are stored under the plain name and the removed shipped entries under the
  // name with "_Rmv".
  std::vector<std::string> user = ReadLines(store, name);
  std::vector<std::string> removed = ReadLines(store, name + "_Rmv");
  if (normalise) {
    // Both lists must be in the same form as the shipped entries, since whole entries are
    // compared; a removal left in plain form would not match its default.
    for (std::string& line : user) line = NormaliseReplacement(line, codePage);
    for (std::string& line : removed) line = NormaliseReplacement(line, codePage);
  }
  std::vector<std::string> result;
  for (const std::string& line : user)
    if (!line.empty()) SortedAdd(result, line, caseSensitive);
  const std::vector<std::string> defaults = DefaultList(resource, normalise, codePage);
  // The user's entries are in already, so a default equal to one of them is dropped by SortedAdd.
  // Going backwards makes the last of several equal defaults the one that stays.
  for (auto it = defaults.rbegin(); it != defaults.rend(); ++it) {
    if (it->empty() || ListContains(removed, *it, caseSensitive)) continue;
    SortedAdd(result, *it, caseSensitive);
  }
  return result;
}

// The inverse of MergedList. If the user changes a shipped "teh" from one replacement to another,
// the new entry differs as a whole and goes to the additions, while the shipped one is no longer
// found in the current list and goes to the removals. Loading then leaves the old one out.
void SaveMergedList(TSettingsStorage& store, const std::string& name, const std::string& resource,
                    const std::vector<std::string>& current, bool caseSensitive, bool normalise, int32_t codePage) {
  std::vector<std::string> defaults = DefaultList(resource, normalise, codePage);
  // Sorting only fixes the order in which the removals are written, as the lookups are linear.
  SortList(defaults, caseSensitive);
  std::vector<std::string> added, removed;
  for (const std::string& entry : current)
    if (!ListContains(defaults, entry, caseSensitive)) added.push_back(entry);
  for (const std::string& entry : defaults)
    if (!entry.empty() && !ListContains(current, entry, caseSensitive)) removed.push_back(entry);
  // Both values are written even when empty, so that an addition or removal stored earlier does
  // not survive once it has been taken back.
  store.WriteLongString(name, EscapeLineBreaks(JoinTextLines(added)));
  store.WriteLongString(name + "_Rmv", EscapeLineBreaks(JoinTextLines(removed)));
}

// The signs a user can switch: word separators above 32, and indexes 14 and 15, which stand for
// the dashes 151 and 150. The other control codes and the space are left out, and the four table
// functions below share this test.
bool IsConfigurableSign(int32_t index) {
  return (index > 32 || index == 14 || index == 15) && InClass(WordSeparators(), uint8_t(index));
}

// The result has room for 256 entries, so the table may not be longer; entries it does not supply
// stay 0.
std::array<uint8_t, 256> ToArray(const TCharTable& table) {
  std::array<uint8_t, 256> result{};
  std::copy(table.begin(), table.end(), result.begin());
  return result;
}

std::string ReplaceResourceName(int32_t id) {
  // Loading and saving both take the name from here. They must agree on the list, or the saved
  // difference would be applied to other defaults than those it was taken from.
  const std::string own = IdText("RplcTxt", id);
  return TxtResourceExists(own) ? own : "RplcTxt_Def";
}

}  // namespace

int32_t CompareAutocorrectText(std::string_view a, std::string_view b, bool caseSensitive) {
  // Case only breaks ties: with caseSensitive, words that differ in more than case are still
  // ordered without regard to it.
  const int32_t folded = CompareWordsIgnoringCase(a, b);
  if (folded != 0 || !caseSensitive) return folded;
  // Equal but for case: lower case first, as the locale's comparison orders them.
  const int32_t raw = b.compare(a);
  return raw < 0 ? -1 : raw > 0 ? 1 : 0;
}

TAutocorrectLangOptions::TAutocorrectLangOptions(int32_t langId, TSettingsStorage* store, int32_t systemLocale) {
  // Drops the sublanguage, so 0x409 and 0x809 both give 9. It must be set before Load, which uses
  // it for the defaults, the section and the code page.
  LangId = langId & 0x3FF;
  Load(store, systemLocale);
}

// A locale needs a sublanguage, so the default one is put back: 9 | 0x400 is 0x409.
int32_t TAutocorrectLangOptions::CodePage() const { return GetLocaleCodePage(LangId | 0x400); }

void TAutocorrectLangOptions::Load(TSettingsStorage* store, int32_t systemLocale) {
  // Stays -1 when the table has no row for the language.
  LangFlagsIndex = -1;
  for (size_t row = 0; row < LangSpecificAutoCorrectFlags.size(); ++row)
    if (LangSpecificAutoCorrectFlags[row].Language == LangId) LangFlagsIndex = int32_t(row);
  const TAutoCorrectSeparators defaults = DefaultAutoCorrectSeparators(LangId, systemLocale);
  const auto defaultLeft = ToArray(defaults.Left);
  const auto defaultRight = ToArray(defaults.Right);
  // For French the bit of value 2 starts cleared; the other languages start with the 31 low bits
  // set.
  const uint32_t defaultFlags = LangId == LangOptionFrench ? 0x7FFFFFFD : 0x7FFFFFFF;
  const uint8_t defaultQuotes = LangId == German ? 2 : LangId == LangOptionFrench ? 1 : 0;
  // The defaults are assigned first so that the set is complete when there is no store.
  LangFlags = defaultFlags;
  AllowQuotes = true;
  Quotes = defaultQuotes;
  SepL = defaultLeft;
  SepR = defaultRight;
  TwoSentSpcs = true;
  NonbrSpcs = true;
  const int32_t codePage = CodePage();
  std::string root;
  if (store) {
    root = store->RootPath();
    store->OpenSection(SectionOf(LangId));
    LangFlags = uint32_t(store->ReadInteger("Flags", 0, 0x7FFFFFFF, int32_t(defaultFlags)));
    AllowQuotes = store->ReadBool("AllowQuotes", true);
    Quotes = uint8_t(store->ReadInteger("Quotes", 0, 3, defaultQuotes));
    // A single zero character serves as the default, to tell a missing value from a stored empty
    // string. Missing gives the whole default table, while an empty string means that no sign
    // above 32 is set.
    const std::string missing(1, '\0');
    const std::string left = store->ReadString("SepL", missing);
    const std::string right = store->ReadString("SepR", missing);
    SepL = SeparatorTableFromString(left == missing ? nullptr : &left, defaultLeft);
    SepR = SeparatorTableFromString(right == missing ? nullptr : &right, defaultRight);
    TwoSentSpcs = store->ReadBool("TwoSentSpcs", true);
    NonbrSpcs = store->ReadBool("NonbrSpcs", true);
    // The list reads below name no section, so the root path itself is moved into the language's
    // section. The end of Load puts it back for the next user of the store.
    store->SetRootPath(root + SectionOf(LangId) + "\\");
  }
  CapSentEx = MergedList(store, "CapSentEx", IdText("CapSentEx", LangId), false, false, codePage);
  OtherEx = MergedList(store, "OtherEx", IdText("OtherEx", LangId), false, false, codePage);
  ReplaceList = MergedList(store, "RplcTxt", ReplaceResourceName(LangId), true, true, codePage);
  // Has to follow the merge, as the index holds positions in the finished list.
  RebuildReplaceIndex();
  const std::string ordinals = IdText("Ordinals", LangId);
  if (TxtResourceExists(ordinals)) {
    // Shipped ordinals take the place of the user's and are marked as not editable, which also
    // keeps SaveSettings from writing them.
    LoadTxtResourceList(Ordinals, ordinals);
    OrdinalsEditable = false;
  } else {
    Ordinals = ReadLines(store, "Ordinals");
    OrdinalsEditable = true;
  }
  // A single empty line is what an empty text can split into, and it counts as no ordinals.
  if (Ordinals.size() == 1 && Ordinals[0].empty()) Ordinals.clear();
  OrdinalsSorted = false;
  RunDecisions.clear();
  if (store) store->SetRootPath(root);
}

std::unique_ptr<TAutocorrectLangOptions> TAutocorrectLangOptions::CreateCopy(const TAutocorrectLangOptions& source) {
  std::unique_ptr<TAutocorrectLangOptions> copy(new TAutocorrectLangOptions());
  copy->Assign(source);
  return copy;
}

void TAutocorrectLangOptions::Assign(const TAutocorrectLangOptions& source) {
  OrdinalsSorted = source.OrdinalsSorted;
  LangId = source.LangId;
  CapSentEx = source.CapSentEx;
  OtherEx = source.OtherEx;
  ReplaceList = source.ReplaceList;
  RunDecisions = source.RunDecisions;
  Ordinals = source.Ordinals;
  OrdinalsEditable = source.OrdinalsEditable;
  LangFlagsIndex = source.LangFlagsIndex;
  LangFlags = source.LangFlags;
  AllowQuotes = source.AllowQuotes;
  Quotes = source.Quotes;
  SepL = source.SepL;
  SepR = source.SepR;
  TwoSentSpcs = source.TwoSentSpcs;
  NonbrSpcs = source.NonbrSpcs;
  // The index is derived from the copied list instead of being copied. This also sets
  // ReplaceListChanged, so a set that takes over another's data reports its list as changed.
  RebuildReplaceIndex();
}

// For each lower-cased first byte, notes the first and last position of entries that begin with
// it, and the length in bytes of the longest text. Whoever alters ReplaceList must call this, or
// the positions go stale.
void TAutocorrectLangOptions::RebuildReplaceIndex() {
  FirstIndex.fill(NoReplaceIndex);
  LastIndex.fill(NoReplaceIndex);
  LongestText = 0;
  // Runs from the end, so the first entry met for a letter is its last position, and each later
  // one moves FirstIndex down. With "teh" at 5 and "Thier" at 6, the letter t gets LastIndex 6 and
  // then FirstIndex 5.
  for (int32_t i = int32_t(ReplaceList.size()) - 1; i >= 0; --i) {
    const std::string& entry = ReplaceList[size_t(i)];
    const size_t tab = entry.find('\t');
    const std::string text = entry.substr(0, tab);
    if (!text.empty()) {
      const uint8_t c = uint8_t(LowerCase1252(text.substr(0, 1))[0]);
      if (FirstIndex[c] == NoReplaceIndex) LastIndex[c] = i;
      FirstIndex[c] = i;
    }
    LongestText = std::max(LongestText, int32_t(text.size()));
  }
  ReplaceListChanged = true;
}

// Binary search without regard to case that prefers a neighbour with the exact spelling. Returns
// -1 when no text matches.
int32_t TAutocorrectLangOptions::FindReplaceEntry(std::string_view text) const {
  // Both sides of the comparison carry the Tab that ends a text within an entry, so that they are
  // ordered in the way the whole entries are.
  const std::string key = std::string(text) + '\t';
  const auto textOf = [this](int32_t index) {
    const std::string& entry = ReplaceList[size_t(index)];
    return std::string_view(entry).substr(0, entry.find('\t'));
  };
  int32_t low = 0, high = int32_t(ReplaceList.size()) - 1;
  while (low <= high) {
    const int32_t mid = (low + high) / 2;
    const int32_t c = CompareWordsIgnoringCase(std::string(textOf(mid)) + '\t', key);
    if (c < 0) {
      low = mid + 1;
    } else if (c > 0) {
      high = mid - 1;
    } else {
      // Texts that differ only in case are equal to the search, so it may stop on the wrong one.
      // If mid is "teh" and the entry after it is "Teh", asking for "Teh" gives mid + 1. Without
      // an exact neighbour the entry at mid is the answer.
      if (mid > 0 && textOf(mid - 1) == text) return mid - 1;
      if (mid < int32_t(ReplaceList.size()) - 1 && textOf(mid + 1) == text) return mid + 1;
      return mid;
    }
  }
  return -1;
}

TReplaceText_Pair TAutocorrectLangOptions::GetReplacePair(int32_t index) const {
  TReplaceText_Pair pair;
  // The checked access throws std::out_of_range for a bad index, including the -1 of
  // FindReplaceEntry.
  const std::string& entry = ReplaceList.at(size_t(index));
  const size_t tab = entry.find('\t');
  pair.Text = entry.substr(0, tab);
  pair.StoredReplacement = tab == std::string::npos ? std::string() : entry.substr(tab + 1);
  // Only what follows the 4 characters of the marker is decoded; a stored part of 4 characters or
  // fewer leaves Replacement empty.
  if (pair.StoredReplacement.size() > 4) pair.Replacement = HexToWide(std::string_view(pair.StoredReplacement).substr(4));
  return pair;
}

void TAutocorrectLangOptions::SetReplacement(std::string_view text, std::string_view replacement) {
  const std::string entry = std::string(text) + '\t' + HexMarker + WideToHex(AnsiToWide(replacement, CodePage()));
  const int32_t index = FindReplaceEntry(text);
  // A new text is put in at its sorted place, whereas a found entry is overwritten at its
  // position.
  if (index < 0) SortedAdd(ReplaceList, entry, true);
  else ReplaceList[size_t(index)] = entry;
  RebuildReplaceIndex();
}

bool TAutocorrectLangOptions::InOtherEx(std::string_view word) const {
  return std::any_of(OtherEx.begin(), OtherEx.end(), [word](const std::string& e) { return CompareWordsIgnoringCase(e, word) == 0; });
}

void TAutocorrectLangOptions::SaveSettings(TSettingsStorage& store) const {
  // Mirrors Load: plain values go to the opened section, then the root path moves into that
  // section for the lists and is restored at the end.
  const std::string root = store.RootPath();
  store.OpenSection(SectionOf(LangId));
  // The top bit is masked off, since Load reads the value back within 0 to 0x7FFFFFFF.
  store.WriteInteger("Flags", int32_t(LangFlags & 0x7FFFFFFF));
  store.WriteBool("AllowQuotes", AllowQuotes);
  store.WriteInteger("Quotes", Quotes);
  store.WriteString("SepL", SeparatorTableToString(SepL));
  store.WriteString("SepR", SeparatorTableToString(SepR));
  store.WriteBool("TwoSentSpcs", TwoSentSpcs);
  store.WriteBool("NonbrSpcs", NonbrSpcs);
  store.SetRootPath(root + SectionOf(LangId) + "\\");
  const int32_t codePage = CodePage();
  SaveMergedList(store, "CapSentEx", IdText("CapSentEx", LangId), CapSentEx, false, false, codePage);
  SaveMergedList(store, "OtherEx", IdText("OtherEx", LangId), OtherEx, false, false, codePage);
  SaveMergedList(store, "RplcTxt", ReplaceResourceName(LangId), ReplaceList, true, true, codePage);
  if (OrdinalsEditable) store.WriteLongString("Ordinals", EscapeLineBreaks(JoinTextLines(Ordinals)));
  store.SetRootPath(root);
}

std::string SeparatorTableToString(const std::array<uint8_t, 256>& table) {
  std::string result;
  for (int32_t index = 0; index < 256; ++index) {
    // Takes the entries that are exactly 1. Index 14 is written as character 151 and index 15 as
    // 150, the codes that SeparatorTableFromString maps back.
    if (table[size_t(index)] != 1 || !IsConfigurableSign(index)) continue;
    result += index == 14 ? char(151) : index == 15 ? char(150) : char(index);
  }
  return result;
}

std::array<uint8_t, 256> SeparatorTableFromString(const std::string* stored, const std::array<uint8_t, 256>& defaults) {
  if (!stored) return defaults;
  std::array<uint8_t, 256> table{};
  // Entries 0 to 32 start from the defaults. Those above start at 0, so a sign that the stored
  // string does not name is off.
  std::copy(defaults.begin(), defaults.begin() + 33, table.begin());
  for (const char ch : *stored) {
    const uint8_t code = uint8_t(ch);
    const int32_t index = code == 151 ? 14 : code == 150 ? 15 : code;
    if (IsConfigurableSign(index)) table[size_t(index)] = 1;
  }
  return table;
}

std::string SpacedSigns(const std::array<uint8_t, 256>& table) {
  std::string result;
  for (int32_t index = 0; index < 256; ++index) {
    // Looks for 0 where SeparatorTableToString looks for 1, so an entry with another value appears
    // in neither text.
    if (table[size_t(index)] != 0 || !IsConfigurableSign(index)) continue;
    result += index == 14 ? char(151) : index == 15 ? char(150) : char(index);
  }
  return result;
}

void SetSpacedSigns(std::array<uint8_t, 256>& table, std::string_view signs) {
  // Setting the configurable signs to 1 first makes the text the complete list: a sign missing
  // from it loses its space. Entries that are not configurable keep their value, and characters in
  // the text that are not configurable are ignored.
  for (int32_t index = 0; index < 256; ++index)
    if (IsConfigurableSign(index)) table[size_t(index)] = 1;
  for (const char ch : signs) {
    const uint8_t code = uint8_t(ch);
    const int32_t index = code == 151 ? 14 : code == 150 ? 15 : code;
    if (IsConfigurableSign(index)) table[size_t(index)] = 0;
  }
}

std::vector<std::string> ReplaceEntriesFromFile(std::string_view bytes, int32_t codePage) {
  // A byte order mark would otherwise become part of the first text.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::vector<std::string> entries;
  size_t start = 0;
  while (start < bytes.size()) {
    // Splitting the bytes before decoding is sound, because CR and LF do not occur inside a
    // multi-byte UTF-8 sequence.
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::u16string line = Utf8ToWide(bytes.substr(start, end - start));
    start = end + 1;
    // CR LF counts as one line end, and a lone CR or LF ends a line as well.
    if (end < bytes.size() && bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    const size_t tab = line.find(u'\t');
    // Only the first Tab separates; further ones belong to the replacement.
    if (tab == std::u16string::npos || tab == 0) continue;
    const std::string text = WideToAnsi(std::u16string_view(line).substr(0, tab), codePage);
    if (text.empty()) continue;
    // The text is reduced to the code page, but the replacement goes from UTF-16 straight to
    // hexadecimal and keeps characters the code page lacks.
    entries.push_back(text + '\t' + "^_#U" + WideToHex(std::u16string_view(line).substr(tab + 1)));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const std::string& a, const std::string& b) { return CompareAutocorrectText(a, b, true) < 0; });
  return entries;
}

std::string ReplaceEntriesToFile(const TAutocorrectLangOptions& options) {
  // Falls back to 1252 when the language yields no positive code page.
  const int32_t codePage = options.CodePage() > 0 ? options.CodePage() : 1252;
  std::string result;
  for (int32_t i = 0; i < int32_t(options.ReplaceList.size()); ++i) {
    const TReplaceText_Pair pair = options.GetReplacePair(i);
    // The separator goes before each line but the first, so the file does not end in a line break.
    if (i > 0) result += "\r\n";
    result += WideToUtf8(AnsiToWide(pair.Text, codePage)) + '\t' + WideToUtf8(pair.Replacement);
  }
  return result;
}

bool AcceptCapitalException(std::string_view entry) {
  if (entry.size() < 2) return false;
  const char last = entry.back();
  if (last != '.' && last != '!' && last != '?') return false;
  // The last character is left out, as it was tested above. In "e.g." the loop sees "e", "." and
  // "g", and the inner full stop is let through by name.
  for (size_t i = 0; i + 1 < entry.size(); ++i) {
    const uint8_t c = uint8_t(entry[i]);
    if (c != '-' && c != '.' && InClass(WordSeparators(), c)) return false;
  }
  return true;
}

bool AcceptFileExtension(std::string_view entry) { return !entry.empty() && entry.front() != '.'; }

// ---- Manager ----

TAutocorrectManager::TAutocorrectManager(std::function<TSettingsStorage*()> store, int32_t systemLocale)
    : FStore(std::move(store)), FSystemLocale(systemLocale) {
  // The default asks for the options holder at each call, so a manager made before the options
  // exist finds their store later. Until then it gives nullptr and sets load with defaults alone.
  if (!FStore) FStore = []() -> TSettingsStorage* { return OptionsExist() ? &OptionsHolder().GetStorage() : nullptr; };
}

TAutocorrectLangOptions& TAutocorrectManager::GetLangOptions(int32_t langId) {
  const int32_t primary = langId & 0x3FF;
  for (auto it = FLanguages.rbegin(); it != FLanguages.rend(); ++it)
    if ((*it)->LangId == primary) return **it;
  // Sets are held by pointer, so a reference handed out earlier stays valid when the vector grows.
  FLanguages.push_back(std::make_unique<TAutocorrectLangOptions>(primary, FStore(), FSystemLocale));
  return *FLanguages.back();
}

int32_t TAutocorrectManager::LangSpecificFlags(int32_t langId) const {
  // Asking for a language's flags makes its set, as asking for its options does.
  return int32_t(const_cast<TAutocorrectManager*>(this)->GetLangOptions(langId).LangFlags);
}

void TAutocorrectManager::SaveSettings(TSettingsStorage& target, bool saveEverything) {
  if (saveEverything) {
    if (TSettingsStorage* current = FStore()) {
      // Loads the stored languages not used so far, because the loop below writes only sets that
      // exist. A set already loaded is returned as it is, with its unsaved changes.
      for (int32_t id = 0; id <= HighestLanguageId; ++id)
        if (current->SectionExists(SectionOf(id))) GetLangOptions(id);
    }
  }
  for (const auto& language : FLanguages) language->SaveSettings(target);
}

}  // namespace tessarin
