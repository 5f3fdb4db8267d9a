#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kol/Params.h"

namespace {

struct LineCase {
    const char* line;
    std::vector<std::string> arguments;  // from index 0
};

TEST(ParamReader, SplitsTheCommandLineByTheLibraryRules) {
    const LineCase cases[] = {
        {"prog", {"prog"}},
        {"prog /ih", {"prog", "/ih"}},
        {"prog   /ih\t\x01x", {"prog", "/ih", "x"}},  // any run of codes 1 to 32
        {"prog \"a b\" c", {"prog", "a b", "c"}},     // quoted stretch, quotes dropped
        {"prog \"/ih\"", {"prog", "/ih"}},
        {"prog x\"a b\"y", {"prog", "x\"a b\"y"}},  // quotes kept unless they enclose
        {"prog \"a b\"c", {"prog", "\"a b\"c"}},
        {"prog \"\" x", {"prog", "x"}},  // an empty pair separates
        {"prog x \"\"", {"prog", "x"}},
        {"prog \"", {"prog", "\""}},        // one quote is too short to strip
        {"prog \"a b", {"prog", "\"a b"}},  // unclosed: runs to the end
        {"  prog  ", {"prog"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(kol::ParamCountOf(c.line), static_cast<int>(c.arguments.size()) - 1);
        for (std::size_t i = 0; i < c.arguments.size(); ++i)
            EXPECT_EQ(kol::ParamStrOf(c.line, static_cast<int>(i)).str(), c.arguments[i]) << "index " << i;
        EXPECT_TRUE(kol::ParamStrOf(c.line, static_cast<int>(c.arguments.size())).IsEmpty());
        EXPECT_TRUE(kol::ParamStrOf(c.line, -1).IsEmpty());
    }
}

TEST(ParamReader, RebuildsAWindowsCommandLineFromTheArgumentVector) {
    const char* argv[] = {"/usr/bin/zelmo", "a b", "", "c", "tab\there", "\"q\""};
    EXPECT_EQ(kol::JoinArguments(6, argv).str(), "/usr/bin/zelmo \"a b\" \"\" c \"tab\there\" \"q\"");
}

TEST(ParamReader, ReadsTheArgumentsTheProcessWasGiven) {
    // The vector as the shell hands it over: quoting is already undone.
    const char* argv[] = {"/opt/my apps/zelmo", "/ih", "two words", "", "last"};
    kol::SetArgumentVector(5, const_cast<char**>(argv));
    EXPECT_EQ(kol::ParamStr(0), "/opt/my apps/zelmo");
    EXPECT_EQ(kol::ParamStr(1), "/ih");
    EXPECT_EQ(kol::ParamStr(2), "two words");
    EXPECT_EQ(kol::ParamStr(3), "last");  // the empty argument reads as a separator
    EXPECT_EQ(kol::ParamCount(), 3);
}

TEST(ParamReader, TheProgramsNameNeverChangesTheArguments) {
    struct Case {
        const char* program;
    };
    const Case cases[] = {{"/tmp/a\"b/zelmo"}, {""}, {"\""}, {"\"\""}, {"/tmp/x\" /ih \"y"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const char* argv[] = {c.program, "/ih", "second"};
        kol::SetArgumentVector(3, const_cast<char**>(argv));
        EXPECT_EQ(kol::ParamStr(0), c.program);
        EXPECT_EQ(kol::ParamStr(1), "/ih");
        EXPECT_EQ(kol::ParamStr(2), "second");
        EXPECT_EQ(kol::ParamCount(), 2);
    }
    // Without arguments there are none, whatever the name.
    const char* alone[] = {"\"/ih"};
    kol::SetArgumentVector(1, const_cast<char**>(alone));
    EXPECT_EQ(kol::ParamCount(), 0);
    EXPECT_TRUE(kol::ParamStr(1).IsEmpty());
}

}  // namespace
