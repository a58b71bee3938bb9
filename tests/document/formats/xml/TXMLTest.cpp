#include "document/formats/xml/TXML.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Utf8.h"

namespace tessarin::test {
namespace {

std::unique_ptr<TXML> Parse(std::string_view text, bool trim = false) {
  TXmlReadOptions options;
  options.TrimText = trim;
  return ParseXml(text, options).Root;
}

TEST(TXMLTest, ElementTextDecodesReferencesAndDropsWhatItCannotRead) {
  const struct {
    const char* Xml;
    std::u16string Text;
  } cases[] = {
      {"<a>&lt;&#x41;&#66;&nbsp;&#10;</a>", u"<AB"},
      {"<a>x\ty\r\nz</a>", u"x\tyz"},
      {"<a>&amp;&apos;&quot;&gt;</a>", u"&'\">"},
      {"<a>caf\xC3\xA9 \xE2\x82\xAC</a>", u"caf\u00E9 \u20AC"},
      // Four-byte UTF-8 is one character beyond the first plane, a surrogate pair.
      {"<a>\xF0\x9F\x98\x80</a>", u"\U0001F600"},
      // Each byte that starts no well-formed sequence is one replacement character.
      {"<a>\xFFx\xC3</a>", u"\uFFFDx\uFFFD"},
      {"<a>\xE2\x82x</a>", u"\uFFFD\uFFFDx"},
      // Halves of a pair written one by one, as earlier files of the program have them.
      {"<a>\xED\xA0\xBD\xED\xB8\x80</a>", u"\xD83D\xDE00"},
      {"<a>&#x1F600;</a>", u"\U0001F600"},
  };
  for (const auto& c : cases) {
    const auto root = Parse(c.Xml);
    ASSERT_TRUE(root) << c.Xml;
    EXPECT_EQ(std::u16string_view(root->Text), c.Text) << c.Xml;
  }
}

// Plain ASCII goes over in blocks: whatever stops a block, wherever it stands in it or across
// two, the text is what each character alone makes of it; in attribute values as in texts.
TEST(TXMLTest, LongTextDecodesAroundWhatStopsAPlainRun) {
  const struct {
    std::string Stop;
    std::u16string Decoded;
  } stops[] = {{"&amp;", u"&"}, {"\x01", u""}, {"\t", u"\t"}, {"\x7F", u"\x7F"}, {"\xC3\xA9", u"\u00E9"},
               {"\xFF", u"\uFFFD"}, {"\r\n", u""}};
  for (const auto& stop : stops)
    for (const size_t length : {7, 12, 16, 23, 48})
      for (size_t at = 0; at <= length; ++at) {
        std::string escaped;
        std::u16string expected;
        for (size_t k = 0; k < length; ++k) {
          if (k == at) {
            escaped += stop.Stop;
            expected += stop.Decoded;
          }
          const char c = char(' ' + k % 94);
          escaped += c == '<' ? std::string("&lt;") : c == '"' ? std::string("&quot;") : c == '&' ? std::string("&amp;") : std::string(1, c);
          expected += char16_t(c);
        }
        if (at == length) {
          escaped += stop.Stop;
          expected += stop.Decoded;
        }
        const auto root = Parse("<a v=\"" + escaped + "\">" + escaped + "</a>");
        ASSERT_TRUE(root);
        EXPECT_EQ(std::u16string_view(root->Text), expected) << length << " at " << at << ", stop " << int(uint8_t(stop.Stop[0]));
        EXPECT_EQ(root->Attr("v"), expected) << length << " at " << at << ", stop " << int(uint8_t(stop.Stop[0]));
      }
}

TEST(TXMLTest, TrimmingKeepsBlanksWherePreservationIsInForce) {
  EXPECT_EQ(Parse("<a> a </a>", true)->Text, u"a");
  EXPECT_EQ(Parse("<a> a </a>", false)->Text, u" a ");
  const auto root = Parse("<r xml:space=\"preserve\"><t> a </t><u xml:space=\"default\"> b </u></r>", true);
  EXPECT_EQ(root->FindChild("t").Text, u" a ");
  EXPECT_EQ(root->FindChild("u").Text, u"b");
  // xml:space is read into the node, not kept among the attributes beside it; the last one
  // written counts, a value written with references reads as it is meant, and one that is not
  // "default" preserves.
  const auto marked = Parse("<r><t a=\"1\" xml:space=\"preserve\" b=\"2\"> a </t><u xml:space=\"preserve\" "
                            "xml:space=\"&#100;efault\"> b </u><v xml:space=\"odd\"> c </v></r>",
                            true);
  const TXML& t = marked->FindChild("t");
  EXPECT_EQ(t.Text, u" a ");
  EXPECT_FALSE(t.HasAttr("xml:space"));
  ASSERT_EQ(t.Attributes.size(), 2u);
  EXPECT_EQ(t.Attr("b"), u"2");
  EXPECT_EQ(marked->FindChild("u").Text, u"b");
  EXPECT_EQ(marked->FindChild("v").Text, u" c ");
}

TEST(TXMLTest, AttributesNeedDoubleQuotes) {
  const auto root = Parse("<a x='1' y=\"2\" z=\"&amp;\"/>");
  std::u16string value;
  EXPECT_FALSE(root->GetAttr("x", value));
  EXPECT_TRUE(root->GetAttr("y", value));
  EXPECT_EQ(value, u"2");
  EXPECT_EQ(root->Attr("z"), u"&");
}

TEST(TXMLTest, EndTagsAreNotComparedAndUnterminatedElementsEndWithTheData) {
  const auto closed = Parse("<r><a>1</b><c/></r>");
  ASSERT_EQ(closed->Children.size(), 2u);
  EXPECT_EQ(closed->Children[1]->Name, "c");
  const auto open = Parse("<?xml version=\"1.0\"?><!DOCTYPE x><r><a>text");
  ASSERT_TRUE(open);
  EXPECT_EQ(open->FindChild("a").Text, u"text");
}

TEST(TXMLTest, LookupsThatFindNothingGiveTheSharedEmptyNode) {
  const auto root = Parse("<r><w:p w:val=\"x\"/></r>");
  EXPECT_TRUE(root->FindChild("nothing").FindChild("deeper").IsEmpty());
  EXPECT_EQ(&root->FindWChild("p"), root->Children[0].get());
  std::string value = "kept";
  EXPECT_FALSE(root->FindWChild("p").GetWAttr("missing", value));
  EXPECT_EQ(value, "");
  EXPECT_TRUE(root->FindWChild("p").GetWAttr("val", value));
  EXPECT_EQ(value, "x");
  EXPECT_EQ(&root->FindChildByAttr("w:p", "w:val", u"x"), root->Children[0].get());
  EXPECT_TRUE(root->FindChildByAttr("w:p", "w:val", u"y").IsEmpty());
  EXPECT_FALSE(Parse("no element at all"));
}

TEST(TXMLTest, ProgramValuesInCommentsBecomeChildNodes) {
  const auto root = Parse("<Properties><!-- tsn:appVersion=1.0 --><!--tsn:ignored=1--><!-- other --></Properties>");
  ASSERT_EQ(root->Children.size(), 1u);
  EXPECT_EQ(root->Children[0]->Name, "tsn:appVersion");
  EXPECT_EQ(root->Children[0]->Text, u"1.0");
}

// The comment is told from the name scanned behind "<": any blank after "<!--" opens one, and
// a "<!--" without it, or cut off by the end of the data, is skipped as other constructs are.
TEST(TXMLTest, ACommentNeedsABlankBehindItsOpening) {
  const struct {
    const char* Xml;
    const char* Children;  // the names of the root's children, "|" behind each
  } cases[] = {
      {"<r><!--\ttsn:a=1 --><!--\ntsn:b=2--><!--\rtsn:c=3 --></r>", "tsn:a|tsn:b|tsn:c|"},
      {"<r><!--tsn:a=1--><x/></r>", "x|"},
      {"<r><!-----><x/></r>", "x|"},
      {"<r><x/><!--", "x|"},
      {"<r><!x/><y/></r>", "y|"},
  };
  for (const auto& c : cases) {
    const auto root = Parse(c.Xml);
    ASSERT_TRUE(root) << c.Xml;
    std::string names;
    for (const auto& child : root->Children) names += std::string(child->Name) + "|";
    EXPECT_EQ(names, c.Children) << c.Xml;
  }
}

TEST(TXMLTest, DeepNestingIsCutAtTheDepthLimitWithoutRecursion) {
  const int32_t depth = 100000;
  std::string xml;
  for (int32_t i = 0; i < depth; ++i) xml += "<a>";
  xml += "deep";
  for (int32_t i = 0; i < depth; ++i) xml += "</a>";
  xml += "<after/>";
  TXmlReadOptions options;
  options.MaxDepth = 50;
  TXmlReadResult result = ParseXml(xml, options);
  ASSERT_TRUE(result.Root);
  EXPECT_TRUE(result.DepthLimited);
  int32_t levels = 1;
  for (const TXML* node = result.Root.get(); !node->Children.empty(); node = node->Children[0].get()) ++levels;
  EXPECT_EQ(levels, 50);
}

TEST(TXMLTest, TheNodeBudgetCutsTheTreeAndSaysSo) {
  std::string xml = "<r>";
  for (int32_t i = 0; i < 100; ++i) xml += "<c/>";
  xml += "</r>";
  TXmlReadOptions options;
  options.MaxNodes = 10;
  TXmlReadResult result = ParseXml(xml, options);
  EXPECT_TRUE(result.Truncated);
  EXPECT_EQ(result.Root->Children.size(), 9u);
  EXPECT_EQ(result.Nodes, 10);

  // Attributes cost memory as nodes do, and count with them.
  TXmlReadResult attributes = ParseXml("<r a=\"1\" b=\"2\"><c d=\"3\"/><c/><c/></r>", options);
  EXPECT_FALSE(attributes.Truncated);
  EXPECT_EQ(attributes.Nodes, 7);
  options.MaxNodes = 4;
  attributes = ParseXml("<r a=\"1\" b=\"2\"><c d=\"3\"/><c/><c/></r>", options);
  EXPECT_TRUE(attributes.Truncated);
  ASSERT_TRUE(attributes.Root);
  EXPECT_EQ(attributes.Root->Attributes.size(), 2u);
  EXPECT_EQ(attributes.Root->Children.size(), 1u);
}

// Nodes share slabs across trees and threads: trees made side by side and freed in any order,
// some on another thread than the one that made them, keep their own content, and a tree made
// after every other is gone starts afresh.
TEST(TXMLTest, TreesMadeAndFreedOnSeveralThreadsKeepTheirOwnNodes) {
  const auto makeTree = [](int32_t id) {
    std::string xml = "<r id=\"" + std::to_string(id) + "\">";
    for (int32_t i = 0; i < 3000; ++i) xml += "<c n=\"" + std::to_string(i) + "\">" + std::to_string(id) + "</c>";
    return Parse(xml + "</r>");
  };
  const auto intact = [](const TXML& root, int32_t id) {
    if (root.Attr("id") != Utf8ToWide(std::to_string(id)) || root.Children.size() != 3000) return false;
    for (size_t i = 0; i < root.Children.size(); i += 499)
      if (root.Children[i]->Attr("n") != Utf8ToWide(std::to_string(i)) ||
          std::u16string_view(root.Children[i]->Text) != Utf8ToWide(std::to_string(id)))
        return false;
    return true;
  };
  std::vector<std::unique_ptr<TXML>> trees(8);
  std::vector<std::thread> makers;
  for (int32_t t = 0; t < 8; ++t) makers.emplace_back([&, t] { trees[size_t(t)] = makeTree(t); });
  for (std::thread& maker : makers) maker.join();
  for (int32_t t = 0; t < 8; ++t) EXPECT_TRUE(intact(*trees[size_t(t)], t)) << t;

  // Every other tree freed on a thread of its own while new trees are made here.
  std::vector<std::thread> freers;
  for (size_t t = 0; t < trees.size(); t += 2) freers.emplace_back([tree = std::move(trees[t])]() mutable { tree.reset(); });
  std::vector<std::unique_ptr<TXML>> later;
  for (int32_t t = 8; t < 12; ++t) later.push_back(makeTree(t));
  for (std::thread& freer : freers) freer.join();
  for (size_t t = 1; t < trees.size(); t += 2) EXPECT_TRUE(intact(*trees[t], int32_t(t))) << t;
  for (int32_t t = 8; t < 12; ++t) EXPECT_TRUE(intact(*later[size_t(t - 8)], t)) << t;

  trees.clear();
  later.clear();
  EXPECT_TRUE(intact(*makeTree(20), 20));
}

// A parsed tree's nodes live with their root, nodes made later on their own: both kinds mix in
// one tree, leave it singly or with the tree, and a node may be dropped halfway through a parse
// that the budget stopped.
TEST(TXMLTest, ParsedTreesTakeAndLoseNodesOfEitherMaking) {
  std::unique_ptr<TXML> root = Parse("<r a=\"1\"><p><q b=\"2\">text</q></p><p/></r>");
  ASSERT_TRUE(root);
  TXML& added = root->Children[0]->AddChild("w:added");
  added.AddAttrW("w:val", u"long enough to leave the short-string store");
  root->Children[0]->Children.insert(root->Children[0]->Children.begin(), std::make_unique<TXML>("first"));
  root->AddAttrW("c", u"3");
  root->Children.pop_back();  // a parsed node freed before its tree
  EXPECT_EQ(WriteXml(*root, "", {}),
            "<r a=\"1\" c=\"3\"><p><first/><q b=\"2\">text</q><w:added w:val=\"long enough to leave the short-string "
            "store\"/></p></r>");

  // A parsed node moved into a tree of the writer's may be freed there while its root lives.
  TXML written("w");
  written.Children.push_back(std::move(root->Children[0]));
  root->Children.clear();
  EXPECT_EQ(written.Children[0]->Children.size(), 3u);
  written.Children.clear();

  TXmlReadOptions options;
  options.MaxNodes = 6;
  const TXmlReadResult cut = ParseXml("<r><p><q x=\"1\" y=\"2\" z=\"3\"/></p><p/></r>", options);
  EXPECT_TRUE(cut.Truncated);
  ASSERT_TRUE(cut.Root);
  ASSERT_EQ(cut.Root->Children.size(), 1u);
  EXPECT_EQ(cut.Root->Children[0]->Children[0]->Attributes.size(), 3u);
}

TEST(TXMLTest, WriterEscapesByPlaceAndWritesPairsAsOneSequence) {
  TXML root("r");
  root.AddChild("t").Text = u"a&\"b'<>";
  root.AddChild("e").AddAttrW("v", u"a&\"'");
  root.AddChild("s").Text = u" x";
  root.AddChild("n").Text = u"x";
  root.AddChild("u").Text = u"\U0001F600\u00E9";
  TXML& comment = root.AddChild("tsn:appVersion");
  comment.Comment = true;
  comment.Text = u"1.0";
  TXmlWriteOptions options;
  options.MarkPreservedSpace = true;
  const std::string xml = WriteXml(root, "<?xml version=\"1.0\"?>\r", options);
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\"?>\r<r><t>a&amp;\"b'&lt;&gt;</t><e v=\"a&amp;&quot;&apos;\"/>"
            "<s xml:space=\"preserve\"> x</s><n>x</n><u>\xF0\x9F\x98\x80\xC3\xA9</u><!-- tsn:appVersion=1.0 --></r>");
  // What the writer writes reads back as it was.
  const auto again = Parse(xml);
  EXPECT_EQ(again->FindChild("u").Text, u"\U0001F600\u00E9");
  EXPECT_EQ(again->FindChild("e").Attr("v"), u"a&\"'");
  EXPECT_EQ(again->FindChild("tsn:appVersion").Text, u"1.0");
}

// What the reader of a streamed element is given, in order, as written back.
std::vector<std::string> Streamed(TXmlStreamedParse& parse, int64_t maxNodes = 1'000'000) {
  std::vector<std::string> read;
  parse.ReadStreamed([&](const TXML& element) { read.push_back(WriteXml(element, "", {})); }, maxNodes);
  return read;
}

// A streamed body hands over the same elements, texts, attributes and comment nodes as a whole
// parse makes, one after the other; the tree keeps what lies around the body. Names and texts
// too long for the string's own store must go with the nodes (the leak check sees them).
TEST(TXMLTest, StreamedElementGivesTheChildrenOfAWholeParse) {
  const std::string xml =
      "<d><pre a=\"1\"/><b x=\"y\"> <p><r><t xml:space=\"preserve\"> one </t></r></p><!-- tsn:k=v --><e/>"
      "<tbl><tr><tc><p><t>two &amp; three</t><w:footnoteReference w:id=\"a long attribute value\"/></p></tc></tr></tbl>"
      "</b><post/><b><p/></b></d>";
  TXmlReadOptions options;
  options.TrimText = true;
  const std::unique_ptr<TXML> whole = ParseXml(xml, options).Root;
  std::vector<std::string> expected;
  for (const auto& child : whole->FindChild("b").Children) expected.push_back(WriteXml(*child, "", {}));
  ASSERT_EQ(expected.size(), 4u);

  TXmlStreamedParse parse(xml, options, "b");
  ASSERT_TRUE(parse.Waiting());
  EXPECT_TRUE(parse.RootHasChildren());
  EXPECT_EQ(parse.Root()->Name, "d");
  EXPECT_EQ(Streamed(parse), expected);
  EXPECT_FALSE(parse.Waiting());
  EXPECT_EQ(parse.Nodes(), ParseXml(xml, options).Nodes);
  // Only the first body is streamed; it stays in the tree without children, the later one whole.
  EXPECT_EQ(WriteXml(*parse.Root(), "", {}), "<d><pre a=\"1\"/><b x=\"y\"/><post/><b><p/></b></d>");
}

// Only the first element of the name counts, even when it is empty; without one the parse is
// whole at once. An unterminated body ends with the data, and the budget stops a streamed parse
// as it stops a whole one.
TEST(TXMLTest, StreamedParseEdges) {
  const TXmlReadOptions options;
  TXmlStreamedParse empty("<d><b/><b><p/></b></d>", options, "b");
  EXPECT_FALSE(empty.Waiting());
  EXPECT_TRUE(empty.RootHasChildren());
  EXPECT_TRUE(Streamed(empty).empty());
  EXPECT_EQ(empty.Root()->Children.size(), 2u);

  TXmlStreamedParse none("<d/>", options, "b");
  EXPECT_FALSE(none.Waiting());
  EXPECT_FALSE(none.RootHasChildren());
  TXmlStreamedParse nothing("no element", options, "b");
  EXPECT_EQ(nothing.Root(), nullptr);

  TXmlStreamedParse open("<d><b><p>1</p><p>2", options, "b");
  EXPECT_EQ(Streamed(open), (std::vector<std::string>{"<p>1</p>", "<p>2</p>"}));

  TXmlStreamedParse cut("<d><b><p/><p/><p/><p/></b></d>", options, "b");
  EXPECT_EQ(Streamed(cut, 4).size(), 2u);
  EXPECT_TRUE(cut.Truncated());
}

// A path streams the first element of each name inside the first of the one before; while it is
// read, the elements around it can be searched for what came before it.
TEST(TXMLTest, StreamedPathKeepsTheTreeAroundItSearchable) {
  const std::string xml = "<d><s n=\"1\"/><x><t><p>0</p></t></x><x><s n=\"2\"/><t><p>1</p><p>2</p></t><t><p>3</p></t></x></d>";
  TXmlStreamedParse first("<d><x/><x><t><p/></t></x></d>", TXmlReadOptions{}, "x/t");
  EXPECT_FALSE(first.Waiting());  // the first x is empty: nothing to stream, as a lookup finds nothing

  TXmlStreamedParse parse(xml, TXmlReadOptions{}, "x/t");
  ASSERT_TRUE(parse.Waiting());
  std::vector<std::string> read;
  std::vector<std::string> seen;
  parse.ReadStreamed(
      [&](const TXML& element) {
        read.push_back(WriteXml(element, "", {}));
        seen.push_back(WriteXml(parse.Root()->FindChild("s"), "", {}));
      },
      100);
  EXPECT_EQ(read, (std::vector<std::string>{"<p>0</p>"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"<s n=\"1\"/>"}));
  EXPECT_EQ(WriteXml(*parse.Root(), "", {}),
            "<d><s n=\"1\"/><x><t/></x><x><s n=\"2\"/><t><p>1</p><p>2</p></t><t><p>3</p></t></x></d>");
}

// A reader that throws leaves nothing behind: the parse goes with its nodes.
// Data that arrives a few bytes at a time, fewer than the parse asks for, as a slow source may
// hand them on.
class TArrivingData final : public IXmlIncomingData {
public:
  TArrivingData(std::string data, size_t piece) : FData(std::move(data)), FPiece(piece) {}
  const char* Bytes() const override { return FData.data(); }
  size_t WaitFor(size_t, bool& ended) override {
    FArrived = std::min(FData.size(), FArrived + FPiece);
    ended = FArrived == FData.size();
    return FArrived;
  }

private:
  std::string FData;
  size_t FPiece;
  size_t FArrived = 0;
};

// Wherever the arrived data ends, inside a name, a value, a reference, a comment, a declaration
// or a character, the parse reads what a parse of the whole data reads: the same elements handed
// over, the same tree around them, the same count, and a zero byte still ends the data.
TEST(TXMLTest, DataThatArrivesInPiecesParsesAsWholeData) {
  const std::string longText(300, 'w');
  const std::string body =
      "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY x \"y\">]><d><pre a=\"1 > 0\"/><!-- a > b -->"
      "<b x=\"y\"><p><t xml:space=\"preserve\"> one &amp; caf\xC3\xA9 &#233; </t></p><!-- tsn:k=v -->"
      "<p q = \"v\" r='n'><t>" + longText + "</t><![CDATA[<p/>]]><e/></p><text:p>  two  <text:s/> x </text:p>"
      "<p/></b><post>tail</post></d>";
  struct TCase {
    std::string Data;
    bool OfficeText;
  } cases[] = {{body, false}, {body, true}, {"<d><b><p>x</p><p>y</p>" + std::string(1, '\0') + "<p>z</p></b></d>", false},
               {"<d><b><p>cut", false}, {"<d><b><p a=\"open", false}, {"no element", false}};
  for (const TCase& test : cases) {
    TXmlReadOptions options;
    options.TrimText = !test.OfficeText;
    options.OfficeText = test.OfficeText;
    options.TextNodes = test.OfficeText;
    TXmlStreamedParse whole(test.Data, options, "b");
    const std::vector<std::string> expected = Streamed(whole);
    const std::string tree = whole.Root() ? WriteXml(*whole.Root(), "", {}) : "";
    for (const size_t piece : {1, 2, 3, 7, 64}) {
      SCOPED_TRACE(test.Data.substr(0, 20) + " in pieces of " + std::to_string(piece));
      TXmlStreamedParse arriving(std::make_unique<TArrivingData>(test.Data, piece), options, "b");
      EXPECT_EQ(Streamed(arriving), expected);
      EXPECT_EQ(arriving.Root() ? WriteXml(*arriving.Root(), "", {}) : "", tree);
      EXPECT_EQ(arriving.Nodes(), whole.Nodes());
    }
  }
}

TEST(TXMLTest, StreamedParseSurvivesAReaderThatThrows) {
  auto parse = std::make_unique<TXmlStreamedParse>("<d><b><p><q/></p><p><q/><q/></p></b></d>", TXmlReadOptions{}, "b");
  int32_t calls = 0;
  EXPECT_THROW(parse->ReadStreamed(
                   [&](const TXML&) {
                     if (++calls == 2) throw std::runtime_error("stop");
                   },
                   100),
               std::runtime_error);
  EXPECT_EQ(calls, 2);
  parse.reset();
}

}  // namespace
}  // namespace tessarin::test
