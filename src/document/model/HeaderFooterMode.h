// HeaderFooterMode.h — what header/footer editing and page numbering ask of the main window,
// its commands, the document window and the formatting services: one narrow interface that the
// user interface installs; tests install a fake.
#pragma once
#include <cstdint>

namespace tessarin {

class TDoc;
class TField;

// The main window's commands that these operations run.
namespace PageCommand {
enum : int32_t {
  ClosePrintPreview = 290,
  HeaderFooter = 7200,        // enters or leaves header/footer editing, creating missing areas
  SwitchHeaderFooter = 7350,  // shows the other side of the edited page
  ToggleWhiteSpace = 8110,    // hides or shows the white space between pages
};
}  // namespace PageCommand

class IHeaderFooterHost {
public:
  virtual ~IHeaderFooterHost() = default;

  virtual void ExecuteCommand(TDoc& doc, int32_t command) = 0;
  // The view option that hides the white space between pages is on.
  virtual bool WhiteSpaceHidden(TDoc& doc) = 0;
  // Ends the marking of fragments of a multiple selection, when it is under way.
  virtual void EndFragmentMarking(TDoc& doc) = 0;
  // The Go To and overused-words windows close: they point into the body text.
  virtual void CloseTextNavigationWindows() = 0;
  // Adds the built-in styles that the document lacks ("header" and "footer" among them).
  virtual void EnsureBuiltInStyles(TDoc& doc) = 0;

  // Window pixels: the height of the text area, and the vertical extent of the box of the
  // area on the page (false when the page shows no such box).
  virtual int32_t ClientHeight(TDoc& doc) = 0;
  virtual bool AreaBoxExtent(TDoc& doc, int32_t page, const TField& area, int32_t& top, int32_t& bottom) = 0;
  // Positive values move the view down the document.
  virtual void ScrollVertically(TDoc& doc, int32_t dy) = 0;
};

// nullptr when not installed: what is only told is skipped, what must be asked raises
// TNotAvailable.
IHeaderFooterHost* HeaderFooterHost();
void SetHeaderFooterHost(IHeaderFooterHost* host);

// What InsertPageNumbers tells the user when an area holds more than page numbers.
extern const char* const NonEmptyHeadersText;

// The margin kept between an edited area's box and the window's top or bottom edge.
int32_t HeaderFooterScrollMargin(int32_t clientHeight);

}  // namespace tessarin
