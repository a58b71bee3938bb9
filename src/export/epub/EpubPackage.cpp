/*
 * Turns a document into the bytes of an EPUB 2 book and saves them. SaveEpub calls BuildEpub,
 * which keeps the temporary document changes alive while one or more passes of BuildEpubPass run.
 * A pass measures the text, divides it into page files, writes those, and then makes the
 * navigation, the package file and the zip. The order matters: the steps share one writer and one
 * book object, and navigation needs the finished page division. The size of the largest page file
 * goes back to BuildEpub, which may start another pass with a smaller limit.
 */
#include "export/epub/EpubPackage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "document/formats/zip/TZipWriter.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "document/model/TagObjects.h"
#include "export/epub/EbookPages.h"
#include "export/epub/EbookPreparation.h"
#include "foundation/CodePages.h"
#include "foundation/StringUtils.h"
#include "foundation/TempFiles.h"
#include "platform/IFontSystem.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

// Page files stay below the size small reading devices take.
constexpr size_t EpubPageLimit = 250000;

// Primary is the low ten bits of a document language number, the part that leaves out the regional
// variant.
struct TLanguageCode {
  const char* Code;
  int32_t Primary;
};

// EbookLanguageCode searches from the front and takes the first match, so the order counts where a
// number stands twice: 26 gives "hr".
constexpr TLanguageCode EpubLanguages[] = {
    {"af", 54}, {"ar", 1},  {"as", 77}, {"az", 44}, {"be", 35}, {"bg", 2},  {"bn", 69}, {"ca", 3},  {"cs", 5},
    {"da", 6},  {"de", 7},  {"el", 8},  {"en", 9},  {"es", 10}, {"et", 37}, {"eu", 45}, {"fa", 41}, {"fi", 11},
    {"fo", 56}, {"fr", 12}, {"gl", 86}, {"gu", 71}, {"he", 13}, {"hi", 57}, {"hr", 26}, {"hu", 14}, {"hy", 43},
    {"id", 33}, {"is", 15}, {"it", 16}, {"ja", 17}, {"ka", 55}, {"kk", 63}, {"kn", 75}, {"ko", 18}, {"ks", 96},
    {"ky", 64}, {"la", 118}, {"lt", 39}, {"lv", 38}, {"mk", 47}, {"ml", 76}, {"mn", 80}, {"mr", 78}, {"ms", 62},
    {"ne", 97}, {"nl", 19}, {"no", 20}, {"or", 72}, {"pl", 21}, {"pt", 22}, {"ro", 24}, {"ru", 25}, {"sa", 79},
    {"sd", 89}, {"sh", 26}, {"sk", 27}, {"sl", 36}, {"sq", 28}, {"sv", 29}, {"sw", 65}, {"ta", 73}, {"te", 74},
    {"th", 30}, {"tr", 31}, {"tt", 68}, {"uk", 34}, {"ur", 32}, {"uz", 67}, {"vi", 42}, {"zh", 4},
};

// Walks the paragraph's content, where a nonzero byte starts a run of text and a zero byte starts
// a tag of TagSize bytes. Unicode tags add their character, special characters other than the
// optional hyphen become a space, and other tags add nothing.
std::u16string ParTitle(const TPar& par) {
  std::u16string title;
  const uint8_t* data = par.Content().Data();
  const int32_t count = par.Content().Count();
  for (int32_t i = 0; i < count;) {
    if (data[i] != 0) {
      const int32_t end = TextRunEnd(data, i, count);
      title += AnsiToWide(std::string_view(reinterpret_cast<const char*>(data + i), size_t(end - i)), CodePageDefault);
      i = end;
      continue;
    }
    // A tag cut off by the end of the content ends the title; reading its kind or value would run
    // past the data.
    if (i + TagSize > count) break;
    const uint8_t kind = TagKind(data + i);
    if (kind == TagKinds::UnicodeChar) title += char16_t(TagValue(data + i) & 0xFFFF);
    else if (kind == TagKinds::SpecialChar && TagValue(data + i) != PlainCode::OptionalHyphen) title += u' ';
    i += TagSize;
  }
  // Spaces at both ends are dropped. A title of spaces alone comes back empty, and the navigation
  // then leaves the heading out.
  const size_t first = title.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  return title.substr(first, title.find_last_not_of(u' ') - first + 1);
}

std::string Utf8(const std::u16string& text) { return EbookXmlText(text); }

// Compares the shape only: a 0 in a form stands for one digit, and other characters must be equal.
// "2024-05" fits the second form; "2024-5" has six characters, a length no form has. An empty date
// fits none, so the package gets no date element.
bool IsPlainDate(const std::u16string& date) {
  // The package format takes years, months and days only as YYYY[-MM[-DD]].
  static constexpr const char16_t* Forms[] = {u"0000", u"0000-00", u"0000-00-00"};
  for (const char16_t* form : Forms) {
    const std::u16string_view f(form);
    if (f.size() != date.size()) continue;
    bool fits = true;
    for (size_t i = 0; i < f.size(); ++i)
      if (f[i] == u'0' ? !(date[i] >= u'0' && date[i] <= u'9') : date[i] != f[i]) fits = false;
    if (fits) return true;
  }
  return false;
}

// Three digits are the least, not the most: 7 gives "007.html" and 1000 gives "1000.html".
std::string PageFileName(int32_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "%03d.html", number);
  return name;
}

// Where the document starts a new page; also a heading that ends the main text of a document with
// notes, so that it can head the notes.
bool StartsNewPage(TDoc& doc, const TEbookWriter& writer, int32_t par, int32_t lastMain, bool hasNotes) {
  const TPar& p = doc.Par(par);
  // A table goes into one page file whole, so a break at its second or a later paragraph must not
  // count; only the paragraph that begins a run of table paragraphs is asked.
  const bool laterTablePar = p.Format()[ParValue::Table] != 0 && par > 0 && doc.Par(par - 1).Format()[ParValue::Table] != 0;
  if (!laterTablePar) {
    if (p.Format()[ParValue::PageBreakBefore] == 1) return true;
    const uint8_t* plain = p.Plain().Data();
    if (p.Plain().Count() > 0 && (plain[0] == PlainCode::PageBreak || plain[0] == PlainCode::ColumnBreak)) return true;
  }
  // A section break is the last character of the paragraph it ends, so the paragraph before is
  // examined, and the kind is read from that paragraph's section, not from the one starting here.
  if (par > 0) {
    const TPar& before = doc.Par(par - 1);
    const int32_t n = before.Plain().Count();
    if (n > 0 && before.Plain().Data()[n - 1] == PlainCode::SectionBreak) {
      const int32_t kind = doc.SectionOfPar(par - 1).Format.SectionBreakKind;
      if (kind >= 1 && kind <= 3) return true;
    }
  }
  // Level 9 means that the paragraph is not a heading, here and in the rest of the page division.
  return hasNotes && par == lastMain && writer.RelativeHeadingLevel(par) != 9;
}

// The name of the first page when it has no heading, in the book's language.
std::u16string TitlePageName(int32_t language) {
  // The mask removes the regional part: 0x0407 and 0x0C07 both give 7.
  switch (language & 0x3FF) {
    case 7: return u"Titelblatt";
    case 10: return u"T\u00EDtulo p\u00E1gina";
    case 12: return u"Page titre";
    case 16: return u"Titolo pagina";
    case 19: return u"Titelblad";
    case 20: return u"Tittelblad";
    case 22: return u"P\u00E1gina de t\u00EDtulo";
    case 29: return u"Titel siden";
    default: return u"Title page";
  }
}

// One entry of the navigation, kept in a flat list in document order; the nesting comes from Level
// alone. Src is a page file name, with a fragment when the heading is not the first paragraph of
// its page.
struct TNavPoint {
  std::u16string Title;
  std::string Src;
  int32_t Level = 0;
};

// Writes the flat list as nested elements. The cursor and the order are shared by all levels of
// the recursion, so each point is written once and numbered in document order. Levels 0, 1, 1, 0
// give two points at depth 1, the first with two children at depth 2, numbered 1 to 4, and
// maxDepth 2. A point below the given level ends the call and is left to the caller.
void AppendNavPoints(const std::vector<TNavPoint>& points, size_t& cursor, int32_t level, int32_t depth,
                     int32_t& order, int32_t& maxDepth, std::string& out) {
  while (cursor < points.size() && points[cursor].Level >= level) {
    const TNavPoint& point = points[cursor++];
    maxDepth = std::max(maxDepth, depth);
    const std::string number = std::to_string(order++);
    out += "<navPoint id=\"navpoint-" + number + "\" playOrder=\"" + number + "\"><navLabel><text>" +
           Utf8(point.Title) + "</text></navLabel><content src=\"" + point.Src + "\"/>\r\n";
    // The children start at the level of the next point, whatever it is, so a jump from level 0 to
    // level 2 still nests only one step deeper.
    if (cursor < points.size() && points[cursor].Level > point.Level)
      AppendNavPoints(points, cursor, points[cursor].Level, depth + 1, order, maxDepth, out);
    out += "</navPoint>\r\n";
  }
}

}  // namespace

// A language missing from the table becomes "en", so the package has a language in any case. For
// example 0x0416 is reduced to 22, which gives "pt".
std::string EbookLanguageCode(int32_t language) {
  const int32_t primary = language & 0x3FF;
  for (const TLanguageCode& entry : EpubLanguages)
    if (entry.Primary == primary) return entry.Code;
  return "en";
}

// Makes the sorting form of a name, the surname first: "Ann B. Le Mar" becomes "Le Mar, Ann B."
// and "John Smith Jr" becomes "Smith, John Jr". A single word is returned unchanged, and a name
// without words gives an empty text.
std::u16string AuthorFileAs(const std::u16string& author) {
  std::vector<std::u16string> words;
  std::u16string word;
  // The added space closes the last word, which would otherwise never reach the list.
  for (const char16_t c : author + u" ") {
    if (c == u' ' || c == u',') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (words.empty()) return {};
  if (words.size() == 1) return words[0];
  // Only for comparing with the particles and suffixes below; the result keeps the author's own
  // spelling.
  const auto upper = [](std::u16string text) {
    for (char16_t& c : text)
      if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    return text;
  };
  // Joins the particle to the word after it, so both move to the front as one surname. At least
  // three words are needed, so that a given name is left over.
  if (words.size() >= 3) {
    const std::u16string particle = upper(words[words.size() - 2]);
    if (particle == u"LA" || particle == u"LE") {
      words[words.size() - 2] += u" " + words.back();
      words.pop_back();
    }
  }
  // The surname is the last word, or the one before a suffix. With two words and a suffix it is
  // word 0, and word 1 then has to follow the comma: "Smith Jr" gives "Smith, Jr". The loop below
  // adds the words not used yet in their old order.
  size_t surname = words.size() - 1;
  const std::u16string last = upper(words.back());
  if (words.size() >= 2 && (last == u"JR" || last == u"JR." || last == u"II" || last == u"III")) surname = words.size() - 2;
  std::u16string result = words[surname] + u", " + words[surname == 0 ? 1 : 0];
  for (size_t i = 0; i < words.size(); ++i)
    if (i != surname && i != (surname == 0 ? 1u : 0u)) result += u" " + words[i];
  return result;
}

// The margins are taken together or not at all: one text that is not a number, or a unit outside
// the six that index EbookMarginUnits, gives an empty rule.
std::string EbookPageRule(const TEbookSettings& settings) {
  if (!settings.SaveMargins || settings.MarginUnit < 0 || settings.MarginUnit > 5) return {};
  std::string rule = "@page{margin:";
  // CSS order: top, right, bottom, left.
  for (const std::string* text : {&settings.MarginTop, &settings.MarginRight, &settings.MarginBottom, &settings.MarginLeft}) {
    double value = 0;
    const char* end = text->data() + text->size();
    // from_chars does not depend on the locale, so the decimal sign is a point everywhere, as CSS
    // needs it. Comparing the end pointer refuses trailing characters such as in "1cm", and
    // isfinite refuses "inf" and "nan", which from_chars accepts.
    const auto parsed = std::from_chars(text->data(), end, value);
    if (text->empty() || parsed.ec != std::errc() || parsed.ptr != end || !std::isfinite(value) || value < 0) return {};
    // The address tells the first of the four texts from the others, even when their contents are
    // equal.
    if (text != &settings.MarginTop) rule += ' ';
    rule += FormatPlainGeneral(value);
    if (value != 0) rule += EbookMarginUnits[settings.MarginUnit];
  }
  return rule + "}\r\n";
}

namespace {

// One writing of the whole book, its page files cut at the given limit (bytes of the
// paragraphs as first written).
std::string BuildEpubPass(TDoc& doc, const TSaveDocAsEbook_Options& options, const TEbookSettings& settings,
                          size_t limit, TEbookResult* result) {
  // The writer keeps working on this object, so what is entered here, such as the language and the
  // page of each paragraph, is shared with it during the whole pass.
  TEbookBook book;
  book.Language = EbookLanguageCode(doc.DefaultLanguage());
  TEbookWriter writer(doc, book, settings.ForceManualLists);
  writer.ContinuousNoteNumbers = settings.ContinuousNoteNumbers;
  writer.FontMode = settings.FontMode;
  if (settings.EncloseNoteRefs) {
    writer.NoteRefPrefix = "{";
    writer.NoteRefSuffix = "}";
  }
  writer.Cover = FindEbookCover(doc, doc.ParCount() > 0 && writer.IsNavigationOnlyHeading(0));
  writer.CollectFormats();
  // In a document without paragraphs this is -1, which is why later code checks lastMain before
  // asking about paragraph 0.
  const int32_t lastMain = std::min(doc.ParCount() - 1, doc.StoryLastPar(Story::Main));
  const int32_t lastNote = writer.LastNotePar();
  const bool hasNotes = lastNote > lastMain;
  const auto startsNewPage = [&](int32_t par) { return StartsNewPage(doc, writer, par, lastMain, hasNotes); };
  // -1 stands for a paragraph whose page is not known yet. It holds during the measuring and is
  // replaced once the pages are final.
  book.PageOfPar.assign(size_t(std::max(0, lastNote + 1)), -1);

  // Units: a paragraph, or a whole table, which is never cut.
  struct TUnit {
    int32_t First, Last;
  };
  std::vector<TUnit> units;
  for (int32_t p = 0; p <= lastNote;) {
    int32_t last = p;
    if (doc.Par(p).Format()[ParValue::Table] != 0)
      while (last + 1 <= lastNote && doc.Par(last + 1).Format()[ParValue::Table] != 0 &&
             doc.StoryOfPar(last + 1) == doc.StoryOfPar(p))
        ++last;
    units.push_back({p, last});
    p = last + 1;
  }

  // Page division. Entries start at every heading, where the document starts a new page, at the
  // cover's page and where the limit is reached (measured on a first writing of every unit, with
  // some room for the links); then entries are merged into page files as the limit allows, so a
  // page file breaks where the document does, and else at the top-level headings.
  const TEbookCover& cover = writer.Cover;
  // A stretch of main text that may become a page file or join the one before it. Size is the sum
  // of the measured bytes of its units. Merged means that it continues the page of the entry
  // before.
  struct TEntry {
    int32_t First = 0, Last = 0;
    size_t Size = 0;
    bool Picture = false;
    bool NewPage = false;
    bool Merged = false;
  };
  std::vector<TEntry> entries;
  // One size for each notes unit, in unit order. The loop that makes the notes pages reads them
  // back by counting, so both loops must tell notes from main text by the same condition.
  std::vector<size_t> noteSizes;
  for (const TUnit& unit : units) {
    const size_t size = writer.WriteBlocks(unit.First, unit.Last).size();
    if (unit.First > lastMain) {
      noteSizes.push_back(size);
      continue;
    }
    const bool pictureHere = writer.IsPicturePar(unit.First) || (cover.FullPage && unit.First == cover.Par);
    // After a picture a new entry always starts, so that nothing follows the picture on its page.
    // The size test lets an entry grow up to the limit exactly; a unit larger than the limit gets
    // an entry of its own.
    bool start = entries.empty() || entries.back().Picture || writer.RelativeHeadingLevel(unit.First) != 9 ||
                 startsNewPage(unit.First) || entries.back().Size + size > limit;
    // A picture scaled to the page, the cover among them, has a page of its own, shared only
    // with a heading before it that is not shown.
    if (pictureHere)
      start = entries.empty() || !(entries.back().First == entries.back().Last && entries.back().Last == unit.First - 1 &&
                                   writer.IsNavigationOnlyHeading(entries.back().First));
    if (start) {
      TEntry entry;
      entry.First = unit.First;
      // The first paragraph is left out: there is nothing before it to break from.
      entry.NewPage = unit.First > 0 && startsNewPage(unit.First);
      entries.push_back(entry);
    }
    entries.back().Last = unit.Last;
    entries.back().Size += size;
    if (pictureHere) entries.back().Picture = true;
  }
  const auto headingLevel = [&writer, &entries](size_t i) { return writer.RelativeHeadingLevel(entries[i].First); };
  // A heading right after a higher one stays on its page.
  for (size_t i = entries.size(); i-- > 1;) {
    // The loop goes from the last entry down to entry 1, as entry 0 has none before it.
    const TEntry& before = entries[i - 1];
    const TEntry& entry = entries[i];
    if (entry.Picture || before.Picture || entry.NewPage) continue;
    // This looks at the paragraph directly before, so any text between the two headings prevents
    // the merge. A level 1 heading right after one of level 0 joins it; a level 0 heading after
    // one of level 1 does not.
    const int32_t previous = writer.RelativeHeadingLevel(entry.First - 1);
    if (previous != 9 && headingLevel(i) != 9 && previous < headingLevel(i)) entries[i].Merged = true;
  }
  // Whether every run from each start (a run takes the entries that follow while joinable says
  // so) stays within the limit.
  const auto runsFit = [&](const auto& isStart, const auto& joinable) {
    // Sums sizes only and changes no entry, so a way of dividing can be tested before it is
    // applied.
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!isStart(i)) continue;
      size_t size = entries[i].Size;
      for (size_t j = i + 1; j < entries.size() && joinable(j); ++j) size += entries[j].Size;
      if (size > limit) return false;
    }
    return true;
  };
  // First way of dividing: page files break only at pictures and where the document starts a new
  // page.
  const auto wholeStart = [&entries](size_t i) { return !entries[i].Picture; };
  const auto wholeJoin = [&entries](size_t j) { return !entries[j].Picture && !entries[j].NewPage; };
  // Second way: a run starts at a heading and takes what follows, but stops before a heading of
  // level 0 or less, as well as before pictures and new pages.
  const auto headingStart = [&](size_t i) { return !entries[i].Picture && headingLevel(i) != 9; };
  const auto headingJoin = [&](size_t j) {
    return !entries[j].Picture && !entries[j].NewPage && (headingLevel(j) == 9 || headingLevel(j) >= 1);
  };
  // When the book has no size limit, the limit is SIZE_MAX, no sum can be above it, and this
  // branch is taken.
  if (runsFit(wholeStart, wholeJoin)) {
    // The entry after a picture is not merged, although it could be joined otherwise, because it
    // would land on the picture's page.
    for (size_t i = 1; i < entries.size(); ++i)
      if (wholeJoin(i) && !entries[i - 1].Picture) entries[i].Merged = true;
  } else {
    // When all these runs fit, the size test in the loop below is skipped.
    const bool fits = runsFit(headingStart, headingJoin);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!headingStart(i)) continue;
      size_t size = entries[i].Size;
      for (size_t j = i + 1; j < entries.size() && headingJoin(j); ++j) {
        if (!fits && size + entries[j].Size > limit) break;
        size += entries[j].Size;
        entries[j].Merged = true;
      }
    }
  }
  // A merged entry only moves the end of the last page, so the pages cover the main text in order
  // and without gaps. The first entry opens a page in any case.
  for (const TEntry& entry : entries) {
    if (entry.Merged && !book.Pages.empty()) {
      book.Pages.back().Last = entry.Last;
      continue;
    }
    TEbookPage page;
    page.First = entry.First;
    page.Last = entry.Last;
    page.IsPicturePage = entry.Picture;
    page.IsCoverPage = entry.Picture && cover.FullPage && cover.Par >= entry.First && cover.Par <= entry.Last;
    // Without a heading at its start the page has no title here; it gets the name of the title
    // page or the title of the book further down.
    if (writer.RelativeHeadingLevel(entry.First) != 9) page.Title = ParTitle(doc.Par(entry.First));
    book.Pages.push_back(page);
  }
  // The notes, on pages of their own within the limit. A last page of headings alone becomes
  // the first notes page, which they head.
  TEbookPage notesHead;
  // A heading that ends the main text has an entry of its own because StartsNewPage reports a
  // break there when notes follow. Here that page is taken out of the list again, and its start
  // and title go to the first notes page.
  bool notesHeaded = false;
  if (hasNotes && !book.Pages.empty()) {
    const TEbookPage& last = book.Pages.back();
    bool headings = !last.IsPicturePage;
    for (int32_t p = last.First; p <= last.Last && headings; ++p) headings = writer.RelativeHeadingLevel(p) != 9;
    if (headings) {
      // Copied before pop_back, which destroys the page that last refers to.
      notesHead = last;
      notesHeaded = true;
      book.Pages.pop_back();
    }
  }
  int32_t notesPages = 0;
  size_t notesSize = 0;
  // u counts all units and k only those of the notes, in step with the way noteSizes was filled.
  for (size_t k = 0, u = 0; u < units.size(); ++u) {
    if (units[u].First <= lastMain) continue;
    const size_t size = noteSizes[k++];
    // With a limit of 100, notes of 60, 30 and 20 bytes give "notes.html" with the first two, 90
    // bytes together, and "notes2.html" with the third. A page opens only for a unit that is put
    // on it at once, so none stays empty.
    if (notesPages == 0 || notesSize + size > limit) {
      TEbookPage page;
      page.First = units[u].First;
      if (notesPages == 0 && notesHeaded) {
        page.First = notesHead.First;
        page.Title = notesHead.Title;
      }
      page.FileName = ++notesPages == 1 ? "notes.html" : "notes" + std::to_string(notesPages) + ".html";
      book.Pages.push_back(page);
      notesSize = 0;
    }
    book.Pages.back().Last = units[u].Last;
    notesSize += size;
  }
  // Notes pages have their names already and do not use up a number.
  int32_t number = 0;
  for (TEbookPage& page : book.Pages)
    if (page.FileName.empty()) page.FileName = PageFileName(++number);
  // This must be done before the navigation is made, which uses the entry of a heading as an index
  // into the pages; a remaining -1 would point outside the list.
  for (size_t i = 0; i < book.Pages.size(); ++i)
    for (int32_t p = book.Pages[i].First; p <= book.Pages[i].Last; ++p) book.PageOfPar[size_t(p)] = int32_t(i);

  // The package and toc.ncx must carry the same identifier, so it is made once per pass and used
  // for both. Unless the options or the settings give one, each pass makes a new one.
  const std::string identifier = options.Identifier.empty()
                                     ? "TSN-" + (settings.FixedUuid.empty() ? NewGuidString() : settings.FixedUuid)
                                     : Utf8(options.Identifier);
  std::u16string bookTitle = options.Title;
  if (bookTitle.empty()) bookTitle = u"Untitled";

  // A first page without a heading is the title page, named in the book's language.
  if (book.Pages.size() > 1 && book.Pages.front().Title.empty() && !(lastMain >= 0 && writer.IsNavigationOnlyHeading(0)))
    book.Pages.front().Title = TitlePageName(doc.DefaultLanguage());
  // The page files, then the style sheet that now holds every class they use.
  std::vector<std::string> pageFiles;
  // BuildEpub compares this size of the finished files, links included, with the page limit; the
  // sizes measured above were only an estimate.
  size_t largest = 0;
  for (TEbookPage& page : book.Pages) {
    std::u16string title = page.Title.empty() ? bookTitle : page.Title;
    pageFiles.push_back(writer.WritePageFile(page, title));
    largest = std::max(largest, pageFiles.back().size());
  }

  // Navigation: every heading of the main text, and the first page when it has none.
  std::vector<TNavPoint> points;
  int32_t minLevel = 9;
  for (int32_t p = 0; p <= lastMain; ++p) {
    const int32_t level = writer.RelativeHeadingLevel(p);
    if (level == 9) continue;
    const std::u16string title = ParTitle(doc.Par(p));
    if (title.empty()) continue;
    // A heading that is first on its page is reached by the file name alone, another one by a
    // fragment with its paragraph number: paragraph 12 further down on "002.html" gives
    // "002.html#ncx12".
    const TEbookPage& page = book.Pages[size_t(book.PageOfPar[size_t(p)])];
    points.push_back({title, page.First == p ? page.FileName : page.FileName + "#ncx" + std::to_string(p), level});
    minLevel = std::min(minLevel, level);
  }
  // The navigation should lead to the start of the book even when the first heading comes later.
  // The added point has level 0 or that of the highest heading, if lower, so it is never nested
  // below one. It is left out when the first paragraph is a heading used for navigation only.
  if (points.empty() || points.front().Src != book.Pages.front().FileName) {
    const bool firstIsNavHeading = lastMain >= 0 && writer.IsNavigationOnlyHeading(0);
    if (!firstIsNavHeading)
      points.insert(points.begin(), {book.Pages.size() == 1 ? bookTitle : TitlePageName(doc.DefaultLanguage()),
                                     book.Pages.front().FileName, std::min(minLevel, 0)});
  }
  // Reached when that first heading has no usable title and no other heading has one; the
  // navigation map still needs a point.
  if (points.empty()) points.push_back({bookTitle, book.Pages.front().FileName, 0});

  std::string navMap;
  size_t cursor = 0;
  int32_t order = 1;
  int32_t depth = 1;
  // The first call stops at a point with a level below 0, which relative levels may have. The loop
  // after it starts again at that level until all points are written, and the greatest depth is
  // kept across the calls.
  AppendNavPoints(points, cursor, 0, 1, order, depth, navMap);
  while (cursor < points.size()) AppendNavPoints(points, cursor, points[cursor].Level, 1, order, depth, navMap);

  // Problems with fonts are added to those of the book and reach the caller through the result.
  TEbookEmbeddedFonts fonts;
  if (settings.FontMode == TEbookFontMode::Embed)
    fonts = CollectEmbeddedFonts(settings.Fonts ? *settings.Fonts : SystemFonts(), writer.UsedFonts(),
                                 settings.EmbedExceptions, book.Problems);
  std::string fontRules;
  for (const std::string& rule : fonts.FaceRules) fontRules += rule + "\r\n";

  std::string opf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                    "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" unique-identifier=\"BookId\">\r\n"
                    "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:opf=\"http://www.idpf.org/2007/opf\">\r\n";
  opf += "<dc:title>" + Utf8(bookTitle) + "</dc:title>\r\n";
  const std::u16string author = options.Author.empty() ? u"Anonymous" : options.Author;
  opf += "<dc:creator opf:file-as=\"" + Utf8(AuthorFileAs(author)) + "\" opf:role=\"aut\">" + Utf8(author) + "</dc:creator>\r\n";
  // An empty option leaves its element out instead of writing an empty one.
  const auto element = [&opf](const char* name, const std::u16string& text) {
    if (!text.empty()) opf += std::string("<") + name + ">" + Utf8(text) + "</" + name + ">\r\n";
  };
  element("dc:subject", options.Subject);
  element("dc:description", options.Description);
  element("dc:publisher", options.Publisher);
  if (IsPlainDate(options.Date)) element("dc:date", options.Date);
  opf += "<dc:identifier id=\"BookId\">" + identifier + "</dc:identifier>\r\n";
  opf += "<dc:language>" + book.Language + "</dc:language>\r\n";
  element("dc:coverage", options.Coverage);
  element("dc:rights", options.Rights);
  if (!options.Price.empty()) opf += "<meta name=\"price\" content=\"" + Utf8(options.Price) + "\"/>\r\n";
  const bool hasCoverImage =
      std::any_of(book.Images.begin(), book.Images.end(), [](const TEbookImage& image) { return image.Id == "cover"; });
  if (hasCoverImage) opf += "<meta name=\"cover\" content=\"cover\"/>\r\n";
  // Points into book.Pages and is compared by address in the spine, so the list must not change
  // from here on.
  const TEbookPage* coverPage = nullptr;
  for (const TEbookPage& page : book.Pages)
    if (page.IsCoverPage) coverPage = &page;
  opf += "</metadata>\r\n<manifest>\r\n"
         "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\r\n"
         "<item id=\"style\" href=\"style.css\" media-type=\"text/css\"/>\r\n";
  if (coverPage) opf += "<item id=\"coverstyle\" href=\"cover.css\" media-type=\"text/css\"/>\r\n";
  // The prefix is needed because an XML id may not begin with a digit: "003.html" gives "id003".
  // Manifest and spine both use this function, so their ids agree.
  const auto pageId = [](const std::string& name) { return "id" + name.substr(0, name.rfind('.')); };
  for (const TEbookPage& page : book.Pages)
    opf += "<item id=\"" + pageId(page.FileName) + "\" href=\"" + page.FileName + "\" media-type=\"application/xhtml+xml\"/>\r\n";
  for (size_t i = 0; i < fonts.Files.size(); ++i)
    opf += "<item id=\"idfont" + std::to_string(i + 1) + "\" href=\"" + fonts.Files[i].Name +
           "\" media-type=\"application/vnd.ms-opentype\"/>\r\n";
  for (size_t i = 0; i < book.Images.size(); ++i)
    opf += "<item id=\"" + book.Images[i].Id + "\" href=\"" + book.Images[i].Name + "\" media-type=\"" +
           book.Images[i].MediaType + "\"/>\r\n";
  opf += "</manifest>\r\n<spine toc=\"ncx\">\r\n";
  // Reading starts after the cover, unless the cover is all there is.
  for (const TEbookPage& page : book.Pages)
    opf += "<itemref idref=\"" + pageId(page.FileName) + "\"" +
           (&page == coverPage && book.Pages.size() > 1 ? " linear=\"no\"" : "") + "/>\r\n";
  opf += "</spine>\r\n";
  const std::string tocTarget = writer.TocTarget();
  const std::string beginning = writer.BeginningTarget();
  // A beginning target alone does not bring about a guide; it is added only beside a cover or a
  // table of contents.
  if (coverPage || !tocTarget.empty()) {
    opf += "<guide>\r\n";
    if (coverPage) opf += "<reference type=\"cover\" title=\"Cover\" href=\"" + coverPage->FileName + "\"/>\r\n";
    if (!tocTarget.empty())
      opf += "<reference type=\"toc\" title=\"Table of Contents\" href=\"" + EbookXmlText8(tocTarget) + "\"/>\r\n";
    if (!beginning.empty())
      opf += "<reference type=\"text\" title=\"Beginning\" href=\"" + EbookXmlText8(beginning) + "\"/>\r\n";
    opf += "</guide>\r\n";
  }
  opf += "</package>\r\n";

  // The depth is the greatest one AppendNavPoints reached, so the map has to be complete before
  // this text is put together.
  const std::string ncx =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<!DOCTYPE ncx PUBLIC \"-//NISO//DTD ncx 2005-1//EN\" \"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd\">\r\n"
      "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" xml:lang=\"" + book.Language + "\" version=\"2005-1\">\r\n"
      "<head>\r\n<meta name=\"dtb:uid\" content=\"" + identifier + "\"/>\r\n<meta name=\"dtb:depth\" content=\"" +
      std::to_string(depth) + "\"/>\r\n<meta name=\"dtb:totalPageCount\" content=\"0\"/>\r\n"
      "<meta name=\"dtb:maxPageNumber\" content=\"0\"/>\r\n</head>\r\n<docTitle><text>" + Utf8(bookTitle) +
      "</text></docTitle>\r\n<navMap>\r\n" + navMap + "</navMap>\r\n</ncx>\r\n";

  TStringZipSink sink;
  try {
    TZipWriter zip(sink);
    // The container format asks for this entry first and uncompressed, so that a reader can
    // recognise the book from the first bytes of the file.
    zip.Add("mimetype", "application/epub+zip", TZipMethod::Stored);
    // The path given here must be that of the package file added next. The names in the manifest
    // are relative to its folder, which is why all other book files are added under "Ops/".
    zip.Add("META-INF/container.xml",
            "<?xml version=\"1.0\"?><container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
            "<rootfiles><rootfile full-path=\"Ops/content.opf\" media-type=\"application/oebps-package+xml\"/>"
            "</rootfiles></container>",
            TZipMethod::Deflated);
    zip.Add("Ops/content.opf", opf, TZipMethod::Deflated);
    zip.Add("Ops/toc.ncx", ncx, TZipMethod::Deflated);
    zip.Add("Ops/style.css", fontRules + EbookPageRule(settings) + writer.StyleSheet(), TZipMethod::Deflated);
    if (coverPage) zip.Add("Ops/cover.css", "body{margin:0}\r\n.p0{text-indent:0;margin:0;text-align:center}\r\n", TZipMethod::Deflated);
    // pageFiles has one text for each page in the same order, so one index serves both lists.
    for (size_t i = 0; i < book.Pages.size(); ++i) zip.Add("Ops/" + book.Pages[i].FileName, pageFiles[i], TZipMethod::Deflated);
    for (const TEbookFontFile& font : fonts.Files) zip.Add("Ops/" + font.Name, font.Data, TZipMethod::Deflated);
    for (const TEbookImage& image : book.Images) zip.Add("Ops/" + image.Name, image.Data, TZipMethod::Stored);
    zip.Finish();
  } catch (const TZipWriteError& error) {
    throw TEbookError(std::string("The eBook could not be packed: ") + error.what());
  }
  if (result) {
    result->PageCount = int32_t(book.Pages.size());
    result->LargestPage = largest;
    result->Problems = book.Problems;
  }
  // Bytes is a member of a local object, which a plain return would copy; the move avoids a second
  // copy of the whole book.
  return std::move(sink.Bytes);
}

}  // namespace

// The result may be null, and it is filled only after the passes have succeeded, so an exception
// leaves the caller's object as it was.
std::string BuildEpub(TDoc& doc, const TSaveDocAsEbook_Options& options, const TEbookSettings& settings,
                      TEbookResult* result) {
  // Taken back when the book is written, or when writing it fails.
  TEbookPreparation preparation(doc);
  preparation.Run();
  TEbookResult pass;
  if (!settings.SizeLimit) {
    std::string bytes = BuildEpubPass(doc, options, settings, SIZE_MAX, &pass);
    if (result) *result = std::move(pass);
    return bytes;
  }
  // The pages are measured before the links between them are known, which can make a page file
  // larger than measured: while one is above the limit, the book is written again with a limit
  // made smaller in proportion, until no page file is, or the largest no longer shrinks (a
  // paragraph or a table that alone is larger than the limit).
  size_t limit = EpubPageLimit - 12000;
  // The first limit is 238000 bytes, which leaves 12000 for what the links add.
  std::string bytes = BuildEpubPass(doc, options, settings, limit, &pass);
  for (int32_t round = 0; round < 20 && pass.LargestPage > EpubPageLimit; ++round) {
    const size_t largest = pass.LargestPage;
    // The new limit aims 1000 bytes below the page limit. With a limit of 238000 and a largest
    // file of 300000 bytes it becomes 238000 * 249000 / 300000 = 197540. The product does not fit
    // in 32 bits, hence uint64_t.
    limit = size_t(uint64_t(limit) * (EpubPageLimit - 1000) / largest);
    TEbookResult next;
    std::string again = BuildEpubPass(doc, options, settings, limit, &next);
    // The new pass is dropped and the book before it kept, so the one returned has the smallest
    // largest page found, which may still be above the limit.
    if (next.LargestPage >= largest) break;
    bytes = std::move(again);
    pass = std::move(next);
  }
  if (result) *result = std::move(pass);
  return bytes;
}

TEbookResult SaveEpub(TDoc& doc, const fs::path& target, const TSaveDocAsEbook_Options& options,
                      const TEbookSettings& settings) {
  TEbookResult result;
  // The whole book is built in memory first, so a failure while building touches no file.
  const std::string bytes = BuildEpub(doc, options, settings, &result);
  // The book goes to a new file beside the target first: a failed write leaves the old book.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  fs::path temporary;
  for (int32_t attempt = 0; attempt < 100; ++attempt) {
    // The folder is that of the target, so the rename below stays within one folder and needs no
    // copying between drives. For "book.epub" the first name tried is ".book.epub.0.tmp".
    fs::path candidate = folder / ("." + target.filename().string() + "." + std::to_string(attempt) + ".tmp");
    std::error_code error;
    if (!fs::exists(candidate, error)) {
      temporary = candidate;
      break;
    }
  }
  if (temporary.empty()) throw TEbookError("No temporary file could be made beside " + target.string() + ".");
  {
    std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
    if (stream) stream.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing writes out what is still buffered and can fail itself, so the stream is checked only
    // afterwards. The same check catches a file that could not be opened.
    stream.close();
    if (!stream) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw TEbookError("The eBook could not be written to " + target.string() + ".");
    }
  }
  std::error_code error;
  // This replaces an existing target. When it fails, the temporary file is removed and the old
  // book stays in place.
  fs::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw TEbookError("The eBook could not replace " + target.string() + ": " + error.message());
  }
  return result;
}

}  // namespace tessarin
