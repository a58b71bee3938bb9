// EnvelopeTestSupport.h — what the envelope tests share: restyling as the program's format
// services do, for the envelope styles that a second envelope imports again.
#pragma once
#include "document/editing/Styles.h"
#include "document/model/TFormatSubOperations.h"

namespace tessarin::test {

class TEnvelopeRestyle final : public IFormatChangeServices {
public:
  TEnvelopeRestyle() { SetFormatChangeServices(this); }
  ~TEnvelopeRestyle() override { SetFormatChangeServices(nullptr); }
  void SectionInfoChanged(TDoc&) override {}
  void StyleListChanged(TDoc&) override {}
  void ApplyStyle(TDoc& doc, const TDocRange& range, int32_t style, const TCharFormat& chars,
                  const TParFormat& pars) override {
    ApplyStyleChanges(doc, range, style, chars, pars);
  }
  void UpdateStyleFromSelection(TDoc&, int32_t) override {}
};

}  // namespace tessarin::test
