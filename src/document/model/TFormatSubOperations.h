// TFormatSubOperations.h — what the formatting and structure sub-operations share: the services
// they tell of a change or ask for one, their state flags and layout helpers; and the small
// sub-operations that exchange one document-wide value (properties, default language,
// hyphenation, field codes, object formats, the overtype mark).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"
#include "document/model/TDocObjFormatParams.h"
#include "document/model/TDoc.h"
#include "document/model/TSubOperation.h"

namespace tessarin {

class TDocObject;
class TField;

// State flags that only these sub-operations set or read.
namespace FormatState {
enum : uint8_t {
  OvertypeMultiSelection = 49,
  PagesResized = 29,
  FontOwnCharset = 137,  // a font change gives the new font's own character set at its start
  ListValuesUndefined = 142,
};
}  // namespace FormatState

// What the formatting sub-operations tell the window and the editing services, and the style
// services they ask for. Telling without installed services is skipped; asking raises
// TNotAvailable.
class IFormatChangeServices {
public:
  virtual ~IFormatChangeServices() = default;
  virtual void SectionInfoChanged(TDoc& doc) = 0;
  // The main window refreshes its style controls when the document is the active one.
  virtual void StyleListChanged(TDoc& doc) = 0;
  // Applies the style to the paragraphs of the range, with the character and paragraph values
  // that changed with the style (UndefValue: unchanged).
  virtual void ApplyStyle(TDoc& doc, const TDocRange& range, int32_t style, const TCharFormat& charChanges,
                          const TParFormat& parChanges) = 0;
  virtual void UpdateStyleFromSelection(TDoc& doc, int32_t style) = 0;
};

// Borrowed; nullptr uninstalls.
IFormatChangeServices* FormatChangeServices();
void SetFormatChangeServices(IFormatChangeServices* services);
// The installed services, or TNotAvailable naming the service.
IFormatChangeServices& RequireFormatChangeServices(const char* service);

// Every paragraph loses its lines, as after a change that reaches the whole document.
void DropAllParagraphLines(TDoc& doc);
// Marks layout dirty from the first paragraph and drops the lines of first to last.
void DropParagraphLines(TDoc& doc, int32_t first, int32_t last);
void TellSectionInfoChanged(TDoc& doc);

// Undo and redo replay it; the creator adds it without running it.
class TDeactivate_OvertypeMulSelection_Operation final : public TSubOperation {
public:
  explicit TDeactivate_OvertypeMulSelection_Operation(TDoc& doc) : TSubOperation(doc) {}
  void Swap() override;
};

// The last author, the modification and print dates and the file size belong to the file, not
// to the edit: they keep the document's current values both ways.
class TChangeDocPropsOperation final : public TSubOperation {
public:
  TChangeDocPropsOperation(TDoc& doc, TDocProps props) : TSubOperation(doc), Props(std::move(props)) {}
  void Swap() override;
  TDocProps Props;
};

class TChangeDefLangOperation final : public TSubOperation {
public:
  TChangeDefLangOperation(TDoc& doc, int32_t language) : TSubOperation(doc), Language(language) {}
  void Swap() override;
  int32_t Language;
};

class TChangeHyphOptionsOperation final : public TSubOperation {
public:
  TChangeHyphOptionsOperation(TDoc& doc, const THyphenationSettings& settings) : TSubOperation(doc), Settings(settings) {}
  void Swap() override;
  THyphenationSettings Settings;
};

class TEditFieldOperation final : public TSubOperation {
public:
  TEditFieldOperation(TDoc& doc, TField& field, std::u16string text)
      : TSubOperation(doc), Field(&field), Text(std::move(text)) {}
  void Swap() override;
  TField* Field;
  std::u16string Text;
};

class TChangeFieldPropsOperation final : public TSubOperation {
public:
  TChangeFieldPropsOperation(TDoc& doc, TField& field, uint8_t type, std::u16string text)
      : TSubOperation(doc), Field(&field), Type(type), Text(std::move(text)) {}
  void Swap() override;
  TField* Field;
  uint8_t Type;
  std::u16string Text;
};

// The object is borrowed from the document's registry; the paragraph is the one it stands in.
class TFormatObjOperation final : public TSubOperation {
public:
  TFormatObjOperation(TDoc& doc, TDocObject& object, int32_t par);
  void Swap() override;
  TDocObject* Object;
  std::unique_ptr<TDocObjFormatParams> Params;
  int32_t Par;
};

}  // namespace tessarin
