// TagObjects.h — the objects a content tag points at (fields, sections, table rows,
// pictures and other embedded objects) and the table that turns a tag's 32-bit value into
// one of them.
#pragma once
#include <cstdint>
#include <vector>

namespace tessarin {

// A tag has room for a 32-bit reference only, so every object a tag can carry takes a
// number in one program-wide table for as long as it lives. Numbers start at 1 and are
// reused after the object is gone; content that still names a gone object is the fault of
// whoever freed an object its document still refers to.
class TTagObject {
public:
  TTagObject();
  TTagObject(const TTagObject&) = delete;
  TTagObject& operator=(const TTagObject&) = delete;
  virtual ~TTagObject();

  // The value written into tags that carry this object.
  int32_t TagRef() const { return FTagRef; }

private:
  int32_t FTagRef;
};

// The object with that reference, or nullptr when there is none or it is of another class.
TTagObject* FindTagObject(int32_t ref);

template <class T>
T* TagObject(int32_t ref) {
  return dynamic_cast<T*>(FindTagObject(ref));
}

// What the paragraph model needs to know of a picture or other embedded object standing
// as an object character; the embedded-object classes derive from it.
class IObjectCharacter : public TTagObject {
public:
  // Horizontal lines are objects too, but layout draws them as bars.
  virtual bool IsHorizontalLine() const = 0;
};

}  // namespace tessarin
