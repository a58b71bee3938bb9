// QtPictureFetcher.h — picture downloads through QNetworkAccessManager, waiting in a local
// event loop. The host's addresses are resolved first and every one must be public; Qt's own
// certificate checks stay on and redirects are not followed.
#pragma once
#include "platform/IPictureFetcher.h"

namespace tessarin {

class TQtPictureFetcher final : public IPictureFetcher {
public:
  TFetchResult Fetch(const std::string& url) override;
};

}  // namespace tessarin
