// ContentWalk.h — a paragraph's content stream read piece by piece, as the HTML and eBook writers
// read it to gather formats, titles and anchors.
#pragma once
#include <cstdint>
#include <string_view>

#include "document/model/ContentTags.h"
#include "document/model/TPar.h"

namespace tessarin {

// Calls text(run) for each run of 8-bit text and tag(kind, value) for each tag, in stream order,
// until one of them answers false. A tag cut off at the end of a damaged stream ends the walk.
template <class OnText, class OnTag>
void WalkParContent(const TPar& par, OnText&& text, OnTag&& tag) {
  const uint8_t* data = par.Content().Data();
  const int32_t count = par.Content().Count();
  for (int32_t i = 0; i < count;) {
    if (data[i] != 0) {
      const int32_t end = TextRunEnd(data, i, count);
      if (!text(std::string_view(reinterpret_cast<const char*>(data + i), size_t(end - i)))) return;
      i = end;
      continue;
    }
    if (i + TagSize > count) return;
    if (!tag(TagKind(data + i), TagValue(data + i))) return;
    i += TagSize;
  }
}

}  // namespace tessarin
