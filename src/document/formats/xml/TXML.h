// TXML.h — the program's own small XML tree: office parts are parsed into element nodes whose
// lookups never fail (a shared empty node stands for "not found"), and trees are written back
// as UTF-8. Not a conforming processor: it reads what the office formats produce, never
// validates, and keeps element names with their prefixes as plain text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarin {

class TXmlArena;

class TXML final {
  friend class TXmlParser;
  struct TArenaRelease {
    void operator()(TXmlArena* arena) const noexcept;
  };
  // Declared first, so that it goes last: the root's own lists live in it too.
  std::unique_ptr<TXmlArena, TArenaRelease> FArena;
  bool FInArena = false;  // made in its root's arena: destroyed, never freed on its own
  // A node of a parsed tree: its lists live in the tree's arena.
  TXML(std::string_view name, std::pmr::memory_resource* arena);

public:
  TXML() = default;
  explicit TXML(std::string_view name) : Name(name) {}
  TXML(const TXML&) = delete;
  TXML& operator=(const TXML&) = delete;
  // Children are freed level by level, so a deep tree never recurses in its destructor.
  ~TXML();
  // Nodes come from slabs of their own: a large part holds millions of them, and making and
  // freeing each through the general allocator cost more than parsing and reading together.
  // A parsed tree's nodes and lists live in one arena that its root holds, and go with it.
  static void* operator new(size_t size);
  static void operator delete(void* node, size_t size) noexcept;
  static void operator delete(TXML* node, std::destroying_delete_t) noexcept;

  // The element name as written, prefix included ("w:p"); for a comment node its key. In a
  // parsed tree it lives in the arena too, so that a node holds nothing of its own to free.
  std::pmr::string Name;
  // All text runs of the element, concatenated; the order of text and children is not kept.
  // A parsed node's text lives in its tree's arena, as its lists do: most elements of a large
  // part hold a word or two, and a block of the general allocator for each cost more to make
  // and to free than the parse spent on the word.
  std::pmr::u16string Text;
  // xml:space="preserve" is in force for the element. Outside office text a parse reads
  // xml:space into it and keeps no attribute of that name.
  bool PreserveSpace = false;
  bool Comment = false;        // written as a "<!-- key=value -->" comment
  std::pmr::vector<std::pair<std::pmr::string, std::pmr::u16string>> Attributes;
  std::pmr::vector<std::unique_ptr<TXML>> Children;

  // The node that stands for "nothing found": no name, no text, no children, no attributes.
  static const TXML& Empty();
  bool IsEmpty() const { return this == &Empty(); }

  // The first direct child of that exact name (letter case counts); Empty() when none.
  const TXML& FindChild(std::string_view name) const;
  // "w:" + local name.
  const TXML& FindWChild(std::string_view localName) const;
  // The first child of that name whose attribute of that name has exactly that value.
  const TXML& FindChildByAttr(std::string_view name, std::string_view attrName, std::u16string_view value) const;
  // The value of the first attribute of that name; false, value untouched, when there is none.
  bool GetAttr(std::string_view name, std::u16string& value) const;
  bool HasAttr(std::string_view name) const;
  // The value, empty when the attribute is missing.
  std::u16string Attr(std::string_view name) const;
  // "w:" + local name as 8-bit text in the program's code page; cleared and false when missing.
  bool GetWAttr(std::string_view localName, std::string& value) const;
  bool GetWAttrW(std::string_view localName, std::u16string& value) const;
  // The attribute as ASCII-only text (other characters become "?"): for keywords and numbers.
  std::string AttrAscii(std::string_view name) const;

  TXML& AddChild(std::string name);
  TXML& AddWChild(std::string_view localName) { return AddChild("w:" + std::string(localName)); }
  void AddAttr(std::string name, std::string_view value8);  // value in the program's code page
  void AddAttrW(std::string name, std::u16string value);
  void AddWAttr(std::string_view localName, std::string_view value8) { AddAttr("w:" + std::string(localName), value8); }
};

// The name of the nodes that hold runs of text when TXmlReadOptions::TextNodes is on.
constexpr std::string_view TextNodeName = "content:tsn";

struct TXmlReadOptions {
  // Blanks at both ends of an element's text are removed unless xml:space preserves them.
  bool TrimText = false;
  // Office text (the ODT reader): blanks are trimmed from the text of every element but those
  // that hold running text, line breaks in text become blanks, and xml:space is not read.
  bool OfficeText = false;
  // Each run of text between tags becomes a child named TextNodeName, so that text and
  // elements keep their order.
  bool TextNodes = false;
  // Elements nested deeper than this are left out with all their content: hostile input must
  // not exhaust the stack of whoever walks the tree.
  int32_t MaxDepth = 256;
  // Nodes and attributes beyond this count are not made, and the result says it was cut off:
  // each costs about a hundred bytes held, whatever little text it took.
  int64_t MaxNodes = 20'000'000;
};

struct TXmlReadResult {
  std::unique_ptr<TXML> Root;  // nullptr when the data holds no element
  bool Truncated = false;      // MaxNodes was reached
  bool DepthLimited = false;   // elements deeper than MaxDepth were left out
  int64_t Nodes = 0;           // nodes and attributes made, for a budget shared by several parses
};

// Parses the data as UTF-8, whatever a declaration says. Malformed input never stops it:
// unterminated elements end at the end of the data, unknown references are dropped and a byte
// that is no UTF-8 becomes U+FFFD. Only the first element and its content are read.
TXmlReadResult ParseXml(std::string_view data, const TXmlReadOptions& options);

class TXmlParser;

// Data that is still arriving while it is parsed, as a member unpacked by another thread: bytes
// that arrived stay where they are and never change.
class IXmlIncomingData {
public:
  virtual ~IXmlIncomingData() = default;
  // Where the bytes are, the first of them included before any arrived.
  virtual const char* Bytes() const = 0;
  // Waits until at least `wanted` bytes arrived or no more will come, or returns sooner with
  // fewer as long as more than before arrived; the bytes arrived by then, and in `ended` whether
  // those are all.
  virtual size_t WaitFor(size_t wanted, bool& ended) = 0;
};

// A parse that stops behind the start tag of the first element of a name among the root's
// children (or of a path of such names, "office:body/office:text", each the first of its name
// in the one before), and later hands that element's children to a reader one at a time, each freed once
// it was read: the body of a large part is never held whole, and the few pages its elements
// take in turns stay in the cache. The elements around it are in the tree as a whole parse
// makes them; the streamed element stays in it without children.
class TXmlStreamedParse {
public:
  TXmlStreamedParse(std::string data, const TXmlReadOptions& options, std::string_view element);
  // Parses the data as it arrives; the parse waits for it where it catches up.
  TXmlStreamedParse(std::unique_ptr<IXmlIncomingData> data, const TXmlReadOptions& options, std::string_view element);
  TXmlStreamedParse(const TXmlStreamedParse&) = delete;
  TXmlStreamedParse& operator=(const TXmlStreamedParse&) = delete;
  ~TXmlStreamedParse();

  // The tree as far as it was read; nullptr when the data holds no element.
  const TXML* Root() const;
  // The streamed element was met and its children are still to be read.
  bool Waiting() const;
  // The root has children, those not yet in its list included.
  bool RootHasChildren() const;
  // Nodes and attributes made so far, and whether the budget stopped the parse.
  int64_t Nodes() const;
  bool Truncated() const;
  // Reads the rest of the data, giving each child of the streamed element to the reader when it
  // ends; the budget counts every node of the parse, those of the head included.
  void ReadStreamed(const std::function<void(const TXML&)>& read, int64_t maxNodes);

private:
  void Start(std::unique_ptr<TXmlParser> parser, std::string_view element);

  std::string FData;
  std::unique_ptr<IXmlIncomingData> FIncoming;  // instead of FData; its owner may still ask after it
  TXmlReadOptions FOptions;
  std::unique_ptr<TXmlParser> FParser;  // until the parse ended
  TXmlReadResult FResult;               // from then on
};

struct TXmlWriteOptions {
  // Elements whose text begins or ends with a blank get xml:space="preserve".
  bool MarkPreservedSpace = false;
  // CR LF before every node and before an end tag that follows children.
  bool LineBreaks = false;
};

// The declaration followed by the tree in UTF-8.
std::string WriteXml(const TXML& root, std::string_view declaration, const TXmlWriteOptions& options);

}  // namespace tessarin
