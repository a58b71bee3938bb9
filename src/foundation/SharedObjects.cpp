/*
 * Builds the program-wide managers, work buffers and lists in a fixed order and takes them down
 * again. CreateSharedObjects fills the static arrays here and calls the makers of the managers;
 * SharedBuffer and SharedList hand out references into those arrays, which end with
 * FreeSharedObjects. That function serves both shutdown and the undoing of a start-up that failed
 * half-way. The trimming of page-coloured margins uses shared state only to look up the page
 * colour.
 */
#include "foundation/SharedObjects.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "foundation/CodePages.h"
#include "foundation/FormatRecords.h"
#include "foundation/LangTags.h"
#include "foundation/Paths.h"
#include "foundation/Resources.h"
#include "foundation/SharedGlyphs.h"
#include "foundation/TCaretBitmap.h"
#include "foundation/TColorManager.h"
#include "foundation/TFontManager.h"
#include "foundation/TKerningManager.h"
#include "foundation/TLangManager.h"
#include "foundation/TLayoutManager.h"
#include "foundation/TMemory.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TServiceBitmap.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"
#include "platform/TBitmap32.h"

namespace tessarin {

namespace {

constexpr int32_t CodePageBeforeStartUp = 1252;
constexpr int32_t CharsetBeforeStartUp = 0;
// The language of new text until start-up names the user's (US English).
constexpr int32_t LanguageBeforeStartUp = 1033;

// A null entry means the object is not made yet or already freed; the accessors turn it into
// std::logic_error.
std::array<std::unique_ptr<TMemory>, SharedBufferCount> SharedBuffers;
std::array<std::unique_ptr<std::vector<int32_t>>, SharedListCount> SharedLists;
bool SharedObjectsMade = false;

void MakeBuffers(int32_t first, int32_t last) {
  for (int32_t i = first; i <= last; ++i) SharedBuffers[size_t(i)] = std::make_unique<TMemory>();
}

}  // namespace

void InitProgramLocation() {
  ProgramFile();
  ProgramFolder();
  ProgramDrive();
  PortableMode();
}

// The index is tested first, so a bad one gives std::out_of_range even before start-up. Buffers
// are made in three steps: 5 to 7 still throw std::logic_error while the caret bitmap is being
// made.
TMemory& SharedBuffer(int32_t index) {
  if (index < 0 || index >= SharedBufferCount) throw std::out_of_range("shared buffer index");
  if (!SharedBuffers[size_t(index)]) throw std::logic_error("The shared buffers do not exist.");
  return *SharedBuffers[size_t(index)];
}

std::vector<int32_t>& SharedList(int32_t index) {
  if (index < 0 || index >= SharedListCount) throw std::out_of_range("shared list index");
  if (!SharedLists[size_t(index)]) throw std::logic_error("The shared lists do not exist.");
  return *SharedLists[size_t(index)];
}

void CreateSharedObjects(IFontSystem& fonts, const TSharedObjectsSetup& setup) {
  if (SharedObjectsMade) throw std::logic_error("The shared objects exist already.");
  // Set before the first step, so a second call during start-up is refused too; a failing step
  // clears it again through FreeSharedObjects, and creation can be tried anew.
  SharedObjectsMade = true;
  try {
    // The built-in font substitution table is constant data and needs no making.
    MakeBuffers(0, WaveLineBufferIndex);
    SharedBuffers[size_t(WaveLineBufferIndex)]->SetCount(WaveLineBufferSize);
    MakeBuffers(WaveLineBufferIndex + 1, WaveLineBufferIndex + 1);

    CreateServiceBitmap(setup.ScreenWidth, setup.ScreenHeight);

    const int32_t userLang = GetUserDefaultLangId();
    SetDefaultCharset(GetLocaleCharset(userLang, true));
    SetDefaultCodePage(GetLocaleCodePage(userLang));
    // New text is written in the user's language.
    SetUpFormatRecords(userLang);

    CreateCaretBitmap();

    MakeBuffers(WaveLineBufferIndex + 2, SharedBufferCount - 1);

    // The first of the managers, because the kerning manager is built on it and the style manager
    // takes Arial's index from it. Outside portable mode the path is empty.
    TFontManager& fontManager = CreateFontManager(fonts, PortableMode() ? ProgramFolder() : std::filesystem::path());
    CreateColorManager();
    CreateKerningManager(fontManager);
    CreateStyleManager(fontManager.ArialIndex());
    CreateTabManager();
    CreateLayoutManager(setup.Layouts);

    for (auto& list : SharedLists) list = std::make_unique<std::vector<int32_t>>();

    if (setup.Decoder) {
      try {
        // Only a missing resource is forgiven. Any other exception, such as a picture that cannot
        // be decoded, reaches the outer handler and undoes the whole start-up.
        LoadSharedGlyphs(*setup.Decoder);
      } catch (const TResourceNotFound&) {
        FreeSharedGlyphs();
      }
    }
  } catch (...) {
    FreeSharedObjects();
    throw;
  }
}

void FreeSharedObjects() {
  FreeServiceBitmap();
  FreeCaretBitmap();
  FreeColorManager();
  FreeKerningManager();
  FreeStyleManager();
  FreeTabManager();
  FreeLayoutManager();
  // Freed after the kerning and style managers, which were made from it.
  FreeFontManager();
  FreeLangManager();
  FreeSharedGlyphs();
  for (auto& buffer : SharedBuffers) buffer.reset();
  for (auto& list : SharedLists) list.reset();
  SetDefaultCodePage(CodePageBeforeStartUp);
  SetDefaultCharset(CharsetBeforeStartUp);
  SetUpFormatRecords(LanguageBeforeStartUp);
  SharedObjectsMade = false;
}

bool SharedObjectsExist() { return SharedObjectsMade; }

std::filesystem::path GetBackupFolder() { return OptionsHolder().BackupFolder; }

void TrimBackgroundMargins(const TBitmap32& bitmap, TRect& rect) {
  TrimBackgroundMargins(bitmap, rect, uint32_t(ColorManager().ActivePalette().Color(TColorItem::PageBackground)));
}

void TrimBackgroundMargins(const TBitmap32& bitmap, TRect& rect, uint32_t pageColor) {
  constexpr int32_t Keep = 5;
  const uint32_t pixel = PixelOfColor(pageColor);
  rect = TRect{0, 0, bitmap.Width, bitmap.Height};
  // The top byte is masked off, so only the colour itself is compared.
  auto isPage = [&](int32_t x, int32_t y) { return (bitmap.Pixel(x, y) & 0xFFFFFF) == pixel; };
  auto uniformRow = [&](int32_t y) {
    for (int32_t x = std::max(rect.Left, 0); x < rect.Right - 2 * Keep; ++x) {
      if (!isPage(x, y)) return false;
    }
    return true;
  };
  auto uniformColumn = [&](int32_t x) {
    for (int32_t y = Keep; y < rect.Bottom - Keep; ++y) {
      if (!isPage(x, y)) return false;
    }
    return true;
  };
  while (rect.Height() > Keep && uniformRow(rect.Top + Keep)) ++rect.Top;
  while (rect.Height() > Keep && uniformRow(rect.Bottom - Keep - 1)) --rect.Bottom;
  while (rect.Width() > 2 * Keep && uniformColumn(rect.Left + Keep)) ++rect.Left;
  while (rect.Width() > 2 * Keep && uniformColumn(rect.Right - Keep - 1)) --rect.Right;
}

}  // namespace tessarin
