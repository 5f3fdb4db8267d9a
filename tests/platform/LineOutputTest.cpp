// Lines out of the program: appended whole, owner-only, never mixed with
// another writer's, and a destination that cannot be opened says why.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/LineOutput.h"

namespace {

// The destination lies in a fresh directory and does not exist until a test opens it, so a first
// open also tests creation.
class LineOutput : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelmo-lines-XXXXXX").string();
        // mkdtemp replaces the X's within the buffer it is given, so pattern holds the real name
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
        path = directory + "/trace.jsonl";
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::vector<std::string> Lines() {
        std::ifstream in(path);
        std::vector<std::string> lines;
        // getline drops the newline and also returns a last stretch without one, so a torn write
        // would show as an extra or a short line.
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::string directory, path;
};

TEST_F(LineOutput, AppendsToWhatIsThereAndCreatesTheFileForItsOwnerOnly) {
    std::string error;
    {
        // The block ends the first output's life, so the second Open meets a file that already
        // holds a line.
        auto out = TLineOutput::Open(path, error);
        ASSERT_NE(out, nullptr) << error;
        out->Write("first\n");
    }
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    auto again = TLineOutput::Open(path, error);
    ASSERT_NE(again, nullptr);
    again->Write("second\n");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(LineOutput, ADestinationThatCannotBeOpenedSaysWhy) {
    std::string error;
    EXPECT_EQ(TLineOutput::Open(directory + "/no/such/dir/x", error), nullptr);
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_EQ(TLineOutput::Open(directory, error), nullptr);  // a directory
    EXPECT_EQ(error, "Is a directory");
}

// Two programs appending long lines to one file at once: every line comes
// out whole.
TEST_F(LineOutput, TwoWritersNeverMixWithinALine) {
    constexpr int lines = 2000;
    std::vector<pid_t> writers;
    for (char mark : {'a', 'b'}) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::string error;
            auto out = TLineOutput::Open(path, error);
            std::string line(300, mark);
            line += '\n';
            for (int i = 0; i < lines && out; ++i) out->Write(line);
            // _Exit ends the child here; falling through would run the rest of the test and
            // TearDown in it, removing the directory both writers use.
            std::_Exit(out ? 0 : 1);
        }
        writers.push_back(pid);
    }
    for (pid_t pid : writers) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<std::string> seen = Lines();
    // Two writers of 2000 lines give 4000; a lost or doubled newline changes the count.
    ASSERT_EQ(seen.size(), 2u * lines);
    for (const std::string& line : seen)
        ASSERT_TRUE(line == std::string(300, 'a') || line == std::string(300, 'b')) << line.substr(0, 40);
}

TEST(LocalTimeStamp, HasMillisecondsAndTheZonesOffset) {
    struct Case {
        const char* zone;
        const char* offset;
    };
    const char* saved = std::getenv("TZ");
    // Copied, since the setenv calls below may invalidate what getenv returned.
    std::string old = saved ? saved : "";
    // POSIX TZ counts hours west of Greenwich as positive, so ZLM-5:30 lies east and reads +05:30,
    // and ZLM3 reads -03:00.
    for (const Case& c : {Case{"UTC0", "+00:00"}, Case{"ZLM-5:30", "+05:30"}, Case{"ZLM3", "-03:00"}}) {
        SCOPED_TRACE(c.zone);
        setenv("TZ", c.zone, 1);
        tzset();
        std::string stamp = LocalTimeStamp();
        EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)")))
            << stamp;
        EXPECT_EQ(stamp.substr(stamp.size() - 6), c.offset);
    }
    if (saved)
        setenv("TZ", old.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
