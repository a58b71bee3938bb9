// THelpManager.h — help is a set of pages on the help site, opened in the user's browser. Every
// dialog, hint and help command names its topic by a help-context number, which the help index
// turns into a page name. Pages open at most once in HelpThrottleMs, so that a burst of F1 presses
// opens one page.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "controls/FormBases.h"
#include "ui/commands/CommandTextTable.h"

namespace tessarin {

constexpr int32_t HelpThrottleMs = 3000;
constexpr int32_t HelpPageSound = 8300;
constexpr std::string_view HelpPath = "/en/help/";

class THelpManager final : public IHelpTopics {
public:
  struct TServices {
    // Milliseconds, top bit clear; the steady clock when empty.
    std::function<int32_t()> TickCount;
    // Follows the address like a hyperlink; OpenHyperlink when empty.
    std::function<void(const std::string& url)> OpenUrl;
  };

  // Loads the help index; throws TResourceNotFound or TReaderError when it is missing or damaged.
  explicit THelpManager(TServices services = {});
  THelpManager(TCommandTextTable index, TServices services);
  THelpManager(const THelpManager&) = delete;
  THelpManager& operator=(const THelpManager&) = delete;

  // Opens the page of the topic; a topic without a page (0 among them) opens nothing.
  void ShowTopic(int32_t contextId) override;
  void ShowIndex();
  void OpenHelpPage(std::string_view page);

  std::string PageOf(int32_t contextId) const;
  // The help site of the options followed by HelpPath. Only an http or https address is taken
  // from the settings; anything else falls back to the program's own site.
  static std::string BaseAddress();

private:
  int32_t Tick();

  TCommandTextTable FIndex;
  TServices FServices;
  int32_t FLastOpened = 0;
  bool FOpenedAny = false;
};

// Created, with its index, on first use; freed at program exit.
THelpManager& GetHelpManager();
void FreeHelpManager();

}  // namespace tessarin
