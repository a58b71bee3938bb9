/*
 * Test documents are built from a compact text notation. AddStory splits each story into
 * paragraphs, replaces named fields and sections with numeric references, and appends the parsed
 * paragraphs. The same name leads to the same object throughout one Fill, across all stories.
 * Field ranges are set last, by scanning the finished content, because they need final paragraph
 * indices and offsets.
 */
#include "support/DocBuilder.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

#include "document/model/ContentTags.h"

namespace tessarin::test {

namespace {

// A raw value, which the notation writes as it stands, rather than a name.
bool IsNumber(std::string_view text) {
  // Only the first character after an optional minus is examined, so "-3" counts as a number and
  // "a1" as a name.
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0]));
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The item names that end a paragraph, bare or followed by a value.
bool IsEndingItem(std::string_view item) {
  if (item == "par" || item == "cell") return true;
  // The space is part of the match, so a longer item name that merely starts with these letters
  // does not end a paragraph.
  return item.rfind("sect ", 0) == 0 || item.rfind("row ", 0) == 0;
}

}  // namespace

std::unique_ptr<TDoc> TDocBuilder::Build(const TStoryTexts& stories) {
  auto doc = std::make_unique<TDoc>(true);
  Fill(*doc, stories);
  return doc;
}

void TDocBuilder::Fill(TDoc& doc, const TStoryTexts& stories) {
  // The maps hold pointers to objects of the document filled before, so they must be emptied
  // before names are looked up for this one.
  FSections.clear();
  FFields.clear();
  doc.RemovePars(0, doc.ParCount());
  // An empty main story still gets one paragraph; the other stories may stay empty.
  AddStory(doc, Story::Main, stories.Main.empty() ? std::string_view("{par}") : std::string_view(stories.Main));
  AddStory(doc, Story::Footnotes, stories.Footnotes);
  AddStory(doc, Story::Endnotes, stories.Endnotes);
  AddStory(doc, Story::HeadersFooters, stories.HeadersFooters);
  SetFieldRanges(doc);
}

std::string TDocBuilder::FieldItem(TDoc& doc, char side, std::string_view name) {
  if (name.empty() || name[0] == '#') return "{" + std::string(1, side) + std::string(name) + "}";
  // The reference to the map entry lets the first use of a name, start or end, create the field,
  // and the other side then finds the same one.
  TField*& field = FFields[std::string(name)];
  if (!field) field = &doc.AddField(std::make_unique<TField>());
  return "{" + std::string(1, side) + "#" + std::to_string(field->TagRef()) + "}";
}

std::string TDocBuilder::SectionItem(TDoc& doc, std::string_view name) {
  if (!IsNumber(name)) {
    TSection*& section = FSections[std::string(name)];
    if (!section) {
      section = &doc.InsertSection(doc.SectionCount() - 1);
      section->SetDefaults();
      FPars.Name(std::string(name), *section);
    }
  }
  return "{sect " + std::string(name) + "}";
}

void TDocBuilder::AddStory(TDoc& doc, int32_t story, std::string_view notation) {
  std::vector<std::string> pars;
  std::string current;
  bool afterEnding = false;  // field ends that follow still belong to the paragraph just ended
  const auto endParagraph = [&] {
    pars.push_back(std::move(current));
    current.clear();
    afterEnding = true;
  };
  size_t i = 0;
  while (i < notation.size()) {
    const char c = notation[i];
    if (c == '\n') {
      current += "{par}";
      endParagraph();
      ++i;
      continue;
    }
    // A doubled brace is copied as both characters, leaving the escape for the paragraph parser.
    if (c != '{' || (i + 1 < notation.size() && notation[i + 1] == '{')) {
      const size_t length = c == '{' ? 2 : 1;
      current += notation.substr(i, length);
      afterEnding = false;
      i += length;
      continue;
    }
    const size_t close = notation.find('}', i);
    if (close == std::string_view::npos) throw std::invalid_argument("unclosed { in \"" + std::string(notation) + "\"");
    const std::string_view item = notation.substr(i + 1, close - i - 1);
    i = close + 1;
    if (!item.empty() && (item[0] == '<' || item[0] == '>')) {
      const std::string rewritten = FieldItem(doc, item[0], Trimmed(item.substr(1)));
      // An end mark directly after a paragraph's ending joins that paragraph: "a{par}{>x}" stays
      // one paragraph. Any other content clears the flag, so a later end mark goes into the new
      // one.
      if (item[0] == '>' && afterEnding) {
        pars.back() += rewritten;
      } else {
        current += rewritten;
        afterEnding = false;
      }
      continue;
    }
    if (IsEndingItem(item)) {
      current += item.rfind("sect ", 0) == 0 ? SectionItem(doc, Trimmed(item.substr(5))) : "{" + std::string(item) + "}";
      endParagraph();
      continue;
    }
    current += "{" + std::string(item) + "}";
    afterEnding = false;
  }
  // Text left without an ending gets a {par} of its own.
  if (!current.empty()) {
    current += "{par}";
    pars.push_back(std::move(current));
  }
  for (const std::string& text : pars) doc.AppendPar(story, FPars.Par(text));
}

void TDocBuilder::SetFieldRanges(TDoc& doc) {
  std::map<int32_t, TField*> byRef;
  for (const auto& [name, field] : FFields) byRef[field->TagRef()] = field;
  for (int32_t story = 0; story < Story::Count; ++story) {
    // The open fields carry over from paragraph to paragraph but start afresh for each story.
    std::vector<TField*> open;
    const int32_t first = doc.StoryFirstPar(story);
    for (int32_t p = first; p < first + doc.StoryCount(story); ++p) {
      const TMemory& content = doc.Par(p).Content();
      const uint8_t* d = content.Data();
      int32_t offset = 0;
      for (int32_t i = 0; i < content.Count();) {
        // A nonzero byte is a character and takes one position. Zero begins a tag of TagSize
        // bytes, which takes a position only if it is of a character kind, so field marks do not
        // shift offsets.
        if (d[i] != 0) {
          ++offset;
          ++i;
          continue;
        }
        const uint8_t kind = TagKind(d + i);
        const auto found = byRef.find(TagValue(d + i));
        TField* field = found == byRef.end() ? nullptr : found->second;
        if (IsCharKind(kind)) {
          ++offset;
        } else if (kind == TagKinds::FieldStart && field) {
          MakeDocPos(p, offset, field->Range.Start);
          field->Parent = open.empty() ? nullptr : open.back();
          open.push_back(field);
        } else if (kind == TagKinds::FieldEnd && field) {
          MakeDocPos(p, offset, field->Range.Finish);
          const auto at = std::find(open.rbegin(), open.rend(), field);
          // Fields may overlap without nesting, so the one that ends need not be on top. With a
          // opened, then b, and a ended first, a is taken from beneath b and gets b as its
          // EndParent. The base() of the next reverse iterator points at the element itself.
          if (at != open.rend()) open.erase(std::next(at).base());
          field->EndParent = open.empty() ? nullptr : open.back();
        }
        i += TagSize;
      }
    }
  }
}

}  // namespace tessarin::test
