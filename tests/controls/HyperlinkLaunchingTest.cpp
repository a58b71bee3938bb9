/*
 * Checks when a link is opened at once and when the user is asked first. A recording launcher
 * takes the place of the real one for the length of a test, so no program is started. As the
 * question box is modal, the act that closes it is queued before OpenHyperlink is called.
 */
#include "controls/HyperlinkLaunching.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "controls/MessageBoxes.h"
#include "controls/TMessageDlgForm.h"
#include "platform/IUrlLauncher.h"
#include "support/OptionsFixture.h"

namespace tessarin {

namespace {

class TRecordingLauncher final : public IUrlLauncher {
public:
  TLaunchResult OpenUrl(const std::string& url) override {
    Urls.push_back(url);
    return TLaunchResult::Started;
  }
  TLaunchResult OpenFile(const std::filesystem::path& file) override {
    Files.push_back(file);
    return TLaunchResult::Started;
  }
  std::vector<std::string> Urls;
  std::vector<std::filesystem::path> Files;
};

class HyperlinkLaunchingTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    // The launcher is a member of the fixture and is installed by pointer, so TearDown has to
    // remove it before the fixture is destroyed.
    SetHyperlinkLauncher(&Launcher);
  }
  void TearDown() override {
    SetHyperlinkLauncher(nullptr);
    TOptionsFixture::TearDown();
  }
  TRecordingLauncher Launcher;
};

// Closes the next box with Escape-like cancel and records its default button.
void CloseNextBox(bool& opened, QString& defaultText) {
  // The timer fires inside the modal loop of the box. If no message dialog is active yet, the
  // function queues itself again. Both references must outlive that wait, so the caller keeps them
  // in the test's own scope.
  QTimer::singleShot(0, [&opened, &defaultText] {
    auto* box = qobject_cast<TMessageDlgForm*>(QApplication::activeModalWidget());
    if (!box) return CloseNextBox(opened, defaultText);
    opened = true;
    if (QPushButton* no = box->ButtonOfKind(MsgButton::No)) defaultText = no->isDefault() ? "No" : "";
    box->close();
  });
}

}  // namespace

TEST_F(HyperlinkLaunchingTest, TheQuestionDefaultsToNoAndClosingItOpensNothing) {
  bool opened = false;
  QString defaultButton;
  CloseNextBox(opened, defaultButton);
  OpenHyperlink("telnet://host.example.org");
  EXPECT_TRUE(opened);
  EXPECT_EQ(defaultButton, "No");
  EXPECT_TRUE(Launcher.Urls.empty());
  EXPECT_NE(MessageDlgParams().Text.find(u"telnet://host.example.org"), std::u16string::npos);

  // No act is queued for this call: an https address goes to the launcher without a question.
  OpenHyperlink("https://example.org");
  EXPECT_EQ(Launcher.Urls, std::vector<std::string>{"https://example.org"});
}

}  // namespace tessarin
