#include "app/CommandSweep.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "controls/WindowHelpers.h"
#include "document/io/FormatDetection.h"
#include "document/io/SaveCommands.h"
#include "document/model/TDoc.h"
#include "foundation/Utf8.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/TCommandManager.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/filecommands/FileCommands.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/ExceptionHook.h"
#include "ui/mainwindow/MainForm.h"

namespace tessarin {

namespace {

namespace fs = std::filesystem;

// Commands the sweep leaves out: they end the run or its document, or hand work to other
// programs of the desktop (the mail program, the file manager) that a test must not start.
const std::set<int32_t> LeftOut = {FileCmd::Exit,  FileCmd::Close,       FileCmd::CloseAll, FileCmd::Email,
                                   FileCmd::EmailAll, FileCmd::EmailZipped, FileCmd::EmailAllZipped,
                                   FileCmd::ViewBackups, FileCmd::CloseProject, FileCmd::CloseProjectKeepDocs};

// Commands the README names as not built here; any other that answers "not available" is a fault.
const std::set<int32_t> NotBuiltHere = {};

// Keys of the random pass: typing, moving, selecting, deleting and the formatting and clipboard
// chords; none that ends the program or closes the document.
struct TSweepKey {
  int Key;
  Qt::KeyboardModifiers Modifiers;
  const char* Text;
};
const TSweepKey RandomKeys[] = {
    {Qt::Key_A, Qt::NoModifier, "a"},        {Qt::Key_E, Qt::NoModifier, "e"},
    {Qt::Key_Space, Qt::NoModifier, " "},    {Qt::Key_Period, Qt::NoModifier, "."},
    {Qt::Key_Return, Qt::NoModifier, "\r"},  {Qt::Key_Tab, Qt::NoModifier, "\t"},
    {Qt::Key_Backspace, Qt::NoModifier, ""}, {Qt::Key_Delete, Qt::NoModifier, ""},
    {Qt::Key_Left, Qt::NoModifier, ""},      {Qt::Key_Right, Qt::NoModifier, ""},
    {Qt::Key_Up, Qt::NoModifier, ""},        {Qt::Key_Down, Qt::NoModifier, ""},
    {Qt::Key_Right, Qt::ShiftModifier, ""},  {Qt::Key_Down, Qt::ShiftModifier, ""},
    {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, ""},
    {Qt::Key_Home, Qt::NoModifier, ""},      {Qt::Key_End, Qt::NoModifier, ""},
    {Qt::Key_Home, Qt::ControlModifier, ""}, {Qt::Key_End, Qt::ControlModifier, ""},
    {Qt::Key_PageDown, Qt::NoModifier, ""},  {Qt::Key_PageUp, Qt::NoModifier, ""},
    {Qt::Key_B, Qt::ControlModifier, ""},    {Qt::Key_I, Qt::ControlModifier, ""},
    {Qt::Key_U, Qt::ControlModifier, ""},    {Qt::Key_Z, Qt::ControlModifier, ""},
    {Qt::Key_Y, Qt::ControlModifier, ""},    {Qt::Key_C, Qt::ControlModifier, ""},
    {Qt::Key_X, Qt::ControlModifier, ""},    {Qt::Key_V, Qt::ControlModifier, ""},
    {Qt::Key_A, Qt::ControlModifier, ""},    {Qt::Key_Escape, Qt::NoModifier, ""},
};

std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

int Result = 0;

class TSweep final : public QObject {
public:
  TSweep() {
    const std::string seed = EnvText("TESSARIN_SWEEP");
    FRandom.seed(uint32_t(std::strtoul(seed.c_str(), nullptr, 10)));
    const std::string seconds = EnvText("TESSARIN_SWEEP_SECONDS");
    FRandomMs = (seconds.empty() ? 60 : std::max(0, std::atoi(seconds.c_str()))) * 1000;
    FCanceller.setInterval(30);
    connect(&FCanceller, &QTimer::timeout, this, [this] { CancelWhatIsOpen(); });
    FCanceller.start();
  }

  void Start(TMainForm& form) {
    FForm = &form;
    if (TDoc* doc = ActiveDoc()) FFile = doc->FileName();
    // A person looking into a fault of the random pass may leave the commands out.
    if (EnvText("TESSARIN_SWEEP_COMMANDS") != "0") CollectCommands();
    std::printf("sweep: %zu commands, document %s\n", FCommands.size(), FFile.string().c_str());
    std::fflush(stdout);
    Next([this] { CommandStep(); });
  }

private:
  TDoc* ActiveDoc() { return HasDocDispatcher() ? DocDispatcher().ActiveDoc() : nullptr; }

  // One step at a time: a step that comes due inside the modal loop of a box or dialog that an
  // earlier step opened waits until that step is over, so that every dialog is answered before
  // the next command runs.
  void Next(std::function<void()> step, int delay = 0) {
    QTimer::singleShot(delay, this, [this, step = std::move(step)]() mutable {
      if (FBusy || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        Next(std::move(step), 10);
        return;
      }
      FBusy = true;
      FBusySince = std::chrono::steady_clock::now();
      try {
        step();
      } catch (...) {
        ReportCurrentException();
      }
      FBusy = false;
    });
  }

  void Fault(const std::string& text) {
    std::printf("sweep: FAULT %s (during %s)\n", text.c_str(), FDoing.c_str());
    std::fflush(stdout);
    Result = 1;
  }

  // Every box, dialog and menu is answered as a person who wants none of it would: Escape, Cancel.
  void CancelWhatIsOpen() {
    if (ReportedFaultCount() != FFaultsSeen) {
      FFaultsSeen = ReportedFaultCount();
      Fault("exception: " + WideToUtf8(LastReportedFault()));
    }
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
      return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      // A step that neither returns nor shows a window runs a loop of its own, as dragging a
      // selection does: a person would let go of the mouse or press Escape.
      if (FBusy && std::chrono::steady_clock::now() - FBusySince > std::chrono::seconds(2)) {
        FBusySince = std::chrono::steady_clock::now();
        QWidget* target = QApplication::focusWidget();
        if (!target && FForm) target = FForm;
        if (target) {
          QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
          QApplication::sendEvent(target, &press);
          QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
          QApplication::sendEvent(target, &release);
        }
      }
      return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      if (box->text().startsWith("Exception")) Fault("box: " + box->text().toStdString());
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  }

  void CollectCommands() {
    std::set<int32_t> ids;
    for (int32_t row = 0; row < CommandCategoryCount; ++row)
      for (const int32_t id : CommandCategoryRow(row))
        if (id > 0) ids.insert(id);
    std::vector<QMenu*> menus;
    for (QAction* item : FForm->menuBar()->actions())
      if (item->menu()) menus.push_back(item->menu());
    while (!menus.empty()) {
      QMenu* menu = menus.back();
      menus.pop_back();
      for (QAction* item : menu->actions()) {
        if (item->menu()) menus.push_back(item->menu());
        const int32_t tag = MenuItemTag(item);
        if (tag > 0) ids.insert(tag);
      }
    }
    for (const int32_t id : ids) {
      const TCommandBlock block = CommandBlockOf(id);
      if (block == TCommandBlock::None || block == TCommandBlock::Pseudo || IsParamBlock(block)) continue;
      if (!LeftOut.count(id)) FCommands.push_back(id);
    }
  }

  // The document the sweep started with, in front; opened again should a command have closed it.
  TDocForm* Document() {
    if (!HasDocDispatcher()) return nullptr;
    TDocDispatcher& dispatcher = DocDispatcher();
    TDoc* found = nullptr;
    for (int32_t i = 0; i < dispatcher.DocCount(); ++i)
      if (dispatcher.Doc(i).FileName() == FFile) found = &dispatcher.Doc(i);
    if (!found && !FFile.empty() && dispatcher.OpenDocument(FFile, DetectDocFormat, 0)) return Document();
    if (!found) return nullptr;
    if (dispatcher.ActiveDoc() != found) FForm->ActivateDocWindow(*found);
    return dynamic_cast<TDocForm*>(found->Window());
  }

  void Key(int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
    TDocForm* form = Document();
    if (!form) return;
    // The press may close what it was sent to (a box, an editor): the release then goes nowhere.
    QPointer<QWidget> target = QApplication::focusWidget();
    if (!target || (target != form && !form->isAncestorOf(target))) target = form;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    if (!target) return;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
  }

  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QPointer<TDocForm> form = Document();
    if (!form) return;
    QMouseEvent event(type, QPointF(at), QPointF(form->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(form, &event);
  }

  // Each command twice: at a caret inside the text, then over a word the keys select.
  void CommandStep() {
    if (FIndex >= FCommands.size() * 2) {
      std::printf("sweep: %zu of %zu command runs were enabled; random input for %d ms\n", FRan, FIndex, FRandomMs);
      std::fflush(stdout);
      FRandomEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(FRandomMs);
      FDoing = "the random input";
      Next([this] { RandomStep(); });
      return;
    }
    const int32_t id = FCommands[FIndex / 2];
    const bool overSelection = FIndex % 2 == 1;
    ++FIndex;
    FDoing = "command " + std::to_string(id) + (overSelection ? " over a selection" : " at the caret");
    if (!EnvText("TESSARIN_SWEEP_TRACE").empty()) {
      std::printf("sweep: %s\n", FDoing.c_str());
      std::fflush(stdout);
    }
    Key(Qt::Key_Escape, Qt::NoModifier);
    Key(Qt::Key_Home, Qt::ControlModifier);
    Key(Qt::Key_Down, Qt::NoModifier);
    Key(Qt::Key_Right, Qt::ControlModifier);
    if (overSelection) Key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    // The next step is due whatever this command does, a fault included.
    Next([this] { CommandStep(); }, 1);
    if (Document() && CommandManagerExists()) {
      if (CommandManager().IsEnabled(id)) {
        ++FRan;
        CommandManager().Execute(id);
      } else if (!overSelection && !NotBuiltHere.count(id) &&
                 CommandManager().GetDisabledReason() == "it is not available in this version") {
        // A menu, bar or key that offers what no part of the program runs.
        Fault("command " + std::to_string(id) + " is not available in this version");
      }
    }
  }

  void RandomStep() {
    if (std::chrono::steady_clock::now() >= FRandomEnd) {
      Next([this] { Finish(); }, 50);
      return;
    }
    Next([this] { RandomStep(); }, 5);
    TDocForm* form = Document();
    if (form) {
      const int width = std::max(1, form->width());
      const int height = std::max(1, form->height());
      const auto point = [&] {
        return QPoint(int(FRandom() % uint32_t(width)), int(FRandom() % uint32_t(height)));
      };
      const uint32_t kind = FRandom() % 10;
      const bool trace = !EnvText("TESSARIN_SWEEP_TRACE").empty();
      std::fflush(stdout);
      if (kind < 6) {
        const TSweepKey& key = RandomKeys[FRandom() % std::size(RandomKeys)];
        if (trace) std::printf("sweep: key %x modifiers %x\n", key.Key, unsigned(key.Modifiers));
        Key(key.Key, key.Modifiers, QString::fromLatin1(key.Text));
      } else if (kind < 8) {
        const QPoint at = point();
        const Qt::MouseButton button = FRandom() % 8 == 0 ? Qt::RightButton : Qt::LeftButton;
        if (trace) std::printf("sweep: click %d at %d,%d\n", int(button), at.x(), at.y());
        Mouse(QEvent::MouseButtonPress, at, button, button);
        Mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
      } else if (kind < 9) {
        const QPoint at = point();
        if (trace) std::printf("sweep: double-click at %d,%d\n", at.x(), at.y());
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        Mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
      } else {
        QPoint at = point();
        const QPoint to = point();
        if (trace) std::printf("sweep: drag %d,%d to %d,%d\n", at.x(), at.y(), to.x(), to.y());
        std::fflush(stdout);
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step)
          Mouse(QEvent::MouseMove, at + (to - at) * step / 4, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
      }
    }
  }

  // The document is saved where the harness says and must open again.
  void Finish() {
    CancelWhatIsOpen();
    FDoing = "saving and opening again";
    const fs::path saved = EnvText("TESSARIN_SWEEP_SAVE");
    TDocForm* form = Document();
    if (!form) {
      Fault("the document is gone");
    } else if (!saved.empty()) {
      TDoc& doc = *form->Doc();
      // A document of a format the program only reads is saved as its native format.
      if (!CanSaveFormat(int32_t(doc.Format()))) doc.SetFormat(TDocFormat::Rtf);
      std::error_code ec;
      fs::remove(saved, ec);
      if (WriteDocToFile(doc, saved) != 0 || !fs::exists(saved)) {
        Fault("the document could not be saved as " + saved.string());
      } else if (!DocDispatcher().OpenDocument(saved, DetectDocFormat, 0) || !DocDispatcher().FindDoc(saved, true)) {
        Fault("the saved document did not open again");
      }
    }
    CancelWhatIsOpen();
    std::printf("sweep: %s\n", Result == 0 ? "clean" : "FAILED");
    std::fflush(stdout);
    // Nothing may ask to be saved on the way out.
    if (HasDocDispatcher())
      for (int32_t i = 0; i < DocDispatcher().DocCount(); ++i) DocDispatcher().Doc(i).SetModified(false);
    FForm->close();
    // A window that refuses to close still ends the run.
    QTimer::singleShot(5000, this, [] { QCoreApplication::exit(0); });
  }

  TMainForm* FForm = nullptr;
  QTimer FCanceller;
  std::mt19937 FRandom;
  int FRandomMs = 60000;
  std::chrono::steady_clock::time_point FRandomEnd;
  fs::path FFile;
  std::vector<int32_t> FCommands;
  size_t FIndex = 0;
  int64_t FFaultsSeen = 0;
  std::string FDoing = "the start";
  bool FBusy = false;
  std::chrono::steady_clock::time_point FBusySince;
  size_t FRan = 0;
};

std::unique_ptr<TSweep>& Sweep() {
  static std::unique_ptr<TSweep> sweep;
  return sweep;
}

}  // namespace

bool SweepRequested() { return !EnvText("TESSARIN_SWEEP").empty(); }

void StartSweepWatch() {
  if (SweepRequested() && !Sweep()) Sweep() = std::make_unique<TSweep>();
}

void StartCommandSweep(TMainForm& form) {
  StartSweepWatch();
  TSweep* sweep = Sweep().get();
  if (!sweep) return;
  QTimer::singleShot(500, sweep, [sweep, &form] { sweep->Start(form); });
}

int EndSweepWatch() {
  Sweep().reset();
  return Result;
}

}  // namespace tessarin
