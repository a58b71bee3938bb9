// TableAnswers.h — what the Insert Table dialog answers its command, without the widgets.
#pragma once
#include <cstdint>

namespace tessarin {

namespace InsTableMode {
enum : int32_t { Insert = 0, Convert = 1 };
}  // namespace InsTableMode

struct TInsTableAnswer {
  int32_t Mode = InsTableMode::Insert;
  int32_t Columns = 0;
  int32_t Rows = 0;
  int32_t Separator = 2;     // the conversion's separator code
  bool EditDefault = false;  // the user chose to edit the default table
};

}  // namespace tessarin
