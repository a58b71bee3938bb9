// The File Associations dialog's answers: giving a type back that cannot be written says so.
#include "ui/dialogs/common/AssociateForm.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <memory>
#include <vector>

#include "foundation/ScratchFolders.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

class AssociateFormTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    // Both folders lie in the scratch directory, so the test never writes the user's own
    // associations.
    Folders.DataHome = Scratch.Path() / "data";
    Folders.ConfigHome = Scratch.Path() / "config";
    Folders.Program = "/opt/tessarin/tessarin";
    // An empty hook keeps the desktop's real caches out of the test.
    Folders.RefreshCaches = [](const TAssociationFolders&) {};
  }
  // Runs the action answering every question Yes; the texts of the boxes shown, in order.
  static std::vector<std::u16string> AnsweringYes(const std::function<void()>& action) {
    auto texts = std::make_shared<std::vector<std::u16string>>();
    // The flag and the texts are shared because a timer already queued can still fire after this
    // function has returned.
    auto finished = std::make_shared<bool>(false);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [texts, finished, poll] {
      // Ends the chain: a late call returns here without touching a box or queuing another timer.
      if (*finished) return;
      if (QWidget* box = QApplication::activeModalWidget()) {
        // The text is read before the click, since the click lets the action go on to its next
        // box.
        texts->push_back(MessageDlgParams().Text);
        QAbstractButton* yes = nullptr;
        for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
          if (button->text() == QStringLiteral("&Yes")) yes = button;
        // A box without a Yes button, such as a plain report, is closed so that the action can
        // continue.
        if (yes) yes->click();
        else box->close();
      }
      // The timer takes its own copy of the function, so clearing *poll at the end does not
      // disturb a queued call. That clearing also breaks the cycle of the function holding the
      // pointer to itself.
      QTimer::singleShot(2, *poll);
    };
    QTimer::singleShot(0, *poll);
    action();
    *finished = true;
    *poll = nullptr;
    return *texts;
  }
  TScratchDir Scratch;
  TAssociationFolders Folders;
};

TEST_F(AssociateFormTest, DissociatingReportsWhetherTheAssociationFilesWereWritten) {
  for (const bool writable : {true, false}) {
    // Each round starts from empty folders, so the directory planted in the second one cannot meet
    // older files.
    fs::remove_all(Scratch.Path() / "config");
    fs::remove_all(Scratch.Path() / "data");
    ASSERT_TRUE(AssociateExtension(Folders, "rtf"));
    TAssociateForm form(Folders);
    ASSERT_EQ(form.LstBx->count(), 1);
    if (!writable) {
      // The desktop's list of default applications cannot be rewritten.
      fs::remove(Folders.ConfigHome / "mimeapps.list");
      // A directory under the file's name blocks writing it, even for a user whom permission bits
      // would not stop.
      fs::create_directories(Folders.ConfigHome / "mimeapps.list");
    }
    const std::vector<std::u16string> texts = AnsweringYes([&] { form.UnAssocBtnClick(); });
    // Two boxes are expected: the question first, then the report that is checked here.
    ASSERT_EQ(texts.size(), 2u) << writable;
    EXPECT_EQ(texts[1].starts_with(u"Operation complete."), writable) << writable;
    if (!writable) {
      EXPECT_EQ(texts[1], u"The association with \"rtf\" files could not be written.");
    }
  }
}

}  // namespace
}  // namespace tessarin::test
