// DocTestSupport.h — what the DOC reader tests share: the managers the reader needs, message
// boxes that count, loading a file or a memory block through the load routine, and a builder
// of small Word 97 files with the paragraphs, runs and tables a test needs.
#pragma once
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "document/formats/doc/DocReader.h"
#include "document/formats/doc/cfb/CompoundFile.h"
#include "document/formats/docx/DocxTestSupport.h"
#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"

namespace tessarin::test {

// Counts the boxes and keeps the last text and kind.
class TDocBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string& text, int32_t kind, int32_t buttons) override {
    Last = WideToUtf8(text);
    LastKind = kind;
    ++Count;
    return buttons == MessageButtons::YesNo ? ModalResult::No : ModalResult::Ok;
  }
  int32_t ShowOptionalMessage(const std::u16string& text, int32_t kind, int32_t) override {
    Last = WideToUtf8(text);
    LastKind = kind;
    ++Count;
    return ModalResult::No;
  }
  std::string Last;
  int32_t LastKind = -1;
  int32_t Count = 0;
};

inline void BeginDocLoading(TFixtureFontSystem& fonts, IMessageBoxes* boxes) {
  CreateFontManager(fonts);
  CreateTabManager();
  CreateStyleManager(FontManager().ArialIndex());
  if (boxes) SetMessageBoxes(boxes);
  RegisterDocReader();
}

inline void EndDocLoading() {
  SetDocReader(TDocFormat::Doc, nullptr);
  SetMessageBoxes(nullptr);
  if (StyleManagerExists()) FreeStyleManager();
  if (TabManagerExists()) FreeTabManager();
  FreeFontManager();
}

inline bool LoadDocBytes(TDoc& doc, const std::string& bytes) {
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = int32_t(TDocFormat::Doc);
  options.Data = reinterpret_cast<const uint8_t*>(bytes.data());
  options.DataSize = int32_t(bytes.size());
  return LoadDocument(doc, options);
}

// The plain text of the main story with a "|" for every paragraph end, cell end and row end.
inline std::string MainText(TDoc& doc) {
  std::string text;
  for (int32_t i = doc.StoryFirstPar(Story::Main); i <= doc.StoryLastPar(Story::Main); ++i) {
    const TPar& par = doc.Par(i);
    for (int32_t k = 0; k < par.Length(); ++k) {
      const uint8_t c = par.Plain().Data()[k];
      text += c == 2 || c == 4 || c == 5 ? '|' : c == 3 ? '#' : c < 32 ? '~' : char(c);
    }
  }
  return text;
}

// A Word 97 file made from paragraphs. Each paragraph has runs (text in UTF-16, stored in an
// 8-bit piece when every character is below 0x80, else in a 16-bit piece) with their own
// character sprms, and paragraph sprms; the text ends with a final paragraph mark.
struct TDocRunSpec {
  std::u16string Text{};
  std::string Sprms{};  // character property list
  std::string PieceSprms{};  // the piece's own property list in the CLX; empty: none
};
struct TDocParSpec {
  std::vector<TDocRunSpec> Runs{};
  std::string Sprms{};  // paragraph property list after the style number
  uint16_t Style = 0;
  char16_t Mark = u'\r';
};
struct TDocPlan {
  std::vector<TDocParSpec> Pars;
  std::string StyleSheet;  // empty: none
  uint16_t Flags = 0x1200;  // table stream 1Table
  // Names; "Main|Alternate" gives a font with an alternate name.
  std::vector<std::string> Fonts = {"Times New Roman", "Arial"};
  std::string ListTable;    // PlcfLst with its levels
  std::string OverrideTable;  // PlfLfo
  // One list per section; a paragraph whose mark is a form feed ends a section.
  std::vector<std::string> SectionLists = {""};
  std::vector<std::pair<int32_t, uint32_t>> FibPatches{};  // written over the finished FIB
  std::string Data;  // the Data stream; empty: none
  // Further blocks of the table stream, each placed at the FIB pair (fc, lcb) at the offset.
  std::vector<std::pair<int32_t, std::string>> TableBlocks{};
  // Further streams of the compound file, by path.
  std::vector<std::pair<std::u16string, std::string>> Streams{};
};

inline void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char(value >> (8 * i) & 0xFF);
}
inline std::string Le(uint32_t value, int bytes) {
  std::string s;
  PutLe(s, value, bytes);
  return s;
}
// A Word 97 sprm with its operand bytes.
inline std::string Sprm(uint16_t code, const std::string& operand) { return Le(code, 2) + operand; }

inline std::string BuildDoc(const TDocPlan& plan) {
  std::string word(1536, '\0');
  std::string table;
  // Text: one piece per run.
  struct TPiece {
    uint32_t Cp, Fc;
    bool Compressed;
    std::string Sprms{};
  };
  std::vector<TPiece> pieces;
  struct TRunAt {
    uint32_t Fc, End;
    std::string Sprms;
  };
  std::vector<TRunAt> runs, pars;
  uint32_t cp = 0;
  std::vector<uint32_t> sectionEnds;
  for (const TDocParSpec& par : plan.Pars) {
    const uint32_t parStart = uint32_t(word.size());
    std::vector<TDocRunSpec> all = par.Runs;
    all.push_back({std::u16string(1, par.Mark), ""});
    for (const TDocRunSpec& run : all) {
      bool narrow = true;
      for (char16_t c : run.Text) narrow = narrow && c < 0x80;
      const uint32_t fc = uint32_t(word.size());
      pieces.push_back({cp, fc, narrow, run.PieceSprms});
      for (char16_t c : run.Text) PutLe(word, c, narrow ? 1 : 2);
      runs.push_back({fc, uint32_t(word.size()), run.Sprms});
      cp += uint32_t(run.Text.size());
    }
    pars.push_back({parStart, uint32_t(word.size()), Le(par.Style, 2) + par.Sprms});
    if (par.Mark == u'\f') sectionEnds.push_back(cp);
  }
  const uint32_t textEnd = uint32_t(word.size());
  const uint32_t ccpText = cp;
  // Property pages, one per run (simple and always fits).
  const auto pageFor = [&](const TRunAt& run, bool paragraph) {
    while (word.size() % 512) word += '\0';
    const uint32_t pn = uint32_t(word.size() / 512);
    std::string page(512, '\0');
    page.replace(0, 4, Le(run.Fc, 4));
    page.replace(4, 4, Le(run.End, 4));
    page[511] = 1;
    std::string props = paragraph ? run.Sprms : run.Sprms;
    if (props.size() > 470) throw std::length_error("property list too long for one page");
    if (paragraph) {
      if (props.size() % 2 == 0) props += '\0';
      std::string entry;
      entry += char((props.size() + 1) / 2);
      entry += props;
      page.replace(32, entry.size(), entry);
      page[8] = char(32 / 2);
    } else if (!props.empty()) {
      std::string entry;
      entry += char(props.size());
      entry += props;
      page.replace(32, entry.size(), entry);
      page[8] = char(32 / 2);
    }
    word += page;
    return pn;
  };
  std::string chpBte, papBte;
  {
    std::vector<uint32_t> fcs, pns;
    for (const TRunAt& run : runs) {
      fcs.push_back(run.Fc);
      pns.push_back(pageFor(run, false));
    }
    for (uint32_t f : fcs) PutLe(chpBte, f, 4);
    PutLe(chpBte, textEnd, 4);
    for (uint32_t p : pns) PutLe(chpBte, p, 4);
    fcs.clear();
    pns.clear();
    for (const TRunAt& par : pars) {
      fcs.push_back(par.Fc);
      pns.push_back(pageFor(par, true));
    }
    for (uint32_t f : fcs) PutLe(papBte, f, 4);
    PutLe(papBte, textEnd, 4);
    for (uint32_t p : pns) PutLe(papBte, p, 4);
  }
  // Section lists in the WordDocument stream.
  if (sectionEnds.empty() || sectionEnds.back() != cp) sectionEnds.push_back(cp);
  std::vector<uint32_t> fcSepx;
  for (size_t i = 0; i < sectionEnds.size(); ++i) {
    const std::string list = i < plan.SectionLists.size() ? plan.SectionLists[i] : std::string();
    if (list.empty()) {
      fcSepx.push_back(0xFFFFFFFF);
      continue;
    }
    fcSepx.push_back(uint32_t(word.size()));
    PutLe(word, uint32_t(list.size()), 2);
    word += list;
  }
  std::string clx;
  uint32_t prls = 0;
  for (const TPiece& p : pieces) {
    if (p.Sprms.empty()) continue;
    clx += '\x01';
    PutLe(clx, uint32_t(p.Sprms.size()), 2);
    clx += p.Sprms;
  }
  clx += '\x02';
  std::string plc;
  for (const TPiece& p : pieces) PutLe(plc, p.Cp, 4);
  PutLe(plc, ccpText, 4);
  for (const TPiece& p : pieces) {
    PutLe(plc, 0, 2);
    PutLe(plc, p.Compressed ? (p.Fc * 2) | 0x40000000u : p.Fc, 4);
    PutLe(plc, p.Sprms.empty() ? 0 : (prls++ << 1) | 1, 2);
  }
  PutLe(clx, uint32_t(plc.size()), 4);
  clx += plc;
  std::string sed;
  PutLe(sed, 0, 4);
  for (uint32_t end : sectionEnds) PutLe(sed, end, 4);
  for (uint32_t f : fcSepx) {
    PutLe(sed, 0, 2);
    PutLe(sed, f, 4);
    PutLe(sed, 0, 2);
    PutLe(sed, 0, 4);
  }
  std::string fonts;
  PutLe(fonts, uint32_t(plan.Fonts.size()), 4);
  for (const std::string& given : plan.Fonts) {
    std::string entry(40, '\0');
    const std::string name = given.substr(0, given.find('|'));
    for (char c : name) PutLe(entry, uint8_t(c), 2);
    PutLe(entry, 0, 2);
    if (given.find('|') != std::string::npos) {
      entry[5] = char(name.size() + 1);
      for (char c : given.substr(given.find('|') + 1)) PutLe(entry, uint8_t(c), 2);
      PutLe(entry, 0, 2);
    }
    entry[0] = char(entry.size() - 1);
    fonts += entry;
  }
  const auto place = [&](int32_t fibOffset, const std::string& block) {
    if (block.empty()) return;
    word.replace(size_t(fibOffset), 4, Le(uint32_t(table.size()), 4));
    word.replace(size_t(fibOffset + 4), 4, Le(uint32_t(block.size()), 4));
    table += block;
  };
  place(0xA2, plan.StyleSheet);
  place(0xCA, sed);
  place(0xFA, chpBte);
  place(0x102, papBte);
  place(0x112, fonts);
  place(0x1A2, clx);
  place(0x2E2, plan.ListTable);
  place(0x2EA, plan.OverrideTable);
  for (const auto& [offset, block] : plan.TableBlocks) place(offset, block);
  word.replace(0, 2, Le(0xA5EC, 2));
  word.replace(2, 2, Le(0xC1, 2));
  word.replace(6, 2, Le(0x0409, 2));
  word.replace(0x0A, 2, Le(plan.Flags | 0x0004, 2));
  word.replace(0x18, 4, Le(1536, 4));
  word.replace(0x1C, 4, Le(textEnd, 4));
  word.replace(0x4C, 4, Le(ccpText, 4));
  for (const auto& [offset, value] : plan.FibPatches) word.replace(size_t(offset), 4, Le(value, 4));
  TCompoundFileWriter writer;
  writer.SetStream(u"WordDocument", word);
  writer.SetStream((plan.Flags & 0x0200) ? u"1Table" : u"0Table", table);
  if (!plan.Data.empty()) writer.SetStream(u"Data", plan.Data);
  for (const auto& [path, data] : plan.Streams) writer.SetStream(path, data);
  return writer.Build();
}

// A style sheet of paragraph (sgc 1) and character (sgc 2) styles: istd is the position.
struct TDocStyleSpec {
  std::string Name;
  uint16_t Sti = 4094;
  uint8_t Sgc = 1;
  uint16_t Base = 4095;
  std::string ParSprms{};
  std::string CharSprms{};
  bool Empty = false;
};

inline std::string BuildStyleSheet(const std::vector<TDocStyleSpec>& styles) {
  std::string out;
  std::string stshi;
  PutLe(stshi, uint32_t(styles.size()), 2);
  PutLe(stshi, 10, 2);  // cbSTDBaseInFile
  stshi.resize(18, '\0');
  PutLe(out, uint32_t(stshi.size()), 2);
  out += stshi;
  for (const TDocStyleSpec& s : styles) {
    if (s.Empty) {
      PutLe(out, 0, 2);
      continue;
    }
    std::string std;
    PutLe(std, s.Sti, 2);
    PutLe(std, uint32_t(s.Sgc) | uint32_t(s.Base) << 4, 2);
    PutLe(std, 0u << 4, 2);
    PutLe(std, 0, 2);
    PutLe(std, 0, 2);
    PutLe(std, uint32_t(s.Name.size()), 2);
    for (char c : s.Name) PutLe(std, uint8_t(c), 2);
    PutLe(std, 0, 2);
    const auto upx = [&](const std::string& bytes) {
      if (std.size() % 2) std += '\0';
      PutLe(std, uint32_t(bytes.size()), 2);
      std += bytes;
    };
    if (s.Sgc == 1) upx(Le(0, 2) + s.ParSprms);
    upx(s.CharSprms);
    PutLe(out, uint32_t(std.size()), 2);
    out += std;
  }
  return out;
}

// A list table of simple lists (one level each) and the override table naming them: each list
// is (lsid, number kind, start), each override (lsid, start-at or -1).
inline std::string BuildListTable(const std::vector<std::tuple<uint32_t, uint8_t, uint32_t>>& lists) {
  std::string out;
  PutLe(out, uint32_t(lists.size()), 2);
  for (const auto& [lsid, kind, start] : lists) {
    std::string lstf(28, '\0');
    lstf.replace(0, 4, Le(lsid, 4));
    lstf[26] = 1;  // simple
    out += lstf;
  }
  for (const auto& [lsid, kind, start] : lists) {
    std::string lvlf(28, '\0');
    lvlf.replace(0, 4, Le(start, 4));
    lvlf[4] = char(kind);
    out += lvlf;
    PutLe(out, 2, 2);  // level text: the number and a dot
    PutLe(out, 0, 2);
    PutLe(out, '.', 2);
  }
  return out;
}

// A list table of lists with the levels given: a list with one level is a simple list, any
// other gets nine, the missing ones copies of its last. Level texts hold the placeholders 0 to 8.
struct TDocLevelSpec {
  uint8_t Kind = 0;
  uint32_t Start = 1;
  std::u16string Text{};
};
struct TDocListSpec {
  uint32_t Lsid = 0;
  std::vector<TDocLevelSpec> Levels{};
};

inline std::string BuildLevelListTable(const std::vector<TDocListSpec>& lists) {
  std::string out;
  PutLe(out, uint32_t(lists.size()), 2);
  for (const TDocListSpec& list : lists) {
    std::string lstf(28, '\0');
    lstf.replace(0, 4, Le(list.Lsid, 4));
    lstf[26] = list.Levels.size() == 1 ? 1 : 0;
    out += lstf;
  }
  for (const TDocListSpec& list : lists) {
    const size_t count = list.Levels.size() == 1 ? 1 : 9;
    for (size_t l = 0; l < count; ++l) {
      const TDocLevelSpec& level = list.Levels[std::min(l, list.Levels.size() - 1)];
      std::string lvlf(28, '\0');
      lvlf.replace(0, 4, Le(level.Start, 4));
      lvlf[4] = char(level.Kind);
      out += lvlf;
      PutLe(out, uint32_t(level.Text.size()), 2);
      for (char16_t c : level.Text) PutLe(out, c, 2);
    }
  }
  return out;
}

inline std::string BuildOverrideTable(const std::vector<std::pair<uint32_t, int32_t>>& overrides) {
  std::string out;
  PutLe(out, uint32_t(overrides.size()), 4);
  for (const auto& [lsid, startAt] : overrides) {
    std::string lfo(16, '\0');
    lfo.replace(0, 4, Le(lsid, 4));
    lfo[12] = startAt >= 0 ? 1 : 0;
    out += lfo;
  }
  for (const auto& [lsid, startAt] : overrides) {
    PutLe(out, 0xFFFFFFFF, 4);
    if (startAt < 0) continue;
    PutLe(out, uint32_t(startAt), 4);
    PutLe(out, 0x10, 4);  // level 0, start at
  }
  return out;
}

}  // namespace tessarin::test
