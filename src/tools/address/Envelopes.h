// Envelopes.h — an envelope added to a document as a section of its own (page of the envelope's
// size, no margins, empty headers and footers, the return and delivery addresses in the two
// envelope address styles), the count of envelope pages at the end of a document, and where the
// printer's feed method puts an envelope on the printer page.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace tessarin {

class TDoc;
class TStyleList;

// Built-in style ids of the two address styles.
constexpr int32_t EnvelopeAddressStyleId = 36;
constexpr int32_t EnvelopeReturnStyleId = 37;

// The envelope geometry and fonts, from the envelope options.
struct TEnvelopeSetup {
  int32_t Width = 9360;  // twips
  int32_t Height = 5220;
  int32_t DA_Left = 4000;  // ten-thousandths of the width (left) and height (top)
  int32_t DA_Top = 5000;
  int32_t RA_Left = 1000;
  int32_t RA_Top = 1000;
  std::string AddrFont;  // RTF holding the two address styles; empty: the built-in ones
};
// From the options; the defaults without options.
TEnvelopeSetup EnvelopeSetupFromOptions();

// The built-in RTF that holds the "Envelope Address" and "Envelope Return" styles.
const std::string& BuiltInEnvelopeFonts();

// The style of the id, or of its name for a sheet read from a file; -1 when there is none.
int32_t FindEnvelopeStyle(const TStyleList& styles, int32_t id);
// A document holding the two address styles: those of the RTF when it loads and has both, else
// the built-in ones (which then become the options' "AddrFont" when rememberBuiltIn is set).
std::unique_ptr<TDoc> LoadEnvelopeFonts(const std::string& addrFont, bool rememberBuiltIn);

// The address's trailing line breaks: a delivery address loses them all (a text of two
// characters or fewer keeps what it has); a return address keeps exactly one, and gets one when
// it has none.
std::string TrimEnvelopeAddress(std::string text, bool returnAddress);

// The envelope operation's body: at the caret, in a new section unless the caret is in an empty
// first paragraph of a section (fresh is false and the document has a single section: always a
// new one). Addresses have CR LF line ends; the return address may be empty.
void CreateEnvelope(TDoc& doc, const std::string& delivery, const std::string& returnAddress, bool fresh,
                    const TEnvelopeSetup& setup);
// Installs the body of otCreateEnvelope: slots delivery (std::string), return (std::string), the
// flag (uint8_t), the setup (TEnvelopeSetup, optional: the options' otherwise).
void RegisterEnvelopeBody();

// The pages at the end of the laid-out document that show an envelope address; the first page
// never counts.
int32_t CountEnvelopePages(TDoc& doc);

// True when the selection (one range) or else the caret's page shows an envelope address; with
// neither, no selection and envelope pages at the end, the caret moves to the end of the main
// text and the question is asked there.
bool FindEnvelopeAtCaret(TDoc& doc);

// Feed methods 0..5 of the printer; 3, 4 and 5 take the envelope sideways.
bool EnvelopeFeedIsLandscape(int32_t method);
struct TFeedOffset {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TFeedOffset&) const = default;
};
// Where the envelope's top left corner goes on the physical printer page (all in device pixels).
TFeedOffset EnvelopeFeedOffset(int32_t method, bool faceUp, int32_t physicalWidth, int32_t physicalHeight,
                               int32_t envelopeWidth, int32_t envelopeHeight);

}  // namespace tessarin
