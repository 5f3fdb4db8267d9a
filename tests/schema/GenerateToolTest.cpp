// `zelmo-schema generate` run as a build runs it: with --unit-name the files
// have the names the build gives them, whatever the program is called, and
// the depfile names all three.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/schema/SchemaTestSupport.h"

namespace {

namespace fs = std::filesystem;
using schematest::ReadBytes;

class GenerateTool : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zelmo-generate-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The exit code; the tool's standard error goes to err.
    int Run(const std::string& arguments) {
        std::string command =
            std::string(ZELMO_SCHEMA_TOOL) + " generate " + arguments + " 2>" + (dir / "err").string();
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
    const std::string schema = schematest::SourceDir + "/app/SimpleForm_41FA770.toml";
};

TEST_F(GenerateTool, NamesTheFilesAsTheBuildAsks) {
    fs::path out = dir / "out";
    ASSERT_EQ(Run(schema + " -o " + out.string() + " --unit-name unit --depfile " + (dir / "unit.d").string()), 0);
    std::string header = ReadBytes(out / "unit.h"), source = ReadBytes(out / "unit.cpp");
    std::string main = ReadBytes(out / "unit_main.h");
    EXPECT_NE(header.find("class TClassSimpleForm_41FA770 {"), std::string::npos);
    EXPECT_NE(source.find("\n#include \"unit.h\"\n"), std::string::npos);
    EXPECT_NE(main.find("\n#include \"unit.h\"\n"), std::string::npos);
    EXPECT_NE(main.find("\nusing TProgramContainer = TClassSimpleForm_41FA770;\n"), std::string::npos) << main;
    EXPECT_NE(main.find("\ninline TProgramContainer*& ProgramContainer = ClassSimpleForm_41FA770;\n"),
              std::string::npos)
        << main;
    EXPECT_FALSE(fs::exists(out / "zeSimpleForm_41FA770.h"));
    EXPECT_EQ(ReadBytes(dir / "unit.d"), (out / "unit.cpp").string() + " " + (out / "unit.h").string() + " " +
                                             (out / "unit_main.h").string() + ": " + schema + "\n");
    // The unit itself is the one named after the program, but for its own
    // header's name.
    std::string named = ReadBytes(schematest::SourceDir + "/app/zeSimpleForm_41FA770.cpp");
    const std::string include = "#include \"zeSimpleForm_41FA770.h\"";
    ASSERT_NE(named.find(include), std::string::npos);
    named.replace(named.find(include), include.size(), "#include \"unit.h\"");
    EXPECT_TRUE(source == named);
    EXPECT_TRUE(header == ReadBytes(schematest::SourceDir + "/app/zeSimpleForm_41FA770.h"));
}

TEST_F(GenerateTool, RefusesAUnitNameThatIsAPath) {
    for (const char* name : {"sub/unit", "..", "."}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Run(schema + " -o " + dir.string() + " --unit-name " + name), 2);
        EXPECT_TRUE(ReadBytes(dir / "err").starts_with("zelmo-schema: --unit-name takes a file name, not a path"));
    }
    EXPECT_FALSE(fs::exists(dir / "sub"));
}

}  // namespace
