// SectionSummary.h — the Sections page's description of one section as hyperlink-box text:
// its breaks, page settings, columns, page numbering, headers and footers, and notes, each
// block foldable, with the links the page acts on.
#pragma once
#include <cstdint>
#include <string>

namespace tessarin {

class TDoc;

namespace SectionLink {
enum : int32_t {
  BreakBefore = 6, BreakAfter = 7, Columns = 8, Paper = 9, Margins = 10, MirrorMargins = 11,
  SuppressEndnotes = 12, FootnoteSeparator = 13, EndnoteSeparator = 14, PageNumbering = 15,
  HeaderFooterFirst = 16, HeaderFooterLast = 39, DifferentFirstPage = 40, DifferentOddEven = 41,
  FootnoteOptions = 42, EndnoteOptions = 43, SectionBase = 44
};
}  // namespace SectionLink

// The header/footer slot and the action (0 create, 1 view, 2 create own, 3 delete) of links
// 16 to 39.
inline int32_t HeaderFooterLinkSlot(int32_t id) { return (id - SectionLink::HeaderFooterFirst) / 4; }
inline int32_t HeaderFooterLinkAction(int32_t id) { return (id - SectionLink::HeaderFooterFirst) % 4; }

// folds: bit b set = block b unfolded. The sections must be up to date.
std::string BuildSectionSummary(TDoc& doc, int32_t section, uint8_t folds);

// The number of a length in the measurement unit of the settings, as the summary shows it.
std::string SummaryLength(int32_t twips);

}  // namespace tessarin
