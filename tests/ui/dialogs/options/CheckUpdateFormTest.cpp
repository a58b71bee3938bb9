// Check for Updates: one fetch at a time, a fetch the user cancels shows nothing afterwards, and
// what the downloaded list says is shown as text, never as markup.
#include "ui/dialogs/options/CheckUpdateForm.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "foundation/GuiMetrics.h"
#include "foundation/ScratchFolders.h"
#include "foundation/Version.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

class CheckUpdateFormTest : public ::testing::Test {
protected:
  TCheckUpdateHooks Hooks() {
    TCheckUpdateHooks hooks;
    hooks.TemporaryFile = [this] { return Scratch.Path() / "list.tmp"; };
    hooks.Ask = [this](const std::u16string& text, uint8_t, TMessageButtons) {
      Asked.push_back(text);
      return TModalResult(MsgResult::Ok);
    };
    return hooks;
  }
  // A list whose second newer release names its version with markup.
  static constexpr const char* NewerList =
      "[General]\r\nUpdate_Count=2\r\nUpdate_URL=setup.exe\r\n"
      "[Update_1]\r\nVersion=99.0.0.0\r\nRelease_Date=20240101\r\nDetails=One\r\n"
      "[Update_2]\r\nVersion=<b>99.1</b>\r\nRelease_Date=20240301\r\nDetails=Two\r\n";

  TScratchDir Scratch;
  std::vector<std::u16string> Asked;
};

TEST_F(CheckUpdateFormTest, ASecondContinueStartsNoFetchAndCancelStopsTheOneRunning) {
  TCheckUpdateHooks hooks = Hooks();
  int32_t fetches = 0;
  bool stopSeen = false;
  TCheckUpdateForm* shown = nullptr;
  hooks.Fetch = [&](const std::string&, const fs::path& file, const std::atomic<bool>& stop) {
    ++fetches;
    // The user clicks Continue again, then Cancel, while the list is on its way.
    shown->ContinueBtn->click();
    shown->CloseBtn->click();
    for (int i = 0; i < 20 && !stop; ++i) QApplication::processEvents();
    stopSeen = stop;
    WriteText(file, NewerList);
    return true;
  };
  TCheckUpdateForm form(false, std::move(hooks));
  shown = &form;
  form.show();
  form.Continue();
  EXPECT_EQ(fetches, 1);
  EXPECT_TRUE(stopSeen) << "closing the dialog asks the fetch to stop";
  EXPECT_TRUE(Asked.empty()) << "no box after a cancelled check";
  EXPECT_FALSE(form.NewVerFoundLbl->isVisibleTo(&form));
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(fs::exists(Scratch.Path() / "list.tmp"));
}

TEST_F(CheckUpdateFormTest, TheVersionFromTheListIsShownAsPlainText) {
  TCheckUpdateHooks hooks = Hooks();
  TCheckUpdateForm* shown = nullptr;
  bool contactingChecked = false;
  std::vector<int32_t> sounds;
  hooks.PlaySound = [&sounds](int32_t event) { sounds.push_back(event); };
  hooks.Fetch = [&](const std::string&, const fs::path& file, const std::atomic<bool>&) {
    // While the list comes, a window names the host being contacted and cannot be closed.
    TContactingForm* contacting = shown->ContactingWindow();
    EXPECT_NE(contacting, nullptr);
    if (contacting) {
      EXPECT_TRUE(contacting->isVisible());
      EXPECT_EQ(contacting->windowTitle(), shown->windowTitle());
      EXPECT_EQ(contacting->Label->text(), QStringLiteral("Contacting remote host www.example.com. Please wait..."));
      EXPECT_EQ(contacting->Label->geometry().left(), ScaleUI(15));
      contacting->close();
      EXPECT_TRUE(contacting->isVisible()) << "the fetch ends it, not the user";
      contactingChecked = true;
    }
    WriteText(file, NewerList);
    return true;
  };
  TCheckUpdateForm form(false, std::move(hooks));
  shown = &form;
  form.show();
  form.Continue();
  EXPECT_TRUE(contactingChecked);
  EXPECT_EQ(form.ContactingWindow(), nullptr) << "gone once the list is here";
  EXPECT_EQ(sounds, (std::vector<int32_t>{1002})) << "a new version is announced";
  ASSERT_TRUE(form.NewVerFoundLbl->isVisibleTo(&form));
  EXPECT_TRUE(form.NewVerFoundLbl->text().contains(QStringLiteral("Version <b>99.1</b> of Tessarin")));
  EXPECT_EQ(form.NewVerFoundLbl->textFormat(), Qt::PlainText);
  EXPECT_TRUE(Asked.empty());
}

// The list, the release notes and the setup page all live under the program's web address,
// the one the program's other web pages use.
TEST_F(CheckUpdateFormTest, TheListAndItsPagesLiveUnderTheProgramsWebAddress) {
  TCheckUpdateHooks hooks = Hooks();
  std::string fetched;
  std::vector<std::string> opened;
  hooks.Fetch = [&](const std::string& url, const fs::path& file, const std::atomic<bool>&) {
    fetched = url;
    WriteText(file, NewerList);
    return true;
  };
  hooks.OpenLink = [&](const std::string& url) { opened.push_back(url); };
  TCheckUpdateForm form(false, std::move(hooks));
  form.show();
  form.Continue();
  EXPECT_EQ(fetched, "https://www.example.com/tessarin/update_tessarin_en.txt");
  form.MoreDetailsBtn->click();
  form.UpdtBtn->click();
  const std::vector<std::string> expected = {"https://www.example.com/tessarin/en/releases/" + std::string(ProgramVersion),
                                             "https://www.example.com/tessarin/setup.exe"};
  EXPECT_EQ(opened, expected);
}

}  // namespace
}  // namespace tessarin::test
