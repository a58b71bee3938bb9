/*
 * Turns a thumb position into a page and the outline of headings around it. ComputePageHint picks
 * the page first, then one heading to start from, and from there fills the higher levels by
 * walking back through the paragraphs and the deeper ones from the later lines of the page. It
 * reads laid-out pages and lines, so without them the result keeps page -1 and no headings.
 */
#include "ui/docwindow/PageHint.h"

#include <algorithm>
#include <vector>

#include "document/layout/Pagination.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/TextOfRanges.h"
#include "document/layout/ViewMetrics.h"
#include "document/model/TDoc.h"
#include "foundation/TStyle.h"
#include "ui/docwindow/DocFormLayout.h"

namespace tessarin {

namespace {

std::u16string HeadingText(TDoc& doc, int32_t par) {
  // Leaves out the paragraph's last character, and gives length 0 rather than -1 for an empty one.
  const int32_t length = std::max(0, doc.Par(par).Length() - 1);
  std::u16string text = GetParTextW(doc, par, 0, length, 0);
  return CutHeadingText(text);
}

int32_t LineTop(const TLine& line) {
  const TBox& box = *line.Box;
  const TPoint origin = box.GetScreenOrigin({box.PixelInsetLeft, box.PixelInsetTop});
  return origin.Y + line.Par->Doc()->View().TwipsToPixelsY(line.Y);
}

}  // namespace

int32_t HeadingLevelOf(TDoc& doc, int32_t par) {
  const int32_t style = doc.Par(par).Format()[ParValue::Style];
  if (style < 0 || style >= doc.Styles().Count()) return 0;
  const TStyle& s = doc.Styles().Style(style);
  return s.IsHeading() ? s.BuiltInId : 0;
}

TPageHintInfo ComputePageHint(TDoc& doc, int32_t thumbPosition, int32_t textAreaHeight) {
  TPageHintInfo info;
  const TPageArrangement* arrangement = doc.PageArrangement();
  if (!arrangement || doc.PageCount() == 0) return info;
  // At least 1, since a step of 0 would keep the loop below from ending.
  const int32_t perRow = std::max(1, arrangement->PagesPerRow);
  std::vector<int32_t> centres;
  for (int32_t first = 0; first < doc.PageCount(); first += perRow) {
    const TRect rect = GetPageRect(*arrangement, first);
    centres.push_back((rect.Top + rect.Bottom) / 2);
  }
  const int32_t middle = thumbPosition + textAreaHeight / 2;
  // The centres are per row, so the row found is turned into its first page: with 5 pages, 2 to a
  // row, row 1 gives page 2.
  int32_t page = std::min(PageUnderMiddle(centres, middle) * perRow, doc.PageCount() - 1);
  while (page > 0 && doc.Page(page).GetLines(StorySet::Main).empty()) --page;
  info.Page = page;

  const std::vector<TLine*> lines = doc.Page(page).GetLines(StorySet::Main);
  const bool printLayout = doc.View().ViewMode() == ViewModes::PrintLayout;
  int32_t found = -1;
  size_t foundLine = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    const TLine& line = *lines[i];
    if (!line.Par || HeadingLevelOf(doc, line.Par->Index()) == 0) continue;
    // Print Layout takes the page's first heading; the other views go on and keep the last one
    // whose top lies above the middle.
    if (printLayout) {
      found = line.Par->Index();
      foundLine = i;
      break;
    }
    if (LineTop(line) < middle) {
      found = line.Par->Index();
      foundLine = i;
    }
  }
  if (found < 0) {
    const int32_t firstPar = lines.empty() ? 0 : lines.front()->Par->Index();
    // With no heading chosen on the page, the nearest one before it counts. foundLine then stays
    // at the end value, which makes the last loop start at the page's first line.
    for (int32_t p = firstPar - 1; p >= doc.StoryFirstPar(Story::Main); --p)
      if (HeadingLevelOf(doc, p) != 0) {
        found = p;
        break;
      }
  }
  if (found < 0) return info;

  const int32_t level = HeadingLevelOf(doc, found);
  info.Levels[level - 1] = HeadingText(doc, found);
  // Above: for each higher level the nearest earlier heading of that level or above.
  int32_t wanted = level - 1;
  // From a level 3 heading wanted is 2: an earlier level 4 is passed over, while a level 1 fills
  // Levels[0] and ends the walk, leaving level 2 empty because no such heading lies between.
  for (int32_t p = found - 1; p >= doc.StoryFirstPar(Story::Main) && wanted > 0; --p) {
    const int32_t l = HeadingLevelOf(doc, p);
    if (l == 0 || l > wanted) continue;
    info.Levels[l - 1] = HeadingText(doc, p);
    wanted = l - 1;
  }
  // Below: deeper headings later on the page, each level once.
  int32_t last = found;
  for (size_t i = foundLine == lines.size() ? 0 : foundLine + 1; i < lines.size(); ++i) {
    const int32_t p = lines[i]->Par->Index();
    // A paragraph has a line entry for each of its lines; only the first of them is looked at.
    if (p <= last) continue;
    last = p;
    const int32_t l = HeadingLevelOf(doc, p);
    if (l > level && l < 10 && info.Levels[l - 1].empty()) info.Levels[l - 1] = HeadingText(doc, p);
  }
  return info;
}

}  // namespace tessarin
