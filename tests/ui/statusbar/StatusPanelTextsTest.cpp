/*
 * Tests the functions that turn a snapshot of the document's state into the words of the status
 * bar: panel texts, hints, the page count, times and the message about found instances. A test
 * fills in the snapshot fields its panel depends on and compares the exact string, so spaces, line
 * breaks and control characters are part of what is fixed here. An empty string stands for nothing
 * to show. Several tests change one snapshot step by step, so the order of their lines matters.
 */
#include "ui/statusbar/StatusPanelTexts.h"

#include <gtest/gtest.h>

#include "document/model/TDocView.h"
#include "ui/statusbar/StatusBarLayout.h"

namespace tessarin {
namespace {

// The starting point for the tests below. Without HasDocument the panel texts come out empty,
// whatever else is set.
TStatusSnapshot Document() {
  TStatusSnapshot s;
  s.HasDocument = true;
  return s;
}

TEST(StatusPanelTextsTest, NoDocumentNoTexts) {
  TStatusSnapshot s;
  // With a document these two values would give Modified and 150%, so empty texts show that the
  // missing document decides.
  s.Modified = true;
  s.Zoom = 150;
  for (int32_t p = 0; p < StatusPanel::Count; ++p) EXPECT_EQ(StatusPanelText(p, s), "") << p;
}

TEST(StatusPanelTextsTest, CaretPanelsDifferBetweenPrintLayoutAndDraft) {
  TStatusSnapshot s = Document();
  s.CaretPage = 3;
  // The page count is passed as text and not as a number, because it can carry a plus sign while
  // pages are still being laid out.
  s.PageCountText = "12";
  s.CaretSection = 2;
  s.SectionCount = 4;
  s.LineTop = "2.5 cm";
  s.LineNumber = 7;
  s.Column = 11;
  EXPECT_EQ(StatusPanelText(StatusPanel::PageSection, s), "Page 3/12   Sec 2/4");
  EXPECT_EQ(StatusPanelText(StatusPanel::LineColumn, s), "At 2.5 cm  Line 7  Col 11");
  // Both draft modes leave out the page and the distance from the top, and put three spaces before
  // Col instead of two.
  for (uint8_t mode : {ViewModes::Draft, ViewModes::DraftWrapped}) {
    s.ViewMode = mode;
    EXPECT_EQ(StatusPanelText(StatusPanel::PageSection, s), "Sec 2/4");
    EXPECT_EQ(StatusPanelText(StatusPanel::LineColumn, s), "Line 7   Col 11");
  }
}

TEST(StatusPanelTextsTest, StateCountAndZoomPanels) {
  TStatusSnapshot s = Document();
  // Digits are grouped in threes with a space. The values cover two separators, none at 999, and
  // the first one at 1000.
  s.CharsWithoutSpaces = 1234567;
  s.CharsWithSpaces = 999;
  s.Words = 1000;
  s.Zoom = 75;
  s.Language = "English (United States)";
  EXPECT_EQ(StatusPanelText(StatusPanel::Modified, s), "");
  EXPECT_EQ(StatusPanelText(StatusPanel::InsertMode, s), "Ins");
  s.Modified = true;
  s.Overwrite = true;
  EXPECT_EQ(StatusPanelText(StatusPanel::Modified, s), "Modified");
  EXPECT_EQ(StatusPanelText(StatusPanel::InsertMode, s), "Ovr");
  EXPECT_EQ(StatusPanelText(StatusPanel::CharsWithoutSpaces, s), "Chars: 1 234 567");
  EXPECT_EQ(StatusPanelText(StatusPanel::CharsWithSpaces, s), "Chars: 999");
  EXPECT_EQ(StatusPanelText(StatusPanel::Words, s), "Words: 1 000");
  EXPECT_EQ(StatusPanelText(StatusPanel::Zoom, s), "75%");
  EXPECT_EQ(StatusPanelText(StatusPanel::Language, s), "English (United States)");
  // These panels return no text even with a document open.
  for (int32_t p : {StatusPanel::StatusIcons, StatusPanel::Spellcheck, StatusPanel::ZoomSlider, StatusPanel::DraftView})
    EXPECT_EQ(StatusPanelText(p, s), "") << p;
}

TEST(StatusPanelTextsTest, FileSizeOnlyWhileTheFileIsHeldAndNotBeingWritten) {
  TStatusSnapshot s = Document();
  s.FileSize = 20480;
  // The size is known here, but it stays hidden until the file is open.
  EXPECT_EQ(StatusPanelText(StatusPanel::FileSize, s), "");
  s.FileOpen = true;
  EXPECT_EQ(StatusPanelText(StatusPanel::FileSize, s), "20 480 bytes");
  // Writing hides the size again although the file is still open.
  s.BeingWritten = true;
  EXPECT_EQ(StatusPanelText(StatusPanel::FileSize, s), "");
}

TEST(StatusPanelTextsTest, EditingTimeAndSpeed) {
  // Parts of a second are cut off, so 999 ms still reads as zero and 3599999 ms stays below the
  // hour. Hours are not limited to two digits.
  const struct {
    int64_t ms;
    const char* text;
  } times[] = {{0, "00:00:00"},          {999, "00:00:00"},        {61000, "00:01:01"},
               {3599999, "00:59:59"},    {3600000, "01:00:00"},    {(99 * 3600 + 59 * 60 + 59) * 1000LL, "99:59:59"},
               {100 * 3600000LL, "100:00:00"}};
  for (const auto& t : times) EXPECT_EQ(EditingTimeText(t.ms), t.text) << t.ms;

  // The speed is the typed characters × 60000 / ms, rounded down: 7 in 60001 ms is just under 7
  // and shows 6. Below 15 seconds, or with nothing typed, there is no text.
  const struct {
    int64_t typed, ms;
    const char* text;
  } speeds[] = {{0, 60000, ""}, {10, 14999, ""}, {10, 15000, "40 chars/min"}, {100, 120000, "50 chars/min"},
                {7, 60001, "6 chars/min"}};
  for (const auto& c : speeds) {
    TStatusSnapshot s = Document();
    s.TypedChars = c.typed;
    s.EditingTimeMs = c.ms;
    EXPECT_EQ(StatusPanelText(StatusPanel::WritingSpeed, s), c.text) << c.typed << "/" << c.ms;
    // An empty expected text begins with its terminating zero. The hint asks for more typing
    // exactly in the cases where no speed is shown.
    const bool shown = *c.text != 0;
    EXPECT_EQ(StatusPanelHint(StatusPanel::WritingSpeed, s, {}).find("Type more text") == std::string::npos, shown);
  }
}

TEST(StatusPanelTextsTest, WritingTargetShowsProgressFloorAtZeroAndTheTargetOnceReached) {
  // A target of 0 gives no text even though there is progress. Negative progress is shown as 0,
  // and the special value for a reached target shows the target itself as the progress.
  const struct {
    int32_t target, unit, progress;
    const char* text;
  } cases[] = {
      {0, 2, 50, ""},
      {500, 2, 120, "   120 of 500 words   "},
      {500, 0, 120, "   120 of 500 chars   "},
      {500, 1, -30, "   0 of 500 chars   "},
      {500, 2, WritingTargetReached, "   500 of 500 words   "},
  };
  for (const auto& c : cases) {
    TStatusSnapshot s = Document();
    s.Target = c.target;
    s.TargetUnit = c.unit;
    s.TargetProgress = c.progress;
    EXPECT_EQ(StatusPanelText(StatusPanel::WritingTarget, s), c.text) << c.progress;
    // The display hides how far progress has fallen below zero, so the hint explains it, provided
    // there is a target.
    const bool note = StatusPanelHint(StatusPanel::WritingTarget, s, {}).find("you removed more text") != std::string::npos;
    EXPECT_EQ(note, c.target != 0 && c.progress < 0) << c.progress;
  }
}

TEST(StatusPanelTextsTest, PageCountNeverDropsWhilePaginatingAndStopsAtTheLimit) {
  // An unfinished layout shows the larger of the new count and the count shown before, so 3 pages
  // after 30 still read 30. A finished layout may lower it, here from 30 to 12. The limit of 1000
  // affects the text alone: the count stays 1200, and the plus sign appears above 1000 or when
  // pagination has stopped there.
  const struct {
    const char* name;
    TPageCountInput in;
    int32_t count;
    const char* text;
  } cases[] = {
      {"complete", {12, true, false, 30}, 12, "12"},
      {"relayout keeps the count shown", {3, false, false, 30}, 30, "30"},
      {"relayout past the count shown", {31, false, false, 30}, 31, "31"},
      {"1200 pages being paginated", {1200, false, false, 0}, 1200, "1000+ "},
      {"exactly 1000 being paginated", {1000, false, false, 0}, 1000, "1000"},
      {"pagination ahead stopped", {1000, false, true, 0}, 1000, "1000+ "},
      {"complete beyond the limit", {1200, true, false, 0}, 1200, "1200"},
  };
  for (const auto& c : cases) {
    const TPageCount result = ShownPageCount(c.in);
    EXPECT_EQ(result.Count, c.count) << c.name;
    EXPECT_EQ(result.Text, c.text) << c.name;
  }
}

TEST(StatusPanelTextsTest, HintsFollowTheDocumentState) {
  TStatusSnapshot s = Document();
  // A default place names no icon and no slider part, which is enough for the panels in this test.
  const THintPlace none;
  EXPECT_EQ(StatusPanelHint(StatusPanel::PageSection, s, none),
            "Caret position in document.\r\rClick to go to another document location.");
  s.HasBookmarks = true;
  EXPECT_EQ(StatusPanelHint(StatusPanel::LineColumn, s, none),
            "Caret position in document.\r\rClick to go to another document location."
            "\r\rRight-click to go to a bookmarked location.");
  // The bookmarks are still there, but while a header or footer is edited the right-click line
  // goes away.
  s.HeaderFooterEditing = true;
  EXPECT_EQ(StatusPanelHint(StatusPanel::LineColumn, s, none).find("Right-click"), std::string::npos);
  EXPECT_EQ(StatusPanelHint(StatusPanel::Modified, s, none), "Modified/Unmodified");
  // The click line appears only with unsaved changes, in step with the panel being clickable only
  // while saving is possible.
  s.Modified = true;
  EXPECT_EQ(StatusPanelHint(StatusPanel::Modified, s, none), "Modified/Unmodified.\r\rClick to save changes.");
  EXPECT_EQ(StatusPanelHint(StatusPanel::Words, s, none),
            "Number of words in document.\r\rClick to open the Document Statistics dialog.");
  // A selection changes the wording of the character count from the document to the selection.
  s.HasSelection = true;
  EXPECT_EQ(StatusPanelHint(StatusPanel::CharsWithSpaces, s, none),
            "Number of characters (with spaces) in selection.\r\rClick to open the Document Statistics dialog.");
  // The selection is still set, but the file size goes on describing the whole document.
  EXPECT_EQ(StatusPanelHint(StatusPanel::FileSize, s, none),
            "Document file size.\r\rClick to open the Document Statistics dialog.");
  EXPECT_EQ(StatusPanelHint(StatusPanel::WritingTime, s, none),
            "Writing time (Hours:Minutes:Seconds).\r\rRight-click for options.");
}

TEST(StatusPanelTextsTest, IconSpellcheckAndZoomHints) {
  TStatusSnapshot s = Document();
  THintPlace place;
  place.IconSlot = 2;
  // The slot exists, but its icon is not switched on yet, so there is nothing to explain.
  EXPECT_EQ(StatusPanelHint(StatusPanel::StatusIcons, s, place), "");
  s.Icons[StatusIcon::Encrypted] = true;
  EXPECT_EQ(StatusPanelHint(StatusPanel::StatusIcons, s, place), "Encrypted");
  place.IconSlot = 7;  // past the last slot: the last icon
  EXPECT_EQ(StatusPanelHint(StatusPanel::StatusIcons, s, place), "Encrypted");

  // The misspelling state is set before the automatic spellcheck flag. Without the flag the hint
  // says that checking is disabled, whatever the state.
  s.SpellcheckState = SpellState::Misspellings;
  EXPECT_EQ(StatusPanelHint(StatusPanel::Spellcheck, s, {}), "Automatic spellchecking disabled.\r\rRight-click for options.");
  s.SpellcheckFlags = AutoSpellcheckFlag;
  EXPECT_EQ(StatusPanelHint(StatusPanel::Spellcheck, s, {}),
            "Automatic spellchecking complete. Potential misspellings detected.\r\rClick to move on to the next item"
            ".\r\rRight-click for options.");
  // Print preview silences the hint although the state and the flag are unchanged.
  s.PrintPreview = true;
  EXPECT_EQ(StatusPanelHint(StatusPanel::Spellcheck, s, {}), "");

  // The zoom under the mouse appears in the hint of the track alone; the other parts have fixed
  // words.
  const struct {
    int32_t part;
    const char* hint;
  } zoom[] = {{ZoomPart::Minus, "Zoom out"}, {ZoomPart::Track, "Zoom 130%"}, {ZoomPart::Thumb, "Zoom"},
              {ZoomPart::Plus, "Zoom in"},   {ZoomPart::None, ""}};
  for (const auto& z : zoom) {
    THintPlace p;
    p.ZoomPart = z.part;
    p.ZoomAtMouse = 130;
    EXPECT_EQ(StatusPanelHint(StatusPanel::ZoomSlider, s, p), z.hint) << z.part;
  }
}

TEST(StatusPanelTextsTest, InstancesMessageWhileSearchingAndWhenFinished) {
  // An octal escape takes at most three digits, so \0022 is the character with code 2 followed by
  // the digit 2. The digits 2, 3 and 4 number the three links that end each message below.
  const std::string links =
      "        \001\0022\003[\f...\f]\001   \001\0023\003[\f?\f]\001   \001\0024\003[\fX\f]\001";
  // A first argument of -2 means that the search has finished. The count then becomes a link of
  // its own, with the number 1.
  EXPECT_EQ(SelectedInstancesMessage(-2, 1234, 0, false),
            "The document contains \001\0021\003\f1 234\f instances\001 of the selected text." + links);
  // The last argument swaps the document for the active header or footer.
  EXPECT_EQ(SelectedInstancesMessage(-2, 5, 0, true),
            "The active header/footer contains \001\0021\003\f5\f instances\001 of the selected text." + links);
  // While the search is running the count is not a link and is followed by dots.
  EXPECT_EQ(SelectedInstancesMessage(12, 5, 5, false),
            "The document contains \f5\016255\016 ...  \016\016\f instances of the selected text." + links);
  // A count of 1 takes the singular.
  EXPECT_EQ(SelectedInstancesMessage(12, 1, 7, false),
            "The document contains \f1\016255\016 ...  \016\016\f instance of the selected text." + links);
  // No message: finished with one instance, nothing searched, or a search that has just begun.
  EXPECT_EQ(SelectedInstancesMessage(-2, 1, 0, false), "");
  EXPECT_EQ(SelectedInstancesMessage(-1, 9, 9, false), "");
  // With the first argument still at 0 the message waits for the third to reach 3, so 2 gives
  // nothing and 3 gives a text.
  EXPECT_EQ(SelectedInstancesMessage(0, 9, 2, false), "");
  EXPECT_NE(SelectedInstancesMessage(0, 9, 3, false), "");

  EXPECT_EQ(InstanceLinkHint(InstanceLink::SelectAll, false, "Help"), "Click to select all the highlighted instances.");
  // The flag adds the line about the Enter key to this link. The Help and Close links below get
  // the same flag and stay without it.
  EXPECT_EQ(InstanceLinkHint(InstanceLink::SelectAll, true, "Help"),
            "Click to select all the highlighted instances.\r\rAlternatively, press the Enter key.");
  // The help text is handed back as it was passed in, including the tab and the key after it.
  EXPECT_EQ(InstanceLinkHint(InstanceLink::Help, true, "Help\tF1"), "Help\tF1");
  EXPECT_EQ(InstanceLinkHint(InstanceLink::Close, true, ""), "Close");
}

}  // namespace
}  // namespace tessarin
