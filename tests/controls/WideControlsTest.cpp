#include "controls/WideControls.h"

#include <gtest/gtest.h>


namespace tessarin {

TEST(WideControlsTest, TextBeyondEightBitsRoundTripsAndEqualTextIsNoChange) {
  const std::u16string greek = u"\u03b1\u03b2\u03b3 \U0001D11E";
  TEditW edit;
  int changes = 0;
  QObject::connect(&edit, &QLineEdit::textChanged, [&] { ++changes; });
  edit.SetTextW(greek);
  EXPECT_EQ(edit.GetTextW(), greek);
  edit.SetTextW(greek);
  EXPECT_EQ(changes, 1);

  TMemoW memo;
  int memoChanges = 0;
  QObject::connect(&memo, &QPlainTextEdit::textChanged, [&] { ++memoChanges; });
  memo.SetTextW(u"\u0416\n\u0436");
  memo.SetTextW(u"\u0416\n\u0436");
  EXPECT_EQ(memo.GetTextW(), u"\u0416\n\u0436");
  EXPECT_EQ(memoChanges, 1);
}

TEST(WideControlsTest, ReplacingTheSelectionCannotBeUndone) {
  TEditW edit;
  edit.SetTextW(u"abcdef");
  edit.setSelection(2, 2);
  edit.ReplaceSelTextW(u"\u03a9");
  EXPECT_EQ(edit.GetTextW(), u"ab\u03a9ef");
  EXPECT_EQ(edit.cursorPosition(), 3);
  EXPECT_FALSE(edit.isUndoAvailable());
}

TEST(WideControlsTest, ItemListsCarryTheirDataBothWays) {
  const TWideStringList items = {{u"\u00e9t\u00e9", 7}, {u"\u65e5\u672c", 1LL << 40}, {u"", -1}};
  TComboBoxW combo;
  combo.addItem("old");
  SetComboItemsW(combo, items);
  TWideStringList back;
  combo.GetItemsW(back);
  EXPECT_EQ(back, items);
  combo.setCurrentIndex(1);
  EXPECT_EQ(combo.GetTextW(), u"\u65e5\u672c");
  combo.SetTextW(u"\u00e9t\u00e9");
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_EQ(combo.currentData().toLongLong(), 7);

  TListBoxW list;
  list.SetItemsW(items);
  list.SetItemsW(items);
  list.GetItemsW(back);
  EXPECT_EQ(back, items);
}

TEST(WideControlsTest, HiddenKeyboardCuesDropTheAmpersands) {
  const struct {
    const char16_t* caption;
    bool hidden;
    const char16_t* shown;
  } cases[] = {
      {u"&Name", true, u"Name"}, {u"A && B", true, u"A & B"}, {u"&&&x&", true, u"&x"},
      {u"&Name", false, u"&Name"},
  };
  for (const auto& c : cases) EXPECT_EQ(LabelDisplayText(c.caption, c.hidden), c.shown);
  TLabelW label;
  label.SetCaptionW(u"&Size");
  label.SetCuesHidden(true);
  EXPECT_EQ(label.text(), "Size");
  EXPECT_EQ(label.GetCaptionW(), u"&Size");
}

}  // namespace tessarin
