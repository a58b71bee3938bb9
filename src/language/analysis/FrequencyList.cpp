/*
 * Turns word-frequency data into the lines of a list. BuildFrequencyLines filters the entries and
 * makes one line per entry or, with grouping, one per family of forms. Grouping gathers the forms
 * of the single words into a sorted table and joins entries that share a form, following the
 * user's groups further than the other sources. SortFrequencyLines then orders the lines and
 * FrequencyListText writes them out. The lines hold their own copies of the occurrences, and
 * AdjacentOccurrence relies on these being in text order.
 */
#include "language/analysis/FrequencyList.h"

#include <algorithm>
#include <deque>
#include <set>

#include "foundation/OverusedWords.h"
#include "language/WordForms.h"
#include "language/analysis/Repetitions.h"

namespace tessarin {

namespace {

constexpr size_t MaxFormsInLine = 256;
constexpr const char* FormSeparator = " / ";

enum class TFormSource { User, BuiltIn, Derived };

// Leads from a form back to a word that can take it, Entry being that word's index among the
// filtered entries. Source decides how far a match carries: a User match goes on to the matched
// word's own forms, and a Derived one needs the same case class.
struct TRelatedForm {
  std::string Form;
  int32_t Entry = 0;
  TFormSource Source = TFormSource::Derived;
};

bool ByPosition(const TWordOccurrence& a, const TWordOccurrence& b) {
  return a.Par != b.Par ? a.Par < b.Par : a.Start < b.Start;
}

TFrequencyLine FrequencyLineOf(const TWordFrequencyData& frequencies, const TWordFreqEntry& entry) {
  TFrequencyLine line;
  line.Text = entry.Text;
  const auto occurrences = frequencies.Occurrences(entry);
  line.Occurrences.assign(occurrences.begin(), occurrences.end());
  line.Unwanted = frequencies.Head(entry).IsUnwanted != 0;
  line.Phrase = frequencies.Head(entry).IsPhrase != 0;
  return line;
}

// The forms each single word may take, sorted for look-up: the user's groups, the built-in
// groups, or when those know nothing of the word the affix rules.
std::vector<TRelatedForm> RelatedForms(const std::vector<const TWordFreqEntry*>& entries,
                                       const std::vector<bool>& phrase, TOverusedWords_LangData& data) {
  std::vector<TRelatedForm> forms;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Phrases get no forms, but their index still counts, so the tags keep matching the positions
    // in entries.
    if (phrase[i]) continue;
    const std::string& word = entries[i]->Text;
    TTaggedWords found;
    TOverusedWords_LangData::AddRelatedWords(word, int32_t(i), found, data.CustomInflectedIndex, data.CustomInflected);
    for (auto& [form, tag] : found) forms.push_back({std::move(form), tag, TFormSource::User});
    // Emptied so that the test below sees the built-in groups alone; the user's forms have already
    // been moved out.
    found.clear();
    TOverusedWords_LangData::AddRelatedWords(word, int32_t(i), found, data.InflectedIndex, data.InflectedGroups);
    const bool builtIn = !found.empty();
    if (!builtIn) GetWordForms(word, data.Lang, int32_t(i), found, &data);
    for (auto& [form, tag] : found) forms.push_back({std::move(form), tag, builtIn ? TFormSource::BuiltIn : TFormSource::Derived});
  }
  // The look-up in GroupedLines is a binary search with this same comparison, so the two have to
  // stay alike.
  std::stable_sort(forms.begin(), forms.end(), [](const TRelatedForm& a, const TRelatedForm& b) {
    return CompareWordsIgnoringCase(a.Form, b.Form) < 0;
  });
  return forms;
}

// The words of the user's and the built-in groups of the word, in the groups' order.
std::vector<std::string> GroupWordsOf(const std::string& word, TOverusedWords_LangData& data) {
  TTaggedWords found;
  TOverusedWords_LangData::AddRelatedWords(word, 0, found, data.CustomInflectedIndex, data.CustomInflected);
  TOverusedWords_LangData::AddRelatedWords(word, 0, found, data.InflectedIndex, data.InflectedGroups);
  std::vector<std::string> words;
  for (auto& [form, tag] : found) words.push_back(std::move(form));
  return words;
}

// Members named by the groups come first, in group order, then the rest. If no group names them,
// "went", "goes" and "go" give "go / goes / went": "go" is the shortest, "goes" shares its initial
// and "went" does not.
std::string MergedText(const std::string& word, std::vector<std::string> members, TOverusedWords_LangData& data) {
  std::vector<std::string> ordered;
  for (const std::string& grouped : GroupWordsOf(word, data)) {
    const auto member = std::find_if(members.begin(), members.end(),
                                     [&](const std::string& m) { return TOverusedWords_LangData::WordsEqual(m, grouped); });
    if (member == members.end()) continue;
    ordered.push_back(std::move(*member));
    // Taken out so that a word named by both the user's and the built-in groups does not pick the
    // same, already moved member again.
    members.erase(member);
  }
  if (!members.empty()) {
    // Words that start like the shortest member come first, shorter before longer; the rest
    // alphabetically.
    const std::string& shortest = *std::min_element(members.begin(), members.end(),
                                                    [](const auto& a, const auto& b) { return a.size() < b.size(); });
    // A copy, because the sort moves the strings that shortest refers to.
    const std::string initial = shortest.substr(0, 1);
    const auto sameInitial = [&](const std::string& w) { return CompareWordsIgnoringCase(w.substr(0, 1), initial) == 0; };
    std::stable_sort(members.begin(), members.end(), [&](const std::string& a, const std::string& b) {
      const bool sa = sameInitial(a), sb = sameInitial(b);
      if (sa != sb) return sa;
      if (sa && a.size() != b.size()) return a.size() < b.size();
      return CompareWordsIgnoringCase(a, b) < 0;
    });
    for (std::string& m : members) ordered.push_back(std::move(m));
  }
  // Only the text is cut; the occurrences and the count of the line still cover the members left
  // out here.
  if (ordered.size() > MaxFormsInLine) ordered.resize(MaxFormsInLine);
  std::string text;
  for (const std::string& form : ordered) text += (text.empty() ? "" : FormSeparator) + form;
  return text;
}

// Each entry not yet placed starts a line and draws in the unplaced entries that share a form with
// it, breadth first. The placed marks keep an entry from landing in two lines. Entries are taken
// from the last to the first, so the lines come out in no useful order until SortFrequencyLines
// has run.
std::vector<TFrequencyLine> GroupedLines(const TWordFrequencyData& frequencies, const std::vector<const TWordFreqEntry*>& entries,
                                         TOverusedWords_LangData& data) {
  std::vector<bool> phrase(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) phrase[i] = frequencies.Head(*entries[i]).IsPhrase != 0;
  const std::vector<TRelatedForm> forms = RelatedForms(entries, phrase, data);
  const auto lookUp = [&](const std::string& form) {
    auto at = std::lower_bound(forms.begin(), forms.end(), form, [](const TRelatedForm& f, const std::string& w) {
      return CompareWordsIgnoringCase(f.Form, w) < 0;
    });
    auto end = at;
    while (end != forms.end() && TOverusedWords_LangData::WordsEqual(end->Form, form)) ++end;
    return std::pair{at, end};
  };

  // Each entry's own forms, in the list's order: looking them up by a scan of the whole list for
  // every word made grouping a long document's words quadratic.
  std::vector<std::vector<size_t>> formsOf(entries.size());
  for (size_t f = 0; f < forms.size(); ++f)
    if (forms[f].Entry >= 0 && size_t(forms[f].Entry) < entries.size()) formsOf[size_t(forms[f].Entry)].push_back(f);

  std::vector<bool> placed(entries.size(), false);
  std::vector<TFrequencyLine> lines;
  for (size_t i = entries.size(); i-- > 0;) {
    if (placed[i]) continue;
    placed[i] = true;
    if (phrase[i]) {
      lines.push_back(FrequencyLineOf(frequencies, *entries[i]));
      continue;
    }
    const std::string& word = entries[i]->Text;
    const int32_t caseClass = WordCaseClass(word, data.Lang);
    std::vector<size_t> members{i};
    std::deque<std::string> pending;
    std::set<std::string> followed;
    const auto follow = [&](size_t entry) {
      for (const size_t f : formsOf[entry]) pending.push_back(forms[f].Form);
    };
    follow(i);
    while (!pending.empty()) {
      const std::string form = std::move(pending.front());
      pending.pop_front();
      std::string key = form;
      // The cast keeps character codes above 127 from reaching tolower as negative numbers, for
      // which it is not defined.
      for (char& ch : key) ch = char(std::tolower(uint8_t(ch)));
      // Members of a family share many forms; each is looked up once, whatever its case.
      if (!followed.insert(key).second) continue;
      const auto [from, to] = lookUp(form);
      for (auto it = from; it != to; ++it) {
        const auto j = size_t(it->Entry);
        if (placed[j]) continue;
        // The affix rules join only words of the starting word's case class, while a match through
        // a group joins words of differing case too.
        if (it->Source == TFormSource::Derived && WordCaseClass(entries[j]->Text, data.Lang) != caseClass) continue;
        placed[j] = true;
        members.push_back(j);
        // Only a match through a user's group carries on to the matched word's forms. If the
        // user's groups pair a with b and b with c, a line started at a takes in c as well;
        // built-in and derived matches stop after one step.
        if (it->Source == TFormSource::User) follow(j);
      }
    }
    TFrequencyLine line = FrequencyLineOf(frequencies, *entries[i]);
    std::vector<std::string> texts{word};
    // Member 0 is the starting entry, whose occurrences and text are already in, so the merge
    // begins at 1.
    for (size_t m = 1; m < members.size(); ++m) {
      const TFrequencyLine other = FrequencyLineOf(frequencies, *entries[members[m]]);
      line.Occurrences.insert(line.Occurrences.end(), other.Occurrences.begin(), other.Occurrences.end());
      line.Unwanted = line.Unwanted || other.Unwanted;
      texts.push_back(other.Text);
    }
    if (members.size() > 1) {
      // The members' occurrences were appended one member after another, and AdjacentOccurrence
      // needs them by position.
      std::sort(line.Occurrences.begin(), line.Occurrences.end(), ByPosition);
      line.Text = MergedText(word, std::move(texts), data);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

// An entry is judged a number or a phrase by its head occurrence. The kept pointers refer to the
// elements of frequencies.Entries, so the data must not change until the lines are built.
std::vector<TFrequencyLine> BuildFrequencyLines(const TWordFrequencyData& frequencies, uint8_t flags,
                                                TOverusedWords_LangData* data) {
  std::vector<const TWordFreqEntry*> entries;
  for (const TWordFreqEntry& entry : frequencies.Entries) {
    const TWordOccurrence& head = frequencies.Head(entry);
    if (head.IsNumber && !(flags & OverusedFlag::Numerals)) continue;
    if (head.IsPhrase && !(flags & OverusedFlag::Phrases)) continue;
    entries.push_back(&entry);
  }
  if ((flags & OverusedFlag::GroupForms) && data) return GroupedLines(frequencies, entries, *data);
  std::vector<TFrequencyLine> lines;
  lines.reserve(entries.size());
  for (const TWordFreqEntry* entry : entries) lines.push_back(FrequencyLineOf(frequencies, *entry));
  return lines;
}

void SortFrequencyLines(std::vector<TFrequencyLine>& lines, uint8_t flags) {
  const auto alphabetical = [](const TFrequencyLine& a, const TFrequencyLine& b) {
    return CompareWordsIgnoringCase(a.Text, b.Text) < 0;
  };
  if (flags & OverusedFlag::Alphabetical) {
    std::stable_sort(lines.begin(), lines.end(), alphabetical);
  } else {
    // Counts of b 3, a 3 and c 5 give c, a, b.
    std::stable_sort(lines.begin(), lines.end(), [&](const TFrequencyLine& a, const TFrequencyLine& b) {
      return a.Count() != b.Count() ? a.Count() > b.Count() : alphabetical(a, b);
    });
  }
  // Done after the sort and stable, so both parts keep the order just made.
  if (flags & OverusedFlag::UnwantedFirst)
    std::stable_partition(lines.begin(), lines.end(), [](const TFrequencyLine& line) { return line.Unwanted; });
}

// In "go / goes" the separator is found at 2, so the next form starts at 2 + 3 = 5. A text without
// a separator, even an empty one, comes back as a single form.
std::vector<std::string> FrequencyLineForms(const std::string& text) {
  std::vector<std::string> forms;
  size_t start = 0;
  // The step of 3 is the length of FormSeparator and has to change with it.
  for (size_t at; (at = text.find(FormSeparator, start)) != std::string::npos; start = at + 3) forms.push_back(text.substr(start, at - start));
  forms.push_back(text.substr(start));
  return forms;
}

// Returns an index into the line's occurrences. The comparisons are strict, so an occurrence
// exactly at the position is passed over: with occurrences at offsets 5 and 20 of one paragraph,
// going forward from 5 gives index 1, and from 20 it wraps to index 0.
int32_t AdjacentOccurrence(const TFrequencyLine& line, int32_t par, int32_t offset, bool forward) {
  const auto& list = line.Occurrences;
  if (list.empty()) return -1;
  if (forward) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].Par > par || (list[i].Par == par && list[i].Start > offset)) return int32_t(i);
    return 0;
  }
  for (size_t i = list.size(); i-- > 0;)
    if (list[i].Par < par || (list[i].Par == par && list[i].Start < offset)) return int32_t(i);
  return int32_t(list.size()) - 1;
}

// Commas go in from the right, so the places still to come do not shift: 1234567 becomes 1234,567
// at i = 4 and 1,234,567 at i = 1. Widening to 64 bits before negating keeps the smallest int32_t
// from overflowing.
std::string GroupedNumber(int32_t value) {
  std::string digits = std::to_string(value < 0 ? -int64_t(value) : int64_t(value));
  for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(size_t(i), ",");
  return value < 0 ? "-" + digits : digits;
}

std::string FrequencyListText(const std::vector<TFrequencyLine>& lines) {
  std::string text;
  for (const TFrequencyLine& line : lines) {
    // Once a line is written the text holds at least its tab and count, so this puts breaks
    // between lines and none at the end.
    if (!text.empty()) text += "\r\n";
    text += line.Text + "\t" + GroupedNumber(line.Count());
  }
  return text;
}

}  // namespace tessarin
