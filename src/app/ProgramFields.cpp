// Field results: the field update service, dates in the user's locale, the login name and the
// user's idle time, and the idle updating of header and footer fields.
#include "app/ProgramAreas.h"

#include "app/QtDateLocale.h"
#include "document/editing/FieldUpdate.h"
#include "document/model/TDoc.h"
#include "foundation/CodePages.h"
#include "foundation/LangTags.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/IdleJobs.h"

namespace tessarin {

namespace {

// Field results: dates in the user's locale, the user's login name, idle time from the main
// window's activity stamp.
class TProgramUserActivity final : public IUserActivity {
public:
  explicit TProgramUserActivity(TMainWindowJobs& jobs) : FJobs(jobs) {}
  bool IdleFor(int32_t ms) override { return FJobs.IdleFor(ms); }

private:
  TMainWindowJobs& FJobs;
};

struct TProgramFieldUpdates {
  TFieldUpdateService Service;
  TQtDateLocale Dates{TLangIdTags{LangIdToTag, LangTagToLangId, GetLocaleCodePage}};
  std::unique_ptr<TProgramUserActivity> Activity;
};

std::unique_ptr<TProgramFieldUpdates>& ProgramFieldUpdates() {
  static std::unique_ptr<TProgramFieldUpdates> updates;
  return updates;
}

}  // namespace

void InstallFieldUpdates(TMainWindowJobs& jobs, TDocDispatcher& dispatcher) {
  auto updates = std::make_unique<TProgramFieldUpdates>();
  updates->Activity = std::make_unique<TProgramUserActivity>(jobs);
  SetFieldUpdates(&updates->Service);
  SetHeaderFooterFields(&updates->Service);
  SetUserActivity(updates->Activity.get());
  TFieldUpdateEnvironment& environment = FieldUpdateEnvironment();
  environment.Locale = &updates->Dates;
  const std::string user = GetWindowsUserName();
  environment.UserName.assign(user.begin(), user.end());
  ProgramFieldUpdates() = std::move(updates);
  // Header and footer fields that count pages or words wait for an idle moment after layout.
  std::function<void()> late = jobs.Hooks().LateIdleWork;
  jobs.Hooks().LateIdleWork = [late, &dispatcher] {
    if (late) late();
    if (TDoc* doc = dispatcher.ActiveDoc()) AutoUpdateFields(*doc);
  };
}

void UninstallFieldUpdates() {
  SetFieldUpdates(nullptr);
  SetHeaderFooterFields(nullptr);
  SetUserActivity(nullptr);
  FieldUpdateEnvironment() = {};
  ProgramFieldUpdates().reset();
}

}  // namespace tessarin
