// DocDragDrop.h — drag and drop between a document window and the rest of the desktop. A drag
// inside one window never comes here (the window's mouse code moves or copies the selection);
// a selection dragged across the window's border leaves as a QDrag carrying RTF, text, HTML or a
// picture, and whatever is dropped onto a window is pasted at the drop caret. The decisions
// (what a drop accepts, which effect the keys give, what a drag offers) are plain functions.
#pragma once
#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/IClipboard.h"

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace tessarin {

class TDoc;
class TDocForm;

namespace DropEffect {
enum : uint32_t { None = 0, Copy = 1, Move = 2 };
}  // namespace DropEffect

// The private format of a clip dragged out of the clip library: dropping it runs Insert Clip.
// The name carries the running program's process number, since the clip is the current clip of
// this program's library: another running copy leaves the drag alone.
inline constexpr const char* ClipLibraryMime = "application/x-tessarin-clip-library";
std::string OwnClipLibraryMime();

struct TDropOffer {
  bool Pasteable = false;  // rich text, HTML, pictures, a file list or text
  bool OffersClip = false;
};
TDropOffer ClassifyDropFormats(const std::vector<std::string>& formats);

// Whether a window takes the drag at all: drag and drop editing on, something it can paste or a
// clip, and a source that allows a copy or a move.
bool AcceptsDrop(const TDropOffer& offer, bool dragDropOn, uint32_t allowedEffects);
// While the drag is over the window (keys: MouseKey bits): a move unless Ctrl is held alone or
// the source allows no move.
uint32_t DragOverEffect(bool accepted, uint32_t keys, uint32_t allowedEffects);
// What the drop answers: a copy with Ctrl alone, else a move.
uint32_t DropEffectAtDrop(uint32_t keys);

// The formats a drag out of a window offers, in order: rich text first, then the picture of a
// selection that is one object alone, else text and HTML.
std::vector<std::string> DragOfferFormats(bool objectSelected);

// A drag that left its window came back over it: the outside drag ends and the window's own
// drag goes on. Escape cancels; a released button drops.
enum class TDragSourceAnswer { Continue, Drop, Cancel };
TDragSourceAnswer QueryContinueDrag(bool escapePressed, bool leftButtonDown, bool overSourceWindow);

// A dropped QMimeData read as a clipboard: Qt's image and text conversions are offered under the
// program's MIME names. Writing changes nothing.
class TMimeDataClipboard final : public IClipboard {
public:
  explicit TMimeDataClipboard(const QMimeData& data) : FData(data) {}
  std::vector<std::string> Formats() override;
  bool HasFormat(const std::string& mime) override;
  std::vector<uint8_t> Data(const std::string& mime) override;
  void SetData(const std::vector<TClipboardItem>&) override {}

private:
  const QMimeData& FData;
};

// The selection of the document rendered in the offered formats.
QMimeData* RenderDragData(TDoc& doc);

// The drop target of one window: the window's drag events go here.
class TDocDropTarget {
public:
  explicit TDocDropTarget(TDocForm& form) : FForm(form) {}
  void DragEnter(QDragEnterEvent* event);
  void DragMove(QDragMoveEvent* event);
  void DragLeave(QDragLeaveEvent* event);
  void Drop(QDropEvent* event);

  // The same with plain values (window point, MouseKey bits, DropEffect bits); the answered
  // effect, None when refused.
  uint32_t Enter(const QMimeData& data, TPoint point, uint32_t keys, uint32_t allowed);
  uint32_t Over(TPoint point, uint32_t keys);
  void Leave();
  uint32_t DropData(const QMimeData& data, uint32_t keys);

private:
  bool OverOwnDrag() const;

  TDocForm& FForm;
  bool FAccepted = false;
  bool FOffersClip = false;
  uint32_t FAllowed = 0;
  uint32_t FLastEffect = DropEffect::None;
};

// Starts the drag of the window's selection to other windows and programs; returns when it
// ended. A move into another place deletes the selection here, and when that place is a
// document of this program the two steps undo together, both named "Drag & Drop".
void StartDocumentDrag(TDoc& doc);

// The document a drag of this program comes from while it runs (nullptr: none).
TDoc* DragSourceDoc();

// After a move of a selection from source to a drop in target: deletes the source's selection
// as one step named "Drag & Drop" and links it with the target's newest step, which takes that
// name too. Nothing is linked when the target recorded no step.
void FinishMoveOut(TDoc& source, TDoc* target, int32_t targetUndoIndex);

}  // namespace tessarin
