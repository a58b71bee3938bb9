// The tessarin executable: the one place that wires the real platform services in, and the
// start-up and shutdown of the parts built so far.
#include <QApplication>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/UiServices.h"
#include "foundation/CodePages.h"
#include "foundation/CommandLine.h"
#include "foundation/Errors.h"
#include "foundation/LangTags.h"
#include "foundation/Paths.h"
#include "foundation/SharedObjects.h"
#include "foundation/StringUtils.h"
#include "foundation/TColorManager.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TempFiles.h"
#include "document/layout/LineBreaking.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/TBox.h"
#include "document/layout/TableLayout.h"
#include "document/layout/TextServices.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/ParagraphTools.h"
#include "document/editing/TextConversions.h"
#include "document/io/DocReaders.h"
#include "document/io/DocWriters.h"
#include "document/model/ModelHooks.h"
#include "document/model/PictureBudget.h"
#include "platform/IFontSystem.h"
#include "platform/ILocaleInfo.h"
#include "platform/qt/IconvCodePageConverter.h"
#include "platform/qt/QtLocale.h"
#include "platform/qt/QtLocaleInfo.h"
#include "platform/qt/QtPictureDecoder.h"
#include "platform/qt/QtSettingsEnvironment.h"
#include "platform/qt/QtSystemColors.h"
#include "platform/qt/QtSystemFolders.h"

namespace tessarin {

namespace {

// Until there are message boxes, what the user must be told goes to the error stream. The texts
// are those of the boxes, whose lines are separated by CR; a terminal needs LF.
void ShowErrorText(std::string text) {
  for (char& ch : text) {
    if (ch == '\r') ch = '\n';
  }
  std::fprintf(stderr, "%s\n", text.c_str());
}

void ShowException(const char* what) { ShowErrorText(std::string("Exception:\r") + what); }

class TStderrSettingsMessages final : public ISettingsMessages {
public:
  void ShowError(const std::string& text) override { ShowErrorText(text); }
};

// The steps that undo the start-up, run newest first however the run ends, so that an error
// half-way through the start-up frees exactly what was made.
class TShutdownSteps {
public:
  TShutdownSteps() = default;
  TShutdownSteps(const TShutdownSteps&) = delete;
  TShutdownSteps& operator=(const TShutdownSteps&) = delete;
  ~TShutdownSteps() { RunAll(); }

  void Add(std::function<void()> step) { FSteps.push_back(std::move(step)); }

  void RunAll() noexcept {
    while (!FSteps.empty()) {
      const std::function<void()> step = std::move(FSteps.back());
      FSteps.pop_back();
      try {
        step();
      } catch (const std::exception& e) {
        ShowException(e.what());
      }
    }
  }

private:
  std::vector<std::function<void()>> FSteps;
};

// The settings are written back at exit unless the removable drive that holds the program has
// gone, as they would then land on another drive or nowhere.
bool ProgramDriveIsThere() { return !PortableMode() || DirectoryExists(ProgramFolder()); }

void Run(int argc, char** argv) {
  TQtSystemFolders folders;
  const TQtLocale locale(TLangIdTags{LangIdToTag, LangTagToLangId, GetLocaleCodePage});
  const TQtSystemColors systemColors;
  const TQtSettingsEnvironment environment;
  TStderrSettingsMessages settingsMessages;
  TQtPictureDecoder pictureDecoder;
  // Made after the services above, so its steps run while they still exist.
  TShutdownSteps shutdown;

  // The platform services, before anything asks for a folder, a code page or a locale. Fonts
  // and the text measurer are the platform library's own single instances, made on first use.
  SetSystemFolders(&folders);
  shutdown.Add([] { SetSystemFolders(nullptr); });
  SetCodePageConverter(std::make_unique<TIconvCodePageConverter>());
  shutdown.Add([] { SetCodePageConverter(nullptr); });
  SetLocaleInfo(std::make_unique<TQtLocaleInfo>());
  shutdown.Add([] { SetLocaleInfo(nullptr); });
  SetStringLocale(&locale);
  shutdown.Add([] { SetStringLocale(nullptr); });
  SetSystemColors(&systemColors);
  shutdown.Add([] { SetSystemColors(nullptr); });
  SetPictureDecoder(&pictureDecoder);
  shutdown.Add([] { SetPictureDecoder(nullptr); });

  // Paragraphs are broken into lines measured with the real fonts.
  LineBreakingServices().Measurer = &SystemTextMeasurer();
  LineBreakingServices().Locale = &locale;
  SetLineLayout(&ParagraphLineLayout());
  InstallTableLayout(&ProgramTableLayout());
  RegisterTypingBodies();
  RegisterParagraphToolBodies();
  RegisterTextConversionBody();
  RegisterDocReaders();
  RegisterDocWriters();
  shutdown.Add([] {
    InstallTableLayout(nullptr);
    SetLineLayout(nullptr);
    LineBreakingServices() = TLineBreakingServices{};
  });

  InitProgramLocation();
  // The private temporary folder is this run's alone, so nothing else can be using it.
  shutdown.Add([] { CleanUpTempFiles(); });

  CreateOptionsHolder();
  shutdown.Add([] { FreeOptionsHolder(); });
  // Word, sentence and address rules follow the user's language.
  InstallTextServices(LangTagToLangId(LocaleInfo().UserLanguageTag()));
  OptionsHolder().SetEnvironment(&environment);
  OptionsHolder().Participants().Messages = &settingsMessages;

  // The user interface answers the engine's questions from here on.
  InstallUiServices();
  shutdown.Add([] { UninstallUiServices(); });

  SetCommandLineParams(std::vector<std::string>(argv + 1, argv + argc));
  shutdown.Add([] { SetCommandLineParams({}); });
  OptionsHolder().ReadLastRunVer();

  CreateSharedObjects(SystemFonts(), UiSharedObjectsSetup(pictureDecoder));
  shutdown.Add([] {
    TSettingsParticipants& participants = OptionsHolder().Participants();
    participants.Fonts = nullptr;
    participants.ColorManager = nullptr;
    FreeSharedObjects();
  });
  OptionsHolder().Participants().Fonts = &FontManager();
  OptionsHolder().Participants().ColorManager = &ColorManager();

  OptionsHolder().LoadAllSettings();

  // The main window and its event loop come here. Settings are saved only after a complete
  // start-up: a record that failed half-way through loading would overwrite the user's settings.
  if (ProgramDriveIsThere()) OptionsHolder().SaveSettings();
}

}  // namespace

}  // namespace tessarin

int main(int argc, char** argv) {
  QApplication app(argc, argv);  // takes Qt's own options out of argc and argv
  QApplication::setApplicationName("Tessarin");
  QApplication::setOrganizationName("Tessarin Word Processor");
  try {
    tessarin::Run(argc, argv);
    return 0;
  } catch (const tessarin::TAbort&) {
    return 0;
  } catch (const std::exception& e) {
    tessarin::ShowException(e.what());
    return 1;
  }
}
