/*
 * Picks the picture that becomes a book's cover and decides whether it fills a page of its own. A
 * scan of the main text gathers the candidates, then the bookmark, or without one the first
 * candidate, decides which entry is marked as chosen. The final lookup takes that marked entry and
 * tests whether its paragraph holds nothing else.
 */
#include "export/epub/EbookCover.h"

#include "document/editing/Bookmarks.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TField.h"
#include "document/model/TPar.h"
#include "document/model/TagObjects.h"
#include "export/html/ContentWalk.h"
#include "foundation/GuiMetrics.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

// One object and the paragraph mark, and nothing else.
bool HoldsOnlyAnObject(const TDoc& doc, int32_t par) {
  if (par < 0 || par >= doc.ParCount() || doc.Par(par).Format()[ParValue::Table] != 0) return false;
  const TPar& p = doc.Par(par);
  if (p.Plain().Count() != 2) return false;
  const uint8_t first = p.Plain().Data()[0];
  return first == PlainCode::Picture || first == PlainCode::Object;
}

}  // namespace

// Counts plain positions along the content until pos is reached. With pos 5, a run of 5 characters
// leaves the count at 5 and the next character tag is the one asked for; a run of 6 passes it, so
// the position is text and the result is null.
TDocObject* ObjectAtPlainPos(const TPar& par, int32_t pos) {
  TDocObject* object = nullptr;
  int32_t plain = 0;
  WalkParContent(
      par,
      [&](std::string_view run) {
        plain += int32_t(run.size());
        return plain <= pos;
      },
      [&](uint8_t kind, int32_t value) {
        // Tags that are no characters take no plain position and must not be counted.
        if (!IsCharKind(kind)) return true;
        if (plain == pos) {
          if (kind == TagKinds::Picture || kind == TagKinds::Object) object = TagObject<TDocObject>(value);
          return false;
        }
        ++plain;
        return true;
      });
  return object;
}

const TField* FindEbookCoverBookmark(TDoc& doc) {
  // The index is refreshed first, so that the list reflects the document as it is now.
  doc.FieldIndex().Refresh();
  for (const TField* field : doc.FieldIndex().FieldList())
    if (field->Class == FieldClass::Bookmark) {
      std::string name;
      for (const char16_t c : field->Instruction) name += c < 128 ? char(c) : '?';
      if (SameBookmarkName(name, EbookCoverBookmark)) return field;
    }
  return nullptr;
}

bool IsCoverCandidate(const TDocObject* object) {
  if (!object || object->IsHorizontalLine()) return false;
  const TDocObjFormatParams& params = object->FormatParams();
  if (params.ZoomToFitPage != 0) return true;
  // At 15 twips a pixel, 200 pixels are 3000 twips: a picture 6000 twips wide shown at 50 percent
  // just passes.
  return TwipsToPixels96(PercentOf(params.Width, params.HorzScale)) >= 200 &&
         TwipsToPixels96(PercentOf(params.Height, params.VertScale)) >= 200;
}

std::vector<TAvailableCover> GetCoverCandidates(TDoc& doc) {
  std::vector<TAvailableCover> covers;
  const int32_t last = std::min(doc.ParCount() - 1, doc.StoryLastPar(Story::Main));
  for (int32_t par = 0; par <= last && covers.size() < 10; ++par) {
    const TPar& p = doc.Par(par);
    if (p.Format()[ParValue::Table] != 0) continue;
    const uint8_t* plain = p.Plain().Data();
    // The limit is tested here too, because one paragraph can hold many pictures.
    for (int32_t pos = 0; pos < p.Plain().Count() && covers.size() < 10; ++pos) {
      if (plain[pos] != PlainCode::Picture && plain[pos] != PlainCode::Object) continue;
      if (TDocObject* object = ObjectAtPlainPos(p, pos); IsCoverCandidate(object)) covers.push_back({false, object, par, pos, {}});
    }
  }
  if (const TField* bookmark = FindEbookCoverBookmark(doc)) {
    TDocRange range;
    // An empty range leaves every entry unchosen, and as the bookmark exists, the first candidate
    // does not step in either.
    if (doc.FieldIndex().GetFieldRange(*bookmark, range) && CompareDocPos(range.Start, range.Finish) != 0) {
      if (TDocObject* object = ObjectAtPlainPos(doc.Par(range.Start.Par), range.Start.Offset)) {
        bool found = false;
        for (TAvailableCover& cover : covers)
          if (cover.Object == object) cover.Chosen = found = true;
        // A picture the user chose stays the cover even when it is no candidate by its size.
        if (!found) covers.push_back({true, object, range.Start.Par, range.Start.Offset, {}});
      }
    }
  } else if (!covers.empty()) {
    covers.front().Chosen = true;
  }
  return covers;
}

TEbookCover FindEbookCover(TDoc& doc, bool navigationOnlyFirst) {
  TEbookCover cover;
  const std::vector<TAvailableCover> candidates = GetCoverCandidates(doc);
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
    if (it->Chosen) {
      cover.Object = it->Object;
      cover.Par = it->Par;
      break;
    }
  if (!cover.Object) return cover;
  // A page of its own only for a picture alone at the start, or alone where the user chose it.
  if (FindEbookCoverBookmark(doc)) {
    // A bookmarked picture can be appended from outside the main text, so its paragraph is checked
    // against the end of that text.
    cover.FullPage = cover.Par <= std::min(doc.ParCount() - 1, doc.StoryLastPar(Story::Main)) && HoldsOnlyAnObject(doc, cover.Par);
  } else {
    // In a document of one paragraph, index 1 does not exist; the range check in HoldsOnlyAnObject
    // covers that.
    const int32_t first = navigationOnlyFirst ? 1 : 0;
    cover.FullPage = cover.Par == first && HoldsOnlyAnObject(doc, first);
  }
  return cover;
}

}  // namespace tessarin
