// ModelCompare.h — a document's model as lines of readable text, and the first line on which
// two documents differ, so that a round trip through a file states what it changed.
//
// The lines cover what files keep: every paragraph of the four stories (its content stream in
// the ParBuilder notation and its paragraph format), the styles, the automatic lists, the
// sections with their page parameters, columns, note options and header/footer areas, the table
// rows, the fields (bookmarks and notes among them) and the embedded objects. Tags that carry
// an object name it by its place in the document (fields, rows and objects in the order their
// tags first appear, sections in section order), never by the program-wide tag reference, so
// that two documents built apart compare equal.
#pragma once
#include <string>
#include <vector>

namespace tessarin {
class TDoc;
}  // namespace tessarin

namespace tessarin::test {

// Normalizes the content of every paragraph first (the canonical order of format tags).
std::vector<std::string> DescribeModel(TDoc& doc);

// Empty when the documents agree; otherwise the first differing line of each, with the line
// in front of it for orientation.
std::string FirstModelDifference(TDoc& expected, TDoc& actual);

}  // namespace tessarin::test
