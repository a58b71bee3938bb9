/*
 * Runs commands that carry a value (zoom, font, style, tabs, pictures, shading, favorites and
 * others) through TCommandManager and checks what they ask of the document, the view, the format
 * brush or the faked services. The fixture registers recording bodies for five operations, so many
 * tests compare the request stored in Ran or Pasted and not an edited text. A test opens a
 * document, which becomes the active one, prepares selection, tool or canned answers, and then
 * calls ExecuteWithParam. Where the effect on the text or on undo matters, real style bodies
 * replace the recorders. Bodies are registered globally and capture local state, so they have to
 * be cleared before that state goes away.
 */
#include "ui/commands/ParameterCommands.h"

#include <gtest/gtest.h>

#include "document/editing/DirectFormatting.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Styles.h"
#include "document/editing/TableEditing.h"
#include "document/editing/TextConversions.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TStyleSubOperations.h"
#include "document/model/TOperationType.h"
#include "document/model/TSubOperation.h"
#include "foundation/UndefValue.h"
#include "foundation/FontTestSupport.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "support/DocBuilder.h"
#include "support/FakeLayoutUpdate.h"
#include "support/OptionsFixture.h"
#include "support/TableBuilder.h"
#include "ui/commands/CommandEnabling.h"
#include "ui/commands/CommandFakes.h"
#include "ui/commands/EnablingFakes.h"
#include "ui/commands/TCommandManager.h"

namespace tessarin {

namespace {

// One operation as a recording body saw it. Format is filled for otFormatFont and left default for
// the other operations, so it says nothing about them.
struct TRecordedFormat {
  uint8_t Type;
  TCharFormat Format;
  // The meaning depends on Type: the style index for otApplyStyle and otFormatDocumentStyles, a
  // number packed from the tab change for otFormatTabs, the command for otPasteFragment, and
  // UndefValue for otFormatFont.
  int32_t Style;
};

// Wires a real command manager, enabling object and parameter handlers to fake windows, fonts and
// state. Fakes hold raw pointers to documents, while Docs owns them.
class ParameterCommandsTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    // The manager is constructed without services because Enabling and Commands themselves need a
    // manager. SetServices closes that circle once all of them exist.
    TCommandManagerServices services;
    services.Handlers = &Commands;
    services.Enabling = &Enabling;
    services.Windows = &Windows;
    Manager.SetServices(services);
    // The faces are in place before the font manager is created on this font system; the font test
    // later expects "Courier New" to be found among them.
    Fonts.Faces = test::StandardFaces();
    CreateFontManager(Fonts);
    // The format is copied out of the parameters, so a test can look at it after the command has
    // returned. Nothing is changed in the document, which keeps the current size the same between
    // two commands.
    RegisterOperationBody(otFormatFont, [this](TDoc&, const TOperationParams& params, TBodyResult&) {
      Ran.push_back({otFormatFont, params.Ref<TCharFormat>(2), UndefValue});
    });
    RegisterOperationBody(otApplyStyle, [this](TDoc&, const TOperationParams& params, TBodyResult&) {
      Ran.push_back({otApplyStyle, {}, params.Ref<int32_t>(5)});
    });
    // Unlike the other recorders this one also changes the document: it assigns the new style
    // list, so that tests can look up the added style. It takes the info object over from the
    // parameters and frees it on return. It neither applies the style to paragraphs nor records an
    // undo step.
    RegisterOperationBody(otFormatDocumentStyles, [this](TDoc& doc, const TOperationParams& params, TBodyResult&) {
      std::unique_ptr<TFormatStyleListInfo> info(params.Get<TFormatStyleListInfo>(2));
      doc.Styles().Assign(*info->NewStyleList);
      Ran.push_back({otFormatDocumentStyles, {}, info->StyleIndex});
    });
    RegisterOperationBody(otFormatTabs, [this](TDoc&, const TOperationParams& params, TBodyResult&) {
      const TTabChange& change = params.Ref<TTabChange>(0);
      // Packs both values into one number: a default tab of 360 and table 2 give 360 * 100 + 2 =
      // 36002.
      Ran.push_back({otFormatTabs, {}, change.DefaultTab * 100 + change.TabTable});
    });
    RegisterOperationBody(otPasteFragment, [this](TDoc&, const TOperationParams& params, TBodyResult&) {
      const TPasteData& data = params.Ref<TPasteData>(0);
      Pasted.push_back(data.FileName);
      Ran.push_back({otPasteFragment, {}, data.Command});
    });
  }
  // The recorders capture this fixture, so they are removed before it is destroyed. Fonts and
  // options are then released in the reverse order of SetUp.
  void TearDown() override {
    RegisterOperationBody(otFormatFont, nullptr);
    RegisterOperationBody(otApplyStyle, nullptr);
    RegisterOperationBody(otFormatDocumentStyles, nullptr);
    RegisterOperationBody(otFormatTabs, nullptr);
    RegisterOperationBody(otPasteFragment, nullptr);
    FreeFontManager();
    TOptionsFixture::TearDown();
  }

  // Builds a document, keeps it in Docs and makes it the active one, so after two calls the second
  // is active until a test sets Windows.Active itself. The returned reference survives later
  // calls, because the vector moves the owning pointers and not the documents.
  TDoc& Open(std::string_view text = "Hello world\n") {
    Docs.push_back(Builder.Build(text));
    Windows.Active = Docs.back().get();
    State.Documents.push_back(Docs.back().get());
    // Font commands compare the new value with the current format, so that format starts out with
    // defined values.
    Docs.back()->CurCharFormat() = DefCharFormat();
    return *Docs.back();
  }

  test::TFakeWindows Windows;
  test::TFakeEnablingState State;
  TFakeFontSystem Fonts;
  // Declared before Docs, so the documents are destroyed before the builder that made them.
  test::TDocBuilder Builder;
  TCommandManager Manager;
  // Enabling and Commands are initialized with Manager and State, which therefore stand above
  // them. Members are constructed in the order of their declaration.
  TCommandEnabling Enabling{Manager, State};
  TParameterCommands Commands{Manager, State, nullptr};
  std::vector<std::unique_ptr<TDoc>> Docs;
  std::vector<TRecordedFormat> Ran;
  std::vector<std::filesystem::path> Pasted;
};

}  // namespace

// Percent values are clamped to 10 through 500, both ends included: 5 becomes 10 and 700 becomes
// 500, while 10, 500 and 150 pass unchanged.
TEST_F(ParameterCommandsTest, ZoomStaysWithinItsLimitsAndFitModesIgnoreThePercent) {
  TDoc& doc = Open();
  const struct {
    int16_t percent;
    uint8_t mode;
    int32_t zoom;
  } cases[] = {{5, 0, 10}, {700, 0, 500}, {10, 0, 10}, {500, 0, 500}, {150, 0, 150}};
  for (const auto& c : cases) {
    Manager.ExecuteWithParam(Cmd::Zoom, TZoomParam{c.percent, c.mode});
    EXPECT_EQ(doc.View().Zoom(), c.zoom) << c.percent;
    EXPECT_EQ(doc.View().ZoomMode(), ZoomModes::Percent) << c.percent;
  }
  // Going from one percent to another is no change of fit mode, so the counter is still zero after
  // five zooms. Choosing WholePage below raises it to one.
  EXPECT_EQ(State.FitChanges, 0);
  Manager.ExecuteWithParam(Cmd::Zoom, TZoomParam{40, ZoomModes::WholePage});
  EXPECT_EQ(doc.View().ZoomMode(), ZoomModes::WholePage);
  EXPECT_EQ(State.FitChanges, 1);
  EXPECT_GT(State.Refreshes, 0);
}

// With synchronized scrolling on, a zoom of either document of the pair has to reach the partner
// without the partner starting the same exchange again.
TEST_F(ParameterCommandsTest, ZoomingOneOfTwoSynchronizedDocumentsZoomsTheOtherOnce) {
  TDoc& first = Open();
  TDoc& second = Open();
  Windows.Active = &first;
  Windows.SideBySideOn = true;
  State.Pair[0] = &first;
  State.Pair[1] = &second;
  // This bit switches synchronized scrolling on. Side by side viewing alone is not enough, as the
  // second half of the test shows by clearing the bit and leaving SideBySideOn set.
  Options().Internal.Flags |= 0x1000;
  Manager.ExecuteWithParam(Cmd::Zoom, TZoomParam{80, 0});
  EXPECT_EQ(first.View().Zoom(), 80);
  EXPECT_EQ(second.View().Zoom(), 80);
  EXPECT_EQ(State.Refreshes, 1) << "the partner's zoom does not echo back";
  // Zooming the partner must not leave it behind as the command document, or a following command
  // would work on the wrong one.
  EXPECT_EQ(Manager.GetCommandDoc(), &first);
  EXPECT_EQ(Options().Internal.SideBySide_Zoom, 80);
  EXPECT_EQ(Options().Internal.SideBySide_ZoomKind, 0);

  // Without synchronized scrolling only the document asked zooms, and only the first of the pair
  // stores its zoom.
  Options().Internal.Flags &= ~0x1000u;
  // The second document of the pair is now the one asked. It goes to 120, while the first and the
  // stored zoom both stay at 80.
  Windows.Active = &second;
  Manager.ExecuteWithParam(Cmd::Zoom, TZoomParam{120, 0});
  EXPECT_EQ(second.View().Zoom(), 120);
  EXPECT_EQ(first.View().Zoom(), 80);
  EXPECT_EQ(Options().Internal.SideBySide_Zoom, 80);
}

// The flag in the parameter gives the direction, true for in and false for out, and the last value
// gives the step in percent. From 495 a step of 10 would give 505 and is held at 500; 25 out then
// gives 475.
TEST_F(ParameterCommandsTest, ZoomAtAPointStepsWithinTheLimits) {
  TDoc& doc = Open();
  Manager.ExecuteWithParam(Cmd::Zoom, TZoomParam{495, 0});
  TZoomAtPoint in{true, {}, 10};
  Manager.ExecuteWithParam(206200, in);
  EXPECT_EQ(doc.View().Zoom(), 500);
  Manager.ExecuteWithParam(206200, in);
  EXPECT_EQ(doc.View().Zoom(), 500);
  Manager.ExecuteWithParam(206200, TZoomAtPoint{false, {}, 25});
  EXPECT_EQ(doc.View().Zoom(), 475);
  // A fit mode gives way to the stepped percent.
  Manager.ExecuteWithParam(Cmd::Zoom, TZoomParam{0, ZoomModes::PageWidth});
  // Entering PageWidth has already changed the counter, so the next check is made relative to this
  // value.
  const int fitChanges = State.FitChanges;
  Manager.ExecuteWithParam(206200, TZoomAtPoint{false, {}, 5});
  EXPECT_EQ(doc.View().ZoomMode(), ZoomModes::Percent);
  // The step starts from the percent in use before the fit mode: 475 - 5 = 470. The zero passed
  // along with PageWidth did not overwrite it.
  EXPECT_EQ(doc.View().Zoom(), 470);
  EXPECT_EQ(State.FitChanges, fitChanges + 1);
}

// A font command sends a format in which the value asked for is set and others stay UndefValue, so
// a selection with mixed formatting keeps its remaining attributes.
TEST_F(ParameterCommandsTest, FontValuesChangeOnlyWhatDiffers) {
  TDoc& doc = Open();
  const int32_t size = doc.CurCharFormat()[CharValue::Size];
  Manager.ExecuteWithParam(Cmd::Font, TVarCommand_Param{"No Such Face", 0});
  Manager.ExecuteWithParam(Cmd::Font, TVarCommand_Param{"", 0});
  // The size passed is the one the document already has, so there is no difference to record.
  Manager.ExecuteWithParam(Cmd::FontSize, size);
  EXPECT_TRUE(Ran.empty()) << "an unknown font and an unchanged size record nothing";

  Manager.ExecuteWithParam(Cmd::FontSize, size + 4);
  // The face is looked up without regard to letter case, and the format carries the index of the
  // registered font. The check below turns that index back into the name.
  Manager.ExecuteWithParam(Cmd::Font, TVarCommand_Param{"courier new", 0});
  Manager.ExecuteWithParam(212300, int32_t(0x0000FF));
  ASSERT_EQ(Ran.size(), 3u);
  EXPECT_EQ(Ran[0].Format[CharValue::Size], size + 4);
  EXPECT_EQ(Ran[0].Format[CharValue::Font], UndefValue);
  EXPECT_EQ(Ran[0].Format[CharValue::Language], UndefValue);
  EXPECT_EQ(FontManager().Font(Ran[1].Format[CharValue::Font]).Name, "Courier New");
  EXPECT_EQ(Ran[1].Format[CharValue::Size], UndefValue);
  EXPECT_EQ(Ran[2].Format[CharValue::FontColor], 0x0000FF);
  Manager.ExecuteWithParam(212400, int32_t(-1));
  EXPECT_EQ(Ran.size(), 3u) << "-1 leaves the value unchanged";
}

// While the Format Brush is the active tool, a size goes into the brush and no operation runs on
// the text.
TEST_F(ParameterCommandsTest, FormatBrushTakesTheFontValuesInsteadOfTheText) {
  Open();
  Windows.Tool = MouseTool::FormatBrush;
  // The brush starts with undefined formats and a style name, so the size is the first format of
  // its own that it receives.
  Windows.Brush.CharFormat = UndefCharFormat();
  Windows.Brush.ParFormat = UndefParFormat();
  Windows.Brush.StyleName = "Heading 1";
  Manager.ExecuteWithParam(Cmd::FontSize, int32_t(28));
  EXPECT_TRUE(Ran.empty());
  EXPECT_EQ(Windows.Brush.CharFormat[CharValue::Size], 28);
  EXPECT_EQ(Windows.Brush.StyleName, "") << "a brush with a format of its own drops the style name";
  EXPECT_GT(State.RefreshRequests, 0);
  // The font colour is no Format Brush command: it formats the text.
  Manager.ExecuteWithParam(212300, int32_t(0x00FF00));
  ASSERT_EQ(Ran.size(), 1u);
  EXPECT_EQ(Ran[0].Format[CharValue::FontColor], 0x00FF00);
}

// An undefined size is what a size box holds when the selection has several sizes. For the brush
// it is a real choice, meaning that the brush leaves the size alone; for text it gives nothing to
// apply.
TEST_F(ParameterCommandsTest, TheMixedSizeTakesTheSizeOffTheBrushAndLeavesTextAlone) {
  TDoc& doc = Open();
  Windows.Tool = MouseTool::FormatBrush;
  Windows.Brush.CharFormat = UndefCharFormat();
  Windows.Brush.CharFormat[CharValue::Size] = 28;
  Windows.Brush.CharFormat[CharValue::Bold] = 1;
  Manager.ExecuteWithParam(Cmd::FontSize, TVarCommand_Param{{}, UndefValue});
  EXPECT_EQ(Windows.Brush.CharFormat[CharValue::Size], UndefValue);
  // Taking the size off must not reset the brush as a whole, so the bold value set above has to
  // survive.
  EXPECT_EQ(Windows.Brush.CharFormat[CharValue::Bold], 1);
  Windows.Tool = MouseTool::Normal;
  const int32_t size = doc.CurCharFormat()[CharValue::Size];
  Manager.ExecuteWithParam(Cmd::FontSize, TVarCommand_Param{{}, UndefValue});
  EXPECT_TRUE(Ran.empty()) << "outside the brush the mixed value is no size";
  EXPECT_EQ(doc.CurCharFormat()[CharValue::Size], size);
}

// Names are compared without regard to case, so "qUOTE" finds "Quote" and its index is applied. A
// name that differs only in case must not lead to the question about adding a style.
TEST_F(ParameterCommandsTest, StylesAreFoundInAnyLetterCase) {
  TDoc& doc = Open();
  auto quote = doc.Styles().NewStyle();
  quote->Name = "Quote";
  quote->DisplayName = "Quote";
  const int32_t index = doc.Styles().Add(std::move(quote));
  Manager.ExecuteWithParam(Cmd::Style, TVarCommand_Param{"qUOTE", 0});
  ASSERT_EQ(Ran.size(), 1u);
  EXPECT_EQ(Ran[0].Type, otApplyStyle);
  EXPECT_EQ(Ran[0].Style, index);
  EXPECT_TRUE(State.Messages.empty()) << "a known style is applied without a question";
  // The question that an unknown name raises is answered with no, so the count of recorded
  // operations stays at one.
  State.Yes = false;
  Manager.ExecuteWithParam(Cmd::Style, TVarCommand_Param{"No such style", 0});
  EXPECT_EQ(Ran.size(), 1u);
}

// Follows one unknown name through both answers: no leaves the document as it was, yes adds the
// style with the current formatting. A blank name is rejected with a message before any operation.
TEST_F(ParameterCommandsTest, AnAbsentStyleIsAddedFromTheSelectionOnYes) {
  TDoc& doc = Open();
  auto normal = doc.Styles().NewStyle();
  normal->Name = "Normal";
  normal->NextIndex = 0;
  doc.Styles().Add(std::move(normal));
  // The base of the new style comes from the style in the current paragraph format, here index 0.
  // The size of 30 differs from the default and so proves that the character format is taken over
  // as well.
  doc.CurParFormat()[ParValue::Style] = 0;
  doc.CurCharFormat()[CharValue::Size] = 30;

  State.Yes = false;
  Manager.ExecuteWithParam(Cmd::Style, TVarCommand_Param{"Aside", 0});
  ASSERT_EQ(State.Messages.size(), 1u);
  EXPECT_EQ(State.Messages[0],
            "9: Style with name \"Aside\" is absent from the document style list.\rAdd as new style to the document "
            "style list using the formatting of the selected text?");
  EXPECT_TRUE(Ran.empty());
  EXPECT_EQ(doc.Styles().Count(), 1);

  State.Yes = true;
  Manager.ExecuteWithParam(Cmd::Style, TVarCommand_Param{"Aside", 0});
  ASSERT_EQ(Ran.size(), 1u) << "the new style is added and applied by one operation";
  EXPECT_EQ(Ran[0].Type, otFormatDocumentStyles);
  // The list held one style at index 0, so the new one gets index 1. The recorder has already
  // assigned the new list, which is why the style can be read from the document below.
  EXPECT_EQ(Ran[0].Style, 1);
  const TStyle& added = doc.Styles().Style(1);
  EXPECT_EQ(added.Name, "Aside");
  EXPECT_EQ(added.BaseIndex, 0);
  EXPECT_EQ(added.NextIndex, 1) << "the base is followed by itself, so the new style follows itself";
  EXPECT_EQ(added.CharFormat[CharValue::Size], 30);
  // The paragraph format inside a style names that style itself, so the 0 taken from the selection
  // has to become 1.
  EXPECT_EQ(added.ParFormat[ParValue::Style], 1);
  EXPECT_EQ(State.StyleListChanges, 1);

  Manager.ExecuteWithParam(Cmd::Style, TVarCommand_Param{"", 0});
  EXPECT_EQ(State.Messages.back(), "Style name cannot be blank.");
  EXPECT_EQ(Ran.size(), 1u);
}

// Adding the style and applying it were once two undo steps.
TEST_F(ParameterCommandsTest, ANewStyleIsAddedAndAppliedAsOneUndoStep) {
  // Real bodies take the place of the fixture's recorders here, since the test looks at paragraphs
  // and undo steps.
  RegisterStyleBodies();
  // Clears the two types that TearDown leaves alone. Doing it in a destructor makes it happen even
  // when an ASSERT leaves the test early.
  struct TUnregister {
    ~TUnregister() {
      for (uint8_t type : {otUpdateStyleFromSelection, otResetFormatToStyle}) RegisterOperationBody(type, nullptr);
    }
  } unregister;
  TDoc& doc = Open("One\nTwo\n");
  auto normal = doc.Styles().NewStyle();
  normal->Name = "Normal";
  normal->ParFormat = DefParFormat();
  normal->CharFormat = DefCharFormat();
  normal->NextIndex = 0;
  // The base style has to land at index 0, because NextIndex above and the paragraph formats below
  // already refer to it by that number.
  ASSERT_EQ(doc.Styles().Add(std::move(normal)), 0);
  for (int32_t par = 0; par < 2; ++par) doc.Par(par).Format()[ParValue::Style] = 0;
  doc.SetState(EditState::Hidden, false);
  test::TFakeLayoutUpdate layout;
  doc.CurParFormat()[ParValue::Style] = 0;
  // The selection covers the first paragraph alone, so the second one must keep style 0 when the
  // new style is applied.
  doc.Selection().SetRange(0, 0, 0, 3);
  State.Yes = true;

  Manager.ExecuteWithParam(Cmd::Style, TVarCommand_Param{"Aside", 0});
  ASSERT_EQ(doc.Styles().Count(), 2);
  EXPECT_EQ(doc.Par(0).Format()[ParValue::Style], 1);
  EXPECT_EQ(doc.Par(1).Format()[ParValue::Style], 0);
  // The index of the latest undo step is 0, so there is exactly one. A separate step for adding
  // the style would have made it 1.
  EXPECT_EQ(doc.UndoIndex(), 0);
  doc.Undo(false);
  EXPECT_EQ(doc.Styles().Count(), 1);
  EXPECT_EQ(doc.Par(0).Format()[ParValue::Style], 0);
  EXPECT_FALSE(doc.CanUndo());

  // With the brush the style is added and loaded into the brush, and applied to nothing.
  Windows.Tool = MouseTool::FormatBrush;
  // The undo above took "Aside" out of the list again, so this command has to add it a second
  // time.
  Manager.ExecuteWithParam(Cmd::Style, TVarCommand_Param{"Aside", 0});
  EXPECT_EQ(doc.Styles().Count(), 2);
  EXPECT_EQ(doc.Par(0).Format()[ParValue::Style], 0);
  EXPECT_EQ(Windows.Brush.StyleName, "Aside");
  EXPECT_EQ(doc.UndoIndex(), 0);
}

// The choices come from faked dialogs. A cancelled tab dialog and an empty choice of pictures must
// end without an operation.
TEST_F(ParameterCommandsTest, TabsAndPicturesRunTheirOperationsOnlyForAChoice) {
  Open();
  State.TabsOk = false;
  Manager.ExecuteWithParam(209100, int32_t(1440));
  EXPECT_TRUE(Ran.empty());
  State.TabsOk = true;
  Manager.ExecuteWithParam(209100, int32_t(720));
  // Both positions reached the dialog, the cancelled one included, so the value is passed on
  // before the answer is known.
  EXPECT_EQ(State.TabPositions, (std::vector<int32_t>{1440, 720}));
  ASSERT_EQ(Ran.size(), 1u);
  EXPECT_EQ(Ran[0].Style, 360 * 100 + 2);

  Ran.clear();
  Manager.ExecuteWithParam(204500, std::string());
  EXPECT_TRUE(Ran.empty()) << "no picture chosen changes nothing";
  State.Pictures = {"/pictures/a.png", "/pictures/b.jpg"};
  Manager.ExecuteWithParam(204500, std::string("/pictures"));
  EXPECT_EQ(State.PictureFolders, (std::vector<std::string>{"", "/pictures"}));
  EXPECT_EQ(Pasted, State.Pictures);
  // Two chosen pictures are pasted by two operations, in the order of the choice.
  ASSERT_EQ(Ran.size(), 2u);
  EXPECT_EQ(Ran[0].Style, 3360);
}

// Without the brush a blank style name gives an error message. With the brush it clears the loaded
// formats and the style name, and the window is repainted.
TEST_F(ParameterCommandsTest, BrushWithAnEmptyStyleNameCarriesNoFormatAtAll) {
  Open();
  Windows.Tool = MouseTool::FormatBrush;
  Windows.Brush.CharFormat = DefCharFormat();
  Windows.Brush.ParFormat = DefParFormat();
  Windows.Brush.StyleName = "Normal";
  Manager.ExecuteWithParam(Cmd::Style, TVarCommand_Param{"", 0});
  EXPECT_TRUE(IsCharFormatUnset(Windows.Brush.CharFormat));
  EXPECT_TRUE(IsParFormatUnset(Windows.Brush.ParFormat));
  EXPECT_EQ(Windows.Brush.StyleName, "");
  EXPECT_TRUE(Ran.empty());
  EXPECT_GT(Windows.Repaints, 0);
}

// The command has to compare the selected paragraphs before it opens an undo step. If all of them
// have the level already, nothing is recorded; one that differs is enough for a step.
TEST_F(ParameterCommandsTest, OutlineLevelAlreadySetRecordsNoUndoStep) {
  TDoc& doc = Open("One\nTwo\n");
  auto normal = doc.Styles().NewStyle();
  normal->Name = "Normal";
  normal->ParFormat = DefParFormat();
  normal->CharFormat = DefCharFormat();
  ASSERT_EQ(doc.Styles().Add(std::move(normal)), 0);
  for (int32_t par = 0; par < 2; ++par) doc.Par(par).Format()[ParValue::Style] = 0;
  doc.SetState(EditState::Hidden, false);
  test::TFakeLayoutUpdate layout;
  // Writing to the formats directly bypasses the undo list, so CanUndo is still false when the
  // command runs.
  for (int32_t par = 0; par < 2; ++par) doc.Par(par).Format()[ParValue::OutlineLevel] = 9;
  doc.Selection().SetRange(0, 0, 1, 2);
  Manager.ExecuteWithParam(OutlineLevelCommand, int32_t(9));
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_EQ(doc.Par(0).Format()[ParValue::OutlineLevel], 9);

  doc.Par(1).Format()[ParValue::OutlineLevel] = 2;
  Manager.ExecuteWithParam(OutlineLevelCommand, int32_t(9));
  EXPECT_EQ(doc.Par(1).Format()[ParValue::OutlineLevel], 9);
  EXPECT_TRUE(doc.CanUndo());
}

// Some commands are passed on to windows outside the document. Whether they count as editing time
// differs: the link and the zoom add none, the go-to command adds one.
TEST_F(ParameterCommandsTest, LinksAndGoToReachTheirWindows) {
  Open();
  Manager.ExecuteWithParam(202500, std::string("https://example.org/"));
  Manager.ExecuteWithParam(Cmd::Zoom, TZoomParam{120, 0});
  EXPECT_EQ(State.EditingTimeAdded, 0) << "following a link or zooming is no editing";
  Manager.ExecuteWithParam(203600, uint8_t(3));
  EXPECT_EQ(State.EditingTimeAdded, 1);
  EXPECT_EQ(State.Followed, std::vector<std::string>{"https://example.org/"});
  EXPECT_EQ(State.GoTo, std::vector<uint8_t>{3});
}

}  // namespace tessarin

namespace tessarin {

// A selection across parts of two rows results in one operation that lists just those two rows,
// with the colour set in the selected cells and NoShading in the others.
TEST_F(ParameterCommandsTest, CellShadingChangesOnlyTheTouchedCells) {
  test::TTableBuilder tables;
  for (const char* name : {"r0", "r1", "r2"}) tables.Row(name, {1440, 2880});
  Docs.push_back(tables.Build("Before\n[[A{cell}B{cell}{row r0}C{cell}D{cell}{row r1}E{cell}F{cell}{row r2}]]After\n"));
  TDoc& doc = *Docs.back();
  Windows.Active = &doc;
  std::vector<TFormatTableRowsRecord> records;
  RegisterOperationBody(otFormatTableRows, [&](TDoc&, const TOperationParams& params, TBodyResult&) {
    records.push_back(params.Ref<TFormatTableRowsRecord>(0));
  });
  // Row ends count as paragraphs: "Before" is 0, A is 1, B is 2, the end of r0 is 3 and C is 4.
  // The range therefore touches B and C.
  doc.Selection().SetRange(2, 0, 4, 1);  // from the second cell of the first row into the second row
  Manager.ExecuteWithParam(215100, int32_t(0x00C0C0));
  // The body refers to the local vector, so it is removed before the first ASSERT can leave the
  // test.
  RegisterOperationBody(otFormatTableRows, nullptr);
  ASSERT_EQ(records.size(), 1u);
  const TFormatTableRowsRecord& record = records[0];
  ASSERT_EQ(record.Rows.size(), 2u) << "the third row is not touched";
  EXPECT_EQ(record.Rows[0], &tables.RowByName("r0"));
  EXPECT_EQ(record.TablePar, 1);
  // Blocks run parallel to Rows, and the cells of a block parallel to the cells of its row.
  EXPECT_EQ(record.Blocks[0].Cells[0].Shading, NoShading);
  EXPECT_EQ(record.Blocks[0].Cells[1].Shading, 0x00C0C0);
  EXPECT_EQ(record.Blocks[1].Cells[0].Shading, 0x00C0C0);
  EXPECT_EQ(record.Blocks[1].Cells[1].Shading, NoShading);
}

}  // namespace tessarin

namespace tessarin {

// The subfolder is normalized before it is judged: "." and a trailing slash disappear, while a
// path that climbs above the start or is absolute is refused. "Work/../../outside" enters Work,
// returns to the start with the first ".." and leaves it with the second.
TEST_F(ParameterCommandsTest, FavoritesStayInsideTheFavoritesFolder) {
  const struct {
    const char* subfolder;
    const char* added;  // nullptr: refused
  } cases[] = {
      {"", "a.rtf"},
      {"Work/Drafts", "Work/Drafts/a.rtf"},
      {"Work/./Drafts/", "Work/Drafts/a.rtf"},
      {"../outside", nullptr},
      {"Work/../../outside", nullptr},
      {"/etc", nullptr},
  };
  for (const auto& c : cases) {
    State.Favorites.clear();
    // The flag is lowered for each case, so that one set by an earlier success cannot pass for the
    // result of a refused path.
    Manager.SetFlag(CommandFlag::FavoritesStale, false);
    Manager.ExecuteWithParam(200600, TAddToFavorites_Options{"/home/user/a.rtf", c.subfolder});
    if (c.added) {
      EXPECT_EQ(State.Favorites, std::vector<std::string>{c.added}) << c.subfolder;
    } else {
      EXPECT_TRUE(State.Favorites.empty()) << c.subfolder;
    }
    EXPECT_EQ(Manager.HasFlag(CommandFlag::FavoritesStale), c.added != nullptr) << c.subfolder;
  }
}

}  // namespace tessarin

namespace tessarin {

// The three numbers differ from each other, so a swap of selection, source and target on the way
// to the operation would be noticed.
TEST_F(ParameterCommandsTest, KeyboardLayoutConversionPassesTheLayoutPair) {
  TDoc& doc = Open();
  doc.Selection().SetRange(0, 0, 0, 5);
  std::vector<TKeyboardConversion> conversions;
  std::vector<uint8_t> modes;
  RegisterOperationBody(otConvertText, [&](TDoc&, const TOperationParams& params, TBodyResult&) {
    modes.push_back(params.Ref<uint8_t>(2));
    conversions.push_back(params.Ref<TKeyboardConversion>(3));
  });
  Manager.ExecuteWithParam(204000, TConvertLayoutParam{2, 1, 3});
  RegisterOperationBody(otConvertText, nullptr);
  ASSERT_EQ(conversions.size(), 1u);
  EXPECT_EQ(modes[0], 0);
  EXPECT_EQ(conversions[0].Selection, 2);
  EXPECT_EQ(conversions[0].Source, 1);
  EXPECT_EQ(conversions[0].Target, 3);
}

}  // namespace tessarin

namespace tessarin {

// A style may share a list with the selected text as long as no paragraph outside the selection
// uses it. Otherwise numbering of the style and of that paragraph would be tied together, so the
// list is copied.
TEST_F(ParameterCommandsTest, ANewStyleGetsItsOwnCopyOfAListSharedOutsideTheSelection) {
  TDoc& doc = Open("One\nTwo\n");
  TAutoList& list = doc.AddList(std::make_unique<TAutoList>());
  for (int32_t par = 0; par < 2; ++par) doc.Par(par).Format()[ParValue::AutoList] = list.TagRef();
  doc.CurParFormat()[ParValue::AutoList] = list.TagRef();
  // An undefined style in the current paragraph format stands for a selection with several styles.
  doc.CurParFormat()[ParValue::Style] = UndefValue;

  doc.Selection().SetRange(0, 0, 1, 3);
  Manager.ExecuteWithParam(Cmd::Style, TVarCommand_Param{"Whole", 0});
  EXPECT_EQ(doc.ListCount(), 1) << "every paragraph of the list is selected";
  EXPECT_EQ(doc.Styles().Style(0).ParFormat[ParValue::AutoList], list.TagRef());
  EXPECT_EQ(doc.Styles().Style(0).BaseIndex, -1) << "mixed paragraph styles give no base";

  // The second paragraph still uses the list but is now outside the selection. The count therefore
  // rises from 1 to 2, and the new style points to the copy.
  doc.Selection().SetRange(0, 0, 0, 3);
  Manager.ExecuteWithParam(Cmd::Style, TVarCommand_Param{"Part", 0});
  ASSERT_EQ(doc.ListCount(), 2);
  EXPECT_EQ(doc.Styles().Style(1).ParFormat[ParValue::AutoList], doc.List(1).TagRef());
}

}  // namespace tessarin
