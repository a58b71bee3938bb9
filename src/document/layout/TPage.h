// TPage.h — how the document's page list owns its laid-out pages without knowing the box tree:
// a page given up returns to the box pools with all its boxes; and how it keeps their
// arrangement in the window without knowing the view metrics.
#pragma once
#include <memory>

namespace tessarin {

class TPage;

struct TPageReturn {
  void operator()(TPage* page) const noexcept;
};
using TPagePtr = std::unique_ptr<TPage, TPageReturn>;

// Where the document's window shows its pages, kept by the document.
struct TPageArrangement;
struct TArrangementFree {
  void operator()(TPageArrangement* arrangement) const noexcept;
};
using TArrangementPtr = std::unique_ptr<TPageArrangement, TArrangementFree>;

}  // namespace tessarin
