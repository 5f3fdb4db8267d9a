// Lines out of the program: appended whole, owner-only, never mixed with
// another writer's, never waited for, and a destination that cannot be
// opened says why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

// ---- Destinations that are full, gone or never read ---------------------------

// Each case runs in a child of its own: what it tests ends a process (a
// signal) or would wait for ever, which the alarm turns into a failure.
constexpr unsigned WaitLimitSeconds = 10;

std::string Drain(int reader) {
    std::string seen;
    char buffer[65536];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) seen.append(buffer, static_cast<std::size_t>(n));
    return seen;
}

// Whole lines of one letter each, in order: "aaa\nbbb\n..."
bool WholeLines(const std::string& text, std::size_t length, std::size_t& count) {
    count = 0;
    for (std::size_t at = 0; at < text.size(); at += length + 1, ++count) {
        if (text.size() - at < length + 1 || text[at + length] != '\n') return false;
        if (text.find_first_not_of(text[at], at) != at + length) return false;
    }
    return true;
}

std::string Line(char mark, std::size_t length) { return std::string(length, mark) + '\n'; }

TEST_F(LineOutput, ANamedPipeThatNobodyReadsIsNotOpenedAndSaysWhy) {
    std::string fifo = directory + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EXIT(
        {
            alarm(WaitLimitSeconds);
            std::string error;
            bool opened = TLineOutput::Open(fifo, error) != nullptr;
            std::fprintf(stderr, "[%s]", error.c_str());
            std::_Exit(opened ? 1 : 0);
        },
        testing::ExitedWithCode(0), "\\[No reader on the pipe\\]");
}

// A reader that never reads: the pipe fills, and every later line is dropped
// whole at once. A line longer than the pipe takes in one go is finished
// before any other once the reader reads, so no line is cut or glued.
[[noreturn]] void FillAPipeNobodyReads(const std::string& fifo) {
    alarm(WaitLimitSeconds);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    std::string error;
    auto out = TLineOutput::Open(fifo, error);
    if (reader < 0 || !out) std::_Exit(2);
    // Short lines, which a pipe takes whole or not at all, then long ones.
    int lost = 0;
    for (int i = 0; i < 20000; ++i) lost += out->Write(Line(static_cast<char>('a' + i % 26), 99)) != 0;
    std::size_t shortLines = 0, longLines = 0;
    if (lost != 0 || !WholeLines(Drain(reader), 99, shortLines) || shortLines == 0 || shortLines >= 20000)
        std::_Exit(3);
    for (int i = 0; i < 20; ++i) lost += out->Write(Line(static_cast<char>('a' + i % 26), 9999)) != 0;
    std::string first = Drain(reader);
    // Room again: the line begun goes out before the next one.
    lost += out->Write(Line('z', 9999)) != 0;
    lost += out->Write(Line('y', 9999)) != 0;
    std::string all = first + Drain(reader);
    bool whole = WholeLines(all, 9999, longLines);
    bool begunInPart = first.size() % 10000 != 0;
    std::_Exit(lost == 0 && whole && begunInPart && all.find('z') != std::string::npos ? 0 : 4);
}

TEST_F(LineOutput, APipeThatIsNotReadDropsWholeLinesWithoutWaiting) {
    std::string fifo = directory + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EXIT(FillAPipeNobodyReads(fifo), testing::ExitedWithCode(0), "");
}

// The reader goes away: the write fails with EPIPE, said to the caller, and
// the program goes on (SIGPIPE is left at its default in the child first).
TEST_F(LineOutput, AReaderThatGoesAwayEndsNothing) {
    std::string fifo = directory + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EXIT(
        {
            alarm(WaitLimitSeconds);
            signal(SIGPIPE, SIG_DFL);
            int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            std::string error;
            auto out = TLineOutput::Open(fifo, error);
            if (reader < 0 || !out) std::_Exit(2);
            int before = out->Write("read\n");
            close(reader);
            int after = out->Write("lost\n");
            std::_Exit(before == 0 && after == EPIPE ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(LineOutput, ADeviceThatTakesNothingGivesTheErrorOfEachLine) {
    std::string error;
    auto out = TLineOutput::Open("/dev/full", error);
    ASSERT_NE(out, nullptr) << error;
    EXPECT_EQ(out->Write("one\n"), ENOSPC);
    EXPECT_EQ(out->Write("two\n"), ENOSPC);
}

// A file that can take only part of a line (here at the file size limit,
// as on a full disk): the part is taken back, and once there is room the
// next line follows the last whole one.
[[noreturn]] void WriteBeyondTheSizeLimit(const std::string& path) {
    alarm(WaitLimitSeconds);
    signal(SIGXFSZ, SIG_DFL);  // the output itself keeps it from ending the child
    std::string error;
    auto out = TLineOutput::Open(path, error);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    rlimit small = limit;
    small.rlim_cur = 1000;
    if (!out || setrlimit(RLIMIT_FSIZE, &small) != 0) std::_Exit(2);
    std::vector<int> results;
    for (char mark : {'a', 'b', 'c', 'd'}) results.push_back(out->Write(Line(mark, 299)));
    struct stat info {};
    stat(path.c_str(), &info);
    setrlimit(RLIMIT_FSIZE, &limit);
    results.push_back(out->Write(Line('e', 299)));
    std::_Exit(results == std::vector<int>{0, 0, 0, EFBIG, 0} && info.st_size == 900 ? 0 : 3);
}

TEST_F(LineOutput, ALineThatDoesNotFitIsTakenBackAndTheFileStaysWholeLines) {
    // The child runs this test from its start: it writes where this process reads.
    if (!std::getenv("ZELMO_TEST_LINES_FILE")) setenv("ZELMO_TEST_LINES_FILE", path.c_str(), 1);
    path = std::getenv("ZELMO_TEST_LINES_FILE");
    EXPECT_EXIT(WriteBeyondTheSizeLimit(path), testing::ExitedWithCode(0), "");
    unsetenv("ZELMO_TEST_LINES_FILE");
    EXPECT_EQ(Lines(), (std::vector<std::string>{std::string(299, 'a'), std::string(299, 'b'), std::string(299, 'c'),
                                                 std::string(299, 'e')}));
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
