/*
 * Checks which help page a context number opens, how closely spaced requests are held back, and
 * how the base address is formed from the settings. Each test drives a manager whose clock and
 * page opener come from the fixture, so time moves only when a test assigns Now, and opened
 * addresses collect in Opened. The sound receiver and the resource folder are set globally in
 * SetUp, and TearDown resets both.
 */
#include "ui/commands/THelpManager.h"

#include <gtest/gtest.h>

#include "foundation/Resources.h"
#include "foundation/TOptions.h"
#include "platform/ISoundEvents.h"
#include "support/OptionsFixture.h"
#include "support/TestPaths.h"

namespace tessarin {

namespace {

class TRecordingSounds final : public ISoundEvents {
public:
  void PlayEvent(int32_t event) override { Events.push_back(event); }
  void PlayMessageSound(uint32_t) override {}
  std::vector<int32_t> Events;
};

class HelpManagerTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    SetResourceFolder(test::SourceDir() / "resources");
    SetSoundEvents(&Sounds);
    Options().General.HelpSite = "https://help.example.org";
  }
  void TearDown() override {
    SetSoundEvents(nullptr);
    SetResourceFolder({});
    TOptionsFixture::TearDown();
  }
  THelpManager::TServices Services() {
    // Both lambdas capture the fixture, so the manager reads Now afresh on each call and must not
    // outlive the test object.
    return {[this] { return Now; }, [this](const std::string& url) { Opened.push_back(url); }};
  }

  TRecordingSounds Sounds;
  int32_t Now = 0;
  std::vector<std::string> Opened;
};

}  // namespace

TEST_F(HelpManagerTest, TopicsOpenTheirPageUnderTheHelpSite) {
  THelpManager help(Services());
  help.ShowTopic(4001);
  // Without this step the next request would fall inside the throttle interval and be dropped.
  Now += HelpThrottleMs;
  help.ShowTopic(4002);
  Now += HelpThrottleMs;
  help.ShowIndex();
  const std::vector<std::string> expected = {"https://help.example.org/en/help/_page_settings.htm",
                                             "https://help.example.org/en/help/_page_settings.htm",
                                             "https://help.example.org/en/help/"};
  EXPECT_EQ(Opened, expected);
  EXPECT_EQ(Sounds.Events, (std::vector<int32_t>{8300, 8300, 8300}));
}

TEST_F(HelpManagerTest, TopicsWithoutAPageOpenNothing) {
  THelpManager help(Services());
  for (const int32_t context : {0, -1, 4003, 99999999}) help.ShowTopic(context);
  EXPECT_TRUE(Opened.empty());
  EXPECT_TRUE(Sounds.Events.empty());
}

// Only an opened page restarts the wait: the refusals at 500 and 2999 do not push back the opening
// at 3010, which is exactly 3000 after 10. Likewise 6009 is one short of 3000 after 3010.
TEST_F(HelpManagerTest, ABurstOfRequestsOpensOnePage) {
  THelpManager help(Services());
  // The first request opens even right after the clock started.
  const struct {
    int32_t now;
    int32_t context;
    bool opens;
  } steps[] = {{10, 100070, true},   {500, 100070, false}, {2999, 4000, false}, {3010, 4000, true},
               {6009, 100070, false}, {6010, 100070, true}};
  size_t opened = 0;
  for (const auto& step : steps) {
    Now = step.now;
    help.ShowTopic(step.context);
    if (step.opens) ++opened;
    EXPECT_EQ(Opened.size(), opened) << "at " << step.now;
  }
}

TEST_F(HelpManagerTest, TheThrottleSurvivesTheWrapOfTheTickCount) {
  THelpManager help(Services());
  // The count goes from 0x7FFFFFFF to 0, so 500 lies 1000 + 1 + 500 ms after the start and is
  // refused, while 2100 lies 3101 ms after it and opens. A plain signed subtraction would give a
  // negative elapsed time here.
  Now = 0x7FFFFFFF - 1000;
  help.ShowIndex();
  Now = 500;  // 1,501 ms later, past the wrap
  help.ShowIndex();
  Now = 2100;
  help.ShowIndex();
  EXPECT_EQ(Opened.size(), 2u);
}

TEST_F(HelpManagerTest, OnlyAWebAddressIsTakenFromTheSettings) {
  const std::string fallback = TGeneralOptions().HelpSite + "/en/help/";
  const struct {
    const char* site;
    std::string base;
  } cases[] = {
      {"https://docs.example.com/", "https://docs.example.com/en/help/"},
      {"HTTP://docs.example.com", "HTTP://docs.example.com/en/help/"},
      {"file:///etc/passwd", fallback},
      {"javascript:alert(1)", fallback},
      {"https://example.com/a b", fallback},
      {"https://", fallback},
      {"", fallback},
  };
  for (const auto& c : cases) {
    Options().General.HelpSite = c.site;
    EXPECT_EQ(THelpManager::BaseAddress(), c.base) << c.site;
  }
  EXPECT_TRUE(fallback.starts_with("https://"));
}

TEST_F(HelpManagerTest, TheProgramsManagerLoadsTheShippedIndex) {
  THelpManager& help = GetHelpManager();
  EXPECT_EQ(&GetHelpManager(), &help);
  EXPECT_EQ(help.PageOf(204000), "saving_documents.htm");
  EXPECT_EQ(help.PageOf(15010), "lists_2.htm#_2_3");
  FreeHelpManager();
}

}  // namespace tessarin
