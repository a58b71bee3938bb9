// FormatDescription.h — the set values of a character and a paragraph format as readable English,
// for style descriptions, the revealed formatting and the find-format text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/FormatRecords.h"

namespace tessarin {

// What descriptions and styles ask of the automatic list that value 17 of a paragraph format
// refers to. The document model's lists answer; installed at start-up and borrowed.
class IAutoListInfo {
public:
  virtual ~IAutoListInfo() = default;
  // 0 simple bulleted list, 1 simple numbered list, 2 outline list.
  virtual int32_t ListType(int32_t listRef) const = 0;
  // The first-line and left indent of a level; a single-level list answers with its first level.
  virtual void LevelIndents(int32_t listRef, int32_t level, int32_t& firstIndent, int32_t& leftIndent) const = 0;
};
// nullptr uninstalls; without it, describing or resolving a list throws TNotAvailable.
void SetAutoListInfo(const IAutoListInfo* info);
const IAutoListInfo& AutoListInfo();

namespace DescribeFlag {
enum : int32_t {
  DefaultFontAndSize = 1,  // an unset font or size is described with the default character format
  NegativeStates = 2,      // "not strike", "not double strike" and "no tab stops" too
  ColorMarkers = 4,        // colour names get a swatch marker: #19, the value in decimal, #19, blank
  NonBreaking = 8,         // blanks of font names, " pt" and some measurements become #160
};
}  // namespace DescribeFlag

// Values left UndefValue are not described, so the text says exactly what a style or a search
// sets. Each described value adds one part; parts are joined by separator.
std::string DescribeFormat(const TCharFormat& charFormat, const TParFormat& parFormat, std::string_view separator,
                           int32_t flags);

}  // namespace tessarin
