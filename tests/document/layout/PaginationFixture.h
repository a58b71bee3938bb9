// PaginationFixture.h — documents paginated on the fake measurer with pages small enough to
// state every page break: a word of ten letters fills a line of a 1440-twip text column, and a
// line is 240 twips high, so a page of n lines holds exactly n lines of text.
#pragma once
#include <limits>
#include <string>

#include "document/layout/LayoutUpdate.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/Pagination.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/LineLayoutFixture.h"

namespace tessarin::test {

// A count of pages or paragraphs that reaches the document's end.
constexpr int32_t All = std::numeric_limits<int32_t>::max();

constexpr int32_t LineTwips = 240;

class TPaginationTest : public TLineLayoutTest {
protected:
  void SetUp() override {
    TLineLayoutTest::SetUp();
    LineBreakingServices().Boxes = &BoxTreeLineBoxes();
  }

  // A paragraph of n one-line words, ended.
  static std::string Lines(int32_t n, char letter = 'w') {
    std::string text;
    for (int32_t i = 0; i < n; ++i) {
      if (i) text += ' ';
      text += std::string(10, letter);
    }
    return text + "\n";
  }

  // Every section gets pages of that many lines and the narrow text column.
  static void SetPages(TDoc& doc, int32_t lines) {
    for (int32_t i = 0; i < doc.SectionCount(); ++i) {
      TPageParams& p = doc.Section(i).PageParams;
      p.LeftMargin = p.RightMargin = 1800;
      p.TopMargin = p.BottomMargin = 1440;
      p.PageWidth = 1800 + 1800 + 1440;
      p.TextWidth = 1440;
      p.PageHeight = 1440 * 2 + lines * LineTwips;
    }
  }

  // The main-text lines of every page as paragraph.line, pages separated by " | "; a page
  // without main text shows "-".
  static std::string Pages(TDoc& doc) {
    std::string text;
    for (int32_t i = 0; i < doc.PageCount(); ++i) {
      if (i) text += " | ";
      const auto lines = doc.Page(i).GetLines(StorySet::Main);
      if (lines.empty()) text += "-";
      for (size_t k = 0; k < lines.size(); ++k) {
        if (k) text += ' ';
        text += std::to_string(lines[k]->Par->Index()) + "." + std::to_string(lines[k]->IndexInPar);
      }
    }
    return text;
  }

  static void SetAll(TDoc& doc, int32_t value, int32_t setting) {
    for (int32_t p = 0; p < doc.ParCount(); ++p) doc.Par(p).Format()[value] = setting;
  }
};

}  // namespace tessarin::test
