// TColorBox.h — a drop-down of colours for dialogs: the box's special entries first ("Auto",
// "(None)", "(Any)"), then the sixteen standard colours, any other colour the value holds, and
// "More Colors..." for the desktop's colour chooser. Values are COLORREFs (0x00BBGGRR).
#pragma once
#include <QComboBox>
#include <QString>

#include <cstdint>

namespace tessarin {

class TColorBox : public QComboBox {
  Q_OBJECT
public:
  explicit TColorBox(QWidget* parent = nullptr);

  // Entries that stand for a value without being a colour, drawn in swatchColor.
  void AddSpecial(const QString& caption, int32_t value, uint32_t swatchColor);
  void SetSpecialSwatch(int32_t value, uint32_t swatchColor);
  int32_t Value() const;
  // UndefValue (mixed) selects nothing. A colour the list lacks is added before "More Colors..."; the change signal fires only when
  // the value changes.
  void SetValue(int32_t value);

private:
  int32_t IndexOfValue(int32_t value) const;
  void AddColor(int32_t value, int32_t at);
  void Activated(int32_t index);

  int32_t FSpecials = 0;
  int32_t FLast = 0;
};

}  // namespace tessarin
