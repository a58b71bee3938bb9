/*
 * Exercises the options dialog from single controls up to the complete modal run. The form edits
 * its own TOptionsDialogData, copied from the options, and its controls write there at once; the
 * options change only when that data is stored after an OK. The fixture provides fixed system
 * colours, a colour manager and scripted answers to questions, and records what was asked and
 * previewed. Calls that block in a modal window are driven by a timer queued beforehand.
 */
#include "ui/dialogs/options/OptionsForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "controls/TDlgButtons.h"
#include "controls/TValidationEdit.h"
#include "foundation/FormatRecords.h"
#include "foundation/TColorManager.h"
#include "support/OptionsFixture.h"
#include "ui/dialogs/TColorBox.h"

namespace tessarin::test {
namespace {

// Calls the button handler directly, so it also works on a form that has not been shown.
void Press(TStdDlgForm& form, uint8_t kind) { form.DlgButtons().ButtonClick(*form.DlgButtons().Button(kind)); }

// Gives the colour code fixed values, so the results do not depend on the desktop the tests run
// on.
class TWindowColors final : public ISystemColors {
public:
  int32_t SysColor(int32_t index) const override { return index == 8 ? 0 : 0xFFFFFF; }
};

class OptionsFormTest : public TOptionsFixture {
protected:
  // The colour manager is shared by the whole process. It is created only if none exists, and
  // FMadeColors records this so that the destructor frees no manager made elsewhere.
  OptionsFormTest() {
    SetSystemColors(&FColors);
    if (!ColorManagerExists()) {
      CreateColorManager();
      FMadeColors = true;
    }
  }
  // The system colours point to the member FColors and must be unset before it dies, after the
  // manager is gone. Resetting the dialog memory keeps the page one test ended on from reaching
  // the next.
  ~OptionsFormTest() override {
    if (FMadeColors) FreeColorManager();
    SetSystemColors(nullptr);
    OptionsDialogMemory() = {};
  }
  TWindowColors FColors;
  bool FMadeColors = false;
  // Takes a snapshot: a test that needs other options has to change them before calling this.
  TOptionsDialogData Data() { return TOptionsDialogData::FromOptions(Options()); }
  // Questions are answered from the script, in order.
  TOptionsDialogHooks Answering(std::vector<TModalResult> answers) {
    TOptionsDialogHooks hooks;
    // The lambda owns the script and removes each answer as it is used, hence mutable. Once the
    // script is empty, a question gets Cancel, so an unexpected one cannot block the test; its
    // index is still recorded in Asked.
    hooks.Ask = [this, answers = std::move(answers)](const std::u16string&, uint8_t, TMessageButtons, uint8_t index) mutable {
      Asked.push_back(index);
      if (answers.empty()) return TModalResult(MsgResult::Cancel);
      const TModalResult answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    };
    hooks.PreviewColors = [this](const TColorScheme& scheme, bool) { Previewed.push_back(scheme.SaveToString()); };
    return hooks;
  }
  std::vector<uint8_t> Asked;
  std::vector<std::string> Previewed;
};

// Each box sets or clears exactly its own bit of its own word, the others keeping their value.
TEST_F(OptionsFormTest, EveryCheckBoxTogglesItsOwnBit) {
  struct TCase {
    const char16_t* Caption;
    TOptionWord Word;
    uint32_t Bit;
    // True where a ticked box means a cleared bit: "Main menu" is ticked while 0x01 of the full
    // screen word is 0.
    bool Inverted;
  };
  const TCase cases[] = {
      {u"Use M&y Favorite Fonts only", TOptionWord::GeneralFlags, 0x10, false},
      {u"Main m&enu", TOptionWord::FullScreenGui, 0x01, true},
      {u"&Windows Taskbar", TOptionWord::FullScreenGui, 0x80, true},
      {u"&Hide Document Bar for single document", TOptionWord::ViewFlags, 0x100, false},
      {u"Clipboard &History", TOptionWord::EditFlags, 0x800, false},
      {u"H&ighlight instances of selected text", TOptionWord::EditFlags, 0x10000, true},
      {u"Fast na&vigation", TOptionWord::EditFlags, 0x100000, true},
      {u"Download images from the &Web", TOptionWord::LoadSaveFlags, 0x200, false},
      {u"Suggest saving &documents to:", TOptionWord::LoadSaveFlags, 0x80, false},
      {u"Report &doubled words", TOptionWord::SpellFlags, 0x40, false},
  };
  for (const TCase& c : cases) {
    // A new form for each case starts from the same options, so an earlier toggle cannot hide a
    // wrong one.
    TOptionsEditorForm form(Data(), {}, {});
    QCheckBox* box = form.Check(c.Caption);
    ASSERT_NE(box, nullptr) << QString::fromStdU16String(c.Caption).toStdString();
    const uint32_t before = OptionWordValue(form.Data(), c.Word);
    EXPECT_EQ(box->isChecked(), ((before & c.Bit) != 0) != c.Inverted);
    box->click();
    const uint32_t after = OptionWordValue(form.Data(), c.Word);
    // The exclusive or leaves just the bits that changed; it equals c.Bit only if that bit flipped
    // and no other did.
    EXPECT_EQ(after ^ before, c.Bit) << QString::fromStdU16String(c.Caption).toStdString();
    EXPECT_EQ(box->isChecked(), ((after & c.Bit) != 0) != c.Inverted);
  }
}

TEST_F(OptionsFormTest, OkCopiesTheDialogIntoTheOptionsAndCancelLeavesThem) {
  const uint32_t edit = Options().Edit.Flags;
  {
    TOptionsEditorForm form(Data(), {}, {});
    form.Check(u"Clipboard &History")->click();
    form.Check(u"Download images from the &Web")->click();
    Press(form, DlgButtonKind::Cancel);
    // The cancelled form still holds the edit in its own data, which shows that the options were
    // protected by the copy and not by reverting the controls.
    EXPECT_NE(form.Data().Edit.Flags, edit);
  }
  EXPECT_EQ(Options().Edit.Flags, edit);
  TOptionsEditorForm form(Data(), {}, {});
  form.Check(u"Clipboard &History")->click();
  form.UserNameEdt->setText("Ada");
  form.HistEdt->setText("7");
  Press(form, DlgButtonKind::Ok);
  ASSERT_EQ(form.ModalResult(), MsgResult::Ok);
  // OK by itself only validates and closes the form; copying into the options is the caller's
  // step.
  form.Data().StoreInto(Options());
  EXPECT_EQ(Options().Edit.Flags, edit ^ 0x800u);
  EXPECT_EQ(Options().General.UsrName, "Ada");
  EXPECT_EQ(Options().General.DocsToKeep, 7);
}

TEST_F(OptionsFormTest, SpecialSymbolsKeepTheirFixedBitAndAllSwitchesTheSeven) {
  TOptionsEditorForm form(Data(), {}, {});
  EXPECT_TRUE(form.ViewAllSymbChkBx->isChecked());
  for (const char16_t* caption : {u"&Tab characters", u"&Spaces", u"&Paragraph end marks", u"Optional h&yphens",
                                  u"Book&mark delimiters", u"F&ootnote/endnote automatic marks", u"Inde&x entries"})
    form.Check(caption)->click();
  // Seven clicks clear the seven low bits, so 0xFF becomes 0x80. No box stands for the remaining
  // bit, and the switch for all symbols must leave it set in both directions.
  EXPECT_EQ(form.Data().View.SpecSymbTypesEx, 0x80);
  EXPECT_FALSE(form.ViewAllSymbChkBx->isChecked());
  form.ViewAllSymbChkBx->click();
  EXPECT_EQ(form.Data().View.SpecSymbTypesEx, 0xFF);
  EXPECT_TRUE(form.Check(u"&Spaces")->isChecked());
  form.ViewAllSymbChkBx->click();
  EXPECT_EQ(form.Data().View.SpecSymbTypesEx, 0x80);
}

TEST_F(OptionsFormTest, SafeguardSwitchWritesThreeMinutesOrOff) {
  TOptionsEditorForm form(Data(), {}, {});
  ASSERT_TRUE(form.SafeguardChkBx->isChecked());
  form.SafeguardChkBx->click();
  EXPECT_EQ(form.Data().LoadSave.AutoSave, 0);
  EXPECT_TRUE(form.SafeguardIntEdt->text().isEmpty());
  // Switching on again writes 3 minutes and needs no earlier interval; 0 is the value for off. A
  // typed interval then goes straight into the data.
  form.SafeguardChkBx->click();
  EXPECT_EQ(form.Data().LoadSave.AutoSave, 3);
  form.SafeguardIntEdt->setText("45");
  EXPECT_EQ(form.Data().LoadSave.AutoSave, 45);
}

TEST_F(OptionsFormTest, AnInvalidHistoryCountKeepsTheDialogOpen) {
  TOptionsEditorForm form(Data(), {}, {});
  form.HistEdt->setText("31");
  // Shared because the timer holds its own copy of poll, which may run after this test has
  // returned. It then sees true and leaves before touching the local poll, captured by reference.
  auto finished = std::make_shared<bool>(false);
  std::function<void()> poll = [&, finished] {
    if (*finished) return;
    // OK blocks in a message box about the invalid count. The timer looks every 2 ms until that
    // box is up and closes it, which lets Press return.
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
    else QTimer::singleShot(2, poll);
  };
  QTimer::singleShot(0, poll);
  Press(form, DlgButtonKind::Ok);
  *finished = true;
  // 0 means that no result was set, so the dialog is still open for a correction.
  EXPECT_EQ(form.ModalResult(), 0);
}

TEST_F(OptionsFormTest, SpellingAsYouTypeAndZavuzAvevGoTogether) {
  // Both flags have to be in the options before Data() copies them into the forms.
  Options().Spellcheck.Flags2 |= SpellFlag::AsYouType;
  Options().Edit.Flags |= EditFlag::ZavuzAvevOn;
  {
    // No keeps the box checked and Zavuz Avev on.
    TOptionsEditorForm form(Data(), {}, Answering({MsgResult::No}));
    form.SplChkAsYouTypeChkBx->click();
    EXPECT_EQ(Asked, std::vector<uint8_t>{40});
    EXPECT_TRUE(form.SplChkAsYouTypeChkBx->isChecked());
    EXPECT_TRUE(form.Data().Spellcheck.Flags2 & SpellFlag::AsYouType);
    EXPECT_TRUE(form.Data().Edit.Flags & EditFlag::ZavuzAvevOn);
  }
  // The record belongs to the fixture and still holds the question put by the first form.
  Asked.clear();
  TOptionsEditorForm form(Data(), {}, Answering({MsgResult::Yes, MsgResult::Yes}));
  form.SplChkAsYouTypeChkBx->click();
  EXPECT_FALSE(form.SplChkAsYouTypeChkBx->isChecked());
  EXPECT_FALSE(form.Data().Spellcheck.Flags2 & SpellFlag::AsYouType);
  EXPECT_FALSE(form.Data().Edit.Flags & EditFlag::ZavuzAvevOn);
  // This flag remembers that Zavuz Avev went off together with spelling. It is the reason for the
  // second question, 41, when spelling returns, and is cleared once Zavuz Avev is on again.
  EXPECT_TRUE(form.Data().Edit.Flags & EditFlag::ZavuzAvevOffWithSpelling);
  EXPECT_FALSE(form.Check(u"&Underline misspellings")->isEnabled());
  // Switching spelling on again offers Zavuz Avev back.
  form.SplChkAsYouTypeChkBx->click();
  EXPECT_EQ(Asked, (std::vector<uint8_t>{40, 41}));
  EXPECT_TRUE(form.Data().Edit.Flags & EditFlag::ZavuzAvevOn);
  EXPECT_FALSE(form.Data().Edit.Flags & EditFlag::ZavuzAvevOffWithSpelling);
}

TEST_F(OptionsFormTest, SpellingFlagsAreRebuiltFromTheBoxesAndTheKeptBit) {
  Options().Spellcheck.Flags2 = 0xFFFF;
  TOptionsEditorForm form(Data(), {}, {});
  form.Check(u"Ignore &capitalized words")->click();
  // The bits add up to 0x1FE: from 0xFFFF, 0x01 is gone and so is everything from 0x200 up. The
  // word is put together anew, so bits without a box are lost unless kept on purpose.
  EXPECT_EQ(form.Data().Spellcheck.Flags2, 0x20 | 0x80 | 0x100 | 0x2 | 0x4 | 0x8 | 0x10 | 0x40);
}

TEST_F(OptionsFormTest, HyperlinkColourAndUnderline) {
  Options().Edit.HyperlinkFormat[CharValue::Underline] = 1;
  Options().Edit.HyperlinkFormat[CharValue::FontColor] = 0xFF0000;
  TOptionsEditorForm form(Data(), {}, {});
  EXPECT_TRUE(form.HLinkULineChkBx->isChecked());
  EXPECT_EQ(form.HLinkColCmbBx->Value(), 0xFF0000);
  // The automatic colour is an unsigned constant while the box and the format store signed
  // numbers. The casts in both directions keep the same 32 bits.
  form.HLinkColCmbBx->SetValue(int32_t(HyperlinkAutoColor));
  form.HLinkULineChkBx->click();
  EXPECT_EQ(uint32_t(form.Data().Edit.HyperlinkFormat[CharValue::FontColor]), HyperlinkAutoColor);
  EXPECT_EQ(form.Data().Edit.HyperlinkFormat[CharValue::Underline], 0);
}

TEST_F(OptionsFormTest, SchemesPreviewAndOnlyUserSchemesAreSavedOrDeleted) {
  TOptionsEditorForm form(Data(), {}, Answering({}));
  ASSERT_EQ(int32_t(form.Schemes().size()), BuiltInColorSchemeCount);
  EXPECT_EQ(form.ColSchemeCmbBx->currentText(), "Standard");
  form.ChooseScheme(1);
  EXPECT_EQ(form.ColSchemeCmbBx->currentText(), "Deep Blue");
  // Opening the form previews nothing; choosing a scheme previews it exactly once.
  ASSERT_EQ(Previewed.size(), 1u);
  EXPECT_EQ(Previewed[0], form.Schemes()[1].SaveToString());
  EXPECT_TRUE(form.ColorsPreviewed());

  // Built-in names are refused whatever their case; a new name goes after the built-in ones.
  auto closeBoxes = std::make_shared<bool>(false);
  // Unlike a poll that stops at the first box, this one goes on after closing one, since several
  // of the calls below may each open a box.
  std::function<void()> poll = [&, closeBoxes] {
    if (*closeBoxes) return;
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
    QTimer::singleShot(2, poll);
  };
  QTimer::singleShot(0, poll);
  // Differs from the built-in "Standard" only in case and must be refused all the same.
  EXPECT_FALSE(form.SaveSchemeAs(u"standard"));
  EXPECT_FALSE(form.SaveSchemeAs(u""));
  EXPECT_TRUE(form.SaveSchemeAs(u"Mine"));
  ASSERT_EQ(int32_t(form.Schemes().size()), BuiltInColorSchemeCount + 1);
  EXPECT_EQ(form.ColSchemeCmbBx->currentText(), "Mine");
  form.ChooseScheme(1);
  // Scheme 1 is built in, so the deletion must leave the list as it is.
  form.DeleteScheme();
  EXPECT_EQ(int32_t(form.Schemes().size()), BuiltInColorSchemeCount + 1);
  // Indexes start at 0, so the count of built-in schemes is the index of the first user scheme,
  // here "Mine".
  form.ChooseScheme(BuiltInColorSchemeCount);
  form.DeleteScheme();
  *closeBoxes = true;
  EXPECT_EQ(int32_t(form.Schemes().size()), BuiltInColorSchemeCount);
}

TEST_F(OptionsFormTest, AColourOfAnItemEditsTheSchemeAndDropsTheSelection) {
  TOptionsEditorForm form(Data(), {}, Answering({}));
  form.ColItemLstBx->setCurrentRow(3);
  form.ColCmbBx->SetValue(0x00FF00);
  // The row in the item list is also the index into the scheme's colours.
  EXPECT_EQ(form.Data().Colors.ColorScheme.Colors[3], 0x00FF00);
  // The edited colours no longer belong to a listed scheme, so nothing is selected and there is
  // nothing to delete.
  EXPECT_EQ(form.ColSchemeCmbBx->currentIndex(), -1);
  EXPECT_FALSE(form.DelColSchemeBtn->isEnabled());
  EXPECT_FALSE(Previewed.empty());
}

TEST_F(OptionsFormTest, CancelAfterAPreviewPutsTheColoursBackAndOkApplies) {
  int32_t restored = 0, applied = 0;
  TOptionsApplyHooks apply;
  apply.RestoreColors = [&] { ++restored; };
  apply.ApplyChanges = [&] { ++applied; };
  const std::string before = Options().Colors.ColorScheme.SaveToString();
  // Queued first because ExecuteOptionsDialog does not return until the form closes. The timer
  // fires inside its event loop, where the form is the active modal widget.
  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TOptionsEditorForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->ChooseScheme(1);
    Press(*form, DlgButtonKind::Cancel);
  });
  EXPECT_FALSE(ExecuteOptionsDialog(OptionsPage::Colors, {}, apply));
  // Only the preview had reached the screen, so cancelling puts the colours back once and applies
  // nothing.
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(applied, 0);
  EXPECT_EQ(Options().Colors.ColorScheme.SaveToString(), before);
  // The page is remembered after a cancel as well.
  EXPECT_EQ(OptionsDialogMemory().Page, OptionsPage::Colors);

  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TOptionsEditorForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->ChooseScheme(1);
    form->Check(u"Main m&enu")->click();
    Press(*form, DlgButtonKind::Ok);
  });
  // The menu stays in full screen; checking "Main menu" hides it.
  Options().View.FS_GUI = 0x81;
  bool toggled = false;
  int32_t toggles = 0;
  apply.InFullScreen = [] { return true; };
  apply.ToggleFullScreen = [&] {
    ++toggles;
    toggled = true;
  };
  EXPECT_TRUE(ExecuteOptionsDialog(OptionsPage::General, {}, apply));
  EXPECT_EQ(applied, 1);
  // Still 1 from the cancelled run: an accepted dialog must not put the old colours back.
  EXPECT_EQ(restored, 1);
  TColorScheme deepBlue;
  // Loading and saving the built-in text brings both sides into the same written form before they
  // are compared.
  deepBlue.LoadFromString(BuiltInColorSchemes()[1].Colors);
  EXPECT_EQ(Options().Colors.ColorScheme.SaveToString(), deepBlue.SaveToString());
  EXPECT_EQ(Options().View.FS_GUI & 0x01, 0);
  // Leaving and entering full screen again shows the new set.
  EXPECT_TRUE(toggled);
  // Two calls, one to leave full screen and one to enter it again.
  EXPECT_EQ(toggles, 2);
}

TEST_F(OptionsFormTest, LoadFromFileAsksThenQueuesTheRestartAndCloses) {
  std::filesystem::path queued;
  TOptionsDialogHooks hooks = Answering({MsgResult::Yes});
  hooks.ChooseSettingsFile = [](bool saving, const std::filesystem::path&) -> std::optional<std::filesystem::path> {
    EXPECT_FALSE(saving);
    return std::filesystem::path("/tmp/other.ini");
  };
  hooks.QueueLoadSettings = [&](const std::filesystem::path& file) { queued = file; };
  TOptionsEditorForm form(Data(), {}, std::move(hooks));
  form.LoadFromFile();
  EXPECT_EQ(queued, "/tmp/other.ini");
  EXPECT_TRUE(form.RestartQueued());
  // Ends as Cancel although the user agreed, so the settings in the dialog are not stored as if OK
  // had been pressed.
  EXPECT_EQ(form.ModalResult(), MsgResult::Cancel);
}

// The program closes after Load from File; when the user cancels that close, the restart is taken
// back instead of striking at some later exit.
TEST_F(OptionsFormTest, ACancelledCloseAfterLoadFromFileTakesTheRestartBack) {
  // Runs once with the close refused and once with it carried out.
  for (const bool closes : {false, true}) {
    bool queued = false;
    TOptionsDialogHooks hooks = Answering({MsgResult::Yes});
    hooks.ChooseSettingsFile = [](bool, const std::filesystem::path&) -> std::optional<std::filesystem::path> {
      return std::filesystem::path("/tmp/other.ini");
    };
    hooks.QueueLoadSettings = [&](const std::filesystem::path&) { queued = true; };
    hooks.DropQueuedLoad = [&] { queued = false; };
    TOptionsApplyHooks apply;
    int32_t exits = 0;
    // Returns whether the program really closes, which decides if the queued load may stay.
    apply.ExitProgram = [&] {
      ++exits;
      return closes;
    };
    QTimer::singleShot(0, [] {
      auto* form = qobject_cast<TOptionsEditorForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      form->LoadFromFile();
    });
    EXPECT_FALSE(ExecuteOptionsDialog(OptionsPage::General, std::move(hooks), apply));
    EXPECT_EQ(exits, 1);
    // A refused close must have called DropQueuedLoad; a successful one has to leave the load
    // queued for the restart.
    EXPECT_EQ(queued, closes) << closes;
  }
}

}  // namespace
}  // namespace tessarin::test
