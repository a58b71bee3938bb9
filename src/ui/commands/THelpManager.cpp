/*
 * Turns a help-context number into a page name through the help index, builds the full address
 * from the configured site and opens it. ShowTopic and ShowIndex both end in OpenHelpPage, which
 * drops requests that follow the last opened page too closely. The single instance is created on
 * first request.
 */
#include "ui/commands/THelpManager.h"

#include <cctype>
#include <chrono>
#include <memory>

#include "controls/HyperlinkLaunching.h"
#include "foundation/TOptions.h"
#include "platform/ISoundEvents.h"

namespace tessarin {

namespace {

std::unique_ptr<THelpManager>& HelpManagerInstance() {
  static std::unique_ptr<THelpManager> instance;
  return instance;
}

bool IsWebAddress(std::string_view site) {
  const auto startsWith = [site](std::string_view prefix) {
    // A prefix with nothing after it is refused, so a bare scheme is no address.
    if (site.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      if (char(std::tolower(static_cast<unsigned char>(site[i]))) != prefix[i]) return false;
    }
    return true;
  };
  if (!startsWith("https://") && !startsWith("http://")) return false;
  // The address is handed to the browser as it stands: no blanks or control characters in it.
  for (const char c : site) {
    // The unsigned cast matters: with a signed char, bytes from 0x80 up would be negative and
    // count as control characters.
    if (static_cast<unsigned char>(c) <= ' ') return false;
  }
  return true;
}

}  // namespace

THelpManager::THelpManager(TServices services)
    : THelpManager(LoadCommandTextTable(HelpIndexTable), std::move(services)) {}

THelpManager::THelpManager(TCommandTextTable index, TServices services)
    : FIndex(std::move(index)), FServices(std::move(services)) {}

int32_t THelpManager::Tick() {
  if (FServices.TickCount) return FServices.TickCount() & 0x7FFFFFFF;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return int32_t(uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) & 0x7FFFFFFFu);
}

std::string THelpManager::BaseAddress() {
  std::string site = OptionsExist() ? Options().General.HelpSite : std::string();
  // A default-constructed options object supplies the built-in site.
  if (!IsWebAddress(site)) site = TGeneralOptions().HelpSite;
  while (!site.empty() && site.back() == '/') site.pop_back();
  // HelpPath starts with a slash, which is why trailing slashes were removed from the site.
  return site + std::string(HelpPath);
}

std::string THelpManager::PageOf(int32_t contextId) const {
  if (contextId <= 0) return {};
  return std::string(FIndex.Find(uint32_t(contextId)));
}

void THelpManager::ShowTopic(int32_t contextId) {
  const std::string page = PageOf(contextId);
  if (!page.empty()) OpenHelpPage(page);
}

void THelpManager::ShowIndex() { OpenHelpPage({}); }

void THelpManager::OpenHelpPage(std::string_view page) {
  const int32_t now = Tick();
  // The tick wraps at 2^31; the difference is taken in the same width.
  if (FOpenedAny && int32_t(uint32_t(now - FLastOpened) & 0x7FFFFFFFu) < HelpThrottleMs) return;
  const std::string url = BaseAddress() + std::string(page);
  if (FServices.OpenUrl) {
    FServices.OpenUrl(url);
  } else {
    OpenHyperlink(url);
  }
  SoundEvents().PlayEvent(HelpPageSound);
  // Stamped only after opening, so a launch that throws does not block the next try.
  FLastOpened = now;
  FOpenedAny = true;
}

THelpManager& GetHelpManager() {
  if (!HelpManagerInstance()) HelpManagerInstance() = std::make_unique<THelpManager>();
  return *HelpManagerInstance();
}

void FreeHelpManager() { HelpManagerInstance().reset(); }

}  // namespace tessarin
