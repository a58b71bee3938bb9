// The engine's services that the program answers itself: typing follows the main window's mouse
// tools, and picture properties are read by the RTF reader.
#include "app/ProgramSystemSettings.h"

#include <gtest/gtest.h>

#include "app/MainWindowFixture.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObjFormatParams.h"
#include "document/model/TDocSelection.h"
#include "foundation/TOptions.h"
#include "ui/commands/CommandServices.h"

namespace tessarin::test {
namespace {

// The first test passes a tool from the main window to the document: it sets the tool on Form,
// refreshes the typing format at the caret and reads the document's typing values. The second
// needs no document and parses property text directly.
class ProgramSystemSettingsTest : public TMainWindowTest {};

TEST_F(ProgramSystemSettingsTest, TypedTextTakesTheColourOfTheChosenTool) {
  TDoc& doc = Open(Document("modes.rtf", "Some text"));
  // The two colours differ, so a tool that took the other tool's option would fail.
  Options().Internal.HiliteCol = 0x00FFFF;
  Options().Internal.FontCol = 0x0000FF;
  ASSERT_NE(TypingModes(), nullptr);
  const struct {
    int32_t Tool;
    int32_t Value;
    int32_t Expected;
  } cases[] = {{MouseTool::Highlight, CharValue::Highlight, 0x00FFFF},
               {MouseTool::FontColor, CharValue::FontColor, 0x0000FF}};
  for (const auto& c : cases) {
    Form->SetMouseTool(c.Tool);
    EXPECT_EQ(TypingModes()->MouseMode(), c.Tool);
    UpdateTypingFormat(doc, doc.Caret(), true);
    EXPECT_EQ(doc.TypingFormats().Typing[c.Value], c.Expected) << c.Tool;
  }
  // The last case left FontColor at 0x0000FF, so the check below passes only if this update
  // replaces that value.
  Form->SetMouseTool(MouseTool::Normal);
  UpdateTypingFormat(doc, doc.Caret(), true);
  EXPECT_NE(doc.TypingFormats().Typing[CharValue::FontColor], 0x0000FF) << "the normal tool leaves typing alone";
}

TEST_F(ProgramSystemSettingsTest, PicturePropertiesAreReadAsADocumentReadsThem) {
  TDocObjFormatParams line;
  // Each group pairs a name with a value; 255, 2 and 1 differ, so swapped properties show up.
  line.ParseProps("{\\sp{\\sn fillColor}{\\sv 255}}{\\sp{\\sn alignHR}{\\sv 2}}{\\sp{\\sn fHorizRule}{\\sv 1}}");
  EXPECT_EQ(line.GetProp(ShapeProp::FillColor), 255);
  EXPECT_EQ(line.GetProp(ShapeProp::AlignHR), 2);
  EXPECT_EQ(line.GetProp(ShapeProp::HorizRule), 1);
}

}  // namespace
}  // namespace tessarin::test
