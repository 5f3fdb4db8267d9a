// A schema's own icons: PNG files beside it, checked when it is read, made
// the program's icon resources by the runner and compiled into a generated
// unit as the same bytes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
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

// Copies the contents out from behind the pointers, so that comparing two lists compares image
// bytes and not addresses.
std::vector<std::string> ImageBytes(const TSchemaIcon& icon) {
    std::vector<std::string> bytes;
    for (const auto& image : icon.Images) bytes.push_back(*image);
    return bytes;
}

// Six lines: a program with its main form, then the icon table, whose
// entries start on line 7.
const std::string WithResources =
    "[program]\nname = \"P\"\n[[element]]\nname = \"MainForm\"\nclass = \"SimpleForm\"\n[resources]\n";

const std::string NotBeneath = " is not beneath the schema's folder: name it from there, without \"..\"";

struct TBadIcon {
    const char* Name;
    std::string Entry;  // on line 7
    // Counted from 1 within the entry. In X = "text.png" the opening quote is the fifth character,
    // so a file is reported at 5; an error in the icon's name is reported at 1.
    int Column;
    std::string Message;
};

// In a list the column is that of the file at issue, not of the bracket. In X = ["icon16.png",
// "missing.png"] the first name fills columns 6 to 17, and the quote of the second stands at 20.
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
    {"DamagedImageData", "X = \"damaged16.png\"", 5,
     "the icon image \"damaged16.png\" is a damaged PNG image: it does not decode"},
    // Icons come from the schema's folder and below. Whatever lies outside,
    // an image, another file or nothing, the message is the same.
    {"AbsolutePathToAnIcon", "X = \"" + DataDir + "/icon16.png\"", 5,
     "the icon file \"" + DataDir + "/icon16.png\"" + NotBeneath},
    {"AbsolutePathToAnotherFile", "X = \"/etc/passwd\"", 5, "the icon file \"/etc/passwd\"" + NotBeneath},
    {"AbsolutePathToNothing", "X = \"/nonexistent/x.png\"", 5, "the icon file \"/nonexistent/x.png\"" + NotBeneath},
    {"ParentFolder", "X = \"../data/icon16.png\"", 5, "the icon file \"../data/icon16.png\"" + NotBeneath},
    {"ParentFolderLater", "X = \"./../data/icon16.png\"", 5, "the icon file \"./../data/icon16.png\"" + NotBeneath},
    {"ParentFolderLast", "X = \"icon16.png/..\"", 5, "the icon file \"icon16.png/..\"" + NotBeneath},
    // A dependency file names each icon file on its one line.
    {"LineBreakInName", "X = \"icon16.png\\nx\"", 5, "the icon file's name \"icon16.png\nx\" holds a line break"},
    {"CarriageReturnInName", "X = \"icon16.png\\r\"", 5, "the icon file's name \"icon16.png\r\" holds a line break"},
};

// GoogleTest finds this overload through the parameter's type and prints the case's name; without
// it a failure would show the struct as raw bytes.
void PrintTo(const TBadIcon& c, std::ostream* out) { *out << c.Name; }

class BadIcon : public testing::TestWithParam<TBadIcon> {};

// Comparing the whole error list also proves that nothing else is reported. The group must be
// missing from the schema too, even when one of its files could be read.
TEST_P(BadIcon, IsReportedAtItsFile) {
    const TBadIcon& c = GetParam();
    TSchemaResult result = ReadSchema(WithResources + c.Entry + "\n", DataDir);
    EXPECT_EQ(ErrorList(result),
              FormatSchemaError("schema", {{7, static_cast<std::uint32_t>(c.Column)}, c.Message}) + "\n");
    EXPECT_TRUE(result.Schema.Icons.empty());
}

INSTANTIATE_TEST_SUITE_P(SchemaIcons, BadIcon, testing::ValuesIn(BadIcons),
                         [](const testing::TestParamInfo<TBadIcon>& info) { return std::string(info.param.Name); });

TEST(SchemaIcons, DamagedImageIsReportedWithoutTheDecodersOwnMessages) {
    // The capture has to start before the schema is read, since the image is decoded during the
    // read.
    testing::internal::CaptureStderr();
    TSchemaResult result = ReadSchema(WithResources + "X = \"damaged16.png\"\n", DataDir);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(result.Errors.size(), 1u);
}

// A folder of its own for a schema's icons, removed after the test.
class IconFolder : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(folder / "sub"); }
    // remove_all deletes symbolic links without following them, so the links that IconBeneath
    // makes to the data folder leave its files alone.
    void TearDown() override { std::filesystem::remove_all(folder); }
    void Write(const std::string& name, const std::string& bytes) {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before a later Read. The folder part of the name must already exist.
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    TSchemaResult Read(const std::string& entries) { return ReadSchema(WithResources + entries, folder.string()); }
    // The process id keeps test processes that run at the same time out of each other's folder.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zelmo-icon-folder-" + std::to_string(getpid()));
};

TEST_F(IconFolder, FileLargerThan1MiBIsRefused) {
    std::string bytes = ReadBytes(DataDir + "/icon16.png");
    // Fills a good icon up with zeros to 1,048,577 bytes, one more than the limit.
    bytes.resize((1u << 20) + 1);
    Write("big.png", bytes);
    EXPECT_EQ(ErrorList(Read("X = \"big.png\"\n")),
              FormatSchemaError("schema", {{7, 5}, "the icon file \"big.png\" is larger than 1 MiB"}) + "\n");
}

struct TLinkedIcon {
    const char* Name;
    // Put between quotes in the entry as it stands, so it must need no TOML escapes.
    std::string File;
    std::string Message;  // none: read
};

const std::string ThroughALink = "\" goes through a symbolic link, which icons may not";

// LinkUpAndBackDown ends at the real sub/icon16.png inside the folder and is still refused: a link
// anywhere on the way counts, not just where the path ends.
const TLinkedIcon LinkedIcons[] = {
    {"InASubfolder", "sub/icon16.png", ""},
    {"InASubfolderSpelledLoosely", "./sub//icon16.png", ""},
    {"LinkToAnIcon", "link.png", "the icon file \"link.png" + ThroughALink},
    {"LinkToNothing", "dangling.png", "the icon file \"dangling.png" + ThroughALink},
    {"LinkToAFolder", "linked/icon16.png", "the icon file \"linked/icon16.png" + ThroughALink},
    {"LinkUpAndBackDown", "sub/up/sub/icon16.png", "the icon file \"sub/up/sub/icon16.png" + ThroughALink},
    // Opened without waiting for a writer, and no regular file.
    {"Fifo", "fifo.png", "cannot read the icon file \"fifo.png\""},
    {"FileAsAFolder", "sub/icon16.png/x.png", "cannot read the icon file \"sub/icon16.png/x.png\""},
    {"TrailingSlash", "sub/icon16.png/", "cannot read the icon file \"sub/icon16.png/\""},
    {"Empty", "", "cannot read the icon file \"\""},
};

void PrintTo(const TLinkedIcon& c, std::ostream* out) { *out << c.Name; }

class IconBeneath : public IconFolder, public testing::WithParamInterface<TLinkedIcon> {
protected:
    void SetUp() override {
        // Must come first, as it creates the folder and the "sub" inside it that the files and
        // links below go into.
        IconFolder::SetUp();
        Write("sub/icon16.png", ReadBytes(DataDir + "/icon16.png"));
        std::filesystem::create_symlink(DataDir + "/icon16.png", folder / "link.png");
        std::filesystem::create_symlink("/nonexistent/x.png", folder / "dangling.png");
        std::filesystem::create_directory_symlink(DataDir, folder / "linked");
        // A relative link starts from the folder it lies in, so "sub/up" leads back to the top of
        // the test's folder.
        std::filesystem::create_directory_symlink("..", folder / "sub" / "up");
        // A plain open of a FIFO for reading blocks until a writer comes, and none does here; a
        // reader that waited would hang the test.
        ASSERT_EQ(mkfifo((folder / "fifo.png").c_str(), 0600), 0);
    }
};

// An empty message marks a path that must be accepted. Both such spellings have to give the same
// absolute path, without the "./" and the doubled slash.
TEST_P(IconBeneath, IsReadOnlyFromTheSchemasFolderWithoutLinks) {
    const TLinkedIcon& c = GetParam();
    TSchemaResult result = Read("X = \"" + c.File + "\"\n");
    EXPECT_EQ(ErrorList(result), c.Message.empty() ? "" : FormatSchemaError("schema", {{7, 5}, c.Message}) + "\n");
    if (c.Message.empty()) {
        ASSERT_EQ(result.Schema.Icons.size(), 1u);
        EXPECT_EQ(result.Schema.Icons[0].Files,
                  std::vector<std::string>{std::filesystem::absolute(folder / "sub" / "icon16.png").string()});
        EXPECT_EQ(ImageBytes(result.Schema.Icons[0]), std::vector<std::string>{ReadBytes(DataDir + "/icon16.png")});
    }
}

INSTANTIATE_TEST_SUITE_P(SchemaIcons, IconBeneath, testing::ValuesIn(LinkedIcons),
                         [](const testing::TestParamInfo<TLinkedIcon>& info) { return std::string(info.param.Name); });

// PNG stores chunk lengths and checksums with the high byte first: 1000 becomes 00 00 03 E8.
std::string BigEndian32(std::size_t n) {
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((n >> shift) & 0xFF);
    return bytes;
}

// The checksum PNG puts at the end of each chunk, worked out bit by bit without a table.
std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    // Read as unsigned char, since a signed byte from 0x80 up would be sign-extended and disturb
    // the upper bits of crc.
    for (unsigned char b : bytes) {
        crc ^= b;
        // The subtraction gives all ones when the low bit is set and zero when it is not, so the
        // polynomial is applied only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The PNG image made size bytes long by a chunk of padding before its end
// chunk, which a decoder skips.
std::string PaddedPng(const std::string& png, std::size_t size) {
    // The end chunk has no data and takes 12 bytes: length, type and checksum at four bytes each.
    std::size_t end = png.size() - 12;
    // The new chunk needs 12 bytes besides its data, so a PNG of 300 bytes padded to 1000 gets 688
    // zeros. The size must be at least 12 more than the image's, or the unsigned subtraction
    // wraps.
    std::string chunk = "paDd" + std::string(size - png.size() - 12, '\0');
    // The checksum covers type and data, but the length counts the data alone, hence the 4 taken
    // off.
    return png.substr(0, end) + BigEndian32(chunk.size() - 4) + chunk + BigEndian32(Crc32(chunk)) + png.substr(end);
}

// Sixteen groups come to 16,000,000 bytes, within the 16,777,216 of 16 MiB; a seventeenth would
// pass it. Each group counts in full towards the total although they share one image in memory.
TEST_F(IconFolder, FileNamedByManyGroupsIsReadOnceAndTheTotalIsBounded) {
    // Seventeen groups of the same million bytes: sixteen fit. Named so that
    // file order and the order of names differ.
    Write("big.png", PaddedPng(ReadBytes(DataDir + "/icon16.png"), 1000000));
    Write("small.png", ReadBytes(DataDir + "/icon32.png"));
    std::string entries;
    for (int group = 17; group >= 1; --group) entries += "G" + std::to_string(100 + group) + " = \"big.png\"\n";
    // Comes after the refused group and is still small enough to fit, which shows that reading
    // goes on past the error.
    entries += "SMALL = \"small.png\"\n";
    TSchemaResult result = Read(entries);
    // The seventeenth, the last in the file, on line 23.
    std::string message = "the icon file \"big.png\" takes the icons past 16 MiB, as much as a schema may embed";
    EXPECT_EQ(ErrorList(result), FormatSchemaError("schema", {{23, 8}, message}) + "\n");
    // The sixteen groups that fit and SMALL. They are sorted by name, so G102 leads although it
    // was written last of the sixteen.
    ASSERT_EQ(result.Schema.Icons.size(), 17u);
    EXPECT_EQ(result.Schema.Icons.front().Name, "G102");
    EXPECT_EQ(result.Schema.Icons.back().Name, "SMALL");
    for (std::size_t i = 0; i < 16; ++i) {
        ASSERT_EQ(result.Schema.Icons[i].Images.size(), 1u);
        // Compares addresses: all sixteen groups must hold the very same image, not equal copies.
        EXPECT_EQ(result.Schema.Icons[i].Images[0].get(), result.Schema.Icons[0].Images[0].get()) << i;
    }
    EXPECT_EQ(result.Schema.Icons[0].Images[0]->size(), 1000000u);
}

// The icon's images as the generated unit writes them: the bytes of the
// array of that name.
std::string ArrayBytes(const std::string& source, const std::string& array) {
    std::string opening = "const unsigned char " + array + "[] = {";
    std::size_t begin = source.find(opening);
    // A text no image can equal, so a missing array fails the caller's comparison.
    if (begin == std::string::npos) return "no array " + array;
    begin += opening.size();
    std::istringstream in(source.substr(begin, source.find("};", begin) - begin));
    std::string bytes;
    // Tokens are split at white space. In base 16 stoul accepts a leading 0x and stops at the
    // comma, so "0x89," gives 0x89.
    for (std::string token; in >> token;) bytes += static_cast<char>(std::stoul(token, nullptr, 16));
    return bytes;
}

class OwnIcon : public testing::Test {
protected:
    // Checks the errors before each test, although the file is read only once.
    void SetUp() override { ASSERT_EQ(ErrorList(Read()), ""); }
    // Stays for the whole process: its images are the program's resources
    // once added.
    static const TSchemaResult& Read() {
        static const TSchemaResult result = ReadSchemaFile(DataDir + "/icons.toml");
        return result;
    }
    // Bound while the fixture is constructed, so the first read happens before SetUp looks at its
    // errors.
    const TSchema& schema = Read().Schema;
};

// Sizes, Files and Images run in parallel: the same index means the same image in all three.
TEST_F(OwnIcon, ReadsTheFilesBesideTheSchemaOneImageASize) {
    ASSERT_EQ(schema.Icons.size(), 1u);
    const TSchemaIcon& icon = schema.Icons[0];
    EXPECT_EQ(icon.Name, "OWNICON");
    EXPECT_EQ(icon.Sizes, (std::vector<int>{16, 32}));
    std::string path16 = std::filesystem::path(DataDir + "/icon16.png").lexically_normal().string();
    std::string path32 = std::filesystem::path(DataDir + "/icon32.png").lexically_normal().string();
    EXPECT_EQ(icon.Files, (std::vector<std::string>{path16, path32}));
    EXPECT_EQ(ImageBytes(icon), (std::vector<std::string>{ReadBytes(path16), ReadBytes(path32)}));
}

// The exit test runs its block in a child process, so the icons added there do not reach this one.
// It has to come before the call below that adds them here, or the child could start with the icon
// already present.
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

    // The static initialiser adds the icons once per process, even if the test body runs again.
    static const bool added = (AddSchemaIcons(schema), true);
    ASSERT_TRUE(added);
    HICON icon = LoadIcon(HInstance, "OWNICON");
    ASSERT_NE(icon, 0u);
    EXPECT_EQ(platformtest::IconSizes(icon), (std::vector<int>{16, 32}));
    // The built-in icon must keep its own three sizes after the schema's icon is added.
    EXPECT_EQ(platformtest::IconSizes(LoadIcon(HInstance, "ZELM")), (std::vector<int>{16, 32, 48}));

    WinVCL_Startup();
    // The startup is skipped when an earlier test in this process has already created the main
    // form.
    if (!AppMainForm) zeSimpleForm_Startup();
    auto* program = new TSchemaContainer(schema);
    ASSERT_NE(program->MainForm->IconHandle, 0u);
    EXPECT_EQ(platformtest::IconSizes(program->MainForm->IconHandle), (std::vector<int>{16, 32}));
    delete program;
}

// Reads the arrays back out of the generated text and compares them with the schema's images, then
// looks for the calls that register them and the line that gives the form its icon.
TEST_F(OwnIcon, GeneratedUnitHoldsTheImageBytesAndAddsThem) {
    TGeneratedUnit unit = GenerateUnit(schema);
    for (int size : {16, 32}) {
        std::string array = "Icon_OWNICON_" + std::to_string(size);
        // The index follows the order of the sizes, 16 before 32. EXPECT_TRUE keeps a mismatch
        // from printing binary data.
        EXPECT_TRUE(ArrayBytes(unit.Source, array) == *schema.Icons[0].Images[size == 16 ? 0 : 1]) << array;
        EXPECT_NE(unit.Source.find("    AddIconResource(\"OWNICON\", " + array + ", sizeof " + array + ");\n"),
                  std::string::npos)
            << unit.Source;
    }
    EXPECT_NE(unit.Source.find("MainForm->IconHandle = LoadIcon(HInstance, \"OWNICON\");"), std::string::npos);
}

}  // namespace
