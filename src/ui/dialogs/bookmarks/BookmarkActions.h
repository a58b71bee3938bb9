// BookmarkActions.h — what the Bookmarks dialog and the bookmark panel do to a document's
// bookmarks, without a widget: the list in the user's sort order, the name rules of a rename,
// renaming with the hyperlinks that lead to the old name, grouped deletion, the type-ahead
// search of the panel and the link from the selection to a bookmark.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;
class TField;

// Bit of the internal option flags: bookmarks are listed by name, else by location.
constexpr uint32_t BookmarksByNameFlag = 0x20000;
constexpr const char* ReservedBookmarkName = "_PictureBullets";
// The optional confirmation asked after a rename when hyperlinks led to the old name.
constexpr int32_t UpdateRenamedLinksMessage = 45;

bool BookmarksSortedByName();
void SetBookmarksSortedByName(bool byName);

// The document's bookmark names (8-bit) with their fields, in the order of the sort option.
struct TListedBookmark {
  std::string Name;
  TField* Field = nullptr;
};
std::vector<TListedBookmark> ListBookmarks(TDoc& doc);

// True, after telling the user so, when the name is the reserved one in any letter case.
bool IsReservedBookmarkName(const std::string& name);
// Every word delimiter and quotation mark becomes "_".
std::string ReplaceBookmarkNameChars(std::string name);
// The refusal of a new name for a bookmark, empty when the name may be taken. `others` are the
// names of the other bookmarks; the reserved name is checked apart, as it shows its own message.
std::string RenameRefusal(const std::string& typed, const std::vector<std::string>& others);

// The HYPERLINK fields without a file part that lead to the bookmark name (any letter case).
std::vector<TField*> LinksToBookmark(TDoc& doc, std::string_view name);

// Gives the bookmark its new name (the characters replaced) as one undoable step; nothing for the
// same name. When hyperlinks led to the old name and `updateLinks` agrees, they lead to the new
// name after one more undoable step. Answers the name given.
std::string RenameBookmark(TDoc& doc, TField& bookmark, const std::string& typed,
                           const std::function<bool()>& updateLinks);

// Removes the bookmarks so that one undo brings all of them back.
void DeleteBookmarks(TDoc& doc, const std::vector<std::string>& names);

// The item to highlight once the selected items are deleted: the first unselected item after
// the focused one, else the nearest unselected one before it; -1 when none is left. Indexes are
// those of the list before the deletion.
int32_t ItemAfterDeletion(const std::vector<bool>& selected, int32_t focused);

// The panel's search by typing: characters add to a prefix; when no name begins with it, the
// search starts again from the last character alone.
class TBookmarkTypeAhead {
public:
  const std::string& Prefix() const { return FPrefix; }
  void Clear() { FPrefix.clear(); }
  // The item to select after typing c, or -1 when the selection stays: a found item is chosen
  // only when nothing is selected or the selected item does not begin with the prefix.
  int32_t Type(char c, const std::vector<std::string>& names, int32_t selected);
  // The name begins with the prefix, letter case ignored.
  bool Matches(std::string_view name) const;

private:
  int32_t Find(const std::vector<std::string>& names) const;
  std::string FPrefix;
};

// The bookmark's range as the panel highlights it: an empty one widened by one character on each
// side where its line and paragraph allow, so that it shows.
TDocRange VisibleBookmarkRange(TDoc& doc, const TDocRange& range);

// The selection becomes a link to the bookmark: its hyperlinks are deactivated first, and both
// steps are undone together.
void LinkSelectionToBookmark(TDoc& doc, const std::string& name);

}  // namespace tessarin
