// TextRecorder.h — a canvas that keeps the text calls painted on it, with their places,
// advances, colour and font; everything else it is asked to draw is dropped.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ICanvas.h"

namespace tessarin::test {

// Sized as the surface it stands for: painting leaves out what falls outside it.
class TTextRecorder final : public ICanvas {
public:
  struct TCall {
    int32_t X = 0;
    int32_t Y = 0;
    std::string Text;  // UTF-16 calls keep their units as they are, in the low bytes
    bool Wide = false;
    std::vector<int32_t> Advances;
    uint32_t Color = 0;
    TFontRequest Font;
  };
  std::vector<TCall> Calls;

  explicit TTextRecorder(int32_t width = 200, int32_t height = 40, int32_t pixelsPerInch = 96)
      : FWidth(width), FHeight(height), FPixelsPerInch(pixelsPerInch) {}
  int32_t Width() const override { return FWidth; }
  int32_t Height() const override { return FHeight; }
  int32_t PixelsPerInch() const override { return FPixelsPerInch; }
  void SetFont(const TFontRequest& font) override { FFont = font; }
  void SetTextColor(uint32_t color) override { FColor = color; }
  void SetTextAlign(TTextAlign) override {}
  void TextOut(int32_t x, int32_t y, std::string_view text, int32_t, std::span<const int32_t> advances) override {
    Calls.push_back({x, y, std::string(text), false, {advances.begin(), advances.end()}, FColor, FFont});
  }
  void TextOutW(int32_t x, int32_t y, std::u16string_view text, std::span<const int32_t> advances) override {
    std::string units;
    for (const char16_t unit : text) units += char(unit & 0xFF);
    Calls.push_back({x, y, units, true, {advances.begin(), advances.end()}, FColor, FFont});
  }
  void FillRect(const TRect&, uint32_t) override {}
  void FrameRect(const TRect&, uint32_t) override {}
  void InvertRect(const TRect&) override {}
  void DrawFocusRect(const TRect&) override {}
  void Polyline(std::span<const TPoint>, uint32_t, int32_t) override {}
  void SetClipRect(const TRect&) override {}
  void IntersectClipRect(const TRect&) override {}
  void ExcludeClipRect(const TRect&) override {}
  void RemoveClip() override {}
  void SaveState() override {}
  void RestoreState() override {}
  void DrawBitmap(const TBitmap32&, const TRect&, const TRect&) override {}

  // The texts of the calls in their order, each followed by "|".
  std::string Texts() const {
    std::string texts;
    for (const TCall& call : Calls) texts += call.Text + "|";
    return texts;
  }

private:
  int32_t FWidth;
  int32_t FHeight;
  int32_t FPixelsPerInch;
  TFontRequest FFont;
  uint32_t FColor = 0;
};

}  // namespace tessarin::test
