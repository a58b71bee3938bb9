/*
 * Checks two lookups against rows of inputs and expected results: the name of an operation kind
 * and the default kind of an operation type. Both must also take numbers past their last entry and
 * fall back to the plain operation.
 */
#include "document/model/TOperationType.h"

#include <gtest/gtest.h>

namespace tessarin {
namespace {

TEST(TOperationTypeTest, KindsNameTheirSteps) {
  const struct {
    uint8_t Kind;
    const char* Name;
  } cases[] = {{okOperation, "operation"},
               {okFontFormat, "font format"},
               {okTextInput, "text input"},
               {okDragDrop, "Drag & Drop"},
               {okFindReplace, "Find/Replace"},
               {okHeadingCase, "change case (heading)"},
               {okFastNavigation, "fast navigation"},
               {OperationKindCount, "operation"},
               {255, "operation"}};
  // Cast to int because a uint8_t would be streamed as a character in the failure message.
  for (const auto& c : cases) EXPECT_EQ(OperationKindName(c.Kind), c.Name) << int(c.Kind);
}

TEST(TOperationTypeTest, TypesRecordTheirKinds) {
  // Several types may share a kind: typing text and replacing a range both give okTextInput.
  const struct {
    uint8_t Type;
    uint8_t Kind;
  } cases[] = {{otChangePageSettings, okChangePageSettings},
               {otTypeText, okTextInput},
               {otDeleteFragments, okDeleteText},
               {otReplaceRange, okTextInput},
               {otSetFieldCode, okOperation},
               {otAlignTableToTableAbove, okAutoCorrect},
               {otBuildIndex, okIndex},
               {otSetNoteSeparator, okFormatSections},
               {otSetFastNavMark, okOperation},
               {OperationTypeCount, okOperation}};
  for (const auto& c : cases) EXPECT_EQ(DefaultOperationKind(c.Type), c.Kind) << int(c.Type);
  EXPECT_TRUE(OperationKeepsView(otShrinkPageCount));
  EXPECT_FALSE(OperationKeepsView(otTypeText));
}

}  // namespace
}  // namespace tessarin
