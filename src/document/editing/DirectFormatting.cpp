/*
 * Turns requests for character, paragraph, tab, language and list-level changes into
 * sub-operations that are executed at once and then handed to the document's open operation. A
 * request first becomes a normalized fragment of target ranges, taken from an explicit range, a
 * passed selection or the document's own selection, in that order. The stepping commands work out
 * new values and pass them on to FormatFont or FormatParagraph, so limits, row-end handling and
 * recording stay in one place. ShrinkPageCount repeats such a step between repaginations and
 * relies on the recorded sub-operations to take its work back. The bodies registered at the end
 * connect the edit dispatcher with these functions.
 */
#include "document/editing/DirectFormatting.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "document/layout/Pagination.h"
#include "document/layout/TPageParams.h"
#include "document/layout/WordBoundaries.h"
#include "document/editing/ListOperations.h"
#include "document/editing/SpellHooks.h"
#include "document/model/ContentTags.h"
#include "document/model/IEditingServices.h"
#include "document/model/PageOpSteps.h"
#include "document/model/TAutoList.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TParFormatSubOperations.h"
#include "document/model/TPostActions.h"
#include "document/model/TSection.h"
#include "document/model/TSubOperation.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

constexpr uint32_t FormatWithoutSelectionOption = 128;
// Compared by equality before any stepping: a paragraph holding this value goes to 0 on a step
// down and to AutoSpacingUp on a step up, instead of having SpacingStep added to it.
constexpr int32_t AutoSpacing = -20;
constexpr int32_t SpacingStep = 60;
constexpr int32_t AutoSpacingUp = 340;
constexpr int32_t ListLevelCount = 9;
constexpr int32_t MinFontSize = 2;
constexpr int32_t MaxFontSize = 2000;
// 1998 single steps lead from the largest size to the smallest, so ShrinkPageCount can use this as
// its upper bound on rounds.
constexpr int32_t MaxShrinkSteps = MaxFontSize - MinFontSize;

int32_t LastParIndex(const TDoc& doc) { return doc.ParCount() - 1; }

// The target as sorted, merged ranges, from the range when one is given.
TFragmentPtr TargetFragment(const TDoc& doc, const TCompoundFragment* selection, const TDocRange* range) {
  // The fragment is a separate object because callers reshape it: WidenCaretToWord and the caret
  // handling in AdjustParagraphAttribute call SetRange on it, and the document's selection must
  // not move with that.
  TFragmentPtr fragment = NewCompoundFragment();
  if (range) {
    fragment->GetRange(0) = *range;
  } else if (selection) {
    fragment->Assign(*selection);
  } else {
    fragment->Assign(doc.Selection());
  }
  fragment->Normalize();
  return fragment;
}

// Both offsets are 0, so the range doesn't reach into the text of the last paragraph. That is
// enough for FormatParagraph, which reads just the paragraph numbers and includes the last one;
// with first equal to last the range is empty, and FormatParagraph still formats that paragraph.
// FormatFont would take the same range for a caret.
TDocRange ParRange(int32_t first, int32_t last) {
  TDocRange range = NullRange;
  MakeDocRange(first, 0, last, 0, range);
  return range;
}

// The length test has to come first, since an empty paragraph has no character 0 to read.
bool StartsWithRowEnd(const TPar& par) { return par.Length() > 0 && par.Plain().Data()[0] == PlainCode::RowEnd; }

// Built once on first use and shared afterwards. It is a complete default format with the table
// value set, so a row end given it loses whatever other paragraph values it had.
const TParFormat& RowEndParFormat() {
  static const TParFormat format = [] {
    TParFormat f = DefParFormat();
    f[ParValue::Table] = 1;
    return f;
  }();
  return format;
}

// Resolves the first-line and left indents of the target against the paragraph's, so that a
// hanging first line keeps its place when only one of the two is asked for.
void ResolveIndents(TParFormat& target, const TParFormat& current) {
  const int32_t first = target[ParValue::FirstIndent];
  const int32_t left = target[ParValue::LeftIndent];
  const int32_t c = current[ParValue::FirstIndent];
  const int32_t l = current[ParValue::LeftIndent];
  // With both indents requested there is nothing to resolve. Callers that have worked out a final
  // pair, such as the indent steps in StepRun, set both to get past the adjustments below.
  if (first != UndefValue && left != UndefValue) return;
  if (left != UndefValue) {
    // The requested left indent is taken as the place of a hanging first line, so the body moves
    // further in. With a current first indent of -360 and a request for 720, the left indent
    // becomes 1080 and the first line starts at 1080 - 360 = 720.
    target[ParValue::LeftIndent] = c < 0 ? left - c : left;
  } else if (first != UndefValue) {
    // The edge is where the first line of a hanging paragraph starts now. From left 1080 and first
    // -360 it is 720; a requested first indent of -200 then gives left 920, and the first line
    // still starts at 720. A requested first indent of 300 gives left 720 and a first line at
    // 1020.
    const int32_t edge = c < 0 ? l + c : l;
    target[ParValue::LeftIndent] = first < 0 ? edge - first : edge;
  }
}

// Only fills the post actions from the document's present selection and caret, so it has to run
// after both have their final values. Without the selection, the recorded one is emptied rather
// than left as an earlier step set it.
void RestoreSelectionAndCaret(TDoc& doc, bool withSelection) {
  TPostActions& actions = doc.CurrentPostActions();
  if (withSelection) {
    actions.Selection->Assign(doc.Selection());
  } else {
    actions.Selection->Clear();
  }
  actions.Caret = doc.Caret();
}

// Of two attributes that cannot be shown together the higher index wins.
void DropExclusivePartners(TCharFormat& request) {
  // Going downwards makes the higher index win: it sets its partners to 0, and the test below then
  // skips them when their turn comes. The partners get 0 and not UndefValue, so that asking for
  // Strike also switches off a DoubleStrike already in the text. A request that switches an
  // attribute off leaves its partners alone.
  for (int32_t v = CharValue::Count - 1; v >= 0; --v) {
    if (request[v] == UndefValue || request[v] <= 0) continue;
    const auto clear = [&](std::initializer_list<int32_t> partners) {
      for (int32_t p : partners) request[p] = 0;
    };
    switch (v) {
      case CharValue::Strike: clear({CharValue::DoubleStrike}); break;
      case CharValue::DoubleStrike: clear({CharValue::Strike}); break;
      case CharValue::SmallCaps: clear({CharValue::AllCaps}); break;
      case CharValue::AllCaps: clear({CharValue::SmallCaps}); break;
      case CharValue::Shadow:
      case CharValue::Outline: clear({CharValue::Emboss, CharValue::Engrave}); break;
      case CharValue::Emboss: clear({CharValue::Shadow, CharValue::Outline, CharValue::Engrave}); break;
      case CharValue::Engrave: clear({CharValue::Shadow, CharValue::Outline, CharValue::Emboss}); break;
      default: break;
    }
  }
}

// A language is meant for the word the spellchecker reports there; any other value for the
// word at the caret.
TSpellRange WordToFormat(TDoc& doc, const TDocPos& caret, bool language) {
  TSpellRange word;
  bool doubled = false;
  ISpellcheckHooks* hooks = SpellcheckHooks();
  // The spellchecker's word is used only when hooks are installed and report one here; otherwise
  // the ordinary word lookup decides. The doubled flag is required by the call but plays no part
  // in the choice.
  if (language && hooks && hooks->FindMisspelling(doc, caret, word, doubled)) return word;
  return GetWordAt(doc, caret);
}

// With the option on, a caret strictly inside a word formats the word, and a caret in an empty
// paragraph its mark. A language chosen in a misspelled word's menu is for that word whatever the
// option says, with the caret at the word's edges too.
void WidenCaretToWord(TDoc& doc, TCompoundFragment& fragment, const TCharFormat& request, uint8_t flags) {
  const bool fromSpellMenu = (flags & FormatFontFromSpellMenu) != 0;
  // A real selection is never widened. For a caret, either the option bit or the spell menu flag
  // is enough to go on.
  if (!fragment.IsSingleEmpty() || ((Options().Edit.Flags & FormatWithoutSelectionOption) == 0 && !fromSpellMenu))
    return;
  const TDocPos caret = fragment.GetRange(0).Start;
  const bool language = request[CharValue::Language] != UndefValue;
  const TSpellRange word = WordToFormat(doc, caret, language);
  // The spell menu flag alone doesn't make the edges count; the request must also carry a
  // language.
  const bool edgesCount = fromSpellMenu && language;
  const int32_t start = word.Pos.Offset;
  const int32_t end = word.Pos.Offset + word.Length;
  // For a word at offset 4 with length 5, carets at 5 to 8 widen to the range 4 to 9. Carets at 4
  // and 9 do so only when the edges count. The paragraph is compared too, because the offsets mean
  // nothing if the reported word lies in another one.
  if (word.Length > 0 && word.Pos.Par == caret.Par &&
      (edgesCount ? start <= caret.Offset && caret.Offset <= end : start < caret.Offset && caret.Offset < end)) {
    fragment.SetRange(caret.Par, word.Pos.Offset, caret.Par, word.Pos.Offset + word.Length);
  } else if (doc.Par(caret.Par).Length() == 1) {
    // A length of 1 means the paragraph holds just its mark, so the range 0 to 1 covers exactly
    // that.
    fragment.SetRange(caret.Par, 0, caret.Par, 1);
  }
}

// Odd values move away from zero: 3 becomes 4 and -3 becomes -4. The sign has to be taken from the
// value and not from the half, which is 0 for both 1 and -1.
int32_t RoundToEven(int32_t value) {
  const int32_t half = value / 2;
  return value % 2 == 0 ? value : 2 * (value > 0 ? half + 1 : half - 1);
}

// Indexes without a case here have no limits and pass through unchanged.
int32_t ClampedCharValue(int32_t index, int32_t value) {
  switch (index) {
    case CharValue::Size: return std::clamp(value, MinFontSize, MaxFontSize);
    case CharValue::Spacing: return std::clamp(value, -20000, 20000);
    case CharValue::VerticalOffset: return std::clamp(value, -1000, 1000);
    default: return value;
  }
}

// Goes through FormatFont so that the change is recorded like a direct request. The range must not
// be empty, or FormatFont would treat it as a caret; the callers skip empty ranges and build runs
// of at least one character.
void FormatValue(TDoc& doc, const TDocRange& range, int32_t index, int32_t value) {
  TCharFormat request = UndefCharFormat();
  request[index] = value;
  FormatFont(doc, nullptr, &range, 0, request);
}

// Each run of equal values of the index inside the range gets its own stepped value.
void AdjustRuns(TDoc& doc, const TDocRange& range, int32_t delta, int32_t index, const std::vector<int32_t>& sizes) {
  // Used where a range mixes values, so that differences survive the step: sizes 20, 20, 24 with a
  // delta of 2 become 22, 22, 26 through two separate runs.
  const int32_t last = std::min(range.Finish.Par, LastParIndex(doc));
  for (int32_t p = range.Start.Par; p <= last; ++p) {
    TPar& par = doc.Par(p);
    // A row end carries no text format of its own to step.
    if (par.Length() > 0 && par.Plain().Data()[par.Length() - 1] == PlainCode::RowEnd) continue;
    const int32_t start = p == range.Start.Par ? range.Start.Offset : 0;
    const int32_t end = std::min(p == range.Finish.Par ? range.Finish.Offset : par.Length(), par.Length());
    const std::vector<int32_t> values = ValuesPerChar(par, index);
    // ValuesPerChar can return fewer entries than the paragraph's length when the content ends in
    // an incomplete tag, so the loop is bounded by the entries that exist.
    const int32_t stop = std::min(end, int32_t(values.size()));
    // The runs are gathered completely before the first one is formatted, so each steps from the
    // value it had at the start and not from one changed along the way.
    std::vector<std::pair<TDocRange, int32_t>> runs;
    for (int32_t from = start; from < stop;) {
      int32_t to = from + 1;
      while (to < stop && values[size_t(to)] == values[size_t(from)]) ++to;
      TDocRange run = NullRange;
      MakeDocRange(p, from, p, to, run);
      runs.emplace_back(run, values[size_t(from)]);
      from = to;
    }
    for (const auto& [run, current] : runs) {
      const int32_t stepped = SteppedCharValue(index, current, delta, sizes);
      // A value already at its limit records nothing. ShrinkPageCount depends on this: it takes an
      // unchanged number of sub-operations as the sign that no text can get smaller.
      if (stepped != current) FormatValue(doc, run, index, stepped);
    }
  }
}

// The values of a paragraph that a stepping mode looks at.
std::pair<int32_t, int32_t> StepPair(const TParFormat& format, uint8_t mode) {
  // Two neighbouring paragraphs belong to one run when these pairs are equal. Modes that step a
  // single value put 0 in the second place, so that other differences don't split the run. The
  // default case serves Promote and Demote.
  switch (mode) {
    case ParStep::Indent:
    case ParStep::HangingIndent: return {format[ParValue::FirstIndent], format[ParValue::LeftIndent]};
    case ParStep::SpaceBeforeDown:
    case ParStep::SpaceBeforeUp: return {format[ParValue::SpaceBefore], 0};
    case ParStep::SpaceAfterDown:
    case ParStep::SpaceAfterUp: return {format[ParValue::SpaceAfter], 0};
    default: return {format[ParValue::AutoList], format[ParValue::ListLevel]};
  }
}

int32_t SpacingDown(int32_t value) { return value == AutoSpacing ? 0 : std::max(0, value - SpacingStep); }

// A simple list shows every level as its first, so before a paragraph of it can go deeper it
// becomes the first ready-made outline list of its own sort (all bullets or all numbers), with
// its own first level kept and the levels indented from the paragraph's indents in steps of
// 360. Without such an outline the list stays simple.
void MakeOutlineForDemote(TDoc& doc, TAutoList& list, const TParFormat& format) {
  // ReadyMadeLists() yields the installed function, which tests false while none is installed; the
  // second pair of parentheses below calls it.
  if (list.LevelsInUse() != 1 || !ReadyMadeLists()) return;
  const bool bullets = list.IsBulletLevel(0);
  std::vector<std::unique_ptr<TAutoList>> offered = ReadyMadeLists()();
  const auto fits = [bullets](const std::unique_ptr<TAutoList>& candidate) {
    // An empty pointer in the offer is passed over. A candidate must use nine levels, and each
    // must agree with the list's first level on being a bullet or a number.
    if (!candidate || candidate->LevelsInUse() != ListLevelCount) return false;
    for (int32_t level = 0; level < ListLevelCount; ++level)
      if (candidate->IsBulletLevel(level) != bullets) return false;
    return true;
  };
  const auto found = std::find_if(offered.begin(), offered.end(), fits);
  if (found == offered.end()) return;
  TAutoList outline;
  outline.Assign(**found);
  // The kept first level comes before the indent loop on purpose, because the loop sets the
  // indents of level 0 as well. With a paragraph left indent of 720, the levels get 720, 1080,
  // 1440 and so on up to 3600 for the ninth.
  outline.Levels[0] = list.Levels[0];
  const int32_t left = format[ParValue::LeftIndent] == UndefValue ? 0 : format[ParValue::LeftIndent];
  const int32_t firstLine = format[ParValue::FirstIndent] == UndefValue ? 0 : format[ParValue::FirstIndent];
  for (int32_t level = 0; level < ListLevelCount; ++level) {
    outline.Levels[size_t(level)].ParFormat[ParValue::LeftIndent] = left + level * 360;
    outline.Levels[size_t(level)].ParFormat[ParValue::FirstIndent] = firstLine;
  }
  FormatAutoList(doc, list, outline);
}

// Gives the run the neighbouring level of its list, or the style of that level when its style
// carries the list.
void StepListLevel(TDoc& doc, int32_t first, int32_t last, uint8_t mode) {
  const TParFormat& format = doc.Par(first).Format();
  const int32_t listRef = format[ParValue::AutoList];
  const int32_t level = format[ParValue::ListLevel];
  TAutoList* list = doc.ListOfRef(listRef);
  // A reference of 0 counts as no list, and a paragraph without a level has nothing to step from.
  if (!list || listRef == 0 || level == UndefValue) return;
  const bool promote = mode == ParStep::Promote;
  // Levels run from 0 to 8; a step past either end changes nothing.
  if ((promote && level <= 0) || (!promote && level >= ListLevelCount - 1)) return;
  const int32_t newLevel = promote ? level - 1 : level + 1;
  const int32_t styleIndex = format[ParValue::Style];
  // When the style itself carries a list, the level belongs to the style, so the run changes style
  // instead of getting a direct level. If the style's list has no style for the new level, the run
  // stays as it is, since the return below applies in either case.
  if (styleIndex >= 0 && styleIndex < doc.Styles().Count() && doc.Styles().Style(styleIndex).HasList()) {
    const int32_t styleList = doc.Styles().Style(styleIndex).ParFormat[ParValue::AutoList];
    const int32_t target = doc.Styles().IndexOfListLevel(styleList, newLevel);
    if (target >= 0)
      RequireFormatChangeServices("styles").ApplyStyle(doc, ParRange(first, last), target, UndefCharFormat(),
                                                        UndefParFormat());
    return;
  }
  if (!promote) {
    // A copy is needed because format refers into the paragraph, and reformatting the list may
    // change that paragraph while its old indents are still being read.
    const TParFormat before = format;
    MakeOutlineForDemote(doc, *list, before);
  }
  TParFormat request = UndefParFormat();
  // The level is set before the fill, which supplies only values still undefined, so the list
  // level's own paragraph format can't replace it. This comes after the outline change above so
  // that the level is read from the list as it now stands.
  request[ParValue::ListLevel] = newLevel;
  FillUndefParFormat(request, list->Level(newLevel).ParFormat);
  // Paragraphs already at the new level set the indents the run joins.
  bool found = false;
  bool shared = true;
  int32_t firstIndent = 0;
  int32_t leftIndent = 0;
  // Scans the whole document, leaving out the run itself, and stops at the first disagreement. If
  // two paragraphs at the new level have left indents 1080 and 1440, neither is adopted and the
  // indents of the list level stay in the request.
  for (int32_t p = 0; p < doc.ParCount() && shared; ++p) {
    if (p >= first && p <= last) continue;
    const TParFormat& other = doc.Par(p).Format();
    if (other[ParValue::AutoList] != listRef || other[ParValue::ListLevel] != newLevel) continue;
    if (!found) {
      found = true;
      firstIndent = other[ParValue::FirstIndent];
      leftIndent = other[ParValue::LeftIndent];
    } else if (other[ParValue::FirstIndent] != firstIndent || other[ParValue::LeftIndent] != leftIndent) {
      shared = false;
    }
  }
  if (found && shared) {
    request[ParValue::FirstIndent] = firstIndent;
    request[ParValue::LeftIndent] = leftIndent;
  }
  const TDocRange range = ParRange(first, last);
  FormatParagraph(doc, nullptr, &range, request);
}

void StepRun(TDoc& doc, int32_t first, int32_t last, int32_t delta, uint8_t mode) {
  if (mode == ParStep::Promote || mode == ParStep::Demote) {
    StepListLevel(doc, first, last, mode);
    return;
  }
  // The first paragraph can speak for the whole run, because AdjustParagraphAttribute forms runs
  // of paragraphs that agree in the values stepped here. It also splits them at section starts, so
  // the page taken from the last paragraph fits the others.
  const TParFormat& current = doc.Par(first).Format();
  const TPageParams& page = doc.PageSectionOfPar(last).PageParams;
  const int32_t width = page.TextWidth;
  const int32_t spaceLimit = page.PageHeight * 4 / 10;
  TParFormat request = UndefParFormat();
  const int32_t oldFirst = current[ParValue::FirstIndent];
  const int32_t oldLeft = current[ParValue::LeftIndent];
  switch (mode) {
    case ParStep::Indent: {
      int32_t left = oldLeft + delta;
      // A hanging first line must not pass the left margin. With first -360, left 360 and delta
      // -360, the sum is 0 and the left indent is put back to 360, which leaves the first line at
      // 0.
      if (oldFirst < 0 && -oldFirst > left) {
        left = -oldFirst;
      } else if (left < 0) {
        left = 0;
      } else if (left > width) {
        left = width;
      }
      // The first indent is unchanged but still requested, since a left indent alone would make
      // ResolveIndents shift it by the hanging amount.
      request[ParValue::FirstIndent] = oldFirst;
      request[ParValue::LeftIndent] = left;
      break;
    }
    case ParStep::HangingIndent: {
      // The inner max keeps the upper bound from falling below 0, as std::clamp needs its bounds
      // in order.
      const int32_t left = std::clamp(oldLeft + delta, 0, std::max(width, 0));
      request[ParValue::LeftIndent] = left;
      // Counteracts the move of the left indent, so the first line stays put. From left 720 and
      // first 0, a delta of 360 gives left 1080 and first -360, and the first line still starts at
      // 720.
      request[ParValue::FirstIndent] = oldLeft + oldFirst - left;
      break;
    }
    case ParStep::SpaceBeforeDown:
      request[ParValue::SpaceBefore] = SpacingDown(current[ParValue::SpaceBefore]);
      break;
    case ParStep::SpaceBeforeUp: {
      const int32_t value = current[ParValue::SpaceBefore];
      request[ParValue::SpaceBefore] = value == AutoSpacing ? AutoSpacingUp : std::min(spaceLimit, value + SpacingStep);
      break;
    }
    case ParStep::SpaceAfterDown:
      request[ParValue::SpaceAfter] = SpacingDown(current[ParValue::SpaceAfter]);
      break;
    case ParStep::SpaceAfterUp: {
      const int32_t value = current[ParValue::SpaceAfter];
      // The limit is four tenths of the page height, so a page height of 15000 stops the growth at
      // 6000. It holds for the value that replaces AutoSpacing as well.
      request[ParValue::SpaceAfter] =
          value == AutoSpacing ? std::min(spaceLimit, AutoSpacingUp) : std::min(spaceLimit, value + SpacingStep);
      break;
    }
    default:
      return;
  }
  const TDocRange range = ParRange(first, last);
  FormatParagraph(doc, nullptr, &range, request);
}

// From the first page on: a page count read after a change must not come from pages laid out
// before it.
void RepaginateAll(TDoc& doc) { Paginate(doc, 0, std::numeric_limits<int32_t>::max()); }

TDocRange MainTextRange(const TDoc& doc) {
  const int32_t last = doc.StoryLastPar(Story::Main);
  TDocRange range = NullRange;
  MakeDocRange(0, 0, last, doc.Par(last).Length(), range);
  return range;
}

}  // namespace

// Walks the raw content, in which a zero byte opens a tag of TagSize bytes and other bytes are
// text, one entry per byte. A tag of the requested kind changes the value for what follows and
// yields no entry. With a size tag 24, the text "ab", a size tag 20 and "c", the result is 24, 24,
// 20.
std::vector<int32_t> ValuesPerChar(TPar& par, int32_t index) {
  NormalizeParContent(par);
  std::vector<int32_t> values;
  values.reserve(size_t(par.Length()));
  const TMemory& content = par.Content();
  const uint8_t* d = content.Data();
  const int32_t n = content.Count();
  // Characters before the first tag of this kind have the default value.
  int32_t value = DefCharFormat()[index];
  for (int32_t i = 0; i < n;) {
    if (d[i] != 0) {
      const int32_t end = TextRunEnd(d, i, n);
      values.insert(values.end(), size_t(end - i), value);
      i = end;
      continue;
    }
    // An incomplete tag at the end stops the walk before its bytes are read, which leaves the
    // result shorter.
    if (i + TagSize > n) break;
    const uint8_t kind = d[i + 1];
    if (kind == index) {
      value = TagValue(d + i);
    } else if (IsCharKind(kind)) {
      // Some tags stand for a character themselves and take up one position, so they need an entry
      // to keep the indexes equal to character offsets.
      values.push_back(value);
    }
    i += TagSize;
  }
  return values;
}

int32_t SteppedCharValue(int32_t index, int32_t current, int32_t delta, const std::vector<int32_t>& sizes) {
  // Plain addition is the basic rule, and the cases below replace it for listed sizes, percentages
  // and spacing.
  int32_t value = current + delta;
  if (index == CharValue::Size) {
    if (delta == PrevListedSizeStep) {
      value = current;
      // Searching the ascending list from its end finds the nearest smaller size first: with 16,
      // 18, 20 offered, 19 goes to 18. At or below the smallest offered size the value stays as it
      // is.
      for (auto it = sizes.rbegin(); it != sizes.rend(); ++it) {
        if (*it < current) {
          value = *it;
          break;
        }
      }
    } else if (delta == NextListedSizeStep) {
      value = current;
      for (int32_t size : sizes) {
        if (size > current) {
          value = size;
          break;
        }
      }
    } else if (delta < PrevListedSizeStep || delta > NextListedSizeStep) {
      // A delta of 2150 means 150 percent and turns 20 into 30; 2080 means 80 percent and turns it
      // into 16.
      value = MulDiv(current, delta - NextListedSizeStep, 100);
    }
  } else if (index == CharValue::Spacing) {
    // The current spacing is made even before the step, so 5 with a delta of 2 gives 8.
    value = delta + RoundToEven(current);
  }
  // At the lowest size a step of -1 gives 1 and is brought back to 2. Callers see an unchanged
  // value and record nothing.
  return ClampedCharValue(index, value);
}

void FormatParagraph(TDoc& doc, const TCompoundFragment* selection, const TDocRange* range, const TParFormat& request) {
  // Returns before the post actions are touched, so an empty request leaves no trace at all.
  if (IsParFormatUnset(request)) return;
  TFragmentPtr fragment = TargetFragment(doc, selection, range);
  const bool rowEndsFormattable = doc.HasState(DirectFormatState::RowEndsFormattable);
  for (int32_t r = 0; r < fragment->Count(); ++r) {
    const TDocRange& part = fragment->GetRange(r);
    // Each range gets a sub-operation of its own, with paragraph numbers held within the document
    // at both ends.
    auto op = std::make_unique<TFormatParsOperation>(doc);
    const int32_t last = std::min(part.Finish.Par, LastParIndex(doc));
    for (int32_t p = std::max(part.Start.Par, 0); p <= last; ++p) {
      const TPar& par = doc.Par(p);
      // The target is made afresh for each paragraph, because ResolveIndents fits it to that
      // paragraph's own indents. A row end gets its fixed format in place of the request unless
      // the document state allows otherwise.
      TParFormat target = StartsWithRowEnd(par) && !rowEndsFormattable ? RowEndParFormat() : request;
      ResolveIndents(target, par.Format());
      op->AddPar(p, target);
    }
    if (op->IsEmpty()) continue;
    // Executed first and recorded afterwards; the move gives the sub-operation to the document, so
    // it can't be used here any more.
    op->Execute();
    doc.AddSubOperation(std::move(op));
  }
  RestoreSelectionAndCaret(doc, true);
}

void FormatFont(TDoc& doc, const TCompoundFragment* selection, const TDocRange* range, uint8_t flags,
                const TCharFormat& given) {
  TCharFormat request = given;
  // This value counts as no choice of highlight, and a request holding nothing else ends at the
  // next line.
  if (request[CharValue::Highlight] == AnyHighlight) request[CharValue::Highlight] = UndefValue;
  if (IsCharFormatUnset(request)) return;
  // Must come before the caret branch and the recording, so that the zeros for excluded partners
  // reach the typing format as well as the text.
  DropExclusivePartners(request);
  TFragmentPtr fragment = TargetFragment(doc, selection, range);
  WidenCaretToWord(doc, *fragment, request, flags);
  // A caret that wasn't widened has no text to change. The request goes into the typing format,
  // and undefined entries leave the values there as they were.
  if (fragment->IsSingleEmpty()) {
    TCharFormat& typing = doc.CurCharFormat();
    for (int32_t v = 0; v < CharValue::Count; ++v)
      if (request[v] != UndefValue) typing[v] = request[v];
    if (doc.HasState(DirectFormatState::Ready)) doc.SetState(DirectFormatState::FormatSetAtCaret, true);
    // Nothing is recorded, so no update after a change tells the Revealed Formatting panel that
    // the format at the caret is another now; its fragments are forgotten here instead.
    if (IEditingServices* services = EditingServices()) services->AfterCaretUpdate(doc, true, true);
    return;
  }
  // After a format was chosen at the caret, its values complete the request; values the caller set
  // take precedence.
  if (doc.HasState(DirectFormatState::FormatSetAtCaret)) FillUndefCharFormat(request, doc.CurCharFormat());
  for (int32_t r = 0; r < fragment->Count(); ++r) {
    const TDocRange& part = fragment->GetRange(r);
    if (IsEmptyRange(part)) continue;
    auto op = std::make_unique<TFormatFontOperation>(doc);
    op->FirstPar = part.Start.Par;
    op->StartOffset = part.Start.Offset;
    op->LastPar = std::min(part.Finish.Par, LastParIndex(doc));
    // If the range ends beyond the last paragraph, its finish offset belongs to a paragraph that
    // doesn't exist, so the end becomes the full length of the last one.
    op->EndOffset = part.Finish.Par == op->LastPar ? part.Finish.Offset : doc.Par(op->LastPar).Length();
    op->NewValues = request;
    op->Execute();
    doc.AddSubOperation(std::move(op));
  }
  RestoreSelectionAndCaret(doc, (flags & FormatFontKeepNoSelection) == 0);
}

void FormatTabs(TDoc& doc, const TTabChange& change) {
  std::vector<TDocRange> ranges;
  const TCompoundFragment& selection = doc.Selection();
  if (selection.IsSingleEmpty()) {
    TDocRange caret = NullRange;
    MakeDocRange(doc.Caret().Par, doc.Caret().Offset, doc.Caret().Par, doc.Caret().Offset, caret);
    ranges.push_back(caret);
  } else {
    for (int32_t r = 0; r < selection.Count(); ++r) ranges.push_back(selection.GetRange(r));
  }
  // Unlike the font and paragraph actions, one sub-operation covers all ranges together. For a
  // caret it gets a single empty range at the caret's position.
  auto op = std::make_unique<TFormatTabsOperation>(doc, change.DefaultTab, change.TabTable, std::move(ranges));
  op->Execute();
  doc.AddSubOperation(std::move(op));
}

void AdjustFontAttribute(TDoc& doc, const TCompoundFragment* selection, const TDocRange* range, int32_t delta,
                         int32_t index) {
  // The index addresses the format record directly, so values outside it are turned away before
  // any access.
  if (index < 0 || index >= CharValue::Count) return;
  const std::vector<int32_t>& sizes = Options().General.FontSizes;
  TFragmentPtr fragment = TargetFragment(doc, selection, range);
  if (fragment->IsSingleEmpty()) {
    const int32_t current = doc.CurCharFormat()[index];
    if (current == UndefValue) return;
    TCharFormat request = UndefCharFormat();
    request[index] = SteppedCharValue(index, current, delta, sizes);
    // The step starts from the typing format, but FormatFont may still widen the caret: with the
    // option on and the caret inside a word, the word gets the stepped value.
    FormatFont(doc, fragment.get(), nullptr, 0, request);
    return;
  }
  for (int32_t r = 0; r < fragment->Count(); ++r) {
    const TDocRange part = fragment->GetRange(r);
    if (IsEmptyRange(part)) continue;
    const int32_t current = GetCharFormatOfRange(doc, nullptr, part)[index];
    // An undefined value for the range means it has no single value to step, so it is handled run
    // by run.
    if (current == UndefValue) {
      AdjustRuns(doc, part, delta, index, sizes);
      continue;
    }
    const int32_t stepped = SteppedCharValue(index, current, delta, sizes);
    if (stepped != current) FormatValue(doc, part, index, stepped);
  }
  RestoreSelectionAndCaret(doc, true);
}

void AdjustParagraphAttribute(TDoc& doc, const TCompoundFragment* selection, const TDocRange* range, int32_t delta,
                              uint8_t mode) {
  if (mode > ParStep::Demote) return;
  TFragmentPtr fragment = TargetFragment(doc, selection, range);
  // Without a selection the step is the caret's paragraph's, wherever an empty range was last
  // recorded.
  if (!range && fragment->IsSingleEmpty() && doc.Caret().Par >= 0 && doc.Caret().Par < doc.ParCount())
    fragment->SetRange(doc.Caret().Par, doc.Caret().Offset, doc.Caret().Par, doc.Caret().Offset);
  // Indent and spacing limits come from the page of a section, so those runs end where a section
  // begins. List levels need no page measures and may run across.
  const bool splitAtSections = mode < ParStep::Promote;
  for (int32_t r = 0; r < fragment->Count(); ++r) {
    const TDocRange part = fragment->GetRange(r);
    const int32_t last = std::min(part.Finish.Par, LastParIndex(doc));
    int32_t runStart = std::max(part.Start.Par, 0);
    // Goes one past the last paragraph so that the final run is closed too; the test p > last
    // comes first and keeps that extra index from being looked up. For paragraphs 2 to 5 with left
    // indents 0, 0, 360, 360, the runs are 2 to 3, stepped at p = 4, and 4 to 5, stepped at p = 6.
    for (int32_t p = runStart + 1; p <= last + 1; ++p) {
      const bool ends = p > last || StepPair(doc.Par(p).Format(), mode) != StepPair(doc.Par(p - 1).Format(), mode) ||
                        (splitAtSections && doc.SectionOfPar(p).FirstPar() == p);
      if (!ends) continue;
      StepRun(doc, runStart, p - 1, delta, mode);
      runStart = p;
    }
  }
  RestoreSelectionAndCaret(doc, true);
}

bool ShrinkPageCount(TDoc& doc) {
  // The first comparison needs a page count that matches the present text, so the layout is
  // brought up to date before anything changes.
  RepaginateAll(doc);
  // Three states are pushed here, and both ways out pop exactly three. A state added here needs
  // the count changed in both places.
  doc.PushState(DirectFormatState::SelectionNoRepaint);
  doc.PushState(DirectFormatState::KeepWindowMeasures);
  doc.PushStateOff(DirectFormatState::Ready);
  // The loop puts the whole main text into the document's selection, so the user's selection and
  // caret are kept aside for the end.
  TFragmentPtr saved = NewCompoundFragment();
  saved->Assign(doc.Selection());
  const TDocPos savedCaret = doc.Caret();
  bool dropped = false;
  try {
    // Takes back the sub-operations of the open operation and lays the text out again, so that the
    // pages match the restored sizes.
    const auto giveUp = [&doc] {
      if (TOperation* operation = doc.CurrentOperation()) operation->UndoSubOperations();
      RepaginateAll(doc);
    };
    for (int32_t step = 0;; ++step) {
      // Determined anew in each round, from the text as it stands then.
      const TDocRange all = MainTextRange(doc);
      doc.Selection().SetRange(all.Start.Par, all.Start.Offset, all.Finish.Par, all.Finish.Offset);
      // Every useful step takes half a point off some text, so no size above the floor needs
      // more steps than the size range holds; text that no step reaches (a row end) would
      // otherwise keep the loop going for ever.
      if (GetCharFormatOfRange(doc, nullptr, all)[CharValue::Size] == MinFontSize || step >= MaxShrinkSteps) {
        giveUp();
        break;
      }
      const int32_t pages = doc.PageCount();
      TOperation* operation = doc.CurrentOperation();
      const size_t recorded = operation ? operation->SubOperations().size() : 0;
      AdjustFontAttribute(doc, &doc.Selection(), nullptr, -1, CharValue::Size);
      // No new sub-operation means the step changed no text, and further rounds would do the same.
      if (operation && operation->SubOperations().size() == recorded) {
        giveUp();
        break;
      }
      RepaginateAll(doc);
      // The loop ends at the first change, so the count compared here is still the one from the
      // start.
      if (doc.PageCount() != pages) {
        dropped = true;
        break;
      }
    }
  } catch (...) {
    // An exception must not leave the whole text selected or the pushed states in force; it is
    // passed on once both are put right.
    doc.Selection().Assign(*saved);
    doc.Caret() = savedCaret;
    doc.PopStates(3);
    throw;
  }
  // The selection and caret go back first, because the calls below read them. AdjustFontAttribute
  // left the whole-text selection in the post actions, and RestoreSelectionAndCaret replaces it
  // with the user's.
  doc.Selection().Assign(*saved);
  doc.Caret() = savedCaret;
  UpdateCurrentFormat(doc);
  RestoreSelectionAndCaret(doc, true);
  doc.PopStates(3);
  return dropped;
}

// Marks every passage of the main text and notes that is proofed with the language and makes it
// the document's default; passages kept from proofing stay so.
void MarkDocumentLanguage(TDoc& doc, int32_t language) {
  const TDocRange text = GetTextAndNotesRange(doc);
  std::vector<TDocRange> runs;
  // A run may stretch over several paragraphs: it opens at the first proofed offset and closes at
  // the first unproofed one, which isn't part of it.
  bool inRun = false;
  TDocPos start{};
  const int32_t lastPar = std::min(text.Finish.Par, doc.ParCount() - 1);
  for (int32_t p = std::max(text.Start.Par, 0); p <= lastPar; ++p) {
    const int32_t length = doc.Par(p).Length();
    for (int32_t o = 0; o < length; ++o) {
      // The format at an offset is that of the character before it; the paragraph end takes
      // the last character's.
      const bool proofed = GetLanguageAt(doc, p, std::min(o + 1, length - 1)) != NotProofedLanguage;
      if (proofed == inRun) continue;
      if (proofed) {
        start = TDocPos{p, o, 0, 0};
      } else {
        TDocRange run = NullRange;
        MakeDocRange(start.Par, start.Offset, p, o, run);
        runs.push_back(run);
      }
      inRun = proofed;
    }
  }
  // Text proofed up to the end never meets a closing change, so its run is closed here, just
  // before the last character of the last paragraph.
  if (inRun && lastPar >= 0) {
    TDocRange run = NullRange;
    MakeDocRange(start.Par, start.Offset, lastPar, std::max(doc.Par(lastPar).Length() - 1, 0), run);
    runs.push_back(run);
  }
  TCharFormat change = UndefCharFormat();
  change[CharValue::Language] = language;
  // Formatting waits until the scan is over, so the scan reads the languages as they were and the
  // new one can't influence where runs begin or end.
  for (const TDocRange& run : runs) FormatFont(doc, nullptr, &run, 0, change);
  ChangeDefaultLanguageBody(doc, language);
}

void ChangeDefaultLanguageBody(TDoc& doc, int32_t language) {
  // Without an open operation there is nowhere to record the change, so the default stays as it
  // is, just as when the language is already the default.
  if (language == doc.DefaultLanguage() || !doc.CurrentOperation()) return;
  auto op = std::make_unique<TChangeDefLangOperation>(doc, language);
  op->Execute();
  doc.AddSubOperation(std::move(op));
  TPostActions& actions = doc.CurrentPostActions();
  actions.Selection->Assign(doc.Selection());
  actions.Caret = doc.Caret();
}

void RemarkDocumentLanguage(TDoc& doc, int32_t language) {
  // The spell check restarts only if the recorded operation reports success.
  if (RunRecordedOperation(doc, okChangeDefaultLanguage, [&] { MarkDocumentLanguage(doc, language); }, false))
    RestartSpellcheck(doc);
}

// Returns a reference so that the program can assign its function through it. Until then the
// function is empty, and it must be tested before it is called.
std::function<std::vector<std::unique_ptr<TAutoList>>()>& ReadyMadeLists() {
  static std::function<std::vector<std::unique_ptr<TAutoList>>()> lists;
  return lists;
}

void RegisterDirectFormattingBodies() {
  RegisterOperationBody(otChangeDefaultLanguage, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    ChangeDefaultLanguageBody(doc, params.Ref<int32_t>(0));
  });
  RegisterOperationBody(otChangePageSettings, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    doc.ChangePageSettings(params.Ref<TPageParams>(0), params.Ref<TDocRange>(1));
    // Sets just the caret in the post actions; the recorded selection is left as it is.
    doc.CurrentPostActions().Caret = doc.Caret();
  });
  RegisterOperationBody(otFormatParagraph, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    FormatParagraph(doc, params.Get<TCompoundFragment>(0), params.Get<TDocRange>(1), params.Ref<TParFormat>(2));
  });
  RegisterOperationBody(otFormatFont, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    // The flags are optional: a missing parameter counts as 0, which keeps the selection restored
    // and the caret rules of the option in force.
    const uint8_t* flags = params.Get<uint8_t>(3);
    FormatFont(doc, params.Get<TCompoundFragment>(0), params.Get<TDocRange>(1), flags ? *flags : 0,
               params.Ref<TCharFormat>(2));
  });
  RegisterOperationBody(otAdjustFontAttribute, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    AdjustFontAttribute(doc, &doc.Selection(), nullptr, params.Ref<int32_t>(0), params.Ref<int32_t>(1));
  });
  RegisterOperationBody(otFormatTabs, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    FormatTabs(doc, params.Ref<TTabChange>(0));
  });
  RegisterOperationBody(otAdjustParagraphAttribute, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    const TCompoundFragment* selection = params.Get<TCompoundFragment>(0);
    // The slots don't follow the argument order: the mode is in slot 2 and the delta in slot 3,
    // while the function takes the delta first. Swapping them would turn a distance into a mode.
    AdjustParagraphAttribute(doc, selection ? selection : &doc.Selection(), params.Get<TDocRange>(1),
                             params.Ref<int32_t>(3), params.Ref<uint8_t>(2));
  });
  RegisterOperationBody(otShrinkPageCount, [](TDoc& doc, const TOperationParams&, TBodyResult& result) {
    // The dispatcher's result tells whether the page count changed, and is false when the attempt
    // was taken back.
    result.Done = ShrinkPageCount(doc);
  });
}

}  // namespace tessarin
