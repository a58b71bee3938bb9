/*
 * Builds small kern and GPOS tables as byte strings and checks which glyph pairs and amounts the
 * readers return for a list of asked glyphs. The GPOS builders nest: coverage and class parts go
 * into pair subtables, those into lookups, and lookups with features into a whole table. Each
 * level counts offsets from its own start, so a finished child can be appended unchanged. The last
 * test feeds cut and altered copies of such tables to both readers.
 */
#include "platform/OpenTypeKerning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarin {

namespace {

struct TBytes {
  std::string Data;
  // Writes the high byte first, as OpenType stores numbers, and drops bits above the sixteenth.
  // Signed amounts are cast by the callers, so -50 is stored as 0xFFCE.
  TBytes& U16(uint32_t v) {
    Data += char(v >> 8 & 0xFF);
    Data += char(v & 0xFF);
    return *this;
  }
  TBytes& U32(uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
  TBytes& Raw(const std::string& s) {
    Data += s;
    return *this;
  }
};

struct TKernPair {
  uint16_t Left, Right;
  int16_t Value;
};

// Bits of the kern coverage field. The subtable format sits in the high byte of the same field, so
// these values alone mean format 0.
constexpr uint16_t Horizontal = 0x0001, Minimum = 0x0002, CrossStream = 0x0004, Override = 0x0008;

// The header is seven words, 14 bytes, and each pair adds 6, so two pairs give a length of 26. A
// countOverride of zero or more replaces the pair count alone; the length still tells the true
// size. Pairs are written in the given order, which lets a test pass unsorted ones.
std::string KernSubtable(uint16_t coverage, const std::vector<TKernPair>& pairs, int32_t countOverride = -1) {
  TBytes b;
  b.U16(0).U16(uint16_t(14 + 6 * pairs.size())).U16(coverage);
  b.U16(countOverride >= 0 ? uint16_t(countOverride) : uint16_t(pairs.size())).U16(0).U16(0).U16(0);
  for (const auto& p : pairs) b.U16(p.Left).U16(p.Right).U16(uint16_t(p.Value));
  return b.Data;
}

// Subtables follow each other without offsets, so the length inside each one is what leads to the
// next.
std::string KernTable(const std::vector<std::string>& subtables) {
  TBytes b;
  b.U16(0).U16(uint16_t(subtables.size()));
  for (const auto& s : subtables) b.Raw(s);
  return b.Data;
}

// Offsets of n 16-bit-addressed parts placed after a header of headerSize bytes.
std::vector<uint16_t> Offsets(size_t headerSize, const std::vector<std::string>& parts) {
  std::vector<uint16_t> offsets;
  // Each offset is the end of the part before it: a header of 14 and parts of 8 and 10 bytes give
  // 14 and 22. The cast wraps past 65535, so the parts must stay small.
  size_t at = headerSize;
  for (const auto& p : parts) {
    offsets.push_back(uint16_t(at));
    at += p.size();
  }
  return offsets;
}

// Format 1, a plain glyph list. A glyph's position here picks its pair set in PairPos1, and the
// standard wants ascending order, which callers must supply because nothing is sorted.
std::string Coverage(const std::vector<uint16_t>& glyphs) {
  TBytes b;
  b.U16(1).U16(uint16_t(glyphs.size()));
  for (uint16_t g : glyphs) b.U16(g);
  return b.Data;
}

// Value records carry only XAdvance unless valueFormat says otherwise.
std::string PairPos1(const std::vector<uint16_t>& firsts, const std::vector<std::vector<std::pair<uint16_t, int16_t>>>& sets,
                     uint16_t valueFormat = 0x0004) {
  // Just 0x0004 and 0x0005 match the records written below; a further format would need its own
  // size and fields.
  const size_t valueSize = valueFormat == 0x0005 ? 4 : 2;
  // Coverage goes in first, so offsets[0] belongs to it and offsets[i] to set i - 1. Set i holds
  // the pairs of firsts[i], so both lists need the same length.
  std::vector<std::string> parts{Coverage(firsts)};
  for (const auto& set : sets) {
    TBytes s;
    s.U16(uint16_t(set.size()));
    for (const auto& [second, amount] : set) {
      s.U16(second);
      if (valueSize == 4) s.U16(uint16_t(-999));  // XPlacement, never the kerning amount
      s.U16(uint16_t(amount));
    }
    parts.push_back(s.Data);
  }
  const auto offsets = Offsets(10 + 2 * sets.size(), parts);
  TBytes b;
  // The zero after valueFormat is the second glyph's format, which is why no value for that glyph
  // follows in the pair records.
  b.U16(1).U16(offsets[0]).U16(valueFormat).U16(0).U16(uint16_t(sets.size()));
  for (size_t i = 1; i < offsets.size(); ++i) b.U16(offsets[i]);
  for (const auto& p : parts) b.Raw(p);
  return b.Data;
}

// Class 1 of the first glyphs by ranges, class 2 of the second glyphs from a start glyph.
std::string PairPos2(const std::vector<uint16_t>& firsts, uint16_t firstOfClass1, uint16_t lastOfClass1,
                     uint16_t class2Start, const std::vector<uint16_t>& class2Values,
                     const std::vector<std::vector<int16_t>>& amounts) {
  TBytes classDef1;
  // One range puts the first glyphs into class 1; glyphs outside it fall into class 0.
  classDef1.U16(2).U16(1).U16(firstOfClass1).U16(lastOfClass1).U16(1);
  TBytes classDef2;
  // Consecutive glyphs take the listed classes: a start of 40 with {1, 2} puts 40 in class 1 and
  // 41 in class 2.
  classDef2.U16(1).U16(class2Start).U16(uint16_t(class2Values.size()));
  for (uint16_t c : class2Values) classDef2.U16(c);
  // Rows are first classes and columns second classes. The column count is taken from the first
  // row, so the rows must be equally long.
  TBytes records;
  for (const auto& row : amounts)
    for (int16_t a : row) records.U16(uint16_t(a));
  // Eight header words plus the matrix: two rows of three amounts take 12 bytes, so the coverage
  // starts at 28.
  const size_t header = 16 + records.Data.size();
  const std::vector<std::string> parts{Coverage(firsts), classDef1.Data, classDef2.Data};
  const auto offsets = Offsets(header, parts);
  TBytes b;
  b.U16(2).U16(offsets[0]).U16(0x0004).U16(0).U16(offsets[1]).U16(offsets[2]);
  b.U16(uint16_t(amounts.size())).U16(uint16_t(amounts.empty() ? 0 : amounts[0].size()));
  b.Raw(records.Data);
  for (const auto& p : parts) b.Raw(p);
  return b.Data;
}

std::string Extension(const std::string& subtable) {
  TBytes b;
  // The wrapped type is 2, and the 32-bit offset 8 is the size of this header, so the subtable
  // starts right behind it.
  b.U16(1).U16(2).U32(8).Raw(subtable);
  return b.Data;
}

std::string Lookup(uint16_t type, const std::vector<std::string>& subtables) {
  const auto offsets = Offsets(6 + 2 * subtables.size(), subtables);
  TBytes b;
  b.U16(type).U16(0).U16(uint16_t(subtables.size()));
  for (uint16_t o : offsets) b.U16(o);
  for (const auto& s : subtables) b.Raw(s);
  return b.Data;
}

// Tag must have exactly four characters, since it is written unpadded into a six-byte record.
// Lookups holds indexes into the lookup list given to Gpos.
struct TFeature {
  const char* Tag;
  std::vector<uint16_t> Lookups;
};

std::string Gpos(const std::vector<TFeature>& features, const std::vector<std::string>& lookups) {
  std::vector<std::string> featureTables;
  for (const auto& f : features) {
    TBytes t;
    t.U16(0).U16(uint16_t(f.Lookups.size()));
    for (uint16_t l : f.Lookups) t.U16(l);
    featureTables.push_back(t.Data);
  }
  const auto featureOffsets = Offsets(2 + 6 * features.size(), featureTables);
  TBytes featureList;
  featureList.U16(uint16_t(features.size()));
  for (size_t i = 0; i < features.size(); ++i) featureList.Raw(features[i].Tag).U16(featureOffsets[i]);
  for (const auto& t : featureTables) featureList.Raw(t);
  const auto lookupOffsets = Offsets(2 + 2 * lookups.size(), lookups);
  TBytes lookupList;
  lookupList.U16(uint16_t(lookups.size()));
  for (uint16_t o : lookupOffsets) lookupList.U16(o);
  for (const auto& l : lookups) lookupList.Raw(l);
  TBytes b;
  // The header takes ten bytes, the script list two, so features start at 12 and lookups right
  // after them.
  b.U16(1).U16(0).U16(10).U16(12).U16(uint16_t(12 + featureList.Data.size()));
  b.U16(0);  // an empty script list
  b.Raw(featureList.Data).Raw(lookupList.Data);
  return b.Data;
}

std::vector<TGlyphKerning> Kern(const std::string& table, const std::vector<uint16_t>& glyphs) {
  return ReadKernTablePairs(TFontTableReader(table), glyphs);
}
std::vector<TGlyphKerning> GposPairs(const std::string& table, const std::vector<uint16_t>& glyphs) {
  return ReadGposKerningPairs(TFontTableReader(table), glyphs);
}

}  // namespace

TEST(OpenTypeKerningTest, KernTableKeepsPairsOfTheAskedGlyphsSortedWithoutZeros) {
  // {3, 9} drops out because 9 is not asked for, and {8, 3} because its amount is zero although
  // both glyphs are asked for.
  const std::string kern =
      KernTable({KernSubtable(Horizontal, {{5, 7, -50}, {3, 9, 10}, {3, 4, -20}, {8, 3, 0}})});
  const std::vector<TGlyphKerning> expected{{3, 4, -20}, {5, 7, -50}};
  EXPECT_EQ(Kern(kern, {3, 4, 5, 7, 8}), expected);
}

TEST(OpenTypeKerningTest, KernSubtablesAddUpOverrideReplacesAndOtherKindsAreSkipped) {
  const std::string kern = KernTable({
      KernSubtable(Horizontal, {{1, 2, -10}, {1, 3, -5}}),
      KernSubtable(Horizontal, {{1, 2, -7}}),
      KernSubtable(Horizontal | Override, {{1, 3, 40}}),
      KernSubtable(Horizontal | CrossStream, {{1, 2, 100}}),
      KernSubtable(Horizontal | Minimum, {{1, 2, 100}}),
      KernSubtable(0, {{1, 2, 100}}),  // vertical
  });
  // -10 and -7 add up to -17, while 40 replaces the earlier -5. Any skipped subtable that was read
  // would shift the first amount by 100.
  const std::vector<TGlyphKerning> expected{{1, 2, -17}, {1, 3, 40}};
  EXPECT_EQ(Kern(kern, {1, 2, 3}), expected);
}

TEST(OpenTypeKerningTest, KernPairCountIsCutToWhatTheTableHolds) {
  // Fonts with many pairs overflow the 16-bit subtable length; the count is believed only as
  // far as the data goes.
  const std::string kern = KernTable({KernSubtable(Horizontal, {{1, 2, -3}, {2, 1, -4}}, 60000)});
  const std::vector<TGlyphKerning> expected{{1, 2, -3}, {2, 1, -4}};
  EXPECT_EQ(Kern(kern, {1, 2}), expected);
  EXPECT_TRUE(Kern(KernTable({}), {1, 2}).empty());
  // The explicit length is needed because the bytes contain zeros, which would end a plain C
  // string early.
  EXPECT_TRUE(Kern(std::string("\x00\x01\x00\x00", 4), {1, 2}).empty()) << "Apple's form is not read";
}

TEST(OpenTypeKerningTest, GposReadsPairLookupsOfTheKernFeatureOnly) {
  const std::string pairs1 = PairPos1({10, 20}, {{{11, -30}, {12, -40}}, {{10, 15}}});
  const std::string pairs2 = PairPos2({30, 31}, 30, 31, 40, {1, 2}, {{0, 0, 0}, {0, -60, 25}});
  // Lookup 2 hangs on "mark" alone, so its 500 must not be added to the -30 of the same pair.
  const std::string gpos = Gpos({{"kern", {0, 1}}, {"mark", {2}}},
                                {Lookup(2, {pairs1}), Lookup(2, {pairs2}), Lookup(2, {PairPos1({10}, {{{11, 500}}})})});
  const std::vector<TGlyphKerning> expected{{10, 11, -30}, {10, 12, -40}, {20, 10, 15}, {30, 40, -60},
                                            {30, 41, 25},  {31, 40, -60}, {31, 41, 25}};
  EXPECT_EQ(GposPairs(gpos, {10, 11, 12, 20, 30, 31, 40, 41}), expected);
  const std::vector<TGlyphKerning> fewer{{10, 11, -30}, {31, 40, -60}};
  EXPECT_EQ(GposPairs(gpos, {10, 11, 31, 40}), fewer);
}

TEST(OpenTypeKerningTest, GposFirstSubtableDecidesWithinALookupAndLookupsAddUp) {
  const std::string first = PairPos1({1}, {{{2, -10}}});
  const std::string second = PairPos1({1}, {{{2, -99}, {3, -5}}});
  const std::string gpos = Gpos({{"kern", {0, 1}}}, {Lookup(2, {first, second}), Lookup(9, {Extension(PairPos1({1}, {{{2, -1}}}))})});
  // The first subtable settles {1, 2}, so -99 is ignored, and the extension lookup adds -1 to make
  // -11. It covers glyph 1 but has no pair with 3, so the second subtable still supplies -5.
  const std::vector<TGlyphKerning> expected{{1, 2, -11}, {1, 3, -5}};
  EXPECT_EQ(GposPairs(gpos, {1, 2, 3}), expected);
}

TEST(OpenTypeKerningTest, AmountIsTheFirstGlyphsAdvanceChange) {
  const std::string gpos = Gpos({{"kern", {0}}}, {Lookup(2, {PairPos1({1}, {{{2, -70}}}, 0x0005)})});
  const std::vector<TGlyphKerning> expected{{1, 2, -70}};
  EXPECT_EQ(GposPairs(gpos, {1, 2}), expected);
}

TEST(OpenTypeKerningTest, KernTableIsPreferredAndGposServesFontsWithoutOne) {
  // The amounts differ so that the result tells the source: -10 comes from kern, -20 from GPOS,
  // and -30 would mean both were added.
  const std::string kern = KernTable({KernSubtable(Horizontal, {{1, 2, -10}})});
  const std::string gpos = Gpos({{"kern", {0}}}, {Lookup(2, {PairPos1({1}, {{{2, -20}}})})});
  const std::vector<uint16_t> glyphs{1, 2};
  EXPECT_EQ(ReadKerningPairs(TFontTableReader(kern), TFontTableReader(gpos), glyphs),
            (std::vector<TGlyphKerning>{{1, 2, -10}}));
  EXPECT_EQ(ReadKerningPairs(TFontTableReader(), TFontTableReader(gpos), glyphs),
            (std::vector<TGlyphKerning>{{1, 2, -20}}));
}

TEST(OpenTypeKerningTest, DamagedTablesAreReadWithoutLeavingThem) {
  const std::string gpos = Gpos({{"kern", {0, 1}}},
                                {Lookup(2, {PairPos1({10, 20}, {{{11, -30}}, {{10, 15}}})}),
                                 Lookup(9, {Extension(PairPos2({30}, 30, 30, 40, {1}, {{0, 0}, {0, -60}}))})});
  const std::string kern = KernTable({KernSubtable(Horizontal, {{1, 2, -10}, {2, 3, -4}})});
  const std::vector<uint16_t> glyphs{1, 2, 3, 10, 11, 20, 30, 40};
  for (const std::string* table : {&gpos, &kern}) {
    for (size_t cut = 0; cut < table->size(); ++cut) {
      // A separate string ends at the cut, so a read beyond it cannot land on the intact rest of
      // the table. Both readers get both kinds of table, and it matters here that the calls
      // return, not what they return.
      const std::string head = table->substr(0, cut);
      ReadGposKerningPairs(TFontTableReader(head), glyphs);
      ReadKernTablePairs(TFontTableReader(head), glyphs);
    }
    for (size_t at = 0; at < table->size(); ++at) {
      // These values turn counts and offsets huge, zero or high-bit-set, one byte at a time. Even
      // then GPOS pairs with a zero amount must be left out.
      for (char value : {'\xFF', '\x00', '\x80'}) {
        std::string damaged = *table;
        damaged[at] = value;
        for (const auto& pair : ReadGposKerningPairs(TFontTableReader(damaged), glyphs))
          EXPECT_TRUE(pair.Amount != 0) << "at " << at;
        ReadKernTablePairs(TFontTableReader(damaged), glyphs);
      }
    }
  }
}

}  // namespace tessarin
