// ParBuilder.h — makes content streams and paragraphs from a short text notation, and
// writes a content stream back in that notation, so tests state streams as readable text.
//
// Notation:
//   Hello         text bytes (32 and above) stand as themselves; "{{" is a literal "{"
//   {b1} {sz24}   a format tag: a value name and its value, decimal ("-3") or hex ("0xFF0000")
//                 f font, sz size, b bold, i italic, s strike, ds double strike, ul underline,
//                 ulcol underline colour, cstyle character style, scaps small caps, caps all
//                 caps, shadow, outline, emboss, engrave, col font colour, hl highlight,
//                 script, scale, spacing, up vertical offset, kern kerning, lang language
//   {par}         paragraph end; likewise {colbreak} {line} {page} {tab} {nbsp} {nbhy}
//                 {emdash} {endash} {opthy} {note} {ensp} {emsp} {qsp}
//   {u+263A}      a Unicode character tag
//   {cell}        cell end (value 0)
//   {sect R} {row R} {pic R} {obj R}   section break, row end, picture, other object; R is a
//                 number, or a name given to an object with Name()
//   {<bm} {>bm}   start and end tag of the field the builder holds under the name "bm"
//                 (made on first mention; set it up through Field("bm")); {<#7} takes a raw value
// Example: "{<x}{b1}Bold{b0} text{>x}{par}".
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "document/model/TField.h"
#include "document/model/TPar.h"
#include "document/model/TagObjects.h"
#include "foundation/TMemory.h"

namespace tessarin::test {

// Holds the fields it makes: keep the builder alive while the streams it made are in use.
class TParBuilder {
public:
  TField& Field(const std::string& name);
  // Lets the notation name an object, e.g. a fake picture: "{pic hr}".
  void Name(const std::string& name, const TTagObject& object);

  // Throws std::invalid_argument on notation it cannot read.
  TMemory Content(std::string_view notation);
  // A paragraph of the pool with this content and the plain stream that matches it.
  TParPtr Par(std::string_view notation);
  void Fill(TPar& par, std::string_view notation);

  std::string Describe(const TMemory& content) const;
  std::string Describe(const TPar& par) const { return Describe(par.Content()); }

private:
  int32_t ObjectValue(std::string_view token);
  std::string ObjectName(int32_t value) const;

  std::map<std::string, std::unique_ptr<TField>> FFields;
  std::map<std::string, int32_t, std::less<>> FNames;
};

// The plain stream that belongs to a content stream: text bytes as themselves, character
// tags as their plain codes.
TMemory PlainOf(const TMemory& content);

// The bytes of a buffer as hexadecimal pairs, for messages.
std::string HexBytes(const TMemory& buffer);

}  // namespace tessarin::test
