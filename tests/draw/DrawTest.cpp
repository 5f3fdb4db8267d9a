// Pictures of schemas, read back from the SVG as XML: one box per element
// in creation order titled with its name and class, one edge per link from
// port to port, data edges dashed the way the data goes, the main form and
// its windows in one cluster, the values that differ from the defaults.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "elements/ElementClass.h"
#include "platform/vcl/Classes.h"
#include "schema/Draw.h"
#include "schema/Schema.h"
#include "tests/draw/SvgPicture.h"

// Last: Graphviz defines TRUE and FALSE as macros.
#include <graphviz/cgraph.h>

namespace {

using drawtest::ReadSvg;
using drawtest::TBounds;
using drawtest::TSvgGroup;
using drawtest::TSvgPicture;

const std::string SourceDir = ZELMO_SOURCE_DIR;

std::string ErrorList(const TSchemaResult& result) {
    std::string out;
    for (const TSchemaError& error : result.Errors) out += FormatSchemaError("schema", error) + "\n";
    return out;
}

// The test program's schema and every example, so that a new example is
// drawn here without being named.
std::vector<std::string> SchemaFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(SourceDir + "/examples"))
        if (entry.path().extension() == ".toml") files.push_back("examples/" + entry.path().filename().string());
    std::sort(files.begin(), files.end());
    files.insert(files.begin(), "app/SimpleForm_41FA770.toml");
    return files;
}

std::string FieldPort(const TSchemaLink& link) {
    std::string port = link.Field->Name;
    return link.Field->CountProperty ? port + "[" + std::to_string(link.Index) + "]" : port;
}

// An edge's title, "Tail:Port->Head:Port": for an event link from its link
// field to its handler, for a data link from the value output to the data
// input.
std::string EdgeTitle(const TSchema& schema, const TSchemaLink& link) {
    std::string from = schema.Elements[link.From].Name + ":" + FieldPort(link);
    std::string to = schema.Elements[link.To].Name + ":" + link.Handler->Name;
    return link.Field->Kind == TLinkKind::Event ? from + "->" + to : to + "->" + from;
}

struct TEnds {
    std::string Tail, TailPort, Head, HeadPort;
};

TEnds EndsOf(const std::string& title) {
    TEnds ends;
    std::size_t arrow = title.find("->");
    auto split = [](const std::string& end, std::string& node, std::string& port) {
        std::size_t colon = end.find(':');
        node = end.substr(0, colon);
        port = colon == std::string::npos ? "" : end.substr(colon + 1);
    };
    split(title.substr(0, arrow), ends.Tail, ends.TailPort);
    split(title.substr(arrow + 2), ends.Head, ends.HeadPort);
    return ends;
}

// The titles of a picture's edges, in sorted order.
std::vector<std::string> SortedEdgeTitles(const TSvgPicture& drawn) {
    std::vector<std::string> titles;
    for (const TSvgGroup& edge : drawn.Edges) titles.push_back(edge.Title);
    std::sort(titles.begin(), titles.end());
    return titles;
}

// Property lines of a box, and nothing else of its texts.
std::vector<std::string> ValueLines(const TSvgGroup& node) {
    std::vector<std::string> lines;
    for (const auto& text : node.Texts)
        if (text.Text.find(" = ") != std::string::npos) lines.push_back(text.Text);
    return lines;
}

std::string Texts(const TSvgGroup& node) {
    std::string out;
    for (const auto& text : node.Texts) out += "[" + text.Text + "]";
    return out;
}

// ---- Every schema of the project ---------------------------------------------------

class SchemaPicture : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        result = ReadSchemaFile(SourceDir + "/" + GetParam());
        ASSERT_EQ(ErrorList(result), "");
        TPicture picture = DrawSchema(result.Schema, TPictureFormat::Svg);
        ASSERT_EQ(picture.Error, "");
        svg = picture.Data;
        drawn = ReadSvg(svg);
        ASSERT_EQ(drawn.Error, "");
    }

    const TSchema& Schema() const { return result.Schema; }

    TSchemaResult result;
    std::string svg;
    TSvgPicture drawn;
};

TEST_P(SchemaPicture, HasOneBoxPerElementInCreationOrderTitledWithItsNameAndClass) {
    ASSERT_EQ(drawn.Nodes.size(), Schema().Elements.size());
    for (std::size_t i = 0; i < Schema().Elements.size(); ++i) {
        const TSchemaElement& e = Schema().Elements[i];
        const TSvgGroup& node = drawn.Nodes[i];
        EXPECT_EQ(node.Title, e.Name);
        EXPECT_TRUE(node.HasText(e.Name)) << Texts(node);
        EXPECT_TRUE(node.HasText("#" + std::to_string(i + 1) + " \u00B7 " + e.Class->Name)) << Texts(node);
    }
}

TEST_P(SchemaPicture, HasOneEdgePerLinkTitledWithItsPorts) {
    std::multiset<std::string> expected, titles;
    for (const TSchemaLink& link : Schema().Links) expected.insert(EdgeTitle(Schema(), link));
    for (const TSvgGroup& edge : drawn.Edges) titles.insert(edge.Title);
    EXPECT_EQ(titles, expected);
    // Each port a link uses is shown once in its box, by its name.
    for (const TSvgGroup& edge : drawn.Edges) {
        TEnds ends = EndsOf(edge.Title);
        const TSvgGroup* tail = drawn.Node(ends.Tail);
        const TSvgGroup* head = drawn.Node(ends.Head);
        ASSERT_TRUE(tail && head) << edge.Title;
        EXPECT_TRUE(tail->HasText(ends.TailPort)) << edge.Title << " " << Texts(*tail);
        EXPECT_TRUE(head->HasText(ends.HeadPort)) << edge.Title << " " << Texts(*head);
    }
}

// Links leave from link fields on a box's right side and reach handlers on
// its left side, at their port's row. So an event edge runs from the right
// of its tail to the left of its head, and a data edge, drawn from the value
// output to the data input, from the left of its tail to the right of its
// head.
void ExpectEdgesFromPortToPort(const TSchema& schema, const TSvgPicture& drawn) {
    std::map<std::string, TLinkKind> kinds;
    for (const TSchemaLink& link : schema.Links) kinds[EdgeTitle(schema, link)] = link.Field->Kind;
    constexpr double Near = 1.0;
    for (const TSvgGroup& edge : drawn.Edges) {
        SCOPED_TRACE(edge.Title);
        ASSERT_TRUE(kinds.count(edge.Title));
        bool data = kinds[edge.Title] == TLinkKind::Data;
        EXPECT_EQ(edge.Dashes.empty(), !data);
        TEnds ends = EndsOf(edge.Title);
        const TSvgGroup& tail = *drawn.Node(ends.Tail);
        const TSvgGroup& head = *drawn.Node(ends.Head);
        double tailSide = data ? tail.Bounds.MinX : tail.Bounds.MaxX;
        double headSide = data ? head.Bounds.MaxX : head.Bounds.MinX;
        EXPECT_NEAR(edge.LineStart.X, tailSide, Near);
        ASSERT_FALSE(edge.Arrow.Empty);
        // The arrowhead's tip touches the head's side, the rest lies outside.
        EXPECT_NEAR(edge.ArrowTip.X, headSide, Near);
        EXPECT_NEAR(data ? edge.Arrow.MinX : edge.Arrow.MaxX, headSide, Near);
        // At the port's row: its text sits about 4 below the row's middle.
        const auto* tailPort = tail.FindText(ends.TailPort);
        const auto* headPort = head.FindText(ends.HeadPort);
        ASSERT_TRUE(tailPort && headPort);
        EXPECT_NEAR(edge.LineStart.Y, tailPort->At.Y - 4, 3);
        EXPECT_NEAR(edge.ArrowTip.Y, headPort->At.Y - 4, 3);
    }
}

TEST_P(SchemaPicture, DrawsEventsSolidAndDataDashedFromPortToPort) { ExpectEdgesFromPortToPort(Schema(), drawn); }

TEST_P(SchemaPicture, GroupsTheMainFormAndItsWindowsInOneCluster) {
    ASSERT_EQ(drawn.Clusters.size(), 1u);
    const TSvgGroup& window = drawn.Clusters[0];
    EXPECT_EQ(window.Title, "cluster_" + Schema().Elements.front().Name);
    for (std::size_t i = 0; i < Schema().Elements.size(); ++i) {
        const TSchemaElement& e = Schema().Elements[i];
        SCOPED_TRACE(e.Name);
        bool member = e.Class->Creation != TCreateKind::Plain;
        EXPECT_EQ(window.Bounds.Contains(drawn.Nodes[i].Bounds), member);
        if (!member) {
            EXPECT_FALSE(window.Bounds.Overlaps(drawn.Nodes[i].Bounds));
        }
    }
}

TEST_P(SchemaPicture, IsTheSameEveryTimeInEveryFormat) {
    EXPECT_TRUE(DrawSchema(Schema(), TPictureFormat::Svg).Data == svg);
    TPicture png = DrawSchema(Schema(), TPictureFormat::Png);
    ASSERT_EQ(png.Error, "");
    EXPECT_EQ(png.Data.substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_TRUE(DrawSchema(Schema(), TPictureFormat::Png).Data == png.Data);
    TPicture dot = DrawSchema(Schema(), TPictureFormat::Dot);
    ASSERT_EQ(dot.Error, "");
    EXPECT_TRUE(DrawSchema(Schema(), TPictureFormat::Dot).Data == dot.Data);
}

// An attribute that the file does not declare reads as empty.
std::string Attribute(void* object, const char* name) {
    const char* value = agget(object, const_cast<char*>(name));
    return value ? value : "";
}

// The DOT text is the graph before layout, and Graphviz reads it back with
// every element and link.
TEST_P(SchemaPicture, WritesDotThatGraphvizReadsBack) {
    TPicture dot = DrawSchema(Schema(), TPictureFormat::Dot);
    ASSERT_EQ(dot.Error, "");
    EXPECT_EQ(dot.Data.find("pos="), std::string::npos);
    Agraph_t* g = agmemread(dot.Data.c_str());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(agnameof(g), Schema().Program);
    EXPECT_EQ(static_cast<std::size_t>(agnnodes(g)), Schema().Elements.size());
    std::multiset<std::string> expected, titles;
    for (const TSchemaLink& link : Schema().Links) expected.insert(EdgeTitle(Schema(), link));
    for (Agnode_t* n = agfstnode(g); n; n = agnxtnode(g, n))
        for (Agedge_t* e = agfstout(g, n); e; e = agnxtout(g, e)) {
            if (Attribute(e, "style") == "invis") continue;  // orders ranks only
            titles.insert(std::string(agnameof(agtail(e))) + ":" + Attribute(e, "tailport") + "->" +
                          agnameof(aghead(e)) + ":" + Attribute(e, "headport"));
        }
    EXPECT_EQ(titles, expected);
    agclose(g);
}

INSTANTIATE_TEST_SUITE_P(Draw, SchemaPicture, testing::ValuesIn(SchemaFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = std::filesystem::path(info.param).stem().string();
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

// ---- What a box lists --------------------------------------------------------------

struct TShownValues {
    const char* Schema;
    const char* Element;
    std::vector<std::string> Lines;  // all its value lines, in the class's order
};

void PrintTo(const TShownValues& c, std::ostream* out) { *out << c.Schema << " " << c.Element; }

const std::vector<TShownValues> ShownValues = {
    // The test program's schema gives every value; only those that differ
    // from the class's defaults are shown.
    {"app/SimpleForm_41FA770.toml", "MainForm", {"Caption = \"Test PaintBoxVCL\""}},
    {"app/SimpleForm_41FA770.toml",
     "PaintBoxVCL_2",
     {"Left = 40", "Top = 30", "Width = 290", "Height = 200", "AnchorRight = true", "AnchorBottom = true",
      "ClearColor = clSkyBlue"}},
    {"app/SimpleForm_41FA770.toml",
     "Img_Text_6",
     {"X = 25", "Y = 50", "Font = Arial Black, 24 pt, bold, clYellow, charset 204", "Text = \"Zelmo VCL!\""}},
    {"app/SimpleForm_41FA770.toml", "Hub_7", {}},
    {"app/SimpleForm_41FA770.toml", "Debug_8", {"PointName1 = \"WEPoint\"", "PointName2 = \"VDPoint\""}},
    // Its Height = 300 is the default.
    {"examples/shapes.toml",
     "MainForm",
     {"Width = 380", "MaxHeight = 360", "MaxWidth = 480", "MinHeight = 260", "MinWidth = 320", "FormColor = clSilver",
      "Caption = \"Zelmo Shapes\"", "IconHandle = \"SHAPES\""}},
    {"examples/shapes.toml", "Steps", {"OutCount = 4"}},
};

class BoxValues : public testing::TestWithParam<TShownValues> {};

TEST_P(BoxValues, AreThoseThatDifferFromTheDefaults) {
    const TShownValues& c = GetParam();
    TSchemaResult result = ReadSchemaFile(SourceDir + "/" + c.Schema);
    ASSERT_EQ(ErrorList(result), "");
    TSvgPicture drawn = ReadSvg(DrawSchema(result.Schema, TPictureFormat::Svg).Data);
    const TSvgGroup* node = drawn.Node(c.Element);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ValueLines(*node), c.Lines);
}

INSTANTIATE_TEST_SUITE_P(Draw, BoxValues, testing::ValuesIn(ShownValues),
                         [](const testing::TestParamInfo<TShownValues>& info) {
                             // The schema's file name and the element's: shapes_MainForm.
                             std::string name =
                                 std::filesystem::path(info.param.Schema).stem().string() + "_" + info.param.Element;
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

// Odd values, ports of an array that links use in part, a link of an
// element to itself, and an element without links.
class OddSchemaPicture : public testing::Test {
protected:
    void SetUp() override {
        result = ReadSchema(
            "[program]\n"
            "name = \"Odd\"\n"
            "[[element]]\n"
            "name = \"MainForm\"\n"
            "class = \"SimpleForm\"\n"
            "Caption = \"Окно <1> & \\\"2\\\"\"\n"
            "Visible = false\n"
            "FormColor = 0x00102030\n"
            "Hint = \"a hint that is far too long to be shown whole in a box\"\n"
            "IconHandle = \"\"\n"
            "[[element]]\n"
            "name = \"Steps\"\n"
            "class = \"Hub\"\n"
            "OutCount = 3\n"
            "[[element]]\n"
            "name = \"First\"\n"
            "class = \"Img_Text\"\n"
            "Font = { Name = \"Courier New\", Size = 10, Style = 3, Color = \"clRed\", CharSet = 204 }\n"
            "Text = \"12345678901234567890123456789012\"\n"
            "[[element]]\n"
            "name = \"Third\"\n"
            "class = \"Img_Text\"\n"
            "[[element]]\n"
            "name = \"Loop\"\n"
            "class = \"PointXY\"\n"
            "[[element]]\n"
            "name = \"Alone\"\n"
            "class = \"Debug\"\n"
            "[[link]]\n"
            "from = \"Steps.OnEvent[2]\"\n"
            "to = \"Third.Draw\"\n"
            "[[link]]\n"
            "from = \"Steps.OnEvent[0]\"\n"
            "to = \"First.Draw\"\n"
            "[[link]]\n"
            "from = \"Loop.X\"\n"
            "to = \"Loop.Point\"\n",
            ".");
        // A point pulling itself never ends, which the reader says; the
        // picture of the schema still shows that link.
        ASSERT_EQ(
            ErrorList(result),
            "schema:35:1: error: this link closes a cycle that never ends, as every handler on it always fires or "
            "pulls the next: Loop.X -> Loop.Point\n");
        TPicture picture = DrawSchema(result.Schema, TPictureFormat::Svg);
        ASSERT_EQ(picture.Error, "");
        drawn = ReadSvg(picture.Data);
        ASSERT_EQ(drawn.Error, "");
    }

    const TSvgGroup& Node(const char* name) {
        const TSvgGroup* node = drawn.Node(name);
        EXPECT_NE(node, nullptr) << name;
        static const TSvgGroup none;
        return node ? *node : none;
    }

    TSchemaResult result;
    TSvgPicture drawn;
};

TEST_F(OddSchemaPicture, ShowsValuesAsTheyAreWrittenCuttingLongText) {
    EXPECT_EQ(ValueLines(Node("MainForm")),
              (std::vector<std::string>{"FormColor = 0x00102030", "Visible = false",
                                        "Hint = \"a hint that is far too long to \u2026\"",
                                        "Caption = \"Окно <1> & \"2\"\"", "IconHandle = \"\""}));
    // Exactly 32 characters still fit.
    EXPECT_EQ(ValueLines(Node("First")),
              (std::vector<std::string>{"Font = Courier New, 10 pt, bold, italic, clRed, charset 204",
                                        "Text = \"12345678901234567890123456789012\""}));
    EXPECT_EQ(ValueLines(Node("Third")), std::vector<std::string>{});
}

TEST_F(OddSchemaPicture, ShowsOnlyThePortsThatLinksUse) {
    const TSvgGroup& steps = Node("Steps");
    const auto* first = steps.FindText("OnEvent[0]");
    const auto* third = steps.FindText("OnEvent[2]");
    ASSERT_TRUE(first && third) << Texts(steps);
    EXPECT_FALSE(steps.HasText("OnEvent[1]"));
    EXPECT_LT(first->At.Y, third->At.Y);  // in index order, top down
    EXPECT_FALSE(steps.HasText("Fire"));
    // No links, no ports, no values other than the defaults: the title alone.
    EXPECT_EQ(Texts(Node("Alone")), "[Alone][#6 \u00B7 Debug]");
}

TEST_F(OddSchemaPicture, DrawsALinkOfAnElementToItself) {
    std::vector<std::string> titles = SortedEdgeTitles(drawn);
    EXPECT_EQ(titles, (std::vector<std::string>{"Loop:Point->Loop:X", "Steps:OnEvent[0]->First:Draw",
                                                "Steps:OnEvent[2]->Third:Draw"}));
    ASSERT_EQ(drawn.Edges.size(), 3u);
    for (const TSvgGroup& edge : drawn.Edges)
        if (edge.Title.starts_with("Loop")) {
            EXPECT_FALSE(edge.Dashes.empty());
        }
}

TEST_F(OddSchemaPicture, ClusterHoldsTheMainFormAloneWhenThereAreNoWindows) {
    ASSERT_EQ(drawn.Clusters.size(), 1u);
    EXPECT_TRUE(drawn.Clusters[0].Bounds.Contains(Node("MainForm").Bounds));
    EXPECT_TRUE(drawn.Clusters[0].HasText("window \u201CОкно <1> & \"2\"\u201D")) << Texts(drawn.Clusters[0]);
    for (const char* other : {"Steps", "First", "Third", "Loop", "Alone"})
        EXPECT_FALSE(drawn.Clusters[0].Bounds.Overlaps(Node(other).Bounds)) << other;
}

// ---- A class that names a data input and a value output alike -------------------

class TEcho : public TObject {
public:
    TPointLink ValueLink;
    void Value(TData&, std::uint16_t) {}
};

[[maybe_unused]] const TElementClass& EchoClass =
    RegisterElementClass(TClassBuilder<TEcho>("Echo", "TEcho", "tests/draw/DrawTest.cpp", TCreateKind::Plain)
                             .Input("Value", ZE_MEMBER(TEcho, ValueLink))
                             .Value(ZE_MEMBER(TEcho, Value))
                             .Done());

TEST(DrawPorts, KeepALinkFieldAndAHandlerOfOneNameApart) {
    TSchemaResult result = ReadSchema(
        "[program]\nname = \"Echoes\"\n"
        "[[element]]\nname = \"MainForm\"\nclass = \"SimpleForm\"\n"
        "[[element]]\nname = \"A\"\nclass = \"Echo\"\n"
        "[[element]]\nname = \"B\"\nclass = \"Echo\"\n"
        "[[link]]\nfrom = \"A.Value\"\nto = \"B.Value\"\n"
        "[[link]]\nfrom = \"B.Value\"\nto = \"A.Value\"\n",
        ".");
    ASSERT_EQ(ErrorList(result), "");
    TSvgPicture drawn = ReadSvg(DrawSchema(result.Schema, TPictureFormat::Svg).Data);
    ASSERT_EQ(drawn.Error, "");
    std::vector<std::string> titles = SortedEdgeTitles(drawn);
    // The handler's port carries a mark; both show the name alone.
    EXPECT_EQ(titles, (std::vector<std::string>{"A:Value'->B:Value", "B:Value'->A:Value"}));
    for (const char* name : {"A", "B"}) {
        const TSvgGroup* node = drawn.Node(name);
        ASSERT_NE(node, nullptr);
        auto named = [](const auto& text) { return text.Text == "Value"; };
        EXPECT_EQ(std::count_if(node->Texts.begin(), node->Texts.end(), named), 2);
    }
}

// Names of elements that are words of the DOT language stay names.
TEST(DrawDot, QuotesNamesThatAreWordsOfTheDotLanguage) {
    TSchemaResult result = ReadSchema(
        "[program]\nname = \"strict\"\n"
        "[[element]]\nname = \"MainForm\"\nclass = \"SimpleForm\"\n"
        "[[element]]\nname = \"node\"\nclass = \"Hub\"\n"
        "[[element]]\nname = \"edge\"\nclass = \"Hub\"\n"
        "[[element]]\nname = \"graph\"\nclass = \"PointXY\"\n"
        "[[element]]\nname = \"subgraph\"\nclass = \"PointXY\"\n"
        "[[link]]\nfrom = \"node.OnEvent[0]\"\nto = \"edge.Fire\"\n"
        "[[link]]\nfrom = \"subgraph.X\"\nto = \"graph.Point\"\n",
        ".");
    ASSERT_EQ(ErrorList(result), "");
    TPicture dot = DrawSchema(result.Schema, TPictureFormat::Dot);
    ASSERT_EQ(dot.Error, "");
    Agraph_t* g = agmemread(dot.Data.c_str());
    ASSERT_NE(g, nullptr) << dot.Data;
    EXPECT_EQ(std::string(agnameof(g)), "strict");
    EXPECT_FALSE(agisstrict(g));
    for (const char* name : {"MainForm", "node", "edge", "graph", "subgraph"})
        EXPECT_NE(agnode(g, const_cast<char*>(name), 0), nullptr) << name;
    EXPECT_EQ(agnnodes(g), 5);
    agclose(g);
    TSvgPicture drawn = ReadSvg(DrawSchema(result.Schema, TPictureFormat::Svg).Data);
    std::vector<std::string> titles = SortedEdgeTitles(drawn);
    EXPECT_EQ(titles, (std::vector<std::string>{"graph:Point->subgraph:X", "node:OnEvent[0]->edge:Fire"}));
}

// ---- Which box stands before which ---------------------------------------------

// The edges that only order the boxes, "Tail->Head", read back from the DOT
// text.
std::multiset<std::string> OrderEdges(const TSchema& schema) {
    TPicture dot = DrawSchema(schema, TPictureFormat::Dot);
    std::multiset<std::string> edges;
    Agraph_t* g = agmemread(dot.Data.c_str());
    if (!g) return {"unreadable"};
    for (Agnode_t* n = agfstnode(g); n; n = agnxtnode(g, n))
        for (Agedge_t* e = agfstout(g, n); e; e = agnxtout(g, e))
            if (Attribute(e, "style") == "invis")
                edges.insert(std::string(agnameof(agtail(e))) + "->" + agnameof(aghead(e)));
    agclose(g);
    return edges;
}

struct TOrderCase {
    const char* Name;
    const char* Elements;  // after the main form
    const char* Links;
    // An event link added to the schema as read, "From,To" between two
    // Img_Text elements: a loop that the reader may refuse.
    std::pair<const char*, const char*> Loop;
    std::multiset<std::string> Orders;
};

void PrintTo(const TOrderCase& c, std::ostream* out) { *out << c.Name; }

std::string Elements(std::initializer_list<std::pair<const char*, const char*>> elements) {
    std::string out;
    for (auto [name, cls] : elements)
        out += std::string("[[element]]\nname = \"") + name + "\"\nclass = \"" + cls + "\"\n";
    return out;
}

const std::string Points = Elements({{"P0", "PointXY"}, {"P1", "PointXY"}, {"P2", "PointXY"}, {"P3", "PointXY"}});
const std::string Drawing =
    Elements({{"Box", "PaintBoxVCL"}, {"T1", "Img_Text"}, {"T2", "Img_Text"}, {"P0", "PointXY"}});

const std::vector<TOrderCase> OrderCases = {
    // A data input's box stands before the one it pulls from...
    {"PullerBeforeProvider", Points.c_str(), "[[link]]\nfrom = \"P1.X\"\nto = \"P0.Point\"\n", {}, {"P1->P0"}},
    // ...unless that box already stands before it.
    {"PullsBothWays",
     Points.c_str(),
     "[[link]]\nfrom = \"P0.X\"\nto = \"P1.Point\"\n[[link]]\nfrom = \"P1.X\"\nto = \"P0.Point\"\n",
     {},
     {"P0->P1"}},
    {"ChainPulledBackAndClosed",
     Points.c_str(),
     "[[link]]\nfrom = \"P1.X\"\nto = \"P0.Point\"\n[[link]]\nfrom = \"P2.X\"\nto = \"P1.Point\"\n"
     "[[link]]\nfrom = \"P3.X\"\nto = \"P2.Point\"\n[[link]]\nfrom = \"P0.Y\"\nto = \"P3.Point\"\n",
     {},
     {"P1->P0", "P2->P1", "P3->P2"}},
    {"ChainPulledForward",
     Points.c_str(),
     "[[link]]\nfrom = \"P0.X\"\nto = \"P1.Point\"\n[[link]]\nfrom = \"P1.X\"\nto = \"P2.Point\"\n"
     "[[link]]\nfrom = \"P2.X\"\nto = \"P3.Point\"\n[[link]]\nfrom = \"P3.Y\"\nto = \"P0.Point\"\n",
     {},
     {"P0->P1", "P1->P2", "P2->P3"}},
    {"PullsItself", Points.c_str(), "[[link]]\nfrom = \"P0.X\"\nto = \"P0.Point\"\n", {}, {}},
    // An event path from the provider to the puller keeps that order.
    {"EventPathFromTheProvider",
     Drawing.c_str(),
     "[[link]]\nfrom = \"Box.OnRedraw\"\nto = \"T1.Draw\"\n[[link]]\nfrom = \"T1.OnDraw\"\nto = \"T2.Draw\"\n"
     "[[link]]\nfrom = \"T2.Bitmap\"\nto = \"Box.Bitmap\"\n[[link]]\nfrom = \"T2.X\"\nto = \"P0.Point\"\n",
     {},
     {"T2->P0"}},
    // The path runs through a loop of events: every box on it reaches every
    // other.
    {"EventPathThroughALoop",
     Drawing.c_str(),
     "[[link]]\nfrom = \"Box.OnRedraw\"\nto = \"T1.Draw\"\n[[link]]\nfrom = \"T2.OnDraw\"\nto = \"T1.Draw\"\n"
     "[[link]]\nfrom = \"T2.Bitmap\"\nto = \"Box.Bitmap\"\n[[link]]\nfrom = \"T1.X\"\nto = \"P0.Point\"\n",
     {"T1", "T2"},
     {"T1->P0"}},
};

class DrawOrder : public testing::TestWithParam<TOrderCase> {};

TEST_P(DrawOrder, PutsEachPullerBeforeItsProviderUnlessAPathLeadsTheOtherWay) {
    const TOrderCase& c = GetParam();
    TSchemaResult result = ReadSchema(
        std::string("[program]\nname = \"Order\"\n") + Elements({{"MainForm", "SimpleForm"}}) + c.Elements + c.Links,
        ".");
    // A cycle of pulls is an error of check; the picture still orders its boxes.
    for (const TSchemaError& error : result.Errors)
        ASSERT_NE(error.Message.find("closes a cycle"), std::string::npos) << FormatSchemaError("schema", error);
    TSchema& schema = result.Schema;
    if (c.Loop.first) {
        auto find = [&schema](const char* name) {
            for (std::size_t i = 0; i < schema.Elements.size(); ++i)
                if (schema.Elements[i].Name == name) return i;
            return schema.Elements.size();
        };
        TSchemaLink loop = schema.Links[1];  // T2.OnDraw to T1.Draw
        loop.From = find(c.Loop.first);
        loop.To = find(c.Loop.second);
        schema.Links.push_back(loop);
    }
    EXPECT_EQ(OrderEdges(schema), c.Orders);
}

INSTANTIATE_TEST_SUITE_P(Draw, DrawOrder, testing::ValuesIn(OrderCases),
                         [](const testing::TestParamInfo<TOrderCase>& info) { return std::string(info.param.Name); });

// Boxes without links stand in one column; past 64 of them, in one row in
// creation order, which Graphviz places in linear time.
TEST(DrawLooseBoxes, StandInAColumnOrPastSixtyFourInARow) {
    for (int count : {64, 65}) {
        SCOPED_TRACE(count);
        std::string text = "[program]\nname = \"Loose\"\n" + Elements({{"MainForm", "SimpleForm"}});
        for (int i = 0; i < count; ++i) text += Elements({{("P" + std::to_string(i)).c_str(), "PointXY"}});
        TSchemaResult result = ReadSchema(text, ".");
        ASSERT_EQ(ErrorList(result), "");
        TSvgPicture drawn = ReadSvg(DrawSchema(result.Schema, TPictureFormat::Svg).Data);
        ASSERT_EQ(drawn.Nodes.size(), static_cast<std::size_t>(count + 1));
        bool row = count > 64;
        for (int i = 2; i <= count; ++i) {
            const TBounds& before = drawn.Nodes[i - 1].Bounds;
            const TBounds& box = drawn.Nodes[i].Bounds;
            if (row) {
                EXPECT_GT(box.MinX, before.MaxX) << i;
                EXPECT_NEAR(box.MinY + box.MaxY, before.MinY + before.MaxY, 1.0) << i;
            } else {
                EXPECT_NEAR(box.MinX + box.MaxX, before.MinX + before.MaxX, 1.0) << i;
            }
        }
        EXPECT_EQ(drawn.Edges.size(), 0u);
    }
}

// A schema of 1000 elements and more builds its boxes of simpler tables:
// the test program's links still run from port to port.
TEST(DrawLargeSchema, DrawsEventsSolidAndDataDashedFromPortToPort) {
    std::ifstream in(SourceDir + "/app/SimpleForm_41FA770.toml");
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (int i = 0; i < 1000; ++i) text += "\n" + Elements({{("Extra" + std::to_string(i)).c_str(), "PointXY"}});
    TSchemaResult result = ReadSchema(text, SourceDir + "/app");
    ASSERT_EQ(ErrorList(result), "");
    TPicture picture = DrawSchema(result.Schema, TPictureFormat::Svg);
    ASSERT_EQ(picture.Error, "");
    TSvgPicture drawn = ReadSvg(picture.Data);
    ASSERT_EQ(drawn.Edges.size(), result.Schema.Links.size());
    ExpectEdgesFromPortToPort(result.Schema, drawn);
}

// ---- Long paths ----------------------------------------------------------------

struct TSmallStackDrawing {
    const TSchema* Schema;
    bool Drawn = false;
};

// Graphviz follows a chain of boxes by recursion, a frame for each: the
// drawing takes the stack it needs instead of the caller's, here a thread's
// small one.
TEST(DrawLongPaths, DrawOnAStackOfTheirOwn) {
    constexpr int Hubs = 3000;
    std::string text = "[program]\nname = \"Chain\"\n" + Elements({{"MainForm", "SimpleForm"}});
    for (int i = 0; i < Hubs; ++i) text += Elements({{("H" + std::to_string(i)).c_str(), "Hub"}});
    for (int i = 1; i < Hubs; ++i)
        text += "[[link]]\nfrom = \"H" + std::to_string(i - 1) + ".OnEvent[0]\"\nto = \"H" + std::to_string(i) +
                ".Fire\"\n";
    TSchemaResult result = ReadSchema(text, ".");
    ASSERT_EQ(ErrorList(result), "");
    EXPECT_EXIT(
        {
            TSmallStackDrawing drawing{&result.Schema};
            pthread_attr_t attributes;
            pthread_attr_init(&attributes);
            pthread_attr_setstacksize(&attributes, std::size_t(256) << 10);
            pthread_t thread;
            auto draw = [](void* arg) -> void* {
                auto* d = static_cast<TSmallStackDrawing*>(arg);
                TPicture picture = DrawSchema(*d->Schema, TPictureFormat::Svg);
                d->Drawn = picture.Error.empty() && ReadSvg(picture.Data).Nodes.size() == Hubs + 1;
                return nullptr;
            };
            if (pthread_create(&thread, &attributes, draw, &drawing) != 0) std::exit(2);
            pthread_join(thread, nullptr);
            std::exit(drawing.Drawn ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Graphviz keeps a rank in 16 bits: past 10 000 boxes a row starts again.
TEST(DrawLongPaths, StartANewRowPastTenThousandBoxes) {
    constexpr int Count = 10001;
    std::string text = "[program]\nname = \"Row\"\n" + Elements({{"MainForm", "SimpleForm"}});
    for (int i = 0; i < Count; ++i) text += Elements({{("P" + std::to_string(i)).c_str(), "PointXY"}});
    TSchemaResult result = ReadSchema(text, ".");
    ASSERT_EQ(ErrorList(result), "");
    TPicture picture = DrawSchema(result.Schema, TPictureFormat::Svg);
    ASSERT_EQ(picture.Error, "");
    TSvgPicture drawn = ReadSvg(picture.Data);
    ASSERT_EQ(drawn.Nodes.size(), static_cast<std::size_t>(Count + 1));
    const TBounds& first = drawn.Nodes[1].Bounds;
    const TBounds& last = drawn.Nodes[Count - 1].Bounds;
    const TBounds& next = drawn.Nodes[Count].Bounds;
    // The last box of the row stands far right; the next in the first rank.
    EXPECT_GT(last.MinX, first.MaxX);
    EXPECT_LT(next.MinX, first.MaxX);
    EXPECT_LT(first.MinX, next.MaxX);
    EXPECT_FALSE(next.Overlaps(first));
}

// ---- Output formats by name ----------------------------------------------------

TEST(PictureFormat, IsNamedByTheExtension) {
    struct TCase {
        const char* Path;
        std::optional<TPictureFormat> Format;
    };
    const TCase cases[] = {
        {"schema.svg", TPictureFormat::Svg},
        {"out/Schema.SVG", TPictureFormat::Svg},
        {"a.png", TPictureFormat::Png},
        {"a.dot", TPictureFormat::Dot},
        {"a.gv", TPictureFormat::Dot},
        {"a.svg.txt", std::nullopt},
        {"a.pdf", std::nullopt},
        {"svg", std::nullopt},
        {".svg", std::nullopt},
        {"picture.svg/", std::nullopt},
        {"", std::nullopt},
    };
    for (const TCase& c : cases) EXPECT_EQ(PictureFormatOf(c.Path), c.Format) << c.Path;
}

}  // namespace
