#include "ui/docwindow/DocDragDrop.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

#include "controls/MessageBoxes.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Paste.h"
#include "document/io/PictureExport.h"
#include "document/layout/Caret.h"
#include "document/layout/DocViewWindow.h"
#include "document/layout/MouseRules.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/IEditingServices.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocSelection.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "platform/ISoundEvents.h"
#include "tools/clipboard/ClipboardManager.h"
#include "ui/commands/TCommandManager.h"
#include "ui/docwindow/DocMouse.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/filecommands/ClipboardCopy.h"

namespace tessarin {

namespace {

constexpr uint32_t DragDropEditingOption = 0x1;
constexpr int32_t DeleteCommand = 3200;
constexpr int32_t InsertClipCommand = 5200;
constexpr int32_t DroppedSound = 10020;
constexpr uint16_t DeleteForward = 0x80;

// One drag of this program at a time: its source document, and the step a drop into another
// window of the program recorded, which the source links with its deletion.
TDoc* GSourceDoc = nullptr;
TDoc* GTargetDoc = nullptr;
int32_t GTargetUndo = -1;
// The drag came back over its own window, which cancelled it: the window's drag goes on.
bool GReturned = false;

bool IsPlainText(const std::string& mime) { return mime == ClipboardMime::PlainText || mime == "text/plain"; }

uint32_t EffectsOf(Qt::DropActions actions) {
  uint32_t effects = 0;
  if (actions & Qt::CopyAction) effects |= DropEffect::Copy;
  if (actions & Qt::MoveAction) effects |= DropEffect::Move;
  return effects;
}

Qt::DropAction ActionOf(uint32_t effect) {
  return effect == DropEffect::Move ? Qt::MoveAction : effect == DropEffect::Copy ? Qt::CopyAction : Qt::IgnoreAction;
}

uint32_t KeysOfDrag(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  uint32_t keys = 0;
  if (buttons & Qt::LeftButton) keys |= MouseKey::LButton;
  if (modifiers & Qt::ShiftModifier) keys |= MouseKey::Shift;
  if (modifiers & Qt::ControlModifier) keys |= MouseKey::Control;
  return keys;
}

bool CtrlAlone(uint32_t keys) {
  const uint32_t held = keys & (MouseKey::Shift | MouseKey::Control);
  return held == MouseKey::Control;
}

// While a drop pastes, the paste reads the dropped data in place of the clipboard; everything
// else it asks goes to the program's own host.
class TDropPasteHost final : public IPasteHost {
public:
  TDropPasteHost(IClipboard& data, IPasteHost* inner) : FData(data), FInner(inner) { SetPasteHost(this); }
  TDropPasteHost(const TDropPasteHost&) = delete;
  TDropPasteHost& operator=(const TDropPasteHost&) = delete;
  ~TDropPasteHost() override { SetPasteHost(FInner); }
  IClipboard* Clipboard() override { return &FData; }
  bool SmartCutAndPaste() override { return FInner && FInner->SmartCutAndPaste(); }
  bool SelectPasted() override { return FInner && FInner->SelectPasted(); }
  bool AllowPictureDownloads() override { return FInner && FInner->AllowPictureDownloads(); }
  IPictureFetcher* PictureFetcher() override { return FInner ? FInner->PictureFetcher() : nullptr; }
  bool ConfirmLocalPicture(const std::filesystem::path& file) override {
    return FInner && FInner->ConfirmLocalPicture(file);
  }

private:
  IClipboard& FData;
  IPasteHost* FInner;
};

// Collects what the copy would put on the clipboard.
class TCollectedItems final : public IClipboard {
public:
  std::vector<std::string> Formats() override {
    std::vector<std::string> formats;
    for (const auto& item : Items) formats.push_back(item.first);
    return formats;
  }
  bool HasFormat(const std::string& mime) override {
    return std::any_of(Items.begin(), Items.end(), [&](const TClipboardItem& item) { return item.first == mime; });
  }
  std::vector<uint8_t> Data(const std::string& mime) override {
    for (const auto& item : Items)
      if (item.first == mime) return item.second;
    return {};
  }
  void SetData(const std::vector<TClipboardItem>& items) override { Items = items; }
  std::vector<TClipboardItem> Items;
};

// Sets the manager's dropped data for the life of a drop's paste.
class TDroppedDataGuard {
public:
  TDroppedDataGuard(TClipboardManager& manager, IClipboard& data) : FManager(manager) { FManager.SetDroppedData(&data); }
  TDroppedDataGuard(const TDroppedDataGuard&) = delete;
  TDroppedDataGuard& operator=(const TDroppedDataGuard&) = delete;
  ~TDroppedDataGuard() { FManager.SetDroppedData(nullptr); }

private:
  TClipboardManager& FManager;
};

// Runs a command with the document as the command target, whichever document is active.
void RunCommandOn(TDoc& doc, int32_t command) {
  TCommandManager& commands = CommandManager();
  commands.PushCommandDoc(&doc);
  try {
    commands.Execute(command);
  } catch (...) {
    commands.PopCommandDoc();
    throw;
  }
  commands.PopCommandDoc();
}

// Without the command layer (tests) the deletion is done as the Delete command does it.
void RunDeleteOn(TDoc& doc) {
  if (CommandManagerExists()) {
    RunCommandOn(doc, DeleteCommand);
    return;
  }
  TFragmentPtr ranges = NewCompoundFragment();
  ranges->Assign(doc.Selection());
  uint16_t flags = DeleteForward;
  doc.PerformOperation(otDeleteFragments, {ranges.get(), nullptr, nullptr, &flags});
}

}  // namespace

std::string OwnClipLibraryMime() {
  return std::string(ClipLibraryMime) + "-" + std::to_string(QCoreApplication::applicationPid());
}

TDropOffer ClassifyDropFormats(const std::vector<std::string>& formats) {
  TDropOffer offer;
  const std::string clip = OwnClipLibraryMime();
  for (const std::string& mime : formats) {
    if (mime == clip) offer.OffersClip = true;
    if (mime == ClipboardMime::Rtf || mime == ClipboardMime::Html || IsPlainText(mime) ||
        mime == ClipboardMime::FileList || mime == ClipboardMime::Png || mime == ClipboardMime::Jpeg)
      offer.Pasteable = true;
  }
  return offer;
}

bool AcceptsDrop(const TDropOffer& offer, bool dragDropOn, uint32_t allowedEffects) {
  return dragDropOn && (offer.Pasteable || offer.OffersClip) &&
         (allowedEffects & (DropEffect::Copy | DropEffect::Move)) != 0;
}

uint32_t DragOverEffect(bool accepted, uint32_t keys, uint32_t allowedEffects) {
  if (!accepted) return DropEffect::None;
  return !CtrlAlone(keys) && (allowedEffects & DropEffect::Move) ? DropEffect::Move : DropEffect::Copy;
}

uint32_t DropEffectAtDrop(uint32_t keys) { return CtrlAlone(keys) ? DropEffect::Copy : DropEffect::Move; }

std::vector<std::string> DragOfferFormats(bool objectSelected) {
  if (objectSelected) return {ClipboardMime::Rtf, ClipboardMime::Png};
  return {ClipboardMime::Rtf, ClipboardMime::PlainText, ClipboardMime::Html};
}

TDragSourceAnswer QueryContinueDrag(bool escapePressed, bool leftButtonDown, bool overSourceWindow) {
  if (escapePressed || overSourceWindow) return TDragSourceAnswer::Cancel;
  return leftButtonDown ? TDragSourceAnswer::Continue : TDragSourceAnswer::Drop;
}

// ---- TMimeDataClipboard ----

std::vector<std::string> TMimeDataClipboard::Formats() {
  std::vector<std::string> formats;
  for (const QString& format : FData.formats()) formats.push_back(format.toStdString());
  if (FData.hasText()) formats.push_back(ClipboardMime::PlainText);
  if (FData.hasImage() && !FData.hasFormat(ClipboardMime::Png)) formats.push_back(ClipboardMime::Png);
  return formats;
}

bool TMimeDataClipboard::HasFormat(const std::string& mime) {
  if (IsPlainText(mime)) return FData.hasText();
  if (mime == ClipboardMime::Png && FData.hasImage()) return true;
  return FData.hasFormat(QString::fromStdString(mime));
}

std::vector<uint8_t> TMimeDataClipboard::Data(const std::string& mime) {
  QByteArray bytes;
  if (IsPlainText(mime)) {
    bytes = FData.text().toUtf8();
  } else if (mime == ClipboardMime::Png && !FData.hasFormat(ClipboardMime::Png) && FData.hasImage()) {
    // Another program offered a picture only in a form of its own; Qt decodes it.
    const QImage image = qvariant_cast<QImage>(FData.imageData());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) bytes.clear();
  } else {
    bytes = FData.data(QString::fromStdString(mime));
  }
  return {bytes.begin(), bytes.end()};
}

QMimeData* RenderDragData(TDoc& doc) {
  auto* data = new QMimeData;
  const bool object = IsObjectSelected(doc);
  TCollectedItems items;
  CopySelectionToClipboard(doc, items, -1);
  for (const std::string& mime : DragOfferFormats(object)) {
    std::vector<uint8_t> bytes;
    if (mime == ClipboardMime::Png) {
      if (auto* picture = dynamic_cast<TDocObject*>(GetObjectAt(doc, doc.Selection().GetRange(0).Start)))
        bytes = PictureFileData(*picture, PictureFileKind::Png);
    } else {
      bytes = items.Data(mime);
    }
    if (bytes.empty()) continue;
    const QByteArray block(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    if (IsPlainText(mime))
      data->setText(QString::fromUtf8(block));
    else
      data->setData(QString::fromStdString(mime), block);
  }
  return data;
}

TDoc* DragSourceDoc() { return GSourceDoc; }

// ---- The drop target ----

bool TDocDropTarget::OverOwnDrag() const {
  return GSourceDoc && GSourceDoc == FForm.Doc() && (FForm.Flags() & MouseFlag::OleSource);
}

void TDocDropTarget::DragEnter(QDragEnterEvent* event) {
  if (OverOwnDrag()) {
    // Back over the window the drag left: the window's own drag takes over again.
    GReturned = true;
    QDrag::cancel();
    event->ignore();
    return;
  }
  const TPoint point{int32_t(event->position().x()), int32_t(event->position().y())};
  const uint32_t effect = Enter(*event->mimeData(), point, KeysOfDrag(event->buttons(), event->modifiers()),
                                EffectsOf(event->possibleActions()));
  if (effect == DropEffect::None) {
    event->ignore();
    return;
  }
  event->setDropAction(ActionOf(effect));
  event->accept();
}

void TDocDropTarget::DragMove(QDragMoveEvent* event) {
  if (OverOwnDrag()) {
    GReturned = true;
    QDrag::cancel();
    event->ignore();
    return;
  }
  const TPoint point{int32_t(event->position().x()), int32_t(event->position().y())};
  const uint32_t effect = Over(point, KeysOfDrag(event->buttons(), event->modifiers()));
  if (effect == DropEffect::None) {
    event->ignore();
    return;
  }
  event->setDropAction(ActionOf(effect));
  event->accept();
}

void TDocDropTarget::DragLeave(QDragLeaveEvent* event) {
  Leave();
  event->accept();
}

void TDocDropTarget::Drop(QDropEvent* event) {
  const uint32_t effect = DropData(*event->mimeData(), KeysOfDrag(event->buttons(), event->modifiers()));
  if (effect == DropEffect::None) {
    event->ignore();
    return;
  }
  event->setDropAction(ActionOf(effect));
  event->accept();
}

uint32_t TDocDropTarget::Enter(const QMimeData& data, TPoint point, uint32_t keys, uint32_t allowed) {
  FAllowed = allowed;
  FAccepted = false;
  FOffersClip = false;
  const bool dragDropOn = OptionsExist() && (Options().Edit.Flags & DragDropEditingOption) != 0;
  if (dragDropOn && FForm.IsReady()) {
    TMimeDataClipboard clip(data);
    const TDropOffer offer = ClassifyDropFormats(clip.Formats());
    FOffersClip = offer.OffersClip;
    FAccepted = AcceptsDrop(offer, dragDropOn, allowed);
  }
  FLastEffect = DragOverEffect(FAccepted, keys, FAllowed);
  if (FAccepted) {
    // The drop lands in the document the user sees being edited.
    const TDocFormEnvironment& env = DocFormEnvironment();
    if (env.Activate) env.Activate(*FForm.Doc());
    const QPoint screen = FForm.mapToGlobal(QPoint(point.X, point.Y));
    FForm.Mouse().SetOutsideDragKind(FOffersClip, FLastEffect);
    FForm.Mouse().BeginDropTarget({screen.x(), screen.y()});
  }
  return FLastEffect;
}

uint32_t TDocDropTarget::Over(TPoint point, uint32_t keys) {
  FLastEffect = DragOverEffect(FAccepted, keys, FAllowed);
  if (FAccepted && FForm.IsReady()) {
    FForm.Mouse().SetOutsideDragKind(FOffersClip, FLastEffect);
    const QPoint screen = FForm.mapToGlobal(QPoint(point.X, point.Y));
    FForm.Mouse().MouseMove(point, keys | MouseKey::LButton, {screen.x(), screen.y()});
  }
  return FLastEffect;
}

void TDocDropTarget::Leave() {
  FForm.Mouse().CancelMode();
  FAccepted = false;
}

uint32_t TDocDropTarget::DropData(const QMimeData& data, uint32_t keys) {
  const bool accepted = FAccepted;
  FForm.Mouse().CancelMode();
  FAccepted = false;
  if (!accepted || !FForm.IsReady()) return DropEffect::None;
  TMimeDataClipboard clip(data);
  const TDropOffer offer = ClassifyDropFormats(clip.Formats());
  TDoc& doc = *FForm.Doc();
  // The drop goes in where the drop caret stood, never over a selection of this window.
  doc.SetCaretPos(doc.Caret(), CaretFlag::CollapseSelection);
  if (offer.Pasteable) {
    const int32_t serial = doc.GetLastOperationSerial();
    {
      // A drag between two of the program's windows moves text inside the program: the place
      // fast navigation returns to stays, as for a copy or a move within one window.
      std::optional<TInternalTransfer> internal;
      if (GSourceDoc && GSourceDoc != &doc) internal.emplace();
      TDropPasteHost host(clip, PasteHost());
      TClipboardManager* manager = ClipboardManager();
      if (manager && CommandManagerExists()) {
        // The Paste command takes the drop, with the dropped data standing in for the clipboard.
        TDroppedDataGuard dropped(*manager, clip);
        RunCommandOn(doc, PasteCommand);
      } else {
        TPasteData paste;
        paste.Command = PasteCommand;
        doc.PerformOperation(otPasteFragment, {&paste});
      }
    }
    if (GSourceDoc && doc.GetLastOperationSerial() != serial) {
      GTargetDoc = &doc;
      GTargetUndo = doc.UndoIndex();
    }
  } else if (offer.OffersClip && CommandManagerExists()) {
    RunCommandOn(doc, InsertClipCommand);
  }
  SoundEvents().PlayEvent(DroppedSound);
  if (QWidget* top = FForm.window()) top->activateWindow();
  return DropEffectAtDrop(keys);
}

// ---- The drag source ----

namespace {

// The deletion of what moved out and the insertion in another document of this program undo
// and redo together; each brings forward the window whose text changes along with it.
void LinkMoveOut(TDoc& source, TDoc* target, int32_t targetUndoIndex, int32_t serial) {
  if (source.GetLastOperationSerial() == serial || source.UndoIndex() < 0) return;
  TOperation& deletion = source.UndoList().Operation(source.UndoIndex());
  deletion.Kind = okDragDrop;
  if (!target || target == &source || targetUndoIndex < 0 || targetUndoIndex >= target->UndoList().Count()) return;
  TOperation& insertion = target->UndoList().Operation(targetUndoIndex);
  insertion.Kind = okDragDrop;
  LinkOperations(deletion, insertion);
  insertion.ActivateOnUndo = &source;
  deletion.ActivateOnRedo = target;
}

// A document compared side by side with scrolling kept together: the drop may have scrolled
// it, and its partner keeps the distance the two had when they were joined.
void ScrollSyncPartner(TDoc& target) {
  const TSyncScrollHooks& hooks = SyncScrollHooks();
  TDoc* partner = hooks.Partner ? hooks.Partner(target) : nullptr;
  if (!partner || partner == &target || !ViewWindowOf(*partner)) return;
  const int64_t y = int64_t(target.View().ScrollOrigin().Y) + target.View().PartnerOffset();
  const int32_t clamped = int32_t(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX));
  partner->View().ScrollTo(partner->ViewHost(), {partner->View().ScrollOrigin().X, clamped});
}

}  // namespace

void FinishMoveOut(TDoc& source, TDoc* target, int32_t targetUndoIndex) {
  if (!HasSelection(source)) return;
  const int32_t serial = source.GetLastOperationSerial();
  source.SetKindOverride(okDragDrop);
  try {
    const TInternalTransfer transfer;
    RunDeleteOn(source);
  } catch (...) {
    source.SetKindOverride(255);
    throw;
  }
  source.SetKindOverride(255);
  LinkMoveOut(source, target, targetUndoIndex, serial);
  if (target) ScrollSyncPartner(*target);
}

void StartDocumentDrag(TDoc& doc) {
  TDocForm* form = DocFormOf(doc);
  if (!form || !HasSelection(doc) || GSourceDoc) return;
  form->EndAutoScroll();
  form->SetFlag(MouseFlag::DropCaret | MouseFlag::AutoScroll, false);
  const TDocMouseEnvironment& env = DocMouseEnvironment();
  if (env.ShowStatusText) env.ShowStatusText(u"");
  QMimeData* data = nullptr;
  try {
    data = RenderDragData(doc);
  } catch (const std::exception& error) {
    ShowError(Utf8ToWide(error.what()));
    return;
  }
  auto* drag = new QDrag(form);
  drag->setMimeData(data);
  GSourceDoc = &doc;
  GTargetDoc = nullptr;
  GTargetUndo = -1;
  GReturned = false;
  struct TClearDrag {
    ~TClearDrag() {
      GSourceDoc = nullptr;
      GTargetDoc = nullptr;
      GTargetUndo = -1;
    }
  } clear;
  const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  if (DocFormOf(doc) != form) return;
  // The toolkit's drag loop has answered Escape and the released button itself; the window
  // learns from the answer what becomes of its own pressed-button state. A drag that ended
  // while the button is still held was cancelled by Escape.
  const bool held = (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
  const TDragSourceAnswer answer = QueryContinueDrag(!GReturned && held, GReturned || held, GReturned);
  if (answer == TDragSourceAnswer::Cancel && GReturned) {
    form->SetFlag(MouseFlag::OleSource, false);
    form->Mouse().ResumeAfterOutsideDrag();
    return;
  }
  if (action == Qt::MoveAction) FinishMoveOut(doc, GTargetDoc, GTargetUndo);
  // Escape or the released button ends the press that began the drag, once the mouse code that
  // started it has returned.
  QMetaObject::invokeMethod(
      form,
      [guarded = QPointer<TDocForm>(form)] {
        if (guarded && guarded->IsReady()) guarded->Mouse().CancelMode();
      },
      Qt::QueuedConnection);
}

}  // namespace tessarin
