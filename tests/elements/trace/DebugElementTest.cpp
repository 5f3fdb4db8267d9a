#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <regex>
#include <set>

#include "tests/elements/trace/TraceFixture.h"

namespace {

using DebugRegistration = TraceTest;
using DebugTrace = TraceTest;
using DebugPause = TraceTest;

// A debug element whose first log keeps logSize lines of its data, traced
// with the numbers 1 to traces.
class DebugLog : public TraceTest {
protected:
    TZEDebug* TracedNumbers(std::int32_t logSize, int traces) {
        TZEDebug* debug = MakeDebug("WEPoint", "", "", logSize);
        debug->LogFormat = "%data";
        for (int i = 1; i <= traces; ++i) {
            TData value;
            SetInteger(value, i);
            debug->Trace(value, 0);
        }
        return debug;
    }
};

std::vector<std::string> Lines(const TTraceLog* log) {
    std::vector<std::string> lines;
    if (log)
        for (const AnsiString& line : *log) lines.push_back(line.str());
    return lines;
}

// ---- Registration ----------------------------------------------------------------

TEST_F(DebugRegistration, GivesEveryNamedPointARowAndALogWhenLogsAreKept) {
    struct Case {
        const char* name;
        bool enabled;
        const char* names[3];
        std::int32_t logSize;
        std::int32_t rows[3];
        bool logs[3];
    };
    const Case cases[] = {
        {"switched off", false, {"WEPoint", "VDPoint", ""}, 5, {-1, -1, -1}, {false, false, false}},
        {"as the test program", true, {"WEPoint", "VDPoint", ""}, 0, {1, 2, -1}, {false, false, false}},
        {"with logs", true, {"WEPoint", "VDPoint", ""}, 3, {1, 2, -1}, {true, true, false}},
        {"negative log size", true, {"WEPoint", "", ""}, -1, {1, -1, -1}, {false, false, false}},
        {"first point unnamed", true, {"", "VDPoint", "Third"}, 1, {-1, 1, 2}, {false, true, true}},
        {"no point named", true, {"", "", ""}, 1, {-1, -1, -1}, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TZEDebug* debug = MakeDebug(c.names[0], c.names[1], c.names[2], c.logSize, c.enabled);
        EXPECT_EQ((std::vector<std::int32_t>{debug->Row1, debug->Row2, debug->Row3}),
                  (std::vector<std::int32_t>{c.rows[0], c.rows[1], c.rows[2]}));
        EXPECT_EQ((std::vector<bool>{bool(debug->Log1), bool(debug->Log2), bool(debug->Log3)}),
                  (std::vector<bool>{c.logs[0], c.logs[1], c.logs[2]}));
        for (const auto& log : {&debug->Log1, &debug->Log2, &debug->Log3}) EXPECT_TRUE(!*log || (*log)->empty());
        ASSERT_EQ(DebugWindow.DebugForm != nullptr, c.enabled);
        if (c.enabled) {
            // Each row shows its name and nothing else yet.
            std::vector<std::string> shown, named;
            for (int row = 1; row <= platformtest::ListRowCount(DebugWindow.List); ++row)
                for (int column = 0; column < 4; ++column) shown.push_back(Cell(row, column));
            for (const char* name : c.names)
                if (*name) named.insert(named.end(), {name, "", "", ""});
            EXPECT_EQ(shown, named);
        }
        delete DebugWindow.DebugForm;
        elements.clear();
    }
}

TEST_F(DebugRegistration, NumbersRowsAcrossElementsInRegistrationOrder) {
    TZEDebug* first = MakeDebug();
    TZEDebug* second = MakeDebug();
    EXPECT_EQ((std::vector<std::int32_t>{first->Row1, first->Row2, second->Row1, second->Row2}),
              (std::vector<std::int32_t>{1, 2, 3, 4}));
    const char* names[] = {"WEPoint", "VDPoint", "WEPoint", "VDPoint"};
    ASSERT_EQ(platformtest::ListRowCount(DebugWindow.List), 4);
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(Cell(row, 0), names[row - 1]) << row;
}

// ---- Tracing -------------------------------------------------------------------

TEST_F(DebugTrace, RecordsAtPointOneAndPassesTheVeryValueOn) {
    struct Case {
        const char* name;
        bool enabled;
        const char* name1;
        std::int32_t delay;
        bool connected;  // OnTrace
        std::int32_t count;
        const char* value;  // the first row's Value cell; null: no window
    };
    const Case cases[] = {
        {"recording", true, "WEPoint", 100, true, 1, "5"},
        {"nothing after the element", true, "WEPoint", 100, false, 1, "5"},
        {"registration off", false, "WEPoint", 100, true, 0, nullptr},
        {"delay 0", true, "WEPoint", 0, true, 0, ""},
        {"first point unnamed", true, "", 100, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TZEDebug* debug = MakeDebug(c.name1, "VDPoint", "", 0, c.enabled);
        debug->Delay = c.delay;
        TValueProbe probe;
        if (c.connected) FillLink<&TValueProbe::Record>(debug->OnTrace, &probe);
        TPointLink source;
        FillLink<&TZEDebug::Trace>(source, debug);
        TData value;
        SetInteger(value, 5);
        DispatchEvent(source, value);

        EXPECT_EQ(value.Kind, dkInteger);  // the flag is gone, whether or not the value went on
        EXPECT_EQ(value.IntValue, 5);
        EXPECT_EQ(probe.seen, c.connected ? std::vector<const TData*>{&value} : std::vector<const TData*>{});
        EXPECT_EQ(probe.kinds, c.connected ? std::vector<std::uint8_t>{dkInteger} : std::vector<std::uint8_t>{});
        EXPECT_EQ(debug->Count1, c.count);
        if (c.value) {
            EXPECT_EQ(Cell(1, 1), c.value);
            EXPECT_EQ(Cell(1, 3), c.count ? std::to_string(c.count) : "");
        } else {
            EXPECT_EQ(DebugWindow.DebugForm, nullptr);
        }
        delete DebugWindow.DebugForm;
        elements.clear();
    }
}

TEST_F(DebugTrace, ShowsTheTextAndKindOfSingleValuesAndChains) {
    struct Case {
        const char* name;
        TChain (*build)();
        const char* value;
        const char* type;
    };
    const Case cases[] = {
        {"integer", [] { return TChain().Integer(5); }, "5", "Integer"},
        {"empty", [] { return TChain().Kind(dkNull); }, "NULL", "NULL"},
        {"empty string", [] { return TChain().String(""); }, "\"\"", "String"},
        {"break", [] { return TChain().Kind(dkBreak); }, "BREAK", "Break"},
        {"kind without text", [] { return TChain().Kind(dkData); }, "", "Data"},
        {"kind 200", [] { return TChain().Kind(200); }, "", "Unknown: 200"},
        {"kind carrying the redirect flag", [] { return TChain().Kind(dkInteger | RedirectFlag); }, "", "Unknown: 129"},
        {"chain", [] { return TChain().Integer(5).String("abc"); }, "[ 5 ][ \"abc\" ]", "MultiThread"},
        {"chain starting empty", [] { return TChain().Kind(dkNull).Integer(5); }, "NULL", "NULL"},
        {"chain stopped by an empty value", [] { return TChain().Integer(1).Kind(dkNull).Integer(2); }, "[ 1 ][ NULL ]",
         "MultiThread"},
        {"chain with kinds without text", [] { return TChain().Kind(dkData).Kind(dkType).Kind(30); },
         "[ Data ][ noType ][ Unknown: 30 ]", "MultiThread"},
        {"chain of kind 200 first", [] { return TChain().Kind(200).Integer(2); }, "[ Unknown: 200 ][ 2 ]",
         "MultiThread"},
    };
    TZEDebug* debug = MakeDebug();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TChain chain = c.build();
        EXPECT_EQ(ChainToText(chain.First()).str(), c.value);
        debug->Trace(chain.First(), 0);
        EXPECT_EQ(Cell(1, 1), c.value);
        EXPECT_EQ(Cell(1, 2), c.type);
        EXPECT_EQ(Cell(1, 3), std::to_string(debug->Count1));
    }
    EXPECT_EQ(debug->Count1, static_cast<std::int32_t>(std::size(cases)));
    // Only point 1 traces; point 2's row keeps showing just its name.
    EXPECT_EQ((std::vector<std::string>{Cell(2, 0), Cell(2, 1), Cell(2, 2), Cell(2, 3)}),
              (std::vector<std::string>{"VDPoint", "", "", ""}));
}

TEST_F(DebugTrace, RecordsAtTheOtherPointsOnTheirOwnRowsCountersAndLogs) {
    TZEDebug* debug = MakeDebug("A", "B", "C", 5);
    debug->LogFormat = "%data";
    TData value;
    SetString(value, "two");
    debug->RecordTrace(value, static_cast<std::int16_t>(debug->Row2), debug->Count2, debug->Log2.get());
    EXPECT_EQ((std::vector<std::int32_t>{debug->Count1, debug->Count2, debug->Count3}),
              (std::vector<std::int32_t>{0, 1, 0}));
    EXPECT_EQ(Lines(debug->Log2.get()), std::vector<std::string>{"\"two\""});
    EXPECT_TRUE(debug->Log1->empty());
    EXPECT_EQ((std::vector<std::string>{Cell(1, 1), Cell(2, 1), Cell(2, 2), Cell(2, 3), Cell(3, 1)}),
              (std::vector<std::string>{"", "\"two\"", "String", "1", ""}));
    // A negative row records nothing at all.
    debug->RecordTrace(value, -1, debug->Count3, debug->Log3.get());
    EXPECT_EQ(debug->Count3, 0);
    EXPECT_TRUE(debug->Log3->empty());
}

// ---- Logs --------------------------------------------------------------------------

TEST_F(DebugLog, KeepsTheNewestLinesUpToItsSize) {
    struct Case {
        std::int32_t logSize;
        int traces;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {2, 3, {"2", "3"}},
        {1, 3, {"3"}},
        {3, 2, {"1", "2"}},
        {3, 3, {"1", "2", "3"}},
    };
    for (const Case& c : cases) {
        TZEDebug* debug = TracedNumbers(c.logSize, c.traces);
        EXPECT_EQ(Lines(debug->Log1.get()), c.lines) << "size " << c.logSize << ", traces " << c.traces;
        elements.clear();
        delete DebugWindow.DebugForm;
    }
}

// At any size the oldest line goes first, and the rest keep their order.
TEST_F(DebugLog, KeepsTheNewestLinesInOrderAtAnySize) {
    struct Case {
        std::int32_t logSize;
        int traces;
    };
    for (const Case& c :
         {Case{1000, 999}, Case{1000, 1000}, Case{1000, 1001}, Case{1000, 3500}, Case{100000, 100001}}) {
        TZEDebug* debug = TracedNumbers(c.logSize, c.traces);
        std::vector<std::string> expected;
        for (int i = std::max(1, c.traces - c.logSize + 1); i <= c.traces; ++i) expected.push_back(std::to_string(i));
        EXPECT_TRUE(Lines(debug->Log1.get()) == expected) << "size " << c.logSize << ", traces " << c.traces;
        elements.clear();
        delete DebugWindow.DebugForm;
    }
}

TEST_F(DebugLog, FillsInTimeThenTypeThenData) {
    struct Case {
        const char* format;
        TChain (*build)();
        const char* line;
    };
    const Case cases[] = {
        {"%type/%type", [] { return TChain().String("abc"); }, "2/2"},
        {"Type = %type : %data", [] { return TChain().Integer(5); }, "Type = 1 : 5"},
        {"%data", [] { return TChain().String("%time %type"); }, "\"%time %type\""},
        {"%data|%data", [] { return TChain().Kind(dkNull); }, "NULL|NULL"},
        {"%type %data", [] { return TChain().Integer(5).String("abc"); }, "1 [ 5 ][ \"abc\" ]"},
        {"%Type %DATA % type", [] { return TChain().Integer(5); }, "%Type %DATA % type"},
        {"", [] { return TChain().Integer(5); }, ""},
    };
    TZEDebug* debug = MakeDebug("WEPoint", "", "", 100);
    for (const Case& c : cases) {
        debug->LogFormat = c.format;
        TChain chain = c.build();
        debug->Trace(chain.First(), 0);
        ASSERT_FALSE(debug->Log1->empty());
        EXPECT_EQ(debug->Log1->back(), c.line) << c.format;
    }
}

// Runs with the time zone set, and puts the old one back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        const char* old = std::getenv("TZ");
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(DebugLog, TimeIsTheLocalClockInHoursMinutesAndSeconds) {
    // Five and a half hours east of UTC, so that a UTC clock would show.
    ScopedTimeZone zone("ZLM-5:30");
    TZEDebug* debug = MakeDebug("WEPoint", "", "", 1);
    debug->LogFormat = "[%time]";
    // The same clock that the local time reads: time() may lag it by a tick,
    // and then a trace just after a second's turn would fall outside the range.
    auto now = [] {
        timespec clock{};
        clock_gettime(CLOCK_REALTIME, &clock);
        return clock.tv_sec;
    };
    std::time_t before = now();
    TData value;
    SetInteger(value, 1);
    debug->Trace(value, 0);
    std::time_t after = now();

    std::set<std::string> possible;
    for (std::time_t t = before; t <= after; ++t) {
        std::time_t local = t + 5 * 3600 + 30 * 60;
        std::tm utc{};
        gmtime_r(&local, &utc);
        char text[16];
        std::snprintf(text, sizeof text, "[%02d:%02d:%02d]", utc.tm_hour, utc.tm_min, utc.tm_sec);
        possible.insert(text);
    }
    ASSERT_EQ(debug->Log1->size(), 1u);
    EXPECT_TRUE(possible.count(debug->Log1->front().str())) << debug->Log1->front();
}

// ---- Pausing -------------------------------------------------------------------------

TEST_F(DebugPause, LetsPendingMessagesRunOnlyWhenPausing) {
    for (bool pause : {false, true}) {
        TZEDebug* debug = MakeDebug();
        debug->PauseOnTrace = pause;
        debug->Delay = 1;
        bool ran = false;
        platformtest::Later([&ran] { ran = true; });
        TData value;
        SetInteger(value, 5);
        debug->Trace(value, 0);
        EXPECT_EQ(ran, pause) << "pause " << pause;
        EXPECT_EQ(debug->Count1, 1);
        platformtest::ProcessEvents();  // what did not run inside the trace
        elements.clear();
        delete DebugWindow.DebugForm;
    }
}

TEST_F(DebugPause, ATraceArrivingDuringThePauseRunsToItsEndFirst) {
    TZEDebug* debug = MakeDebug("WEPoint", "", "", 5);
    debug->PauseOnTrace = true;
    debug->Delay = 1;
    debug->LogFormat = "%data";
    TPointLink source;
    FillLink<&TZEDebug::Trace>(source, debug);
    platformtest::Later([&source] { SendInteger(source, 7); });
    SendInteger(source, 5);
    EXPECT_EQ(debug->Count1, 2);
    EXPECT_EQ(Cell(1, 1), "7");
    EXPECT_EQ(Cell(1, 3), "2");
    EXPECT_EQ(Lines(debug->Log1.get()), (std::vector<std::string>{"5", "7"}));
    platformtest::ProcessEvents();  // nothing of this test may run in the next
}

}  // namespace

// ---- Chains and pauses a user can make ---------------------------------------------

namespace {

using DebugLimits = TraceTest;

// Ends the child process when a case hangs, so the test fails instead.
void Within(unsigned seconds) { alarm(seconds); }

}  // namespace

TEST_F(DebugLimits, AChainThatLeadsBackIsWrittenUpToTheRepeat) {
    Within(10);
    TData a, b, c;
    SetInteger(a, 1);
    SetInteger(b, 2);
    SetInteger(c, 3);
    a.Next = &b;
    b.Next = &c;
    c.Next = &b;  // back to the second
    EXPECT_EQ(ChainToText(a).str(), "[ 1 ][ 2 ][ 3 ] [ ... ]");
    TData self;
    SetInteger(self, 7);
    self.Next = &self;
    EXPECT_EQ(ChainToText(self).str(), "[ 7 ] [ ... ]");
    TZEDebug* debug = MakeDebug();
    debug->Trace(a, 0);
    EXPECT_EQ(Cell(1, 1), "[ 1 ][ 2 ][ 3 ] [ ... ]");
    alarm(0);
}

// The cell shows the first 4,096 characters, the last of them an ellipsis;
// the log line keeps the whole text.
TEST_F(DebugLimits, TheValueCellShowsALongTextCutTheLogKeepsItWhole) {
    TZEDebug* debug = MakeDebug("WEPoint", "", "", 1);
    debug->LogFormat = "%data";
    std::vector<TData> chain(100000);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        SetInteger(chain[i], static_cast<std::int32_t>(i % 10));
        if (i + 1 < chain.size()) chain[i].Next = &chain[i + 1];
    }
    std::string whole = ChainToText(chain.front()).str();
    debug->Trace(chain.front(), 0);
    std::string shown = Cell(1, 1);
    ASSERT_EQ(shown.size(), 4095u + std::string("…").size());
    EXPECT_TRUE(shown.substr(0, 4095) == whole.substr(0, 4095));  // not printed: 4 KB
    EXPECT_EQ(shown.substr(4095), "…");
    ASSERT_EQ(debug->Log1->size(), 1u);
    EXPECT_EQ(debug->Log1->front().Length(), static_cast<std::int32_t>(whole.size()));
    EXPECT_TRUE(debug->Log1->front().str() == whole);

    chain.front() = TData{};
    SetInteger(chain.front(), 4);
    debug->Trace(chain.front(), 0);
    EXPECT_EQ(Cell(1, 1), "4");  // a short text stays as it is
}

// Events queued behind a pausing trace run inside its pause; each records,
// none pauses again, so the stack stays flat however many there are.
TEST_F(DebugLimits, TracesArrivingDuringAPauseRecordWithoutPausingAgain) {
    TZEDebug* pausing = MakeDebug("WEPoint", "", "", 3);
    TZEDebug* other = MakeDebug("Other", "", "", 0);
    for (TZEDebug* d : {pausing, other}) {
        d->PauseOnTrace = true;
        d->Delay = 1;
    }
    pausing->LogFormat = "%data";
    TPointLink toPausing, toOther;
    FillLink<&TZEDebug::Trace>(toPausing, pausing);
    FillLink<&TZEDebug::Trace>(toOther, other);
    constexpr int queued = 20000;
    for (int i = 0; i < queued; ++i) platformtest::Later([&, i] { SendInteger(i % 2 ? toOther : toPausing, i); });
    SendInteger(toPausing, -1);
    platformtest::ProcessEvents();  // what the pause left
    EXPECT_EQ(pausing->Count1, 1 + queued / 2);
    EXPECT_EQ(other->Count1, queued / 2);
    EXPECT_EQ(Lines(pausing->Log1.get()), (std::vector<std::string>{"19994", "19996", "19998"}));
}

// A pause ends as soon as the application is terminating, however long its
// Delay; the child is killed by its alarm if it does not.
[[noreturn]] void PauseUntilTheApplicationTerminates() {
    Within(10);
    TZEDebug debug;  // not registered: no window, no settings; it records on row 0
    debug.Delay = 2147483647;
    debug.PauseOnTrace = true;
    platformtest::Later([] { Application->Terminate(); }, 100);
    TData value;
    debug.Trace(value, 0);
    std::_Exit(debug.Count1 == 1 ? 0 : 1);
}

TEST(DebugLimitsDeathTest, APauseEndsWhenTheApplicationTerminates) {
    EXPECT_EXIT(PauseUntilTheApplicationTerminates(), testing::ExitedWithCode(0), "");
}

// The element is freed by a message its own pause handles: nothing of it is
// read afterwards (the address sanitizer would see it), and the value goes on
// to nowhere.
TEST_F(DebugLimits, AnElementFreedDuringItsOwnPauseIsNotTouchedAfterIt) {
    TZEDebug* debug = MakeDebug();
    debug->PauseOnTrace = true;
    debug->Delay = 30;
    TValueProbe after;
    FillLink<&TValueProbe::Record>(debug->OnTrace, &after);
    TPointLink source;
    FillLink<&TZEDebug::Trace>(source, debug);
    platformtest::Later([this] { elements.clear(); });
    SendInteger(source, 5);
    EXPECT_TRUE(elements.empty());
    EXPECT_TRUE(after.seen.empty());
    EXPECT_EQ(Cell(1, 3), "1");
}

// ---- Trace lines -----------------------------------------------------------------

namespace {

using DebugTraceLines = TraceTest;

// The file of a test's trace lines: the death test's child inherits the
// name that its parent chose.
std::string TraceFileOf(const std::string& directory) {
    if (!std::getenv("ZELMO_TEST_TRACE_FILE")) setenv("ZELMO_TEST_TRACE_FILE", (directory + "/trace.jsonl").c_str(), 1);
    return std::getenv("ZELMO_TEST_TRACE_FILE");
}

std::vector<std::string> FileLines(const std::string& path) {
    std::vector<std::string> lines;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return lines;
    std::string line;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    std::fclose(file);
    return lines;
}

// The line without its time, which the test checks on its own.
std::string WithoutTime(const std::string& line, std::string& time) {
    std::size_t start = line.find("\"time\":\"") + 8, end = line.find('"', start);
    time = line.substr(start, end - start);
    return line.substr(0, start) + line.substr(end);
}

}  // namespace

// Every record also becomes one JSON line: its point, row, count after the
// record, the Type and Value cells' texts in UTF-8. A trace that records
// nothing (Delay 0, no row) writes nothing.
TEST_F(DebugTraceLines, EveryRecordIsOneJsonLineOfItsCells) {
    std::string path = TraceFileOf(directory);
    EXPECT_EXIT(
        {
            setenv("ZELMO_TRACE", path.c_str(), 1);
            TZEDebug* debug = MakeDebug("\xCF\xF3\xED\xEA\xF2", "VDPoint", "", 0);  // "Пункт"
            TData value;
            debug->Trace(value, 0);
            SetInteger(value, -5);
            debug->Trace(value, 0);
            SetString(value, "a\"b\\c\n\xD1");  // a quote, a backslash, a line feed, a Cyrillic letter
            debug->Trace(value, 0);
            debug->Delay = 0;
            debug->Trace(value, 0);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    std::vector<std::string> lines = FileLines(path);
    ASSERT_EQ(lines.size(), 3u);
    const std::string expected[] = {
        R"({"time":"","point":"Пункт","row":1,"count":1,"kind":"NULL","value":"NULL"})",
        R"({"time":"","point":"Пункт","row":1,"count":2,"kind":"Integer","value":"-5"})",
        R"({"time":"","point":"Пункт","row":1,"count":3,"kind":"String","value":"\"a\"b\\c\u000aС\""})",
    };
    for (std::size_t i = 0; i < 3; ++i) {
        std::string time;
        EXPECT_EQ(WithoutTime(lines[i], time), expected[i]);
        EXPECT_TRUE(std::regex_match(time, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)")))
            << time;
    }
    unsetenv("ZELMO_TEST_TRACE_FILE");
}

// A destination that cannot be opened is said once, at the start, and one
// that loses the lines is said once, at the first; either way the program
// goes on tracing into its window.
struct LostLinesCase {
    const char* name;
    const char* destination;  // "DIR/" stands for the test's own directory
    const char* reason;
};

class DebugLostTraceLines : public TraceTest, public testing::WithParamInterface<LostLinesCase> {};

TEST_P(DebugLostTraceLines, AreSaidOnceAndTheWindowGoesOn) {
    std::string destination = GetParam().destination;
    if (destination.rfind("DIR/", 0) == 0) destination = directory + destination.substr(3);
    if (destination.size() > 5 && destination.compare(destination.size() - 5, 5, ".fifo") == 0) {
        ASSERT_EQ(mkfifo(destination.c_str(), 0600), 0);
    }
    std::string line = "zelmo: cannot write traces to " + destination + ": " + GetParam().reason + "\n";
    EXPECT_EXIT(
        {
            alarm(10);  // a destination that waits for ever fails here
            setenv("ZELMO_TRACE", destination.c_str(), 1);
            std::FILE* said = std::tmpfile();
            dup2(fileno(said), 2);
            TZEDebug* debug = MakeDebug();
            MakeDebug();
            TData value;
            debug->Trace(value, 0);
            debug->Trace(value, 0);
            std::fflush(stderr);
            std::rewind(said);
            std::string text;
            for (int c; (c = std::fgetc(said)) != EOF;) text += static_cast<char>(c);
            // The toolkit may say things of its own here; the line is there once.
            std::size_t first = text.find(line);
            bool once = first != std::string::npos && text.find(line, first + 1) == std::string::npos;
            std::_Exit(once && debug->Count1 == 2 && Cell(1, 3) == "2" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, DebugLostTraceLines,
    testing::Values(LostLinesCase{"NoSuchDirectory", "DIR/no/such/dir/trace.jsonl", "No such file or directory"},
                    LostLinesCase{"APipeNobodyReads", "DIR/trace.fifo", "No reader on the pipe"},
                    LostLinesCase{"ADeviceThatTakesNothing", "/dev/full", "No space left on device"}),
    [](const testing::TestParamInfo<LostLinesCase>& info) { return std::string(info.param.name); });
