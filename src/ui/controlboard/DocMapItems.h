// DocMapItems.h — the document map's outline of one document: its heading items with their
// collapsed and selected marks, the focused item and the scroll position, and the rules that
// do not need the control: which rows show, which items a command acts on, the range each
// covers, whether the selection can move a level, and the outline as clipboard text.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/DocHeadings.h"

namespace tessarin {

class TCompoundFragment;
class TDoc;

constexpr const char16_t* NoHeadingText = u"<No heading in document>";

struct TDocMapItem {
  std::u16string Text;
  int32_t Paragraph = 0;
  const TPar* Object = nullptr;
  std::string Plain;
  int32_t Level = 0;
  bool Collapsed = false;
  bool Selected = false;
  int32_t NewLevel = 0;
};

class TDocMapItems {
public:
  std::vector<TDocMapItem> Items;
  int32_t Focused = -1;
  int32_t HorzScroll = 0;
  int32_t TopRow = 0;

  int32_t Count() const { return int32_t(Items.size()); }
  // The last shown heading at or before the paragraph; the first item when the paragraph lies
  // before every heading and that item shows; -1 for an empty list.
  int32_t IndexOfParagraph(int32_t paragraph, int32_t shownLevels) const;
  int32_t IndexOfStart(const TPar* object) const;
  int32_t SelectedCount() const;
  void ClearSelection();
};

// The document's headings as a list; the old list stays when nothing an item shows changed,
// otherwise its marks carry over to items of the same paragraph and text.
std::unique_ptr<TDocMapItems> BuildDocMapItems(TDoc& doc, std::unique_ptr<TDocMapItems> old, bool* changed = nullptr);

// The items shown as rows: levels up to L, nothing under a collapsed heading.
std::vector<int32_t> VisibleRows(const TDocMapItems& items, int32_t shownLevels);
// The item shown for the focus: the outermost collapsed ancestor of the item, or the item.
int32_t VisibleFocus(const TDocMapItems& items, int32_t focus);
// The items a command acts on: every selected item and, after a selected collapsed one, its
// hidden subtree.
std::vector<int32_t> SelectedItems(const TDocMapItems& items);
// Computes each acted-on item's new level; false when one would leave 0..L.
bool CanShiftLevels(TDocMapItems& items, int32_t delta, int32_t shownLevels);
// One range per acted-on heading paragraph, and with the body one range per body paragraph.
void SelectedFragment(TDoc& doc, const TDocMapItems& items, bool withBody, int32_t shownLevels,
                      TCompoundFragment& fragment);
// The visible rows as lines of tab-indented headings, or the no-heading text.
std::u16string MapClipboardText(const TDocMapItems& items, int32_t shownLevels);

}  // namespace tessarin
