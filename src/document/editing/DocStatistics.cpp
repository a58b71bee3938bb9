/*
 * Walks ranges of the document paragraph by paragraph and gathers counts, then turns finished
 * counts into message text. GetStatistics picks the ranges, lays the document out when lines and
 * pages are wanted, and hands each paragraph part to one counter. The counter collects paragraphs,
 * lines, tables, words and sentences in sets keyed by position, so that parts of the same item met
 * in several ranges count once; characters and pictures are simply added up. Finish must run
 * before the counts are read.
 */
#include "document/editing/DocStatistics.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "document/editing/TableQueries.h"
#include "document/layout/Pagination.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/TextOfRanges.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/IEditingServices.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"

namespace tessarin {
namespace {

// The line of the paragraph that holds the offset; -1 without lines.
int32_t StatisticsLineAt(const TPar& par, int32_t offset) {
  int32_t found = -1;
  for (int32_t i = 0; i < par.LineCount(); ++i) {
    if (found < 0 || par.Lines()[size_t(i)]->PlainOffset <= offset) found = i;
    if (par.Lines()[size_t(i)]->PlainOffset > offset) break;
  }
  return found;
}

int32_t StatisticsPageOf(TDoc& doc, const TDocPos& pos) {
  const TPar& par = doc.Par(pos.Par);
  const int32_t line = StatisticsLineAt(par, pos.Offset);
  // A paragraph without lines, or a line not placed on a page, gives -1, which callers must treat
  // as no page.
  if (line < 0) return -1;
  const TLine* l = par.Lines()[size_t(line)];
  return l->Box && l->Box->Page ? l->Box->Page->PageIndex : -1;
}

bool ContinuesVerticalMerge(TDoc& doc, int32_t par) { return IsTablePar(doc, par) && IsVMergedCell(doc, par); }

class TStatisticsCounter {
public:
  TStatisticsCounter(TDoc& doc, TStatisticsMode mode) : FDoc(doc), FMode(mode) {}

  void CountPart(int32_t p, int32_t start, int32_t end) {
    // Row ends and the continuation cells of a vertical merge add nothing to the counts, not even
    // a paragraph.
    if (IsTablePar(FDoc, p) && (IsRowEndPar(FDoc, p) || ContinuesVerticalMerge(FDoc, p))) return;
    const TPar& par = FDoc.Par(p);
    end = std::min(end, par.Length());
    if (FMode == TStatisticsMode::Full) {
      FParagraphs.insert(p);
      const int32_t first = StatisticsLineAt(par, start);
      // The end is exclusive, so the last line is that of the character before it; otherwise a
      // part ending exactly at a line's start would count that line too.
      const int32_t last = StatisticsLineAt(par, std::max(end - 1, start));
      for (int32_t l = first; l >= 0 && l <= last; ++l) FLines.insert({p, l});
      if (IsTablePar(FDoc, p)) {
        TDocRange table;
        GetTableRange(FDoc, p, table);
        // The table's first paragraph stands for the table, so its many cells add one entry.
        FTables.insert(table.Start.Par);
      }
    }
    CountWords(p, start, end);
    const uint8_t* plain = par.Plain().Data();
    for (int32_t i = start; i < end; ++i) {
      const uint8_t c = plain[i];
      if (IsCountedChar(c)) {
        ++Stats.CharsNoSpaces;
        ++Stats.CharsWithSpaces;
      } else if (IsCountedSpace(c)) {
        ++Stats.CharsWithSpaces;
      }
      // Code 10 is neither a counted character nor a counted space, so a picture leaves both
      // character counts alone.
      if (c == 10 && FMode == TStatisticsMode::Full) ++Stats.Pictures;
    }
    if (FMode == TStatisticsMode::Full) CountSentences(p, start, end);
  }

  void Finish() {
    Stats.Paragraphs = int32_t(FParagraphs.size());
    Stats.Lines = int32_t(FLines.size());
    Stats.Tables = int32_t(FTables.size());
    // Fast mode has already added its words to Stats directly, and taking the size of the unused
    // set would wipe them out.
    if (FMode != TStatisticsMode::Fast) Stats.Words = int32_t(FWords.size()) + FFastWords;
  }

  TDocStatistics Stats;

private:
  // Steps from word to word, starting with the one at start, which may begin before it. Outside
  // Fast mode a word is keyed by its own start: when the ranges 8..12 and 14..20 both cut the word
  // at 10..16, it is entered twice under 10 and counts once, while Fast counts two.
  void CountWords(int32_t p, int32_t start, int32_t end) {
    TDocPos pos{p, start, 0, 0};
    TSpellRange word = GetWordAt(FDoc, pos);
    bool first = true;
    // The guard bounds the number of steps by the paragraph's length, whatever positions the word
    // functions answer.
    for (int32_t guard = 0; guard <= FDoc.Par(p).Length() + 1; ++guard) {
      if (word.Pos.Par != p || word.Pos.Offset >= end) break;
      // The paragraph end and other control codes form no word.
      if (word.Length > 0 && IsCountedChar(FDoc.Par(p).Plain().Data()[word.Pos.Offset])) {
        const bool overlaps = word.Pos.Offset + word.Length > start;
        if (FMode == TStatisticsMode::Fast) {
          ++Stats.Words;
        } else if (!first || overlaps) {
          FWords.insert({p, word.Pos.Offset});
        }
      }
      first = false;
      // The search starts at least one position further on, so an empty word cannot hold the loop
      // in place.
      const TDocPos next = GetNextWordStart(FDoc, TDocPos{p, std::max(word.Pos.Offset + word.Length, word.Pos.Offset + 1), 0, 0});
      if (next.Par != p || next.Offset <= word.Pos.Offset) break;
      word = GetWordAt(FDoc, next);
      // A word reported as starting before the position asked for is taken to start there, which
      // keeps the offsets rising.
      if (word.Pos.Offset < next.Offset && word.Pos.Par == p) word.Pos = next;
    }
  }

  // A sentence is keyed by its start, like a word. The walk stops at an empty sentence, one
  // outside the part, or a next position that does not advance.
  void CountSentences(int32_t p, int32_t start, int32_t end) {
    TDocPos pos{p, start, 0, 0};
    for (int32_t guard = 0; guard <= FDoc.Par(p).Length() + 1; ++guard) {
      const TDocRange sentence = GetSentenceAt(FDoc, pos);
      if (IsEmptyRange(sentence) || sentence.Start.Par != p || sentence.Start.Offset >= end ||
          sentence.Finish.Offset <= start)
        break;
      FSentences.insert({p, sentence.Start.Offset});
      const TDocPos next = GetNextWordStart(FDoc, sentence.Finish);
      if (next.Par != p || CompareDocPos(next, pos) <= 0) break;
      pos = next;
    }
    // The set spans the whole count, so this is the running total over the parts so far, and
    // Finish has no need to set it.
    Stats.Sentences = int32_t(FSentences.size());
  }

  TDoc& FDoc;
  TStatisticsMode FMode;
  std::set<int32_t> FParagraphs;
  std::set<std::pair<int32_t, int32_t>> FLines;
  std::set<int32_t> FTables;
  std::set<std::pair<int32_t, int32_t>> FWords;
  std::set<std::pair<int32_t, int32_t>> FSentences;
  int32_t FFastWords = 0;
};

// The status-bar progress of one count, closed however the count ends.
class TStatisticsProgress {
public:
  TStatisticsProgress(bool wanted, int32_t steps) {
    FServices = wanted ? EditingServices() : nullptr;
    // When the services refuse to begin, the pointer is dropped, so no step or end is sent for a
    // progress that was not opened.
    if (FServices && !FServices->BeginProgress(std::max(steps, 1), "Preparing statistics...")) FServices = nullptr;
  }
  // A copy would end the same progress a second time.
  TStatisticsProgress(const TStatisticsProgress&) = delete;
  TStatisticsProgress& operator=(const TStatisticsProgress&) = delete;
  ~TStatisticsProgress() {
    if (FServices) FServices->EndProgress();
  }
  void Step() {
    if (FServices) FServices->StepProgress();
  }

private:
  IEditingServices* FServices;
};

}  // namespace

bool IsCountedChar(uint8_t code) {
  if (code <= 11 || code == 16 || code == 17 || (code >= 22 && code <= 31)) return false;
  // Keeps the two classes apart: 12, 19, 20, 21 and 32 pass the test above and are refused here.
  return !IsCountedSpace(code);
}

bool IsCountedSpace(uint8_t code) { return code == 12 || code == 19 || code == 20 || code == 21 || code == 32; }

TDocStatistics GetStatistics(TDoc& doc, const TCompoundFragment* fragment, TStatisticsMode mode, bool progress) {
  std::vector<TDocRange> ranges;
  if (fragment) {
    for (int32_t i = 0; i < fragment->Count(); ++i) ranges.push_back(fragment->GetRange(i));
  }
  // A fragment without ranges is treated like no fragment, so the calls of front and back below
  // have a range to read.
  if (ranges.empty()) {
    const int32_t last = doc.StoryLastPar(Story::Endnotes);
    TDocRange whole;
    MakeDocRange(doc.StoryFirstPar(Story::Main), 0, last, doc.Par(last).Length(), whole);
    ranges.push_back(whole);
  }
  TStatisticsProgress shown(progress, ranges.back().Finish.Par - ranges.front().Start.Par + 1);
  // Must come before the counting, since lines and pages are read from the layout.
  if (mode == TStatisticsMode::Full) PaginateAll(doc);
  TStatisticsCounter counter(doc, mode);
  std::set<int32_t> pages;
  for (const TDocRange& range : ranges) {
    if (mode == TStatisticsMode::Full) {
      const int32_t first = StatisticsPageOf(doc, range.Start);
      const int32_t last = StatisticsPageOf(doc, range.Finish);
      // A start without a page adds nothing; a finish without one, or on an earlier page, leaves
      // just the start's page. The set keeps a page shared by two ranges from counting twice.
      for (int32_t page = first; page >= 0 && page <= std::max(first, last); ++page) pages.insert(page);
    }
    for (int32_t p = range.Start.Par; p <= range.Finish.Par && p < doc.ParCount(); ++p) {
      const int32_t start = p == range.Start.Par ? range.Start.Offset : 0;
      const int32_t end = p == range.Finish.Par ? range.Finish.Offset : doc.Par(p).Length();
      if (end > start) counter.CountPart(p, start, end);
      // Paragraphs with nothing to count also make a step, so the bar keeps pace with the walk.
      shown.Step();
    }
  }
  counter.Finish();
  TDocStatistics stats = counter.Stats;
  if (mode == TStatisticsMode::Full) {
    stats.Pages = int32_t(pages.size());
    TFragmentPtr all = NewCompoundFragment();
    all->SetCount(int32_t(ranges.size()));
    for (size_t i = 0; i < ranges.size(); ++i) all->GetRange(int32_t(i)) = ranges[i];
    std::vector<TField*> refs;
    doc.FieldIndex().GetFieldsInFragment(*all, FieldClass::NoteReference, refs);
    for (const TField* ref : refs) {
      // A reference without a note text counts as a footnote.
      const bool endnote = ref->NoteText && ref->NoteText->NoteType == 1;
      ++(endnote ? stats.Endnotes : stats.Footnotes);
    }
    stats.FileSize = doc.Props().FileSize;
    stats.Format = int32_t(doc.Format());
  }
  return stats;
}

TDocStatistics GetSelectionStatistics(TDoc& doc, TStatisticsMode mode, bool progress) {
  return GetStatistics(doc, HasSelection(doc) ? &doc.Selection() : nullptr, mode, progress);
}

std::u16string GroupThousands(int64_t n) {
  // The sign is taken off first so that it does not count as a digit: -123456 gives "-123 456",
  // and 1234567 gives "1 234 567".
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::u16string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += u' ';
    text += char16_t(digits[i]);
  }
  return n < 0 ? u"-" + text : text;
}

TStatisticsMessage BuildStatisticsMessage(const TDocStatistics& s, const TStatisticsFacts& facts) {
  const auto n = [](int32_t v) { return GroupThousands(v); };
  const auto d = [](int32_t v) {
    std::u16string text;
    for (char c : std::to_string(v)) text += char16_t(c);
    return text;
  };
  std::u16string text;
  if (facts.SelectedFragments > 0) text += u"Selected fragments: " + d(facts.SelectedFragments) + u"\r";
  if (facts.PageLayoutView) text += u"Pages: " + n(s.Pages) + u"\r";
  // File size and format come from facts as ready text; the numbers of the same name in s are not
  // used. Notes, tables and pictures are written without grouping.
  text += u"Words: " + n(s.Words) + u"\rSentences: " + n(s.Sentences) + u"\rChar. (without spaces): " +
          n(s.CharsNoSpaces) + u"\rChar. (with spaces): " + n(s.CharsWithSpaces) + u"\rParagraphs: " +
          n(s.Paragraphs) + u"\rLines: " + n(s.Lines) + u"\rFootnotes: " + d(s.Footnotes) + u"\rEndnotes: " +
          d(s.Endnotes) + u"\rTables: " + d(s.Tables) + u"\rPictures: " + d(s.Pictures) + u"\r\r\rFile size: " +
          facts.FileSize + u"\rFormat: " + facts.FormatName;
  text += u"\r\rCreated: " + facts.Created;
  if (!facts.Modified.empty()) text += u"\rModified: " + facts.Modified;
  if (!facts.LastSavedBy.empty()) text += u"\rLast saved by: " + facts.LastSavedBy;
  if (!facts.Printed.empty()) text += u"\rLast printed: " + facts.Printed;
  TStatisticsMessage message;
  // A selection takes precedence over header and footer editing.
  message.Caption = facts.SelectedFragments > 0 ? u"Selection Statistics"
                    : facts.EditingHeaderFooter ? u"Header/Footer Statistics"
                                                : u"Document Statistics";
  message.Text = std::move(text);
  return message;
}

}  // namespace tessarin
