// EbookCover.h — the cover of an eBook: the pictures of a document that can be its cover, the one
// the user chose (kept in the document as the bookmark "_ebook_cover": over the picture, or empty
// at the start for no cover), and whether it stands alone at the start to fill a page of its own.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessarin {

class TDoc;
class TDocObject;
class TField;
class TPar;

// The bookmark that keeps the user's choice.
inline constexpr const char* EbookCoverBookmark = "_ebook_cover";

// The picture or object that stands at a plain position of a paragraph, or null.
TDocObject* ObjectAtPlainPos(const TPar& par, int32_t pos);

// The document's "_ebook_cover" bookmark, or null.
const TField* FindEbookCoverBookmark(TDoc& doc);

struct TAvailableCover {
  bool Chosen = false;             // the document's current cover
  TDocObject* Object = nullptr;    // in the document; null for a picture file not inserted yet
  int32_t Par = -1, Pos = -1;      // the picture's place
  std::filesystem::path FileName;  // a picture file the user picked to become the cover
};

// Scaled to fit the page, or at least 200 by 200 pixels at 96 dpi as shown.
bool IsCoverCandidate(const TDocObject* object);
// Up to ten candidates of the main text outside tables, in order; the chosen one is the picture
// under the bookmark (appended when it is not among them), else the first one, else none when
// the bookmark is empty.
std::vector<TAvailableCover> GetCoverCandidates(TDoc& doc);

struct TEbookCover {
  TDocObject* Object = nullptr;
  int32_t Par = -1;
  // The picture is alone in its paragraph at the start (after a heading that only names a
  // place), or alone under the bookmark: it becomes a page of its own, scaled to the page.
  bool FullPage = false;
};
// The cover of the book; navigationOnlyFirst: paragraph 0 is a heading the book does not show.
TEbookCover FindEbookCover(TDoc& doc, bool navigationOnlyFirst);

}  // namespace tessarin
