// LayoutState.h — the single instances and hooks that line breaking and pagination need, made
// for one benchmark and undone when it ends.
#pragma once
#include "BenchState.h"
#include "document/layout/LineBreaking.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/TBox.h"
#include "document/model/ModelHooks.h"
#include "foundation/TColorManager.h"
#include "foundation/TFontManager.h"
#include "foundation/TKerningManager.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TServiceBitmap.h"
#include "foundation/TTabManager.h"
#include "platform/IFontSystem.h"
#include "platform/ILocale.h"
#include "platform/ITextMeasurer.h"

namespace tessarin::bench {

// The options and the managers that lines are measured and tabbed with.
inline void MakeLayoutManagers(TBenchState& state) {
  state.Make(OptionsExist(), CreateOptionsHolder, FreeOptionsHolder);
  state.Make(FontManagerExists(), [] { CreateFontManager(SystemFonts()); }, FreeFontManager);
  state.Make(KerningManagerExists(), [] { CreateKerningManager(FontManager()); }, FreeKerningManager);
  state.Make(TabManagerExists(), CreateTabManager, FreeTabManager);
}

// Lines broken on the system's measurer; with boxes, placed in the page boxes as well.
inline void InstallLineLayout(TBenchState& state, const ILocale& locale, bool boxes = true) {
  state.Keep(LineBreakingServices());
  LineBreakingServices().Measurer = &SystemTextMeasurer();
  LineBreakingServices().Locale = &locale;
  if (boxes) LineBreakingServices().Boxes = &BoxTreeLineBoxes();
  SetLineLayout(&ParagraphLineLayout());
  state.OnEnd([] { SetLineLayout(nullptr); });
}

// A plain colour scheme (black text on white pages, grey elsewhere) and the service bitmap of a
// screen, for painting.
inline void MakePaintManagers(TBenchState& state, int32_t screenWidth, int32_t screenHeight) {
  state.Make(ColorManagerExists(), [] { CreateColorManager(); }, FreeColorManager);
  TColorScheme scheme;
  scheme.Colors.fill(0xC0C0C0);
  scheme.Colors[size_t(TColorItem::AutoText)] = 0;
  scheme.Colors[size_t(TColorItem::PageBackground)] = 0xFFFFFF;
  scheme.Colors[size_t(TColorItem::Selection)] = 0xFFCC99;
  ColorManager().SchemeChanged(scheme);
  state.Make(ServiceBitmapExists(), [=] { CreateServiceBitmap(screenWidth, screenHeight); }, FreeServiceBitmap);
}

}  // namespace tessarin::bench
