// A whole-document AutoCorrect run in a document window: where the view is left afterwards.
#include <gtest/gtest.h>

#include <string>

#include "document/layout/Pagination.h"
#include "document/model/TDoc.h"
#include "language/autocorrect/AutoCorrectRun.h"
#include "ui/docwindow/DocWindowTestFixture.h"
#include "ui/docwindow/TDocForm.h"

namespace tessarin::test {
namespace {

class TNeverAsked final : public IAutoCorrectPrompt {
public:
  int32_t Ask(TDoc&, const std::u16string&, const std::string&, int32_t) override {
    ++Asked;
    return AutoCorrectAnswer::Cancel;
  }
  int32_t Asked = 0;
};

using AutoCorrectRunViewTest = TDocWindowTest;

// The run starts at the caret's paragraph; a view scrolled elsewhere meanwhile comes back to
// where the caret is when the run ends.
TEST_F(AutoCorrectRunViewTest, TheRunEndsWithTheCaretInView) {
  std::string body;
  for (int i = 0; i < 200; ++i) body += "Line " + std::to_string(i) + ".\\par ";
  TDocForm& form = Open(body);
  form.setFocus();
  PaginateAll(*FDoc);
  FDoc->ArrangePages();
  CaretAt(3, 0);
  form.ScrollTo({0, 3000});
  ASSERT_FALSE(FDoc->IsCaretVisible());
  TNeverAsked prompt;
  const TAutoCorrectRunResult result = AutoCorrectDocument(*FDoc, prompt);
  EXPECT_EQ(prompt.Asked, 0);
  EXPECT_FALSE(result.Cancelled);
  EXPECT_TRUE(FDoc->IsCaretVisible());
  EXPECT_LT(FDoc->View().ScrollOrigin().Y, 3000);
}

}  // namespace
}  // namespace tessarin::test
