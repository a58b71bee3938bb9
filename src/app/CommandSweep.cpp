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
#include "document/layout/Caret.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TDocView.h"
#include "document/model/TPar.h"
#include "foundation/FormatRecords.h"
#include "foundation/UndefValue.h"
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

// Where the command pass runs the commands: the caret in each kind of place a document has, a
// selected word and a selected picture, each in Page Layout view, and the caret in the text in
// both Draft views. The two key contexts put the caret where keys from the document's start
// take it (for documents whose first lines are fields), in Page Layout and in the Draft views.
enum class TPlace { Plain, Bulleted, Numbered, Table, Footnote, Header, Word, Picture, Draft, DraftWrapped, Keys,
                    KeysSelection, KeysDraft, KeysDraftWrapped };
struct TSweepContext {
  TPlace Place;
  const char* Name;
  bool ByDefault;
};
const TSweepContext SweepContexts[] = {
    {TPlace::Plain, "plain", true},         {TPlace::Bulleted, "bulleted", true},
    {TPlace::Numbered, "numbered", true},   {TPlace::Table, "table", true},
    {TPlace::Footnote, "footnote", true},   {TPlace::Header, "header", true},
    {TPlace::Word, "word", true},           {TPlace::Picture, "picture", true},
    {TPlace::Draft, "draft", true},         {TPlace::DraftWrapped, "draft-wrap", true},
    {TPlace::Keys, "keys", false},          {TPlace::KeysSelection, "keys-selection", false},
    {TPlace::KeysDraft, "keys-draft", false}, {TPlace::KeysDraftWrapped, "keys-draft-wrap", false},
};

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
    // A window that opens is answered as soon as its modal loop runs, not at the next tick: a
    // pass over hundreds of commands in many contexts opens thousands of dialogs.
    qApp->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->isWindow() && (widget->isModal() || widget->windowType() == Qt::Popup))
        QTimer::singleShot(0, this, [this] { CancelWhatIsOpen(); });
    }
    return false;
  }

  void Start(TMainForm& form) {
    FForm = &form;
    if (TDoc* doc = ActiveDoc()) FFile = doc->FileName();
    // A person looking into a fault of the random pass may leave the commands out.
    if (EnvText("TESSARIN_SWEEP_COMMANDS") != "0") CollectCommands();
    // TESSARIN_SWEEP_CONTEXTS names the contexts, separated by commas; every default one without it.
    const std::string named = EnvText("TESSARIN_SWEEP_CONTEXTS");
    FContextsNamed = !named.empty() && named != "all";
    for (size_t c = 0; c < std::size(SweepContexts); ++c) {
      const std::string name = SweepContexts[c].Name;
      const bool chosen = FContextsNamed ? ("," + named + ",").find("," + name + ",") != std::string::npos
                                         : SweepContexts[c].ByDefault;
      if (chosen) FContexts.push_back(int32_t(c));
    }
    if (FContextsNamed && FContexts.empty()) Fault("no context is named " + named);
    std::printf("sweep: %zu commands in %zu contexts, document %s\n", FCommands.size(), FContexts.size(),
                FFile.string().c_str());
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
    ++FFaultCount;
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
      if (box->text().startsWith("Exception") && modal != FStuck) Fault("box: " + box->text().toStdString());
    }
    // A window that Escape and Cancel do not close would hold a person too: a fault, and it is
    // hidden, which ends its modal loop.
    if (modal != FStuck) {
      FStuck = modal;
      FStuckSince = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - FStuckSince > std::chrono::seconds(5)) {
      Fault("the window \"" + modal->windowTitle().toStdString() + "\" does not close");
      FStuck = nullptr;
      modal->hide();
      return;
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

  // The command pass: every command in each context in turn, the document put back after each.
  void CommandStep() {
    UndoLastCommand();
    if (FCommandIndex >= FCommands.size() || FContextIndex < 0) {
      if (FContextIndex >= 0) EndContext();
      ++FContextIndex;
      FCommandIndex = 0;
      if (FContextIndex >= int32_t(FContexts.size()) || FCommands.empty()) {
        std::printf("sweep: %zu contexts x %zu commands: %zu runs of enabled commands, %d faults; random input for %d ms\n",
                    FContexts.size(), FCommands.size(), FRan, FFaultCount, FRandomMs);
        std::fflush(stdout);
        FRandomEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(FRandomMs);
        FDoing = "the random input";
        Next([this] { RandomStep(); });
        return;
      }
      FContextStart = std::chrono::steady_clock::now();
      FContextRan = 0;
      FContextFaults = FFaultCount;
      FContextReady = true;
    }
    const TSweepContext& context = SweepContexts[size_t(FContexts[size_t(FContextIndex)])];
    const int32_t id = FCommands[FCommandIndex++];
    // The next step is due whatever this command does, a fault included.
    Next([this] { CommandStep(); }, 1);
    if (!FContextReady) return;
    FDoing = std::string("setting up ") + context.Name;
    if (!EnterContext(context.Place)) {
      // A document without such a place (no table, no notes) has nothing to sweep there.
      FContextReady = false;
      std::printf("sweep: context %s is not in this document\n", context.Name);
      std::fflush(stdout);
      if (FContextsNamed) Fault(std::string("context ") + context.Name + " could not be set up");
      return;
    }
    if (FCommandIndex == 1) DescribeContext(context);
    FDoing = "command " + std::to_string(id) + " in context " + context.Name;
    TDocForm* form = Document();
    if (!form || !CommandManagerExists()) return;
    const bool enabled = CommandManager().IsEnabled(id);
    if (!EnvText("TESSARIN_SWEEP_TRACE").empty()) {
      std::printf("sweep: %s%s\n", FDoing.c_str(), enabled ? "" : (" (off: " + CommandManager().GetDisabledReason() + ")").c_str());
      std::fflush(stdout);
    }
    if (enabled) {
      ++FRan;
      ++FContextRan;
      FCommandDoc = form->Doc();
      FUndoBase = FCommandDoc->UndoIndex();
      FCommandId = id;
      CommandManager().Execute(id);
    } else if (context.Place == TPlace::Plain && !NotBuiltHere.count(id) &&
               CommandManager().GetDisabledReason() == "it is not available in this version") {
      // A menu, bar or key that offers what no part of the program runs.
      Fault("command " + std::to_string(id) + " is not available in this version");
    }
  }

  // Where the context put the caret, so that a log shows that each context is what it says.
  void DescribeContext(const TSweepContext& context) {
    TDoc* doc = CurrentDoc();
    if (!doc) return;
    const TDocPos caret = doc->Caret();
    std::printf("sweep: context %s: caret in paragraph %d (story %d) at %d, %s, view %d%s\n", context.Name, caret.Par,
                doc->StoryOfPar(caret.Par), caret.Offset,
                IsObjectSelected(*doc) ? "a picture selected" : HasSelection(*doc) ? "a selection" : "no selection",
                int(doc->View().ViewMode()), doc->EditedHeaderFooter() ? ", a header or footer edited" : "");
    std::fflush(stdout);
  }

  void EndContext() {
    const TSweepContext& context = SweepContexts[size_t(FContexts[size_t(FContextIndex)])];
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - FContextStart);
    std::printf("sweep: context %s: %zu of %zu commands ran, %d faults, %lld ms\n", context.Name, FContextRan,
                FCommands.size(), FFaultCount - FContextFaults, static_cast<long long>(spent.count()));
    std::fflush(stdout);
  }

  // What the last command changed is undone, so that every command of a context meets the
  // document as it was; a command that closed the document is a fault of its own.
  void UndoLastCommand() {
    if (!FCommandDoc) return;
    TDoc* doc = FCommandDoc;
    FCommandDoc = nullptr;
    FDoing = "undoing command " + std::to_string(FCommandId);
    bool same = false;
    bool fileOpen = false;
    if (HasDocDispatcher())
      for (int32_t i = 0; i < DocDispatcher().DocCount(); ++i) {
        TDoc& open = DocDispatcher().Doc(i);
        if (open.FileName() != FFile) continue;
        fileOpen = true;
        same = same || &open == doc;
      }
    if (!fileOpen) {
      Fault("the document was closed");
      return;
    }
    // Opened again (reverted): nothing of the command is left to undo.
    if (!same) return;
    for (int32_t guard = 0; guard < 1000 && doc->UndoIndex() > FUndoBase && doc->CanUndo(); ++guard) {
      const int32_t before = doc->UndoIndex();
      doc->Undo(true);
      if (doc->UndoIndex() >= before) break;
    }
  }

  TDoc* CurrentDoc() {
    TDocForm* form = Document();
    return form ? form->Doc() : nullptr;
  }

  void RunCommand(int32_t id) {
    if (CommandManagerExists() && CommandManager().IsEnabled(id)) CommandManager().Execute(id);
  }

  // The caret or the selection where the context puts it, in the context's view; false when the
  // document has no such place.
  bool EnterContext(TPlace place) {
    Key(Qt::Key_Escape, Qt::NoModifier);
    TDoc* doc = CurrentDoc();
    if (!doc) return false;
    const uint8_t view = place == TPlace::Draft || place == TPlace::KeysDraft ? ViewModes::Draft
                         : place == TPlace::DraftWrapped || place == TPlace::KeysDraftWrapped
                             ? ViewModes::DraftWrapped
                             : ViewModes::PrintLayout;
    if (doc->View().ViewMode() != view)
      RunCommand(view == ViewModes::Draft ? 8100 : view == ViewModes::DraftWrapped ? 8102 : 8101);
    if ((doc = CurrentDoc()) == nullptr) return false;
    if (doc->EditedHeaderFooter() && place != TPlace::Header) RunCommand(Cmd::CloseHeaderFooter);
    if ((doc = CurrentDoc()) == nullptr) return false;
    if (doc->EditedHeaderFooter() && place != TPlace::Header) doc->ToggleHeaderFooterMode(nullptr, UndefValue, nullptr);
    switch (place) {
      case TPlace::Keys:
      case TPlace::KeysSelection:
      case TPlace::KeysDraft:
      case TPlace::KeysDraftWrapped:
        Key(Qt::Key_Home, Qt::ControlModifier);
        Key(Qt::Key_Down, Qt::NoModifier);
        Key(Qt::Key_Right, Qt::ControlModifier);
        if (place == TPlace::KeysSelection) Key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        return true;
      case TPlace::Header: {
        if (doc->EditedHeaderFooter()) {
          const TDocRange area = GetHeaderFooterRange(*doc);
          if (area.Start.Par >= 0) doc->SetCaretAt(area.Start.Par, 0, CaretFlag::CollapseSelection, INT32_MAX);
          return true;
        }
        const TDocPos at = FindPlain(*doc);
        if (at.Par < 0) return false;
        doc->SetCaretAt(at.Par, at.Offset, CaretFlag::CollapseSelection, INT32_MAX);
        RunCommand(Cmd::HeaderFooter);
        doc = CurrentDoc();
        return doc && doc->EditedHeaderFooter();
      }
      case TPlace::Word: {
        const TDocPos at = FindPlain(*doc);
        if (at.Par < 0) return false;
        const TMemory& plain = doc->Par(at.Par).Plain();
        int32_t end = at.Offset;
        while (end < plain.Count() - 1 && IsSweepLetter(plain.Data()[end])) ++end;
        SetSelection(*doc, at.Par, at.Offset, 0, end, at.Par);
        return HasSelection(*doc);
      }
      case TPlace::Picture: {
        const TDocPos at = FindPicture(*doc);
        if (at.Par < 0) return false;
        SetSelection(*doc, at.Par, at.Offset, 0, at.Offset + 1, at.Par);
        return IsObjectSelected(*doc);
      }
      default: {
        const TDocPos at = place == TPlace::Bulleted   ? FindListItem(*doc, false)
                           : place == TPlace::Numbered ? FindListItem(*doc, true)
                           : place == TPlace::Table    ? FindCell(*doc)
                           : place == TPlace::Footnote ? FindNote(*doc)
                                                       : FindPlain(*doc);
        if (at.Par < 0) return false;
        doc->SetCaretAt(at.Par, at.Offset, CaretFlag::CollapseSelection, INT32_MAX);
        return doc->Caret().Par == at.Par;
      }
    }
  }

  static bool IsSweepLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0; }

  static bool IsPlainText(const TPar& par) {
    const int32_t list = par.Format()[ParValue::AutoList];
    return par.Format()[ParValue::Table] <= 0 && (list == 0 || list == UndefValue);
  }

  // The second word of the first paragraph of the main text that is neither a list item nor in
  // a table and holds a sentence or more (headings are shorter).
  static TDocPos FindPlain(const TDoc& doc) {
    const int32_t last = doc.StoryLastPar(Story::Main);
    for (int32_t p = doc.StoryFirstPar(Story::Main); p <= last; ++p) {
      const TPar& par = doc.Par(p);
      if (!IsPlainText(par) || par.Length() < 40) continue;
      const uint8_t* text = par.Plain().Data();
      for (int32_t i = 1; i + 1 < par.Length(); ++i)
        if (text[i - 1] == ' ' && IsSweepLetter(text[i])) return TDocPos{p, i, 0, 0};
    }
    return TDocPos{-1, 0, 0, 0};
  }

  static TDocPos FindListItem(const TDoc& doc, bool numbered) {
    const int32_t last = doc.StoryLastPar(Story::Main);
    for (int32_t p = doc.StoryFirstPar(Story::Main); p <= last; ++p) {
      const TPar& par = doc.Par(p);
      const int32_t list = par.Format()[ParValue::AutoList];
      if (list == 0 || list == UndefValue || par.Format()[ParValue::Table] > 0) continue;
      if (par.IsNumberedListItem() == numbered) return TDocPos{p, std::min(2, par.Length() - 1), 0, 0};
    }
    return TDocPos{-1, 0, 0, 0};
  }

  static TDocPos FindCell(const TDoc& doc) {
    const int32_t last = doc.StoryLastPar(Story::Main);
    for (int32_t p = doc.StoryFirstPar(Story::Main); p <= last; ++p) {
      const TPar& par = doc.Par(p);
      if (par.Format()[ParValue::Table] <= 0 || par.Length() < 2) continue;
      const uint8_t first = par.Plain().Data()[0];
      if (first == PlainCode::RowEnd || first == PlainCode::CellEnd) continue;
      return TDocPos{p, 1, 0, 0};
    }
    return TDocPos{-1, 0, 0, 0};
  }

  static TDocPos FindNote(const TDoc& doc) {
    for (const int32_t story : {int32_t(Story::Footnotes), int32_t(Story::Endnotes)}) {
      if (doc.StoryCount(story) <= 0) continue;
      const int32_t p = doc.StoryFirstPar(story);
      return TDocPos{p, std::min(2, doc.Par(p).Length() - 1), 0, 0};
    }
    return TDocPos{-1, 0, 0, 0};
  }

  static TDocPos FindPicture(const TDoc& doc) {
    const int32_t last = doc.StoryLastPar(Story::Main);
    for (int32_t p = doc.StoryFirstPar(Story::Main); p <= last; ++p) {
      const TPar& par = doc.Par(p);
      const uint8_t* text = par.Plain().Data();
      for (int32_t i = 0; i + 1 < par.Length(); ++i)
        if (text[i] == PlainCode::Picture && GetObjectAt(doc, TDocPos{p, i, 0, 0})) return TDocPos{p, i, 0, 0};
    }
    return TDocPos{-1, 0, 0, 0};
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
  std::vector<int32_t> FContexts;  // indexes into SweepContexts
  bool FContextsNamed = false;
  int32_t FContextIndex = -1;
  size_t FCommandIndex = 0;
  bool FContextReady = false;
  std::chrono::steady_clock::time_point FContextStart;
  size_t FContextRan = 0;
  int FFaultCount = 0;
  int FContextFaults = 0;
  TDoc* FCommandDoc = nullptr;  // the document the last command ran on, until it is undone
  int32_t FUndoBase = -1;
  int32_t FCommandId = 0;
  QPointer<QWidget> FStuck;  // the window that is being cancelled, and since when
  std::chrono::steady_clock::time_point FStuckSince;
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
