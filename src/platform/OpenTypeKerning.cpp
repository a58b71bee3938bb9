/*
 * Collects kerning amounts for a requested set of glyphs, from two table layouts that end in the
 * same form. Both paths turn the request into a TGlyphFilter, gather amounts in a map keyed by
 * both glyphs, and let ToPairs produce the sorted list. On the 'GPOS' path TGposReader walks from
 * features to lookups to subtables; amounts are settled inside one lookup first and only then
 * summed across lookups. One work counter runs through that whole walk, so when the budget is
 * spent the pairs found so far are still returned.
 */
#include "platform/OpenTypeKerning.h"

#include <algorithm>
#include <bit>
#include <map>
#include <set>

namespace tessarin {

namespace {

using TPairMap = std::map<uint32_t, int32_t>;  // first glyph << 16 | second glyph

// The first glyph sits in the high half, so the map's ascending key order is already the order by
// first, then second glyph. Glyphs 3 and 5 give 0x00030005.
uint32_t PairKey(uint16_t first, uint16_t second) { return uint32_t(first) << 16 | second; }

// Reads of pair records a font may cost; a damaged or hostile table that points many lookups
// at the same large subtable stops here instead of keeping the program busy.
constexpr int64_t WorkBudget = 20'000'000;

// The requested glyphs in two forms: a table for quick membership tests and a list for walking
// them.
class TGlyphFilter {
public:
  // The table has a slot for every 16-bit glyph number, so no lookup needs a range check, and
  // duplicates in the request collapse into one slot.
  explicit TGlyphFilter(std::span<const uint16_t> glyphs) : FMember(65536, false) {
    for (uint16_t g : glyphs) FMember[g] = true;
    // The counter is wider than 16 bits because a uint16_t would wrap to 0 before reaching 65536
    // and the loop would not end.
    for (uint32_t g = 0; g < 65536; ++g)
      if (FMember[g]) FGlyphs.push_back(uint16_t(g));
  }
  bool Contains(uint16_t glyph) const { return FMember[glyph]; }
  const std::vector<uint16_t>& Glyphs() const { return FGlyphs; }

private:
  std::vector<bool> FMember;
  std::vector<uint16_t> FGlyphs;  // ascending, unique
};

// Zero amounts are dropped only here, at the end: until then a zero can be a real decision about a
// pair, or a sum that a later lookup still changes.
std::vector<TGlyphKerning> ToPairs(const TPairMap& map) {
  std::vector<TGlyphKerning> pairs;
  for (const auto& [key, amount] : map)
    if (amount != 0) pairs.push_back({uint16_t(key >> 16), uint16_t(key & 0xFFFF), amount});
  return pairs;
}

// Coverage index of a glyph, -1 when the table does not cover it.
int32_t CoverageIndex(TFontTableReader coverage, uint16_t glyph) {
  const uint16_t format = coverage.U16(0);
  const uint16_t count = coverage.U16(2);
  if (format == 1) {
    // The whole array is checked before the search, so the binary search below stays within the
    // table.
    if (!coverage.Has(4, size_t(count) * 2)) return -1;
    int32_t lo = 0, hi = int32_t(count) - 1;
    while (lo <= hi) {
      const int32_t mid = (lo + hi) / 2;
      const uint16_t g = coverage.U16(4 + size_t(mid) * 2);
      if (g == glyph) return mid;
      if (g < glyph) lo = mid + 1; else hi = mid - 1;
    }
  } else if (format == 2) {
    if (!coverage.Has(4, size_t(count) * 6)) return -1;
    int32_t lo = 0, hi = int32_t(count) - 1;
    while (lo <= hi) {
      const int32_t mid = (lo + hi) / 2;
      const size_t rec = 4 + size_t(mid) * 6;
      if (glyph < coverage.U16(rec)) hi = mid - 1;
      else if (glyph > coverage.U16(rec + 2)) lo = mid + 1;
      else return int32_t(coverage.U16(rec + 4)) + (glyph - coverage.U16(rec));
    }
  }
  return -1;
}

// Class of a glyph by either class definition format. A glyph that is not listed belongs to class
// 0, which is a real class with its own row or column in the pair matrix, not an error.
uint16_t GlyphClass(TFontTableReader classDef, uint16_t glyph) {
  const uint16_t format = classDef.U16(0);
  if (format == 1) {
    const uint16_t start = classDef.U16(2);
    const uint16_t count = classDef.U16(4);
    if (glyph >= start && glyph - start < count) return classDef.U16(6 + size_t(glyph - start) * 2);
  } else if (format == 2) {
    const uint16_t count = classDef.U16(2);
    if (!classDef.Has(4, size_t(count) * 6)) return 0;
    int32_t lo = 0, hi = int32_t(count) - 1;
    while (lo <= hi) {
      const int32_t mid = (lo + hi) / 2;
      const size_t rec = 4 + size_t(mid) * 6;
      if (glyph < classDef.U16(rec)) hi = mid - 1;
      else if (glyph > classDef.U16(rec + 2)) lo = mid + 1;
      else return classDef.U16(rec + 4);
    }
  }
  return 0;
}

// Each of the low eight format bits that is set stands for one 16-bit field, so format 0x0005
// makes a record of 4 bytes and format 0 an empty one.
size_t ValueRecordSize(uint16_t valueFormat) { return size_t(std::popcount(unsigned(valueFormat & 0xFF))) * 2; }

// The horizontal advance change of a value record; 0 when the format carries none.
int32_t XAdvance(TFontTableReader data, size_t record, uint16_t valueFormat) {
  if (!(valueFormat & 0x0004)) return 0;
  // Fields are stored in bit order, so only the two placement fields, when present, come before
  // the advance. With format 0x0005 one of them does, and the advance is at byte 2.
  return data.S16(record + size_t(std::popcount(unsigned(valueFormat & 0x0003))) * 2);
}

// Reads pair adjustments from one 'GPOS' table. It holds the filter by reference, so the filter
// must outlive the reader.
class TGposReader {
public:
  TGposReader(TFontTableReader gpos, const TGlyphFilter& filter) : FGpos(gpos), FFilter(filter) {}

  std::vector<TGlyphKerning> Read() {
    if (!FGpos.Has(0, 10) || FGpos.U16(0) != 1) return {};
    const TFontTableReader lookupList = FGpos.From(FGpos.U16(8));
    const uint16_t lookupCount = lookupList.U16(0);
    if (!lookupList.Has(2, size_t(lookupCount) * 2)) return {};
    TPairMap total;
    for (uint16_t index : KernLookups()) {
      if (index >= lookupCount) continue;
      TPairMap claimed;
      ReadLookup(lookupList.From(lookupList.U16(2 + size_t(index) * 2)), claimed);
      // Lookups apply one after another, so their amounts add up: -50 from one and 10 from the
      // next give -40. The separate map per lookup keeps the rule that the first subtable wins
      // from reaching across lookups.
      for (const auto& [key, amount] : claimed) total[key] += amount;
    }
    return ToPairs(total);
  }

private:
  // The lookups of every 'kern' feature, in lookup-list order, which is the order of use.
  std::set<uint16_t> KernLookups() const {
    // The set removes duplicates as well as sorting: several scripts or languages often share a
    // lookup, and counting it twice would double its kerning.
    std::set<uint16_t> lookups;
    const TFontTableReader featureList = FGpos.From(FGpos.U16(6));
    const uint16_t featureCount = featureList.U16(0);
    if (!featureList.Has(2, size_t(featureCount) * 6)) return lookups;
    for (uint16_t i = 0; i < featureCount; ++i) {
      const size_t record = 2 + size_t(i) * 6;
      if (featureList.U32(record) != FontTag("kern")) continue;
      const TFontTableReader feature = featureList.From(featureList.U16(record + 4));
      const uint16_t count = feature.U16(2);
      // A feature whose list runs past the table is skipped alone; the others still count.
      if (!feature.Has(4, size_t(count) * 2)) continue;
      for (uint16_t j = 0; j < count; ++j) lookups.insert(feature.U16(4 + size_t(j) * 2));
    }
    return lookups;
  }

  // Within one lookup the first subtable that applies to a pair decides it.
  void ReadLookup(TFontTableReader lookup, TPairMap& claimed) {
    const uint16_t type = lookup.U16(0);
    const uint16_t subtableCount = lookup.U16(4);
    if ((type != 2 && type != 9) || !lookup.Has(6, size_t(subtableCount) * 2)) return;
    for (uint16_t i = 0; i < subtableCount && FWork < WorkBudget; ++i) {
      TFontTableReader subtable = lookup.From(lookup.U16(6 + size_t(i) * 2));
      if (type == 9) {
        // An extension points at the real subtable; extensions never nest.
        if (subtable.U16(0) != 1 || subtable.U16(2) != 2) continue;
        // The 32-bit offset counts from the extension subtable itself, so the reader is moved
        // relative to it and not to the lookup.
        subtable = subtable.From(subtable.U32(4));
      }
      if (subtable.U16(0) == 1) ReadPairFormat1(subtable, claimed);
      else if (subtable.U16(0) == 2) ReadPairFormat2(subtable, claimed);
    }
  }

  // Format 1 lists second glyphs individually, in one set per covered first glyph. A pair missing
  // from its set stays unclaimed, so a later subtable of the lookup may still decide it.
  void ReadPairFormat1(TFontTableReader table, TPairMap& claimed) {
    const TFontTableReader coverage = table.From(table.U16(2));
    const uint16_t format1 = table.U16(4), format2 = table.U16(6);
    const uint16_t setCount = table.U16(8);
    if (!table.Has(10, size_t(setCount) * 2)) return;
    const size_t recordSize = 2 + ValueRecordSize(format1) + ValueRecordSize(format2);
    for (uint16_t first : FFilter.Glyphs()) {
      const int32_t index = CoverageIndex(coverage, first);
      if (index < 0 || index >= setCount) continue;
      const TFontTableReader set = table.From(table.U16(10 + size_t(index) * 2));
      const uint16_t count = set.U16(0);
      if (!set.Has(2, count * recordSize)) continue;
      // The full set is charged, whatever the filter keeps, because each of its records is read.
      FWork += count;
      for (uint16_t j = 0; j < count; ++j) {
        const size_t record = 2 + j * recordSize;
        const uint16_t second = set.U16(record);
        // try_emplace leaves an existing entry alone, which is what lets the earlier subtable win.
        if (FFilter.Contains(second)) claimed.try_emplace(PairKey(first, second), XAdvance(set, record + 2, format1));
      }
      if (FWork >= WorkBudget) return;
    }
  }

  // Format 2 holds a matrix of classes: a row for the first glyph's class, a column for the
  // second's. Once the first glyph is covered, a matrix entry claims the pair even when its amount
  // is 0, and so keeps later subtables of the lookup from kerning it.
  void ReadPairFormat2(TFontTableReader table, TPairMap& claimed) {
    const TFontTableReader coverage = table.From(table.U16(2));
    const uint16_t format1 = table.U16(4), format2 = table.U16(6);
    const TFontTableReader classDef1 = table.From(table.U16(8));
    const TFontTableReader classDef2 = table.From(table.U16(10));
    const uint16_t class1Count = table.U16(12), class2Count = table.U16(14);
    const size_t recordSize = ValueRecordSize(format1) + ValueRecordSize(format2);
    if (!table.Has(16, size_t(class1Count) * class2Count * recordSize)) return;
    const auto& glyphs = FFilter.Glyphs();
    std::vector<uint16_t> secondClasses(glyphs.size());
    // The second classes are looked up once here, as they are the same for each first glyph.
    for (size_t k = 0; k < glyphs.size(); ++k) secondClasses[k] = GlyphClass(classDef2, glyphs[k]);
    for (uint16_t first : glyphs) {
      if (CoverageIndex(coverage, first) < 0) continue;
      const uint16_t class1 = GlyphClass(classDef1, first);
      if (class1 >= class1Count) continue;
      FWork += int64_t(glyphs.size());
      for (size_t k = 0; k < glyphs.size(); ++k) {
        if (secondClasses[k] >= class2Count) continue;
        // Rows lie one after another from byte 16. With 5 second classes and 2-byte records, class
        // 2 followed by class 3 is at 16 + (2 * 5 + 3) * 2 = 42.
        const size_t record = 16 + (size_t(class1) * class2Count + secondClasses[k]) * recordSize;
        claimed.try_emplace(PairKey(first, glyphs[k]), XAdvance(table, record, format1));
      }
      if (FWork >= WorkBudget) return;
    }
  }

  TFontTableReader FGpos;
  const TGlyphFilter& FFilter;
  // Shared by all lookups of one Read, so repeated references to the same subtable are charged
  // each time.
  int64_t FWork = 0;
};

}  // namespace

std::vector<TGlyphKerning> ReadKernTablePairs(TFontTableReader kern, std::span<const uint16_t> glyphs) {
  // Only the Microsoft form (version 0) is read; Apple's form leaves the choice to 'GPOS'.
  if (kern.U16(0) != 0) return {};
  const TGlyphFilter filter(glyphs);
  TPairMap pairs;
  const uint16_t tableCount = kern.U16(2);
  size_t offset = 4;
  for (uint16_t t = 0; t < tableCount && kern.Has(offset, 6); ++t) {
    const uint16_t length = kern.U16(offset + 2);
    const uint16_t coverage = kern.U16(offset + 4);
    const bool horizontal = coverage & 1, minimum = coverage & 2, crossStream = coverage & 4, override = coverage & 8;
    // The high byte of the coverage is the subtable format; only format 0, the plain pair list, is
    // read. Subtables holding minimum values or cross-stream shifts are passed over, as their
    // numbers are not advance changes.
    if ((coverage >> 8) == 0 && horizontal && !minimum && !crossStream) {
      // The 16-bit length overflows in fonts with many pairs, so the pair count decides, cut
      // to what the table holds.
      const size_t first = offset + 14;
      // Pairs take 6 bytes each, so 32 bytes left after the 14 bytes of headers hold 5 pairs,
      // whatever the count claims.
      const size_t fit = kern.Size() > first ? (kern.Size() - first) / 6 : 0;
      const size_t count = std::min<size_t>(kern.U16(offset + 6), fit);
      for (size_t i = 0; i < count; ++i) {
        const size_t record = first + i * 6;
        const uint16_t left = kern.U16(record), right = kern.U16(record + 2);
        if (!filter.Contains(left) || !filter.Contains(right)) continue;
        int32_t& amount = pairs[PairKey(left, right)];
        // A new pair starts at 0 and subtables add up, unless one is marked as override: -30
        // followed by -10 gives -40, but -10 when the second overrides.
        amount = override ? kern.S16(record + 4) : amount + kern.S16(record + 4);
      }
    }
    // A length shorter than the subtable's own header cannot lead to the next one; a length of 0
    // would read the same subtable again and add its amounts twice.
    if (length < 6) break;
    offset += length;
  }
  return ToPairs(pairs);
}

std::vector<TGlyphKerning> ReadGposKerningPairs(TFontTableReader gpos, std::span<const uint16_t> glyphs) {
  const TGlyphFilter filter(glyphs);
  return TGposReader(gpos, filter).Read();
}

std::vector<TGlyphKerning> ReadKerningPairs(TFontTableReader kern, TFontTableReader gpos,
                                            std::span<const uint16_t> glyphs) {
  auto pairs = ReadKernTablePairs(kern, glyphs);
  // The list is also empty when the amounts found were all 0 or cancelled out, and 'GPOS' is then
  // asked as well.
  if (pairs.empty()) pairs = ReadGposKerningPairs(gpos, glyphs);
  return pairs;
}

}  // namespace tessarin
