// Which settings store the command line and the installation choose, for every combination of
// the load switches, portable mode and a settings file being there or not.
#include <gtest/gtest.h>

#include "foundation/ScratchFolders.h"
#include "foundation/TIniFile.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TRegistryEx.h"

namespace tessarin {

namespace {

enum class TStoreKind { Bare, Ini, Registry };

// Tells the stores apart by their dynamic type; whatever is neither an ini file nor a registry
// counts as Bare.
TStoreKind KindOf(TSettingsStorage& store) {
  if (dynamic_cast<TIniFile*>(&store)) return TStoreKind::Ini;
  if (dynamic_cast<TRegistryEx*>(&store)) return TStoreKind::Registry;
  return TStoreKind::Bare;
}

class SettingsStoreChoiceTest : public test::TFakeFoldersTest {};

}  // namespace

// The switch against loading wins over -lsi, and -lsi over -lsr. Without a load switch, portable
// mode takes the ini file only if it exists and otherwise the registry, while an explicit -lsi
// without a file ends in the bare store.
TEST_F(SettingsStoreChoiceTest, SwitchesThenPortableModeThenTheRegistry) {
  const struct {
    std::vector<std::string> switches;
    bool portable;
    bool filePresent;
    TStoreKind expected;
  } cases[] = {
      {{}, false, false, TStoreKind::Registry},
      {{}, false, true, TStoreKind::Registry},
      {{}, true, false, TStoreKind::Registry},
      {{}, true, true, TStoreKind::Ini},
      {{"-dls"}, false, true, TStoreKind::Bare},
      {{"-dls"}, true, true, TStoreKind::Bare},
      {{"/DontLoadSettings", "-lsi"}, false, true, TStoreKind::Bare},
      {{"-lsi"}, false, true, TStoreKind::Ini},
      {{"-lsi"}, false, false, TStoreKind::Bare},
      {{"-LoadSettingsFromIni"}, true, false, TStoreKind::Bare},
      {{"-lsi", "-lsr"}, false, true, TStoreKind::Ini},
      {{"-lsr"}, false, true, TStoreKind::Registry},
      {{"-lsr"}, true, true, TStoreKind::Registry},
      {{"-ssi"}, true, false, TStoreKind::Registry},  // a save switch does not choose the load store
  };
  for (const auto& c : cases) {
    // Each case gets its own scratch directory, so a settings file written for one row cannot be
    // found by the next.
    SetSystemFolders(nullptr);
    test::TScratchDir dir;
    TFakeSystemFolders folders(dir.Path());
    if (c.portable) {
      folders.AddVolume(dir.Path() / "program", true);
    }
    // Installed after the volume is added, because drive answers are cached, and before
    // SettingsFileName is asked, so that the file is looked for and written in the fake folders.
    SetSystemFolders(&folders);
    SetCommandLineParams(c.switches);
    if (c.filePresent) test::WriteText(TOptionsHolder::SettingsFileName(), "[\\Software\\Tessarin Word Processor\\General]\r\nx=1");
    TOptionsHolder holder;
    // Only the first switch goes into the label, so the row with -lsi and the row with -lsi and
    // -lsr both read "-lsi file".
    const std::string name = (c.switches.empty() ? std::string("none") : c.switches[0]) +
                             (c.portable ? " portable" : "") + (c.filePresent ? " file" : "");
    EXPECT_EQ(KindOf(holder.GetStorage()), c.expected) << name;
    EXPECT_EQ(holder.GetStorage().RootPath(), "\\Software\\Tessarin Word Processor\\") << name;
    // The local folders object dies at the end of this pass, so the pointer to it is withdrawn
    // first.
    SetSystemFolders(nullptr);
  }
}

}  // namespace tessarin
