/*
 * Tests TCommandManager as a whole: names and hints, check states, running commands and choosing
 * the document they act on. The fixture wires it to fakes for handlers, enabling, hot keys and
 * windows, and to small functions that read fixture fields, so a test changes a field and the next
 * call sees it. A command is first checked for being enabled, then passed to the handler of its
 * block, which the fake records with its document and parameter; popups are hidden either way. The
 * last test uses the program-wide manager, which is separate from the fixture's own.
 */
#include "ui/commands/TCommandManager.h"

#include <gtest/gtest.h>

#include "document/model/TDoc.h"
#include "document/model/THighlighting.h"
#include "foundation/UndefValue.h"
#include "foundation/Errors.h"
#include "foundation/Resources.h"
#include "foundation/TOptions.h"
#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"
#include "support/TestPaths.h"
#include "ui/commands/CommandFakes.h"

namespace tessarin {

namespace {

class CommandManagerTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    // Names and hints are read from the resource folder, so it has to be set before the first
    // lookup; TearDown clears it again for the tests that follow.
    SetResourceFolder(test::SourceDir() / "resources");
    Handlers.Manager = &Manager;
    // The manager gets addresses and functions, not values: raising Now or changing Separator in
    // the middle of a test takes effect at once.
    Manager.SetServices({&Handlers, &Enabling, &HotKeys, &Windows, [this] { return Now; }, [this] { return Separator; },
                         [](int32_t color) { return "Color " + std::to_string(color); }});
  }
  void TearDown() override {
    SetResourceFolder({});
    TOptionsFixture::TearDown();
  }

  std::unique_ptr<TDoc> MakeDoc(std::string_view text = "Hello world\n") { return Builder.Build(text); }

  test::TFakeHandlers Handlers;
  test::TFakeEnabling Enabling;
  test::TFakeHotKeys HotKeys;
  test::TFakeWindows Windows;
  int32_t Now = 5000;
  char Separator = '.';
  test::TDocBuilder Builder;
  // Declared last and so destroyed first, while the fakes it points to still exist.
  TCommandManager Manager;
};

}  // namespace

TEST_F(CommandManagerTest, NamesComeFromTheTableWithSharedAndComputedNames) {
  const struct {
    int32_t id;
    const char* name;
  } cases[] = {
      {180, "Save document"},  {4537, "New bookmark"},   {5301, "New index entry"}, {660, "Install to removable drive"},
      {4225, "Previous page"}, {4226, "Next page"},      {206100, "Zoom"},           {150100, "Toolbar separator"},
      {812, "Unknown command"}, {200000, "Unknown command"},
  };
  for (const auto& c : cases) EXPECT_EQ(Manager.GetCommandName(c.id), c.name) << c.id;
  EXPECT_TRUE(Manager.HintsLoaded());

  // The last argument asks for an empty text instead of "Unknown command", so a caller can tell
  // that a number has no name.
  EXPECT_EQ(Manager.GetCommandName(812, false, false, true), "");
  Windows.Portable = true;
  EXPECT_EQ(Manager.GetCommandName(660), "Install to PC");
  // The names of 4225 and 4226 are computed from the kind of object being navigated: "page" at the
  // start, "table" for 12.
  Options().Internal.NavObjType = 12;
  EXPECT_EQ(Manager.GetCommandName(4225), "Previous table");
  EXPECT_EQ(Manager.GetCommandName(4226), "Next table");
  Options().Internal.NavObjType = 13;
  // A kind without a name of its own gives the fallback text, not half a name such as "Next".
  EXPECT_EQ(Manager.GetCommandName(4226), "Unknown command");
}

TEST_F(CommandManagerTest, NamesTakeHotKeyAndCategoryOnRequest) {
  // 12080 and 6160 are not asked for directly; their keys are here for the siblings 212200 and
  // 206100 to borrow.
  HotKeys.Keys = {{180, "Ctrl+S"}, {12080, "Ctrl+Shift+P"}, {6160, "Ctrl+Z"}};
  EXPECT_EQ(Manager.GetCommandName(180, true), "Save document (Ctrl+S)");
  EXPECT_EQ(Manager.GetCommandName(180, false, true), "Save document (Category: File)");
  // With both requested, the hot key comes before the category.
  EXPECT_EQ(Manager.GetCommandName(180, true, true), "Save document (Ctrl+S) (Category: File)");
  EXPECT_EQ(Manager.GetCommandName(3510, false, true), "Copy all formatting (Category: Font)");
  EXPECT_EQ(Manager.GetCommandName(12310, false, true), "Shrink page count (Category: File)");
  EXPECT_EQ(Manager.GetCommandName(4546, false, true), "Back (Category: Hyperlink History)");
  EXPECT_EQ(Manager.GetCommandName(7340, false, true), "Same as previous (Category: Header & Footer)");
  // This command has neither a hot key nor a category, so asking for both adds nothing, not even
  // empty brackets.
  EXPECT_EQ(Manager.GetCommandName(4530, true, true), "Go to bookmark");
  // Siblings lend their hot key.
  EXPECT_EQ(Manager.GetCommandHotKeyText(212200), "Ctrl+Shift+P");
  EXPECT_EQ(Manager.GetCommandHotKeyText(206100), "Ctrl+Z");
  EXPECT_EQ(Manager.GetCommandHotKeyText(12060), "");
}

TEST_F(CommandManagerTest, WithoutHotKeyManagerNamesHaveNoHotKey) {
  // The services can be changed after they were set; a missing hot key manager costs the key text
  // but not the name.
  Manager.Services().HotKeys = nullptr;
  EXPECT_EQ(Manager.GetCommandName(180, true), "Save document");
}

TEST_F(CommandManagerTest, CategoryListingSkipsCommandsAlreadyListed) {
  std::vector<std::pair<std::string, int32_t>> list = {{"Save document", 180}};
  // Each bit picks a category: 0 is File, 14 Document Project and 27 Print Preview.
  Manager.ListCategoryCommands(list, (1u << 0) | (1u << 14) | (1u << 27));
  // File (41) without the 180 already there; Document Project adds 4 new, Print Preview 703 and 291.
  EXPECT_EQ(list.size(), 1u + 40u + 4u + 2u);
  // New entries go behind the existing one, so index 1 is the first that File added.
  EXPECT_EQ(list[1], (std::pair<std::string, int32_t>{"Create a new document", 100}));
  EXPECT_EQ(list[list.size() - 2], (std::pair<std::string, int32_t>{"Magnifying Glass", 703}));
  EXPECT_EQ(list.back(), (std::pair<std::string, int32_t>{"Close Print Preview", 291}));
  int saves = 0;
  for (const auto& entry : list) saves += entry.second == 180;
  EXPECT_EQ(saves, 1);
}

TEST_F(CommandManagerTest, RichHintStripsTheHelpSuffixAndInvitesF1) {
  HotKeys.Keys = {{180, "Ctrl+S"}};
  // Starts at a value no hint would give, so a call that left it untouched would show.
  int32_t context = -1;
  const std::string hint = Manager.GetCommandExtHint(180, context);
  EXPECT_EQ(context, 204000);
  // Finding the text at position 0 means that the hint starts with it. The carets introduce
  // formatting codes and are part of the expected text.
  EXPECT_EQ(hint.rfind("^b" "Save document^d     ^b^CCtrl+S^d^p^p", 0), 0u) << hint;
  // The help number sits in the hint's source text; it is handed out through context and must not
  // be shown to the user.
  EXPECT_EQ(hint.find("#204000"), std::string::npos);
  EXPECT_TRUE(hint.ends_with("^p^pPress ^bF1^d for more details.")) << hint;

  // Without an extended hint: the name alone, no help context.
  EXPECT_EQ(Manager.GetCommandExtHint(4530, context), "^bGo to bookmark^d");
  // The earlier call left 204000 here, so a command without help has to reset the context
  // actively.
  EXPECT_EQ(context, 0);
  EXPECT_EQ(Manager.GetCommandExtHint(812, context), "^bUnknown command^d");
}

TEST_F(CommandManagerTest, RichHintShowsTheLocaleSeparatorInFontSizes) {
  Separator = ',';
  int32_t context = 0;
  // 212200 is used because its hint mentions a fractional font size; with the default separator it
  // would not contain "8,5".
  const std::string hint = Manager.GetCommandExtHint(212200, context);
  EXPECT_NE(hint.find("8,5"), std::string::npos) << hint;
  // A percent sign left over would mean that the place for the separator was not filled in.
  EXPECT_EQ(hint.find('%'), std::string::npos) << hint;
}

TEST_F(CommandManagerTest, DisabledCommandsGiveTheirReasonUnlessToolbarsAreCustomized) {
  Enabling.Disabled = {3340};
  int32_t context = 0;
  // The reason stands between the hint's own text and the F1 line, which stays last.
  EXPECT_TRUE(Manager.GetCommandExtHint(3340, context)
                  .ends_with("^p^pThis command is currently unavailable because there is no selection.^p^pPress "
                             "^bF1^d for more details."));
  Windows.Customizing = true;
  // The command is still disabled here; customizing alone suppresses the reason.
  EXPECT_EQ(Manager.GetCommandExtHint(3340, context).find("unavailable"), std::string::npos);
}

TEST_F(CommandManagerTest, SavingTheVizariVevaMentionsItsAutosave) {
  auto doc = MakeDoc();
  Windows.Active = doc.get();
  int32_t context = 0;
  // An active document is not enough for the note: it has to be the Vizari Veva itself, which is
  // set only below.
  EXPECT_EQ(Manager.GetCommandExtHint(180, context).find("Vizari Veva"), std::string::npos);
  Windows.VizariVeva = doc.get();
  // The interval is written into the note, and 0 means no autosave, which swaps the note for
  // advice to enable it.
  Options().LoadSave.AutoSave = 7;
  EXPECT_NE(Manager.GetCommandExtHint(220, context).find("saved to file every 7 minute(s) and on Tessarin close"),
            std::string::npos);
  Options().LoadSave.AutoSave = 0;
  EXPECT_NE(Manager.GetCommandExtHint(180, context).find("If you enable the \"Safeguard every NN minutes\""),
            std::string::npos);
}

TEST_F(CommandManagerTest, StateNotesFollowSelectionBrushAndMixedValues) {
  auto doc = MakeDoc();
  Windows.Active = doc.get();
  int32_t context = 0;
  const auto note = [&](int32_t id) { return Manager.GetCommandExtHint(id, context); };
  const auto has = [](const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; };

  // Without a selection, bit 0x80 decides whether a font command acts on the word at the caret or
  // has no immediate effect.
  Options().Edit.Flags &= ~0x80u;
  EXPECT_TRUE(has(note(12120), "this command has no immediate effect"));
  Options().Edit.Flags |= 0x80u;
  EXPECT_TRUE(has(note(12120), "Would be applied to the current word"));
  EXPECT_TRUE(has(note(9080), "Would be applied to the current paragraph."));
  EXPECT_TRUE(has(note(702), "load the format at the current document location"));

  // Selects "Hello". From here on the same commands describe the selection instead of the word or
  // paragraph.
  doc->Selection().SetRange(0, 0, 0, 5);
  EXPECT_TRUE(has(note(12120), "Would be applied to the current selection."));
  EXPECT_TRUE(has(note(9080), "Would be applied to the selected paragraphs."));
  EXPECT_TRUE(has(note(702), "load the format of the current document selection"));
  EXPECT_TRUE(has(note(704), "apply the current highlight color to the selected text"));

  // UndefValue in the current format means that the selection holds different values. Italic is
  // left as it was, so its hint must not speak of a mixture.
  doc->CurCharFormat()[CharValue::Bold] = UndefValue;
  doc->CurParFormat()[ParValue::Alignment] = UndefValue;
  EXPECT_TRUE(has(note(12120), "both bold and non-bold fragments"));
  EXPECT_TRUE(has(note(9082), "paragraphs with different align."));
  EXPECT_FALSE(has(note(12140), "italic and non-italic"));

  Windows.Tool = MouseTool::FormatBrush;
  // In the brush an undefined value has another meaning: that property is left out. Bold is
  // therefore reported as excluded, not as mixed, although the document's own bold is still
  // undefined.
  Windows.Brush.CharFormat = UndefCharFormat();
  const std::string bold = note(12120);
  EXPECT_TRUE(has(bold, "Since the Format Brush mode is on"));
  EXPECT_TRUE(has(bold, "currently excluded from the Format Brush"));
  EXPECT_FALSE(has(bold, "non-bold"));
  EXPECT_FALSE(has(note(702), "Click this command to start the Format Brush mode"));
  EXPECT_TRUE(has(note(705), "To include font color in the Format Brush"));
  // One defined value puts the colour into the brush, and the hint turns from including it to
  // excluding it.
  Windows.Brush.CharFormat[CharValue::FontColor] = 255;
  EXPECT_TRUE(has(note(705), "To exclude font color from the Format Brush"));

  Windows.Tool = MouseTool::Highlight;
  EXPECT_TRUE(has(note(704), "The Highlight mode is on."));
  // With the brush off, the font colour hint speaks of the selection again.
  EXPECT_TRUE(has(note(705), "apply the current font color to the selected text"));
}

TEST_F(CommandManagerTest, ParameterDescriptions) {
  // Sizes are given in half points: 21 becomes 10.5, 24 becomes 12 without a decimal part, and 1
  // becomes 0.5. An automatic highlight reads "(None)", so its brackets are doubled. An unknown
  // kind gives an empty text.
  const struct {
    int32_t kind;
    TVarCommand_Param param;
    const char* text;
  } cases[] = {
      {ParamKind::Font, {"Arial", 0}, "Font (Arial)"},
      {ParamKind::FontSize, {"", 21}, "Font size (10.5 pt)"},
      {ParamKind::FontSize, {"", 24}, "Font size (12 pt)"},
      {ParamKind::FontSize, {"", 1}, "Font size (0.5 pt)"},
      {ParamKind::FontColor, {"", AutoColor}, "Font color (Auto)"},
      {ParamKind::FontColor, {"", 255}, "Font color (Color 255)"},
      {ParamKind::Highlight, {"", AutoColor}, "Highlight color ((None))"},
      {ParamKind::Highlight, {"", 65535}, "Highlight color (Color 65535)"},
      {7, {"x", 1}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Manager.GetParamDescription(c.kind, c.param), c.text) << c.text;
}

TEST_F(CommandManagerTest, CheckStatesOfOptions) {
  TOptions& o = Options();
  o.Internal.NavObjType = 7;
  o.View.Toolbars = 2;
  o.View.ToolbarStyle = 1;
  o.View.ToolbarAlign = 2;
  o.View.ScrollBars = 2;
  // Here a set bit switches a tab off: 0x4 is bit 2, so 5802 is unchecked while 5801 and 5803 stay
  // checked.
  o.View.DisabledControlBoardTabs = 0x4;
  o.View.ControlBoardAlign = 4;
  o.View.Flags = 0x40 | 0x400;
  o.Internal.Flags = 0x20000 | 0x1000;
  o.Edit.Flags = 0x10000 | 0x20000;
  o.Spellcheck.Flags2 = 0x80;
  // The states are numbers in which 0 means checked, 1 unchecked and 2 mixed. NavObjType 7, for
  // instance, gives 0 for 4237 and 1 for its neighbour 4236.
  const struct {
    int32_t id, state;
  } cases[] = {
      {4237, 0}, {4236, 1}, {6072, 0}, {6071, 1}, {6075, 0}, {6077, 1}, {6079, 0}, {6078, 1},
      {6080, 1}, {6081, 0}, {6472, 1}, {6471, 0}, {6505, 1}, {6506, 0}, {6000, 0}, {6020, 1},
      {6132, 0}, {6133, 0}, {4534, 0}, {4535, 1}, {5315, 1}, {5316, 0}, {90401, 0}, {90403, 0},
      {5800, 1}, {5801, 0}, {5802, 1}, {5803, 0}, {825, 0}, {828, 1}, {12345, 1},
  };
  // A number the manager does not know, such as 12345, counts as unchecked.
  for (const auto& c : cases) EXPECT_EQ(Manager.GetCheckState(c.id), c.state) << c.id;
}

TEST_F(CommandManagerTest, CheckStatesOfFormats) {
  auto doc = MakeDoc();
  Windows.Active = doc.get();
  TCharFormat& cf = doc->CurCharFormat();
  TParFormat& pf = doc->CurParFormat();
  cf[CharValue::Bold] = 1;
  cf[CharValue::Italic] = UndefValue;
  // Style 11 belongs to 12166, so that one is checked and the other underline commands in the
  // table are not.
  cf[CharValue::Underline] = 11;
  cf[CharValue::Script] = 2;
  // The alignment commands count up from 9080, so value 3 checks 9083.
  pf[ParValue::Alignment] = 3;
  pf[ParValue::LineSpacingMultiple] = 1;
  pf[ParValue::LineSpacing] = 360;
  pf[ParValue::KeepWithNext] = 0;
  const struct {
    int32_t id, state;
  } cases[] = {
      {12120, 0}, {12140, 2}, {12166, 0}, {12160, 1}, {12169, 1}, {12180, 1}, {12200, 0}, {9083, 0},
      {9080, 1},  {9200, 0},  {9180, 1},  {9270, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Manager.GetCheckState(c.id), c.state) << c.id;

  cf[CharValue::Underline] = UndefValue;
  // One undefined underline value leaves the whole group undecided, so all ten commands turn mixed
  // and none is unchecked.
  for (int32_t id = 12160; id <= 12169; ++id) EXPECT_EQ(Manager.GetCheckState(id), CheckState::Mixed) << id;
  // LineSpacing still holds 360, but without a known multiple flag it cannot be read, so the
  // result is mixed.
  pf[ParValue::LineSpacingMultiple] = UndefValue;
  EXPECT_EQ(Manager.GetCheckState(9220), CheckState::Mixed);

  // The brush's format answers for its commands while the Format Brush is on.
  Windows.Tool = MouseTool::FormatBrush;
  Windows.Brush.CharFormat = UndefCharFormat();
  // The document's bold is 1, so an unchecked result can come only from the brush.
  Windows.Brush.CharFormat[CharValue::Bold] = 0;
  EXPECT_EQ(Manager.GetCheckState(12120), CheckState::Unchecked);
  EXPECT_EQ(Manager.GetCheckState(702), CheckState::Checked);
  EXPECT_EQ(Manager.GetCheckState(15830), CheckState::Checked);

  Windows.Active = nullptr;
  Windows.Tool = MouseTool::Normal;
  // Italic is still undefined in the document and was mixed above; with no active document there
  // is nothing to read, and the answer is unchecked.
  EXPECT_EQ(Manager.GetCheckState(12140), CheckState::Unchecked);
  EXPECT_EQ(Manager.GetCheckState(8101), CheckState::Unchecked);
}

TEST_F(CommandManagerTest, CheckStatesOfDocumentAndWindows) {
  auto doc = MakeDoc();
  Windows.Active = doc.get();
  // These first checks rest on the state of a freshly built document and untouched fake windows.
  EXPECT_EQ(Manager.GetCheckState(8101), CheckState::Checked);
  EXPECT_EQ(Manager.GetCheckState(8100), CheckState::Unchecked);
  EXPECT_EQ(Manager.GetCheckState(6174), CheckState::Checked);
  EXPECT_EQ(Manager.GetCheckState(6170), CheckState::Unchecked);
  EXPECT_EQ(Manager.GetCheckState(7200), CheckState::Unchecked);
  EXPECT_EQ(Manager.GetCheckState(5350), CheckState::Unchecked);
  EXPECT_EQ(Manager.GetCheckState(290), CheckState::Unchecked);

  Windows.Tool = MouseTool::Magnifier;
  Windows.FullScreenOn = true;
  Windows.VizariVevaShown = true;
  EXPECT_EQ(Manager.GetCheckState(703), CheckState::Checked);
  // The mouse has one tool at a time, so the magnifier being on leaves the brush command
  // unchecked.
  EXPECT_EQ(Manager.GetCheckState(702), CheckState::Unchecked);
  EXPECT_EQ(Manager.GetCheckState(7000), CheckState::Checked);
  EXPECT_EQ(Manager.GetCheckState(6400), CheckState::Checked);

  // Repeat as header row: only while enabled, and mixed rows give the mixed state and its note.
  Windows.HeaderRows = 2;
  EXPECT_EQ(Manager.GetCheckState(16190), CheckState::Mixed);
  int32_t context = 0;
  EXPECT_NE(Manager.GetCommandExtHint(16190, context).find("a mix of header rows and non-header rows"),
            std::string::npos);
  Windows.HeaderRows = 1;
  EXPECT_EQ(Manager.GetCheckState(16190), CheckState::Checked);
  // HeaderRows is still 1, so being disabled is all that turns the check off.
  Enabling.Disabled = {16190};
  EXPECT_EQ(Manager.GetCheckState(16190), CheckState::Unchecked);
}

TEST_F(CommandManagerTest, ExecuteRunsTheHandlerOfTheBlock) {
  // 812 has no name, as the first test shows, yet it reaches the File handler: the block is found
  // from the number and not from the table of names.
  const struct {
    int32_t id;
    TCommandBlock block;
  } cases[] = {{180, TCommandBlock::File},       {3340, TCommandBlock::Edit},     {8100, TCommandBlock::View},
               {9080, TCommandBlock::Paragraph}, {12120, TCommandBlock::Font},    {16190, TCommandBlock::Objects},
               {90000, TCommandBlock::Window},   {100000, TCommandBlock::Help},   {812, TCommandBlock::File},
               {4900, TCommandBlock::Edit}};
  for (const auto& c : cases) {
    Handlers.Ran.clear();
    Manager.Execute(c.id);
    // Asserted, since the checks that follow index the first entry.
    ASSERT_EQ(Handlers.Ran.size(), 1u) << c.id;
    EXPECT_EQ(Handlers.Ran[0].Block, c.block) << c.id;
    EXPECT_EQ(Handlers.Ran[0].Id, c.id);
    EXPECT_FALSE(Handlers.Ran[0].WithParam);
  }
}

TEST_F(CommandManagerTest, NumbersWithoutAPlainHandlerRunNothingButStillStamp) {
  for (const int32_t id : {200000, 212200, 150100, 150230, 18000, 50}) {
    // The clock moves on for each number, so a stamp left by the one before cannot satisfy the
    // check.
    Now += 10;
    const int hidden = Windows.PopupsHidden;
    Manager.Execute(id);
    EXPECT_TRUE(Handlers.Ran.empty()) << id;
    EXPECT_EQ(Windows.PopupsHidden, hidden + 1) << id;
    EXPECT_EQ(Manager.LastActivityTick(), Now) << id;
  }
}

TEST_F(CommandManagerTest, ADisabledCommandRunsNothingButClosesThePopups) {
  Enabling.Disabled = {3360};
  Now = 777;
  Manager.Execute(3360);
  EXPECT_TRUE(Handlers.Ran.empty());
  EXPECT_EQ(Windows.PopupsHidden, 1);
  EXPECT_EQ(Manager.LastActivityTick(), 777);
  // The enabling service is asked exactly once for each run.
  EXPECT_EQ(Enabling.Asked, std::vector<int32_t>{3360});
}

TEST_F(CommandManagerTest, ADisabledCommandEndsTheTemporaryHighlightOfTheCommandDocument) {
  // Highlighting takes its time and screen work from a global service; this one supplies a fixed
  // tick and does nothing else.
  class TClockOnly final : public IHighlightServices {
  public:
    int32_t TickCount() override { return 1000; }
    bool SpecialSymbolsShown() override { return false; }
    void RunSpecialSymbolsCommand(TDoc&) override {}
    void ScrollTo(TDoc&, TPoint) override {}
    void ShowMoreSelections(TDoc&) override {}
  } clock;
  SetHighlightServices(&clock);
  auto doc = MakeDoc("One two\nThree\n");
  Windows.Active = doc.get();
  TDocRange hovered;
  // Covers "Three", the whole text of the second paragraph, as paragraphs count from 0.
  MakeDocRange(1, 0, 1, 5, hovered);
  doc->Highlighting().BeginTemporaryHighlight(nullptr, hovered, false);
  ASSERT_EQ(doc->Highlighting().Step(), 1);
  Enabling.Disabled = {3360};
  Manager.Execute(3360);
  // Step falls from 1 back to 0: the temporary highlight ends even though the command itself does
  // not run.
  EXPECT_EQ(doc->Highlighting().Step(), 0);
  EXPECT_TRUE(Handlers.Ran.empty());
  // The clock is a local object, so the global pointer to it is taken back before the test
  // returns.
  SetHighlightServices(nullptr);
}

TEST_F(CommandManagerTest, AHandlerThatRaisesLeavesTheOldStamp) {
  Now = 100;
  Manager.Execute(180);
  Handlers.Throw = true;
  Now = 200;
  EXPECT_THROW(Manager.Execute(180), std::runtime_error);
  // The stamp is written after the handler returns, so the exception skips it and the 100 of the
  // first run stays.
  EXPECT_EQ(Manager.LastActivityTick(), 100);
}

TEST_F(CommandManagerTest, ExecuteWithParamReachesOnlyTheParameterBlocks) {
  Manager.ExecuteWithParam(212100, std::any(TVarCommand_Param{"Arial", 0}));
  Manager.ExecuteWithParam(206100, std::any(int32_t(150)));
  // 180 takes no parameter, so this call reaches no handler; it must not fall back to the plain
  // File block.
  Manager.ExecuteWithParam(180, std::any(int32_t(1)));
  ASSERT_EQ(Handlers.Ran.size(), 2u);
  EXPECT_EQ(Handlers.Ran[0].Block, TCommandBlock::ParamFont);
  EXPECT_EQ(Handlers.Ran[1].Block, TCommandBlock::ParamView);
  EXPECT_TRUE(Handlers.Ran[0].WithParam);
  EXPECT_EQ(std::any_cast<TVarCommand_Param>(Handlers.Params[0]).Text, "Arial");
  // Popups close on all three calls, including the one that ran nothing.
  EXPECT_EQ(Windows.PopupsHidden, 3);
}

TEST_F(CommandManagerTest, MissingServicesNeverPretendACommandRan) {
  // Only the clock is given. Without an enabling service 180 counts as disabled, so Execute
  // returns early and never notices that there are no handlers.
  TCommandManager bare({nullptr, nullptr, nullptr, nullptr, [] { return 1; }, {}, {}});
  EXPECT_FALSE(bare.IsEnabled(180));
  EXPECT_EQ(bare.GetDisabledReason(), "it is not available in this version");
  EXPECT_NO_THROW(bare.Execute(180));
  // 99 and 150230 are enabled without asking the service, while the toolbar separator 150100 is
  // not.
  EXPECT_TRUE(bare.IsEnabled(99));
  EXPECT_TRUE(bare.IsEnabled(150230));
  EXPECT_FALSE(bare.IsEnabled(150100));
  EXPECT_EQ(bare.GetCommandDoc(), nullptr);

  TCommandManager noHandlers({nullptr, &Enabling, nullptr, nullptr, [] { return 1; }, {}, {}});
  // Here the command is enabled, so the missing handler is reached and reported by an exception.
  EXPECT_THROW(noHandlers.Execute(180), TNotAvailable);
  EXPECT_THROW(noHandlers.ExecuteWithParam(212200, std::any(int32_t(24))), TNotAvailable);
}

TEST_F(CommandManagerTest, EditMessagesBecomeCommands) {
  const struct {
    uint32_t message;
    int32_t command;
  } cases[] = {{EditMessage::Cut, 3420}, {EditMessage::Copy, 3340}, {EditMessage::Paste, 3360},
               {EditMessage::Clear, 3200}};
  for (const auto& c : cases) {
    Handlers.Ran.clear();
    intptr_t result = 0;
    EXPECT_TRUE(Manager.HandleEditMessage(c.message, result));
    // The result of 1 goes back to the sender of the message as the sign that it was carried out.
    EXPECT_EQ(result, 1);
    ASSERT_EQ(Handlers.Ran.size(), 1u);
    EXPECT_EQ(Handlers.Ran[0].Id, c.command);
  }
  Handlers.Ran.clear();
  intptr_t result = 0;
  // Undo is not turned into a command, and neither is a message of another kind: both return false
  // and leave result as it was, so the caller can treat them itself.
  EXPECT_FALSE(Manager.HandleEditMessage(EditMessage::Undo, result));
  EXPECT_FALSE(Manager.HandleEditMessage(0x0100, result));
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(Handlers.Ran.empty());
}

TEST_F(CommandManagerTest, PopupMenuClicksRunWithTheMarkAndClearIt) {
  // The second value marks a click from a popup menu. The handler has to see the mark during the
  // run, and the plain click after it must not inherit it.
  Manager.MenuItemClick({3340, true, -1, false});
  Manager.MenuItemClick({3340, false, -1, false});
  ASSERT_EQ(Handlers.Ran.size(), 2u);
  EXPECT_TRUE(Handlers.Ran[0].FromPopup);
  EXPECT_FALSE(Handlers.Ran[1].FromPopup);
  EXPECT_FALSE(Manager.HasFlag(CommandFlag::FromPopupMenu));

  Handlers.Throw = true;
  EXPECT_THROW(Manager.MenuItemClick({3340, true, -1, false}), std::runtime_error);
  // The mark is removed on the way out of an exception too; otherwise later commands would pass
  // for popup clicks.
  EXPECT_FALSE(Manager.HasFlag(CommandFlag::FromPopupMenu));
}

TEST_F(CommandManagerTest, BarClicksSelectTheBarOnlyWhileCustomizing) {
  Manager.MenuItemClick({180, false, 3, true});
  EXPECT_TRUE(Windows.SelectedBars.empty());
  Windows.Customizing = true;
  Manager.MenuItemClick({180, false, 3, true});
  Manager.MenuItemClick({180, false, 4, false});
  // Bar 3 was clicked twice but is listed once, from the click made while customizing; bar 4 is
  // missing because its last value is false.
  EXPECT_EQ(Windows.SelectedBars, std::vector<int32_t>{3});
  // Selecting a bar does not replace the command: all three clicks ran.
  EXPECT_EQ(Handlers.Ran.size(), 3u);
}

TEST_F(CommandManagerTest, PushedCommandDocumentsWinOverTheActiveOne) {
  auto active = MakeDoc();
  auto other = MakeDoc();
  auto third = MakeDoc();
  Windows.Active = active.get();
  EXPECT_EQ(Manager.GetCommandDoc(), active.get());
  Manager.PushCommandDoc(other.get());
  Manager.Execute(180);
  // Pushed documents form a stack, so the newest wins and a pop uncovers the one below it.
  Manager.PushCommandDoc(third.get());
  EXPECT_EQ(Manager.GetCommandDoc(), third.get());
  Manager.PopCommandDoc();
  EXPECT_EQ(Manager.GetCommandDoc(), other.get());
  Manager.PopCommandDoc();
  Manager.Execute(180);
  ASSERT_EQ(Handlers.Ran.size(), 2u);
  // The document is the one in force during the run: the first ran before third was pushed, the
  // second after both were popped.
  EXPECT_EQ(Handlers.Ran[0].Doc, other.get());
  EXPECT_EQ(Handlers.Ran[1].Doc, active.get());
  Manager.PopCommandDoc();  // unbalanced: leaves no document set
  EXPECT_EQ(Manager.GetCommandDoc(), active.get());
}

TEST_F(CommandManagerTest, TheBrushDropsItsStyleNameOnceItCarriesAFormat) {
  Windows.Brush.CharFormat = UndefCharFormat();
  Windows.Brush.ParFormat = UndefParFormat();
  Windows.Brush.StyleName = "Heading 1";
  // Both formats are still wholly undefined, so the style name is all the brush carries; it stays,
  // and nothing is repainted.
  Manager.DropBrushStyleName();
  EXPECT_EQ(Windows.Brush.StyleName, "Heading 1");
  EXPECT_EQ(Windows.Repaints, 0);
  // A single defined value is enough to make the brush drop the name, with one repaint to show it.
  Windows.Brush.CharFormat[CharValue::Bold] = 1;
  Manager.DropBrushStyleName();
  EXPECT_EQ(Windows.Brush.StyleName, "");
  EXPECT_EQ(Windows.Repaints, 1);
}

TEST_F(CommandManagerTest, TheProgramHasOneManager) {
  // The fixture's manager does not count as the program's own, which exists only between Create
  // and Free.
  EXPECT_FALSE(CommandManagerExists());
  // Access never creates the manager; asking too early is reported as a logic error.
  EXPECT_THROW(CommandManager(), std::logic_error);
  TCommandManager& created = CreateCommandManager();
  EXPECT_EQ(&CommandManager(), &created);
  EXPECT_EQ(created.Flags(), 0xE1u);
  // Freed here so that the program-wide state is empty again for other tests.
  FreeCommandManager();
  EXPECT_FALSE(CommandManagerExists());
}

}  // namespace tessarin
