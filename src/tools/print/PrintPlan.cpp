/*
 * Works out the order in which page list entries reach the printer, without touching a device.
 * Typed ranges become a list of 0-based pages, and MakePrintPlan then deals with positions in that
 * list, not with page numbers. It picks one of several strategies by duplex ability, two-sided
 * choice, booklets and pages per side, and each fills passes of steps through a shared builder.
 * Manual two-sided printing needs two passes whose orders depend on how the printer stacks its
 * output, so the two must be changed together. Booklets are first imposed as pairs and then spread
 * over the sheet sides. The printers' two-sided records are also read and written here.
 */
#include "tools/print/PrintPlan.h"

#include <algorithm>
#include <cctype>
#include <charconv>


namespace tessarin {

namespace {

// Meant for values of zero or more: 5 with step 4 gives 8, and 0 stays 0. The sum is made in 64
// bits so that it cannot overflow before the division.
int32_t RoundUp(int64_t value, int64_t step) { return int32_t((value + step - 1) / step * step); }

// The sizes are compared first because std::equal would otherwise read past a shorter b. The casts
// matter since tolower is undefined for negative char values.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Digits of an item: anything that is not a whole number reads as 0, as the dialog always did.
int32_t PrintReadNumber(std::string_view text) {
  int32_t value = 0;
  // The whole text must be consumed, so "12a", an empty text and a number too large for 32 bits
  // give 0, which ParsePageRanges then rejects as below page 1.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

class TPlanBuilder {
public:
  explicit TPlanBuilder(const TPrintPlanInput& in) : In(in), C(std::max(1, in.Copies)) {}

  // The reference points into a vector, so the next call to Pass may invalidate it. Finish one
  // pass before asking for another.
  TPrintPass& Pass(int32_t promptStep = -1, int32_t sheets = 0) {
    Plan.Passes.push_back({promptStep, sheets, {}});
    return Plan.Passes.back();
  }
  static void Slot(TPrintPass& pass, int32_t entry, bool cutLines = false) {
    pass.Steps.push_back({TPrintStep::TKind::Slot, entry, cutLines});
  }
  static void Blank(TPrintPass& pass) { pass.Steps.push_back({TPrintStep::TKind::BlankSheet, 0, false}); }
  // The entries once per copy (collated) or each entry copies times in a row.
  void Copies(TPrintPass& pass, const std::vector<int32_t>& entries) const {
    if (In.Collate) {
      for (int32_t copy = 0; copy < C; ++copy)
        for (const int32_t e : entries) Slot(pass, e);
    } else {
      for (const int32_t e : entries)
        for (int32_t copy = 0; copy < C; ++copy) Slot(pass, e);
    }
  }
  // Entries 0..n-1 and, with several pages per side, the empty cells that finish the last side,
  // so that the next copy starts on a sheet of its own.
  std::vector<int32_t> WholeSides() const {
    const int32_t p = std::max(1, In.PagesPerSide);
    // Five entries at four per side give eight; entries 5 to 7 lie past the list and are taken as
    // empty cells.
    const int32_t count = p > 1 ? RoundUp(In.Entries, p) : In.Entries;
    std::vector<int32_t> entries(size_t(std::max(0, count)));
    for (int32_t i = 0; i < count; ++i) entries[size_t(i)] = i;
    return entries;
  }

  const TPrintPlanInput& In;
  int32_t C;
  TPrintPlan Plan;
};

bool FrontFirstGoingUp(uint8_t flags) { return flags == 1 || flags == 2; }

// The manual two-sided second pass takes odd positions when the printer puts the printed side
// down in the output (flags 0 and 1), even positions otherwise.
bool SecondPassTakesOdd(uint8_t flags) { return flags == 0 || flags == 1; }

// One page per side, with the sheets turned by hand. The first pass prints even positions for
// flags 0 and 1 and odd ones for 2 and 3, and the second pass prints the others, going down. With
// five entries and flags 2, the first pass is 1, 3 and a blank sheet, and the second is 4, 2, 0,
// so 4 goes with the blank.
void OneSheetSideTwoSided(TPlanBuilder& b) {
  const int32_t n = b.In.Entries;
  const uint8_t f = b.In.Printer.Flags & 3;
  // A single entry has no back, so one pass without a prompt is enough.
  if (n == 1) {
    TPrintPass& pass = b.Pass();
    for (int32_t copy = 0; copy < b.C; ++copy) TPlanBuilder::Slot(pass, 0);
    return;
  }
  // Five entries take three sheets, and two typed copies make that six.
  const int32_t sheets = (n + 1) / 2 * std::max(1, b.In.TypedCopies);
  const bool odd = n % 2 == 1;
  std::vector<int32_t> first;
  if (FrontFirstGoingUp(f)) {
    for (int32_t e = f == 1 ? 0 : 1; e < n; e += 2) first.push_back(e);
  } else {
    for (int32_t e = n - 1; e >= 0; --e)
      if ((e % 2 == 0) == (f == 0)) first.push_back(e);
  }
  TPrintPass& pass1 = b.Pass(0, sheets);
  const auto blanks = [&](int32_t count) {
    for (int32_t i = 0; i < count; ++i) TPlanBuilder::Blank(pass1);
  };
  // The blank of an odd count ends an ascending copy and begins a descending one. Uncollated, the
  // blanks of all the copies stand together, like the copies of an entry.
  if (b.In.Collate) {
    for (int32_t copy = 0; copy < b.C; ++copy) {
      if (odd && !FrontFirstGoingUp(f)) blanks(1);
      for (const int32_t e : first) TPlanBuilder::Slot(pass1, e);
      if (odd && FrontFirstGoingUp(f)) blanks(1);
    }
  } else {
    if (odd && !FrontFirstGoingUp(f)) blanks(b.C);
    for (const int32_t e : first)
      for (int32_t copy = 0; copy < b.C; ++copy) TPlanBuilder::Slot(pass1, e);
    if (odd && FrontFirstGoingUp(f)) blanks(b.C);
  }
  std::vector<int32_t> second;
  for (int32_t e = n - 1; e >= 0; --e)
    if ((e % 2 == 1) == SecondPassTakesOdd(f)) second.push_back(e);
  b.Copies(b.Pass(1, sheets), second);
}

// Sides of P slots: side q holds the slots q x P .. q x P + P - 1 of the slot list.
void Side(TPrintPass& pass, const std::vector<int32_t>& slots, int32_t p, int32_t q, bool cutLines) {
  for (int32_t j = 0; j < p; ++j) {
    const size_t i = size_t(q) * size_t(p) + size_t(j);
    TPlanBuilder::Slot(pass, i < slots.size() ? slots[i] : BlankSlot, cutLines);
  }
}

void SeveralPagesTwoSided(TPlanBuilder& b) {
  const int32_t n = b.In.Entries;
  const int32_t p = b.In.PagesPerSide;
  const uint8_t f = b.In.Printer.Flags & 3;
  // Everything fits on one side, so there is nothing to turn; slots from n up to p are empty
  // cells.
  if (p >= n) {
    TPrintPass& pass = b.Pass();
    for (int32_t copy = 0; copy < b.C; ++copy)
      for (int32_t e = 0; e < p; ++e) TPlanBuilder::Slot(pass, e);
    return;
  }
  std::vector<int32_t> slots(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) slots[size_t(i)] = i;
  const int32_t sides = (n + p - 1) / p;
  // The remainder tells whether the last sheet has a front but no back. Ten entries at four per
  // side make three sides: 10 % 8 is 2, which is within 1 to 4, so a blank sheet is added in the
  // first pass.
  const int32_t rest = n % (2 * p);
  const bool frontOnly = rest >= 1 && rest <= p;
  const int32_t sheets = (n + 2 * p - 1) / (2 * p) * std::max(1, b.In.TypedCopies);
  TPrintPass& pass1 = b.Pass(0, sheets);
  for (int32_t copy = 0; copy < b.C; ++copy) {
    if (FrontFirstGoingUp(f)) {
      for (int32_t q = f == 1 ? 0 : 1; q < sides; q += 2) Side(pass1, slots, p, q, false);
      if (frontOnly) TPlanBuilder::Blank(pass1);
    } else {
      if (frontOnly) TPlanBuilder::Blank(pass1);
      for (int32_t q = sides - 1; q >= 0; --q)
        if ((q % 2 == 1) == (f == 3)) Side(pass1, slots, p, q, false);
    }
  }
  TPrintPass& pass2 = b.Pass(1, sheets);
  for (int32_t copy = 0; copy < b.C; ++copy)
    for (int32_t q = sides - 1; q >= 0; --q)
      if ((q % 2 == 1) == SecondPassTakesOdd(f)) Side(pass2, slots, p, q, false);
}

void Booklets(TPlanBuilder& b) {
  const int32_t n = b.In.Entries;
  const int32_t p = b.In.PagesPerSide;
  const uint8_t f = b.In.Printer.Flags & 3;
  // A folded sheet needs its pages in pairs side by side, so an odd number of columns or a single
  // page per side is refused, with no pass added.
  if (b.In.Columns % 2 == 1 || p < 2) {
    b.Plan.BookletRefused = true;
    return;
  }
  const std::vector<int32_t> slots =
      BookletSlots(ImposeBooklets(n, b.In.BookletSize, p), n, p, b.In.Columns);
  const int32_t sides = int32_t(slots.size()) / p;
  if (b.In.Printer.Duplex) {
    TPrintPass& pass = b.Pass();
    // Only the even sides, the fronts, are marked for cut lines; manual printing marks only the
    // second pass. Either way a sheet gets its lines on one face.
    for (int32_t copy = 0; copy < b.C; ++copy)
      for (int32_t q = 0; q < sides; ++q) Side(pass, slots, p, q, q % 2 == 0);
    return;
  }
  if (n == 1) {
    TPrintPass& pass = b.Pass();
    for (int32_t copy = 0; copy < b.C; ++copy) TPlanBuilder::Slot(pass, 0);
    return;
  }
  // The slot list is already padded to whole sheets of 2P slots, so this division leaves no
  // remainder.
  const int32_t sheets = int32_t(slots.size()) / (2 * p) * std::max(1, b.In.TypedCopies);
  TPrintPass& pass1 = b.Pass(0, sheets);
  for (int32_t copy = 0; copy < b.C; ++copy) {
    if (FrontFirstGoingUp(f)) {
      for (int32_t q = f == 1 ? 0 : 1; q < sides; q += 2) Side(pass1, slots, p, q, false);
    } else {
      for (int32_t q = sides - 1; q >= 0; --q)
        if ((q % 2 == 1) == (f == 3)) Side(pass1, slots, p, q, false);
    }
  }
  TPrintPass& pass2 = b.Pass(1, sheets);
  for (int32_t copy = 0; copy < b.C; ++copy)
    for (int32_t q = sides - 1; q >= 0; --q)
      if ((q % 2 == 1) == SecondPassTakesOdd(f)) Side(pass2, slots, p, q, true);
}

}  // namespace

std::string EncodeTwoSidedInfo(const TTwoSidedPrinterInfo& info) {
  return {char('0' + info.Duplex), char('0' + info.Binding), char('0' + info.Flags)};
}

TTwoSidedPrinterInfo DecodeTwoSidedInfo(std::string_view text) {
  if (text.size() < 3) return {};
  // A character that is not a digit, or is above the limit of its place, reads as 0: "019" gives
  // binding 1 and flags 0.
  const auto digit = [](char c, uint8_t limit) { return uint8_t(c >= '0' && c <= char('0' + limit) ? c - '0' : 0); };
  return {digit(text[0], 1), digit(text[1], 1), digit(text[2], 3)};
}

TTwoSidedPrinterList TTwoSidedPrinterList::FromStored(std::string_view stored) {
  TTwoSidedPrinterList list;
  size_t start = 0;
  // Allowing start to equal the size keeps the empty line after a trailing "||". An empty text
  // gives no lines at all.
  while (start <= stored.size() && !stored.empty()) {
    const size_t end = stored.find("||", start);
    list.FLines.emplace_back(stored.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  // The lines are read in pairs, so a last name without its record is dropped.
  if (list.FLines.size() % 2 == 1) list.FLines.pop_back();
  return list;
}

std::string TTwoSidedPrinterList::ToStored() const {
  std::string text;
  for (size_t i = 0; i < FLines.size(); ++i) {
    if (i) text += "||";
    text += FLines[i];
  }
  return text;
}

std::optional<TTwoSidedPrinterInfo> TTwoSidedPrinterList::Find(std::string_view printer) const {
  for (size_t i = 0; i + 1 < FLines.size(); i += 2)
    if (SameText(FLines[i], printer)) return DecodeTwoSidedInfo(FLines[i + 1]);
  return std::nullopt;
}

void TTwoSidedPrinterList::Set(std::string_view printer, const TTwoSidedPrinterInfo& info) {
  for (size_t i = 0; i + 1 < FLines.size(); i += 2) {
    if (SameText(FLines[i], printer)) {
      // The erase shifts the strings before printer is copied, so printer must not point into
      // Lines(). The loop ends here because its index no longer fits the list.
      FLines.erase(FLines.begin() + std::ptrdiff_t(i), FLines.begin() + std::ptrdiff_t(i) + 2);
      break;
    }
  }
  FLines.insert(FLines.begin(), {std::string(printer), EncodeTwoSidedInfo(info)});
}

int32_t NormalizeBookletSize(int64_t stored) {
  // Tested first, or the limit below would turn Max into 64.
  if (stored == MaxBookletSize) return MaxBookletSize;
  if (stored > 64) return 64;
  return std::max<int32_t>(4, int32_t(stored / 4 * 4));
}

std::optional<std::vector<TPageRange>> ParsePageRanges(std::string_view text, int32_t pageCount) {
  std::string compact;
  // The cut to 1024 characters comes before spaces are dropped, so spaces count towards it.
  for (const char c : text.substr(0, 1024))
    if (c != ' ') compact += c;
  std::vector<TPageRange> ranges;
  if (compact.empty()) return ranges;
  size_t start = 0;
  // An empty item is still looked at, also after a final separator, and reads as 0: "1-3," makes
  // the whole text invalid.
  while (start <= compact.size()) {
    const size_t end = compact.find_first_of(",;", start);
    const std::string_view item =
        std::string_view(compact).substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t dash = item.find('-');
    const int32_t a = PrintReadNumber(item.substr(0, dash));
    const int32_t b = dash == std::string_view::npos ? a : PrintReadNumber(item.substr(dash + 1));
    if (a < 1 || a > b || b > pageCount) return std::nullopt;
    // Stored from zero: "2-4;7" gives (1, 3) and (6, 6).
    ranges.emplace_back(a - 1, b - 1);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return ranges;
}

std::vector<int32_t> ExpandPageList(const std::vector<TPageRange>& ranges, TPageSubset subset, bool reverse) {
  std::vector<int32_t> list;
  for (const auto& [first, last] : ranges)
    for (int32_t i = first; i <= last; ++i)
      if (subset == TPageSubset::All || (subset == TPageSubset::Odd) == (i % 2 == 0)) list.push_back(i);
  if (reverse) std::reverse(list.begin(), list.end());
  return list;
}

std::vector<int32_t> ImposeBooklets(int32_t n, int32_t bookletSize, int32_t pagesPerSide) {
  std::vector<int32_t> pairs;
  // Kept in 64 bits because MaxBookletSize added to base would overflow 32. A size below n is used
  // unrounded, so callers pass a multiple of 4.
  const int64_t k = std::max<int64_t>(4, bookletSize);
  for (int64_t base = 0; base < n; base += k) {
    // The last booklet is only as long as it needs to be. Ten entries in booklets of 8 leave two,
    // which take a booklet of 4.
    const int32_t size = base + k >= n ? RoundUp(n - base, 4) : int32_t(k);
    for (int32_t i = 0; i < size / 2; ++i) {
      const int32_t low = int32_t(base) + i;
      const int32_t high = int32_t(base) + size - 1 - i;
      // High and low swap places from one side to the next. Eight entries come out as 7,0 1,6 5,2
      // 3,4, where 7,0 is the outer front and 1,6 its back.
      pairs.push_back(i % 2 == 0 ? high : low);
      pairs.push_back(i % 2 == 0 ? low : high);
    }
  }
  // A sheet holds P slots on each face, so 2P is the smallest whole unit.
  const size_t unit = size_t(2 * std::max(1, pagesPerSide));
  while (pairs.size() % unit != 0) pairs.push_back(BlankSlot);
  return pairs;
}

std::vector<int32_t> BookletSlots(const std::vector<int32_t>& pairs, int32_t n, int32_t pagesPerSide,
                                  int32_t columns) {
  const int32_t p = std::max(2, pagesPerSide);
  const int32_t h = std::max(1, columns / 2);
  // The distance between the pairs that share a side, rounded to 4 since a folded sheet uses four
  // entries. With 12 entries, P 4 and two columns it is 8: side 0 takes the pairs at 0 and 8, side
  // 1 those at 2 and 10.
  const int32_t r = RoundUp(std::max(4, RoundUp(n, 4) / (p / 2)), 4);
  const int32_t sides = int32_t(pairs.size()) / p;
  std::vector<int32_t> slots;
  const auto at = [&pairs](int64_t i) { return i < int64_t(pairs.size()) ? pairs[size_t(i)] : BlankSlot; };
  for (int32_t q = 0; q < sides; ++q) {
    for (int32_t i = 0; i < p / 2; ++i) {
      // On back sides the pairs of each row run the other way, so that a pair falls behind its own
      // front. With four columns, indexes 0, 1, 2, 3 become 1, 0, 3, 2.
      const int32_t index = q % 2 == 0 ? i : (i - i % h) + (h - 1 - i % h);
      const int64_t position = int64_t(q) * 2 + int64_t(index) * r;
      slots.push_back(at(position));
      slots.push_back(at(position + 1));
    }
  }
  return slots;
}

TPrintPlan MakePrintPlan(const TPrintPlanInput& in) {
  TPlanBuilder b(in);
  if (in.Entries <= 0) return {};
  const bool booklets = in.TwoSided && in.Booklets;
  // A duplex printer takes this way for one-sided jobs too; only booklets go further down.
  if (in.Printer.Duplex && !booklets) {
    const std::vector<int32_t> entries = b.WholeSides();
    if (in.Collate) {
      // Each copy is a printer document of its own, so that it starts on a fresh sheet.
      for (int32_t copy = 0; copy < b.C; ++copy) {
        TPrintPass& pass = b.Pass();
        for (const int32_t e : entries) TPlanBuilder::Slot(pass, e);
      }
      // Plan is a member of b, so without the move it would be copied on return.
      return std::move(b.Plan);
    }
    b.Copies(b.Pass(), entries);
  } else if (!in.TwoSided) {
    b.Copies(b.Pass(), b.WholeSides());
  } else if (in.Booklets) {
    Booklets(b);
  } else if (in.PagesPerSide > 1) {
    SeveralPagesTwoSided(b);
  } else {
    OneSheetSideTwoSided(b);
  }
  return std::move(b.Plan);
}

}  // namespace tessarin
