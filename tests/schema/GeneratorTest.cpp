// The generator: the checked-in unit of the test program comes out of its
// schema byte for byte, and values it does not use are written as C++ that
// means the same.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "schema/Generator.h"
#include "schema/Schema.h"
#include "tests/schema/SchemaTestSupport.h"

namespace {

using schematest::ErrorList;
using schematest::FirstDifference;
using schematest::ReadBytes;
using schematest::SourceDir;

// Generates the unit in memory and holds both texts against the pair in the app folder, so a
// change in what the generator writes fails here until those files are brought in line with it.
TEST(SchemaGenerator, ReproducesTheCheckedInUnitOfTheTestProgram) {
    TSchemaResult result = ReadSchemaFile(SourceDir + "/app/SimpleForm_41FA770.toml");
    ASSERT_EQ(ErrorList(result), "");
    TGeneratedUnit unit = GenerateUnit(result.Schema);
    EXPECT_EQ(unit.Name, "zeSimpleForm_41FA770");
    std::string header = ReadBytes(SourceDir + "/app/zeSimpleForm_41FA770.h");
    std::string source = ReadBytes(SourceDir + "/app/zeSimpleForm_41FA770.cpp");
    // An empty expected text ends the test here, so two empty strings cannot pass for a match.
    ASSERT_FALSE(header.empty());
    ASSERT_FALSE(source.empty());
    // EXPECT_TRUE over == keeps a mismatch from printing both whole files; the message gives the
    // place where they part instead.
    EXPECT_TRUE(unit.Header == header) << "first difference at " << FirstDifference(unit.Header, header);
    EXPECT_TRUE(unit.Source == source) << "first difference at " << FirstDifference(unit.Source, source);
}

// One small schema, read and generated afresh for each test. The tests look for finished lines in
// the generated source.
class GeneratedValues : public testing::Test {
protected:
    void SetUp() override {
        result = ReadSchema(
            "[program]\n"
            "name = \"Values\"\n"
            "[[element]]\n"
            "name = \"MainForm\"\n"
            "class = \"SimpleForm\"\n"
            "IconHandle = \"\"\n"
            "Caption = \"Окно \\\"1\\\" \\\\ x\\n2\"\n"
            "[[element]]\n"
            "name = \"Box\"\n"
            "class = \"PaintBoxVCL\"\n"
            "[[element]]\n"
            "name = \"Rect\"\n"
            "class = \"Img_Rectangle\"\n"
            "Color = 0x00A0B0C0\n"
            "BgColor = \"clAqua\"\n"
            "[[element]]\n"
            "name = \"Txt\"\n"
            "class = \"Img_Text\"\n"
            "Font = { Name = \"Courier New\", Size = 10, Style = 3, Color = 0x00102030, CharSet = 204 }\n"
            "[[element]]\n"
            "name = \"Txt2\"\n"
            "class = \"Img_Text\"\n"
            "Font = { Size = 12 }\n"
            "[[element]]\n"
            "name = \"Hub\"\n"
            "class = \"Hub\"\n"
            "OutCount = 3\n"
            "[[link]]\n"
            "from = \"Hub.OnEvent[2]\"\n"
            "to = \"Txt.Draw\"\n",
            ".");
        // A fatal failure in SetUp keeps the test body from running, so the tests may index the
        // schema's elements without checking for errors again.
        ASSERT_EQ(ErrorList(result), "");
        source = GenerateUnit(result.Schema).Source;
    }

    // The constructor's lines that write the element's properties, without
    // the indent.
    std::vector<std::string> LinesOf(const std::string& element) {
        std::vector<std::string> lines;
        std::istringstream in(source);
        // The arrow ends the name, so asking for "Txt" does not bring in the lines of "Txt2".
        std::string prefix = "    " + element + "->";
        for (std::string line; std::getline(in, line);)
            if (line.starts_with(prefix) && line != prefix + "Init();") lines.push_back(line.substr(4));
        // The lines keep the order of the source, which the test of the write order needs to pair
        // them with properties by index.
        return lines;
    }

    // Matches a whole line at the constructor's indent of four spaces; a longer line that merely
    // contains the text does not count.
    bool Has(const std::string& line) { return source.find("\n    " + line + "\n") != std::string::npos; }

    // Kept beside the source so that a test can compare the written lines with the values and
    // class descriptions they come from.
    TSchemaResult result;
    std::string source;
};

// Each Cyrillic letter becomes one byte written in octal: the first is 0xCE, hence \316.
TEST_F(GeneratedValues, TextIsACxxLiteralOfTheCodePageBytes) {
    // "Окно" in code page 1251, escaped quotes and backslash, and a line
    // feed whose three octal digits keep the "2" after it apart.
    EXPECT_TRUE(Has("MainForm->Caption = \"\\316\\352\\355\\356 \\\"1\\\" \\\\ x\\0122\";")) << source;
}

// No two question marks stand side by side in a literal, so no compiler
// mode reads a trigraph in it; a question mark alone stays as it is.
struct TLiteralCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* Name;
    const char* Toml;     // the caption in the schema, a TOML literal string
    const char* Written;  // the C++ literal the unit writes
};

const TLiteralCase LiteralCases[] = {
    {"OneQuestionMark", "Why?", "\"Why?\""},
    {"ApartQuestionMarks", "?a?", "\"?a?\""},
    {"Trigraph", "Really?\?!", "\"Really?\\?!\""},
    {"TrigraphOfABackslash", "?\?/\";Halt(42);//", "\"?\\?/\\\";Halt(42);//\""},
    {"RunOfQuestionMarks", "?\??\?=", "\"?\\?\\?\\?=\""},
    {"QuestionMarksBeforeAnEscape", "?\?\n", "\"?\\?\\012\""},
};

class GeneratedLiteral : public testing::TestWithParam<TLiteralCase> {};

TEST_P(GeneratedLiteral, HoldsNoTrigraph) {
    const TLiteralCase& c = GetParam();
    std::string caption = c.Toml;
    // The TOML text: a basic string, its own escapes for the line feed.
    std::string escaped;
    // Line feeds and quotes are escaped here but backslashes are not, so a case's caption must not
    // contain one.
    for (char ch : caption)
        escaped += ch == '\n' ? std::string("\\n") : ch == '"' ? std::string("\\\"") : std::string(1, ch);
    TSchemaResult result = ReadSchema(
        "[program]\nname = \"L\"\n[[element]]\nname = \"MainForm\"\n"
        "class = \"SimpleForm\"\nCaption = \"" +
            escaped + "\"\n",
        ".");
    ASSERT_EQ(ErrorList(result), "");
    std::string source = GenerateUnit(result.Schema).Source;
    EXPECT_NE(source.find("\n    MainForm->Caption = " + std::string(c.Written) + ";\n"), std::string::npos) << source;
    // Searches the whole unit, not just the caption's line.
    EXPECT_EQ(source.find("?\?"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, GeneratedLiteral, testing::ValuesIn(LiteralCases),
                         [](const testing::TestParamInfo<TLiteralCase>& info) { return std::string(info.param.Name); });

// A colour given as a name is written as the bare constant, without the quotes it has in the
// schema.
TEST_F(GeneratedValues, ColoursKeepTheirIntegerOrTheirName) {
    EXPECT_TRUE(Has("Rect->Color = 0x00A0B0C0;")) << source;
    EXPECT_TRUE(Has("Rect->BgColor = clAqua;")) << source;
}

// Txt gives all five fields. Txt2 gives only its size, so 12 is its own and the other four
// arguments are defaults.
TEST_F(GeneratedValues, FontIsOneRecordAndFieldsLeftOutTakeTheClassDefault) {
    EXPECT_TRUE(Has("Txt->SetFont(FontRec(\"Courier New\", 10, 3, 0x00102030, 204));")) << source;
    EXPECT_TRUE(Has("Txt2->SetFont(FontRec(\"MS Sans Serif\", 12, 0, clBlack, 1));")) << source;
}

TEST_F(GeneratedValues, EmptyIconIsNoHandle) { EXPECT_TRUE(Has("MainForm->IconHandle = 0;")) << source; }

// With an OutCount of 3 the entries run from 0 to 2, so the link uses the last one.
TEST_F(GeneratedValues, LinkIntoAnArrayNamesItsEntry) {
    EXPECT_TRUE(Has("Hub->SetOutCount(3);")) << source;
    EXPECT_TRUE(Has("FillLink<&TZEImg_Text::Draw>(Hub->OnEvent[2], Txt);")) << source;
}

// Box sets no property in the schema, so each of its values must equal the default in the class
// description, and its lines must follow the order of that description.
TEST_F(GeneratedValues, PropertiesLeftOutTakeTheClassDefaultInWriteOrder) {
    const TSchemaElement& box = result.Schema.Elements.at(1);
    const auto& properties = box.Class->Properties;
    ASSERT_EQ(box.Values.size(), properties.size());
    std::vector<std::string> lines = LinesOf("Box");
    // Equal counts make the shared index below valid for the lines as well as for the values and
    // properties.
    ASSERT_EQ(lines.size(), properties.size());
    for (std::size_t i = 0; i < properties.size(); ++i) {
        const TPropertyInfo& p = properties[i];
        const TPropValue &value = box.Values[i], &fallback = p.Default;
        EXPECT_EQ(value.Int, fallback.Int) << p.Name;
        EXPECT_EQ(value.Str, fallback.Str) << p.Name;
        EXPECT_EQ(value.Font.Name, fallback.Font.Name) << p.Name;
        EXPECT_EQ(value.Font.Size, fallback.Font.Size) << p.Name;
        EXPECT_EQ(value.Font.Color, fallback.Font.Color) << p.Name;
        // Only the start of the line is compared, which proves the order but not the text of the
        // value; the literal lines after the loop cover a few of those.
        std::string written = std::string("Box->") + (p.Operation ? p.Operation : p.Name);
        EXPECT_TRUE(lines[i].starts_with(written)) << lines[i] << " is not " << written;
    }
    // A few of them as the description gives them.
    EXPECT_TRUE(Has("Box->Width = 100;")) << source;
    EXPECT_TRUE(Has("Box->AnchorRight = false;")) << source;
    EXPECT_TRUE(Has("Box->ClearColor = clWhite;")) << source;
    EXPECT_TRUE(Has("Box->Font = FontRec(\"MS Sans Serif\", 8, 0, clBlack, 1);")) << source;
}

}  // namespace
