/*
 * Offers completions for the word or phrase before the caret and learns from the ones taken.
 * ZavuzAvevComplete fills a TPass from the paragraph, gathers the entries of a spellchecker's
 * sorted found words that begin with the prefix, ranks them and publishes them in the ZavuzAvev()
 * state. AcceptZavuzAvevWord then replaces the published range with a chosen entry and hands the
 * result to CollectZavuzAvevWord, whose counts steer later rankings. From scoring on, a pass's
 * list and scores run parallel, so a step that moves or drops a candidate must do the same to its
 * score. While installed as the paragraph watcher, the word index supplies word counts for the
 * whole story without reading it again at each look-up.
 */
#include "language/completion/ZavuzAvevCompletion.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "document/layout/CharClasses.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/ParTextWatch.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/editing/MainLanguage.h"
#include "foundation/CodePages.h"
#include "foundation/OverusedWords.h"
#include "foundation/TOptions.h"
#include "language/SpellText.h"
#include "language/TSpellcheckManager.h"
#include "language/TSpellchecker.h"
#include "language/WordForms.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "platform/ISoundEvents.h"

namespace tessarin {

namespace {

// Compared with the whole language identifier, so an English text in some other variant gets no
// second pass.
constexpr int32_t EnglishUs = 1033, EnglishUk = 2057;
constexpr uint16_t IgnoreBits = SpellingOption::IgnoreCapitalized | SpellingOption::IgnoreAllCaps |
                                SpellingOption::IgnoreWithNumbers | SpellingOption::IgnoreMixedCase;

// Kept apart from the separators because an apostrophe may count as part of a word, while a prefix
// must still not begin with a quote.
bool IsZavuzQuote(uint8_t c) {
  switch (c) {
    case 34: case 39: case 96: case 132: case 145: case 146: case 147: case 148: case 171: case 187: return true;
    default: return false;
  }
}

// Codes below 32 are marks and breaks: never part of a word.
bool IsCompletionWordChar(uint8_t c) { return c >= 32 && !InClass(WordSeparators(), c); }

// The characters of the fixed separator set, which the temporary switches of the look-ups leave
// alone.
bool IsFixedSeparator(uint8_t c) {
  // Built once, on the first call, and held as a copy: when the second pass later excludes
  // apostrophes from words, this set keeps them as word characters.
  static const TCharClass fixed = [] {
    TWordSeparatorsGuard guard;
    IncludeApostrophesInWords();
    return WordSeparators();
  }();
  return c < 32 || InClass(fixed, c);
}

// Returns a copy, so the bytes stay valid while operations change the paragraph. Its indexes are
// the paragraph's offsets.
std::string CompletionPlainOf(TDoc& doc, int32_t par) {
  const TMemory& plain = doc.Par(par).Plain();
  return std::string(reinterpret_cast<const char*>(plain.Data()), size_t(plain.Count()));
}

// With a layout present the caret goes through it; without one the model's caret is set directly.
void MoveCaretTo(TDoc& doc, int32_t offset, int32_t par) {
  const TDocPos pos{par, offset, 0, INT32_MAX};
  if (ILayoutUpdate* layout = LayoutUpdate()) {
    layout->SetCaretAt(doc, pos);
  } else {
    doc.Caret() = pos;
  }
}

// Without options the result is 0, so the On bit is missing and ZavuzAvevComplete offers nothing.
uint32_t EditFlags() { return OptionsExist() ? Options().Edit.Flags : 0; }

// The spelling switches that accept words unchecked are off while the completion asks whether a
// word is correct: a capitalised or numbered word must be a real word here.
class TStrictSpelling {
public:
  // FSaved stays empty when there are no options, and the destructor then leaves everything alone.
  explicit TStrictSpelling(uint16_t bits) {
    if (!OptionsExist()) return;
    FSaved = Options().Spellcheck.Flags2;
    Options().Spellcheck.Flags2 = uint16_t(*FSaved & ~bits);
  }
  // Puts the whole former value back, not just the cleared bits, so a change made to Flags2 during
  // the object's life is lost and nested objects must end in reverse order.
  ~TStrictSpelling() {
    if (FSaved) Options().Spellcheck.Flags2 = *FSaved;
  }
  TStrictSpelling(const TStrictSpelling&) = delete;
  TStrictSpelling& operator=(const TStrictSpelling&) = delete;

private:
  std::optional<uint16_t> FSaved;
};

// Correct is the one result that counts as acceptance. An empty word is refused before the checker
// is asked, since cutting a word into parts can produce one.
bool Accepts(TSpellchecker& checker, const std::string& word, int32_t language) {
  if (word.empty()) return false;
  return checker.CheckWord(word, nullptr, true, nullptr, language) == SpellResult::Correct;
}

// Compared ignoring case over the shorter length: the rule of "equal" and "starts with" here.
bool SameOverShorter(std::string_view a, std::string_view b, const TSpellCase& letters) {
  // "cat" and "catalog" are compared over three characters and match, and an empty text matches
  // anything. Callers that need a minimum length test it themselves, as PrunePhrases does.
  const size_t n = std::min(a.size(), b.size());
  return letters.CompareText(a.substr(0, n), b.substr(0, n)) == 0;
}

// Found is an index into the found words of one particular checker. A candidate merged in from the
// other English variant has -1 and counts 0 here.
int32_t FoundCount(const TSpellWordList& found, const TZavuzAvevCandidate& c) {
  return c.Found >= 0 && c.Found < found.Count() ? found[c.Found].Object : 0;
}

int32_t CollectedCount(const TSpellWordList& collected, std::string_view text) {
  const int32_t at = collected.Find(text);
  return at >= 0 ? collected[at].Object : 0;
}

// Exact comparison, so "House" and "house" are different entries.
bool ListHas(const std::vector<TZavuzAvevCandidate>& list, std::string_view word) {
  return std::any_of(list.begin(), list.end(), [&](const TZavuzAvevCandidate& c) { return c.Word == word; });
}

// The word of the text ending at end (after skipping separators backwards); empty when none.
std::string_view CompletionWordBefore(std::string_view text, size_t end, size_t* wordStart = nullptr) {
  // For "big red, " and end 9 the first loop stops at 7 and the second at 4: the result is "red"
  // and wordStart is 4. With no word before end both reach 0. The result is a view into text and
  // must not outlive it.
  size_t stop = end;
  while (stop > 0 && !IsCompletionWordChar(uint8_t(text[stop - 1]))) --stop;
  size_t start = stop;
  while (start > 0 && IsCompletionWordChar(uint8_t(text[start - 1]))) --start;
  if (wordStart) *wordStart = start;
  return text.substr(start, stop - start);
}

// The working state of one ranking. List holds indexes into SC's found words, so the two must be
// replaced together. Scores is sized by ScoreByContext and parallel to List from there on. Copying
// a pass copies everything except the document, which stays shared.
struct TPass {
  TDoc& Doc;
  int32_t Par = 0;
  int32_t Caret = 0;
  std::string Plain;
  std::vector<int32_t> Symbols;
  TSpellchecker* SC = nullptr;
  int32_t Language = 0;
  std::vector<TZavuzAvevCandidate> List;
  std::vector<int32_t> Scores;
  std::string Prefix;
  int32_t PrefixStart = 0;  // offset in the paragraph
  // Set once GatherForPrefix has settled where the prefix begins. At a sentence start a capital
  // says nothing about the word, so PrunePhrases and DropPhraseDuplicates then protect fewer
  // candidates.
  bool SentenceStart = false;
  bool AfterFullStop = false;
};

// The binary search needs Symbols in ascending order; ZavuzAvevComplete sorts them right after
// fetching them.
bool IsSymbolOffset(const TPass& pass, int32_t offset) {
  return std::binary_search(pass.Symbols.begin(), pass.Symbols.end(), offset);
}

// The prefix window before the caret, without a partial first word and the separators, symbols
// and quotes that lead it.
void TakePrefix(TPass& pass) {
  int32_t start = std::max(0, pass.Caret - ZavuzAvevPrefixWindow);
  const auto at = [&](int32_t i) { return uint8_t(pass.Plain[size_t(i)]); };
  // Word characters on both sides of the window's edge mean that it cuts a word in two, and the
  // remainder would match entries it has nothing to do with. If the window holds nothing but that
  // word, start runs up to the caret and the prefix is empty, which yields no candidates.
  if (start > 0 && IsCompletionWordChar(at(start - 1)) && IsCompletionWordChar(at(start)))
    while (start < pass.Caret && IsCompletionWordChar(at(start))) ++start;
  while (start < pass.Caret && (!IsCompletionWordChar(at(start)) || IsSymbolOffset(pass, start) || IsZavuzQuote(at(start)))) ++start;
  pass.PrefixStart = start;
  pass.Prefix = NormalizeQuoteChars(std::string_view(pass.Plain).substr(size_t(start), size_t(pass.Caret - start)), pass.Language);
}

// Shorter and shorter phrases until one has candidates.
void GatherForPrefix(TPass& pass) {
  // For "in the hou" the phrase is looked up whole, then as "the hou", then as "hou", so the
  // longest context that has entries wins. Gather returns nothing below three characters, so a
  // short last word empties the prefix and ends the loop.
  const TSpellCase& letters = TSpellCase::ForLanguage(pass.Language);
  TSpellWordList& found = pass.SC->ZavuzAvev().FoundWords();
  while (!pass.Prefix.empty()) {
    pass.List = ZavuzAvevSteps::Gather(found, pass.Prefix, letters);
    if (!pass.List.empty()) return;
    // The first loop passes the leading word, the second the separators and quotes behind it, so
    // that the rest starts at a word again.
    size_t i = 0;
    while (i < pass.Prefix.size() && IsCompletionWordChar(uint8_t(pass.Prefix[i])) && !IsZavuzQuote(uint8_t(pass.Prefix[i]))) ++i;
    while (i < pass.Prefix.size() && (!IsCompletionWordChar(uint8_t(pass.Prefix[i])) || IsZavuzQuote(uint8_t(pass.Prefix[i])))) ++i;
    if (i == 0) i = pass.Prefix.size();
    pass.Prefix.erase(0, i);
    // Start and text move by the same number of characters: Publish derives the length of the
    // range to replace from PrefixStart and the caret.
    pass.PrefixStart += int32_t(i);
  }
}

// A phrase candidate loses to a longer phrase the user wrote more often after the same prefix.
void PrunePhrases(TPass& pass) {
  const TSpellCase& letters = TSpellCase::ForLanguage(pass.Language);
  TSpellWordList& found = pass.SC->ZavuzAvev().FoundWords();
  TSpellWordList& collected = pass.SC->ZavuzAvev().CollectedWords();
  // Backwards, so that an erase does not shift the candidates still to be visited.
  for (size_t i = pass.List.size(); i-- > 0;) {
    const TZavuzAvevCandidate& c = pass.List[i];
    if (c.Word.find(' ') == std::string::npos || c.Word.size() <= pass.Prefix.size()) continue;
    const int32_t count = FoundCount(found, c);
    // Finds the first collected phrase that begins with the prefix. The search depends on the
    // collected words being sorted in the order of CompareText.
    const auto first = std::lower_bound(collected.Items().begin(), collected.Items().end(), pass.Prefix,
                                        [&](const TSpellWordEntry& e, const std::string& p) {
                                          return letters.CompareText(std::string_view(e.Word).substr(0, p.size()), p) < 0;
                                        });
    // The entries that begin with the prefix stand together from first on. The size test in the
    // loop is needed because SameOverShorter would also match an entry shorter than the prefix.
    bool beaten = false;
    for (auto e = first; e != collected.Items().end() && SameOverShorter(e->Word, pass.Prefix, letters) &&
                         e->Word.size() >= pass.Prefix.size();
         ++e) {
      // With prefix "in the h" and candidate "in the house" written 4 times, "in the hall" with 5
      // beats it. "in the household" with 9 does not: over the shorter length it equals the
      // candidate, so it is a continuation and no rival.
      if (e->Word.size() > pass.Prefix.size() && !SameOverShorter(e->Word, c.Word, letters) && e->Object > count) {
        beaten = true;
        break;
      }
    }
    // Inside a sentence, a candidate with capitals that begins exactly as typed was probably
    // meant, so it stays even when beaten.
    const bool typedCapital = !pass.SentenceStart && letters.HasUpper(c.Word) && c.Word.starts_with(pass.Prefix);
    if (beaten && !typedCapital) {
      pass.List.erase(pass.List.begin() + std::ptrdiff_t(i));
    }
  }
}

// After a plural determiner singular candidates become plural, after a singular one plurals
// singular.
void ApplyDeterminers(TPass& pass) {
  // A prefix at the start of the paragraph has no word before it to decide the number.
  if (pass.PrefixStart == 0) return;
  const TSpellCase& letters = TSpellCase::ForLanguage(pass.Language);
  size_t w1Start = 0;
  const std::string d1 = letters.UpperCase(CompletionWordBefore(pass.Plain, size_t(pass.PrefixStart), &w1Start));
  if (d1.empty()) return;
  std::string d2 = d1;
  // For "all of the boo" with prefix "boo", d1 is "THE" and d2 "OF THE". The two are joined by one
  // space whatever stood between them. With a single word before the prefix d2 stays equal to d1,
  // and the second look-up merely repeats the first.
  if (const std::string_view w2 = CompletionWordBefore(pass.Plain, w1Start); !w2.empty()) d2 = letters.UpperCase(w2) + " " + d1;
  const TSpellWordList& singular = pass.SC->SingularDeterminers();
  const TSpellWordList& plural = pass.SC->PluralDeterminers();
  const bool isSingular = singular.Find(d1) >= 0 || singular.Find(d2) >= 0;
  const bool isPlural = plural.Find(d1) >= 0 || plural.Find(d2) >= 0;
  const bool english = PrimaryLanguage(pass.Language) == LangEnglish;
  // Stays in force to the end of the method. Without it a made-up form could pass merely for being
  // capitalised or holding a digit.
  TStrictSpelling strict(IgnoreBits);
  // A determiner found in both lists is treated as singular, by the branch below.
  if (!isSingular && isPlural) {
    for (size_t i = 0; i < pass.List.size(); ++i) {
      const std::string& word = pass.List[i].Word;
      if (word.empty() || word.back() == 's' || word.back() == 'S') continue;
      // The ending follows the word's case: "Car" gives "Cars", "CAR" gives "CARS".
      const std::string plural = word + (letters.HasLower(word) ? "s" : "S");
      if (!Accepts(*pass.SC, plural, pass.Language)) continue;
      if (english) {
        if (!ListHas(pass.List, plural)) {
          // Read before the insertion, which moves i on to the new plural, so that the loop
          // continues behind it. English keeps the singular and puts the plural right after it;
          // the plural shares the singular's entry and therefore its count.
          const int32_t foundIndex = pass.List[i].Found;
          pass.List.insert(pass.List.begin() + std::ptrdiff_t(++i), {plural, foundIndex});
        }
      } else if (ListHas(pass.List, plural)) {
        // The plural is already listed, so the singular goes. Stepping i back makes the loop visit
        // the candidate that moved into its place; at 0 the unsigned index wraps and the loop's
        // increment brings it back to 0.
        pass.List.erase(pass.List.begin() + std::ptrdiff_t(i--));
      } else {
        pass.List[i].Word = plural;
      }
    }
  } else if (isSingular) {
    for (size_t i = 0; i < pass.List.size(); ++i) {
      const std::string& word = pass.List[i].Word;
      // The length test keeps a lone "s" from being cut down to nothing.
      if (word.size() < 2 || (word.back() != 's' && word.back() != 'S')) continue;
      const std::string single = word.substr(0, word.size() - 1);
      // A word that merely ends in s stays as it is: cutting "bus" gives "bu", which the checker
      // must accept before anything changes.
      if (!Accepts(*pass.SC, single, pass.Language)) continue;
      if (ListHas(pass.List, single)) {
        pass.List.erase(pass.List.begin() + std::ptrdiff_t(i--));
      } else {
        pass.List[i].Word = single;
      }
    }
  }
}

// What the user wrote before the prefix: phrases collected with the same one or two words before.
void ScoreByContext(TPass& pass) {
  // The keys looked up are the ones CollectZavuzAvevWord stores: the words before with their
  // separators, then the candidate. For "we like hou" and candidate "house", two counts of "we
  // like house" and three of "like house" give 60 * 2 + 20 * 3 = 180.
  pass.Scores.assign(pass.List.size(), 0);
  TSpellWordList& found = pass.SC->ZavuzAvev().FoundWords();
  if (pass.List.size() >= 2) {
    TSpellWordList& collected = pass.SC->ZavuzAvev().CollectedWords();
    // The quotes are normalised as they were when the phrases were collected; otherwise a phrase
    // with another kind of quote would not be found.
    const std::string before = NormalizeQuoteChars(std::string_view(pass.Plain).substr(0, size_t(pass.PrefixStart)), pass.Language);
    size_t w1 = 0, w2 = 0;
    CompletionWordBefore(before, before.size(), &w1);
    const std::string c1 = before.substr(w1);
    CompletionWordBefore(before, w1, &w2);
    const std::string c2 = before.substr(w2);
    bool any = false;
    for (size_t i = 0; i < pass.List.size(); ++i) {
      int32_t score = 0;
      if (!c2.empty()) score += 60 * CollectedCount(collected, c2 + pass.List[i].Word);
      // The size test holds only when there is something before the nearest word. Without it c1
      // and c2 would be the same key counted twice. A single word before the prefix is thus scored
      // once, with the weight of 60.
      if (c2.size() > c1.size() && !c1.empty()) score += 20 * CollectedCount(collected, c1 + pass.List[i].Word);
      pass.Scores[i] = score;
      any = any || score > 0;
    }
    if (any) return;
  }
  // Reached when no candidate has a matching context or there is just one candidate. The plain
  // counts decide then, and the added 1 keeps an entry with count 0 above zero.
  for (size_t i = 0; i < pass.List.size(); ++i) pass.Scores[i] = FoundCount(found, pass.List[i]) + 1;
}

// The words of a document's story counted by paragraph: for each way of cutting words (the word
// separators in effect and the letter case of the language) the number of times each word, in
// small letters, stands as a run of word characters. A paragraph the model reports changed is
// read again at the next look-up, and so is one whose length differs from what was read; the
// rest is trusted. The caret's document is the one indexed: another one replaces it.
class TZavuzAvevWordIndex final : public IParTextWatcher {
public:
  // Length is what the paragraph measured when read, and a difference forces a new reading. Pass
  // is the number of the last full walk that met the paragraph.
  struct TParWords {
    int32_t Length = 0;
    uint64_t Pass = 0;
    std::vector<std::pair<uint32_t, int32_t>> Counts;  // word id, occurrences; sorted by id
  };
  // A word id is an index into Totals, so Ids and Totals must grow together. Each total is the sum
  // of that word's counts over Pars, so an entry may leave Pars or be overwritten only after its
  // counts are subtracted. The paragraph pointers kept here serve as keys and are not followed;
  // text is read through the document.
  struct TCut {
    TCharClass Separators{};
    const TSpellCase* Letters = nullptr;
    std::unordered_map<std::string, uint32_t> Ids;
    std::vector<int64_t> Totals;  // by word id, over the indexed paragraphs
    std::unordered_map<const TPar*, TParWords> Pars;
    std::unordered_set<const TPar*> Changed;  // reported since this cut was last brought up to date
    uint64_t Pass = 0;
    // The paragraphs of the last look-up in story order, with their lengths: while they stand
    // as they were, only those reported changed are looked at.
    std::vector<std::pair<const TPar*, int32_t>> Order;
  };

  // Before the first look-up nothing was read: no change needs remembering.
  void ParTextChanged(const TPar& par) override {
    // Just notes the paragraph; the reading waits for the next Refresh, so many changes to one
    // paragraph cost one entry.
    const std::lock_guard<std::mutex> lock(FMutex);
    if (FReading) FChanged.insert(&par);
  }

  // Also stops the noting of changes until the next Refresh, as nothing read is left that could
  // become outdated.
  void Clear() {
    const std::lock_guard<std::mutex> lock(FMutex);
    FReading = false;
    FChanged.clear();
    FCuts.clear();
    FDoc = nullptr;
  }

  // The cut of the separators in effect, its paragraphs first to last up to date.
  TCut& Refresh(TDoc& doc, int32_t first, int32_t last, const TSpellCase& letters) {
    // Taken out by a swap under the lock, so the lock is not held while paragraphs are read, and a
    // change reported meanwhile lands in the new set for the next look-up.
    std::unordered_set<const TPar*> changed;
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      changed.swap(FChanged);
      FReading = true;
    }
    // The counts belong to one document's paragraphs; for another document all cuts start empty.
    if (FDoc != &doc) {
      FCuts.clear();
      FDoc = &doc;
    }
    // Each cut gets the changes, not only the one used now: FChanged has just been emptied, and a
    // cut used again later would otherwise keep old counts.
    for (TCut& cut : FCuts) cut.Changed.insert(changed.begin(), changed.end());
    TCut& cut = CutFor(letters);
    // The usual case while typing: the same paragraphs in the same order. Nothing is added to or
    // removed from the story, so the totals need correcting only for paragraphs whose text
    // changed.
    if (SameParagraphs(cut, doc, first, last)) {
      // Only the paragraphs reported changed, or grown or shrunk since, are read again.
      for (int32_t p = first; p <= last; ++p) {
        TPar& par = doc.Par(p);
        int32_t& length = cut.Order[size_t(p - first)].second;
        if (length == par.Plain().Count() && (cut.Changed.empty() || !cut.Changed.count(&par))) continue;
        Reread(cut, par);
        length = par.Plain().Count();
      }
      cut.Changed.clear();
      return cut;
    }
    // The story has gained, lost or moved paragraphs. The changed ones are first removed with
    // their counts; those still in the story are then read as new in the walk below.
    for (const TPar* par : cut.Changed) {
      const auto at = cut.Pars.find(par);
      if (at == cut.Pars.end()) continue;
      Add(cut, at->second, -1);
      cut.Pars.erase(at);
    }
    cut.Changed.clear();
    // The new number marks the paragraphs met in this walk, so that those left with an older one
    // can be recognised as gone.
    ++cut.Pass;
    cut.Order.clear();
    for (int32_t p = first; p <= last; ++p) {
      TPar& par = doc.Par(p);
      auto [at, made] = cut.Pars.try_emplace(&par);
      // The length differs though no change was noted: the old counts come out, and setting made
      // sends the paragraph through the same reading as a new one.
      if (!made && at->second.Length != par.Plain().Count()) {
        Add(cut, at->second, -1);
        made = true;
      }
      if (made) {
        at->second = Read(cut, par);
        Add(cut, at->second, 1);
      }
      at->second.Pass = cut.Pass;
      cut.Order.emplace_back(&par, par.Plain().Count());
    }
    // After the walk each paragraph of the range has an entry, so a larger map means that some
    // entries belong to paragraphs no longer there. The test spares the search when there are
    // none.
    if (cut.Pars.size() > size_t(last - first + 1)) {
      for (auto at = cut.Pars.begin(); at != cut.Pars.end();) {
        if (at->second.Pass == cut.Pass) {
          ++at;
          continue;
        }
        // Subtracted before the entry is erased; afterwards the counts would be lost and the
        // totals would stay too high.
        Add(cut, at->second, -1);
        at = cut.Pars.erase(at);
      }
    }
    return cut;
  }

  static int32_t CountOf(const TParWords& words, uint32_t id) {
    // INT32_MIN sorts before any count, so the search lands on the pair with this id if there is
    // one.
    const auto at = std::lower_bound(words.Counts.begin(), words.Counts.end(), std::pair<uint32_t, int32_t>(id, INT32_MIN));
    return at != words.Counts.end() && at->first == id ? at->second : 0;
  }

private:
  // The story holds the paragraphs of the last look-up, in the same order.
  static bool SameParagraphs(const TCut& cut, TDoc& doc, int32_t first, int32_t last) {
    // The sizes are compared first because the loop indexes Order by position in the range.
    if (cut.Order.size() != size_t(last - first + 1)) return false;
    for (int32_t p = first; p <= last; ++p)
      if (cut.Order[size_t(p - first)].first != &doc.Par(p)) return false;
    return true;
  }

  static void Reread(TCut& cut, const TPar& par) {
    auto [at, made] = cut.Pars.try_emplace(&par);
    if (!made) Add(cut, at->second, -1);
    // Read returns a record with Pass 0, so the stamp is saved and put back; a paragraph without
    // an entry gets the number of the current walk.
    const uint64_t pass = at->second.Pass;
    at->second = Read(cut, par);
    at->second.Pass = made ? cut.Pass : pass;
    Add(cut, at->second, 1);
  }

  TCut& CutFor(const TSpellCase& letters) {
    const TCharClass& separators = WordSeparators();
    // Letter tables are told apart by their address, separators by their contents. Text cut while
    // apostrophes are excluded from words therefore gets a cut of its own, and switching between
    // the two passes throws nothing away.
    for (TCut& cut : FCuts)
      if (cut.Letters == &letters && cut.Separators == separators) return cut;
    TCut& cut = FCuts.emplace_back();
    cut.Separators = separators;
    cut.Letters = &letters;
    return cut;
  }

  // Counts one paragraph but leaves the totals alone, apart from a zero slot for each new word;
  // the caller must follow up with Add. Words are split by the separators in effect, which are the
  // cut's own because CutFor has just chosen it by them.
  static TParWords Read(TCut& cut, const TPar& par) {
    TParWords words;
    const TMemory& plain = par.Plain();
    words.Length = plain.Count();
    const std::string_view text(reinterpret_cast<const char*>(plain.Data()), size_t(plain.Count()));
    std::string word;
    std::unordered_map<uint32_t, int32_t> counts;
    size_t i = 0;
    while (i < text.size()) {
      if (!IsCompletionWordChar(uint8_t(text[i]))) {
        ++i;
        continue;
      }
      word.clear();
      for (; i < text.size() && IsCompletionWordChar(uint8_t(text[i])); ++i) word += char(cut.Letters->Lower(uint8_t(text[i])));
      // The size is taken before the insertion, so ids run 0, 1, 2 and so on, and the slot pushed
      // below has exactly the new id as its index.
      const auto [id, made] = cut.Ids.try_emplace(word, uint32_t(cut.Ids.size()));
      if (made) cut.Totals.push_back(0);
      ++counts[id->second];
    }
    words.Counts.assign(counts.begin(), counts.end());
    // CountOf searches by id, and the hash map delivers the pairs in no particular order.
    std::sort(words.Counts.begin(), words.Counts.end());
    return words;
  }

  // Sign is 1 for counts that come in and -1 for those that go out. What is subtracted must be the
  // very record that was added earlier.
  static void Add(TCut& cut, const TParWords& words, int32_t sign) {
    for (const auto& [id, count] : words.Counts) cut.Totals[id] += int64_t(sign) * count;
  }

  std::mutex FMutex;
  bool FReading = false;  // guarded by FMutex
  std::unordered_set<const TPar*> FChanged;
  // A deque, because adding a cut at the end leaves references to the others valid, and Refresh
  // returns one.
  std::deque<TCut> FCuts;
  const TDoc* FDoc = nullptr;
};

TZavuzAvevWordIndex& WordIndex() {
  static TZavuzAvevWordIndex index;
  return index;
}

// Another watcher may have taken the place since. The index then hears of no changes, and callers
// must read the text themselves.
bool WordIndexInstalled() { return ParTextWatcher() == &WordIndex(); }

// The first run of word characters of a text, in small letters.
std::string FirstRunLower(std::string_view text, const TSpellCase& letters) {
  // A text that begins with a separator gives an empty run, which is never among the ids because
  // Read stores no empty word.
  std::string run;
  for (size_t i = 0; i < text.size() && IsCompletionWordChar(uint8_t(text[i])); ++i) run += char(letters.Lower(uint8_t(text[i])));
  return run;
}

// Words of the paragraphs around the caret, nearest first, within the time budget. With the word
// index a paragraph's single words are looked up in it; only the caret's paragraph and those
// holding the first word of a phrase candidate are read, since a phrase is seen only there.
void ScoreByNearbyText(TPass& pass) {
  // Scores only serve to order candidates against each other, so one alone needs none of this
  // work.
  if (pass.List.size() < 2) return;
  const TSpellCase& letters = TSpellCase::ForLanguage(pass.Language);
  const auto began = std::chrono::steady_clock::now();
  // Candidates by their small letters: the text around the caret is long, the list may be too.
  std::unordered_map<std::string, int32_t> byLetters;
  // Backwards, so that of several candidates equal in small letters the first in the list is
  // written last and receives the points.
  for (size_t i = pass.List.size(); i-- > 0;) byLetters[letters.LowerCase(pass.List[i].Word)] = int32_t(i);
  size_t longest = 0;
  for (const TZavuzAvevCandidate& c : pass.List) longest = std::max(longest, c.Word.size());
  // Every candidate starts with the prefix: other words are passed over without a look-up.
  const std::string_view prefix = pass.Prefix;
  // The length and prefix tests come first because they need no copy of the word; the look-up in
  // small letters builds a string each time.
  const auto findCandidate = [&](std::string_view word) -> int32_t {
    if (word.size() > longest || word.size() < prefix.size()) return -1;
    if (letters.CompareText(word.substr(0, prefix.size()), prefix) != 0) return -1;
    const auto found = byLetters.find(letters.LowerCase(word));
    return found == byLetters.end() ? -1 : found->second;
  };
  // A word equal to a candidate brings it 3 points, a phrase 1, and the phrase takes back the 3 of
  // the shorter match it contains. With candidates "new" and "new york", the text "new york city"
  // leaves "new" at 0 and "new york" at 1.
  const auto visit = [&](int32_t par) {
    const TMemory& plain = pass.Doc.Par(par).Plain();
    const std::string_view text(reinterpret_cast<const char*>(plain.Data()), size_t(plain.Count()));
    // Hyphens join words here even if they are separators, so that a phrase can run across a
    // hyphenated word.
    const auto hyphenWord = [&](size_t k) { return k < text.size() && (IsCompletionWordChar(uint8_t(text[k])) || text[k] == '-'); };
    size_t i = 0;
    while (i < text.size()) {
      if (!IsCompletionWordChar(uint8_t(text[i]))) {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < text.size() && IsCompletionWordChar(uint8_t(text[end]))) ++end;
      // The run touching the caret is the one being typed; counting it would favour whatever is
      // already there.
      const bool typedWord = par == pass.Par && int32_t(i) <= pass.Caret && int32_t(end) >= pass.Caret;
      if (!typedWord) {
        int32_t matched = findCandidate(text.substr(i, end - i));
        if (matched >= 0) pass.Scores[size_t(matched)] += 3;
        size_t ext = end;
        while (hyphenWord(ext)) ++ext;
        // Extends word by word while exactly one space separates them and the stretch stays within
        // 62 characters; two spaces or a punctuation mark end the phrase.
        while (ext + 1 < text.size() && text[ext] == ' ' && hyphenWord(ext + 1) && ext - i < 62) {
          size_t next = ext + 1;
          while (hyphenWord(next)) ++next;
          if (next - i > 62) break;
          const int32_t longer = findCandidate(text.substr(i, next - i));
          if (longer >= 0) {
            pass.Scores[size_t(longer)] += 1;
            if (matched >= 0) pass.Scores[size_t(matched)] -= 3;
            matched = longer;
          }
          ext = next;
        }
      }
      // Continues after the single word and not after the phrase, so that each word can begin a
      // phrase of its own.
      i = end;
    }
  };
  const auto overBudget = [&] {
    return std::chrono::steady_clock::now() - began > std::chrono::milliseconds(ZavuzAvevNearbyBudgetMs);
  };
  const TDocRange story = GetTextAndNotesRange(pass.Doc);
  // Outside the main text and notes both limits are the caret's paragraph, and only that one is
  // read.
  const bool inStory = pass.Par >= story.Start.Par && pass.Par <= story.Finish.Par;
  const int32_t first = inStory ? story.Start.Par : pass.Par;
  const int32_t last = inStory ? story.Finish.Par : pass.Par;
  if (!inStory || !WordIndexInstalled()) {
    // Goes outwards by turns, the caret's paragraph first, then one below, one above. The clock is
    // read after each round, so in a long document the far paragraphs are the ones left out.
    int32_t up = pass.Par, down = pass.Par + 1;
    while (up >= first || down <= last) {
      if (up >= first) visit(up--);
      if (down <= last) visit(down++);
      if (overBudget()) break;
    }
    return;
  }
  TZavuzAvevWordIndex::TCut& cut = WordIndex().Refresh(pass.Doc, first, last, letters);
  // Each candidate a single word can equal, by its word id: what the paragraphs' words add.
  std::vector<std::pair<uint32_t, int32_t>> singles;
  std::vector<uint32_t> phraseStarts;
  for (const auto& [key, index] : byLetters) {
    if (key.find(' ') != std::string::npos) {
      // A first word without an id stands nowhere in the indexed story, so its phrase cannot
      // either and needs no paragraph read.
      const auto id = cut.Ids.find(FirstRunLower(key, letters));
      if (id != cut.Ids.end()) phraseStarts.push_back(id->second);
    }
    // A candidate with a separator in it can never equal a single run of word characters, so it
    // has no count to fetch.
    if (!std::all_of(key.begin(), key.end(), [](char c) { return IsCompletionWordChar(uint8_t(c)); })) continue;
    // The same test as in findCandidate, so that the index and the reading award points for the
    // same words.
    if (key.size() < prefix.size() || letters.CompareText(std::string_view(key).substr(0, prefix.size()), prefix) != 0) continue;
    if (const auto id = cut.Ids.find(key); id != cut.Ids.end()) singles.emplace_back(id->second, index);
  }
  // Credits each occurrence in the story at once, as if all paragraphs had been visited for single
  // words.
  for (const auto& [id, index] : singles) pass.Scores[size_t(index)] += 3 * int32_t(cut.Totals[id]);
  // The paragraphs read instead: the caret's, and those where a phrase candidate may stand, nearest
  // first; each gives back what the index added for it.
  std::vector<int32_t> read{pass.Par};
  if (!phraseStarts.empty()) {
    for (int32_t p = first; p <= last; ++p) {
      if (p == pass.Par) continue;
      // Refresh has made an entry for each paragraph of the range, which is what lets at() be used
      // without a check.
      const TZavuzAvevWordIndex::TParWords& words = cut.Pars.at(&pass.Doc.Par(p));
      if (std::any_of(phraseStarts.begin(), phraseStarts.end(),
                      [&](uint32_t id) { return TZavuzAvevWordIndex::CountOf(words, id) > 0; }))
        read.push_back(p);
    }
    // With the caret in paragraph 10 the distances are 0 for 10, 1 for 11, 2 for 9, 3 for 12 and 4
    // for 8: the order in which the loop without the index goes.
    const auto distance = [&](int32_t p) { return p <= pass.Par ? 2 * (pass.Par - p) : 2 * (p - pass.Par) - 1; };
    std::sort(read.begin(), read.end(), [&](int32_t a, int32_t b) { return distance(a) < distance(b); });
  }
  for (const int32_t p : read) {
    const TZavuzAvevWordIndex::TParWords& words = cut.Pars.at(&pass.Doc.Par(p));
    // Taken back just before the paragraph is visited, which awards the points anew and leaves out
    // the word being typed. If the time runs out, the paragraphs not reached keep their
    // single-word points and lack only their phrases.
    for (const auto& [id, index] : singles) pass.Scores[size_t(index)] -= 3 * TZavuzAvevWordIndex::CountOf(words, id);
    visit(p);
    if (overBudget()) break;
  }
}

int32_t MaxCount(int32_t language) { return PrimaryLanguage(language) == LangFrench ? 10 : 6; }

// Forms grouping runs only on writing-analysis data already at hand: loading it would hold up
// the keystroke.
void GroupFormsOf(std::vector<TZavuzAvevCandidate>& list, std::vector<int32_t>* scores, TSpellchecker& checker,
                  int32_t language) {
  // Scores may be null when the caller no longer needs them.
  if (list.size() <= 2 || !OptionsExist()) return;
  const TOverusedWords_LangData* data = Options().OverusedWords.OverusedWordsLangs.Find(language);
  if (!data) return;
  ZavuzAvevSteps::GroupForms(list, scores, *data, [&](const std::string& word) {
    return WordCaseClass(checker.GetDictionaryCase(word), checker.Language());
  });
}

// One pass with the prefix already gathered.
void Rank(TPass& pass) {
  // The order matters. Pruning uses the candidates as gathered, and determiners may add or drop
  // some, so both come before the scores exist. DropShort compares neighbours and needs the list
  // sorted. The cut to the maximum comes last, so that dropped candidates do not take up places.
  const TSpellCase& letters = TSpellCase::ForLanguage(pass.Language);
  PrunePhrases(pass);
  ApplyDeterminers(pass);
  ScoreByContext(pass);
  ScoreByNearbyText(pass);
  ZavuzAvevSteps::SortByScore(pass.List, pass.Scores, pass.SC->ZavuzAvev().FoundWords());
  GroupFormsOf(pass.List, &pass.Scores, *pass.SC, pass.Language);
  // The least number of characters a completion must add to the prefix; 2 when there are no
  // options.
  const int32_t added = OptionsExist() ? Options().Edit.ZavuzAvev_SuggAddedLength : 2;
  ZavuzAvevSteps::DropShort(pass.List, pass.Scores, pass.Prefix.size(), added);
  ZavuzAvevSteps::DropPhraseDuplicates(pass.List, pass.Scores, pass.Prefix, pass.SentenceStart, letters);
  const size_t max = size_t(MaxCount(pass.Language));
  if (pass.List.size() > max) {
    pass.List.resize(max);
    pass.Scores.resize(max);
  }
}

// The caret stands inside a word: completing is allowed only when what follows the caret is a
// word of its own and the whole is not.
bool MayCompleteInsideWord(TPass& pass, TSpellchecker& checker) {
  // In "hou|se" the whole is "house", a correct word, so nothing is offered. In "hou|garden" the
  // whole is no word but "garden" is, so a new word is being typed in front of it.
  const auto at = [&](int32_t i) { return uint8_t(pass.Plain[size_t(i)]); };
  const auto stops = [&](uint8_t c) { return IsFixedSeparator(c) || IsZavuzQuote(c); };
  int32_t end = pass.Caret;
  while (end < int32_t(pass.Plain.size()) && !stops(at(end))) ++end;
  // A fixed separator or a quote follows the caret directly, so the word ends there and nothing is
  // cut.
  if (end == pass.Caret) return true;
  int32_t start = pass.Caret;
  while (start > 0 && !stops(at(start - 1))) --start;
  const std::string after = pass.Plain.substr(size_t(pass.Caret), size_t(end - pass.Caret));
  const std::string whole = pass.Plain.substr(size_t(start), size_t(end - start));
  TStrictSpelling strict(IgnoreBits);
  if (Accepts(checker, whole, pass.Language)) return false;
  return Accepts(checker, after, pass.Language) || checker.ZavuzAvev().FoundWords().Find(after) >= 0;
}

// Loading is asked before the found words are looked at; while they are being loaded there are no
// completions.
bool Ready(TSpellchecker* checker) {
  return checker && !checker->ZavuzAvev().Loading() && !checker->ZavuzAvev().FoundWords().Empty();
}

// Moves the list out of the pass, so pass.List is not to be used afterwards. The range from the
// prefix to the caret is what AcceptZavuzAvevWord replaces.
void Publish(TPass& pass, TSpellchecker* checker) {
  TZavuzAvevState& state = ZavuzAvev();
  state.Completions = std::move(pass.List);
  state.Spellchecker = checker;
  state.Prefix = TSpellRange{TDocPos{pass.Par, pass.PrefixStart, 0, 0}, pass.Caret - pass.PrefixStart};
}

}  // namespace

// Written by ZavuzAvevComplete and used up by AcceptZavuzAvevWord. The Found indexes of the
// completions are valid only with the checker stored beside them.
TZavuzAvevState& ZavuzAvev() {
  static TZavuzAvevState state;
  return state;
}

void InstallZavuzAvevWordIndex() {
  // Cleared before it begins to listen: changes made while it was not the watcher went unnoticed,
  // so old counts could be wrong.
  WordIndex().Clear();
  SetParTextWatcher(&WordIndex());
}

void UninstallZavuzAvevWordIndex() {
  // Leaves a watcher that someone else has set in the meantime in place.
  if (WordIndexInstalled()) SetParTextWatcher(nullptr);
  WordIndex().Clear();
}

namespace ZavuzAvevSteps {

// Entry "house" becomes "HOUSE" for the prefix "HOU" and "House" for "Hou". An entry with capitals
// of its own, such as "McDonald", keeps them unless the prefix is all capitals.
std::string InTypedCase(const std::string& entry, std::string_view prefix, const TSpellCase& letters) {
  if (std::string_view(entry).starts_with(prefix)) return entry;
  if (!prefix.empty() && !letters.HasLower(prefix) && letters.HasUpper(prefix)) return letters.UpperCase(entry);
  if (!prefix.empty() && letters.IsUpper(uint8_t(prefix[0])) && !letters.HasUpper(entry)) return letters.Capitalised(entry);
  return entry;
}

std::vector<TZavuzAvevCandidate> Gather(const TSpellWordList& found, std::string_view prefix, const TSpellCase& letters) {
  std::vector<TZavuzAvevCandidate> list;
  // Fewer than three characters would match too much of the list; ZavuzAvevComplete likewise gives
  // up when the caret's offset is below 3.
  if (prefix.size() < 3) return list;
  const auto& items = found.Items();
  // The found words must be sorted in the order of CompareText. Then the entries with this prefix
  // stand together, and the loop can stop at the first that lacks it.
  const auto first = std::lower_bound(items.begin(), items.end(), prefix, [&](const TSpellWordEntry& e, std::string_view p) {
    return letters.CompareText(std::string_view(e.Word).substr(0, p.size()), p) < 0;
  });
  // A list of a short prefix may be long: the words already in it are kept in a set.
  std::unordered_set<std::string> listed;
  for (auto e = first; e != items.end() && e->Word.size() >= prefix.size() &&
                       letters.CompareText(std::string_view(e->Word).substr(0, prefix.size()), prefix) == 0;
       ++e) {
    std::string word = InTypedCase(e->Word, prefix, letters);
    // After the case is adapted two entries can coincide: for "Hou" both "house" and "House" give
    // "House". The first keeps its place and its index, and the second is dropped.
    if (listed.insert(word).second) list.push_back({std::move(word), int32_t(e - items.begin())});
  }
  return list;
}

void SortByScore(std::vector<TZavuzAvevCandidate>& list, std::vector<int32_t>& scores, const TSpellWordList& found) {
  // Sorts positions instead of candidates, so that the list and the scores can be rearranged
  // alike. Equal scores are decided by the found count, then by the shorter word, then by the
  // earlier place, which the stable sort keeps.
  std::vector<size_t> order(list.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (scores[a] != scores[b]) return scores[a] > scores[b];
    const int32_t fa = FoundCount(found, list[a]), fb = FoundCount(found, list[b]);
    if (fa != fb) return fa > fb;
    return list[a].Word.size() < list[b].Word.size();
  });
  std::vector<TZavuzAvevCandidate> sorted;
  std::vector<int32_t> sortedScores;
  for (size_t i : order) {
    sorted.push_back(list[i]);
    sortedScores.push_back(scores[i]);
  }
  list = std::move(sorted);
  scores = std::move(sortedScores);
}

// Expects the list ordered by score. With a prefix of 3 and an added length of 2, words under 5
// characters go. If such a word had 20 points, the candidates right behind it with fewer than 10
// go too, up to the first that has 10 or more.
void DropShort(std::vector<TZavuzAvevCandidate>& list, std::vector<int32_t>& scores, size_t prefixLength,
               int32_t addedLength) {
  size_t i = 0;
  while (i < list.size()) {
    if (list[i].Word.size() >= prefixLength + size_t(std::max(0, addedLength))) {
      ++i;
      continue;
    }
    const int32_t half = scores[i] / 2;
    list.erase(list.begin() + std::ptrdiff_t(i));
    scores.erase(scores.begin() + std::ptrdiff_t(i));
    while (i < list.size() && scores[i] < half) {
      list.erase(list.begin() + std::ptrdiff_t(i));
      scores.erase(scores.begin() + std::ptrdiff_t(i));
    }
  }
}

namespace {

// The words a candidate is related through, in lower case and sorted: its inflected forms, a
// token per homophone group, and its derived forms when it has no homophones.
std::vector<std::string> CompletionRelatedForms(const std::string& word, const TOverusedWords_LangData& data) {
  TTaggedWords forms;
  // Looks in the built-in groups and in the custom ones; the results of both gather in forms.
  TOverusedWords_LangData::AddRelatedWords(word, 0, forms, data.InflectedIndex, data.InflectedGroups);
  TOverusedWords_LangData::AddRelatedWords(word, 0, forms, data.CustomInflectedIndex, data.CustomInflected);
  bool homophones = false;
  const auto addGroups = [&](const TWordIndex& index, char kind) {
    int32_t at = index.Find(word);
    if (at < 0) return;
    // Equal entries stand together, and the search may land on any of them.
    while (at > 0 && TOverusedWords_LangData::WordsEqual(index[size_t(at - 1)].Word, word)) --at;
    for (; size_t(at) < index.Count() && TOverusedWords_LangData::WordsEqual(index[size_t(at)].Word, word); ++at) {
      // A character no word holds keeps the group tokens apart from the words.
      forms.emplace_back(std::string(1, '\x01') + kind + std::to_string(index[size_t(at)].Group), 0);
      homophones = true;
    }
  };
  addGroups(data.HomophoneIndex, 'h');
  addGroups(data.CustomHomophoneIndex, 'c');
  if (!homophones) GetWordForms(word, data.Lang, 0, forms, &data);
  const TSpellCase& letters = TSpellCase::ForLanguage(data.Lang);
  std::vector<std::string> result;
  result.reserve(forms.size());
  for (const auto& form : forms) result.push_back(letters.LowerCase(form.first));
  // Sorted for ShareAForm, which walks two lists in step and would miss matches in an unsorted
  // one.
  std::sort(result.begin(), result.end());
  result.erase(std::unique(result.begin(), result.end()), result.end());
  return result;
}

// The smaller side advances at each step, so one walk over both lists finds any common form. Both
// must be sorted.
bool ShareAForm(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  auto i = a.begin();
  auto j = b.begin();
  while (i != a.end() && j != b.end()) {
    if (*i == *j) return true;
    if (*i < *j) ++i; else ++j;
  }
  return false;
}

}  // namespace

// Moves each candidate up behind the first group whose leader has the same case class and shares a
// form. If only "house" and "houses" are related, "house", "garden", "houses" becomes "house",
// "houses", "garden". Groups stand in the order of their leaders, so the best candidate stays
// first.
void GroupForms(std::vector<TZavuzAvevCandidate>& list, std::vector<int32_t>* scores, const TOverusedWords_LangData& data,
                const std::function<int32_t(const std::string&)>& caseClass) {
  if (list.size() <= 2) return;
  std::vector<std::vector<std::string>> related;
  std::vector<int32_t> classes;
  related.reserve(list.size());
  for (const TZavuzAvevCandidate& c : list) {
    related.push_back(CompletionRelatedForms(c.Word, data));
    classes.push_back(caseClass(c.Word));
  }
  std::vector<std::vector<size_t>> groups;
  for (size_t i = 0; i < list.size(); ++i) {
    // Compared with the group's first member alone, so a candidate related only to a later member
    // does not join.
    const auto leader = std::find_if(groups.begin(), groups.end(), [&](const std::vector<size_t>& g) {
      return classes[g.front()] == classes[i] && ShareAForm(related[g.front()], related[i]);
    });
    if (leader != groups.end()) {
      leader->push_back(i);
    } else {
      groups.push_back({i});
    }
  }
  // Nobody joined anybody, so the order would come out the same.
  if (groups.size() == list.size()) return;
  std::vector<TZavuzAvevCandidate> grouped;
  std::vector<int32_t> groupedScores;
  for (const std::vector<size_t>& g : groups)
    for (size_t i : g) {
      grouped.push_back(std::move(list[i]));
      if (scores) groupedScores.push_back((*scores)[i]);
    }
  list = std::move(grouped);
  if (scores) *scores = std::move(groupedScores);
}

void DropPhraseDuplicates(std::vector<TZavuzAvevCandidate>& list, std::vector<int32_t>& scores, std::string_view prefix,
                          bool sentenceStart, const TSpellCase& letters) {
  // Backwards because of the erase. Position 0 is left out, since no better candidate stands
  // before it.
  for (size_t i = list.size(); i-- > 1;) {
    const std::string& word = list[i].Word;
    const size_t space = word.find(' ');
    if (space == std::string::npos) continue;
    const std::string_view firstWord = std::string_view(word).substr(0, space);
    for (size_t k = 0; k < i; ++k) {
      if (!letters.SameText(list[k].Word, firstWord)) continue;
      // At a sentence start the phrase goes whenever its first word ranks higher. Elsewhere it
      // stays if that word has capitals or if the phrase begins exactly as typed.
      if (sentenceStart || (!letters.HasUpper(list[k].Word) && !std::string_view(word).starts_with(prefix))) {
        list.erase(list.begin() + std::ptrdiff_t(i));
        scores.erase(scores.begin() + std::ptrdiff_t(i));
      }
      // The first match decides, erased or not. After an erase, word and firstWord refer to an
      // element that is gone, so the loop must not go on.
      break;
    }
  }
}

}  // namespace ZavuzAvevSteps

void ZavuzAvevComplete(TSpellcheckManager& manager, TDoc& doc, bool overwrite) {
  TZavuzAvevState& state = ZavuzAvev();
  // Cleared first, so that whichever return follows, no completions for an earlier caret position
  // remain.
  state.Clear();
  if (!(EditFlags() & ZavuzAvevFlag::On) || HasSelection(doc) || overwrite) return;
  const TDocPos caret = doc.Caret();
  if (caret.Offset < 3 || caret.Par < 0 || caret.Par >= doc.ParCount()) return;
  // Filled by position in the order of TPass's members; a new member there needs its value here.
  TPass pass{doc, 0, 0, {}, {}, nullptr, 0, {}, {}, {}, 0, false, false};
  pass.Par = caret.Par;
  pass.Caret = caret.Offset;
  pass.Plain = CompletionPlainOf(doc, caret.Par);
  // Checked before the text is indexed at the caret and just before it.
  if (pass.Caret > int32_t(pass.Plain.size())) return;
  // The language of the character before the caret, which belongs to the word being completed.
  pass.Language = GetLanguageAt(doc, caret.Par, caret.Offset - 1);
  TSpellchecker* sc = manager.GetSpellchecker(uint32_t(pass.Language), true);
  if (!Ready(sc)) return;
  pass.SC = sc;
  if (!IsCompletionWordChar(uint8_t(pass.Plain[size_t(pass.Caret - 1)]))) return;
  if (pass.Caret < int32_t(pass.Plain.size()) && IsCompletionWordChar(uint8_t(pass.Plain[size_t(pass.Caret)])) &&
      !MayCompleteInsideWord(pass, *sc))
    return;
  TSpellchecker* second = nullptr;
  if (pass.Language == EnglishUs || pass.Language == EnglishUk) {
    second = manager.GetSpellchecker(uint32_t(pass.Language == EnglishUs ? EnglishUk : EnglishUs), true);
    // The second pass needs a different checker with its own loaded words; otherwise there is only
    // the first.
    if (second == sc || !Ready(second)) second = nullptr;
  }
  pass.Symbols = doc.Par(caret.Par).GetSymbolCharOffsets();
  std::sort(pass.Symbols.begin(), pass.Symbols.end());

  TakePrefix(pass);
  GatherForPrefix(pass);
  const std::string lastPrefix = pass.Prefix;
  const int32_t lastStart = pass.PrefixStart;
  // Asked for the place where the prefix begins, not for the caret: with a phrase prefix the two
  // are several words apart.
  pass.SentenceStart = IsSentenceStart(doc, TDocPos{pass.Par, pass.PrefixStart, 0, 0});
  if (pass.PrefixStart > 0 && pass.Plain[size_t(pass.PrefixStart - 1)] == '.') {
    // A word glued to the end of a sentence is no word being started.
    Publish(pass, sc);
    // The range and the checker stay published, but with an empty list AcceptZavuzAvevWord refuses
    // any index.
    ZavuzAvev().Completions.clear();
    return;
  }
  if (!pass.List.empty()) Rank(pass);

  const bool elision = pass.List.empty() && IsElisionLanguage(pass.Language);
  if (!second && !elision) {
    Publish(pass, sc);
    return;
  }
  // The second pass: the other English variant on the same prefix, or after an elided article
  // the word behind the apostrophe.
  TPass other = pass;
  {
    // Gathering and ranking both run inside this block, so the context, the nearby text and the
    // index are all cut with apostrophes as separators.
    TWordSeparatorsGuard guard;
    ExcludeApostrophesFromWords();
    if (second) {
      other.SC = second;
      other.Prefix = lastPrefix;
      other.PrefixStart = lastStart;
      other.List = ZavuzAvevSteps::Gather(second->ZavuzAvev().FoundWords(), other.Prefix, TSpellCase::ForLanguage(pass.Language));
    } else {
      // The prefix is taken anew because its beginning depends on the separators just changed.
      TakePrefix(other);
      GatherForPrefix(other);
    }
    if (!other.List.empty()) Rank(other);
  }
  if (!second) {
    Publish(other.List.empty() ? pass : other, sc);
    return;
  }
  // Merge: a candidate of the other variant that the user's own spellchecker accepts stands by
  // its score among the first pass's.
  TStrictSpelling strict(IgnoreBits | SpellingOption::MatchCase);
  for (size_t i = other.List.size(); i-- > 0;) {
    const TZavuzAvevCandidate& c = other.List[i];
    const auto mine = std::find_if(pass.List.begin(), pass.List.end(), [&](const TZavuzAvevCandidate& p) { return p.Word == c.Word; });
    // Both passes found the word: the higher score stays, and on a tie the first pass's entry.
    if (mine != pass.List.end() && pass.Scores[size_t(mine - pass.List.begin())] >= other.Scores[i]) continue;
    if (mine != pass.List.end()) {
      // The score goes first, because its position is worked out from mine, which the erase from
      // the list makes invalid.
      pass.Scores.erase(pass.Scores.begin() + (mine - pass.List.begin()));
      pass.List.erase(mine);
    }
    bool accepted = Accepts(*sc, c.Word, pass.Language);
    // A phrase or hyphenated word unknown as a whole passes if each of its parts is accepted:
    // "well-known fact" is checked as "well", "known" and "fact". Empty parts between neighbouring
    // separators are skipped.
    if (!accepted && c.Word.find_first_of(" -") != std::string::npos) {
      accepted = true;
      size_t s = 0;
      while (s <= c.Word.size() && accepted) {
        const size_t e = std::min(c.Word.find_first_of(" -", s), c.Word.size());
        if (e > s) accepted = Accepts(*sc, c.Word.substr(s, e - s), pass.Language);
        s = e + 1;
      }
    }
    if (!accepted) continue;
    size_t at = 0;
    while (at < pass.List.size() && pass.Scores[at] >= other.Scores[i]) ++at;
    // Found is -1 because the index belongs to the second checker's list, while the published
    // checker is the first. Kept as it was, it would credit some unrelated word on acceptance.
    pass.List.insert(pass.List.begin() + std::ptrdiff_t(at), {c.Word, -1});
    pass.Scores.insert(pass.Scores.begin() + std::ptrdiff_t(at), other.Scores[i]);
  }
  // Grouping reorders the list without the scores, so pass.Scores no longer fits it; nothing below
  // reads them.
  GroupFormsOf(pass.List, nullptr, *sc, pass.Language);
  const size_t max = size_t(MaxCount(pass.Language));
  if (pass.List.size() > max) pass.List.resize(max);
  if (pass.List.empty()) {
    pass.Prefix = lastPrefix;
    pass.PrefixStart = lastStart;
  }
  Publish(pass, sc);
}

// Counts a finished word together with the one and the two words before it, in the form that
// ScoreByContext looks up. Ranges of up to two characters or across paragraphs are not counted.
void CollectZavuzAvevWord(TDoc& doc, const TDocRange& range, TSpellchecker& checker) {
  if (!checker.ZavuzAvevCollectsWords()) return;
  if (range.Start.Par != range.Finish.Par || range.Finish.Offset - range.Start.Offset <= 2) return;
  if ((EditFlags() & ZavuzAvevFlag::SkipEncrypted) && doc.Format() == TDocFormat::Encrypted) return;
  if (range.Start.Par < 0 || range.Start.Par >= doc.ParCount()) return;
  // Must come before the store is used, since its words may still be loading.
  checker.WaitForZavuzAvev();
  const int32_t language = checker.Language();
  const std::string plain = CompletionPlainOf(doc, range.Start.Par);
  if (range.Finish.Offset > int32_t(plain.size()) || range.Start.Offset < 0) return;
  std::string text = NormalizeQuoteChars(
      std::string_view(plain).substr(size_t(range.Start.Offset), size_t(range.Finish.Offset - range.Start.Offset)), language);
  std::string before = NormalizeQuoteChars(std::string_view(plain).substr(0, size_t(range.Start.Offset)), language);
  TZavuzAvevStore& store = checker.ZavuzAvev();
  // For "houses" in "we like houses" the first round counts "like houses", the second "we like
  // houses". The word is counted by itself only if no word stands before it in the paragraph.
  for (int32_t round = 0; round < 2; ++round) {
    if (round == 1 && before.size() < 2) break;
    size_t wordStart = 0;
    const std::string_view word = CompletionWordBefore(before, before.size(), &wordStart);
    if (word.empty()) {
      if (round == 0) store.CountCollectedWord(text);
      break;
    }
    // Takes everything from the start of the word before, separators included, so that the phrase
    // is stored as it was written.
    text = before.substr(wordStart) + text;
    before.erase(wordStart);
    store.CountCollectedWord(text);
  }
  checker.SetSettingsChanged();
}

bool AcceptZavuzAvevWord(TDoc& doc, int32_t index) {
  TZavuzAvevState& state = ZavuzAvev();
  if (index < 0 || index >= int32_t(state.Completions.size()) || !state.Spellchecker) return false;
  // A copy, since the state is cleared before the function has finished with the word.
  const TZavuzAvevCandidate chosen = state.Completions[size_t(index)];
  TSpellchecker& checker = *state.Spellchecker;
  TSpellWordList& found = checker.ZavuzAvev().FoundWords();
  TSpellWordList& collected = checker.ZavuzAvev().CollectedWords();
  // The entry taken gains 2, which raises its place in later rankings. A merged candidate with
  // Found -1 has no entry here to raise.
  if (chosen.Found >= 0 && chosen.Found < found.Count()) found[chosen.Found].Object += 2;
  // The leading words of a phrase were offered on their own as well: they lose what the phrase won.
  for (size_t i = 0; i < chosen.Word.size(); ++i) {
    // Passes only at the first separator after a word. For "in the house" that is at 2 and 6, so
    // "in" and "in the" lose one each, though not below 0.
    if (IsCompletionWordChar(uint8_t(chosen.Word[i])) || i == 0 || !IsCompletionWordChar(uint8_t(chosen.Word[i - 1]))) continue;
    const std::string part = chosen.Word.substr(0, i);
    for (TSpellWordList* list : {&found, &collected}) {
      const int32_t at = list->FindExact(part);
      if (at >= 0 && (*list)[at].Object > 0) --(*list)[at].Object;
    }
  }
  checker.SetSettingsChanged();

  const TSpellRange prefix = state.Prefix;
  const TDocPos caret = doc.Caret();
  // The caret has left the paragraph or stands before the prefix, so the published range no longer
  // describes what was typed.
  if (prefix.Pos.Par != caret.Par || prefix.Pos.Offset > caret.Offset) return false;
  UpdateTypingFormat(doc, caret, false);
  TDocPos start{prefix.Pos.Par, prefix.Pos.Offset, 0, 0};
  std::u16string text = AnsiToWide(chosen.Word, GetLocaleCodePage(checker.Language()));
  TDocPos end = caret;
  // Replaces the typed prefix as well as adding the rest, so the letter case of the chosen word
  // takes effect from its first character.
  doc.PerformOperation(otReplaceRange, {&start, &end, &text});
  // Read after the operation: the range from start to here is the inserted text, and it is what
  // gets collected.
  const TDocPos after = doc.Caret();
  state.Clear();
  CollectZavuzAvevWord(doc, TDocRange{start, after}, checker);
  // Only the last word of a phrase counts as typed: the words before it were typed already.
  size_t lastWord = 0;
  // Finds the start of the last word: in "in the house" the last separator is at 6, so lastWord is
  // 7 and 12 - 7 = 5 characters are counted.
  for (size_t i = 0; i < chosen.Word.size(); ++i)
    if (InClass(WordSeparators(), uint8_t(chosen.Word[i]))) lastWord = i + 1;
  AddEditingTime(doc);
  EditingTimeOf(doc).TypedChars += int32_t(chosen.Word.size() - lastWord);

  IAutoCorrectServices* autoCorrect = AutoCorrectServices();
  if (autoCorrect && (autoCorrect->OptionFlags() & AutoCorrectOption::AsYouType) && after.Par == start.Par) {
    const std::string plain = CompletionPlainOf(doc, start.Par);
    // Looks for the first separator or quote inside the inserted text and stops there, so
    // AutoCorrect runs at most once.
    for (int32_t i = start.Offset; i < after.Offset && i < int32_t(plain.size()); ++i) {
      const uint8_t c = uint8_t(plain[size_t(i)]);
      if (!InClass(WordSeparators(), c) && !IsZavuzQuote(c)) continue;
      // As if the character had just been typed: AutoCorrect looks at the text before it.
      uint8_t code = c;
      TDocPos at{start.Par, i + 1, 0, 0};
      // The caret is put right behind that character, where it would stand had the character just
      // been typed.
      MoveCaretTo(doc, at.Offset, at.Par);
      doc.PerformOperation(otAutoCorrectOnKey, {&code, &at});
      // AutoCorrect may have changed the paragraph's length. The caret moves by the same amount,
      // so it is again at the end of the inserted text, and is kept inside the paragraph.
      const int32_t grown = doc.Par(after.Par).Length() - int32_t(plain.size());
      MoveCaretTo(doc, std::clamp(after.Offset + grown, 0, doc.Par(after.Par).Length() - 1), after.Par);
      break;
    }
  }
  SoundEvents().PlayEvent(ZavuzAvevAcceptSound);
  return true;
}

}  // namespace tessarin
