// ListsPage.h — the Lists page of the Control Board: the automatic lists of the active document
// as a column of previews, "List 1", "List 2", ..., each with the styles tied to its levels; a box
// chooses which types show. Hovering over a list highlights its paragraphs for a moment, a double
// click selects them, and the page's commands act on the highlighted list.
#pragma once
#include <QListWidget>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/controlboard/TControlBoard.h"
#include "ui/dialogs/lists/ListPreview.h"

class QComboBox;
class QLabel;

namespace tessarin {

class TAutoList;
class TCompoundFragment;
class TDoc;

// The page's commands.
namespace ListsPageCommand {
enum : int32_t { Select = 9330, Include = 9331, New = 9332, UseTemplate = 9333, Edit = 9334, Remove = 9335 };
}  // namespace ListsPageCommand

// Rows that fit below the kind box, each at least 150 pixels high, sharing the height.
struct TListsPageRows {
  int32_t Rows = 1;
  int32_t ItemHeight = 0;
};
TListsPageRows ListsPageRows(int32_t pageHeight, int32_t kindBoxBottom);
// "List n", with the type in brackets when every type is shown (filter 3).
QString ListRowCaption(int32_t row, int32_t listType, int32_t filter);
// How a shown list is used: by a paragraph directly, or through the list of a paragraph's
// style (then the first such style), or only as the list of a style no paragraph shows.
enum class TListUse : uint8_t { StyleOnly = 0, Direct = 1, ThroughStyle = 2 };
struct TShownList {
  TAutoList* List = nullptr;
  TListUse Use = TListUse::StyleOnly;
  int32_t Style = -1;
  bool operator==(const TShownList&) const = default;
};
// The lists of the filter's type (3: all) that the page shows: those of the paragraphs in
// paragraph order, each once, then those that only styles carry, in style order.
std::vector<TShownList> ShownListUses(const TDoc& doc, int32_t filter);
std::vector<TAutoList*> ShownLists(const TDoc& doc, int32_t filter);
// One range per paragraph of the list in the main text and notes; a paragraph that ends a table
// cell whose other paragraphs are not all in the list leaves the cell mark out. False for none.
bool CollectListParagraphs(const TDoc& doc, const TAutoList& list, TCompoundFragment& ranges);

struct TListsPageServices {
  std::function<TDoc*()> ActiveDoc;
  // Whether the View option for hover previews is on.
  std::function<bool()> HoverPreviews;
  // The bullets and numbering dialog on a definition with a caption and flags; true for OK with
  // the chosen definition in list.
  std::function<bool(TDoc& doc, TAutoList& list, const TAutoList* source, const std::u16string& caption,
                     uint8_t flags)>
      ListDialog;
  std::function<bool(TDoc& doc)> CanFormatListDirectly;
  std::function<void(const std::u16string& text)> Inform;
  std::function<void(TDoc& doc)> FocusDocument;
  std::function<void()> RequestRefresh;
  // Whether the program is the active application (none: it is).
  std::function<bool()> ApplicationActive;
};
TListsPageServices& ListsPageServices();

class TListManListBox final : public QListWidget {
  Q_OBJECT
public:
  using QListWidget::QListWidget;
  std::function<void(int32_t row)> OnHover;

protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
};

class TListManager final : public QWidget {
  Q_OBJECT
public:
  explicit TListManager(QWidget* parent = nullptr);
  ~TListManager() override;

  TDoc* Doc() const { return FDoc; }
  void SetDoc(TDoc* doc);
  // Rebuilds the rows when the document's lists differ from those shown.
  void Refresh();
  const std::vector<TAutoList*>& Lists() const { return FLists; }
  const std::vector<TShownList>& Uses() const { return FUses; }
  TAutoList* HighlightedList() const;
  // The list of a row while the document still has it.
  TAutoList* ListAt(int32_t row) const;
  void SelectListParagraphs();
  bool CanRun(int32_t command) const;
  void Execute(int32_t command);
  void Hover(int32_t row);

  QLabel* ShowLbl;
  QComboBox* KindCmbBx;
  TListManListBox* LstBx;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void LayOut();
  void Rebuild();
  void KindChange();
  // The row the document asks for: its remembered list, else the current paragraph's list.
  int32_t DocRow();
  // Highlights the row without taking it for the user's choice, and brings it into view.
  void FollowDoc();
  QPixmap RowPicture(int32_t row, QSize size);
  // A row's preview cut to the page's width shows whole in a full view.
  bool FullPreviewHit(QPoint mouse, QPoint& button, QPoint& start, TFullPreviewItem& item) const;
  void DrawFullPreview(QWidget& view, int32_t row) const;

  // What a document keeps of the page: the list the user highlighted (forgotten once the
  // document changes) and its top row.
  struct TListRows {
    TAutoList* Highlighted = nullptr;
    int32_t TopRow = 0;
    int32_t KnownSerial = -1;
    int32_t KnownUndoIndex = -1;
  };
  static TListRows& ListRowsOf(const TDoc& doc);

  TDoc* FDoc = nullptr;
  std::vector<TAutoList*> FLists;
  std::vector<TShownList> FUses;
  // Copies of the shown definitions: a difference means the rows must be drawn again.
  std::vector<std::unique_ptr<TAutoList>> FSnapshots;
  std::vector<TListPreviewInfo> FInfos;  // one per row, from its last drawing
  bool FHighlighting = false;
  bool FKindReady = false;
};

TBoardPageClass ListsPageClass();
TListManager* BoardListsPage();
bool ListsPageCanRun(int32_t command);
void ListsPageRun(int32_t command);

}  // namespace tessarin
