#include "foundation/SharedObjects.h"

#include <array>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "foundation/CodePages.h"
#include "foundation/LangTags.h"
#include "foundation/Paths.h"
#include "foundation/TColorManager.h"
#include "foundation/TFontManager.h"
#include "foundation/TKerningManager.h"
#include "foundation/TMemory.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"

namespace tessarin {

namespace {

constexpr int32_t CodePageBeforeStartUp = 1252;
constexpr int32_t CharsetBeforeStartUp = 0;

std::array<std::unique_ptr<TMemory>, SharedBufferCount> SharedBuffers;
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

TMemory& SharedBuffer(int32_t index) {
  if (index < 0 || index >= SharedBufferCount) throw std::out_of_range("shared buffer index");
  if (!SharedBuffers[size_t(index)]) throw std::logic_error("The shared buffers do not exist.");
  return *SharedBuffers[size_t(index)];
}

void CreateSharedObjects(IFontSystem& fonts) {
  if (SharedObjectsMade) throw std::logic_error("The shared objects exist already.");
  SharedObjectsMade = true;
  try {
    // The built-in font substitution table is constant data and needs no making.
    MakeBuffers(0, WaveLineBufferIndex);
    SharedBuffers[size_t(WaveLineBufferIndex)]->SetCount(WaveLineBufferSize);
    MakeBuffers(WaveLineBufferIndex + 1, WaveLineBufferIndex + 1);

    const int32_t userLang = GetUserDefaultLangId();
    SetDefaultCharset(GetLocaleCharset(userLang, true));
    SetDefaultCodePage(GetLocaleCodePage(userLang));

    MakeBuffers(WaveLineBufferIndex + 2, SharedBufferCount - 1);

    TFontManager& fontManager = CreateFontManager(fonts, PortableMode() ? ProgramFolder() : std::filesystem::path());
    CreateColorManager();
    CreateKerningManager(fontManager);
    CreateStyleManager(fontManager.ArialIndex());
    CreateTabManager();
  } catch (...) {
    FreeSharedObjects();
    throw;
  }
}

void FreeSharedObjects() {
  FreeColorManager();
  FreeKerningManager();
  FreeStyleManager();
  FreeTabManager();
  FreeFontManager();
  for (auto& buffer : SharedBuffers) buffer.reset();
  SetDefaultCodePage(CodePageBeforeStartUp);
  SetDefaultCharset(CharsetBeforeStartUp);
  SharedObjectsMade = false;
}

bool SharedObjectsExist() { return SharedObjectsMade; }

}  // namespace tessarin
