/*
 * Checks the colour palette from its layout arithmetic up to the widgets that show it: the bare
 * palette, the dialog that edits its list, the toolbar drop-down and the combo box. The geometry
 * tests call one plain function, while the others use a fixture whose shared state is the palette
 * stored in Options(). SetPalette writes that list, a widget or dialog is built from it, and
 * Palette or Pressed reads back the outcome. Tests of the bare palette set its fields first and
 * then call Rebuild before they look at its buttons. A PickColor callback with a prepared answer
 * stands in for the colour dialog.
 */
#include "ui/toolbars/ColorPalette.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "controls/TDlgButtons.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "foundation/GuiMetrics.h"
#include "foundation/Resources.h"
#include "support/OptionsFixture.h"
#include "ui/toolbars/ToolbarCombo.h"
#include "support/TestPaths.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/HotKeyChords.h"
#include "ui/commands/HotKeyManager.h"

namespace tessarin {
namespace {

// Red sits in the lowest byte and blue in the third, the byte order of a Windows COLORREF.
constexpr uint32_t Red = 0x0000FF;
constexpr uint32_t Green = 0x00FF00;
constexpr uint32_t Blue = 0xFF0000;
// Matches none of the other test colours and has no name of its own, so its text is spelled from
// its bytes: 0x56 is 86, 0x34 is 52 and 0x12 is 18, which gives RGB(86,52,18).
constexpr uint32_t Odd = 0x123456;

TEST(ColorPalGeometryTest, GridSpecialButtonsAndBottomRowFollowTheCellSize) {
  // Eight cells of 21 make 168, and a margin of 7 on both sides makes the width 182. The 72
  // colours fill nine rows, and the tenth 21 in the height goes to the bottom row.
  const TColorPalGeometry g = ComputeColorPalGeometry(21, 1, 72, false, 70, 15);
  EXPECT_EQ(g.Size, QSize(182, 21 * 10 + 25 + 18));
  ASSERT_EQ(g.SpecialButtons.size(), 1u);
  EXPECT_EQ(g.SpecialButtons[0], QRect(7, 7, 168, 25));
  ASSERT_EQ(g.ColorButtons.size(), 72u);
  EXPECT_EQ(g.ColorButtons[0], QRect(7, 32, 21, 21));
  // Index 9 is row 1, column 1: 7 + 21 = 28 across and 32 + 21 = 53 down.
  EXPECT_EQ(g.ColorButtons[9], QRect(28, 53, 21, 21));
  EXPECT_EQ(g.ColorButtons[71], QRect(154, 32 + 8 * 21, 21, 21));
  // The height is 253, so the bottom buttons start at 221, exactly where the grid ends (32 + 9 *
  // 21). They share the 168 evenly, 84 each.
  EXPECT_EQ(g.MoreButton, QRect(7, g.Size.height() - 32, 84, 25));
  EXPECT_EQ(g.CustomizeButton, QRect(91, g.Size.height() - 32, 84, 25));
  EXPECT_FALSE(g.HasCustomRow);

  // Two special buttons push the grid down to 7 + 2 * 25 = 57, and nine colours need two rows.
  const TColorPalGeometry two = ComputeColorPalGeometry(21, 2, 9, false, 70, 15);
  EXPECT_EQ(two.SpecialButtons[1], QRect(7, 32, 168, 25));
  EXPECT_EQ(two.ColorButtons[8], QRect(7, 57 + 21, 21, 21)) << "a ninth colour starts the second row";
  EXPECT_EQ(two.Size.height(), 21 * 3 + 2 * 25 + 18);
}

TEST(ColorPalGeometryTest, TheCustomRowStandsBelowTheGridAndClearOfTheBottomButtons) {
  const TColorPalGeometry g = ComputeColorPalGeometry(21, 1, 72, true, 70, 15);
  // The custom row adds 35 to the height without it: one cell of 21 and 14 of spacing.
  EXPECT_EQ(g.Size.height(), 21 * 11 + 25 + 14 + 18);
  ASSERT_EQ(g.ColorButtons.size(), 73u);
  const QRect custom = g.ColorButtons.back();
  // A label 70 wide does not fit in three cells (63), so the button starts after the fourth, at
  // 91. The grid ends at 221 and a gap of 10 follows.
  EXPECT_EQ(custom, QRect(7 + 4 * 21, 32 + 9 * 21 + 10, 21, 21)) << "right of the label, rounded up to whole cells";
  // QRect::right() is the last column inside the rectangle, so the + 1 makes the add button adjoin
  // the custom one without a gap.
  EXPECT_EQ(g.AddButton, QRect(custom.right() + 1, custom.top(), 21, 21));
  EXPECT_EQ(g.Separator, QRect(7, custom.top() - 6, 168, 2));
  EXPECT_EQ(g.CustomLabel.left(), 14);
  EXPECT_EQ(g.CustomLabel.center().y(), custom.center().y());
  // The counts run through an empty grid, part-filled rows, the full rows at 8 and 16, and the 9
  // and 17 that start a new one. The custom button is appended after the colours, so back() finds
  // it even when count is 0.
  for (int32_t count = 0; count <= 17; ++count) {
    for (int32_t specials = 0; specials <= 2; ++specials) {
      const TColorPalGeometry row = ComputeColorPalGeometry(21, specials, count, true, 70, 15);
      const QRect last = row.ColorButtons.back();
      EXPECT_LT(last.bottom(), row.MoreButton.top()) << count << " colours, " << specials << " special";
      if (count > 0) {
        EXPECT_GT(last.top(), row.ColorButtons[size_t(count) - 1].bottom()) << count;
      }
      // (count + 7) / 8 rounds up to whole rows: 0 gives 0, 8 gives 1 and 9 gives 2.
      EXPECT_GT(row.Separator.top(), specials * 25 + ((count + 7) / 8) * 21) << count;
    }
  }
}

// The selection of the editor's list and the enabled states of Change, Delete, Up and Down.
struct TState {
  // -1 when no row is selected.
  int32_t selected;
  bool change, del, up, down;
  friend bool operator==(const TState&, const TState&) = default;
  // Lets a failed EXPECT_EQ print the selection and the four flags instead of raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const TState& s) {
    return out << s.selected << " " << s.change << s.del << s.up << s.down;
  }
};

class ColorPaletteTest : public test::TOptionsFixture {
protected:
  // The stored list starts with the marker ColPalAutoEntry, which is not a colour. Tests pass
  // plain colours and the marker is put in front here.
  void SetPalette(std::vector<uint32_t> colors) {
    colors.insert(colors.begin(), ColPalAutoEntry);
    Options().Colors.ColPal = colors;
  }
  // Skips the marker at the front, so the stored list must hold at least that one entry.
  std::vector<uint32_t> Palette() const {
    return {Options().Colors.ColPal.begin() + 1, Options().Colors.ColPal.end()};
  }
  // Collects the tags of the buttons that are down, special buttons before colours. Comparing the
  // whole list also catches a second button left pressed.
  static std::vector<uint32_t> Pressed(const TColorPal& pal) {
    std::vector<uint32_t> pressed;
    for (const TPalButton* b : pal.SpecialButtons())
      if (b->Down()) pressed.push_back(b->Tag);
    for (const TPalButton* b : pal.ColorButtons())
      if (b->Down()) pressed.push_back(b->Tag);
    return pressed;
  }
};

TEST_F(ColorPaletteTest, TheCurrentColourDecidesThePressedButtonAndTheCustomRow) {
  SetPalette({Red, Green});
  TColorPal pal;
  pal.HasNone = true;
  pal.NoneValue = 0xFFFFFF01;
  // A colour that no shown button carries gets the custom row. That includes the automatic colour
  // once its own button is hidden, while a mixed selection presses nothing and adds no row.
  const struct {
    const char* name;
    bool automatic;
    uint32_t current;
    bool custom;
    std::vector<uint32_t> pressed;
  } cases[] = {
      {"mixed", true, PalMixedColor, false, {}},
      {"palette colour", true, Green, false, {Green}},
      {"automatic", true, PalAutomaticColor, false, {PalAutomaticColor}},
      {"none", true, 0xFFFFFF01, false, {0xFFFFFF01}},
      {"other colour", true, Odd, true, {Odd}},
      {"automatic while hidden", false, PalAutomaticColor, true, {PalAutomaticColor}},
  };
  for (const auto& c : cases) {
    // The same palette goes through all the cases, so each Rebuild must also clear the pressed
    // button and custom row left by the case before.
    pal.HasAutomatic = c.automatic;
    pal.CurrentColor = c.current;
    pal.Rebuild();
    EXPECT_EQ(pal.HasCustomRow(), c.custom) << c.name;
    EXPECT_EQ(pal.ColorButtons().size(), 2u + (c.custom ? 1 : 0)) << c.name;
    EXPECT_EQ(pal.SpecialButtons().size(), c.automatic ? 2u : 1u) << c.name;
    // The palette is never shown here, so isVisible() would be false throughout. isVisibleTo asks
    // whether the button would appear if the palette did.
    EXPECT_EQ(pal.AddButton()->isVisibleTo(&pal), c.custom) << c.name;
    EXPECT_EQ(Pressed(pal), c.pressed) << c.name;
    if (c.custom) {
      EXPECT_EQ(pal.ColorButtons().back()->Tag, c.current) << c.name;
    }
  }
}

TEST_F(ColorPaletteTest, AnEmptyPaletteShowsOnlyTheSpecialButtonsTheCustomRowAndTheBottomRow) {
  SetPalette({});
  TColorPal pal;
  pal.CurrentColor = Odd;
  int rebuilt = 0;
  pal.OnRebuilt = [&](QObject*) { ++rebuilt; };
  pal.Rebuild();
  EXPECT_EQ(rebuilt, 1);
  EXPECT_EQ(pal.SpecialButtons().size(), 1u);
  ASSERT_EQ(pal.ColorButtons().size(), 1u);
  EXPECT_TRUE(pal.HasCustomRow());
  // The label's measures are passed as 0 because the overall size is expected not to depend on
  // them.
  EXPECT_EQ(pal.size(), ComputeColorPalGeometry(ScaleUI(21), 1, 0, true, 0, 0).Size);
  EXPECT_LT(pal.ColorButtons()[0]->geometry().bottom(), pal.MoreButton()->geometry().top());
}

TEST_F(ColorPaletteTest, ChoosingAddingAndMoreColors) {
  SetPalette({Red});
  TColorPal pal;
  pal.CurrentColor = Odd;
  int changes = 0, closes = 0, paletteChanges = 0;
  pal.OnChange = [&](QObject*) { ++changes; };
  pal.OnCloseRequest = [&](QObject*) { ++closes; };
  pal.OnPaletteChanged = [&](QObject*) { ++paletteChanges; };
  pal.Rebuild();

  // Stores the custom colour at the end of the palette in Options() and rebuilds, so the colour
  // moves from the custom row into the grid and stays pressed. It is not a new choice: OnChange
  // stays silent, as the count of 1 after the later click shows.
  pal.AddCustomColor();
  EXPECT_EQ(Palette(), (std::vector<uint32_t>{Red, Odd}));
  EXPECT_FALSE(pal.HasCustomRow()) << "the custom colour became an ordinary button";
  EXPECT_EQ(pal.ColorButtons().size(), 2u);
  EXPECT_EQ(Pressed(pal), std::vector<uint32_t>{Odd});
  EXPECT_EQ(paletteChanges, 1);

  pal.ColorButtons()[0]->click();
  EXPECT_EQ(pal.CurrentColor, Red);
  EXPECT_EQ(Pressed(pal), std::vector<uint32_t>{Red});
  EXPECT_EQ(changes, 1);

  uint32_t started = 0;
  std::optional<uint32_t> answer;
  // Captures answer by reference, so assigning it later changes what the next call returns. While
  // it is empty the dialog counts as cancelled.
  pal.PickColor = [&](QWidget*, uint32_t start) {
    started = start;
    return answer;
  };
  // MoreCols differs from the current colour, Red, which shows that the dialog starts from the
  // last colour picked in it and not from the current one.
  Options().Colors.MoreCols = int32_t(Green);
  pal.MoreColorsClick();
  EXPECT_EQ(started, Green);
  // The request to close comes even when the dialog is cancelled.
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(changes, 1) << "a cancelled colour dialog changes nothing";
  EXPECT_EQ(pal.CurrentColor, Red);

  // An accepted colour becomes current and is remembered in MoreCols. Blue is not in the palette,
  // so the custom row returns.
  answer = Blue;
  pal.MoreColorsClick();
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(pal.CurrentColor, Blue);
  EXPECT_EQ(Options().Colors.MoreCols, int32_t(Blue));
  EXPECT_TRUE(pal.HasCustomRow());
  EXPECT_EQ(Palette(), (std::vector<uint32_t>{Red, Odd})) << "only the add button stores a colour";
}

TEST_F(ColorPaletteTest, HintsNameTheColoursWithTheHotKeysOfTheColourCommand) {
  SetPalette({Red, Odd});
  SetResourceFolder(test::CompiledResourceDir());
  CreateHotKeyManager();
  const THotKeyChord ctrlK = MakeChord(4, 'K');
  // A hot key belongs to a command together with its colour, so the hint must look up both. Red
  // and the automatic colour get one each, and Odd gets none.
  HotKeyManager().AddItemHotKey(HotKeyItem::FontColor, TVarCommand_Param{{}, int32_t(Red)}, ctrlK);
  HotKeyManager().AddItemHotKey(HotKeyItem::FontColor, TVarCommand_Param{{}, int32_t(PalAutomaticColor)}, MakeChord(4, 'J'));
  TColorPal pal;
  pal.Command = Cmd::FontColor;
  pal.Rebuild();
  const QString red = QString::fromStdString(TColorManager::GetColorName(int32_t(Red)));
  EXPECT_EQ(pal.ColorButtons()[0]->toolTip(), red + " (" + QString::fromStdString(HotKeyToText(ctrlK)) + ")");
  EXPECT_EQ(pal.ColorButtons()[1]->toolTip(), "RGB(86,52,18)");
  EXPECT_EQ(pal.SpecialButtons()[0]->toolTip(), QString::fromStdString(HotKeyToText(MakeChord(4, 'J'))));
  // Same colours, other command: the font colour's keys no longer match. The colour button keeps
  // its name, while the automatic button, whose hint was the key alone, ends up with none.
  pal.Command = Cmd::Highlight;
  pal.Rebuild();
  EXPECT_EQ(pal.ColorButtons()[0]->toolTip(), red) << "the highlight has hot keys of its own";
  EXPECT_EQ(pal.SpecialButtons()[0]->toolTip(), "");
  // The manager and the resource folder are global and are put back for later tests. The checks
  // above are EXPECTs, which do not leave the test early, so this part is reached after a failed
  // one too.
  FreeHotKeyManager();
  SetResourceFolder({});
}

TEST_F(ColorPaletteTest, TheEditorKeepsASoundSelectionAndButtonStates) {
  TEditColPalFrm form({Red, Green, Blue});
  // Reads the form anew on each call, so one expression serves after every step.
  const auto state = [&] {
    return TState{form.Selected(), form.EditBtn->isEnabled(), form.DelBtn->isEnabled(), form.UpBtn->isEnabled(),
                  form.DownBtn->isEnabled()};
  };
  // Up needs a row above the selection and Down a row below it, so the first of three rows has
  // Down alone.
  EXPECT_EQ(state(), (TState{0, true, true, false, true}));
  // The selection travels with the moved colour, so a second click carries Red on to the end.
  form.DownBtnClick();
  EXPECT_EQ(form.Colors(), (std::vector<uint32_t>{Green, Red, Blue}));
  EXPECT_EQ(state(), (TState{1, true, true, true, true}));
  form.DownBtnClick();
  EXPECT_EQ(form.Colors(), (std::vector<uint32_t>{Green, Blue, Red}));
  EXPECT_EQ(state(), (TState{2, true, true, true, false}));
  form.UpBtnClick();
  EXPECT_EQ(form.Colors(), (std::vector<uint32_t>{Green, Red, Blue}));
  EXPECT_EQ(form.Selected(), 1);

  form.LstBx->setCurrentRow(2);
  form.DelBtnClick();
  EXPECT_EQ(form.Colors(), (std::vector<uint32_t>{Green, Red}));
  EXPECT_EQ(state(), (TState{1, true, true, true, false})) << "deleting the last selects the new last";
  // Deleting row 0 of two moves the remaining colour up into row 0. As the single row it can move
  // neither way.
  form.LstBx->setCurrentRow(0);
  form.DelBtnClick();
  EXPECT_EQ(state(), (TState{0, true, true, false, false})) << "the same position";
  form.DelBtnClick();
  EXPECT_TRUE(form.Colors().empty());
  EXPECT_EQ(state(), (TState{-1, false, false, false, false})) << "deleting the only colour leaves no selection";

  TEditColPalFrm empty({});
  EXPECT_EQ(empty.Selected(), -1);
  EXPECT_FALSE(empty.EditBtn->isEnabled());
  EXPECT_FALSE(empty.DownBtn->isEnabled());
}

TEST_F(ColorPaletteTest, TheEditorAddsAndChangesColoursWithTheirNames) {
  TEditColPalFrm form({Red, Green});
  std::optional<uint32_t> answer = Green;
  uint32_t started = 1;
  form.PickColor = [&](QWidget*, uint32_t start) {
    started = start;
    return answer;
  };
  // Picking a listed colour adds no duplicate but selects its row, here row 1.
  form.NewBtnClick();
  EXPECT_EQ(form.Colors(), (std::vector<uint32_t>{Red, Green})) << "a colour already listed is selected";
  EXPECT_EQ(form.Selected(), 1);
  answer = Odd;
  form.NewBtnClick();
  EXPECT_EQ(form.Colors(), (std::vector<uint32_t>{Red, Green, Odd}));
  EXPECT_EQ(form.Selected(), 2);
  EXPECT_EQ(form.LstBx->item(2)->text(), "RGB(86,52,18)");

  // Change replaces the colour in place, so the order of the others and the length of the list
  // stay as they were.
  form.LstBx->setCurrentRow(0);
  answer = Blue;
  form.EditBtnClick();
  EXPECT_EQ(started, Red) << "the dialog starts from the selected colour";
  EXPECT_EQ(form.Colors(), (std::vector<uint32_t>{Blue, Green, Odd}));
  EXPECT_EQ(form.LstBx->item(0)->text(), QString::fromStdString(TColorManager::GetColorName(int32_t(Blue))));
  answer.reset();
  form.EditBtnClick();
  EXPECT_EQ(form.Colors(), (std::vector<uint32_t>{Blue, Green, Odd}));
}

// Runs the dialog, acting on it once it is open, then pressing the row button of `kind`.
bool RunEditor(const std::function<void(TEditColPalFrm&)>& act, uint8_t kind) {
  bool acted = false;
  // The dialog blocks in its own event loop, so the action is queued beforehand and runs once that
  // loop starts. Capturing by reference works because this function does not return until the
  // dialog has closed.
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<TEditColPalFrm*>(QApplication::activeModalWidget());
    if (!form) return;
    acted = true;
    act(*form);
    form->DlgButtons().Button(kind)->click();
  });
  const bool result = ExecuteEditColPalDialog();
  EXPECT_TRUE(acted);
  return result;
}

TEST_F(ColorPaletteTest, TheEditorChangesThePaletteOnlyWithOk) {
  SetPalette({Red, Odd});
  // Restoring the defaults alters the dialog's own list, which Cancel discards.
  EXPECT_FALSE(RunEditor([](TEditColPalFrm& form) { form.RestoreBtnClick(); }, DlgButtonKind::Cancel));
  EXPECT_EQ(Palette(), (std::vector<uint32_t>{Red, Odd}));

  EXPECT_TRUE(RunEditor(
      [](TEditColPalFrm& form) {
        form.RestoreBtnClick();
        EXPECT_EQ(form.Selected(), 0);
      },
      DlgButtonKind::Ok));
  EXPECT_EQ(Palette(), DefaultPaletteColors());
  EXPECT_EQ(Palette().size(), 72u);
  EXPECT_EQ(Options().Colors.ColPal.front(), ColPalAutoEntry);

  // Each deletion leaves another row selected until the list is empty, so the loop ends.
  EXPECT_TRUE(RunEditor(
      [](TEditColPalFrm& form) {
        while (!form.Colors().empty()) form.DelBtnClick();
      },
      DlgButtonKind::Ok));
  EXPECT_EQ(Options().Colors.ColPal, std::vector<uint32_t>{ColPalAutoEntry}) << "an empty palette keeps its marker";
}

TEST_F(ColorPaletteTest, TheToolbarPaletteDropsBelowItsButtonAndReportsTheChoice) {
  SetPalette({Red, Green});
  QWidget owner;
  std::vector<uint32_t> chosen;
  TColorPalSetup setup;
  setup.CurrentColor = Green;
  std::vector<bool> showing;
  TToolbarComboHooks hooks;
  // Records both calls, since the hook must be on before the window appears and off again
  // afterwards.
  hooks.ToolWindowShowing = [&](bool on) { showing.push_back(on); };
  InstallToolbarComboHooks(hooks);
  TColorPalForm& form = ShowToolbarColorPalette(&owner, QRect(100, 50, 30, 24), setup,
                                                [&](uint32_t color) { chosen.push_back(color); });
  // The hook refers to a local vector, so it is taken out as soon as it has served, and the second
  // opening below is not recorded.
  InstallToolbarComboHooks({});
  EXPECT_EQ(showing, (std::vector<bool>{true, false})) << "the main window knows a tool window is appearing";
  EXPECT_TRUE(form.isVisible());
  // The left edge of the button's rectangle, and its top plus its height: 50 + 24 = 74.
  EXPECT_EQ(form.pos(), QPoint(100, 74));
  EXPECT_EQ(form.size(), form.Pal().size());
  EXPECT_EQ(Pressed(form.Pal()), std::vector<uint32_t>{Green});

  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&form, &escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(chosen.empty()) << "Escape closes without a change";

  // Opens the same form again, so the reference from the first call remains good for the click.
  ShowToolbarColorPalette(&owner, QRect(100, 50, 30, 24), setup, [&](uint32_t color) { chosen.push_back(color); });
  form.Pal().ColorButtons()[0]->click();
  EXPECT_EQ(chosen, std::vector<uint32_t>{Red});
  EXPECT_FALSE(form.isVisible());
}

TEST_F(ColorPaletteTest, TheComboBoxDropsThePaletteInsteadOfAList) {
  SetPalette({Red, Green});
  QWidget owner;
  auto* box = new TColorPalComboBox(&owner);
  box->setGeometry(10, 10, 120, 24);
  owner.show();
  // Set before OnChange is assigned, so the count below covers nothing but the click.
  box->SetColor(Red);
  int changes = 0;
  box->OnChange = [&](QObject*) { ++changes; };
  box->showPopup();
  EXPECT_TRUE(box->Form().isVisible());
  // The palette opens at the box's lower left corner, in screen coordinates.
  EXPECT_EQ(box->Form().pos(), box->mapToGlobal(QPoint(0, box->height())));
  EXPECT_EQ(Pressed(box->Pal()), std::vector<uint32_t>{Red});
  box->Pal().ColorButtons()[1]->click();
  EXPECT_FALSE(box->Form().isVisible());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(box->Color(), Green);
}

}  // namespace
}  // namespace tessarin
