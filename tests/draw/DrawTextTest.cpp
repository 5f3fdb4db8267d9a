// The schema's own text in a picture: every string a schema may hold is
// shown as the same characters, whatever Graphviz would make of it as a
// label (its escapes, HTML markup and entities, control characters), in
// the SVG and in the DOT text that Graphviz lays out again.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/win32/CodePage.h"
#include "schema/Draw.h"
#include "schema/Schema.h"
#include "tests/draw/SvgPicture.h"

// Last: Graphviz defines TRUE and FALSE as macros.
#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

namespace {

using drawtest::ReadSvg;
using drawtest::TSvgGroup;
using drawtest::TSvgPicture;

struct TTextCase {
    const char* Name;
    std::string Written;  // UTF-8, as the schema holds it
    std::string Shown;    // UTF-8, as the picture shows it
};

void PrintTo(const TTextCase& c, std::ostream* out) { *out << c.Name; }

const std::vector<TTextCase> TextCases = {
    {"GraphvizNames", "\\G \\N \\E \\T \\H \\L", "\\G \\N \\E \\T \\H \\L"},
    {"LineEscapes", "a\\lb\\nc\\rd\\", "a\\lb\\nc\\rd\\"},
    {"Backslashes", "\\\\ \\\\\\ \\", "\\\\ \\\\\\ \\"},
    {"Entities", "&amp; &#60; &lt;x&gt; &", "&amp; &#60; &lt;x&gt; &"},
    {"Markup", "<B>b</B> <BR/> ]]> \"q\" 'a'", "<B>b</B> <BR/> ]]> \"q\" 'a'"},
    {"CommentEnd", "-- --> <!--", "-- --> <!--"},
    {"Cyrillic", "Окно \\N «1»", "Окно \\N «1»"},
    // Control characters are shown as their pictures.
    {"LineBreaks", "a\nb\rc\td", "a\u240Ab\u240Dc\u2409d"},
    {"ControlCharacters", "\x01\x02\x08\x0B\x0C\x1B\x1F\x7F", "\u2401\u2402\u2408\u240B\u240C\u241B\u241F\u2421"},
    {"Nul", std::string("a\0b\0", 4), "a\u2400b\u2400"},
    // A long text is cut by its own characters, not by their escapes.
    {"LongBackslashes", std::string(40, '\\'), std::string(31, '\\') + "\u2026"},
};

std::string ErrorList(const TSchemaResult& result) {
    std::string out;
    for (const TSchemaError& error : result.Errors) out += FormatSchemaError("schema", error) + "\n";
    return out;
}

std::string Texts(const TSvgGroup& group) {
    std::string out;
    for (const auto& text : group.Texts) out += "[" + text.Text + "]";
    return out;
}

// One graph layout context for the test program, never freed, as the
// drawing keeps its own.
GVC_t* Context() {
    static GVC_t* const gvc = gvContext();
    return gvc;
}

// The DOT text laid out again by Graphviz's dot, as `dot -Tsvg` does.
std::string LaidOutAgain(const std::string& dot, std::string& error) {
    Agraph_t* g = agmemread(dot.c_str());
    if (!g) {
        error = "Graphviz cannot read the DOT text";
        return {};
    }
    std::string svg;
    if (gvLayout(Context(), g, "dot") == 0) {
        char* data = nullptr;
        unsigned length = 0;
        if (gvRenderData(Context(), g, "svg", &data, &length) == 0) svg.assign(data, length);
        if (data) gvFreeRenderData(data);
        gvFreeLayout(Context(), g);
    }
    agclose(g);
    if (svg.empty()) error = "Graphviz cannot lay the DOT text out";
    return svg;
}

// Every string property on the way to a label: the main form's caption
// (its value line and the window's frame) and hint, a text's text and
// font name, a trace point's name.
class DrawnText : public testing::TestWithParam<TTextCase> {
protected:
    void SetUp() override {
        result = ReadSchema(
            "[program]\nname = \"Texts\"\n"
            "[[element]]\nname = \"MainForm\"\nclass = \"SimpleForm\"\n"
            "[[element]]\nname = \"Label\"\nclass = \"Img_Text\"\n"
            "[[element]]\nname = \"Trace\"\nclass = \"Debug\"\n",
            ".");
        ASSERT_EQ(ErrorList(result), "");
        // Set here rather than written in TOML, so that every byte a value
        // may hold is drawn, whatever the reader refuses.
        std::string bytes = Utf8ToCodePage(GetParam().Written, AnsiCodePage);
        ASSERT_EQ(CodePageToUtf8(bytes, AnsiCodePage), GetParam().Written);
        Value("MainForm", "Caption").Str = AnsiString(bytes);
        Value("MainForm", "Hint").Str = AnsiString(bytes);
        Value("Label", "Text").Str = AnsiString(bytes);
        Value("Label", "Font").Font.Name = AnsiString(bytes);
        Value("Trace", "PointName1").Str = AnsiString(bytes);
    }

    TPropValue& Value(const char* element, const char* property) {
        for (TSchemaElement& e : result.Schema.Elements)
            if (e.Name == element) return e.Values[e.Class->FindProperty(property) - e.Class->Properties.data()];
        ADD_FAILURE() << element;
        static TPropValue none;
        return none;
    }

    // The value lines and the frame's title that the text should give.
    void ExpectShown(const TSvgPicture& drawn) {
        const std::string quoted = "\"" + GetParam().Shown + "\"";
        const std::map<std::string, std::vector<std::string>> lines = {
            {"MainForm", {"Caption = " + quoted, "Hint = " + quoted}},
            {"Label", {"Font = " + GetParam().Shown + ", 8 pt, clBlack, charset 1", "Text = " + quoted}},
            {"Trace", {"PointName1 = " + quoted}},
        };
        for (const auto& [element, expected] : lines) {
            const TSvgGroup* node = drawn.Node(element);
            ASSERT_NE(node, nullptr) << element;
            for (const std::string& line : expected) EXPECT_TRUE(node->HasText(line)) << line << "\n" << Texts(*node);
        }
        ASSERT_EQ(drawn.Clusters.size(), 1u);
        EXPECT_TRUE(drawn.Clusters[0].HasText("window \u201C" + GetParam().Shown + "\u201D"))
            << Texts(drawn.Clusters[0]);
    }

    TSchemaResult result;
};

TEST_P(DrawnText, IsShownAsTheSameCharactersInTheSvg) {
    TPicture picture = DrawSchema(result.Schema, TPictureFormat::Svg);
    ASSERT_EQ(picture.Error, "");
    TSvgPicture drawn = ReadSvg(picture.Data);
    ASSERT_EQ(drawn.Error, "");
    ExpectShown(drawn);
}

// The DOT text reads back into the same graph: laid out again, it shows the
// same texts in the same boxes as the SVG drawn directly.
TEST_P(DrawnText, RoundTripsThroughTheDotText) {
    TPicture dot = DrawSchema(result.Schema, TPictureFormat::Dot);
    ASSERT_EQ(dot.Error, "");
    std::string error;
    TSvgPicture again = ReadSvg(LaidOutAgain(dot.Data, error));
    ASSERT_EQ(error, "");
    ASSERT_EQ(again.Error, "");
    ExpectShown(again);
    TSvgPicture direct = ReadSvg(DrawSchema(result.Schema, TPictureFormat::Svg).Data);
    ASSERT_EQ(again.Nodes.size(), direct.Nodes.size());
    for (const TSvgGroup& node : direct.Nodes) {
        const TSvgGroup* other = again.Node(node.Title);
        ASSERT_NE(other, nullptr) << node.Title;
        EXPECT_EQ(Texts(*other), Texts(node));
    }
}

INSTANTIATE_TEST_SUITE_P(Draw, DrawnText, testing::ValuesIn(TextCases),
                         [](const testing::TestParamInfo<TTextCase>& info) { return std::string(info.param.Name); });

}  // namespace
