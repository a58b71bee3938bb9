// PostLoadFixups.h — the steps after a reader that turn what a file said into the model's
// invariants: styles as differences with their lists and outline levels, old-style numbering
// joined into shared lists, list levels with symbol bullets, linked pictures, the note
// reference styles, and consistent table rows.
#pragma once
#include <cstdint>

#include "document/io/TDocLoader.h"

namespace tessarin {

class TPostLoadFixups final : public IPostLoadSteps {
public:
  void RunFixUps(TLoadContext& context) override;
  void RunTableFixUps(TLoadContext& context) override;
};

// Installs the fix-ups into the load routine for the whole program.
void InstallPostLoadFixups();
void UninstallPostLoadFixups();

}  // namespace tessarin
