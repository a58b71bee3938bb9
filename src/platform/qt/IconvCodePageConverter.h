// IconvCodePageConverter.h — the system's code pages through glibc's iconv.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "platform/ICodePageConverter.h"

namespace tessarin {

// Every byte of a page is read once through iconv into a table, and text is converted by that
// table: iconv alone would compose Vietnamese characters (CP1258) into fewer characters than
// bytes and would reject the holes of a page instead of passing them through as the system
// does. Only the two-byte characters of the double-byte pages go through iconv as they come.
class TIconvCodePageConverter final : public ICodePageConverter {
public:
  TIconvCodePageConverter();
  TIconvCodePageConverter(const TIconvCodePageConverter&) = delete;
  TIconvCodePageConverter& operator=(const TIconvCodePageConverter&) = delete;
  ~TIconvCodePageConverter() override;

  bool IsSupported(int32_t codePage) override;
  std::u16string ToWide(std::string_view bytes, int32_t codePage) override;
  std::string ToSingleBytes(std::u16string_view text, int32_t codePage, char defaultChar) override;

private:
  struct TPage;
  // nullptr when iconv does not know the page; the answer is kept either way.
  TPage* Page(int32_t codePage);

  std::map<int32_t, std::unique_ptr<TPage>> FPages;
};

}  // namespace tessarin
