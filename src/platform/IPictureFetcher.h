// IPictureFetcher.h — downloads a picture that outside content names, within the limits of
// PictureFetchPolicy.h: HTTPS with certificate checks, public addresses only (also after name
// resolution and on redirects), a size limit and a time-out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tessarin {

enum class TFetchStatus { Done, Refused, Failed, TooLarge, TimedOut };

struct TFetchResult {
  TFetchStatus Status = TFetchStatus::Failed;
  std::vector<uint8_t> Data;
};

class IPictureFetcher {
public:
  virtual ~IPictureFetcher() = default;
  virtual TFetchResult Fetch(const std::string& url) = 0;
};

}  // namespace tessarin
