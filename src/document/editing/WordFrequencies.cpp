/*
 * Builds and caches, per document, the list of words and repeated phrases with all their places in
 * the text. A build gathers the paragraphs' word lists, sorts them so that equal texts stand
 * together, and turns each group into an entry pointing at a run of occurrence records, whose
 * first record carries the count and flags of the group. Phrases that say little or lie inside
 * longer ones are then filtered out. The result is reused until the document's operation serials
 * change or it is marked stale; entries stay in case-insensitive order because lookups use binary
 * search.
 */
#include "document/editing/WordFrequencies.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "document/editing/MainLanguage.h"
#include "document/model/ParWordLists.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "foundation/OverusedWords.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/UndefValue.h"

namespace tessarin {

namespace {

// Keyed by document serial number. References to the values survive the insertion of other
// documents, and end when their own entry is erased.
std::unordered_map<int32_t, TWordFrequencyData>& AllData() {
  static std::unordered_map<int32_t, TWordFrequencyData> data;
  return data;
}

constexpr int32_t ProgressMaximum = 410;
constexpr int32_t CheckEvery = 50;

// Binary search, so the unwanted list must already be sorted in the order of
// CompareWordsIgnoringCase.
bool IsUnwantedWord(const std::vector<std::string>& unwanted, const std::string& text) {
  const auto at = std::lower_bound(unwanted.begin(), unwanted.end(), text, [](const std::string& a, const std::string& b) {
    return CompareWordsIgnoringCase(a, b) < 0;
  });
  return at != unwanted.end() && CompareWordsIgnoringCase(*at, text) == 0;
}

// Bytes from 128 up count as letters, and so does the apostrophe: "don't" is one word,
// "well-known" two. The cast to unsigned keeps negative char values out of isalnum.
bool IsWordSeparatorChar(char ch) {
  const auto c = uint8_t(ch);
  return !(std::isalnum(c) || c >= 128 || c == '\'');
}

std::string FirstWord(const std::string& phrase) {
  const auto end = std::find_if(phrase.begin(), phrase.end(), IsWordSeparatorChar);
  return {phrase.begin(), end};
}

// Searches backwards; base() of the separator found is the position just behind it, so "end of
// the" gives "the". Without a separator the whole phrase is returned.
std::string LastWord(const std::string& phrase) {
  const auto start = std::find_if(phrase.rbegin(), phrase.rend(), IsWordSeparatorChar);
  return {start.base(), phrase.end()};
}

int32_t WordCount(const std::string& phrase) {
  int32_t words = 0;
  bool inWord = false;
  for (const char ch : phrase) {
    const bool letter = !IsWordSeparatorChar(ch);
    if (letter && !inWord) ++words;
    inWord = letter;
  }
  return words;
}

bool IsFunctionWord(const std::string& word) {
  static const char* const words[] = {"a", "and", "or", "that", "the", "to"};
  return std::any_of(std::begin(words), std::end(words),
                     [&](const char* w) { return CompareWordsIgnoringCase(word, w) == 0; });
}

// English phrases that begin or end with a function word say little about the writing; "to"
// with two or more words after it is a verb phrase and is kept for its first word.
bool DroppedForFunctionWord(const std::string& phrase) {
  // "to go" has two words and is dropped for its first, "to go home" has three and passes, while
  // "to go to" is still dropped for its last word.
  const bool verbPhrase = CompareWordsIgnoringCase(FirstWord(phrase), "to") == 0 && WordCount(phrase) >= 3;
  return (!verbPhrase && IsFunctionWord(FirstWord(phrase))) || IsFunctionWord(LastWord(phrase));
}

class TFrequencyBuilder {
public:
  TFrequencyBuilder(TDoc& doc, const TLongPassHooks& hooks) : FDoc(doc), FHooks(hooks) {}

  bool Run(TWordFrequencyData& data);

private:
  // Text points into a paragraph's word list instead of copying it, so those lists must not be
  // rebuilt before Run has copied the names into the entries.
  struct TRawEntry {
    const std::string* Text;
    TWordSpan Span;
  };
  bool Cancelled() const { return FHooks.Cancelled && FHooks.Cancelled(); }
  void Progress(int32_t position) const {
    if (FHooks.Progress) FHooks.Progress(position);
  }
  void DropCoveredPhrases(TWordFrequencyData& data, std::vector<bool>& dropped) const;

  TDoc& FDoc;
  const TLongPassHooks& FHooks;
};

// Fills data in place and returns false as soon as a cancel is noticed, which can leave it half
// built; the caller must then discard it.
bool TFrequencyBuilder::Run(TWordFrequencyData& data) {
  const int32_t last = FDoc.StoryLastPar(Story::Endnotes);
  std::vector<TRawEntry> raw;
  for (int32_t p = last, done = 0; p >= 0; --p, ++done) {
    TPar& par = FDoc.Par(p);
    BuildWordList(par, p);
    const TParWordLists& lists = par.WordLists();
    for (size_t i = 0; i < lists.Words.size(); ++i)
      if (!lists.Words[i].first.empty()) raw.push_back({&lists.Words[i].first, lists.WordSpans[i]});
    // Cancel and progress are handled once per 50 paragraphs. With 200 paragraphs the first report
    // comes at done 49 and shows 49 * 100 / 200 = 24.
    if (done % CheckEvery == CheckEvery - 1) {
      if (Cancelled()) return false;
      Progress(done * 100 / std::max(1, last + 1));
    }
  }
  if (Cancelled()) return false;
  // Case-insensitive, and stable so that the spelling met first in the walk names the entry.
  std::stable_sort(raw.begin(), raw.end(),
                   [](const TRawEntry& a, const TRawEntry& b) { return CompareWordsIgnoringCase(*a.Text, *b.Text) < 0; });
  Progress(300);
  if (Cancelled()) return false;

  data.Entries.clear();
  data.Records.clear();
  data.Records.reserve(raw.size());
  for (size_t i = 0; i < raw.size();) {
    size_t j = i + 1;
    // Equal texts are neighbours after the sort, so one forward scan finds the end of the group.
    // Lengths must match too, not just the comparison.
    while (j < raw.size() && raw[j].Text->size() == raw[i].Text->size() &&
           CompareWordsIgnoringCase(*raw[j].Text, *raw[i].Text) == 0)
      ++j;
    const auto first = int32_t(data.Records.size());
    for (size_t k = i; k < j; ++k) {
      const TWordSpan& span = raw[k].Span;
      data.Records.push_back({span.Par, span.Start, span.End, span.IsNumber, span.IsPhrase, 0, 0, 0});
    }
    // The walk ran from the last paragraph to the first; sorting by position puts the earliest
    // occurrence at the head of the group.
    std::sort(data.Records.begin() + first, data.Records.end(), [](const TWordOccurrence& a, const TWordOccurrence& b) {
      return a.Par != b.Par ? a.Par < b.Par : a.Start < b.Start;
    });
    // Set after the sort, since sorting would otherwise carry the count away from the first
    // record, where it is looked up.
    data.Records[size_t(first)].Count = int32_t(j - i);
    // Because the walk runs backwards, the name comes from the last paragraph holding the word:
    // "The" in paragraph 2 and "the" in paragraph 7 are listed as "the".
    data.Entries.push_back({*raw[i].Text, first});
    i = j;
  }
  // A group's flags live in its first record: a phrase is a phrase wherever it stands.
  for (const TWordFreqEntry& entry : data.Entries) {
    TWordOccurrence& head = data.Records[size_t(entry.First)];
    for (const TWordOccurrence& occurrence : data.Occurrences(entry)) {
      head.IsNumber |= occurrence.IsNumber;
      head.IsPhrase |= occurrence.IsPhrase;
    }
  }
  if (Cancelled()) return false;

  data.Language = GetMainLanguage(FDoc);
  const std::vector<std::string>& unwanted = OptionsHolder().GetOverusedWordsData(data.Language).FrequencyExclusions;
  // The low ten bits of a Windows language identifier are the primary language, and 9 is English:
  // 0x409 and 0x809 both match.
  const bool english = (data.Language & 0x3FF) == 9;
  std::vector<bool> dropped(data.Entries.size(), false);
  for (size_t g = data.Entries.size(), done = 0; g-- > 0; ++done) {
    const TWordFreqEntry& entry = data.Entries[g];
    TWordOccurrence& head = data.Records[size_t(entry.First)];
    // An unwanted text is flagged but stays in the list, even as a phrase seen once. Otherwise
    // phrases go when they occur once or, in English, for their function words; single words are
    // never dropped here.
    if (IsUnwantedWord(unwanted, entry.Text)) {
      head.IsUnwanted = 1;
    } else if (head.IsPhrase && (head.Count == 1 || (english && DroppedForFunctionWord(entry.Text)))) {
      dropped[g] = true;
    }
    if (done % CheckEvery == CheckEvery - 1) {
      if (Cancelled()) return false;
      Progress(300 + int32_t(done * 100 / data.Entries.size()));
    }
  }
  DropCoveredPhrases(data, dropped);
  if (Cancelled()) return false;

  // Moving the survivors in order keeps the list sorted for Find. Records are not compacted, since
  // each entry's First is an index into them.
  std::vector<TWordFreqEntry> kept;
  kept.reserve(data.Entries.size());
  for (size_t g = 0; g < data.Entries.size(); ++g)
    if (!dropped[g]) kept.push_back(std::move(data.Entries[g]));
  data.Entries = std::move(kept);
  return true;
}

// A phrase seen n times is left out when a phrase one word longer around it is seen n times too
// (then every occurrence is inside one) and that longer phrase is kept or is itself inside a
// kept one: the list shows the longest form of a repeated wording only. Unwanted phrases stay.
void TFrequencyBuilder::DropCoveredPhrases(TWordFrequencyData& data, std::vector<bool>& dropped) const {
  // Maps a record back to its entry, so that a neighbouring span found below leads to its group.
  // Phrases seen once are left out of the search: their count could not equal that of a repeated
  // phrase.
  std::vector<int32_t> groupOf(data.Records.size());
  std::vector<int32_t> phraseRecords;
  for (size_t g = 0; g < data.Entries.size(); ++g) {
    const TWordFreqEntry& entry = data.Entries[g];
    const TWordOccurrence& head = data.Head(entry);
    for (int32_t r = entry.First; r < entry.First + head.Count; ++r) {
      groupOf[size_t(r)] = int32_t(g);
      if (head.IsPhrase && head.Count > 1) phraseRecords.push_back(r);
    }
  }
  const auto& records = data.Records;
  std::vector<int32_t> byStart = phraseRecords, byEnd = phraseRecords;
  std::sort(byStart.begin(), byStart.end(), [&](int32_t a, int32_t b) {
    const TWordOccurrence &x = records[size_t(a)], &y = records[size_t(b)];
    return std::tie(x.Par, x.Start, x.End) < std::tie(y.Par, y.Start, y.End);
  });
  std::sort(byEnd.begin(), byEnd.end(), [&](int32_t a, int32_t b) {
    const TWordOccurrence &x = records[size_t(a)], &y = records[size_t(b)];
    return std::tie(x.Par, x.End, x.Start) < std::tie(y.Par, y.End, y.Start);
  });
  // The phrase one word longer to the right: same start, the nearest longer end; to the left:
  // same end, the nearest earlier start.
  const auto longerRight = [&](const TWordOccurrence& o) -> int32_t {
    // The first record after this one in start order. For a span 10-18 with 10-25 next, that is
    // 10-25; a different start or paragraph means no longer phrase.
    auto at = std::upper_bound(byStart.begin(), byStart.end(), o, [&](const TWordOccurrence& v, int32_t r) {
      const TWordOccurrence& x = records[size_t(r)];
      return std::tie(v.Par, v.Start, v.End) < std::tie(x.Par, x.Start, x.End);
    });
    if (at == byStart.end() || records[size_t(*at)].Par != o.Par || records[size_t(*at)].Start != o.Start) return -1;
    return groupOf[size_t(*at)];
  };
  const auto longerLeft = [&](const TWordOccurrence& o) -> int32_t {
    // The record just before this one in end order: for span 14-25 it may be 10-25, which has the
    // same end and an earlier start.
    auto at = std::lower_bound(byEnd.begin(), byEnd.end(), o, [&](int32_t r, const TWordOccurrence& v) {
      const TWordOccurrence& x = records[size_t(r)];
      return std::tie(x.Par, x.End, x.Start) < std::tie(v.Par, v.End, v.Start);
    });
    if (at == byEnd.begin()) return -1;
    --at;
    if (records[size_t(*at)].Par != o.Par || records[size_t(*at)].End != o.End) return -1;
    return groupOf[size_t(*at)];
  };

  // Longer phrases first, so that whether a longer one is covered is known.
  std::vector<int32_t> order;
  for (size_t g = 0; g < data.Entries.size(); ++g)
    if (data.Head(data.Entries[g]).IsPhrase && data.Head(data.Entries[g]).Count > 1) order.push_back(int32_t(g));
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return data.Entries[size_t(a)].Text.size() > data.Entries[size_t(b)].Text.size();
  });
  std::vector<bool> covered(data.Entries.size(), false);
  // Checking the first occurrence is enough, as equal counts put the others inside the longer
  // phrase as well. Say "in spite", "in spite of" and "in spite of the" each occur 3 times in
  // English: the last was dropped for "the" and is not covered, so "in spite of" stays, and it
  // then covers "in spite".
  for (const int32_t g : order) {
    const TWordFreqEntry& entry = data.Entries[size_t(g)];
    const TWordOccurrence& head = data.Head(entry);
    for (const int32_t longer : {longerRight(head), longerLeft(head)}) {
      if (longer < 0 || longer == g) continue;
      if (data.Head(data.Entries[size_t(longer)]).Count != head.Count) continue;
      if (!dropped[size_t(longer)] || covered[size_t(longer)]) {
        covered[size_t(g)] = true;
        break;
      }
    }
    if (covered[size_t(g)] && !head.IsUnwanted) dropped[size_t(g)] = true;
  }
}

}  // namespace

TWordFrequencyData::TWordFrequencyData() : LastSerial(UndefValue), RedoSerial(UndefValue) {}

// Returns the index in Entries, or -1 when the text is not listed; case is ignored.
int32_t TWordFrequencyData::Find(const std::string& text) const {
  const auto at = std::lower_bound(Entries.begin(), Entries.end(), text, [](const TWordFreqEntry& e, const std::string& t) {
    return CompareWordsIgnoringCase(e.Text, t) < 0;
  });
  return at != Entries.end() && CompareWordsIgnoringCase(at->Text, text) == 0 ? int32_t(at - Entries.begin()) : -1;
}

// Creates an empty record set for a document not seen before, so the reference is always usable
// until ForgetWordFrequencies erases it.
TWordFrequencyData& WordFrequenciesOf(const TDoc& doc) { return AllData()[doc.SerialNumber()]; }

void ForgetWordFrequencies(const TDoc& doc) { AllData().erase(doc.SerialNumber()); }

// Uses find rather than the index operator, so marking a document that has no data does not create
// any.
void MarkWordFrequenciesStale(const TDoc& doc) {
  const auto found = AllData().find(doc.SerialNumber());
  if (found != AllData().end()) found->second.LastSerial = StaleWordFrequencies;
}

void MarkAllWordFrequenciesStale() {
  for (auto& entry : AllData()) entry.second.LastSerial = StaleWordFrequencies;
}

// The cached list is returned without calling any hook if it is built, not stale, and both
// operation serials still match. Otherwise Begin and End frame a rebuild, and End is told whether
// it completed.
bool GetWordFrequencies(TDoc& doc, const TLongPassHooks& hooks) {
  TWordFrequencyData& data = WordFrequenciesOf(doc);
  if (data.Built && data.LastSerial != StaleWordFrequencies && data.LastSerial == doc.GetLastOperationSerial() &&
      data.RedoSerial == doc.GetRedoOperationSerial())
    return true;
  if (hooks.Begin) hooks.Begin(ProgressMaximum, "Retrieving word frequencies... Press Esc to cancel.");
  const bool complete = TFrequencyBuilder(doc, hooks).Run(data);
  if (complete) {
    data.Built = true;
    data.LastSerial = doc.GetLastOperationSerial();
    data.RedoSerial = doc.GetRedoOperationSerial();
  } else {
    // Replaces whatever the cancelled build left, and with it any earlier list, so partial counts
    // are never taken for a result.
    data = TWordFrequencyData{};
  }
  if (hooks.End) hooks.End(complete);
  return complete;
}

// Changes the flag in the data of all documents at once, without a rebuild; documents that do not
// list the text are skipped.
void SetWordUnwanted(const std::string& text, bool unwanted) {
  for (auto& [serial, data] : AllData()) {
    const int32_t index = data.Find(text);
    if (index < 0) continue;
    TWordFreqEntry& entry = data.Entries[size_t(index)];
    TWordOccurrence& head = data.Records[size_t(entry.First)];
    head.IsUnwanted = unwanted ? 1 : 0;
    // A phrase seen once was listed just because it was unwanted, so it leaves the list when that
    // ends. Its record stays, and the other entries' indexes remain valid.
    if (!unwanted && head.IsPhrase && head.Count == 1) data.Entries.erase(data.Entries.begin() + index);
  }
}

}  // namespace tessarin
