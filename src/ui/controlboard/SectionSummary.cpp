/*
 * Turns the settings of one section into marked-up text for the hyperlink box. A builder made for
 * a single call appends block after block to one string, and a folded block adds no more than its
 * heading. The links carry numeric ids that the panel later decodes by arithmetic, so the sums
 * here and the SectionLink helpers must stay in step. Building is not always cheap: describing a
 * header or footer in the page layout view can paginate the whole document.
 */
#include "ui/controlboard/SectionSummary.h"

#include <cstdio>

#include "controls/HyperBoxLayout.h"
#include "document/model/FieldResults.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "document/model/TSection.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

// The index is the block number, which is also the fold bit and the id of the fold link, 0 to 5.
// Reordering the names would make a stored fold mask open other blocks.
const char* const BlockNames[] = {"Breaks", "Page Settings", "Column Settings", "Page Numbering", "Headers/Footers",
                                  "Footnotes/Endnotes"};
const char* const BreakNames[] = {"continuous section break", "next page section break", "even page section break",
                                  "odd page section break"};
// Indexed by header/footer slot, as PagesOf and TSection::HeaderFooter are: even header 0, odd
// header 1, even footer 2, odd footer 3, first header 4, first footer 5.
const char* const PageNames[] = {"Even Page header", "Odd Page header", "Even Page footer", "Odd Page footer",
                                 "First Page header", "First Page footer"};
const char* const PagesOf[] = {"The Even pages", "The Odd pages", "The Even pages", "The Odd pages", "The First page",
                               "The First page"};
const char* const Numberings[] = {"numbering continues from previous section", "numbering restarts with each new section",
                                  "numbering restarts on each new page"};
// The slots in the order the summary lists them: odd header and footer, then even, then first
// page.
constexpr int32_t KindOrder[] = {1, 3, 0, 2, 4, 5};

std::string Num(int32_t n) { return std::to_string(n); }
std::string SectionName(int32_t number) { return "Section " + Num(number); }
std::string Check(bool on) { return on ? "\x09" : "\x08"; }

// A link whose caption starts with a capital letter.
std::string CapitalLink(int32_t id, std::string caption) {
  // The cast matters because toupper is undefined for a negative char, which a byte above 127 can
  // be.
  if (!caption.empty()) caption[0] = char(std::toupper(static_cast<unsigned char>(caption[0])));
  return MakeHyperBoxLink(id, caption);
}

// A slot without an area and an area without a range both count as blank. A range reaching past
// the start of a later paragraph has content; otherwise the first paragraph decides, and a length
// of 1 still counts as blank.
bool IsBlank(const TDoc& doc, const TField* area) {
  if (!area) return true;
  TDocRange range;
  if (!const_cast<TDoc&>(doc).FieldIndex().GetFieldRange(*area, range)) return true;
  if (range.Start.Par != range.Finish.Par && range.Finish.Offset > 0) return false;
  return doc.Par(range.Start.Par).Length() <= 1;
}

// Lives for one summary. FK is the section's index, for lookups, and FN is FK + 1, the number
// shown to the user; mixing them up shifts names or links by one section.
class TSummaryBuilder {
public:
  TSummaryBuilder(TDoc& doc, int32_t k, uint8_t folds) : FDoc(doc), FK(k), FN(k + 1), FFolds(folds) {}

  std::string Build() {
    // A document with a single section has no section breaks to describe, so block 0 is left out
    // and the text starts with block 1.
    if (FDoc.SectionCount() > 1) Block(0);
    for (int32_t b = 1; b <= 5; ++b) Block(b);
    FText += "\r\r";
    return FText;
  }

private:
  const TSection& S() const { return FDoc.Section(FK); }
  // The shift binds tighter than the mask: with folds = 18 (binary 010010), blocks 1 and 4 are
  // unfolded and the others are folded.
  bool Unfolded(int32_t b) const { return (FFolds >> b & 1) != 0; }

  void Block(int32_t b) {
    // The first block gets a plain line start and later ones a separator. Testing the text instead
    // of b == 0 keeps this right when block 0 is skipped.
    FText += FText.empty() ? "\r" : "\r\r\x11\r";
    FText += MakeHyperBoxLink(b, Unfolded(b) ? "\x06" : "\x07");
    FText += "\x0C\x05\x02" + Num(b) + "\x03" + BlockNames[b] + (Unfolded(b) ? ":" : "") + "\x0C\x05";
    if (!Unfolded(b)) return;
    FText += "\r";
    switch (b) {
      case 0: Breaks(); break;
      case 1: PageSettings(); break;
      case 2: Columns(); break;
      case 3: PageNumbering(); break;
      case 4: HeadersFooters(); break;
      default: Notes(); break;
    }
  }

  // A break's kind is stored with the section that ends at it. The break before this section is
  // therefore read from section FK - 1, and the one after it from this section, which has none
  // when it is the last.
  void Breaks() {
    if (FK > 0) {
      const TSection& previous = FDoc.Section(FK - 1);
      FText += "\r" + CapitalLink(SectionLink::BreakBefore, BreakNames[previous.Format.SectionBreakKind & 3]) + " before.";
      // Section links are 44 plus the index, so the section before has FK - 1 + 44 = FK + 43 and
      // the one after has FK + 45. For FK = 2 these are 45 for Section 2 and 47 for Section 4.
      if (previous.FootnotesEndPage)
        FText += "\r\r\x0CNote:\x0C " + MakeHyperBoxLink(FK + 43, SectionName(FK)) +
                 " includes bottom-aligned footnotes on its last page. To avoid mixing footnotes from different sections "
                 "on the same page, Section " + Num(FN) +
                 " will start on a new page despite the fact that a continuous section break precedes it.";
    }
    if (FK < FDoc.SectionCount() - 1) {
      FText += "\r" + CapitalLink(SectionLink::BreakAfter, BreakNames[S().Format.SectionBreakKind & 3]) + " after.";
      if (S().FootnotesEndPage)
        FText += "\r\r\x0CNote:\x0C Section " + Num(FN) +
                 " includes bottom-aligned footnotes on its last page. To avoid mixing footnotes from different sections "
                 "on the same page, " + MakeHyperBoxLink(FK + 45, SectionName(FN + 1)) +
                 " will start on a new page despite the fact that a continuous section break precedes it.";
    }
  }

  void PageSettings() {
    const TPageParams& p = S().PageParams;
    const std::string unit = GetUnitSuffix();
    const int32_t paper = FindPaperSize(p.PageWidth, p.PageHeight);
    // A paper code of 35 is shown as custom with its measured width and height; the other codes
    // have a name to show.
    const std::string paperName = paper == 35 ? "custom, " + SummaryLength(p.PageWidth) + " x " +
                                                    SummaryLength(p.PageHeight) + unit
                                              : GetPaperSizeName(paper, false);
    FText += "\rPaper format: " + paperName + ", " + (p.Orientation == 1 ? "landscape" : "portrait") +
             " orientation. " + MakeHyperBoxLink(SectionLink::Paper, "Change...");
    FText += "\r\rMargins: left " + SummaryLength(p.LeftMargin) + unit + ", top " + SummaryLength(p.TopMargin) + unit +
             ", right " + SummaryLength(p.RightMargin) + unit + ", bottom " + SummaryLength(p.BottomMargin) + unit +
             ", header " + SummaryLength(p.HeaderDistance) + unit + ", footer " + SummaryLength(p.FooterDistance) +
             unit + ". " + MakeHyperBoxLink(SectionLink::Margins, "Change...");
    // After a continuous break the pages take their format from an earlier section, p0. With FK =
    // 4 and p0 = 2 the note names Section 3 as the source (link 46) and Section 4 (link 47) as the
    // neighbour whose break has to change.
    if (FK > 0 && FDoc.Section(FK - 1).Format.SectionBreakKind == 0) {
      const int32_t p0 = const_cast<TDoc&>(FDoc).PageSectionOfPar(S().FirstPar()).Index();
      const std::string l = MakeHyperBoxLink(p0 + 44, SectionName(p0 + 1));
      const std::string n = Num(FN);
      if (FK - p0 <= 1) {
        // The literal is split before "Continuous" because a hex escape takes in every hex digit
        // that follows, and C is one. Joined, "\x0CC" would be read as a single escape.
        FText += "\r\r\x0CNote:\x0C The above settings are those of Section " + n + ". Even so, the pages of Section " + n +
                 " currently display with the margins and page format of " + l + ". This is because Section " + n +
                 " is separated from " + l + " by a \x0C" "Continuous\x0C Section Break. If you want the Section " + n +
                 " pages to display with their own individual settings, you need to change the \x0Ctype\x0C of section "
                 "break separating Section " + n + " from " + l + ".\r" +
                 MakeHyperBoxLink(SectionLink::BreakBefore, "Click here to change break type.");
      } else {
        const std::string last = MakeHyperBoxLink(FK + 43, SectionName(FK));
        FText += "\r\r\x0CNote:\x0C The above settings are those of Section " + n + ". Even so, the pages of Section " + n +
                 " currently display with the margins and page format of " + l + ". This is because Section " + n +
                 " is separated from " + l + " by a series of \x0C" "Continuous\x0C Section Breaks. If you want the Section " +
                 n + " pages to display with their own individual settings, you need to change the \x0Ctype\x0C of "
                 "section break separating Section " + n + " from " + last + ".\r" +
                 MakeHyperBoxLink(SectionLink::BreakBefore, "Click here to change break type.");
      }
    }
    FText += "\r\r" + MakeHyperBoxLink(SectionLink::MirrorMargins, Check(p.MirrorMargins != 0)) +
             "Mirror margins in all the document sections";
  }

  void Columns() {
    const TColumnSettings& c = S().Format;
    if (c.ColumnCount <= 1) {
      FText += "\r1 column. " + MakeHyperBoxLink(SectionLink::Columns, "Change...");
      return;
    }
    FText += "\r" + Num(c.ColumnCount) + " columns; " +
             (c.EqualWidth ? "equal column width" : "columns can have different widths") +
             (c.LineBetween ? "; line between columns" : "") + ". " + MakeHyperBoxLink(SectionLink::Columns, "Change...");
  }

  void PageNumbering() {
    std::string q;
    // The format is shown by example: the numbers 1 to 5 written in it. A PageNumberStart of -1
    // stands for continuing from the previous section.
    for (int32_t i = 1; i <= 5; ++i) q += NumberToText(i, S().PageNumberFormat) + ", ";
    q += "...";
    const std::string r = S().PageNumberStart == -1
                              ? std::string("numbering continues from previous section")
                              : "numbering starts at " + NumberToText(S().PageNumberStart, S().PageNumberFormat);
    FText += "\rDefault number format: " + q + "; " + r + ". " + MakeHyperBoxLink(SectionLink::PageNumbering, "Change...");
  }

  // The section with an own area of the slot, walking back from the section before; -1.
  int32_t InheritedFrom(int32_t slot) const {
    for (int32_t s = FK - 1; s >= 0; --s)
      if (FDoc.Section(s).HeaderFooter[size_t(slot)]) return s;
    return -1;
  }

  // Link ids here are 16 + 4 * slot + action, with action 1 for view and 3 for delete. Deleting
  // the first page header (slot 4) gives 35, which the panel decodes as 19 / 4 = 4 and 19 % 4 = 3.
  void Own(int32_t b, const char* view) {
    FText += std::string(PageNames[b]) + ". " + MakeHyperBoxLink(17 + 4 * b, view) + " or " +
             MakeHyperBoxLink(19 + 4 * b, "Delete");
  }

  // An area of its own that no laid-out page shows says so (only Print Layout lays pages out).
  void UnusedNote(int32_t b) {
    ILayoutUpdate* layout = LayoutUpdate();
    const TField* area = S().HeaderFooter[size_t(b)];
    if (!layout || !area || FDoc.View().ViewMode() != 0) return;
    // Pages must be laid out before they can be asked which area they show. The areas are compared
    // by address, so an equal text in another section does not count as a use.
    layout->PaginateAll(FDoc);
    const bool footer = b == 2 || b == 3 || b == 5;
    for (int32_t page = 0; page < FDoc.PageCount(); ++page)
      if (layout->PageHeaderFooter(FDoc, page, footer) == area) return;
    FText += std::string("\r\x0F\x0CNote:\x0C currently, none of the document pages use this ") +
             (footer ? "footer" : "header") + ".\x0F";
  }

  // Two forms: a section that starts its own pages gets one line for each slot, while one after a
  // continuous break shows the headers and footers of the section before, so just the unused areas
  // it still owns are listed.
  void HeadersFooters() {
    const bool continuousBefore = FK > 0 && FDoc.Section(FK - 1).Format.SectionBreakKind == 0;
    if (!continuousBefore) {
      for (int32_t b : KindOrder) {
        FText += "\r";
        const TField* area = S().HeaderFooter[size_t(b)];
        if (area) {
          // In the first section a blank area reads as not created, since there is no earlier
          // section it could be hiding. Its Create link then opens the existing area, because the
          // panel makes a new one just when the slot is empty.
          if (IsBlank(FDoc, area)) {
            if (FK > 0)
              FText += "Blank " + std::string(PageNames[b]) + ". " + MakeHyperBoxLink(17 + 4 * b, "View\xA0/\xA0" "Edit") +
                       " or " + MakeHyperBoxLink(19 + 4 * b, "Delete");
            else
              FText += "No own " + std::string(PageNames[b]) + ". " + MakeHyperBoxLink(16 + 4 * b, "Create");
          } else {
            Own(b, "View\xA0/\xA0" "Edit");
            UnusedNote(b);
          }
          continue;
        }
        const int32_t h = InheritedFrom(b);
        // Nothing to inherit, or nothing but a blank area of the first section, is reported the
        // same way, with a plain Create. Otherwise the link is action 2, which creates an own area
        // in place of the inherited one.
        if (h < 0 || (h == 0 && IsBlank(FDoc, FDoc.Section(0).HeaderFooter[size_t(b)]))) {
          FText += "No own " + std::string(PageNames[b]) + ". " + MakeHyperBoxLink(16 + 4 * b, "Create");
        } else {
          FText += "Section " + Num(FN) + " has no defined individual " + PageNames[b] + ". " + PagesOf[b] +
                   " of Section " + Num(FN) + " " + (b >= 4 ? "is" : "are") + " currently using the " + PageNames[b] +
                   " of " + MakeHyperBoxLink(h + 44, SectionName(h + 1)) + ". " +
                   MakeHyperBoxLink(18 + 4 * b, "Create own " + std::string(PageNames[b]) + " for Section " + Num(FN)) + ".";
        }
      }
      FText += "\r\r" + MakeHyperBoxLink(SectionLink::DifferentFirstPage, Check(S().PageParams.DifferentFirstPage != 0)) +
               "Different header and footer on the first page of Section " + Num(FN);
    } else {
      FText += "\rThe document pages of Section " + Num(FN) +
               " use headers and footers of previous section because Section " + Num(FN) +
               " is separated from previous section by a \x0C" "Continuous\x0C Section Break.";
      bool any = false;
      for (const TField* area : S().HeaderFooter) any = any || area;
      if (any) {
        FText += " But Section " + Num(FN) + " still has its own headers/footers that are not used by any of the document pages:\r";
        for (int32_t b : KindOrder) {
          if (!S().HeaderFooter[size_t(b)]) continue;
          FText += "\r";
          Own(b, "View");
        }
      }
    }
    FText += "\r\r" + MakeHyperBoxLink(SectionLink::DifferentOddEven, Check(S().PageParams.DifferentOddEven != 0)) +
             "Different headers/footers on odd and even pages in all the document sections";
  }

  void Notes() {
    const TNoteOptions& f = S().Footnotes;
    const TNoteOptions& e = S().Endnotes;
    const auto numbers = [](const TNoteOptions& options) {
      std::string q;
      for (int32_t i = 1; i <= 4; ++i) q += NumberToTextByFormat(i, options.NumberFormat) + ", ";
      return q + "...";
    };
    // Restart indexes Numberings, so a value above 2 falls back to continuing. Endnotes accept
    // just 1 as a restart, which leaves restarting on each page to footnotes.
    FText += "\rFootnote location: " + std::string(f.Position == NotePosition::BottomOfPage ? "bottom of page" : "below text") +
             "; number format: " + numbers(f) + "; footnote numbering starts at: " +
             NumberToTextByFormat(f.StartNumber, f.NumberFormat) + "; " + Numberings[f.Restart <= 2 ? f.Restart : 0] +
             ". " + MakeHyperBoxLink(SectionLink::FootnoteOptions, "Change...");
    FText += "\r\rEndnote location: " +
             std::string(e.Position == NotePosition::EndOfDocument ? "end of document" : "end of section") +
             "; number format: " + numbers(e) + "; endnote numbering starts at: " +
             NumberToTextByFormat(e.StartNumber, e.NumberFormat) + "; " + Numberings[e.Restart == 1 ? 1 : 0] + ". " +
             MakeHyperBoxLink(SectionLink::EndnoteOptions, "Change...");
    FText += "\r\r" + MakeHyperBoxLink(SectionLink::SuppressEndnotes, Check(S().PageParams.SuppressEndnotes != 0)) +
             "Suppress endnotes";
    // Bit 1 of NoteSeparators stands for footnotes and bit 2 for endnotes; the panel flips the
    // same bits.
    FText += "\r\r" + MakeHyperBoxLink(SectionLink::FootnoteSeparator, Check((FDoc.NoteSeparators() & 1) != 0)) +
             "Footnote separators in all the document sections";
    FText += "\r\r" + MakeHyperBoxLink(SectionLink::EndnoteSeparator, Check((FDoc.NoteSeparators() & 2) != 0)) +
             "Endnote separators in all the document sections";
  }

  TDoc& FDoc;
  int32_t FK;
  int32_t FN;
  uint8_t FFolds;
  std::string FText;
};

}  // namespace

// The units arrive in hundredths, and %.5g keeps five significant digits without trailing zeros:
// 1250 becomes "12.5" and 300 becomes "3".
std::string SummaryLength(int32_t twips) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.5g", TwipsToUnits(twips) / 100.0);
  return buffer;
}

// The -1 that stands for no single highlighted section ends up here and gives a placeholder text
// without links.
std::string BuildSectionSummary(TDoc& doc, int32_t section, uint8_t folds) {
  if (section < 0 || section >= doc.SectionCount()) return "\x0F<No section selected>";
  return TSummaryBuilder(doc, section, folds).Build();
}

}  // namespace tessarin
