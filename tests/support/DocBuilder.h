// DocBuilder.h — makes a whole document from a short text notation per story, on top of the
// paragraph notation of ParBuilder.h, so that tests state documents as readable text.
//
// Each story is a run of paragraphs in the paragraph notation; a paragraph ends at its ending
// character, and a few items mean more here:
//   \n            a paragraph end, like {par}; "One\nTwo\n" is two paragraphs
//   {sect A}      a section break ending the section named A, which the builder makes (with
//                 the default format) in the order the names first appear, in front of the
//                 document's own section, which stays the last; {sect 7} writes a raw value
//   {<n} {>n}     start and end of the document's field named n, made on first mention and
//                 owned by the document; field ends right behind an ending character stay in
//                 that paragraph. Each field's Range, Parent and EndParent are set from where
//                 its tags stand, as the field index would set them.
// A story whose text does not end with an ending character gets a paragraph end; an empty
// main story is one empty paragraph "{par}".
// Example: {.Main = "Intro{sect A}Body{<r}{note}{>r}\n", .Footnotes = "{<t}{note} See{par}{>t}"}
// with Field("t").Class = FieldClass::NoteText and Field("t").NoteRef = &Field("r").
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "document/model/TDoc.h"
#include "support/ParBuilder.h"

namespace tessarin::test {

struct TStoryTexts {
  std::string Main;
  std::string Footnotes;
  std::string Endnotes;
  std::string HeadersFooters;
};

// One builder per document: the names it hands out refer to that document's sections and
// fields, which live as long as the document.
class TDocBuilder {
public:
  // A hidden document holding the stories.
  std::unique_ptr<TDoc> Build(const TStoryTexts& stories);
  std::unique_ptr<TDoc> Build(std::string_view main) { return Build(TStoryTexts{std::string(main), {}, {}, {}}); }
  // Replaces the paragraphs of a document just created (visible or hidden).
  void Fill(TDoc& doc, const TStoryTexts& stories);

  // Throws std::out_of_range for a name the notation did not use.
  TSection& Section(const std::string& name) const { return *FSections.at(name); }
  TField& Field(const std::string& name) const { return *FFields.at(name); }
  // Makes the named section end with a continuous break.
  void Continuous(const std::string& name) const { Section(name).Format.SectionBreakKind = 0; }

  TParBuilder& Pars() { return FPars; }
  std::string Describe(const TPar& par) const { return FPars.Describe(par); }

private:
  void AddStory(TDoc& doc, int32_t story, std::string_view notation);
  std::string FieldItem(TDoc& doc, char side, std::string_view name);
  std::string SectionItem(TDoc& doc, std::string_view name);
  void SetFieldRanges(TDoc& doc);

  TParBuilder FPars;
  std::map<std::string, TSection*> FSections;
  std::map<std::string, TField*> FFields;
};

}  // namespace tessarin::test
