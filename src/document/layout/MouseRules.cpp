/*
 * Turns plain values that describe a mouse situation into a result the window can apply: a cursor
 * number, scroll steps, menu names, drop flags, a hint text or a grown selection. The functions
 * work from their arguments and keep nothing between calls, so they need no call order. MoveCursor
 * and TableCursor both take mode-dependent cursors from CursorsOfMode and test their cases by
 * priority, the first match winning. The two Grow functions put the caret on the mouse's side of
 * the anchor.
 */
#include "document/layout/MouseRules.h"

#include <algorithm>
#include <cstdlib>

#include "document/layout/HitTest.h"

namespace tessarin {

TModeCursors CursorsOfMode(int32_t mouseMode) {
  TModeCursors set;
  switch (mouseMode) {
    case MouseModeKind::FormatBrush:
      return {MouseCursor::FBrNormCar, MouseCursor::FBrItCar, MouseCursor::FBrSelLine, MouseCursor::FBrSelCell,
              MouseCursor::FBrSelCol, MouseCursor::FBrNormArr};
    case MouseModeKind::Highlight:
      return {MouseCursor::HltNormCar, MouseCursor::HltItCar, MouseCursor::HltSelLine, MouseCursor::HltSelCell,
              MouseCursor::HltSelCol, MouseCursor::HltNormArr};
    case MouseModeKind::FontColor:
      return {MouseCursor::FntClrNormCar, MouseCursor::FntClrItCar, MouseCursor::FntClrSelLine,
              MouseCursor::FntClrSelCell, MouseCursor::FntClrSelCol, MouseCursor::FntClrNormArr};
    default:
      return set;
  }
}

int32_t ObjectHandleCursor(uint8_t handle) {
  switch (handle) {
    case ObjHandle::TopLeft:
    case ObjHandle::BottomRight:
      return MouseCursor::SizeNWSE;
    case ObjHandle::TopMiddle:
    case ObjHandle::BottomMiddle:
      return MouseCursor::SizeNS;
    case ObjHandle::TopRight:
    case ObjHandle::BottomLeft:
      return MouseCursor::SizeNESW;
    case ObjHandle::MiddleLeft:
    case ObjHandle::MiddleRight:
      return MouseCursor::SizeWE;
    default:
      return MouseCursor::Arrow;
  }
}

int32_t PanningCursor(TPoint point, TPoint origin, bool canPanHorizontally) {
  int32_t row = 0;
  if (point.Y > origin.Y + 16)
    row = 2;
  else if (std::abs(point.Y - origin.Y) < 17)
    row = 1;
  int32_t column = 0;
  if (!canPanHorizontally || std::abs(point.X - origin.X) <= 16)
    column = 1;
  else if (point.X > origin.X + 16)
    column = 2;
  // Relies on the nine cursors from WhlScl00 on being numbered consecutively, row by row. Level
  // both ways gives 30 + 3 + 1 = 34; below and to the right gives 30 + 6 + 2 = 38.
  return MouseCursor::WhlScl00 + 3 * row + column;
}

int32_t PanningStep(int32_t distance) {
  if (std::abs(distance) <= 16) return 0;
  // Past the 16 pixels the share is taken of the whole distance, and the division cuts toward
  // zero: 100 gives 5, -45 gives -2, and 17 to 19 still give 0.
  return distance * 5 / 100;
}

int32_t MoveCursor(const TMoveCursorInput& in) {
  const TModeCursors set = CursorsOfMode(in.MouseMode);
  if (!in.TextFound) {
    if (in.OverEditedHeaderFooter) return in.SpotlightShown ? MouseCursor::SpotlightCaret : MouseCursor::IBeam;
    if (in.InPageGap) return in.WhiteSpaceHidden ? MouseCursor::ShowWhiteSpace : MouseCursor::HideWhiteSpace;
    return MouseCursor::Arrow;
  }
  if (in.InLeftMargin) {
    if (in.MouseMode == MouseModeKind::PickFormat) return MouseCursor::FmtPick;
    if (in.OnListLabel) return MouseCursor::SelBul;
    return set.Line;
  }
  // With the setting on, the hand shows only while Ctrl is down; with it off, only while Ctrl is
  // up. A selection anywhere blocks it.
  if (in.OnHyperlink && !in.HasSelection && in.Ctrl == in.CtrlClickFollowsLinks) return MouseCursor::LinkHand;
  if (in.OnNoteMark) return MouseCursor::Footnote;
  if (in.InSelection) {
    if (in.MouseMode == MouseModeKind::PickFormat) return MouseCursor::FmtPick;
    // Handle 0 yields the arrow, so selected content with no handle under the mouse shows the
    // arrow, not the caret.
    return ObjectHandleCursor(in.ObjHandle);
  }
  if (in.OnUrl && in.Ctrl && !in.HasSelection) return MouseCursor::LinkHand;
  if (in.MouseMode == MouseModeKind::PickFormat) return MouseCursor::FmtPick;
  if (in.MouseMode == MouseModeKind::FormatBrush || in.MouseMode == MouseModeKind::Highlight ||
      in.MouseMode == MouseModeKind::FontColor)
    return in.ItalicAtPoint ? set.ItalicText : set.Text;
  if (in.OutsideSpotlight) return MouseCursor::SpotlightCaret;
  return in.ItalicAtPoint ? MouseCursor::ItCar : MouseCursor::IBeam;
}

int32_t TableCursor(const TTableCursorInput& in) {
  const TModeCursors set = CursorsOfMode(in.MouseMode);
  // Where areas overlap, handles go before borders and borders before selection zones. Only the
  // zones depend on the mouse mode.
  if (in.OnMoveHandle) return MouseCursor::MoveTable;
  if (in.OnSizeHandle) return MouseCursor::SizeNWSE;
  if (in.OnEdgeMarker) return MouseCursor::Arrow;
  if (in.CellBorder == CellBorderKind::Bottom) return MouseCursor::HSplit;
  if (in.CellBorder == CellBorderKind::Left || in.CellBorder == CellBorderKind::Right) return MouseCursor::VSplit;
  if (in.InColumnSelZone) return set.Column;
  if (in.InCellSelZone) return set.Cell;
  if (in.InRowSelZone) return set.Line;
  return 0;
}

std::vector<int32_t> WheelSteps(const TWheelScroll& wheel) {
  std::vector<int32_t> steps;
  const int32_t sign = wheel.Delta > 0 ? -1 : 1;  // up scrolls toward the start
  // Multiplied in 64 bits so that a huge line count cannot overflow before the comparison. With 3
  // lines, small change 20 and large change 600 the step is 60: a Delta of -240 gives two steps of
  // 60, and 121 gives two of -60.
  const bool bigSteps =
      wheel.Shift || wheel.Lines == -1 || int64_t(wheel.Lines) * wheel.SmallChange >= wheel.LargeChange;
  const int32_t step = bigSteps ? wheel.LargeChange : std::max(0, wheel.Lines) * wheel.SmallChange;
  // A wheel reports at most a few notches at once; the bound keeps a forged delta harmless.
  for (int32_t left = std::min(std::abs(wheel.Delta), 120 * 100); left > 0; left -= 120) steps.push_back(sign * step);
  return steps;
}

std::vector<std::string> ContextMenuParts(uint16_t parts) {
  // Indexed by bit number, so the order must follow the ContextPart bits.
  static const char* const names[] = {"CLIPBRD", "TXTFMT", "OBJ",   "HR",  "FIELD", "HLINK",
                                      "TOC",     "FOOTNOTE", "ENDNOTE", "FOOTENDNOTE", "BLIST", "NLIST",
                                      "TABLE",   "INDEX"};
  std::vector<std::string> menus;
  for (int32_t bit = 0; bit < 14; ++bit) {
    if (!(parts & (1u << bit))) continue;
    // A separator only goes in ahead of a later menu, so the list never starts or ends with one.
    // Clipboard, field and link bits give CLIPBRD, an empty name, FIELD, HLINK.
    if (!menus.empty()) {
      // Link and contents menus follow the field menu without a separator: they read as one.
      const bool joined = (bit == 5 && (parts & ContextPart::Field)) ||
                          (bit == 6 && (parts & (ContextPart::Field | ContextPart::Hyperlink)));
      if (!joined) menus.emplace_back();
    }
    menus.emplace_back(names[bit]);
  }
  return menus;
}

uint16_t NotePartBits(bool footnotes, bool endnotes) {
  if (footnotes && endnotes) return ContextPart::FootEndnote;
  if (footnotes) return ContextPart::Footnote;
  if (endnotes) return ContextPart::Endnote;
  return 0;
}

uint16_t DropFlags(bool copy, bool smartCutPaste, bool oneRangeOfWholeWords, int32_t rangeCount) {
  uint16_t flags = 0x80 | 0x02;
  // 0x20 and 0x40 exclude each other, as one needs a single range and the other several. Moving
  // one range of whole words with smartCutPaste on gives 0x82 + 0x20 + 0x2000 = 0x20A2.
  if (smartCutPaste && rangeCount == 1 && oneRangeOfWholeWords) flags |= 0x20;
  if (smartCutPaste && rangeCount > 1) flags |= 0x40;
  if (!copy) flags |= 0x2000;
  return flags;
}

bool DropsOntoItself(const TDocRange& range, const TDocPos& drop, bool copy) {
  if (copy) return CompareDocPos(range.Start, drop) < 0 && CompareDocPos(drop, range.Finish) < 0;
  return PosInRangeIncl(drop, range);
}

int32_t NearerWordEnd(int32_t wordStart, int32_t wordLength, int32_t offset) {
  if (wordLength <= 0 || offset <= wordStart || offset >= wordStart + wordLength) return offset;
  // With word start 10 and length 5, offset 12 is 2 from the start and 3 from the end, giving 10;
  // offset 13 gives 15.
  return offset - wordStart < wordStart + wordLength - offset ? wordStart : wordStart + wordLength;
}

bool IsTripleClick(uint32_t tripleClickTick, uint32_t now, uint32_t doubleClickTime) {
  // Zero stands for no double click recorded. Otherwise a wrap does no harm: from tick 0x7FFFFFF0
  // to 0x10 the masked difference is 0x20, or 32.
  if (tripleClickTick == 0) return false;
  // Ticks keep 31 bits, so the difference wraps the same way.
  return ((now - tripleClickTick) & 0x7FFFFFFF) <= doubleClickTime;
}

namespace {

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string Trimmed(std::u16string text) {
  const auto blank = [](char16_t c) { return c <= u' '; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  size_t first = 0;
  while (first < text.size() && blank(text[first])) ++first;
  return text.substr(first);
}

}  // namespace

std::u16string LinkHintText(const TLinkHintInput& in) {
  std::u16string text;
  if (!in.Tooltip.empty()) {
    text = in.Tooltip;
  } else if (!in.Address.empty()) {
    text = Widen(in.Address);
    if (!in.Bookmark.empty()) text += u"#" + Widen(in.Bookmark);
  } else if (!in.Bookmark.empty()) {
    if (in.BookmarkExists) {
      // Trimmed before the cut, so leading blanks do not use up the 128 characters. A bookmark
      // holding only blanks ends up empty and falls back to its name below.
      text = Trimmed(in.BookmarkText);
      if (text.size() > 128) text.resize(128);
    }
    if (text.empty()) text = u"#" + Widen(in.Bookmark);
  }
  if (in.CtrlClickFollowsLinks && !text.empty()) text += u"\r\rUse Ctrl+Click to follow hyperlink";
  return text;
}

std::u16string NoteHintText(const std::vector<std::u16string>& paragraphs) {
  std::u16string text;
  for (size_t i = 0; i < paragraphs.size() && i <= 16; ++i) {
    if (i > 0) text += u"\r";
    text += paragraphs[i];
  }
  // Trimmed before measuring, so blanks at the ends cannot cause a cut. The dots come on top of
  // the 1024 characters, making 1027 at most.
  text = Trimmed(std::move(text));
  if (text.size() > 1024) {
    text.resize(1024);
    text += u"...";
  }
  return text;
}

TGrownRange GrowByLines(const TLineSpan& anchor, const TLineSpan& position) {
  // The same line counts as forward, which puts the caret at its end. With the anchor line at 40,
  // length 20, and the mouse on the line at 0 of the same paragraph, the range is 0 to 60 and the
  // caret goes to 0.
  const bool forward = anchor.Par < position.Par || (anchor.Par == position.Par && anchor.Start <= position.Start);
  const TLineSpan& first = forward ? anchor : position;
  const TLineSpan& last = forward ? position : anchor;
  TGrownRange grown;
  grown.Start = {first.Par, first.Start, 0, 0};
  grown.Finish = {last.Par, last.Start + last.Length, 0, 0};
  grown.Caret = forward ? grown.Finish : grown.Start;
  return grown;
}

TGrownRange GrowByRanges(const TDocRange& anchor, const TDocRange& position) {
  TGrownRange grown;
  const bool forward = CompareDocPos(anchor.Start, position.Start) <= 0;
  grown.Start = forward ? anchor.Start : position.Start;
  // Finishes are compared apart from the starts, so a range nested in the other cannot shorten the
  // result. Anchor 10 to 20 and position 0 to 5 give 0 to 20 with the caret at 0.
  grown.Finish = CompareDocPos(anchor.Finish, position.Finish) >= 0 ? anchor.Finish : position.Finish;
  grown.Caret = forward ? grown.Finish : grown.Start;
  return grown;
}

}  // namespace tessarin
