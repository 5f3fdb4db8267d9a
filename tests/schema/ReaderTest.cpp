// The schema reader: every bad schema is reported at its position with a
// message that says what is wrong, and nothing crashes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "schema/Schema.h"
#include "tests/schema/SchemaTestSupport.h"

namespace {

using schematest::ErrorList;

// Five lines: a program with its main form. Case texts that start with it
// have their own lines from line 6.
const std::string Main =
    "[program]\n"
    "name = \"P\"\n"
    "[[element]]\n"
    "name = \"MainForm\"\n"
    "class = \"SimpleForm\"\n";

// Seventeen lines: the main form and one element of each kind a link needs,
// then a link table, whose from and to are on lines 19 and 20.
const std::string Linked = Main +
                           "[[element]]\nname = \"Box\"\nclass = \"PaintBoxVCL\"\n"
                           "[[element]]\nname = \"Hub\"\nclass = \"Hub\"\n"
                           "[[element]]\nname = \"Rect\"\nclass = \"Img_Rectangle\"\n"
                           "[[element]]\nname = \"Pt\"\nclass = \"PointXY\"\n"
                           "[[link]]\n";

// Lines and columns count from 1, and a column is a character, not a byte. In the NotUtf8 case the
// key, the equals sign and the opening quote fill columns 1 to 11, three two-byte letters take 12
// to 14, and the bad byte is expected at 15.
struct TExpected {
    int Line, Column;
    std::string Message;
};

// One schema that must fail, with its complete list of errors. Name ends up in the test's name, so
// it has to be unique in the table and made of letters, digits and underscores; googletest refuses
// anything else.
struct TBadSchema {
    const char* Name;
    std::string Text;
    // In the order the reader returns them, which is file order. An error left out here fails the
    // case just as a wrong one does, because the whole lists are compared.
    std::vector<TExpected> Errors;
};

// Renders the expected errors through the same FormatSchemaError and the same file name, "schema",
// as ErrorList does for the actual ones, so both sides of a comparison are plain text in one
// format. An empty list gives an empty string, which is also what ErrorList gives for a schema
// without errors.
std::string Formatted(const std::vector<TExpected>& errors) {
    std::string out;
    for (const TExpected& e : errors)
        out += FormatSchemaError(
                   "schema", {{static_cast<std::uint32_t>(e.Line), static_cast<std::uint32_t>(e.Column)}, e.Message}) +
               "\n";
    return out;
}

// A dotted key of n parts, "a.a.a", its parts joined by the separator.
std::string Dotted(std::size_t n, const std::string& separator = ".") {
    // The first part stands without a separator, so n of 0 gives one part as well. With the
    // one-character separator the key is 2n - 1 characters long and part k starts at offset 2(k -
    // 1): part 256 of a key at the start of a line is at column 511.
    std::string key = "a";
    for (std::size_t i = 1; i < n; ++i) key += separator + "a";
    return key;
}

// The limit counts the parts of the header, of the key and of inline tables together; array
// brackets add none. Under the element's header a key of 255 parts reaches 256 and passes, and one
// of 256 parts fails at its last part. In KeysOfInlineTablesPastTheDepthLimit the sum is 1 for the
// header, 1 for Font, 100 and 155, which is 257, so the last part of the inner key is reported, at
// column 523.
const std::string TooDeep = "the key is nested deeper than 256 levels";

// The rows copy Main, Linked and TooDeep while the globals are initialised, which happens in order
// of definition, so those strings have to stay above the table. Expected line numbers hang on the
// length of Main and Linked: a line added to either shifts the rows built on it. Main.substr(21)
// in MainFormNotFirst drops the program table, 10 characters for its header line and 11 for its
// name line, and leaves the form's element. The link rows count on a Hub having two outputs when
// OutCount is not given.
const TBadSchema BadSchemas[] = {
    // The text itself.
    {"TomlSyntax", Main + "Width = \n", {{6, 9, "Error while parsing key-value pair: expected value, saw '\\n'"}}},
    {"NotUtf8", Main + "Caption = \"\xD0\x9F\xD1\x80\xD0\xB8\xFF\"\n", {{6, 15, "the file is not UTF-8 text"}}},
    {"NotUtf8TruncatedSequence", "[program]\nname = \"P\xD0\"\n", {{2, 10, "the file is not UTF-8 text"}}},
    // A byte-order mark is no character an editor shows: the bad byte is
    // the third one seen, as the parser counts columns on that line too.
    {"NotUtf8AfterByteOrderMark",
     "\xEF\xBB\xBF"
     "ab\xFF = 1\n" +
         Main,
     {{1, 3, "the file is not UTF-8 text"}}},
    {"UnknownTopLevelKey",
     Main + "[title]\n",
     {{6, 2, "unknown top-level key \"title\" (expected program, resources, element or link)"}}},
    // Nesting. A key under the element's header starts one level down;
    // the part past the limit is the one reported.
    {"DottedKeyPastTheDepthLimit", Main + Dotted(256) + " = 1\n", {{6, 511, TooDeep}}},
    {"DottedKeyFarPastTheDepthLimit", Main + Dotted(140000) + " = 1\n", {{6, 511, TooDeep}}},
    {"SpacedDottedKeyPastTheDepthLimit", Main + Dotted(256, " . ") + " = 1\n", {{6, 1021, TooDeep}}},
    {"DottedKeyAtTheDepthLimit", Main + Dotted(255) + " = 1\n", {{6, 1, "class SimpleForm has no property \"a\""}}},
    {"TableHeaderPastTheDepthLimit", Main + "[" + Dotted(257) + "]\n", {{6, 514, TooDeep}}},
    {"TableHeaderFarPastTheDepthLimit", Main + "[" + Dotted(140000) + "]\n", {{6, 514, TooDeep}}},
    {"ArrayOfTablesHeaderPastTheDepthLimit", Main + "[[" + Dotted(257) + "]]\n", {{6, 515, TooDeep}}},
    {"TableHeaderAtTheDepthLimit",
     Main + "[" + Dotted(256) + "]\n",
     {{6, 2, "unknown top-level key \"a\" (expected program, resources, element or link)"}}},
    {"HeaderAndKeyTogetherPastTheDepthLimit",
     Main + "[" + Dotted(200) + "]\n" + Dotted(57) + " = 1\n",
     {{7, 113, TooDeep}}},
    {"KeysOfInlineTablesPastTheDepthLimit",
     Main + "Font = { " + Dotted(100) + " = [{ " + Dotted(155) + " = 1 }] }\n",
     {{6, 523, TooDeep}}},
    // The deepest keys with the deepest values under them: what the parser
    // and the reader then build and free.
    {"KeysAndValuesAtTheirDepthLimits",
     Main + "[" + Dotted(255) + "]\nb = " + std::string(256, '[') + std::string(256, ']') + "\n",
     {{6, 2, "unknown top-level key \"a\" (expected program, resources, element or link)"}}},
    {"QuotedKeyIsOnePart",
     Main + "\"" + Dotted(300) + "\" = 1\n",
     {{6, 1, "class SimpleForm has no property \"" + Dotted(300) + "\""}}},
    // Elements.
    {"UnknownClass",
     Main + "[[element]]\nname = \"H\"\nclass = \"Nope\"\n",
     {{8, 9, "unknown class \"Nope\" (known: Debug, Hub, Img_Rectangle, Img_Text, PaintBoxVCL, PointXY, SimpleForm)"}}},
    {"UnknownProperty", Main + "Colour = 1\n", {{6, 1, "class SimpleForm has no property \"Colour\""}}},
    {"MissingName", Main + "[[element]]\nclass = \"Hub\"\n", {{6, 1, "the element has no name"}}},
    // Names the generated constructor uses would be hidden by a field.
    {"NameOfAGeneratedHelper",
     Main + "[[element]]\nname = \"FillLink\"\nclass = \"Hub\"\n",
     {{7, 8, "the element name \"FillLink\" is reserved"}}},
    {"NameOfAColour",
     Main + "[[element]]\nname = \"clRed\"\nclass = \"Hub\"\n",
     {{7, 8, "the element name \"clRed\" is reserved"}}},
    {"NameOfTheProgramsVariable",
     Main + "[[element]]\nname = \"ClassP\"\nclass = \"Hub\"\n",
     {{7, 8, "the element name \"ClassP\" is reserved"}}},
    // Macros of the unit's headers, in the standard or the GNU mode
    // (linux, unix), would replace a field's name.
    {"NameOfAMacroNULL",
     Main + "[[element]]\nname = \"NULL\"\nclass = \"Hub\"\n",
     {{7, 8, "the element name \"NULL\" is reserved"}}},
    {"NameOfAMacroEOF",
     Main + "[[element]]\nname = \"EOF\"\nclass = \"Hub\"\n",
     {{7, 8, "the element name \"EOF\" is reserved"}}},
    {"NameOfAMacroerrno",
     Main + "[[element]]\nname = \"errno\"\nclass = \"Hub\"\n",
     {{7, 8, "the element name \"errno\" is reserved"}}},
    {"NameOfAMacroBUFSIZ",
     Main + "[[element]]\nname = \"BUFSIZ\"\nclass = \"Hub\"\n",
     {{7, 8, "the element name \"BUFSIZ\" is reserved"}}},
    {"NameOfAMacroCHAR_BIT",
     Main + "[[element]]\nname = \"CHAR_BIT\"\nclass = \"Hub\"\n",
     {{7, 8, "the element name \"CHAR_BIT\" is reserved"}}},
    {"NameOfAMacrolinux",
     Main + "[[element]]\nname = \"linux\"\nclass = \"Hub\"\n",
     {{7, 8, "the element name \"linux\" is reserved"}}},
    {"NameOfAMacrounix",
     Main + "[[element]]\nname = \"unix\"\nclass = \"Hub\"\n",
     {{7, 8, "the element name \"unix\" is reserved"}}},
    {"DuplicateName",
     Main + "[[element]]\nname = \"H\"\nclass = \"Hub\"\n[[element]]\nname = \"H\"\nclass = \"Hub\"\n",
     {{10, 8, "a second element named \"H\" (the first is at line 7)"}}},
    {"NoMainForm",
     "[program]\nname = \"P\"\n[[element]]\nname = \"H\"\nclass = \"Hub\"\n",
     {{5, 9, "the first element must be the main form (class \"SimpleForm\")"}}},
    {"MainFormNotFirst",
     "[program]\nname = \"P\"\n[[element]]\nname = \"H\"\nclass = \"Hub\"\n" + Main.substr(21),
     {{5, 9, "the first element must be the main form (class \"SimpleForm\")"},
      {8, 9, "the main form must be the first element"}}},
    {"TwoMainForms",
     Main + "[[element]]\nname = \"Second\"\nclass = \"SimpleForm\"\n",
     {{8, 9, "a second main form: a program has one, its first element"}}},
    {"MainFormMisnamed",
     "[program]\nname = \"P\"\n[[element]]\nname = \"Main\"\nclass = \"SimpleForm\"\n",
     {{4, 8, "the main form must be named \"MainForm\""}}},
    // Property values.
    {"WrongType", Main + "Width = \"wide\"\n", {{6, 9, "Width must be an integer"}}},
    {"WrongTypeBoolean", Main + "Visible = 1\n", {{6, 11, "Visible must be true or false"}}},
    {"ByteOutOfRange", Main + "BorderStyle = 300\n", {{6, 15, "BorderStyle is 300, outside 0..255"}}},
    {"ByteNegative",
     Main + "[[element]]\nname = \"R\"\nclass = \"Img_Rectangle\"\nTransparent = -1\n",
     {{9, 15, "Transparent is -1, outside 0..255"}}},
    // The parser places it at its end; it is reported where it starts.
    {"IntegerBeyond64Bits",
     Main + "[[element]]\nname = \"H\"\nclass = \"Hub\"\nOutCount = 99999999999999999999\n",
     {{9, 12, "Error while parsing decimal integer: '99999999999999999999' is not representable in 64 bits"}}},
    {"IntegerBeyond64BitsInAnArray",
     Main + "X = [1, 0x1_0000_0000_0000_0000]\n",
     {{6, 9, "Error while parsing hexadecimal integer: '0x10000000000000000' is not representable in 64 bits"}}},
    {"IntegerBeyond32Bits",
     Main + "Width = 4294967296\n",
     {{6, 9, "Width is 4294967296, outside -2147483648..2147483647"}}},
    {"UnknownColourName",
     Main + "FormColor = \"clPink\"\n",
     {{6, 13, "unknown colour \"clPink\" (a name such as clRed, or an integer 0x00BBGGRR)"}}},
    {"ColourBeyond24Bits", Main + "FormColor = 0x1000000\n", {{6, 13, "FormColor is 16777216, outside 0..16777215"}}},
    {"FontUnknownField",
     Main + "Font = { Name = \"A\", Bold = true }\n",
     {{6, 22, "a font has no field \"Bold\" (Name, Size, Style, Color, CharSet)"}}},
    {"FontFieldOutOfRange", Main + "Font = { Size = 300 }\n", {{6, 17, "Font.Size is 300, outside 0..255"}}},
    {"ChineseCharacter",
     Main + "Caption = \"\xD0\x9E\xD0\xBA\xD0\xBD\xD0\xBE \xE4\xB8\xAD\"\n",
     {{6, 11, "Caption has a character that code page 1251 lacks"}}},
    {"Emoji", Main + "Hint = \"ok \xF0\x9F\x98\x80\"\n", {{6, 8, "Hint has a character that code page 1251 lacks"}}},
    {"EscapedCharacterOutsideTheCodePage",
     Main + "Caption = \"a\\u4E2D\"\n",
     {{6, 11, "Caption has a character that code page 1251 lacks"}}},
    // A NUL would end the text early in a compiled program only.
    {"NulInText",
     Main + "Caption = \"a\\u0000b\"\n",
     {{6, 11, "Caption has a NUL character (\\u0000), which text cannot hold"}}},
    {"NulInMultiLineText",
     Main + "Hint = \"\"\"\nab\\u0000\"\"\"\n",
     {{6, 8, "Hint has a NUL character (\\u0000), which text cannot hold"}}},
    {"NulInFontName",
     Main + "Font = { Name = \"\\u0000\" }\n",
     {{6, 17, "Font.Name has a NUL character (\\u0000), which text cannot hold"}}},
    {"UnknownIcon",
     Main + "IconHandle = \"NOPE\"\n",
     {{6, 14, "unknown icon \"NOPE\" (\"ZELM\", one of [resources], or \"\" for none)"}}},
    // Links.
    {"LinkFromUnknownElement",
     Linked + "from = \"Bx.OnRedraw\"\nto = \"Hub.Fire\"\n",
     {{19, 8, "unknown element \"Bx\""}}},
    {"LinkFromUnknownOutput",
     Linked + "from = \"Box.OnRedrew\"\nto = \"Hub.Fire\"\n",
     {{19, 8, "\"Box\" (PaintBoxVCL) has no output event or data input \"OnRedrew\""}}},
    {"LinkFromUnknownInput",
     Linked + "from = \"Rect.Point3\"\nto = \"Pt.Point\"\n",
     {{19, 8, "\"Rect\" (Img_Rectangle) has no output event or data input \"Point3\""}}},
    {"LinkToUnknownElement",
     Linked + "from = \"Box.OnRedraw\"\nto = \"Hb.Fire\"\n",
     {{20, 6, "unknown element \"Hb\""}}},
    {"LinkToUnknownHandler",
     Linked + "from = \"Box.OnRedraw\"\nto = \"Hub.Fir\"\n",
     {{20, 6, "\"Hub\" (Hub) has no input handler or value output \"Fir\""}}},
    {"LinkIndexPastOutCount",
     Linked + "from = \"Hub.OnEvent[2]\"\nto = \"Rect.Draw\"\n",
     {{19, 8, "Hub.OnEvent[2] is past the 2 outputs of \"Hub\" (OutCount 2)"}}},
    {"LinkIndexWithLeadingZeros",
     Linked + "from = \"Hub.OnEvent[00001]\"\nto = \"Rect.Draw\"\n",
     {{19, 8, "Hub.OnEvent[00001] has an index with leading zeros: write OnEvent[1]"}}},
    {"LinkIndexOfZerosOnly",
     Linked + "from = \"Hub.OnEvent[00]\"\nto = \"Rect.Draw\"\n",
     {{19, 8, "Hub.OnEvent[00] has an index with leading zeros: write OnEvent[0]"}}},
    {"LinkIndexPastTheLimitOfAnArray",
     Linked + "from = \"Hub.OnEvent[65536]\"\nto = \"Rect.Draw\"\n",
     {{19, 8, "Hub.OnEvent[65536] is past 65535, the last index of an array of links"}}},
    {"LinkIndexFarPastTheLimitOfAnArray",
     Linked + "from = \"Hub.OnEvent[99999999999999999999]\"\nto = \"Rect.Draw\"\n",
     {{19, 8, "Hub.OnEvent[99999999999999999999] is past 65535, the last index of an array of links"}}},
    {"LinkIndexAtTheLimitOfAnArray",
     Linked + "from = \"Hub.OnEvent[65535]\"\nto = \"Rect.Draw\"\n",
     {{19, 8, "Hub.OnEvent[65535] is past the 2 outputs of \"Hub\" (OutCount 2)"}}},
    {"LinkIndexNotANumber",
     Linked + "from = \"Hub.OnEvent[+1]\"\nto = \"Rect.Draw\"\n",
     {{19, 8, "from must be \"Element.Output\", \"Element.Input\" or \"Element.Output[N]\""}}},
    {"LinkArrayWithoutIndex",
     Linked + "from = \"Hub.OnEvent\"\nto = \"Rect.Draw\"\n",
     {{19, 8, "OnEvent is an array of outputs: name one, as OnEvent[0]"}}},
    {"LinkSingleFieldWithIndex",
     Linked + "from = \"Box.OnRedraw[0]\"\nto = \"Hub.Fire\"\n",
     {{19, 8, "OnRedraw is a single link field, not an array"}}},
    {"LinkToHandlerWithIndex",
     Linked + "from = \"Box.OnRedraw\"\nto = \"Hub.Fire[0]\"\n",
     {{20, 6, "a handler has no index"}}},
    {"LinkFieldFilledTwice",
     Linked + "from = \"Box.OnRedraw\"\nto = \"Hub.Fire\"\n[[link]]\nfrom = \"Box.OnRedraw\"\nto = \"Rect.Draw\"\n",
     {{22, 8, "Box.OnRedraw is linked twice (first at line 18)"}}},
    {"LinkEventToValueOutput",
     Linked + "from = \"Box.OnRedraw\"\nto = \"Pt.Point\"\n",
     {{20, 6, "the output event Box.OnRedraw must reach an input handler; Pt.Point is a value output"}}},
    {"LinkDataInputToHandler",
     Linked + "from = \"Rect.Point1\"\nto = \"Hub.Fire\"\n",
     {{20, 6, "the data input Rect.Point1 must pull from a value output; Hub.Fire is an input handler"}}},
    {"LinkEndNotAPort",
     Linked + "from = \"Box\"\nto = \"Hub.Fire\"\n",
     {{19, 8, "from must be \"Element.Output\", \"Element.Input\" or \"Element.Output[N]\""}}},
    {"LinkWithoutTo", Linked + "from = \"Box.OnRedraw\"\n", {{18, 1, "the link has no to"}}},
};

// googletest finds this overload by the argument's type, so it has to stay in the namespace of
// TBadSchema. Without it a failing case would be shown as a dump of the struct's bytes instead of
// its name.
void PrintTo(const TBadSchema& c, std::ostream* out) { *out << c.Name; }

// Adds nothing to the googletest base but the parameter type. A table with another row type needs
// a fixture class of its own, as the two further down have.
class BadSchema : public testing::TestWithParam<TBadSchema> {};

// One body for the whole table: the row's text goes to the reader unchanged, and what comes back
// is compared as text.
TEST_P(BadSchema, IsReportedAtItsPositionWithItsMessage) {
    const TBadSchema& c = GetParam();
    TSchemaResult result = ReadSchema(c.Text, schematest::DataDir);
    // A single comparison covers the number of errors, their order, their positions and their
    // wording. On a failure googletest prints both lists, one error a line.
    EXPECT_EQ(ErrorList(result), Formatted(c.Errors));
}

// The last argument turns a row into the end of the test's name, so a single case can be picked
// with a filter such as Reader/BadSchema.IsReportedAtItsPositionWithItsMessage/TomlSyntax.
INSTANTIATE_TEST_SUITE_P(Reader, BadSchema, testing::ValuesIn(BadSchemas),
                         [](const testing::TestParamInfo<TBadSchema>& info) { return std::string(info.param.Name); });

// Has no field for errors because the rows have to read without one. Their dotted runs have 300
// parts, well past the limit of 256, so a depth check that mistook a string or a comment for a key
// would report them.
struct TKeyLikeText {
    const char* Name;
    // Being placed after Main, the keys in it are properties of the main form, so they must be
    // ones that SimpleForm has. The multi-line rows end their string with five quotes, two of text
    // and three that close it, and go on with a Hint line: a scan that ends the string at the
    // wrong quote would misread what follows.
    std::string Text;  // after the main form's own lines
};

// Text that is no key, however deep the key it looks like.
const TKeyLikeText KeyLikeTexts[] = {
    {"BasicString", "Caption = \"[" + Dotted(300) + "]\"\n"},
    {"BasicStringWithEscapedQuotes", "Caption = \"\\\" [" + Dotted(300) + "] \\\"\"\n"},
    {"LiteralString", "Caption = '[" + Dotted(300) + "]'\n"},
    {"MultiLineString", "Caption = \"\"\"\n\\\"\"\"\n[" + Dotted(300) + "]\n\"\"\"\"\"\nHint = \"\"\n"},
    {"MultiLineLiteralString", "Caption = '''\n[" + Dotted(300) + "]\n'''''\nHint = ''\n"},
    {"Comment", "# [" + Dotted(300) + "]\nCaption = \"x\" # " + Dotted(300) + " = 1\n"},
    {"FontNameInInlineTable", "Font = { Name = \"" + Dotted(300) + "\", Size = 9 }\n"},
};

// Same purpose as the overload for TBadSchema: the row's name in failure messages.
void PrintTo(const TKeyLikeText& c, std::ostream* out) { *out << c.Name; }

class KeyLikeText : public testing::TestWithParam<TKeyLikeText> {};

// The empty string stands for no errors at all, so a row also fails if its text is refused for a
// reason other than depth.
TEST_P(KeyLikeText, IsNoNesting) { EXPECT_EQ(ErrorList(ReadSchema(Main + GetParam().Text, schematest::DataDir)), ""); }

INSTANTIATE_TEST_SUITE_P(Reader, KeyLikeText, testing::ValuesIn(KeyLikeTexts),
                         [](const testing::TestParamInfo<TKeyLikeText>& info) { return std::string(info.param.Name); });

struct TPrintable {
    const char* Name;
    // Both are std::string because a row may hold a NUL: NulBellAndDelete gives the length 5
    // explicitly, as a plain literal would end after its first letter.
    std::string File, Message;
    std::string Printed;
};

// What a schema's text puts into a message cannot act on a terminal or
// start a line of its own.
const TPrintable Printables[] = {
    {"Escape", "s.toml", "unknown class \"\x1b[31mX\x1b[0m\"",
     "s.toml:2:3: error: unknown class \"\\x1b[31mX\\x1b[0m\""},
    {"LineBreakForgingALine", "s.toml", "x\ns.toml:1:1: error: forged",
     "s.toml:2:3: error: x\\ns.toml:1:1: error: forged"},
    {"TabAndCarriageReturn", "s.toml", "a\tb\rc", "s.toml:2:3: error: a\\tb\\rc"},
    {"NulBellAndDelete", "s.toml", std::string("a\0b\a\x7f", 5), "s.toml:2:3: error: a\\x00b\\x07\\x7f"},
    {"C1Controls", "s.toml", "\xC2\x80 \xC2\x85 \xC2\x9B", "s.toml:2:3: error: \\u{80} \\u{85} \\u{9b}"},
    {"Utf8StaysReadable", "s.toml", "\xC2\xA0Привет é 中 😀", "s.toml:2:3: error: \xC2\xA0Привет é 中 😀"},
    {"FileName", "a\x1b]0;title\a\nb.toml", "m", "a\\x1b]0;title\\x07\\nb.toml:2:3: error: m"},
    {"FileNameNotUtf8", "\xFF\xD0.toml", "m", "\\xff\\xd0.toml:2:3: error: m"},
    {"CutSequenceBeforeAnother", "s.toml", "\xE4\xB8\xD0\x9F", "s.toml:2:3: error: \\xe4\\xb8П"},
};

void PrintTo(const TPrintable& c, std::ostream* out) { *out << c.Name; }

class PrintableError : public testing::TestWithParam<TPrintable> {};

// Calls the formatter directly, without the reader, so it can be given file names and broken bytes
// that no schema text could carry into a message.
TEST_P(PrintableError, HasItsControlCharactersEscaped) {
    const TPrintable& c = GetParam();
    EXPECT_EQ(FormatSchemaError(c.File, {{2, 3}, c.Message}), c.Printed);
}

INSTANTIATE_TEST_SUITE_P(Reader, PrintableError, testing::ValuesIn(Printables),
                         [](const testing::TestParamInfo<TPrintable>& info) { return std::string(info.param.Name); });

// The same escaping seen from end to end. The TOML escapes in the name are decoded into a real ESC
// and a real line break, the reader quotes the name in its message, and only the formatter makes
// them visible again.
TEST(SchemaReader, QuotesTheSchemasControlCharactersEscaped) {
    TSchemaResult result =
        ReadSchema(Main + "[[element]]\nname = \"H\\u001B[2J\\nschema:1:1: error: x\"\nclass = \"Hub\"\n", ".");
    // An assertion that stops the test, because the next statement reads Errors[0].
    ASSERT_EQ(result.Errors.size(), 1u);
    // The line break comes out as a backslash and an n, so the text after it, made to look like a
    // second error at 1:1, stays inside the one line.
    EXPECT_EQ(FormatSchemaError("schema", result.Errors[0]),
              "schema:7:8: error: the element name \"H\\x1b[2J\\nschema:1:1: error: x\" is not an identifier (letters, "
              "digits and underscores, not first a digit)");
}

// The reader finds errors section by section; they come out in file order.
TEST(SchemaReader, ReportsSeveralErrorsInFileOrder) {
    std::string text = Main +                                            // lines 1-5
                       "Width = \"wide\"\n"                              // 6
                       "Font = { Size = 300, Color = \"clPurple2\" }\n"  // 7
                       "[[element]]\n"                                   // 8
                       "name = \"Hub\"\n"                                // 9
                       "class = \"Hub\"\n"                               // 10
                       "OutCount = 3\n"                                  // 11
                       "Count = 3\n"                                     // 12
                       "[[link]]\n"                                      // 13
                       "from = \"Hub.OnEvent[5]\"\n"                     // 14
                       "to = \"MainForm.Fire\"\n"                        // 15
                       "[resources]\n"                                   // 16
                       "X = \"text.png\"\n"                              // 17
                       "[extra]\n";                                      // 18
    TSchemaResult result = ReadSchema(text, schematest::DataDir);
    EXPECT_EQ(ErrorList(result),
              Formatted({
                  {6, 9, "Width must be an integer"},
                  {7, 17, "Font.Size is 300, outside 0..255"},
                  {7, 30, "unknown colour \"clPurple2\" (a name such as clRed, or an integer 0x00BBGGRR)"},
                  {12, 1, "class Hub has no property \"Count\""},
                  {14, 8, "Hub.OnEvent[5] is past the 3 outputs of \"Hub\" (OutCount 3)"},
                  {15, 6, "\"MainForm\" (SimpleForm) has no input handler or value output \"Fire\""},
                  {17, 5, "the icon file \"text.png\" is not a PNG image"},
                  {18, 2, "unknown top-level key \"extra\" (expected program, resources, element or link)"},
              }));
}

// The schema is UTF-8, but a property's text is stored with one byte for a character. The numero
// sign, three bytes in the schema, has to arrive as the single byte B9.
TEST(SchemaReader, TakesCyrillicTextAsCodePage1251Bytes) {
    TSchemaResult result = ReadSchema(Main + "Caption = \"Привет, мир! Ёё №\"\n", schematest::DataDir);
    // Stops here on an error, as the lines below rely on an element having been read.
    ASSERT_EQ(ErrorList(result), "");
    const TSchemaElement& form = result.Schema.Elements.at(0);
    // The result points into the class's own Properties array; the index below is computed from
    // that.
    const TPropertyInfo* caption = form.Class->FindProperty("Caption");
    ASSERT_NE(caption, nullptr);
    // Values runs parallel to the Properties of the element's class, so the distance of the
    // property from the start of that array is the index of its value.
    EXPECT_EQ(form.Values.at(static_cast<std::size_t>(caption - form.Class->Properties.data())).Str.str(),
              "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! \xA8\xB8 \xB9");
}

// A schema padded with a comment to exactly n bytes.
std::string SchemaOfSize(std::size_t n) {
    // The comment sign has to be in place before the padding, and n has to be at least Main.size()
    // + 1: the subtraction below is unsigned and would wrap to a huge count for a smaller n.
    std::string text = Main + "#";
    text.append(n - text.size(), '#');
    return text;
}

// Tests both sides of the limit: exactly MaxSchemaSize bytes are accepted, one more is not. The
// padding is a comment, so size is the only difference between the two texts.
TEST(SchemaReader, TakesTextUpTo16MiBAndRefusesMore) {
    EXPECT_EQ(ErrorList(ReadSchema(SchemaOfSize(MaxSchemaSize), ".")), "");
    // The refusal is the sole error and concerns the text as a whole, so it is placed at 1:1.
    EXPECT_EQ(ErrorList(ReadSchema(SchemaOfSize(MaxSchemaSize + 1), ".")),
              Formatted({{1, 1, "the file is larger than 16 MiB"}}));
}

// For tests that need a real file. googletest makes a new fixture object for each test and calls
// TearDown after it, so no test finds the file of the one before.
class SchemaFile : public testing::Test {
protected:
    // Removing a file that does not exist is no error for std::filesystem::remove, so this also
    // suits the test that never writes one.
    void TearDown() override { std::filesystem::remove(path); }
    TSchemaResult ReadWritten(const std::string& bytes) {
        // The stream is a temporary, destroyed at the end of this statement, so the bytes are
        // flushed and the file closed before it is read. Opening it truncates, which lets one test
        // write twice; binary mode keeps the bytes and the size exact.
        std::ofstream(path, std::ios::binary) << bytes;
        return ReadSchemaFile(path.string());
    }
    // The process id keeps test programs that run at the same time from sharing a file.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zelmo-schema-file-" + std::to_string(getpid()) + ".toml");
};

// The limit and the message are the same as for text handed over in memory.
TEST_F(SchemaFile, LargerThan16MiBIsRefusedBeforeItIsRead) {
    EXPECT_EQ(ErrorList(ReadWritten(SchemaOfSize(MaxSchemaSize))), "");
    EXPECT_EQ(ErrorList(ReadWritten(SchemaOfSize(MaxSchemaSize + 1))),
              Formatted({{1, 1, "the file is larger than 16 MiB"}}));
}

TEST_F(SchemaFile, NotUtf8IsReportedAtTheBadByte) {
    EXPECT_EQ(ErrorList(ReadWritten(Main + "Hint = \"x\"\nCaption = \"ab\xFF\xFF\"\n")),
              Formatted({{7, 14, "the file is not UTF-8 text"}}));
}

// Nothing is written in this test, so path names no file.
TEST_F(SchemaFile, MissingFileOrDirectoryCannotBeRead) {
    EXPECT_EQ(ErrorList(ReadSchemaFile(path.string())), Formatted({{1, 1, "cannot read the file"}}));
    // A directory does exist, so checking for existence alone would not produce this error.
    EXPECT_EQ(ErrorList(ReadSchemaFile(schematest::DataDir)), Formatted({{1, 1, "cannot read the file"}}));
}

}  // namespace
