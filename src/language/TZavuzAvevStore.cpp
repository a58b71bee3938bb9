/*
 * Converts two counted word lists to and from a cache file: a little-endian header (magic, then
 * four part sizes) followed by one zlib stream holding text, counts, text, counts. StartLoading
 * hands the file's bytes to a thread that fills FFound and FCollected without a lock. Joining that
 * thread in Wait is the sole synchronisation, so the methods that touch these two lists call Wait
 * first, and a new one must do the same. FPriority is not touched by the loader.
 */
#include "language/TZavuzAvevStore.h"

#include <pthread.h>
#include <sched.h>
#include <zlib.h>

#include <algorithm>

#include "foundation/Paths.h"

namespace tessarin {

namespace {

uint32_t ReadStoreU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void PutStoreU32(std::string& out, uint32_t value) {
  for (int32_t i = 0; i < 4; ++i) out.push_back(char(uint8_t(value >> (8 * i))));
}

// A zlib stream read part by part; a part that cannot be read whole ends the reading.
class TInflater {
public:
  // The span is not copied, so its bytes must outlive the reader. The cast is there because zlib
  // declares its input pointer non-const; inflate does not write through it.
  explicit TInflater(std::span<const uint8_t> data) {
    FOk = inflateInit(&FZ) == Z_OK;
    FZ.next_in = const_cast<Bytef*>(data.data());
    FZ.avail_in = uInt(data.size());
  }
  ~TInflater() { inflateEnd(&FZ); }
  // A copy would share the inflate state and end it twice.
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  bool Read(std::vector<uint8_t>& out, uint32_t size) {
    out.assign(size, 0);
    if (!FOk) return false;
    if (size == 0) return true;
    FZ.next_out = out.data();
    FZ.avail_out = size;
    while (FZ.avail_out > 0) {
      const int result = inflate(&FZ, Z_NO_FLUSH);
      // The end of the stream is no error in itself: the part is good if its last byte arrived
      // just then, which the test after the loop decides.
      if (result == Z_STREAM_END) break;
      // Truncated input ends up here too, because inflate returns Z_BUF_ERROR once it can make no
      // progress; that keeps the loop from running forever.
      if (result != Z_OK) {
        FOk = false;
        return false;
      }
    }
    // The failure sticks, so later parts, whose start would be unknown, are refused as well.
    if (FZ.avail_out != 0) FOk = false;
    return FOk;
  }

private:
  z_stream FZ{};
  bool FOk = false;
};

// The entries of a text part (each ended by CR LF, the part by a NUL) with their counts.
void FillList(TSpellWordList& list, const std::vector<uint8_t>& text, const std::vector<uint8_t>& counts) {
  std::vector<std::string> words;
  size_t start = 0;
  const size_t end = std::min(text.size(), size_t(std::find(text.begin(), text.end(), uint8_t(0)) - text.begin()));
  while (start < end) {
    size_t stop = start;
    while (stop < end && text[stop] != '\r' && text[stop] != '\n') ++stop;
    if (stop > start) words.emplace_back(reinterpret_cast<const char*>(text.data()) + start, stop - start);
    start = stop;
    while (start < end && (text[start] == '\r' || text[start] == '\n')) ++start;
  }
  list.Clear();
  // Words and counts pair up by position. A count part that is too short leaves the remaining
  // words at 0, and an incomplete last number is ignored.
  const size_t numbers = counts.size() / 4;
  for (size_t i = 0; i < words.size(); ++i) {
    const int32_t count = i < numbers ? int32_t(ReadStoreU32(counts.data() + 4 * i)) : 0;
    list.Append(std::move(words[i]), count);
  }
  // A cache written by this program is in order; one that is not is put in order, so that the
  // searches stay sound.
  if (!list.IsSorted()) list.Sort();
}

}  // namespace

TZavuzAvevStore::TZavuzAvevStore(int32_t language) : FFound(language), FCollected(language), FPriority(language) {}

TZavuzAvevStore::~TZavuzAvevStore() { Wait(); }

void TZavuzAvevStore::SetLanguage(int32_t language) {
  Wait();
  FFound.SetLanguage(language);
  FCollected.SetLanguage(language);
  FPriority.SetLanguage(language);
}

void TZavuzAvevStore::DecodeCache(std::span<const uint8_t> file, TSpellWordList& found, TSpellWordList& collected) {
  if (file.size() <= size_t(ZavuzAvevCacheHeaderSize) || ReadStoreU32(file.data()) != ZavuzAvevCacheMagic) return;
  uint32_t sizes[4];
  // The four sizes are checked before anything is unpacked because Read allocates the claimed size
  // up front. With 1000 packed bytes, for example, a claim above 1,032,000 is refused.
  for (int32_t i = 0; i < 4; ++i) {
    sizes[i] = ReadStoreU32(file.data() + 4 + 4 * i);
    // Deflate packs at most 1032 bytes into one: larger claims are damage.
    if (sizes[i] > MaxZavuzAvevPartSize || uint64_t(sizes[i]) > uint64_t(file.size() - ZavuzAvevCacheHeaderSize) * 1032) return;
  }
  TInflater stream(file.subspan(size_t(ZavuzAvevCacheHeaderSize)));
  std::vector<uint8_t> text, counts;
  TSpellWordList* lists[2] = {&found, &collected};
  for (int32_t part = 0; part < 2; ++part) {
    // Both parts are read before the list is replaced, so a list never gets words without their
    // count part. Damage in the second pair leaves the first list loaded.
    if (!stream.Read(text, sizes[2 * part]) || !stream.Read(counts, sizes[2 * part + 1])) return;
    FillList(*lists[part], text, counts);
  }
}

std::vector<uint8_t> TZavuzAvevStore::EncodeCache(const TSpellWordList& found, const TSpellWordList& collected) {
  std::string parts[4];
  const TSpellWordList* lists[2] = {&found, &collected};
  for (int32_t i = 0; i < 2; ++i) {
    for (const TSpellWordEntry& entry : lists[i]->Items()) {
      parts[2 * i] += entry.Word;
      parts[2 * i] += "\r\n";
      PutStoreU32(parts[2 * i + 1], uint32_t(entry.Object));
    }
    // The NUL makes the text part of an empty list one byte long, not zero.
    parts[2 * i] += '\0';
  }
  std::string header;
  PutStoreU32(header, ZavuzAvevCacheMagic);
  std::string body;
  for (const std::string& part : parts) {
    PutStoreU32(header, uint32_t(part.size()));
    body += part;
  }
  // compress2 takes the room available in size and puts the packed length there, hence the second
  // resize that cuts off the unused tail.
  uLongf size = compressBound(uLong(body.size()));
  std::vector<uint8_t> file(header.begin(), header.end());
  file.resize(header.size() + size);
  if (compress2(file.data() + header.size(), &size, reinterpret_cast<const Bytef*>(body.data()), uLong(body.size()), 6) != Z_OK) {
    return {};
  }
  file.resize(header.size() + size);
  return file;
}

bool TZavuzAvevStore::StartLoading(const std::filesystem::path& cacheFile) {
  // Assigning to a std::thread that is still joinable would terminate the program.
  Wait();
  if (GetFileSizeByName(cacheFile) <= ZavuzAvevCacheHeaderSize) return false;
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(cacheFile, int64_t(MaxZavuzAvevPartSize) * 4, bytes)) return false;
  // The size query and the read are separate steps, so the length is tested again before the first
  // four bytes are used.
  if (bytes.size() <= size_t(ZavuzAvevCacheHeaderSize) || ReadStoreU32(bytes.data()) != ZavuzAvevCacheMagic) return false;
  // The closure owns the bytes but holds a bare this, which is why the destructor has to join.
  FLoader = std::thread([this, data = std::move(bytes)] {
    sched_param param{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
    DecodeCache(data, FFound, FCollected);
  });
  return true;
}

void TZavuzAvevStore::Wait() {
  if (!FLoader.joinable()) return;
  sched_param param{};
  // Lifts the loader out of idle scheduling, since the caller is now blocked on it.
  pthread_setschedparam(FLoader.native_handle(), SCHED_OTHER, &param);
  FLoader.join();
}

bool TZavuzAvevStore::Save(const std::filesystem::path& cacheFile) {
  Wait();
  if (FFound.Empty() || FCollected.Empty()) return true;
  const std::vector<uint8_t> file = EncodeCache(FFound, FCollected);
  if (file.empty()) return false;
  try {
    WriteFileAtomically(cacheFile, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool TZavuzAvevStore::CountFoundWord(const std::string& word) {
  if (word.size() < 3) return false;
  Wait();
  const int32_t at = FFound.Find(word);
  if (at >= 0) {
    ++FFound[at].Object;
  } else {
    // Starting at 0 means the first sighting adds no weight: after three sightings the count is 2.
    FFound.Add(word, 0);
  }
  return true;
}

void TZavuzAvevStore::CountCollectedWord(const std::string& word) {
  if (word.size() < 3) return;
  Wait();
  const int32_t at = FCollected.Find(word);
  if (at >= 0) {
    ++FCollected[at].Object;
  } else {
    FCollected.Add(word, 1);
  }
}

// A word with counts 2 and 3 that is also a priority word weighs 2 + 3 + 5 = 10; an unknown word
// weighs 0.
int32_t TZavuzAvevStore::Weight(const std::string& word) {
  Wait();
  int32_t weight = 0;
  if (const int32_t at = FFound.Find(word); at >= 0) weight += FFound[at].Object;
  if (const int32_t at = FCollected.Find(word); at >= 0) weight += FCollected[at].Object;
  if (FPriority.Find(word) >= 0) weight += 5;
  return weight;
}

// The reference can be used without waiting again until the next StartLoading, after which the
// loader may be writing to the list.
TSpellWordList& TZavuzAvevStore::FoundWords() {
  Wait();
  return FFound;
}

TSpellWordList& TZavuzAvevStore::CollectedWords() {
  Wait();
  return FCollected;
}

}  // namespace tessarin
