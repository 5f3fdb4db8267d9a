// A schema's own icons: PNG files beside it, checked when it is read, made
// the program's icon resources by the runner and compiled into a generated
// unit as the same bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "elements/window/zeSimpleForm.h"
#include "platform/qt/TestSupport.h"
#include "platform/win32/User.h"
#include "schema/Generator.h"
#include "schema/Runner.h"
#include "tests/schema/SchemaTestSupport.h"

namespace {

using schematest::DataDir;
using schematest::ErrorList;
using schematest::ReadBytes;

// Six lines: a program with its main form, then the icon table, whose
// entries start on line 7.
const std::string WithResources =
    "[program]\nname = \"P\"\n[[element]]\nname = \"MainForm\"\nclass = \"SimpleForm\"\n[resources]\n";

struct TBadIcon {
    const char* Name;
    std::string Entry;  // on line 7
    // Counted from 1 and pointing at the offending part. In X = ["icon16.png", "missing.png"] the
    // bracket is at 5, the first name takes 6 to 17, and the second opens at 20.
    int Column;
    std::string Message;
};

// Errors about a file or its image point at that file's name, even inside a list; errors about the
// icon's name point at column 1, where the key starts.
const TBadIcon BadIcons[] = {
    {"NotPng", "X = \"text.png\"", 5, "the icon file \"text.png\" is not a PNG image"},
    {"NotSquare", "X = \"wide.png\"", 5,
     "the icon image \"wide.png\" is 32 by 16; icons are square, at most 256 pixels"},
    {"MissingFile", "X = [\"icon16.png\", \"missing.png\"]", 20, "cannot read the icon file \"missing.png\""},
    {"Directory", "X = \".\"", 5, "cannot read the icon file \".\""},
    {"TwoImagesOfOneSize", "X = [\"icon16.png\", \"icon32.png\", \"other16.png\"]", 34,
     "the icon \"X\" has two images of 16 pixels"},
    {"BuiltInName", "ZELM = \"icon16.png\"", 1, "the icon \"ZELM\" is built in"},
    {"EmptyList", "X = []", 5, "an icon group is a PNG file's name or a list of them"},
    {"NameNotAnIdentifier", "\"my icon\" = \"icon16.png\"", 1,
     "the icon name \"my icon\" is not made of letters, digits and underscores"},
};

// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const TBadIcon& c, std::ostream* out) { *out << c.Name; }

class BadIcon : public testing::TestWithParam<TBadIcon> {};

TEST_P(BadIcon, IsReportedAtItsFile) {
    const TBadIcon& c = GetParam();
    // File names in the entry are looked up relative to DataDir, the second argument.
    TSchemaResult result = ReadSchema(WithResources + c.Entry + "\n", DataDir);
    EXPECT_EQ(ErrorList(result),
              FormatSchemaError("schema", {{7, static_cast<std::uint32_t>(c.Column)}, c.Message}) + "\n");
    // A list with one bad file leaves no partial icon behind, even when its other files are good.
    EXPECT_TRUE(result.Schema.Icons.empty());
}

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(SchemaIcons, BadIcon, testing::ValuesIn(BadIcons),
                         [](const testing::TestParamInfo<TBadIcon>& info) { return std::string(info.param.Name); });

TEST(SchemaIcons, FileLargerThan1MiBIsRefused) {
    // The process id keeps test runs going on at the same time from sharing the file.
    std::filesystem::path big =
        std::filesystem::temp_directory_path() / ("zelmo-big-icon-" + std::to_string(getpid()) + ".png");
    std::string bytes = ReadBytes(DataDir + "/icon16.png");
    // One byte over the limit: 1048576 + 1. The beginning is still that of a real PNG and the rest
    // is filled with zero bytes, so the size is what gets it refused.
    bytes.resize((1u << 20) + 1);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the schema is read.
    std::ofstream(big, std::ios::binary) << bytes;
    TSchemaResult result = ReadSchema(WithResources + "X = \"" + big.string() + "\"\n", DataDir);
    std::filesystem::remove(big);
    std::string message = "the icon file \"" + big.string() + "\" is larger than 1 MiB";
    EXPECT_EQ(ErrorList(result), FormatSchemaError("schema", {{7, 5}, message}) + "\n");
}

// The icon's images as the generated unit writes them: the bytes of the
// array of that name.
std::string ArrayBytes(const std::string& source, const std::string& array) {
    std::string opening = "const unsigned char " + array + "[] = {";
    std::size_t begin = source.find(opening);
    // This text stands in for the bytes, so a missing array fails the comparison by itself.
    if (begin == std::string::npos) return "no array " + array;
    begin += opening.size();
    std::istringstream in(source.substr(begin, source.find("};", begin) - begin));
    std::string bytes;
    // Each token looks like 0x89 with a comma after it; stoul accepts the prefix in base 16 and
    // stops at the comma.
    for (std::string token; in >> token;) bytes += static_cast<char>(std::stoul(token, nullptr, 16));
    return bytes;
}

class OwnIcon : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ErrorList(Read()), ""); }
    // Stays for the whole process: its images are the program's resources
    // once added.
    static const TSchemaResult& Read() {
        // Read on the first call only, so every test sees the same object and the reference below
        // stays valid.
        static const TSchemaResult result = ReadSchemaFile(DataDir + "/icons.toml");
        return result;
    }
    const TSchema& schema = Read().Schema;
};

TEST_F(OwnIcon, ReadsTheFilesBesideTheSchemaOneImageASize) {
    ASSERT_EQ(schema.Icons.size(), 1u);
    const TSchemaIcon& icon = schema.Icons[0];
    EXPECT_EQ(icon.Name, "OWNICON");
    // Sizes, Files and Images share their index: entry 0 is the 16 pixel image in all three, entry
    // 1 the 32 pixel one.
    EXPECT_EQ(icon.Sizes, (std::vector<int>{16, 32}));
    // Normalized as text, without touching the disk, to match the form in which the paths are
    // stored.
    std::string path16 = std::filesystem::path(DataDir + "/icon16.png").lexically_normal().string();
    std::string path32 = std::filesystem::path(DataDir + "/icon32.png").lexically_normal().string();
    EXPECT_EQ(icon.Files, (std::vector<std::string>{path16, path32}));
    EXPECT_EQ(icon.Images, (std::vector<std::string>{ReadBytes(path16), ReadBytes(path32)}));
}

TEST_F(OwnIcon, BecomesLoadableOnceAddedAndIsTheMainFormsIcon) {
    // Icon resources are the process's: a fresh one has none of that name
    // until the schema's are added.
    EXPECT_EXIT(
        {
            bool before = LoadIcon(HInstance, "OWNICON") == 0;
            AddSchemaIcons(schema);
            bool after = LoadIcon(HInstance, "OWNICON") != 0;
            std::fprintf(stderr, "before: %s, after: %s\n", before ? "none" : "an icon", after ? "an icon" : "none");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "before: none, after: an icon");

    // The static makes the icons go in once per process even if the test is repeated; the comma
    // gives the variable a value to hold. The child process above added them only to itself.
    static const bool added = (AddSchemaIcons(schema), true);
    ASSERT_TRUE(added);
    HICON icon = LoadIcon(HInstance, "OWNICON");
    ASSERT_NE(icon, 0u);
    EXPECT_EQ(platformtest::IconSizes(icon), (std::vector<int>{16, 32}));
    // The built-in icon still has its own three sizes, so adding the schema's icon has not
    // disturbed it.
    EXPECT_EQ(platformtest::IconSizes(LoadIcon(HInstance, "ZELM")), (std::vector<int>{16, 32, 48}));

    WinVCL_Startup();
    // Runs only if no main form exists yet, as another test in the same process may have created
    // it. The icons were added earlier, so the name can be found when the container builds its
    // form.
    if (!AppMainForm) zeSimpleForm_Startup();
    auto* program = new TSchemaContainer(schema);
    ASSERT_NE(program->MainForm->IconHandle, 0u);
    EXPECT_EQ(platformtest::IconSizes(program->MainForm->IconHandle), (std::vector<int>{16, 32}));
    delete program;
}

TEST_F(OwnIcon, GeneratedUnitHoldsTheImageBytesAndAddsThem) {
    TGeneratedUnit unit = GenerateUnit(schema);
    for (int size : {16, 32}) {
        std::string array = "Icon_OWNICON_" + std::to_string(size);
        // The images are stored with 16 first and 32 second. The plain comparison keeps binary
        // data out of the failure message.
        EXPECT_TRUE(ArrayBytes(unit.Source, array) == schema.Icons[0].Images[size == 16 ? 0 : 1]) << array;
        // The array's own name appears twice, as data and under sizeof, so each image is
        // registered with its own length.
        EXPECT_NE(unit.Source.find("    AddIconResource(\"OWNICON\", " + array + ", sizeof " + array + ");\n"),
                  std::string::npos)
            << unit.Source;
    }
    // The form refers to the icon by name, the same name under which the images are registered.
    EXPECT_NE(unit.Source.find("MainForm->IconHandle = LoadIcon(HInstance, \"OWNICON\");"), std::string::npos);
}

}  // namespace
