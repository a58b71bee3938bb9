#include "ui/docwindow/DocKeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyleHints>
#include <QWidget>

#include <cstdlib>

#include "controls/MessageBoxes.h"
#include "document/editing/NavigationMarks.h"
#include "document/editing/TableEditing.h"
#include "document/editing/TableQueries.h"
#include "document/layout/Caret.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "document/layout/TBox.h"
#include "document/model/ILayoutUpdate.h"
#include "platform/ISoundEvents.h"
#include "platform/qt/QtVirtualKeys.h"
#include "ui/commands/HotKeyManager.h"
#include "ui/docwindow/DocMouse.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/docwindow/ZavuzAvevPopup.h"

namespace tessarin {

namespace {

constexpr int32_t CommandPromoteListItem = 9340;
constexpr int32_t CommandDemoteListItem = 9341;
constexpr uint8_t AddRowEdit = 1;
// "The &Enter Key Selects Highlighted Instances", in the edit flags.
constexpr uint32_t EnterSelectsInstancesFlag = 0x40000;
constexpr int32_t CommandNormalMouseMode = 700;
constexpr int32_t CommandFullScreen = 7000;
constexpr int32_t CommandPrintPreview = 290;
constexpr int32_t CtrlTapsToNavigate = 3;
constexpr int32_t CommandPreviousBrowseObject = 4225;
constexpr int32_t CommandNextBrowseObject = 4226;
constexpr uint8_t BrowsePages = 4;  // the browse object "page"
constexpr int32_t CapsLockSound = 12420;
constexpr int32_t NumLockSound = 12430;
constexpr int32_t LockWarningSound = 12470;


bool IsModifier(uint8_t key) {
  return key == VirtualKey::Shift || key == VirtualKey::Control || key == VirtualKey::Menu;
}

uint8_t KeyOf(const QKeyEvent& event) {
  return VirtualKeyOfQtKey(event.key(), (event.modifiers() & Qt::KeypadModifier) != 0);
}

bool InAutoList(const TDoc& doc, int32_t par) {
  const int32_t list = doc.Par(par).Format()[ParValue::AutoList];
  return list != 0 && list != int32_t(0x80000000);
}

std::u16string Widen(std::string_view text) {
  std::u16string wide;
  for (char c : text) wide += char16_t(uint8_t(c));
  return wide;
}

}  // namespace

bool CanFormatListDirectly(TDoc& doc) {
  const int32_t style = doc.CurParFormat()[ParValue::Style];
  if (style < 0 || style == UndefValue || style >= doc.Styles().Count()) return true;
  const TStyle& sheet = doc.Styles().Style(style);
  if (!doc.ListOfRef(sheet.ParFormat[ParValue::AutoList])) return true;
  const std::u16string name = Widen(sheet.Name);
  std::u16string text =
      u"The list format of the selected paragraphs is style-controlled. Direct formatting cannot be used to override "
      u"style-controlled list formatting.\r\rIf you want to change the list formatting characteristics of the "
      u"selected paragraphs, please open the \"Format | Style...\" dialog, select the associated \"" +
      name +
      u"\" style, click \"Modify > List\", and adjust the list formatting characteristics of this style to your "
      u"liking.";
  const TDocKeyEnvironment& env = DocKeyEnvironment();
  if (!env.EditStyleListFormat) {
    ShowInformation(text);
    return false;
  }
  text += u"\r\rWould you like to adjust the list formatting characteristics of the \"" + name +
          u"\" style right now?";
  if (ShowMessageBox(text, MsgKind::Confirmation, MsgSet::YesNo) == MsgResult::Yes) env.EditStyleListFormat(doc, style);
  return false;
}

TDocKeyEnvironment& DocKeyEnvironment() {
  static TDocKeyEnvironment environment;
  return environment;
}

TDocKeyboard::TDocKeyboard(TDocForm& form) : FForm(form) { SetHotKeyPreview(&form, this); }

TDocKeyboard::~TDocKeyboard() { SetHotKeyPreview(&FForm, nullptr); }

bool TDocKeyboard::Dropped() const {
  const TDocKeyEnvironment& env = DocKeyEnvironment();
  return env.Busy && env.Busy();
}

bool TDocKeyboard::PreviewKey(QKeyEvent& event) {
  FPreviewed = true;
  if (!FForm.IsReady()) return false;
  if (Dropped()) return true;
  const TDocFormEnvironment& form = DocFormEnvironment();
  // While the toolbars are customized only F1 on an advanced tooltip's command goes on: to the
  // hot-key manager, which opens that command's help.
  if (form.Customizing && form.Customizing())
    return KeyOf(event) != VirtualKey::F1 || !HotKeyManagerExists() || HotKeyManager().HintHelpContext() == 0;
  return SpecialPlaceKey(KeyOf(event), ChordModifiersOfQt(event.modifiers()));
}

bool TDocKeyboard::SpecialPlaceKey(uint8_t key, uint32_t modifiers) {
  TDoc& doc = *FForm.Doc();
  if (doc.ParCount() == 0) return false;
  if (key == VirtualKey::Return && modifiers == 0 && ZavuzAvevListShown()) {
    // The Enter was meant for the list: a completion that could not go in breaks no paragraph.
    AcceptZavuzAvevFromList(FForm);
    return true;
  }
  const TDocPos caret = doc.Caret();
  const bool selection = HasSelection(doc);
  if (key == VirtualKey::Return && modifiers == 0 && !selection && IsTablePar(doc, caret.Par) &&
      IsRowEndPar(doc, caret.Par)) {
    // Enter on the mark after a row's last cell adds a row below instead of a paragraph.
    TPendingTableEdit& edit = doc.PendingTableEdit();
    edit = {};
    edit.Kind = AddRowEdit;
    edit.TablePar = caret.Par;
    edit.ReferenceRow = GetTableRow(doc, caret.Par);
    if (caret.Par + 1 < doc.ParCount() && IsTablePar(doc, caret.Par + 1)) edit.FollowingRow = GetTableRow(doc, caret.Par + 1);
    doc.PerformOperation(otApplyTableBorderEdit, {});
    return true;
  }
  if (key == VirtualKey::Return && modifiers == 0 && doc.Highlighting().SearchState() == InstanceSearch::Finished &&
      OptionsExist() && (Options().Edit.Flags & EnterSelectsInstancesFlag) != 0) {
    doc.Highlighting().SelectHighlightedInstances();
    return true;
  }
  if (key == VirtualKey::Tab && IsCurrentParInTable(doc) && (modifiers == 0 || modifiers == ChordModifier::Shift)) {
    if (modifiers == 0) {
      doc.PerformOperation(otTabToNextCell, {});
    } else {
      TabToPreviousCell(doc);
    }
    return true;
  }
  const TDocKeyEnvironment& env = DocKeyEnvironment();
  if ((key == VirtualKey::Tab || key == VirtualKey::Back) && modifiers == 0 && !selection && caret.Offset == 0 &&
      env.TabChangesListLevels && env.TabChangesListLevels() && env.RunIfEnabled) {
    if (key == VirtualKey::Back) {
      if (env.RunIfEnabled(CommandPromoteListItem)) return true;
    } else if (env.RunIfEnabled(CommandDemoteListItem)) {
      return true;
    }
  }
  if (key == VirtualKey::Back && modifiers == 0 && !selection && caret.Offset == 0 && InAutoList(doc, caret.Par)) {
    // Backspace at the start of a list item ends the list there; a list its style controls
    // stays, and the check tells the user why.
    if (CanFormatListDirectly(doc)) doc.PerformOperation(otRemoveListFormatting, {});
    return true;
  }
  return false;
}

bool TDocKeyboard::KeyPress(QKeyEvent& event) {
  const bool previewed = FPreviewed;
  FPreviewed = false;
  if (!FForm.IsReady()) return false;
  if (Dropped()) return true;
  const TDocFormEnvironment& form = DocFormEnvironment();
  if (form.Customizing && form.Customizing()) return false;
  const uint8_t key = KeyOf(event);
  const uint32_t modifiers = ChordModifiersOfQt(event.modifiers());
  if (key == 0) return false;
  if ((key == VirtualKey::Capital || key == VirtualKey::NumLock) && !event.isAutoRepeat()) LockKeyDown(key);
  // Ctrl while text is dragged makes the drop a copy; otherwise the main window hears of it
  // while a single selection stands.
  if (key == VirtualKey::Control && !event.isAutoRepeat()) {
    if (FForm.Mouse().SetDragCopy(true)) return true;
    const auto& told = DocKeyEnvironment().CtrlChanged;
    if (told && FForm.Doc()->Selection().Count() == 1) told(FForm, true);
  }
  if (!IsModifier(key)) ++FKeyCount;
  if (key != VirtualKey::Control) {
    FLastCtrlRelease = 0;
    if (HotKeyManagerExists()) HotKeyManager().LastCtrlRelease = 0;
  }
  TDoc& doc = *FForm.Doc();
  if (const auto& forget = DocKeyEnvironment().ForgetFindPosition) forget(doc);
  // Moving away ends typing into the places of a selection of several ranges.
  if (key >= VirtualKey::Prior && key <= VirtualKey::Down) EndFragmentMarking(doc);
  if (!IsModifier(key) && doc.Highlighting().Step() != 0) doc.Highlighting().EndTemporaryHighlight();
  if (!previewed && SpecialPlaceKey(key, modifiers)) return true;
  // The filter never offers a plain Enter or Delete, and offers nothing when the window is not
  // one that offers its keys: the manager sees those here.
  const bool plainEnterOrDelete = modifiers == 0 && (key == VirtualKey::Return || key == VirtualKey::Delete);
  if ((!previewed || plainEnterOrDelete) && HotKeyManagerExists() &&
      HotKeyManager().HandleKey(modifiers, key, false))
    return true;
  if (key == VirtualKey::Escape && modifiers == 0 && Escape(event.isAutoRepeat())) return true;
  if (IsModifier(key) || (modifiers & ChordModifier::Alt)) return false;
  const bool shift = modifiers & ChordModifier::Shift;
  const bool ctrl = modifiers & ChordModifier::Ctrl;
  // The completion list takes the keys that walk a list.
  if (modifiers == 0 && ZavuzAvevListKey(key)) return true;
  if ((key == VirtualKey::Prior || key == VirtualKey::Next) && !ctrl) {
    HideZavuzAvevList();
    Page(key == VirtualKey::Next, shift);
    return true;
  }
  FPaging = false;
  if (FNavigation.MoveKey(doc, key, shift, ctrl)) {
    HideZavuzAvevList();
    return true;
  }
  FNavigation.ForgetGoalColumn();
  return false;
}

void TDocKeyboard::KeyRelease(QKeyEvent& event) {
  if (event.isAutoRepeat()) return;
  FKeyCount = 0;
  if (!FForm.IsReady()) return;
  if (KeyOf(event) == VirtualKey::Control) {
    if (FForm.Mouse().SetDragCopy(false)) return;
    if (const auto& told = DocKeyEnvironment().CtrlChanged) told(FForm, false);
    CountCtrlTap(event);
  } else {
    // The keystroke whose Esc ended a mouse operation from outside is over.
    if (KeyOf(event) == VirtualKey::Escape) FForm.SetFlag(DocFormFlag::EscapeSwallowed, false);
    FLastCtrlRelease = 0;
    if (HotKeyManagerExists()) HotKeyManager().LastCtrlRelease = 0;
  }
}

// The lock key stays unused here: the system switches its state.
void TDocKeyboard::LockKeyDown(uint8_t key) {
  const TDocKeyEnvironment& env = DocKeyEnvironment();
  const bool caps = key == VirtualKey::Capital;
  if (env.KeystrokeSounds && env.KeystrokeSounds()) SoundEvents().PlayEvent(caps ? CapsLockSound : NumLockSound);
  (caps ? FCapsLockDown : FNumLockDown) = true;
}

bool TDocKeyboard::LockKeyWarning(char16_t typed) {
  const bool warn = FCapsLockDown || (FNumLockDown && typed >= u'0' && typed <= u'9');
  FCapsLockDown = false;
  FNumLockDown = false;
  const TDocKeyEnvironment& env = DocKeyEnvironment();
  if (!warn || !env.HasSound || !env.HasSound(LockWarningSound)) return false;
  SoundEvents().PlayEvent(LockWarningSound);
  return true;
}

void TDocKeyboard::CountSlowSound() {
  constexpr int32_t SlowSoundsBeforeAsking = 5;
  constexpr uint8_t SlowSoundMessage = 46;
  if (++FSlowSounds != SlowSoundsBeforeAsking) return;
  const std::string_view text = OptionalMessages[SlowSoundMessage].Text;
  const TModalResult answer =
      ShowOptionalMessage(std::u16string(text.begin(), text.end()), MsgKind::Warning, SlowSoundMessage);
  const TDocKeyEnvironment& env = DocKeyEnvironment();
  if (!env.DisableSounds) return;
  if (answer == MsgResult::Yes) env.DisableSounds(false);
  if (answer == MsgResult::YesToAll) env.DisableSounds(true);
}

// Three taps of Ctrl alone, each within the double-click time of the one before, open Fast
// Navigation.
void TDocKeyboard::CountCtrlTap(const QKeyEvent& event) {
  uint32_t& last = HotKeyManagerExists() ? HotKeyManager().LastCtrlRelease : FLastCtrlRelease;
  int32_t& taps = HotKeyManagerExists() ? HotKeyManager().CtrlTapCount : FCtrlTaps;
  const TDocKeyEnvironment& env = DocKeyEnvironment();
  const bool othersHeld = event.modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  if (FForm.Doc()->EditedHeaderFooter() || othersHeld || !env.FastNavigation || !env.FastNavigation() ||
      QWidget::mouseGrabber()) {
    last = 0;
    return;
  }
  // Never 0, which stands for no tap.
  const uint32_t now = uint32_t(event.timestamp()) | 1u;
  const uint32_t interval = uint32_t(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  taps = last != 0 && now - last <= interval ? taps + 1 : 1;
  last = now;
  if (taps < CtrlTapsToNavigate) return;
  taps = 0;
  last = 0;
  if (env.OpenFastNavigation) env.OpenFastNavigation();
}

// Esc ends what is going on in the window: a mouse operation, a mouse mode, full screen, print
// preview, in that order.
bool TDocKeyboard::Escape(bool repeated) {
  const TDocFormEnvironment& form = DocFormEnvironment();
  const TDocKeyEnvironment& env = DocKeyEnvironment();
  // Whatever Esc ends, it also ends typing into the places of a selection of several ranges.
  struct TAfterEscape {
    TDocForm& Form;
    bool Repeated;
    ~TAfterEscape() {
      EndFragmentMarking(*Form.Doc());
      Form.MarkCaretToShow();
      if (!Repeated) Form.SetFlag(DocFormFlag::EscapeSwallowed, false);
    }
  } after{FForm, repeated};
  // The Esc that ended a mouse operation from outside asks nothing more of the window.
  if (FForm.Flags() & DocFormFlag::EscapeSwallowed) return true;
  int32_t command = 0;
  if (ZavuzAvevListShown()) {
    HideZavuzAvevList();
    return true;
  }
  if (FForm.MouseStates() != 0) {
    FForm.Mouse().CancelMode();
    return true;
  }
  if (TypingModes() && TypingModes()->MouseMode() != 0) {
    command = CommandNormalMouseMode;
  } else if (form.FullScreen && form.FullScreen()) {
    command = CommandFullScreen;
  } else if (env.PrintPreview && env.PrintPreview()) {
    command = CommandPrintPreview;
  }
  if (command == 0 || !form.ExecuteCommand) return false;
  form.ExecuteCommand(command);
  return true;
}

void TDocKeyboard::Page(bool down, bool extend) {
  TDoc& doc = *FForm.Doc();
  const TDocView& view = doc.View();
  if (view.ViewMode() == ViewModes::PrintLayout && !extend &&
      (view.ZoomMode() == ZoomModes::WholePage || view.ZoomMode() == ZoomModes::TwoPages) && PageByPages(down))
    return;
  const TRect area = FForm.GetTextAreaRect();
  const int32_t full = std::max(1, area.Height() * 9 / 10);
  const TPoint origin = doc.View().ScrollOrigin();
  const TPoint scrolled = FForm.ClampedOrigin({origin.X, origin.Y + (down ? full : -full)});
  if (scrolled.Y == origin.Y) {
    // At the top or the bottom already: only the story's first or last place is left.
    FPaging = false;
    FNavigation.MoveKey(doc, down ? NavKey::End : NavKey::Home, extend, true);
    return;
  }
  if (!HasSelection(doc)) doc.Anchor() = doc.Caret();
  if (!FPaging || !SamePos(doc.Caret(), FPagedCaret)) FPagingRect = PagingRect();
  FPaging = true;
  // Less than a full step near the ends, where the view scrolls less.
  const int32_t step = scrolled.Y - origin.Y;
  const TPoint aim{(FPagingRect.Left + FPagingRect.Right) / 2, (FPagingRect.Top + FPagingRect.Bottom) / 2};
  // The view scrolls first, so that the target lies among the pages shown and the same window
  // point names it.
  FForm.ScrollTo(scrolled);
  if (doc.EditedHeaderFooter() && PageHeaderFooter(aim)) {
    FPagedCaret = doc.Caret();
    return;
  }
  THitTestInfo info;
  if (HitPagingTarget(aim, step, uint8_t(1u << doc.StoryOfPar(doc.Caret().Par)), info)) {
    TPushedState noScroll(doc.State(), CaretState::NoCaretScroll);
    doc.NavigateTo(info.Pos, extend ? 0 : 1, down ? NavKey::PageDown : NavKey::PageUp);
  }
  FPagedCaret = doc.Caret();
  FForm.Repaint();
}

// While a header or footer is edited, paging goes to the header of the page at the target point
// when the point lies in the upper half of the text area, else to its footer; false when that is
// the area being edited already, which then pages within itself.
bool TDocKeyboard::PageHeaderFooter(TPoint aim) {
  TDoc& doc = *FForm.Doc();
  ILayoutUpdate* layout = LayoutUpdate();
  if (!layout) return false;
  THitTestInfo info;
  FForm.HitTest(aim.X, aim.Y, info, 0);
  if (!info.Box || !info.Box->Page) return false;
  const int32_t page = info.Box->Page->PageIndex;
  const TRect area = FForm.GetTextAreaRect();
  const bool footer = aim.Y >= (area.Top + area.Bottom) / 2;
  TField* target = layout->PageHeaderFooter(doc, page, footer);
  if (!target || (target == doc.EditedHeaderFooter() && page == doc.EditedHeaderFooterPage())) return false;
  doc.EnterHeaderFooter(target, page);
  return true;
}

// With whole pages in view a page key shows the next page (or pair of pages): the caret moves
// by the browse command on pages, twice for two pages when the first move went one page on.
bool TDocKeyboard::PageByPages(bool down) {
  const TDocFormEnvironment& form = DocFormEnvironment();
  if (!form.ExecuteCommand || !OptionsExist()) return false;
  TDoc& doc = *FForm.Doc();
  uint8_t& browse = Options().Internal.NavObjType;
  const uint8_t kept = browse;
  browse = BrowsePages;
  struct TRestore {
    uint8_t& Browse;
    uint8_t Kept;
    ~TRestore() { Browse = Kept; }
  } restore{browse, kept};
  const int32_t command = down ? CommandNextBrowseObject : CommandPreviousBrowseObject;
  const int32_t before = doc.Caret().Page;
  form.ExecuteCommand(command);
  if (doc.View().ZoomMode() == ZoomModes::TwoPages && std::abs(doc.Caret().Page - before) == 1)
    form.ExecuteCommand(command);
  FPaging = false;
  return true;
}

// The caret's rectangle in the window; a caret outside the text area pages from the area's top.
TRect TDocKeyboard::PagingRect() {
  TDoc& doc = *FForm.Doc();
  doc.CalcCaretPos();
  const TCaretRecord& caret = doc.CaretRecord();
  const int32_t height = std::max(1, caret.Height);
  const TRect area = FForm.GetTextAreaRect();
  const TPoint at = FForm.DocToWindow(caret.Pos);
  TRect rect{at.X, at.Y, at.X + std::max(1, caret.Width), at.Y + height};
  if (rect.Top < area.Top || rect.Bottom > area.Bottom) {
    rect.Top = area.Top + 10;
    rect.Bottom = rect.Top + height;
  }
  if (rect.Left < area.Left || rect.Left >= area.Right) {
    rect.Left = area.Left;
    rect.Right = area.Left + 1;
  }
  return rect;
}

// A target in the gap between two pages, or below the last one, names no text: the point moves
// back towards where the page started, a few pixels at a time, until it meets text.
bool TDocKeyboard::HitPagingTarget(TPoint point, int32_t step, uint8_t storySet, THitTestInfo& info) {
  constexpr int32_t Stride = 4;
  const int32_t back = step > 0 ? -Stride : Stride;
  for (int32_t moved = 0; moved <= std::abs(step); moved += Stride) {
    info = {};
    FForm.HitTest(point.X, point.Y + (moved / Stride) * back, info, storySet);
    if (info.Pos.Par != NoHitPar) return true;
  }
  return false;
}

}  // namespace tessarin
