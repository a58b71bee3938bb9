/*
 * Turns values a format reader has just taken from a file into what the document model expects:
 * style links as indexes, instructions as fields, override numbers as lists, hex text as bytes.
 * Most of the work goes through the load context, which carries the current paragraph, the stack
 * of open fields, the file's lists with their index, and the read buffer. A field instruction is
 * cleaned, given its kind, normalised and stored in the document, then its start tag goes into the
 * current paragraph and the field waits on the stack until CloseOpenFields writes the end tags.
 * The style repairs look styles up across the whole table, so they need it complete. Paragraphs
 * hold a tagged content stream beside a plain one, and code that adds or removes characters must
 * change both alike.
 */
#include "document/io/ReaderServices.h"

#include <algorithm>
#include <array>
#include <vector>

#include "document/io/rtf/RtfTokens.h"
#include "document/io/TLoadContext.h"
#include "document/model/ContentTags.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocState.h"
#include "document/model/TField.h"
#include "document/model/TPar.h"
#include "document/model/TTableRow.h"
#include "foundation/CodePages.h"
#include "foundation/LangTags.h"
#include "foundation/TFontManager.h"
#include "platform/IFontSystem.h"

namespace tessarin {

namespace {

// The position in the table is the kind number stored in a field, so entries may not be moved or
// dropped; "XE" at 4 and "TOC" at 13 are also named by the constants below.
constexpr std::array<std::string_view, 92> FieldNames = {
    "?",          "?",           "BOOKMARK",     "REF",          "XE",           "FTNREF",      "SET",
    "IF",         "INDEX",       "TC",           "STYLEREF",     "RD",           "SEQ",         "TOC",
    "INFO",       "TITLE",       "SUBJECT",      "AUTHOR",       "KEYWORDS",     "COMMENTS",    "LASTSAVEDBY",
    "CREATEDATE", "SAVEDATE",    "PRINTDATE",    "REVNUM",       "EDITTIME",     "NUMPAGES",    "NUMWORDS",
    "NUMCHARS",   "FILENAME",    "TEMPLATE",     "DATE",         "TIME",         "PAGE",        "=",
    "QUOTE",      "?",           "PAGEREF",      "ASK",          "FILLIN",       "?",           "NEXT",
    "NEXTIF",     "SKIPIF",      "MERGEREC",     "DDE",          "DDEAUTO",      "?",           "PRINT",
    "EQ",         "?",           "MACROBUTTON",  "AUTONUMOUT",   "AUTONUMLGL",   "AUTONUM",     "?",
    "LINK",       "SYMBOL",      "EMBED",        "MERGEFIELD",   "USERNAME",     "USERINITIALS", "USERADDRESS",
    "BARCODE",    "DOCVARIABLE", "SECTION",      "SECTIONPAGES", "INCLUDEPICTURE", "INCLUDETEXT", "FILESIZE",
    "FORMTEXT",   "FORMCHECKBOX", "NOTEREF",     "TOA",          "TA",           "MERGESEQ",    "?",
    "PRIVATE",    "DATABASE",    "AUTOTEXT",     "COMPARE",      "ADDIN",        "?",           "FORMDROPDOWN",
    "ADVANCE",    "DOCPROPERTY", "?",            "?",            "HYPERLINK",    "AUTOTEXTLIST", "LISTNUM",
    "?"};

constexpr int32_t IndexEntryKind = 4;
constexpr int32_t TocKind = 13;
// Lies outside the name table, so it cannot collide with a named kind; AddField replaces it before
// the field is stored.
constexpr int32_t KindFromInstruction = 255;

// The English switch word, kept, and the words of three other languages that become it; in
// code page 1252, upper case.
struct TSwitchWords {
  std::string_view English;
  std::array<std::string_view, 3> Others;
};
// Some literals are split because a hex escape takes in every hex digit that follows: without the
// break after \xC1, the B of "BIGO" would be read as part of the escape. EnglishSwitchWord returns
// the first group that matches.
constexpr TSwitchWords SwitchWords[] = {
    {"ALPHABETIC", {"ALPHABETIQUE", "ALPHABETISCH", "ALFAB\xC9TICO"}},
    {"ARABIC", {"ARABE", "ARABISCH", "AR\xC1" "BIGO"}},
    {"CAPS", {"INITIALESMAJ", "INITIAL", "MAY\xDA" "SCULAS"}},
    {"CARDTEXT", {"TEXTECARD", "GRUNDTEXT", "CARDTEXTO"}},
    {"CHARFORMAT", {"FORMATCAR", "ZEICHENFORMAT", "FORMATOCAR\xC1" "C"}},
    {"DOLLARTEXT", {"TEXTEMONNAIE", "W\xC4" "HRUNGSTEXT", "TEXTOMONEDA"}},
    {"FIRSTCAP", {"PREMIEREMAJ", "SATZANFANGGROSS", "PRIMERAMAY\xDA" "S"}},
    {"HEXLOWER", {"HEXMINUSCULE", "HEXKLEINBUCHSTABEN", "HEXMIN\xDA" "S"}},
    {"MERGEFORMAT", {"FUSIONFORMAT", "FORMATVERBINDEN", "COMFORMATO"}},
    {"ORDINAL", {"ORDINAL", "ORDNUNGSZAHL", "ORDINAL"}},
    {"ORDTEXT", {"TEXTEORD", "ORDTEXT", "ORDTEXTO"}},
    {"ROMANUPPER", {"ROMAINMAJUSCULE", "R\xD6" "MISCHGROSSBUCHSTABEN", "ROMANOMAY\xDA" "S"}},
};

// Letters and their capitals in code page 1252.
bool IsLetter1252(uint8_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  // From 0xC0 up, all of the code page is letters except the multiplication sign (0xD7) and the
  // division sign (0xF7).
  if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
  return c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F || c == 0xAA ||
         c == 0xB5 || c == 0xBA;
}

char Upper1252(char ch) {
  const auto c = uint8_t(ch);
  if (c >= 'a' && c <= 'z') return char(c - 32);
  // The accented small letters stand 32 above their capitals, as the ASCII ones do. 0xF7 is a
  // sign, not a letter, and 0xFF has its capital at 0x9F, so both are kept out here.
  if (c >= 0xE0 && c != 0xF7 && c != 0xFF) return char(c - 32);
  if (c == 0x9A || c == 0x9C || c == 0x9E) return char(c - 16);
  if (c == 0xFF) return char(0x9F);
  return ch;
}

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = Upper1252(c);
  return result;
}

std::string_view EnglishSwitchWord(std::string_view upperWord) {
  for (const TSwitchWords& group : SwitchWords)
    for (std::string_view other : group.Others)
      if (other == upperWord) return group.English;
  return {};
}

// Trims blanks and control characters at both ends, then drops the control characters inside
// except tabs. Byte 0x7F passes both steps, which AddField relies on when it puts wide characters
// back.
std::string CleanInstruction(std::string_view instruction) {
  size_t first = 0;
  size_t last = instruction.size();
  while (first < last && uint8_t(instruction[first]) <= ' ') ++first;
  while (last > first && uint8_t(instruction[last - 1]) <= ' ') --last;
  std::string result;
  for (char c : instruction.substr(first, last - first))
    if (uint8_t(c) >= ' ' || c == '\t') result += c;
  return result;
}

bool IsHexDigit(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::string_view FieldKindName(int32_t kind) {
  return kind >= 0 && kind < int32_t(FieldNames.size()) ? FieldNames[size_t(kind)] : std::string_view();
}

int32_t FieldKindOfKeyword(std::string_view word) {
  const std::string upper = Upper(word);
  // "?" has to be refused before the search, or it would match the first unnamed entry and come
  // back as kind 0.
  if (upper.empty() || upper == "?") return -1;
  for (size_t i = 0; i < FieldNames.size(); ++i)
    if (FieldNames[i] == upper) return int32_t(i);
  if (upper == "EX" || upper == "E") return IndexEntryKind;
  return -1;
}

// Replaces the leading run of letters by the kind's name, then translates switch words from the
// end towards the start. With kind 33, "SEITE \* ARABISCH" becomes "PAGE \* ARABISCH" and then
// "PAGE \* ARABIC". Words that no group lists stay as they are.
std::string NormalizeFieldInstruction(std::string_view instruction, int32_t kind) {
  std::string text(instruction);
  const std::string_view name = FieldKindName(kind);
  if (!name.empty() && name != "?") {
    size_t letters = 0;
    while (letters < text.size() && IsLetter1252(uint8_t(text[letters]))) ++letters;
    // An instruction that starts with something other than a letter, such as "= 1+2", has no
    // leading word to replace and keeps its start.
    if (letters > 0) text.replace(0, letters, name);
  }
  bool quoted = false;
  // Going backwards, a replacement of another length moves only text already looked at, so i stays
  // valid. The quote state is therefore counted from the end of the text as well.
  for (size_t i = text.size(); i > 0;) {
    const auto c = uint8_t(text[i - 1]);
    if (c == '"') {
      quoted = !quoted;
      --i;
      continue;
    }
    if (quoted || !IsLetter1252(c)) {
      --i;
      continue;
    }
    const size_t end = i;
    while (i > 0 && IsLetter1252(uint8_t(text[i - 1]))) --i;
    const std::string_view english = EnglishSwitchWord(Upper(std::string_view(text).substr(i, end - i)));
    if (!english.empty()) text.replace(i, end - i, english);
  }
  return text;
}

int32_t IndexOfFileStyleNumber(const TStyleList& styles, int32_t number) {
  // The backward search lets the later of two styles with the same file number win.
  for (int32_t i = styles.Count() - 1; i >= 0; --i)
    if (styles.Style(i).FileStyleNumber == number) return i;
  return 0;
}

void ResolveNextStyleNumbers(TStyleList& styles) {
  for (int32_t i = 0; i < styles.Count(); ++i) {
    TStyle& style = styles.Style(i);
    // NextIndex holds a file number before this line and an index after it. The function must
    // therefore run once only per style table: a second run would look the indexes up as file
    // numbers.
    style.NextIndex = IndexOfFileStyleNumber(styles, style.NextIndex);
    style.ParFormat[ParValue::Style] = i;
  }
}

void FixStyleBaseLoops(TStyleList& styles, const TCharFormat& defaultCharFormat) {
  const int32_t count = styles.Count();
  // A style based on itself simply loses its base; the longer loops are handled below.
  for (int32_t i = 0; i < count; ++i)
    if (styles.Style(i).BaseIndex == i) styles.Style(i).BaseIndex = -1;

  // A style derived from i whose base lies in i's own base chain closes a loop; re-basing it on
  // "Normal" opens the loop, and each pass re-bases one style at most.
  std::vector<int32_t> chain;
  std::vector<int32_t> derived;
  for (int32_t i = 0; i < count; ++i) {
    // The chain and the derived styles are gathered anew in each pass, because re-basing one style
    // changes both. The loop ends at the first pass that finds nothing to re-base.
    for (int32_t pass = 0; pass < count; ++pass) {
      chain.clear();
      derived.clear();
      styles.GetBaseChain(i, chain);
      styles.GetDerivedStyles(i, derived, true);
      bool fixed = false;
      for (int32_t d : derived) {
        const int32_t base = styles.Style(d).BaseIndex;
        if (std::find(chain.begin(), chain.end(), base) != chain.end()) {
          styles.Style(d).BaseIndex = 0;
          fixed = true;
          break;
        }
      }
      if (!fixed) break;
    }
  }

  static constexpr int32_t Toggles[] = {CharValue::Bold,     CharValue::Italic,    CharValue::Strike,
                                        CharValue::DoubleStrike, CharValue::SmallCaps, CharValue::AllCaps,
                                        CharValue::Shadow,   CharValue::Outline,   CharValue::Emboss,
                                        CharValue::Engrave};
  constexpr int32_t Opposite = 0x81;
  std::vector<bool> done(size_t(count), false);
  // Replaces each "opposite" toggle of one style by a plain 0 or 1, taken from the first base in
  // its chain that sets the value, else from the file's default format.
  const auto resolve = [&](int32_t index) {
    if (done[size_t(index)]) return;
    done[size_t(index)] = true;
    TStyle& style = styles.Style(index);
    std::vector<int32_t> bases;
    styles.GetBaseChain(index, bases);
    for (int32_t value : Toggles) {
      if (style.CharFormat[value] != Opposite) continue;
      int32_t found = defaultCharFormat[value];
      for (int32_t base : bases) {
        if (base == index) break;
        const int32_t v = styles.Style(base).CharFormat[value];
        if (v != UndefValue) {
          found = v;
          break;
        }
      }
      // The mask leaves the on/off part and the exclusive or flips it: a base with bold 1 gives 0,
      // and a default of 0 gives 1.
      style.CharFormat[value] = (found & 0x7F) ^ 1;
    }
  };
  for (int32_t i = 0; i < count; ++i) {
    chain.clear();
    styles.GetBaseChain(i, chain);
    // The chain is walked from its far end so that a base is resolved before the styles that read
    // it; otherwise a style could pick up a base's unresolved 129. The done flags spare bases
    // shared by several styles a second visit.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) resolve(*it);
    resolve(i);
  }
}

bool LeadingTagsHaveFieldStart(const TPar& par, const TField& field) {
  const uint8_t* data = par.Content().Data();
  const int32_t count = par.Content().Count();
  bool found = false;
  for (int32_t i = 0; i < count; i += TagSize) {
    // The walk covers the whole paragraph and does not stop at the field's start tag, so text or a
    // tag of another kind behind it gives false too. A step of TagSize is right only while
    // everything met so far was a tag. An empty paragraph gives false.
    if (i + TagSize > count || data[i] != 0 || data[i + TagSize - 1] != 1) return false;
    const uint8_t kind = TagKind(data + i);
    if (!IsFormatKind(kind) && !IsFieldKind(kind)) return false;
    if (kind == TagKinds::FieldStart && TagValue(data + i) == field.TagRef()) found = true;
  }
  return found;
}

void RemoveLoadedBookmark(TDoc& doc, TField& bookmark) {
  const int32_t ref = bookmark.TagRef();
  for (int32_t p = 0; p < doc.ParCount(); ++p) {
    TMemory& content = doc.Par(p).Content();
    for (int32_t i = 0; i + TagSize <= content.Count();) {
      // Fetched again each round, since a deletion changes the content the pointer refers to.
      const uint8_t* data = content.Data();
      if (data[i] != 0) {
        i = TextRunEnd(data, i, content.Count());
        continue;
      }
      const uint8_t kind = TagKind(data + i);
      if ((kind == TagKinds::FieldStart || kind == TagKinds::FieldEnd) && TagValue(data + i) == ref) {
        // After the deletion the following bytes stand at i, so i is not moved on. The end tag
        // finishes the work; until it is met the search runs on through later paragraphs.
        content.Delete(i, TagSize);
        if (kind == TagKinds::FieldEnd) {
          doc.TakeField(bookmark);
          return;
        }
        continue;
      }
      i += TagSize;
    }
  }
  // Reached when the text holds no end tag for the bookmark: the field still leaves the document.
  doc.TakeField(bookmark);
}

namespace {

constexpr std::u16string_view PictureBulletsBookmark = u"_PictureBullets";
// Taking the bookmark out is no edit for the spelling pass to restart over.
constexpr uint8_t BulletBookmarkRemovalState = 101;

// The position of the field's start or end tag in the paragraph from the stream position on;
// -1 when it has none there. chars counts the characters before it from there.
int32_t FindFieldTag(const TPar& par, uint8_t kind, int32_t ref, int32_t from, int32_t* chars = nullptr) {
  const uint8_t* d = par.Content().Data();
  const int32_t count = par.Content().Count();
  int32_t passed = 0;
  for (int32_t i = from; i + TagSize <= count;) {
    if (d[i] != 0) {
      const int32_t end = TextRunEnd(d, i, count);
      passed += end - i;
      i = end;
      continue;
    }
    if (TagKind(d + i) == kind && TagValue(d + i) == ref) {
      if (chars) *chars = passed;
      return i;
    }
    // Counts characters the way the plain text holds them: one for each byte of a text run and one
    // for each character tag, nothing for format and field tags. The caller uses the count as an
    // offset into the plain text.
    if (IsCharKind(TagKind(d + i))) ++passed;
    i += TagSize;
  }
  return -1;
}

}  // namespace

// Finds the bookmark and its start tag, collects the pictures behind that tag, hands them to the
// levels by number, and only then cuts the text. Each entry must have a list and a valid level, as
// neither is checked here.
void PlacePictureBullets(TDoc& doc, const std::vector<TPictureBulletRef>& bullets) {
  TField* bookmark = nullptr;
  for (int32_t f = 0; f < doc.FieldCount() && !bookmark; ++f) {
    TField& field = doc.Field(f);
    if (field.Class == FieldClass::Bookmark && field.Instruction == PictureBulletsBookmark) bookmark = &field;
  }
  if (!bookmark) return;
  const int32_t ref = bookmark->TagRef();
  int32_t par = -1;
  int32_t start = -1;
  int32_t startChars = 0;
  for (int32_t p = 0; p < doc.ParCount() && start < 0; ++p) {
    // startChars is written only on a hit, so it belongs to the paragraph that ends the loop.
    start = FindFieldTag(doc.Par(p), TagKinds::FieldStart, ref, 0, &startChars);
    par = p;
  }
  if (start < 0) return;

  // Its pictures in text order on its first paragraph are the numbered ones.
  TPar& first = doc.Par(par);
  const int32_t end = FindFieldTag(first, TagKinds::FieldEnd, ref, start + TagSize);
  // Without an end tag in this paragraph, the pictures up to the paragraph's end are taken.
  const int32_t stop = end >= 0 ? end : first.Content().Count();
  std::vector<TDocObject*> pictures;
  for (int32_t i = start + TagSize; i + TagSize <= stop;) {
    const uint8_t* d = first.Content().Data();
    if (d[i] != 0) {
      i = TextRunEnd(d, i, stop);
      continue;
    }
    if (TagKind(d + i) == TagKinds::Picture)
      if (TDocObject* picture = TagObject<TDocObject>(TagValue(d + i))) pictures.push_back(picture);
    i += TagSize;
  }
  std::vector<bool> used(pictures.size(), false);
  for (const TPictureBulletRef& bullet : bullets) {
    // A number without a picture, such as 3 where the bookmark holds three (0 to 2), leaves the
    // level as it was.
    if (bullet.Picture < 0 || size_t(bullet.Picture) >= pictures.size()) continue;
    bullet.List->Levels[size_t(bullet.Level)].PictureBullet = pictures[size_t(bullet.Picture)];
    used[size_t(bullet.Picture)] = true;
  }

  TPushedState quiet(doc.State(), BulletBookmarkRemovalState);
  if (end >= 0) {
    // The characters go with the bookmark; the format tags among them stay for the text behind.
    const uint8_t* d = first.Content().Data();
    // The new content is the bytes before the start tag, the tags inside that are not characters,
    // and the bytes behind the end tag. It is built apart because d points into the old content
    // until Assign replaces it.
    TMemory kept;
    kept.AppendBuffer(d, start);
    int32_t removed = 0;
    for (int32_t i = start + TagSize; i < end;) {
      if (d[i] != 0) {
        const int32_t runEnd = std::min(TextRunEnd(d, i, end), end);
        removed += runEnd - i;
        i = runEnd;
        continue;
      }
      if (IsCharKind(TagKind(d + i))) ++removed;
      else kept.AppendBuffer(d + i, TagSize);
      i += TagSize;
    }
    kept.AppendBuffer(d + end + TagSize, first.Content().Count() - end - TagSize);
    // Keeps the plain text in step with the content: with 2 characters before the bookmark and 3
    // inside it, three are deleted from offset 2.
    first.Plain().Delete(startChars, removed);
    first.Content().Assign(kept);
    // Runs after the text is cut, when the bookmark's tags no longer name these pictures. Those a
    // level uses stay registered.
    for (size_t i = 0; i < pictures.size(); ++i)
      if (!used[i]) doc.ObjectRegistry().UnregisterObject(*pictures[i]);
    doc.TakeField(*bookmark);
  } else {
    // Over a paragraph end only the bookmark goes, and its text stays.
    RemoveLoadedBookmark(doc, *bookmark);
  }
}

void CloseOpenFields(TLoadContext& context) {
  // Walking the stack from its top closes inner fields before the outer ones, which keeps the tags
  // nested. The end tags go to the paragraph current now, even for a field opened in an earlier
  // one.
  for (auto it = context.OpenFields.rbegin(); it != context.OpenFields.rend(); ++it)
    AppendTag(context.CurrentPar->Content(), TagKinds::FieldEnd, (*it)->TagRef());
  context.OpenFields.clear();
}

namespace {

// Stands in the 8-bit instruction for a character of the wide one that the code page cannot
// hold; cleaning and normalising the instruction keep it where it is.
constexpr char WideStandIn = '\x7F';

// Does the work of both public overloads. standIns holds, in order, the wide characters that 0x7F
// replaces in the instruction, and is empty for 8-bit input.
TField* AddField(TLoadContext& context, std::string_view instruction, int32_t kind, bool inHeaderOrFooter,
                 std::u16string_view standIns) {
  std::string text = CleanInstruction(instruction);
  if (text.empty()) return nullptr;
  if (kind == KindFromInstruction) {
    kind = FieldKindOfKeyword(std::string_view(text).substr(0, text.find(' ')));
    if (kind < 0) return nullptr;
  }
  const bool headerFooter = inHeaderOrFooter || context.Doc.HasState(LoadState::HeaderFooterContent);
  // Index entries and tables of contents in a header or footer keep their instruction as cleaned,
  // without keyword or switch translation.
  if (!((kind == IndexEntryKind || kind == TocKind) && headerFooter)) text = NormalizeFieldInstruction(text, kind);

  auto field = std::make_unique<TField>();
  field->Class = FieldClass::Field;
  field->Type = uint8_t(kind);
  if (standIns.empty()) {
    field->Instruction = AnsiToWide(text, CodePageDefault);
  } else {
    size_t next = standIns.size() - std::count(text.begin(), text.end(), WideStandIn);
    for (const char c : text) {
      if (c == WideStandIn && next < standIns.size()) field->Instruction += standIns[next++];
      else field->Instruction += AnsiToWide(std::string_view(&c, 1), CodePageDefault);
    }
  }
  TPar& par = *context.CurrentPar;
  // The current paragraph has to be the document's last, because its index is taken from the
  // paragraph count. Start and finish are the same until the field gets its extent.
  field->Range.Start = {context.Doc.ParCount() - 1, par.Length(), 0, 0};
  field->Range.Finish = field->Range.Start;
  TField& added = context.Doc.AddField(std::move(field));
  context.OpenFields.push_back(&added);
  AppendTag(par.Content(), TagKinds::FieldStart, added.TagRef());
  return &added;
}

}  // namespace

TField* AddFieldFromInstruction(TLoadContext& context, std::string_view instruction, int32_t kind,
                                bool inHeaderOrFooter) {
  return AddField(context, instruction, kind, inHeaderOrFooter, {});
}

TField* AddFieldFromInstruction(TLoadContext& context, std::u16string_view instruction, int32_t kind,
                                bool inHeaderOrFooter) {
  std::string text;
  std::u16string standIns;
  for (const char16_t c : instruction) {
    const std::string byte = WideToAnsi(std::u16string_view(&c, 1), CodePageDefault);
    if (c != u'\x7F' && byte.size() == 1 && AnsiToWide(byte, CodePageDefault) == std::u16string_view(&c, 1)) {
      text += byte;
    } else {
      text += WideStandIn;
      standIns += c;
    }
  }
  return AddField(context, text, kind, inHeaderOrFooter, standIns);
}

namespace {

// Files name lists by the ten thousand, and every paragraph asks for its list: the answers
// come from an index that the lists added since the last question join.
void NoteOverride(TLoadContext::TFileListIndex& index, int32_t overrideNumber, size_t position) {
  auto [at, added] = index.OfOverride.try_emplace(overrideNumber, position);
  // Keeps the highest position, so that an override number claimed by several lists names the last
  // of them, as a search from the end would.
  if (!added) at->second = std::max(at->second, position);
}

// Takes in the lists added since the last call and returns the index. A list already taken in is
// not read again, so overrides added to it later have to come through RegisterListOverride.
TLoadContext::TFileListIndex& CatchUpFileListIndex(TLoadContext& context) {
  TLoadContext::TFileListIndex& index = context.FileListIndex;
  // Fewer lists than were indexed means the stored positions may point past the end, so the index
  // starts afresh.
  if (index.Indexed > context.FileLists.size()) index = {};
  for (; index.Indexed < context.FileLists.size(); ++index.Indexed) {
    const TFileListDefinition& list = context.FileLists[index.Indexed];
    index.OfId[list.FileId] = index.Indexed;
    for (const int32_t number : list.Overrides) NoteOverride(index, number, index.Indexed);
  }
  return index;
}

}  // namespace

bool RegisterListOverride(TLoadContext& context, int32_t listId, int32_t overrideNumber) {
  TLoadContext::TFileListIndex& index = CatchUpFileListIndex(context);
  const auto found = index.OfId.find(listId);
  if (found == index.OfId.end()) return false;
  context.FileLists[found->second].Overrides.push_back(overrideNumber);
  // The list was indexed by the catch-up above, which will not visit it again; the new number has
  // to be noted here or ListOfOverride would miss it.
  NoteOverride(index, overrideNumber, found->second);
  return true;
}

TAutoList* ListOfOverride(TLoadContext& context, int32_t overrideNumber) {
  TLoadContext::TFileListIndex& index = CatchUpFileListIndex(context);
  const auto found = index.OfOverride.find(overrideNumber);
  return found == index.OfOverride.end() ? nullptr : context.FileLists[found->second].List;
}

int32_t NormalizeLanguageId(int32_t id) {
  if (id == 0) return GetUserDefaultLangId();
  // Adding 1024 sets the sublanguage bits to 1, the default: 9 (English) becomes 1033.
  if (id >= 1 && id <= 255) return id + 1024;
  return id;
}

std::string UnifyPathSeparators(std::string_view path) {
  std::string result;
  result.reserve(path.size());
  for (char c : path) {
    const char out = c == '/' ? '\\' : c;
    // Drops a separator that follows another, whichever way either was written: "word//media/a"
    // becomes "word\media\a". A leading pair shrinks to one as well.
    if (out == '\\' && !result.empty() && result.back() == '\\') continue;
    result += out;
  }
  return result;
}

void ResetCellProps(TCellRecord& cell) {
  cell = TCellRecord{};
  // Zero is a real measure for an edge or padding, so "not set" needs its own value.
  cell.RightEdge = UndefValue;
  cell.MarginTop = cell.MarginLeft = cell.MarginRight = cell.MarginBottom = UndefValue;
  for (TBorderRecord& border : cell.Borders) border.Color = AutoColor;
  cell.Shading = AutoColor;
}

int32_t ReadRtfHexData(TLoadContext& context, TMemory& block) {
  TReadBuffer& buffer = context.Buffer;
  int32_t total = 0;
  // The high half of a byte whose low half comes after a line break or with the next fill.
  int32_t high = -1;
  block.SetCount(0);
  for (;;) {
    if (buffer.NeedsFill()) buffer.Fill();
    const int32_t unread = buffer.Unread();
    if (unread == 0) break;
    const int32_t pairs = unread / 2;
    // The fast way decodes whole pairs straight from the buffer, and only when no half byte is
    // waiting, since the pairing would otherwise be off by one digit. What it stops at is left to
    // the single-byte steps below.
    if (high < 0 && pairs > 0) {
      if (block.Count() < total + pairs) block.SetCount(total + pairs);
      const char* start = reinterpret_cast<const char*>(buffer.Data() + buffer.Cursor());
      const char* cursor = start;
      const size_t got = DecodeHexText(cursor, start + unread, block.Data() + total, size_t(pairs));
      total += int32_t(got);
      buffer.Advance(int32_t(cursor - start));
      if (got == size_t(pairs)) continue;
      // All of the buffer was used up, so there is no byte to look at until the next fill.
      if (buffer.Unread() == 0) continue;
    }
    const uint8_t c = buffer.Data()[buffer.Cursor()];
    if (c == '}') {
      buffer.Advance(1);
      break;
    }
    buffer.Advance(1);
    if (!IsHexDigit(c)) continue;
    // Setting bit 0x20 makes a letter lower case: "B" becomes "b" and gives 11.
    const int32_t digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    // The first digit of a split pair waits here across skipped characters and buffer fills: "4",
    // a line break and "B" give the byte 0x4B.
    if (high < 0) {
      high = digit;
      continue;
    }
    if (block.Count() < total + 1) block.SetCount(total + 1);
    block.Data()[total++] = uint8_t(high << 4 | digit);
    high = -1;
  }
  // The block was enlarged for the pairs hoped for, so it is cut back to the bytes really decoded.
  block.SetCount(total);
  return total;
}

int32_t CurrentFontCodePage(int32_t charset) { return charset == 2 ? 1252 : CharsetToCodePage(charset); }

bool TypographicToSpecial(TLoadContext& context, uint8_t ch) {
  uint8_t code = 0;
  switch (ch) {
    case 9: code = PlainCode::Tab; break;
    case 150: code = PlainCode::EnDash; break;
    case 151: code = PlainCode::EmDash; break;
    case 160: code = PlainCode::NoBreakSpace; break;
    default: return false;
  }
  TPar& par = *context.CurrentPar;
  // One character goes into both streams, as a tag in the content and as a byte in the plain text,
  // which keeps their character counts equal.
  AppendTag(par.Content(), TagKinds::SpecialChar, code);
  par.Plain().AppendByte(code);
  return true;
}

int32_t TCodePageFontCache::FontFor(int32_t font, int32_t codePage) {
  // Checked before the remembered answer, so a font number out of range is never looked up. It
  // also keeps -1 from matching the empty cache, whose font is -1.
  if (!FontManagerExists() || font < 0 || font >= FontManager().FontCount()) return -1;
  if (font == FFont && codePage == FCodePage) return FEntry;
  int32_t entry = -1;
  if (FontManager().Font(font).Charset != CharsetSymbol)
    entry = FontManager().GetFontIndexForCharset(FontManager().Font(font).FaceId, CodePageToCharset(codePage));
  // An answer of -1 is remembered too, so a symbol font is not examined again for each run.
  FFont = font;
  FCodePage = codePage;
  FEntry = entry;
  return entry;
}

}  // namespace tessarin
