// Bookmarks.h — naming, creating and finding bookmarks, and moving from one to the next.
// Bookmarks are class-1 fields whose instruction is their name; names compare without regard
// to case and are looked up through the field index's name lists.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;
class TField;

// Equal without regard to case, in the program's Western code page.
bool SameBookmarkName(std::string_view a, std::string_view b);
// The document has a bookmark of that name, or the extra list holds it.
bool IsBookmarkNameUsed(TDoc& doc, std::string_view name, const std::vector<std::string>* extra);
// A free name made from the text of the range (or of the sentence at the caret when it is
// empty): at most 40 characters, separators and quotes as "_", never starting with a digit.
std::string SuggestBookmarkName(TDoc& doc, const TDocRange& range);
// A bookmark over each selected range (or at the caret). The first takes the name as given,
// each further one the name with "_2", "_3", ... whichever is free. Answers the last one.
TField* InsertBookmark(TDoc& doc, const std::string& name);
// Shows the bookmark's range, selecting it when asked; a link that led there enters the link
// history. Nothing happens for an unknown name.
void GoToBookmark(TDoc& doc, std::string_view name, bool select, TField* link);
// Both wrap around at the ends of the document.
void GoToPreviousBookmark(TDoc& doc);
void GoToNextBookmark(TDoc& doc);

// Installs the bookmark bodies: otInsertBookmark and otRemoveBookmark take the name as a
// std::string in slot 0.
void RegisterBookmarkBodies();

}  // namespace tessarin
