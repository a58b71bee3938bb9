/*
 * Fills the document's three revealed-formatting sets with the ranges where each value holds, and
 * lists the tables and fields met. CollectSimilarFormatting cuts the ranges into pieces of single
 * paragraphs and hands them one after another to TSimilarAnalyser, whose Add either lengthens the
 * newest range of a value or starts another. The results stay in the document and in the caller's
 * analysis; the shared list here keeps just the key of each document's last run, by which a
 * repeated call is recognised.
 */
#include "document/editing/SimilarFormatting.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "document/editing/TFieldIndex.h"
#include "document/editing/TableQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "document/model/TagObjects.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"

namespace tessarin {

namespace {

// Holds what a run depended on, not its results. The undo index, last operation and paragraph
// count stand for the document's content, so a change that moves none of them has to be followed
// by ForgetSimilarFormatting.
struct TSimilarCacheKey {
  int32_t Serial = -1;
  int32_t LastOperation = 0;
  int32_t UndoIndex = 0;
  int32_t ParCount = 0;
  bool DirectOnly = false;
  std::vector<TDocRange> Ranges;
  bool operator==(const TSimilarCacheKey& other) const {
    return Serial == other.Serial && LastOperation == other.LastOperation && UndoIndex == other.UndoIndex &&
           ParCount == other.ParCount && DirectOnly == other.DirectOnly &&
           std::equal(Ranges.begin(), Ranges.end(), other.Ranges.begin(), other.Ranges.end(),
                      [](const TDocRange& a, const TDocRange& b) {
                        return SamePos(a.Start, b.Start) && SamePos(a.Finish, b.Finish);
                      });
  }
};

std::vector<TSimilarCacheKey>& SimilarCacheKeys() {
  static std::vector<TSimilarCacheKey> keys;
  return keys;
}

// Builds the three sets. Entries are found through a key of attribute, value, the paired value
// (first-line indent with the left indent, spacing kind with the line spacing) and, for the
// direct-only report, the paragraph style.
class TSimilarAnalyser {
public:
  // The sets and FEntries must start out empty together, since FEntries holds indexes into the
  // sets.
  TSimilarAnalyser(TDoc& doc, bool directOnly) : FDoc(doc), FDirectOnly(directOnly) {
    for (int32_t set = 0; set < 3; ++set) FDoc.Revealed(set).Clear();
  }

  void Piece(int32_t par, int32_t from, int32_t to) {
    const TPar& p = FDoc.Par(par);
    const int32_t style = p.Format()[ParValue::Style];
    // Outside the direct-only report one constant stands for the style, so equal values share an
    // entry whatever the paragraph's style.
    const int32_t styleKey = FDirectOnly ? style : -2;
    TCharFormat styleChar = UndefCharFormat();
    TParFormat stylePar = UndefParFormat();
    if (FDirectOnly && style >= 0 && style < FDoc.Styles().Count())
      FDoc.Styles().Style(style).GetEffectiveFormat(&styleChar, &stylePar, 0);
    // Like the character values, the paragraph values stand for the text before the mark.
    const int32_t length = p.Length();
    const bool markAtEnd = length > 0 && p.Plain().Data()[length - 1] == PlainCode::ParEnd;
    // With the mark at the end of a paragraph of length 12, a piece 0 to 12 is recorded as 0 to
    // 11. An empty paragraph of length 1 gives the empty range 0 to 0, so its values still get an
    // entry.
    const int32_t textTo = markAtEnd && to >= length ? std::max(from, length - 1) : to;
    const TDocRange range{{par, from}, {par, textTo}};
    TParFormat format = p.Format();
    if (FDirectOnly) {
      for (int32_t k = 0; k < ParValue::Count; ++k)
        if (k != ParValue::Style && format[k] == stylePar[k]) format[k] = UndefValue;
      // The pairs count as one value: a left indent is direct when either half differs.
      if (p.Format()[0] != stylePar[0] || p.Format()[1] != stylePar[1]) {
        format[0] = p.Format()[0];
        format[1] = p.Format()[1];
      }
      if (p.Format()[2] != stylePar[2] || p.Format()[3] != stylePar[3]) {
        format[2] = p.Format()[2];
        format[3] = p.Format()[3];
      }
    }
    // Value 0 goes into the key as the partner of value 1, and value 3 as that of value 2, so
    // paragraphs that agree in one half and differ in the other get separate entries. The table
    // itself is given just the attribute and its value.
    if (format[1] != UndefValue) Add(RevealSet::Par, 1, format[1], p.Format()[0], styleKey, range);
    if (format[2] != UndefValue) Add(RevealSet::Par, 2, format[2], p.Format()[3], styleKey, range);
    for (int32_t k = 4; k <= 16; ++k)
      if (format[k] != UndefValue) Add(RevealSet::Par, k, format[k], 0, styleKey, range);
    WalkCharacters(par, from, to, styleKey, styleChar);
  }

private:
  // Reads from the start of the content even when the piece begins later, because the format in
  // force at from results from the tags before it.
  void WalkCharacters(int32_t par, int32_t from, int32_t to, int32_t styleKey, const TCharFormat& styleChar) {
    const TMemory& content = FDoc.Par(par).Content();
    const uint8_t* d = content.Data();
    const int32_t n = content.Count();
    TCharFormat running = DefCharFormat();
    int32_t offset = 0;
    int32_t runStart = -1;
    TCharFormat runFormat{};
    const auto flush = [&](int32_t end) {
      if (runStart < 0 || end <= runStart) return;
      for (int32_t k = 0; k < CharValue::Count; ++k) {
        if (k == CharValue::CharStyle) continue;
        int32_t value = runFormat[k];
        if (FDirectOnly && value == styleChar[k]) value = UndefValue;
        if (k == CharValue::Font && value != UndefValue) value = FirstFontOfFace(value);
        if (value != UndefValue) Add(RevealSet::Char, k, value, 0, styleKey, {{par, runStart}, {par, end}});
      }
      runStart = -1;
    };
    const auto character = [&](uint8_t code, const uint8_t* tag) {
      if (offset >= from && offset < to) {
        // Paragraph, cell and row ends carry the format of marks, not of text.
        if (code == PlainCode::ParEnd || code == PlainCode::CellEnd || code == PlainCode::RowEnd) {
          // A mark closes the run before it but still takes up one offset, which keeps offset in
          // step with the plain text.
          flush(offset);
          ++offset;
          return;
        }
        // Formats are compared when a character arrives, not at each tag, so tags that cancel out
        // before the next character do not split a run.
        if (runStart < 0 || !(runFormat == running)) {
          flush(offset);
          runStart = offset;
          runFormat = running;
        }
        int32_t special = -1;
        if (code == PlainCode::SectionBreak || (code >= PlainCode::ColumnBreak && code <= PlainCode::Tab) ||
            (code >= PlainCode::NoBreakSpace && code <= PlainCode::OptionalHyphen) ||
            (code >= PlainCode::EnSpace && code <= PlainCode::QuarterEmSpace))
          special = code;
        else if (code == PlainCode::Picture || code == PlainCode::Object) {
          auto* object = tag ? TagObject<IObjectCharacter>(TagValue(tag)) : nullptr;
          special = object && object->IsHorizontalLine() ? HorizontalLineCode : PlainCode::Picture;
        }
        // Special characters are not kept apart by style. Two tabs at offsets 5 and 6 become one
        // range 5 to 7, because Add joins ranges that touch.
        if (special >= 0) Add(RevealSet::Special, special, special, 0, -2, {{par, offset}, {par, offset + 1}});
      }
      ++offset;
    };
    for (int32_t i = 0; i < n && offset < to;) {
      if (d[i] == 0 && i + TagSize <= n) {
        const uint8_t kind = TagKind(d + i);
        // A format tag changes the running format and takes no offset; a character tag counts as
        // one character.
        if (IsFormatKind(kind)) running[kind] = TagValue(d + i);
        else if (IsCharKind(kind)) character(PlainCodeOfTag(kind, TagValue(d + i)), d + i);
        i += TagSize;
        continue;
      }
      const int32_t end = TextRunEnd(d, i, n);
      for (; i < end && offset < to; ++i) character(d[i], nullptr);
      i = end;
    }
    flush(std::min(offset, to));
  }

  void Add(int32_t set, int32_t attribute, int32_t value, int32_t pair, int32_t style, const TDocRange& range) {
    const auto key = std::make_tuple(set, attribute, value, pair, style);
    TRevealedFormatting& table = FDoc.Revealed(set);
    const auto found = FEntries.find(key);
    if (found == FEntries.end()) {
      TCompoundFragment& fragment = table.Add(attribute, value);
      fragment.SetRange(range.Start.Par, range.Start.Offset, range.Finish.Par, range.Finish.Offset);
      FEntries.emplace(key, table.Count() - 1);
      return;
    }
    TCompoundFragment& fragment = table.Fragment(found->second);
    TDocRange& last = fragment.LastRange();
    if (Continues(last, range)) {
      if (range.Finish.Par > last.Finish.Par ||
          (range.Finish.Par == last.Finish.Par && range.Finish.Offset > last.Finish.Offset))
        last.Finish = range.Finish;
      return;
    }
    fragment.Insert(fragment.Count(), range);
  }

  // The new range carries on the last one: inside the same paragraph from at or before its end,
  // or from the start of the next paragraph (table row ends in between do not interrupt) when
  // the last reached its paragraph's end, both in one story.
  bool Continues(const TDocRange& last, const TDocRange& range) const {
    if (range.Start.Par == last.Finish.Par) return range.Start.Offset <= last.Finish.Offset;
    if (range.Start.Offset != 0 || range.Start.Par < last.Finish.Par) return false;
    // The recorded ranges stop before the mark, so an end at length - 1 already counts as the
    // paragraph's end: in a paragraph of length 12, a range ending at 11 can go on into the next
    // paragraph.
    if (last.Finish.Offset < FDoc.Par(last.Finish.Par).Length() - 1) return false;
    if (FDoc.StoryOfPar(range.Start.Par) != FDoc.StoryOfPar(last.Finish.Par)) return false;
    for (int32_t p = last.Finish.Par + 1; p < range.Start.Par; ++p)
      if (!IsRowEndPar(FDoc, p)) return false;
    return true;
  }

  TDoc& FDoc;
  bool FDirectOnly;
  std::map<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>, int32_t> FEntries;
};

TSimilarCacheKey SimilarKeyOf(TDoc& doc, const TCompoundFragment& ranges, bool directOnly) {
  TSimilarCacheKey key;
  key.Serial = doc.SerialNumber();
  key.LastOperation = doc.GetLastOperationSerial();
  key.UndoIndex = doc.UndoIndex();
  key.ParCount = doc.ParCount();
  key.DirectOnly = directOnly;
  for (int32_t i = 0; i < ranges.Count(); ++i) key.Ranges.push_back(ranges.GetRange(i));
  return key;
}

}  // namespace

int32_t FirstFontOfFace(int32_t font) {
  if (!FontManagerExists()) return font;
  const TFontManager& fonts = FontManager();
  if (font < 0 || font >= fonts.FontCount()) return font;
  const int32_t face = fonts.Font(font).FaceId;
  // With faces 7, 3, 7 in the table, font 2 becomes font 0.
  for (int32_t i = 0; i < font; ++i)
    if (fonts.Font(i).FaceId == face) return i;
  return font;
}

void ForgetSimilarFormatting() { SimilarCacheKeys().clear(); }

void ForgetSimilarFormatting(const TDoc& doc) {
  auto& keys = SimilarCacheKeys();
  const int32_t serial = doc.SerialNumber();
  keys.erase(std::remove_if(keys.begin(), keys.end(), [serial](const TSimilarCacheKey& k) { return k.Serial == serial; }),
             keys.end());
}

void CollectSimilarFormatting(TDoc& doc, const TCompoundFragment& ranges, bool directOnly,
                              TFormattingAnalysis& analysis) {
  TSimilarCacheKey key = SimilarKeyOf(doc, ranges, directOnly);
  auto& keys = SimilarCacheKeys();
  const auto own = std::find_if(keys.begin(), keys.end(), [&](const TSimilarCacheKey& k) { return k.Serial == key.Serial; });
  // On a match nothing is touched, analysis included: it must still hold the result of the earlier
  // call, so a caller with a new or emptied analysis has to forget the key first.
  if (own != keys.end() && *own == key) return;
  TSimilarAnalyser analyser(doc, directOnly);
  analysis.Tables->Clear();
  analysis.Fields.clear();
  bool tableFound = false;
  std::vector<int32_t> tablesSeen;
  for (int32_t i = 0; i < ranges.Count(); ++i) {
    const TDocRange& r = ranges.GetRange(i);
    const int32_t last = std::min(r.Finish.Par, doc.ParCount() - 1);
    for (int32_t par = std::max(r.Start.Par, 0); par <= last; ++par) {
      if (IsRowEndPar(doc, par)) continue;
      const int32_t from = par == r.Start.Par ? r.Start.Offset : 0;
      const int32_t to = par == r.Finish.Par ? r.Finish.Offset : doc.Par(par).Length();
      // A caret in an empty paragraph gives 0 to 0 and would otherwise be dropped; the second test
      // lets that paragraph's values be reported.
      if (to > from || (from == 0 && to == 0 && doc.Par(par).Length() <= 1)) analyser.Piece(par, from, std::max(to, from));
      if (IsTablePar(doc, par)) {
        TDocRange table;
        GetTableRange(doc, par, table);
        // A table is known by its first paragraph, so one reached through many cells or several
        // ranges is listed once.
        if (std::find(tablesSeen.begin(), tablesSeen.end(), table.Start.Par) == tablesSeen.end()) {
          tablesSeen.push_back(table.Start.Par);
          // The fragment still holds its single empty range here, so the first table replaces it
          // and later ones are added.
          if (!tableFound) analysis.Tables->SetRange(table.Start.Par, table.Start.Offset, table.Finish.Par, table.Finish.Offset);
          else analysis.Tables->Insert(analysis.Tables->Count(), table);
          tableFound = true;
        }
      }
    }
  }
  doc.FieldIndex().GetFieldsInFragment(ranges, AnyFieldClass, analysis.Fields);
  // The key is stored once the analysis is done. The iterator own still points into the list, so
  // nothing between the search and this line may add or remove keys.
  if (own != keys.end()) *own = std::move(key);
  else keys.push_back(std::move(key));
}

}  // namespace tessarin
