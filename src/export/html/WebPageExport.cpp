/*
 * Exports a document as a web page through the document's own save routine. Picture names are
 * settled first: NameWebPictures walks the paragraphs and returns a list of names with a map from
 * object to index, which goes into the page settings. WriteWebPage puts the settings in force for
 * the length of one write and lends the document the page's path meanwhile. WriteClipboardHtml
 * chains both steps in an emptied folder and reads the page back. TContinuousNoteNumbers is a
 * separate guard that WriteWebPage does not set up itself.
 */
#include "export/html/WebPageExport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include "document/io/DocWriters.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TPar.h"
#include "document/model/TSection.h"
#include "document/model/TagObjects.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

bool HasNotes(const TDoc& doc) {
  return doc.StoryCount(Story::Footnotes) > 0 || doc.StoryCount(Story::Endnotes) > 0;
}

std::string LowerExtension(const fs::path& file) {
  std::string ext = file.extension().string();
  // Changes ASCII letters only, whatever the C locale: ".JPG" becomes ".jpg".
  std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return ext;
}

// Hands out picture names from one running counter, so a single instance has to serve the whole
// page for its names to be distinct.
class TNamer {
public:
  TNamer(const fs::path& folder, std::string prefix, std::string tick)
      : FFolder(folder), FPrefix(std::move(prefix)), FTick(std::move(tick)) {}

  int32_t Next(THtmlPictureNames& names, const std::string& extension) {
    for (;;) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%06u", FCounter++);
      std::string entry = FPrefix + "Img" + FTick + digits + extension;
      std::error_code error;
      // The counter has already moved on, so a taken name costs its number: with Img000001.png on
      // disk the first picture becomes Img000002.png.
      if (fs::exists(FFolder / entry, error)) continue;
      names.Names.push_back(std::move(entry));
      // The index of the name just added, which is what IndexOf stores for an object.
      return int32_t(names.Names.size()) - 1;
    }
  }

private:
  fs::path FFolder;
  std::string FPrefix;
  std::string FTick;
  uint32_t FCounter = 1;
};

// Walks the paragraph's byte stream, where a zero byte opens a tag of TagSize bytes and anything
// else is text that TextRunEnd skips in one go. Stepping by whole tags matters, since the bytes
// inside a tag must not be read as text or as new tags.
void NameObjectsOf(const TPar& par, TNamer& namer, THtmlPictureNames& names) {
  const uint8_t* data = par.Content().Data();
  const int32_t count = par.Content().Count();
  for (int32_t i = 0; i < count;) {
    if (data[i] != 0) {
      i = TextRunEnd(data, i, count);
      continue;
    }
    // A tag cut off by the end of the content is not read.
    if (i + TagSize > count) break;
    const uint8_t kind = TagKind(data + i);
    if (kind == TagKinds::Picture || kind == TagKinds::Object) {
      // An object met a second time keeps its first name, so it takes up one number and one file.
      if (auto* object = TagObject<TDocObject>(TagValue(data + i)); object && !names.IndexOf.count(object)) {
        const bool jpeg = object->Image().Kind() == ImageKind::Jpeg;
        names.IndexOf[object] = namer.Next(names, jpeg ? ".jpg" : ".png");
      }
    }
    i += TagSize;
  }
}

}  // namespace

std::string WebPicturePrefix(const fs::path& page, bool separateFolder) {
  // For "report.htm" this gives "report_files/". The slash is part of the prefix, so names are
  // formed by plain joining.
  return separateFolder ? page.stem().string() + "_files/" : std::string();
}

THtmlPictureNames NameWebPictures(TDoc& doc, const fs::path& page, const TWebPictureNaming& naming) {
  THtmlPictureNames names;
  names.Prefix = WebPicturePrefix(page, naming.SeparateFolder);
  const std::string tick = naming.ClipboardMode && naming.TickCount ? std::to_string(naming.TickCount()) : "";
  TNamer namer(page.parent_path(), names.Prefix, tick);
  std::error_code error;
  // Takes index 0 when the file exists, but gets no IndexOf entry, as no document object stands
  // for it.
  if (!naming.Background.empty() && fs::is_regular_file(naming.Background, error))
    namer.Next(names, LowerExtension(naming.Background));
  // Any negative LastPar means the end of the endnotes, and the result is capped at the last
  // paragraph there is.
  const int32_t last = std::min(doc.ParCount() - 1, naming.LastPar >= 0 ? naming.LastPar
                                                                         : doc.StoryLastPar(Story::Endnotes));
  for (int32_t p = std::max(0, naming.FirstPar); p <= last; ++p) {
    const TPar& par = doc.Par(p);
    // Pictures in the label are numbered before those in the paragraph's own text.
    if (const TPar* label = par.Label()) NameObjectsOf(*label, namer, names);
    NameObjectsOf(par, namer, names);
  }
  return names;
}

TContinuousNoteNumbers::TContinuousNoteNumbers(TDoc& doc) : FDoc(doc) {
  // Without notes nothing is saved or laid out, and FChanged stays false so that the destructor
  // does nothing either.
  if (!HasNotes(doc)) return;
  for (int32_t i = 0; i < doc.SectionCount(); ++i) {
    TSection& section = doc.Section(i);
    FModes.emplace_back(section.Footnotes.Restart, section.Endnotes.Restart);
    section.Footnotes.Restart = NoteRestart::Continuous;
    section.Endnotes.Restart = NoteRestart::Continuous;
  }
  FChanged = true;
  doc.ReformatAll();
}

TContinuousNoteNumbers::~TContinuousNoteNumbers() {
  if (!FChanged) return;
  // Bounded by both counts, because the number of sections may have changed while the guard lived.
  for (int32_t i = 0; i < FDoc.SectionCount() && i < int32_t(FModes.size()); ++i) {
    FDoc.Section(i).Footnotes.Restart = FModes[size_t(i)].first;
    FDoc.Section(i).Endnotes.Restart = FModes[size_t(i)].second;
  }
  try {
    FDoc.ReformatAll();
  } catch (...) {
    // The next edit lays the document out again; a destructor must not throw.
  }
}

TSaveAsWebInfo& WebPageInfoOf(const TDoc& doc) {
  static std::map<int32_t, TSaveAsWebInfo> infos;
  return infos[doc.SerialNumber()];
}

uint8_t WriteWebPage(TDoc& doc, const fs::path& page, const THtmlPageSettings& settings) {
  // The page's path stands in as the document's file name while it is written.
  const fs::path previous = doc.FileName();
  THtmlPageSettings withPrevious = settings;
  // Must be taken before SetFileName replaces the name; a previous name set by the caller wins.
  if (withPrevious.PreviousFileName.empty()) withPrevious.PreviousFileName = previous;
  THtmlPageScope scope(withPrevious);
  doc.SetFileName(page);
  TDocSavingOptions options;
  const int32_t last = doc.StoryLastPar(Story::Main);
  // Covers the main story from the start of paragraph 0 to the end of its last paragraph.
  MakeDocRange(0, 0, last, doc.Par(last).Length(), options.Range);
  options.Format = int32_t(doc.Format());
  options.Flags = SaveFlag::Html | SaveFlag::Copy;
  options.DisplayName = page;
  uint8_t result = 2;
  try {
    result = doc.Write(options);
  } catch (...) {
    // The document gets its own name back on this path too, before the exception goes on to the
    // caller.
    doc.SetFileName(previous);
    throw;
  }
  doc.SetFileName(previous);
  return result;
}

std::string WriteClipboardHtml(TDoc& doc, const fs::path& clipFolder) {
  std::error_code error;
  // Emptied before the names are chosen, or leftover pictures would push the numbers up. Errors
  // here are ignored; a page that cannot be written shows in the result of WriteWebPage.
  fs::remove_all(clipFolder, error);
  fs::create_directories(clipFolder, error);
  const fs::path page = clipFolder / "clip.htm";
  THtmlPageSettings settings;
  settings.ClipboardMode = true;
  settings.SmartColors = false;
  TWebPictureNaming naming;
  naming.ClipboardMode = true;
  // Milliseconds cut to 31 bits, a value that starts over after about 24.8 days. A tick of 5000
  // gives "clip_files/Img5000000001.png" for the first picture.
  naming.TickCount = [] { return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count() & 0x7FFFFFFF); };
  settings.Pictures = NameWebPictures(doc, page, naming);
  if (WriteWebPage(doc, page, settings) != 0) return {};
  std::ifstream stream(page, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

}  // namespace tessarin
