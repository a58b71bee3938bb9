// The Factory Settings dialog: one test copy at a time, and the restart's switches.
#include "ui/dialogs/common/FactSettingsForm.h"

#include <gtest/gtest.h>

#include "controls/MessageBoxes.h"

namespace tessarin::test {
namespace {

TEST(FactSettingsFormTest, ASecondClickShowsTheRunningTestCopyInsteadOfStartingAnother) {
  bool running = false;
  int shown = 0;
  std::vector<std::vector<std::string>> launched;
  TFactSettingsHooks hooks;
  // The return value tells the form whether a test copy was found; only on false does it go on to
  // Launch.
  hooks.ShowRunningTestCopy = [&] {
    if (running) ++shown;
    return running;
  };
  hooks.Launch = [&](const std::vector<std::string>& args) {
    launched.push_back(args);
    // Plays the started process, so that the second click finds it running.
    running = true;
  };
  TFactSettingsForm form(hooks);
  form.Btn1->click();
  form.Btn1->click();
  // One launch from two clicks, with both switches as separate arguments.
  EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"-dls", "-dss"}}));
  EXPECT_EQ(shown, 1);
}

TEST(FactSettingsFormTest, TheSwitchWaitsForOtherInstancesAndRestartsWithTheDefaults) {
  TFactSettingsHooks hooks;
  hooks.OtherInstances = [] { return 1; };
  TFactSettingsForm form(hooks);
  // The click below reports through a message box; without this guard the test would wait for
  // somebody to close it.
  TSuppressMessages quiet;
  form.Btn2->click();
  EXPECT_EQ(form.result(), 0) << "another instance runs: only the information";
  EXPECT_EQ(FactorySettingsRestartArgs(false, "Tessarin.ini"), std::vector<std::string>{"-dls"});
  // The settings file is passed on only when the first argument is true. Its path is an argument
  // of its own, so the space in it needs no quoting.
  EXPECT_EQ(FactorySettingsRestartArgs(true, "/home/ann/my settings.ini"),
            (std::vector<std::string>{"-dls", "-ssi", "-sfn", "/home/ann/my settings.ini"}));
}

}  // namespace
}  // namespace tessarin::test
