/*
 * Keeps one shared set of program-wide flags, built on the first call.
 */
#include "foundation/ProgramFlags.h"

namespace tessarin {

TProgramFlags& ProgramFlags() {
  static TProgramFlags flags;
  return flags;
}

}  // namespace tessarin
