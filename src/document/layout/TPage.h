// TPage.h — how the document's page list owns its laid-out pages without knowing the box tree:
// a page given up returns to the box pools with all its boxes.
#pragma once
#include <memory>

namespace tessarin {

class TPage;

struct TPageReturn {
  void operator()(TPage* page) const noexcept;
};
using TPagePtr = std::unique_ptr<TPage, TPageReturn>;

}  // namespace tessarin
