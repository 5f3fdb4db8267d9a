// `zelmo-schema draw` run as a user runs it: the picture on standard output
// or in the file -o names, in the format its extension names; a schema with
// errors gives what `check` gives, the same exit code, and no picture.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "schema/Draw.h"
#include "schema/Schema.h"

namespace {

namespace fs = std::filesystem;

// ZELMO_SOURCE_DIR has to be a string literal defined by the build, so the tests find the schema
// whatever directory they are started from.
const std::string SourceDir = ZELMO_SOURCE_DIR;
const std::string TestSchema = SourceDir + "/app/SimpleForm_41FA770.toml";

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an empty
// string, the same as an empty file, so tests that care whether a file is there ask fs::exists as
// well.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Makes one shell word of any text. Inside single quotes only the quote itself is special, so each
// one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s', and an
// empty argument still becomes a word of its own.
std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct TRun {
    // Stays at -1 for a run without a normal exit, a value no exit code can take.
    int Status = -1;
    std::string Out, Err;
};

class DrawTool : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's files.
        dir = fs::temp_directory_path() / ("zelmo-draw-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    TRun Run(const std::vector<std::string>& args) {
        std::string command = Quoted(ZELMO_SCHEMA_TOOL);
        for (const std::string& a : args) command += " " + Quoted(a);
        fs::path out = dir / "stdout", err = dir / "stderr";
        // Input comes from /dev/null, so a tool that tried to read would meet end of file instead
        // of hanging the test. The two streams go to separate files so that each can be compared
        // alone.
        command += " </dev/null >" + Quoted(out.string()) + " 2>" + Quoted(err.string());
        int status = std::system(command.c_str());
        TRun run;
        // std::system gives a wait status, not an exit code, so the code has to be unpacked before
        // it can be compared with 0, 1 or 2.
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.Out = ReadBytes(out);
        run.Err = ReadBytes(err);
        // The captures go once they are read, so that what remains in dir is what the test or the
        // tool put there.
        fs::remove(out);
        fs::remove(err);
        return run;
    }

    // The expected bytes, drawn by the library in this process from the same schema the tool is
    // given. It uses EXPECT because the ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    std::string Picture(TPictureFormat format) {
        TSchemaResult result = ReadSchemaFile(TestSchema);
        EXPECT_TRUE(result.Errors.empty());
        TPicture picture = DrawSchema(result.Schema, format);
        EXPECT_EQ(picture.Error, "");
        return picture.Data;
    }

    fs::path dir;
};

TEST_F(DrawTool, WritesSvgToStandardOutputOrToTheFileNamed) {
    std::string svg = Picture(TPictureFormat::Svg);
    TRun run = Run({"draw", TestSchema});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both pictures in full.
    EXPECT_TRUE(run.Out == svg) << "the tool's picture differs from the library's";
    fs::path file = dir / "picture.svg";
    run = Run({"draw", TestSchema, "-o", file.string()});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(ReadBytes(file) == svg);
    // The option may come first.
    fs::remove(file);
    // With the earlier file removed, the match below must come from this run.
    EXPECT_EQ(Run({"draw", "-o", file.string(), TestSchema}).Status, 0);
    EXPECT_TRUE(ReadBytes(file) == svg);
}

TEST_F(DrawTool, TakesTheFormatFromTheExtension) {
    struct TCase {
        const char* Name;
        TPictureFormat Format;
        const char* Start;
    };
    // The upper-case name shows that the extension's case does not matter. The hex escape stops
    // before the P, which is no hex digit, so that start is four bytes long.
    const TCase cases[] = {
        {"p.svg", TPictureFormat::Svg, "<?xml"},
        {"P.PNG", TPictureFormat::Png, "\x89PNG"},
        {"p.dot", TPictureFormat::Dot, "digraph SimpleForm_41FA770 {"},
        {"p.gv", TPictureFormat::Dot, "digraph SimpleForm_41FA770 {"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::path file = dir / c.Name;
        TRun run = Run({"draw", TestSchema, "-o", file.string()});
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Err, "");
        std::string bytes = ReadBytes(file);
        // Checked apart from the comparison below, which would also pass if the tool and the
        // library agreed on the wrong format.
        EXPECT_TRUE(bytes.starts_with(c.Start));
        EXPECT_TRUE(bytes == Picture(c.Format));
    }
}

TEST_F(DrawTool, RefusesBadUsageWithoutWritingAnything) {
    struct TCase {
        std::vector<std::string> Args;
        const char* Message;
    };
    // Kept outside the table so that its absence can be checked once all the cases have run.
    std::string pdf = (dir / "p.pdf").string();
    const TCase cases[] = {
        {{"draw"}, "draw needs a schema file"},
        {{"draw", TestSchema, "-o", pdf}, "cannot tell the format of "},
        {{"draw", TestSchema, "-o"}, "-o needs a value"},
        {{"draw", TestSchema, TestSchema}, "draw takes one schema file"},
        {{"draw", TestSchema, "--scale"}, "unknown option --scale"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        TRun run = Run(c.Args);
        EXPECT_EQ(run.Status, 2);
        // Only the start is compared, because more text follows: the usage, and for the unknown
        // extension first the rest of the message.
        EXPECT_TRUE(run.Err.starts_with(std::string("zelmo-schema: ") + c.Message)) << run.Err;
        EXPECT_NE(run.Err.find("zelmo-schema draw FILE [-o OUT]"), std::string::npos) << "the usage follows";
        EXPECT_EQ(run.Out, "");
    }
    EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(DrawTool, ReportsAFileItCannotWrite) {
    // The directory named missing is never made, so the file cannot be created. The schema itself
    // is good, and the exit code is 1, where bad usage and bad schemas give 2.
    fs::path file = dir / "missing" / "p.svg";
    TRun run = Run({"draw", TestSchema, "-o", file.string()});
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Err.starts_with("zelmo-schema: cannot write " + file.string())) << run.Err;
}

// Errors at their positions, as `check` reports them, and not a byte of a
// picture: no file, not even an emptied one where a picture was before.
TEST_F(DrawTool, GivesTheErrorsOfCheckAndNoPictureForABadSchema) {
    fs::path bad = dir / "bad.toml";
    WriteBytes(bad,
               "[program]\n"
               "name = \"Bad\"\n"
               "[[element]]\n"
               "name = \"MainForm\"\n"
               "class = \"SimpleForm\"\n"
               "Width = \"wide\"\n"
               "[[link]]\n"
               "from = \"MainForm.OnShow\"\n"
               "to = \"MainForm.Fire\"\n");
    TRun check = Run({"check", bad.string()});
    // Stops here on any other result, since this run's error text is the expected value for all
    // the draw runs below.
    ASSERT_EQ(check.Status, 2);
    EXPECT_TRUE(check.Err.starts_with(bad.string() + ":6:9: error: ")) << check.Err;
    EXPECT_NE(check.Err.find(bad.string() + ":9:6: error: "), std::string::npos) << check.Err;

    fs::path fresh = dir / "fresh.svg", old = dir / "old.png";
    WriteBytes(old, "an older picture");
    // The first element names its type so that the list's type can be deduced; the braces after it
    // convert to the same vector.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"draw", bad.string()},
                                                 {"draw", bad.string(), "-o", fresh.string()},
                                                 {"draw", bad.string(), "-o", old.string()}}) {
        SCOPED_TRACE(args.back());
        TRun run = Run(args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Err, check.Err);
        EXPECT_EQ(run.Out, "");
    }
    EXPECT_FALSE(fs::exists(fresh));
    // Fails if the output is opened for writing before the schema is found good, since opening
    // alone would empty the file.
    EXPECT_EQ(ReadBytes(old), "an older picture");
}

TEST_F(DrawTool, ReportsAMissingSchemaAsCheckDoes) {
    // Both commands get the same path string, so messages that quote it can be compared whole.
    std::string missing = (dir / "none.toml").string();
    TRun check = Run({"check", missing});
    TRun draw = Run({"draw", missing, "-o", (dir / "p.svg").string()});
    EXPECT_EQ(check.Status, 2);
    EXPECT_EQ(draw.Status, 2);
    EXPECT_EQ(draw.Err, check.Err);
    EXPECT_FALSE(fs::exists(dir / "p.svg"));
}

}  // namespace
