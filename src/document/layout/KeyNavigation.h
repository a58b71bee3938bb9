// KeyNavigation.h — where the movement keys take the caret: one character, a word, a line end, a
// paragraph, the story's ends, the line above or below at the remembered column; and the goal
// column that vertical moves keep while the user goes on pressing Up or Down.
#pragma once
#include <cstdint>

#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;

// Key codes of the movement keys (the platform's virtual keys).
namespace NavKey {
enum : uint8_t { PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40 };
}  // namespace NavKey

constexpr int32_t NoGoalColumn = int32_t(0x80000000);
// A position's Line at a line wrap: the end of the earlier line.
constexpr int32_t LineEndOfEarlier = 0x7FFFFFFF;

// The column vertical moves aim for: x of the caret in its line (pixels at 100 %), and the x of
// that line's box in the view, so that lines of boxes further left or right keep the same screen
// column.
struct TGoalColumn {
  int32_t X = NoGoalColumn;
  int32_t Origin = 0;
  // The first paragraph of the table whose row-end mark held the caret; -1 when none. Moves up
  // and down try that table's cells first.
  int32_t TablePar = -1;
  bool Set() const { return X != NoGoalColumn; }
};

// The caret's own column, from its laid-out line; none when the caret names no line.
TGoalColumn CaretGoalColumn(TDoc& doc);

// The line above or below a line of a paragraph within its story, passing over paragraphs of
// continuation cells; false at the story's first or last line.
bool LineAbove(TDoc& doc, int32_t& par, int32_t& line);
bool LineBelow(TDoc& doc, int32_t& par, int32_t& line);
// The line a plain Up or Down goes to in the layout: the next line of the same line box, else the
// first (last) line of the box nearest below (above), the one nearest the goal column among
// equals; false when there is none.
bool LayoutLineNear(TDoc& doc, int32_t& par, int32_t& line, const TGoalColumn& goal, bool down);
// The offset in the line nearest the goal column.
int32_t OffsetForGoalColumn(TDoc& doc, int32_t par, int32_t line, const TGoalColumn& goal);

// Targets of the keys; each returns false when there is nowhere to go.
bool CharLeftTarget(TDoc& doc, const TDocPos& from, bool extending, TDocPos& target);
bool CharRightTarget(TDoc& doc, const TDocPos& from, bool extending, TDocPos& target);
bool ParUpTarget(TDoc& doc, const TDocPos& from, const TDocPos& anchor, TDocPos& target);
bool ParDownTarget(TDoc& doc, const TDocPos& from, TDocPos& target);
TDocPos LineStartTarget(TDoc& doc, const TDocPos& from);
TDocPos LineEndTarget(TDoc& doc, const TDocPos& from);
TDocPos StoryStartTarget(TDoc& doc);
TDocPos StoryEndTarget(TDoc& doc, bool extending);

// Moves the caret and the selection for a movement key (Shift extends); the caret's window and
// its paging are the caller's. Keeps the goal column over a run of vertical moves. False when
// the key is no movement key handled here.
class TKeyNavigation {
public:
  bool MoveKey(TDoc& doc, uint8_t key, bool shift, bool ctrl);
  // Any key but the vertical ones and the modifiers forgets the column.
  void ForgetGoalColumn() { FGoal = {}; }
  const TGoalColumn& GoalColumn() const { return FGoal; }
  // The caret was put at a line end by the keyboard: shown at the end of the earlier line of a
  // wrap.
  bool AtLineEnd() const { return FAtLineEnd; }
  // Sets the caret without touching the anchor and without scrolling it into view.
  static void MoveCaretTo(TDoc& doc, TDocPos pos);

private:
  bool Vertical(TDoc& doc, bool down, int32_t mode);
  bool CellBlockMove(TDoc& doc, uint8_t key);
  bool CaretLeavesTable(TDoc& doc, uint8_t key);
  static void FixCaretAtSelectionEnd(TDoc& doc);
  void Navigate(TDoc& doc, TDocPos target, int32_t mode, uint8_t key, bool lineEnd);

  TGoalColumn FGoal;
  TDocPos FGoalCaret;  // where the last vertical move left the caret: a caret put elsewhere drops the column
  bool FAtLineEnd = false;
};

}  // namespace tessarin
