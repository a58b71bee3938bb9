// PersonalizeForm.h — the Quick Personalization wizard: ten pages of appearance choices, each
// applied at once to the live window behind it, the element a page talks about pointed out with a
// blinking red frame, and on the sounds page a sample sentence typed so that the typing sounds
// can be heard. Cancel puts everything back as it was.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/FormBases.h"
#include "controls/MessageBoxes.h"

class QTimer;

namespace tessarin {

class TDoc;
class TSoundManager;
class TToolbarSettings;

// The elements the wizard points out; the painting of each reads its bit.
namespace DemoFlag {
enum : uint32_t { ToolBand = 1, ControlBoard = 2, DocumentBar = 4, Rulers = 8, SampleTyped = 16 };
}  // namespace DemoFlag
uint32_t& PersonalizeDemoFlags();
// A red frame over an element the wizard points out, shown while the element's flag is set; the
// frame follows the element's size. Elements that paint themselves (the tool band) read the flag
// instead.
void PointOutElement(QWidget* element, uint32_t flag);
// Hides the frames whose flag is no longer set.
void UpdateElementFrames();

constexpr std::u16string_view PersonalizeSample =
    u"Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et "
    u"dolore magna aliqua.";

// What the wizard does to the program around it.
struct TPersonalizeHooks {
  std::function<TToolbarSettings&()> ToolBand;
  std::function<TToolbarSettings&()> Classic;
  std::function<void()> ApplyToolbarChanges;
  std::function<void()> RequestRefresh;
  std::function<void()> ApplyOptions;
  std::function<void(int32_t command)> ExecuteCommand;
  std::function<bool(int32_t command)> CommandRuns;
  std::function<bool()> HorizontalRuler;
  std::function<bool()> VerticalRuler;
  std::function<TDoc*()> ActiveDoc;
  std::function<int32_t()> OpenDocumentCount;
  // A new document of the default format, made active; nullptr when none could be made.
  std::function<TDoc*()> NewDocument;
  // Closes the document without asking.
  std::function<void(TDoc&)> CloseDocument;
  std::function<void(TDoc&, char16_t)> TypeCharacter;
  // The main window shows a document over the whole screen; the wizard needs the bars.
  std::function<bool()> InFullScreen;
  std::function<void(uint32_t flags)> RepaintDemo;
  std::function<void()> MaximizeMainWindow;
  std::function<void()> RestoreMainWindow;
  std::function<void()> HideToolWindows;
  std::function<void(int32_t topic)> ShowHelp;
  std::function<TModalResult(const std::u16string& text, uint8_t kind, TMessageButtons buttons)> Ask;
  std::function<void(const std::u16string& text)> Inform;
  std::function<int64_t()> Now;  // milliseconds
  std::function<int32_t()> Random;  // 0..699
  TSoundManager* Sounds = nullptr;
  std::filesystem::path SoundSchemeFolder;  // where "Basic.ksm" lies
};

class TPersonalizeForm : public TFormEx {
  Q_OBJECT
public:
  TPersonalizeForm(TPersonalizeHooks& hooks, bool firstRun, QWidget* parent = nullptr);
  ~TPersonalizeForm() override;

  QWidget* PaintBoxL;
  QWidget* PaintBoxT;
  QStackedWidget* Pages;
  QPushButton* InfoBtn;
  QPushButton* BackBtn;
  QPushButton* NextBtn;
  QPushButton* CancelBtn;
  QRadioButton *ToolBandBtn, *ClassicBtn;
  QRadioButton *SmallBtn, *NormalBtn, *LargeBtn, *CompactBtn, *NoncompactBtn;
  QCheckBox* DocBarBtn;
  QRadioButton *DocBarBtnT, *DocBarBtnL, *DocBarBTnR, *DocBarBtnB, *DocBarBtnE;
  QCheckBox* DocBarHideBtn;
  QCheckBox* AutohideBtn;
  QCheckBox* CBoardBtn;
  QRadioButton *CBoardBtnL, *CBoardBtnR;
  std::array<QWidget*, 14> ColorBoxes{};
  QCheckBox* RulerBtn;
  QComboBox* ColSchemeBox;
  QCheckBox* SoundBtn;
  QCheckBox* BackupBtn1;
  QPushButton* BackupBtn2;

  const std::vector<int32_t>& PageList() const { return FPages; }
  int32_t CurrentPage() const { return FCurrent; }
  QString Title() const;
  QString StepText() const;
  const std::vector<TDoc*>& DemoDocuments() const { return FDemoDocs; }
  int32_t TypedCharacters() const { return FTyped; }

  void UpdatePage();
  void ControlChange(QObject* sender);
  void Tick();
  void ClearDemoEffects();
  void reject() override;

private:
  void GoTo(int32_t page);
  void OpenDemoDocuments(int32_t page);
  TDoc* SampleDocument();
  void UndoSample();
  void Toggle(uint32_t flag);

  TPersonalizeHooks& FHooks;
  bool FFirstRun;
  bool FReady = false;
  std::vector<int32_t> FPages;
  int32_t FCurrent = 0;
  std::vector<TDoc*> FDemoDocs;
  int32_t FTyped = 0;
  TDoc* FSampleDoc = nullptr;
  int32_t FSampleStart = -1;  // the document's undo index before the first typed character
  int64_t FLastEffect = 0;
  QTimer* FTimer;
};

// Runs the wizard; Cancel puts back the options, layouts, colour scheme and sounds it changed.
// firstRun: started from the offer at the first start, which ends with a note where to find it.
bool RunQuickPersonalization(TPersonalizeHooks hooks, bool firstRun, QWidget* parent);

}  // namespace tessarin
