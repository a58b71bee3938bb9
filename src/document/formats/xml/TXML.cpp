#include "document/formats/xml/TXML.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include <sys/mman.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TESSARIN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSARIN_ASAN 1
#endif
#endif
#ifdef TESSARIN_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include "foundation/CodePages.h"

namespace tessarin {

namespace {

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// What a byte is to the scans of a tag, looked up once per byte rather than compared five times:
// every name of every tag goes through them.
enum : uint8_t { XmlBlankByte = 1, XmlEndsTagName = 2, XmlEndsAttrName = 4, XmlBeforeValue = 8 };
constexpr std::array<uint8_t, 256> XmlTagBytes = [] {
  std::array<uint8_t, 256> kinds{};
  for (const char c : {' ', '\t', '\n', '\r'})
    kinds[uint8_t(c)] = XmlBlankByte | XmlEndsTagName | XmlEndsAttrName | XmlBeforeValue;
  for (const char c : {'/', '>'}) kinds[uint8_t(c)] = XmlEndsTagName | XmlEndsAttrName;
  kinds['='] = XmlEndsAttrName | XmlBeforeValue;
  return kinds;
}();
bool IsXmlTagByte(char c, uint8_t kind) { return (XmlTagBytes[uint8_t(c)] & kind) != 0; }

template <class TText>
void AppendCode(TText& out, uint32_t code) {
  if (code < 0x10000) {
    out += char16_t(code);
  } else {
    code -= 0x10000;
    out += char16_t(0xD800 + (code >> 10));
    out += char16_t(0xDC00 + (code & 0x3FF));
  }
}

bool IsXmlContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

#ifdef __SSE2__
// The bytes of a block that stop a plain run, a bit for each: controls, bytes from 0x80 up
// (below the blank too when compared as signed) and "&".
unsigned XmlPlainStops(__m128i bytes) {
  return unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')))));
}
#endif

// How many bytes from the start are printable ASCII other than "&": the bulk of nearly every
// text and value, looked at sixteen or eight bytes at a time where the processor can. The end
// of a longer run is looked at as the last whole block, part of which was looked at already,
// since reading past the end is not allowed.
size_t PlainXmlAsciiLength(std::string_view s) {
  const size_t n = s.size();
  const char* const p = s.data();
#ifdef __SSE2__
  if (n >= 16) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
      if (const unsigned stops = XmlPlainStops(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))); stops != 0)
        return i + size_t(std::countr_zero(stops));
    if (i == n) return n;
    const unsigned stops = XmlPlainStops(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16))) >> (16 - (n - i));
    return stops != 0 ? i + size_t(std::countr_zero(stops)) : n;
  }
  if (n >= 8) {
    // Eight bytes in the low half; the zeros above them are stops, masked off.
    if (const unsigned stops = XmlPlainStops(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))) & 0xFFu; stops != 0)
      return size_t(std::countr_zero(stops));
    const unsigned stops = (XmlPlainStops(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + n - 8))) & 0xFFu) >> (16 - n);
    return stops != 0 ? 8 + size_t(std::countr_zero(stops)) : n;
  }
#endif
  size_t i = 0;
  while (i < n && uint8_t(p[i]) >= 0x20 && uint8_t(p[i]) < 0x80 && p[i] != '&') ++i;
  return i;
}

// Where the byte is from `from` on; npos when nowhere. The bytes a parse looks for, the end of a
// text, a value or an end tag, are most often a few bytes ahead: a block or two looked at here
// costs less than the call, and the search memchr begins with, for each of them.
size_t FindXmlByte(std::string_view data, size_t from, char wanted) {
  const size_t n = data.size();
  const char* const p = data.data();
  size_t i = from;
#ifdef __SSE2__
  const __m128i pattern = _mm_set1_epi8(wanted);
  for (int blocks = 0; blocks < 4 && i + 16 <= n; ++blocks, i += 16)
    if (const unsigned hits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), pattern)));
        hits != 0)
      return i + size_t(std::countr_zero(hits));
  if (i + 16 <= n) {
    const void* found = std::memchr(p + i, wanted, n - i);
    return found ? size_t(static_cast<const char*>(found) - p) : std::string_view::npos;
  }
#endif
  for (; i < n; ++i)
    if (p[i] == wanted) return i;
  return std::string_view::npos;
}

// ASCII bytes as UTF-16 code units, one for one. As with the scan, the end of a longer run is
// the last whole block again, which writes some units a second time with the same values.
void WidenXmlAscii(const char* from, size_t count, char16_t* to) {
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  const auto widen16 = [&](size_t at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at + 8), _mm_unpackhi_epi8(bytes, zero));
  };
  const auto widen8 = [&](size_t at) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), _mm_unpacklo_epi8(bytes, zero));
  };
  if (count >= 16) {
    size_t k = 0;
    for (; k + 16 <= count; k += 16) widen16(k);
    if (k < count) widen16(count - 16);
    return;
  }
  if (count >= 8) {
    widen8(0);
    widen8(count - 8);
    return;
  }
#endif
  for (size_t k = 0; k < count; ++k) to[k] = char16_t(uint8_t(from[k]));
}

// "lt", "#65", "#x41" and the like; nothing for a name or number the reader does not know.
template <class TText>
void AppendReference(std::string_view ref, TText& out) {
  if (ref == "lt") out += u'<';
  else if (ref == "gt") out += u'>';
  else if (ref == "amp") out += u'&';
  else if (ref == "apos") out += u'\'';
  else if (ref == "quot") out += u'"';
  else if (ref.size() >= 2 && ref[0] == '#') {
    const bool hex = ref[1] == 'x';
    const std::string_view digits = ref.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) return;
    uint32_t code = 0;
    for (const char c : digits) {
      uint32_t digit = 0;
      if (c >= '0' && c <= '9') digit = uint32_t(c - '0');
      else if (hex && c >= 'a' && c <= 'f') digit = uint32_t(c - 'a' + 10);
      else if (hex && c >= 'A' && c <= 'F') digit = uint32_t(c - 'A' + 10);
      else return;
      code = code * (hex ? 16 : 10) + digit;
    }
    // Control characters, tabs and line feeds included, are dropped as their bytes are; a lone
    // surrogate half has no meaning on its own.
    if (code < 32 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return;
    AppendCode(out, code);
  }
}

// Text of an attribute value or an element's text run. Control bytes other than the tab are
// dropped; a byte that does not start a well-formed UTF-8 sequence becomes U+FFFD and only that
// byte is consumed. Encoded surrogate halves are kept: earlier files of the program's own
// writer stored each half of a pair that way.
template <class TText>
void DecodeText(std::string_view s, TText& out, bool breaksAsBlanks = false) {
  const size_t n = s.size();
  // No byte becomes more than one unit, a reference no more units than it has bytes: one block
  // of the right size, not one for each step a text with a few accented letters takes.
  if (out.capacity() - out.size() < n) out.reserve(out.size() + n);
  size_t i = 0;
  while (i < n) {
    const auto b = uint8_t(s[i]);
    // A run of printable ASCII, most of any text, goes over in one step.
    if (b >= 0x20 && b < 0x80 && b != '&') {
      const size_t length = PlainXmlAsciiLength(std::string_view(s.data() + i, n - i));
      const size_t at = out.size();
      out.resize(at + length);
      WidenXmlAscii(s.data() + i, length, out.data() + at);
      i += length;
      continue;
    }
    if (b < 0x80) {
      if (b == '&') {
        const size_t end = s.find(';', i + 1);
        const size_t stop = end == std::string_view::npos ? n : end;
        AppendReference(s.substr(i + 1, stop - i - 1), out);
        i = end == std::string_view::npos ? n : end + 1;
        continue;
      }
      if (b >= 0x20 || b == '\t') out += char16_t(b);
      else if (breaksAsBlanks && (b == '\n' || b == '\r')) out += u' ';
      ++i;
      continue;
    }
    uint32_t code = 0;
    size_t length = 0;
    uint32_t minimum = 0;
    if ((b & 0xE0) == 0xC0) {
      code = b & 0x1F;
      length = 2;
      minimum = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      code = b & 0x0F;
      length = 3;
      minimum = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      code = b & 0x07;
      length = 4;
      minimum = 0x10000;
    }
    bool valid = length > 0 && i + length <= n;
    for (size_t k = 1; valid && k < length; ++k) {
      const auto c = uint8_t(s[i + k]);
      valid = IsXmlContinuation(c);
      code = code << 6 | (c & 0x3F);
    }
    if (valid && (code < minimum || code > 0x10FFFF)) valid = false;
    if (!valid) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    AppendCode(out, code);
    i += length;
  }
}

// Only a hint: without huge pages the block is used as it is.
void AdviseHugePages([[maybe_unused]] void* block, [[maybe_unused]] size_t size) {
#ifdef MADV_HUGEPAGE
  madvise(block, size, MADV_HUGEPAGE);
#endif
}

// An xml:space value as written, references and all, that reads as "default".
bool IsXmlDefault(std::string_view raw) {
  if (raw == "default") return true;
  // A short value: a loop, not a call.
  if (std::none_of(raw.begin(), raw.end(), [](char c) { return c == '&'; })) return false;
  std::u16string value;
  DecodeText(raw, value);
  return value == u"default";
}

void XmlTrimBlanks(std::pmr::u16string& text) {
  const size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) {
    text.clear();
    return;
  }
  const size_t last = text.find_last_not_of(u' ');
  text.erase(last + 1);
  text.erase(0, first);
}

}  // namespace

// The nodes of one parsed tree, with their attribute and child lists: made one after the
// other while parsing and freed all together with the root, never one by one. A large part
// makes hundreds of megabytes of nodes, and touching that much fresh memory page by page cost
// more than the parse itself: blocks grow from small ones, enough for the many small parts,
// to large ones that the system backs with huge pages, one fault for each two megabytes.
class TXmlArena final : public std::pmr::memory_resource {
public:
  TXmlArena() = default;
  TXmlArena(const TXmlArena&) = delete;
  TXmlArena& operator=(const TXmlArena&) = delete;
  ~TXmlArena() override {
    for (const auto& [block, size] : FBlocks)
      if (block) FreeBlock(block, size);
    for (const auto& [place, alignment] : FLarge) ::operator delete(place, std::align_val_t(alignment));
  }

  // Everything made so far is given up, and its blocks are used again from the first.
  void Reset() {
    for (const auto& [place, alignment] : FLarge) ::operator delete(place, std::align_val_t(alignment));
    FLarge.clear();
    FBlock = 0;
    FNext = FBlocks.empty() ? nullptr : static_cast<char*>(FBlocks.front().first);
    FLeft = FBlocks.empty() ? 0 : FBlocks.front().second;
  }

private:
  static constexpr size_t FirstBlockSize = size_t(64) << 10;
  static constexpr size_t HugePageSize = size_t(2) << 20;
  static constexpr size_t LargestBlockSize = 8 * HugePageSize;

  // Large blocks are mapped on their own, aligned to a huge page, so that they go back to the
  // system with the tree instead of growing the heap.
  static void* NewBlock(size_t size) {
    if (size < HugePageSize) return ::operator new(size);
    const size_t mapped = size + HugePageSize;
    void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(area);
    const uintptr_t aligned = (start + HugePageSize - 1) & ~(HugePageSize - 1);
    if (aligned > start) munmap(area, aligned - start);
    if (const size_t tail = start + mapped - (aligned + size); tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* block = reinterpret_cast<void*>(aligned);
    AdviseHugePages(block, size);
    return block;
  }
  static void FreeBlock(void* block, size_t size) {
    if (size < HugePageSize) ::operator delete(block);
    else munmap(block, size);
  }

  void* do_allocate(size_t bytes, size_t alignment) override {
    // A list longer than a quarter of the first block has a place of its own.
    if (bytes > FirstBlockSize / 4 || alignment > alignof(std::max_align_t)) {
      // The entry first, so that a place is never made without one.
      FLarge.emplace_back(nullptr, alignment);
      FLarge.back().first = ::operator new(bytes, std::align_val_t(alignment));
      return FLarge.back().first;
    }
    size_t pad = size_t(-reinterpret_cast<uintptr_t>(FNext)) & (alignment - 1);
    if (FNext == nullptr || pad + bytes > FLeft) {
      if (FNext != nullptr && FBlock + 1 < FBlocks.size()) {
        ++FBlock;
      } else {
        const size_t size = FBlocks.empty() ? FirstBlockSize : std::min(FBlocks.back().second * 2, LargestBlockSize);
        FBlocks.emplace_back(nullptr, size);
        FBlocks.back().first = NewBlock(size);
        FBlock = FBlocks.size() - 1;
      }
      FNext = static_cast<char*>(FBlocks[FBlock].first);
      FLeft = FBlocks[FBlock].second;
      pad = 0;
    }
    void* place = FNext + pad;
    FNext += pad + bytes;
    FLeft -= pad + bytes;
    return place;
  }
  // Everything goes with the arena.
  void do_deallocate(void*, size_t, size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  std::vector<std::pair<void*, size_t>> FBlocks;
  std::vector<std::pair<void*, size_t>> FLarge;
  size_t FBlock = 0;  // the block being filled
  char* FNext = nullptr;
  size_t FLeft = 0;
};

class TXmlParser {
  friend class TXmlStreamedParse;

public:
  TXmlParser(std::string_view data, const TXmlReadOptions& options)
      : FData(data), FOptions(options), FMaxNodes(options.MaxNodes) {
    // A zero byte ends every scan, as it ends the data.
    const size_t zero = FData.find('\0');
    if (zero != std::string_view::npos) FData = FData.substr(0, zero);
    FArena = std::make_unique<TXmlArena>();
  }
  TXmlParser(IXmlIncomingData& incoming, const TXmlReadOptions& options)
      : FOptions(options), FMaxNodes(options.MaxNodes), FIncoming(&incoming), FMore(true) {
    FArena = std::make_unique<TXmlArena>();
    FData = std::string_view(incoming.Bytes(), 0);
  }
  TXmlParser(const TXmlParser&) = delete;
  TXmlParser& operator=(const TXmlParser&) = delete;
  // Nodes not yet handed to their parent when the parse stopped early.
  ~TXmlParser() {
    for (TXML* node : FPending) delete node;
  }

  TXmlReadResult Parse() {
    Run();
    return Finish();
  }

  // Parses up to the first element of that name among the root's children and stops behind its
  // start tag; false when the data holds none, and the parse then went to its end.
  bool RunToStreamed(std::string_view name) {
    FStreamPath = name;
    FStreamWaiting = true;
    Run();
    return FStreamNode != nullptr && !FResult.Truncated;
  }

  // The rest of the data: each child of the streamed element goes to the reader when it ends,
  // and is freed when the reader is done with it.
  TXmlReadResult RunStreamed(const std::function<void(const TXML&)>& read) {
    FRead = &read;
    Run();
    return Finish();
  }

  const TXML* Root() const { return FResult.Root.get(); }
  int64_t Nodes() const { return FNodes; }
  bool Truncated() const { return FResult.Truncated; }
  void SetMaxNodes(int64_t maxNodes) { FMaxNodes = maxNodes; }

private:
  // Where a scan of arriving data runs into the end of what arrived, it waits for more and the
  // construct is read again from its start; false once everything arrived, and the scan then
  // takes the end as the end of the document. It waits for at least as much again as the
  // construct took so far, so that a long one is not scanned once for every piece that arrives.
  bool More() {
    if (!FMore) return false;
    const size_t have = FData.size();
    bool ended = false;
    const size_t arrived = FIncoming->WaitFor(have + std::max<size_t>(have - std::min(FPos, have), MinArrival), ended);
    std::string_view data(FIncoming->Bytes(), std::max(arrived, have));
    // A zero byte ends every scan, as it ends the data.
    if (const size_t zero = data.find('\0', have); zero != std::string_view::npos) {
      data = data.substr(0, zero);
      ended = true;
    }
    FData = data;
    FMore = !ended;
    return true;
  }

  // The bytes from `from` up to `to`, both within the data: substr's check, and the call it
  // often is, for each name, value and text of a large part.
  std::string_view Slice(size_t from, size_t to) const { return std::string_view(FData.data() + from, to - from); }

  void Run() {
    for (;;) {
      if (FStopped) {
        FStopped = false;
        return;
      }
      if (FResult.Root && FStack.empty() && FSkipped == 0) break;
      // A few bytes ahead are always there, so that a look behind a "<" never meets the end of
      // what arrived so far.
      if (FMore && FData.size() - FPos < 8) {
        More();
        continue;
      }
      const size_t n = FData.size();
      if (FPos >= n) break;
      if (FData[FPos] != '<') {
        const size_t next = FindXmlByte(FData, FPos, '<');
        if (next == std::string_view::npos && More()) continue;
        const size_t end = next == std::string_view::npos ? n : next;
        if (!FStack.empty() && FSkipped == 0) {
          if (FOptions.TextNodes) {
            if (!CountNode()) break;
            TXML& run = NewChild(TextNodeName);
            DecodeText(Slice(FPos, end), run.Text, FOptions.OfficeText);
            if (OfficeTrims(FStack.back()->Name)) XmlTrimBlanks(run.Text);
            DeliverStreamed();
          } else {
            DecodeText(Slice(FPos, end), FStack.back()->Text, FOptions.OfficeText);
          }
        }
        FPos = end;
        continue;
      }
      if (FPos + 1 < n && FData[FPos + 1] == '/') {
        const size_t close = FindXmlByte(FData, FPos, '>');
        if (close == std::string_view::npos && More()) continue;
        FPos = close == std::string_view::npos ? n : close + 1;
        CloseElement();
        continue;
      }
      size_t j = FPos + 1;
      while (j < n && !IsXmlTagByte(FData[j], XmlEndsTagName)) ++j;
      if (j == n && More()) continue;
      const std::string_view name = Slice(FPos + 1, j);
      // Tested by hand: a prefix test compares through memcmp, once for every start tag.
      if (name.size() >= 3 && name[0] == '!' && name[1] == '-' && name[2] == '-' && FPos + 4 < n && IsXmlBlank(FData[FPos + 4])) {
        if (!ReadComment()) More();
        continue;
      }
      if (name.empty() || name[0] == '!' || name[0] == '?') {
        if (!SkipConstruct()) More();
        continue;
      }
      const TOpened opened = OpenElement(name, j);
      if (opened == TOpened::Incomplete) {
        More();
        continue;
      }
      if (opened == TOpened::Stopped) break;
    }
    FStopped = false;
  }

  TXmlReadResult Finish() {
    // Unterminated elements end with the data.
    while (!FStack.empty()) CloseElement();
    FResult.Nodes = FNodes;
    if (FResult.Root) FResult.Root->FArena.reset(FArena.release());
    return std::move(FResult);
  }

  // Declarations, processing instructions, CDATA and the like, each further "<" one more level.
  // False, the cursor where it was, when the construct runs past data that is still arriving.
  bool SkipConstruct() {
    int64_t level = 0;
    for (size_t pos = FPos; pos < FData.size(); ++pos) {
      if (FData[pos] == '<') ++level;
      else if (FData[pos] == '>' && --level == 0) {
        FPos = pos + 1;
        return true;
      }
    }
    if (FMore) return false;
    FPos = FData.size();
    return true;
  }

  // Only "<!-- tsn:name=value -->" inside an element becomes a node; other comments vanish.
  // False, nothing read, when the comment runs past data that is still arriving.
  bool ReadComment() {
    const size_t start = FPos + 4;
    const size_t end = FData.find("-->", start);
    if (end == std::string_view::npos && FMore) return false;
    const std::string_view body = FData.substr(start, (end == std::string_view::npos ? FData.size() : end) - start);
    FPos = end == std::string_view::npos ? FData.size() : end + 3;
    if (FStack.empty() || FSkipped > 0 || body.substr(1, 4) != "tsn:") return true;
    size_t first = 0;
    size_t last = body.size();
    while (first < last && uint8_t(body[first]) <= 0x20) ++first;
    while (last > first && uint8_t(body[last - 1]) <= 0x20) --last;
    const std::string_view trimmed = body.substr(first, last - first);
    const size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos || !CountNode()) return true;
    TXML& node = NewChild(trimmed.substr(0, equals));
    node.Text = AnsiToWide(trimmed.substr(equals + 1), CodePageDefault);
    DeliverStreamed();
    return true;
  }

  // The elements around the streamed one take the children they have so far into their lists,
  // so that the tree can be searched while the streamed element is read; later children join
  // the lists behind them when the elements end.
  void AdoptPending() {
    for (size_t level = 0; level + 1 < FStack.size(); ++level)
      for (size_t k = FFirstChild[level]; k < FFirstChild[level + 1]; ++k) FStack[level]->Children.emplace_back(FPending[k]);
    FPending.clear();
    std::fill(FFirstChild.begin(), FFirstChild.end(), 0);
  }

  std::string_view StreamStep() const { return FStreamPath.substr(0, FStreamPath.find('/')); }

  // A child of the streamed element that has ended goes to the reader and is freed, with all
  // the scratch memory it took.
  void DeliverStreamed() {
    if (!FRead || FStack.empty() || FStack.back() != FStreamNode || FPending.size() <= FFirstChild.back()) return;
    // Everything of the child, its names, texts and lists, lives in the scratch arena: it goes
    // with the arena's reset, without a walk through its nodes.
    const TXML* child = FPending.back();
    FPending.pop_back();
    (*FRead)(*child);
    FScratch->Reset();
  }

  TXML* MakeNode(std::string_view name) {
    TXmlArena* arena = FStreamNode && FRead ? FScratch.get() : FArena.get();
    void* place = arena->allocate(sizeof(TXML), alignof(TXML));
    TXML* node = ::new (place) TXML(name, arena);
    node->FInArena = true;
    return node;
  }

  // A child of the innermost open element; it joins the element's list when the element ends,
  // so that each list is made once, at its final length.
  TXML& NewChild(std::string_view name) {
    if (FPending.size() == FPending.capacity()) FPending.reserve(FPending.capacity() * 2 + 64);
    TXML* node = MakeNode(name);
    FPending.push_back(node);
    return *node;
  }

  bool CountNode() {
    if (FNodes >= FMaxNodes) {
      FResult.Truncated = true;
      FPos = FData.size();
      return false;
    }
    ++FNodes;
    return true;
  }

  bool CountNodes(size_t count) {
    for (size_t k = 0; k < count; ++k)
      if (!CountNode()) return false;
    return true;
  }

  enum class TOpened { Done, Stopped, Incomplete };

  // The start tag whose name ends at nameEnd; Stopped when the node budget is spent, Incomplete,
  // nothing made, when the tag runs past data that is still arriving.
  TOpened OpenElement(std::string_view name, size_t nameEnd) {
    const bool skip = FSkipped > 0 || int32_t(FStack.size()) >= FOptions.MaxDepth;
    const size_t n = FData.size();
    const char* const data = FData.data();
    bool hasContent = false;
    size_t attributes = 0;
    std::string_view space;  // the value of the last xml:space, as written
    size_t spaces = 0;
    // The tag is scanned whole before anything is made of it, so that one cut off where arriving
    // data ends is read again later. Scanned with a position of its own: the data's bytes could
    // alias the member, so a loop on the member stored it at every byte.
    size_t pos = nameEnd;
    for (;;) {
      while (pos < n && IsXmlTagByte(data[pos], XmlBlankByte)) ++pos;
      if (pos >= n) {
        if (FMore) return TOpened::Incomplete;
        break;
      }
      const char c = data[pos];
      if (c == '/') {
        const size_t end = FindXmlByte(FData, pos, '>');
        if (end == std::string_view::npos && FMore) return TOpened::Incomplete;
        pos = end == std::string_view::npos ? n : end + 1;
        break;
      }
      if (c == '>') {
        ++pos;
        hasContent = true;
        break;
      }
      const size_t nameStart = pos;
      while (pos < n && !IsXmlTagByte(data[pos], XmlEndsAttrName)) ++pos;
      const std::string_view attrName = Slice(nameStart, pos);
      const size_t beforeEquals = pos;
      while (pos < n && IsXmlTagByte(data[pos], XmlBeforeValue)) ++pos;
      if (pos < n && data[pos] == '"') {
        const size_t valueStart = pos + 1;
        const size_t close = FindXmlByte(FData, valueStart, '"');
        if (close == std::string_view::npos && FMore) return TOpened::Incomplete;
        const size_t valueEnd = close == std::string_view::npos ? n : close;
        if (!skip && !attrName.empty()) {
          if (attrName == "xml:space" && !FOptions.OfficeText) {
            space = Slice(valueStart, valueEnd);
            ++spaces;
          } else {
            if (attributes == FAttributes.size()) FAttributes.emplace_back();
            FAttributes[attributes++] = {attrName, Slice(valueStart, valueEnd)};
          }
        }
        pos = close == std::string_view::npos ? n : close + 1;
      } else if (attrName.empty() && pos == beforeEquals) {
        // A value not in double quotes is not read; its characters are scanned as names.
        ++pos;
      }
    }
    FPos = pos;
    if (skip) FResult.DepthLimited = true;
    TXML* node = nullptr;
    std::unique_ptr<TXML> root;
    if (!skip) {
      if (!CountNode()) return TOpened::Stopped;
      if (FStack.empty()) {
        root.reset(new TXML(name, FArena.get()));
        node = root.get();
      } else {
        node = &NewChild(name);
        node->PreserveSpace = FStack.back()->PreserveSpace;
      }
    }
    // xml:space says how to read the element's text, and only that: outside office text it
    // becomes the node's PreserveSpace, the last one written counting, and is not kept as an
    // attribute. Nearly every text element of a word processing part carries it, and an entry
    // in the list with a decoded value of its own cost more than the element's text.
    if (node && spaces > 0 && CountNodes(spaces)) node->PreserveSpace = !IsXmlDefault(space);
    // Values are decoded where they stay, once the list can be made at its length; those beyond
    // the node budget are not made.
    if (node && attributes > 0) {
      node->Attributes.reserve(attributes);
      for (size_t k = 0; k < attributes && CountNode(); ++k) {
        const auto& [attrName, raw] = FAttributes[k];
        auto& value = node->Attributes.emplace_back(std::piecewise_construct, std::forward_as_tuple(attrName), std::forward_as_tuple()).second;
        DecodeText(raw, value);
      }
    }
    if (root) FResult.Root = std::move(root);
    if (FResult.Truncated) {
      if (node) FinishNode(*node);
      return TOpened::Stopped;
    }
    // Only the first element of the name is streamed, as a reader finds only the first.
    if (node && FStreamWaiting && !hasContent && FStack.size() == FStreamDepth && node->Name == StreamStep())
      FStreamWaiting = false;
    if (!hasContent) {
      if (node) {
        FinishNode(*node);
        DeliverStreamed();
      }
      return TOpened::Done;
    }
    if (skip) {
      ++FSkipped;
    } else {
      FStack.push_back(node);
      FFirstChild.push_back(FPending.size());
      if (FStreamWaiting && FStack.size() == FStreamDepth + 1 && node->Name == StreamStep()) {
        const size_t slash = FStreamPath.find('/');
        if (slash != std::string_view::npos) {
          FStreamPath.remove_prefix(slash + 1);
          ++FStreamDepth;
        } else {
          FStreamWaiting = false;
          FStreamNode = node;
          FScratch = std::make_unique<TXmlArena>();
          FStopped = true;
          AdoptPending();
        }
      }
    }
    return TOpened::Done;
  }

  void CloseElement() {
    if (FSkipped > 0) {
      --FSkipped;
      return;
    }
    if (FStack.empty()) return;
    TXML& node = *FStack.back();
    const size_t first = FFirstChild.back();
    node.Children.reserve(FPending.size() - first);
    for (size_t k = first; k < FPending.size(); ++k) node.Children.emplace_back(FPending[k]);
    FPending.resize(first);
    FFirstChild.pop_back();
    FinishNode(node);
    FStack.pop_back();
    // An element on the path ended without the next one: there is nothing to stream.
    if (FStreamWaiting && FStack.size() + 1 == FStreamDepth) FStreamWaiting = false;
    if (&node == FStreamNode) {
      // What follows the streamed element is kept in the tree, as before it.
      FStreamNode = nullptr;
      return;
    }
    DeliverStreamed();
  }

  void FinishNode(TXML& node) const {
    if (!node.Text.empty() && (FOptions.OfficeText ? OfficeTrims(node.Name) : FOptions.TrimText && !node.PreserveSpace))
      XmlTrimBlanks(node.Text);
  }

  // Office text keeps the blanks of paragraph content, spans, links, bookmarks, reference
  // points and number-style texts: there they are text, everywhere else layout of the file.
  static bool OfficeTrims(std::string_view name) {
    if (name == "text:p" || name == "text:h" || name == "text:a" || name == "text:span" || name == "text:bookmark")
      return false;
    if (name.starts_with("text:bookmark-e") || name.starts_with("text:bookmark-s")) return false;
    if (name.size() >= 14 && name.starts_with("text:") && name.substr(5, 8) == "ref-poin") return false;
    if (name.size() == 11 && (name.starts_with("numb") || name.substr(4, 4) == "er:t")) return false;
    return true;
  }

  std::string_view FData;
  const TXmlReadOptions& FOptions;
  // Before the result and the pending nodes, so that it goes after them.
  std::unique_ptr<TXmlArena> FArena;
  size_t FPos = 0;
  std::vector<TXML*> FStack;
  std::vector<size_t> FFirstChild;  // of each open element, its first child's place in FPending
  std::vector<TXML*> FPending;      // children made, not yet in their parent's list
  // The attributes of the element being opened, names and values as written.
  std::vector<std::pair<std::string_view, std::string_view>> FAttributes;
  int64_t FSkipped = 0;  // open elements below the depth limit
  int64_t FNodes = 0;
  int64_t FMaxNodes;
  // A streamed parse: the element whose children go to the reader one by one, and the arena
  // their nodes take turns in. Before the result, so that it goes after the nodes in it.
  std::string_view FStreamPath;  // the names still to be met, "/" between them
  size_t FStreamDepth = 1;       // open elements around the next one on the path
  bool FStreamWaiting = false;   // the element to stream has not been met yet
  TXML* FStreamNode = nullptr;
  const std::function<void(const TXML&)>* FRead = nullptr;
  std::unique_ptr<TXmlArena> FScratch;
  bool FStopped = false;
  TXmlReadResult FResult;
  // Data still arriving: what arrived is in FData, and FMore says whether more will come.
  static constexpr size_t MinArrival = 16 * 1024;
  IXmlIncomingData* FIncoming = nullptr;
  bool FMore = false;
};

namespace {

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | code >> 6);
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | code >> 12);
    out += char(0x80 | (code >> 6 & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | code >> 18);
    out += char(0x80 | (code >> 12 & 0x3F));
    out += char(0x80 | (code >> 6 & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

void AppendEscaped(std::string& out, std::u16string_view text, bool attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    switch (c) {
      case u'&': out += "&amp;"; continue;
      case u'<': out += "&lt;"; continue;
      case u'>': out += "&gt;"; continue;
      case u'"':
        out += attribute ? "&quot;" : "\"";
        continue;
      case u'\'':
        out += attribute ? "&apos;" : "'";
        continue;
      default: break;
    }
    // A whole pair is one four-byte sequence, as every other reader expects.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00));
      ++i;
      continue;
    }
    AppendUtf8(out, c);
  }
}

void WriteNode(std::string& out, const TXML& node, const TXmlWriteOptions& options) {
  if (options.LineBreaks) out += "\r\n";
  if (node.Comment) {
    out += "<!-- ";
    out += node.Name;
    out += '=';
    out += WideToAnsi(node.Text, CodePageDefault);
    out += " -->";
    return;
  }
  out += '<';
  out += node.Name;
  for (const auto& [name, value] : node.Attributes) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendEscaped(out, value, true);
    out += '"';
  }
  if (options.MarkPreservedSpace && !node.Text.empty() && (node.Text.front() == u' ' || node.Text.back() == u' '))
    out += " xml:space=\"preserve\"";
  if (node.Text.empty() && node.Children.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  AppendEscaped(out, node.Text, false);
  for (const auto& child : node.Children) WriteNode(out, *child, options);
  if (options.LineBreaks && !node.Children.empty()) out += "\r\n";
  out += "</";
  out += node.Name;
  out += '>';
}

}  // namespace

namespace {

// Slabs of nodes shared by every thread that parses or builds trees. A tree's nodes are freed
// together when the tree goes, so the slabs go back to the system as soon as no node is left
// anywhere; until then a freed place is reused. Under AddressSanitizer a free place is poisoned,
// so that a node read after it was freed is still reported.
class TXmlNodePool {
public:
  void* Take() {
    const std::lock_guard<std::mutex> lock(FMutex);
    void* place = nullptr;
    if (!FFree.empty()) {
      place = FFree.back();
      FFree.pop_back();
    } else {
      if (FSlabs.empty() || FUsed == SlabNodes) {
        FSlabs.push_back(std::make_unique_for_overwrite<TSlot[]>(SlabNodes));
        PoisonPlaces(FSlabs.back().get(), sizeof(TSlot) * SlabNodes);
        FUsed = 0;
      }
      place = &FSlabs.back()[FUsed++];
    }
    UnpoisonPlaces(place, sizeof(TSlot));
    ++FLive;
    return place;
  }

  void Give(void* place) {
    const std::lock_guard<std::mutex> lock(FMutex);
    PoisonPlaces(place, sizeof(TSlot));
    if (--FLive == 0) {
      for (auto& slab : FSlabs) UnpoisonPlaces(slab.get(), sizeof(TSlot) * SlabNodes);
      FSlabs.clear();
      FFree.clear();
      FFree.shrink_to_fit();
      FUsed = 0;
      return;
    }
    FFree.push_back(place);
  }

private:
  struct TSlot {
    alignas(TXML) std::byte Bytes[sizeof(TXML)];
  };
  // About 120 KB a slab: below the size the allocator maps pages for.
  static constexpr size_t SlabNodes = 1024;

  static void PoisonPlaces([[maybe_unused]] void* place, [[maybe_unused]] size_t size) {
#ifdef TESSARIN_ASAN
    ASAN_POISON_MEMORY_REGION(place, size);
#endif
  }
  static void UnpoisonPlaces([[maybe_unused]] void* place, [[maybe_unused]] size_t size) {
#ifdef TESSARIN_ASAN
    ASAN_UNPOISON_MEMORY_REGION(place, size);
#endif
  }

  std::mutex FMutex;
  std::vector<std::unique_ptr<TSlot[]>> FSlabs;
  std::vector<void*> FFree;
  size_t FUsed = 0;
  int64_t FLive = 0;
};

// Never destroyed: a tree held by a static may be freed after every other static is gone.
TXmlNodePool& NodePool() {
  static TXmlNodePool* pool = new TXmlNodePool;
  return *pool;
}

}  // namespace

void* TXML::operator new([[maybe_unused]] size_t size) { return NodePool().Take(); }

// Only for a node whose constructor failed.
void TXML::operator delete(void* node, size_t) noexcept {
  if (node) NodePool().Give(node);
}

void TXML::operator delete(TXML* node, std::destroying_delete_t) noexcept {
  const bool inArena = node->FInArena;
  node->~TXML();
  if (!inArena) NodePool().Give(node);
}

void TXML::TArenaRelease::operator()(TXmlArena* arena) const noexcept { delete arena; }

TXML::TXML(std::string_view name, std::pmr::memory_resource* arena)
    : Name(name, arena), Text(arena), Attributes(arena), Children(arena) {}

TXML::~TXML() {
  std::vector<std::unique_ptr<TXML>> pending;
  pending.reserve(Children.size());
  for (auto& child : Children) pending.push_back(std::move(child));
  Children.clear();
  while (!pending.empty()) {
    std::unique_ptr<TXML> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->Children) pending.push_back(std::move(child));
    node->Children.clear();
  }
}

const TXML& TXML::Empty() {
  static const TXML empty;
  return empty;
}

const TXML& TXML::FindChild(std::string_view name) const {
  for (const auto& child : Children)
    if (child->Name == name) return *child;
  return Empty();
}

const TXML& TXML::FindWChild(std::string_view localName) const {
  for (const auto& child : Children)
    if (child->Name.size() == localName.size() + 2 && child->Name.starts_with("w:") &&
        std::string_view(child->Name).substr(2) == localName)
      return *child;
  return Empty();
}

const TXML& TXML::FindChildByAttr(std::string_view name, std::string_view attrName, std::u16string_view value) const {
  for (const auto& child : Children) {
    if (child->Name != name) continue;
    for (const auto& [key, found] : child->Attributes)
      if (key == attrName) {
        if (found == value) return *child;
        break;
      }
  }
  return Empty();
}

bool TXML::GetAttr(std::string_view name, std::u16string& value) const {
  for (const auto& [key, found] : Attributes)
    if (key == name) {
      value.assign(std::u16string_view(found));
      return true;
    }
  return false;
}

bool TXML::HasAttr(std::string_view name) const {
  return std::any_of(Attributes.begin(), Attributes.end(), [name](const auto& a) { return a.first == name; });
}

std::u16string TXML::Attr(std::string_view name) const {
  std::u16string value;
  GetAttr(name, value);
  return value;
}

bool TXML::GetWAttrW(std::string_view localName, std::u16string& value) const {
  for (const auto& [key, found] : Attributes)
    if (key.size() == localName.size() + 2 && key.starts_with("w:") && std::string_view(key).substr(2) == localName) {
      value.assign(std::u16string_view(found));
      return true;
    }
  value.clear();
  return false;
}

bool TXML::GetWAttr(std::string_view localName, std::string& value) const {
  std::u16string wide;
  const bool found = GetWAttrW(localName, wide);
  value = found ? WideToAnsi(wide, CodePageDefault) : std::string();
  return found;
}

std::string TXML::AttrAscii(std::string_view name) const {
  std::string out;
  for (const auto& [key, found] : Attributes)
    if (key == name) {
      out.reserve(found.size());
      for (const char16_t c : found) out += c < 0x80 ? char(c) : '?';
      break;
    }
  return out;
}

TXML& TXML::AddChild(std::string name) {
  Children.push_back(std::make_unique<TXML>(std::move(name)));
  return *Children.back();
}

void TXML::AddAttr(std::string name, std::string_view value8) {
  Attributes.emplace_back(std::move(name), AnsiToWide(value8, CodePageDefault));
}

void TXML::AddAttrW(std::string name, std::u16string value) { Attributes.emplace_back(std::move(name), std::move(value)); }

TXmlReadResult ParseXml(std::string_view data, const TXmlReadOptions& options) {
  return TXmlParser(data, options).Parse();
}

TXmlStreamedParse::TXmlStreamedParse(std::string data, const TXmlReadOptions& options, std::string_view element)
    : FData(std::move(data)), FOptions(options) {
  Start(std::make_unique<TXmlParser>(FData, FOptions), element);
}

TXmlStreamedParse::TXmlStreamedParse(std::unique_ptr<IXmlIncomingData> data, const TXmlReadOptions& options, std::string_view element)
    : FIncoming(std::move(data)), FOptions(options) {
  Start(std::make_unique<TXmlParser>(*FIncoming, FOptions), element);
}

void TXmlStreamedParse::Start(std::unique_ptr<TXmlParser> parser, std::string_view element) {
  FParser = std::move(parser);
  if (!FParser->RunToStreamed(element)) {
    FResult = FParser->Finish();
    FParser.reset();
  }
}

TXmlStreamedParse::~TXmlStreamedParse() = default;

const TXML* TXmlStreamedParse::Root() const { return FParser ? FParser->Root() : FResult.Root.get(); }

bool TXmlStreamedParse::Waiting() const { return FParser != nullptr; }

bool TXmlStreamedParse::RootHasChildren() const {
  // A waiting parse stands inside one of the root's children.
  if (FParser) return true;
  return FResult.Root && !FResult.Root->Children.empty();
}

int64_t TXmlStreamedParse::Nodes() const { return FParser ? FParser->Nodes() : FResult.Nodes; }

bool TXmlStreamedParse::Truncated() const { return FParser ? FParser->Truncated() : FResult.Truncated; }

void TXmlStreamedParse::ReadStreamed(const std::function<void(const TXML&)>& read, int64_t maxNodes) {
  if (!FParser) return;
  FParser->SetMaxNodes(maxNodes);
  FResult = FParser->RunStreamed(read);
  FParser.reset();
}

std::string WriteXml(const TXML& root, std::string_view declaration, const TXmlWriteOptions& options) {
  std::string out(declaration);
  WriteNode(out, root, options);
  return out;
}

}  // namespace tessarin
