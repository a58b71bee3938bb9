// THyphenator.h — the line breaker's hyphenation service on the program's hyphenation manager,
// with the state of the manual hyphenation pass of each document that runs one.
#pragma once
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "document/layout/IHyphenator.h"

namespace tessarin {

class THyphManager;

class THyphenator final : public IHyphenator {
public:
  // The manager is reached through GetHyphManager unless one is given (tests).
  explicit THyphenator(THyphManager* manager = nullptr) : FManager(manager) {}
  THyphenator(const THyphenator&) = delete;
  THyphenator& operator=(const THyphenator&) = delete;

  // A language whose module block is damaged has no patterns: the manager has queued its
  // message, and layout goes on with whole words.
  bool HasData(int32_t language) override;
  std::vector<int32_t> HyphenationPoints(int32_t language, std::string_view word) override;
  TManualHyphenation* ManualHyphenation(TDoc& doc) override;

  // The manual pass of a document: begun before its first line, ended after its last.
  TManualHyphenation& BeginManual(TDoc& doc);
  void EndManual(TDoc& doc);

private:
  THyphManager& Manager();

  THyphManager* FManager;
  std::map<TDoc*, TManualHyphenation> FManual;
};

}  // namespace tessarin
