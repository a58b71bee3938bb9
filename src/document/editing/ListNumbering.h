// ListNumbering.h — the numbers and bullets of list paragraphs: the text of a number in each
// number kind, the level-text preview, and renumbering, which builds the label paragraph that
// layout places and paints in front of a list paragraph's first line.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/layout/LineBreakingServices.h"

namespace tessarin {

class TAutoList;
class TDoc;
class TPar;

// The text of number n in a list number kind, 8-bit (code page 1252). The language (a Windows
// language id) counts for the ordinal and word kinds only. Bullet kinds, 255 and unknown kinds
// give no text.
std::string FormatListNumber(int32_t language, int32_t number, int32_t kind);
// The same with the language of the character format at the end of the paragraph.
std::string FormatListNumber(const TPar& par, int32_t number, int32_t kind);

// The level's pattern with every placeholder replaced by the number its level starts with, as
// the Lists dialog previews it. With parts, each replacement is also added as its number text
// and the placeholder's level. The language is that of the ordinal and word kinds.
std::u16string FormatListLevelText(const TAutoList& list, int32_t level, int32_t language,
                                   std::vector<std::pair<std::string, int32_t>>* parts = nullptr);

// Numbers every list paragraph of the document, rebuilds the labels that changed and empties
// those of paragraphs that left their lists. Clears the lists-dirty state.
void RenumberLists(TDoc& doc);

// What renumbering stores in a label paragraph's three layout values: the distance the label
// moves left for a centred or right-aligned number (layout x units), the picture bullet's two
// scale percentages, and the number alignment the label was built with.
struct TLabelValues {
  int32_t Shift = 0;
  int32_t HorzScale = 100;
  int32_t VertScale = 100;
  int32_t Alignment = 0;
};
TLabelValues GetLabelValues(const TPar& label);
void SetLabelValues(TPar& label, const TLabelValues& values);

// The layout's view of the labels renumbering builds; install it in LineBreakingServices().
class TListLabels final : public IListLabels {
public:
  int32_t LabelAlignOffset(const TPar& label) override;
  void LabelPictureScale(const TPar& label, int32_t& horizontal, int32_t& vertical) override;
};
TListLabels& ListLabels();

}  // namespace tessarin
