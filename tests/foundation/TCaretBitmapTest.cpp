/*
 * Checks that a caret picture keeps its pixels when given the size it already has and starts black
 * at another size, and that the shared caret bitmap can be reached only between its creation and
 * its freeing.
 */
#include "foundation/TCaretBitmap.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tessarin {

TEST(TCaretBitmapTest, KeepsItsPictureUntilTheSizeChanges) {
  TCaretBitmap caret;
  EXPECT_EQ(caret.Width(), 0);
  EXPECT_THROW(caret.Canvas(), std::logic_error) << "no picture before the first size";

  caret.SetSize(2, 18);
  EXPECT_EQ(caret.Bitmap().Width, 2);
  EXPECT_EQ(caret.Bitmap().Height, 18);
  // The mask drops the top byte, leaving the three colour bytes to compare; (1, 17) is the last
  // pixel of 2 by 18.
  EXPECT_EQ(caret.Bitmap().Pixel(1, 17) & 0xFFFFFF, CaretBlack);
  caret.Canvas().FillRect({0, 0, 2, 18}, CaretWhite);
  caret.SetSize(2, 18);
  EXPECT_EQ(caret.Bitmap().Pixel(1, 17) & 0xFFFFFF, CaretWhite) << "the same size keeps what was painted";

  caret.SetSize(3, 18);
  EXPECT_EQ(caret.Bitmap().Width, 3);
  EXPECT_EQ(caret.Bitmap().Pixel(1, 17) & 0xFFFFFF, CaretBlack) << "a new size starts a new picture";
  caret.Canvas().FillRect({0, 0, 1, 1}, CaretWhite);

  caret.SetSize(0, 0);
  EXPECT_THROW(caret.Canvas(), std::logic_error);
  EXPECT_THROW(caret.SetSize(-1, 5), std::invalid_argument);
}

TEST(CaretBitmapAccessTest, ExistsFromCreationUntilFreed) {
  EXPECT_FALSE(CaretBitmapExists());
  CreateCaretBitmap().SetSize(1, 10);
  EXPECT_EQ(CaretBitmap().Height(), 10);
  FreeCaretBitmap();
  EXPECT_THROW(CaretBitmap(), std::logic_error);
}

}  // namespace tessarin
