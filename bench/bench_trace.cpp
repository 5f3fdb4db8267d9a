// Tracing: the cost of one value through a trace element with the debug
// window as the test program has it (two trace elements, rows 1 to 4), on
// its first and third row, with logs of several sizes, and with the
// window's events handled after each trace (counting the list's repaints
// that causes); and the window's place loaded from and saved to the
// registry. All of that offscreen; then, on an X display (an Xvfb of its
// own, or the one ZELMO_BENCH_DISPLAY names), a trace with its repaint and
// a burst of traces, each with the events it causes handled.
// The registry is a store of its own in a temporary directory.
//   bench_trace [--benchmark_...]
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/MainBlock.h"
#include "bench/AllocationCounter.h"
#include "bench/ResultCollector.h"
#include "elements/trace/zeDebug.h"
#include "platform/System.h"

namespace {

using Clock = std::chrono::steady_clock;

// One trace element as the test program has it, fed through a link.
struct Traced {
    explicit Traced(std::int32_t logSize) {
        debug.Delay = 100;
        debug.PointName1 = "WEPoint";
        debug.PointName2 = "VDPoint";
        debug.LogSize = logSize;
        debug.LogFormat = "%time Type = %type : %data";
        debug.RegisterPoints(true);
        FillLink<&TZEDebug::Trace>(source, &debug);
    }
    TZEDebug debug;
    TPointLink source;
};

// Handles the window's events for a while: it is shown and painted, and
// no repaint of earlier changes is pending.
void Settle(std::chrono::milliseconds time) {
    auto end = Clock::now() + time;
    while (Clock::now() < end) {
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The debug window afresh with the test program's two trace elements: the
// first owns rows 1 and 2 (the paint box's mouse entries come to row 1),
// the second rows 3 and 4. With a log, every log is full before the first
// timed trace, so that each trace drops its oldest line.
struct TestProgramWindow {
    explicit TestProgramWindow(std::int32_t logSize = 0) {
        delete DebugWindow.DebugForm;  // the next Open builds a new window
        first = std::make_unique<Traced>(logSize);
        second = std::make_unique<Traced>(logSize);
        for (std::int32_t i = 0; i < logSize; ++i) SendInteger(first->source, -i);
        // Shown and laid out, as in the running program: a list still to be
        // laid out skips the work a change makes.
        Settle(std::chrono::milliseconds(100));
    }
    ~TestProgramWindow() { Application->ProcessMessages(); }
    // Row 1 or row 3.
    TPointLink& Row(std::int64_t row) { return row == 3 ? second->source : first->source; }

    std::unique_ptr<Traced> first, second;
};

// Counts the repaints of the debug window's list: the paint events that
// the widget showing its rows (the viewport of the toolkit's item view) gets.
class ListPaints : public QObject {
public:
    ListPaints() { qApp->installEventFilter(this); }
    ~ListPaints() override { qApp->removeEventFilter(this); }
    std::uint64_t count = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && object->isWidgetType() &&
            qobject_cast<QAbstractItemView*>(static_cast<QWidget*>(object)->parentWidget()))
            ++count;
        return false;
    }
};

// Handles the window's events until the list has been repainted more than
// `seen` times, or for a second at most.
void AwaitRepaint(const ListPaints& paints, std::uint64_t seen) {
    auto end = Clock::now() + std::chrono::seconds(1);
    do Application->ProcessMessages();
    while (paints.count == seen && Clock::now() < end);
}

void CountAllocations(benchmark::State& state, std::uint64_t before) {
    state.counters["allocs_per_op"] =
        static_cast<double>(Allocations() - before) / static_cast<double>(state.iterations());
}

// ---- Offscreen --------------------------------------------------------------

// A new value every time: the Value and Count cells change on each trace.
void BM_TraceRow(benchmark::State& state) {
    TestProgramWindow window;
    TPointLink& source = window.Row(state.range(0));
    std::int32_t i = 0;
    std::uint64_t before = Allocations();
    for (auto _ : state) SendInteger(source, ++i);
    CountAllocations(state, before);
}

void BM_TraceString(benchmark::State& state) {
    TestProgramWindow window;
    const AnsiString texts[] = {"mouse entered", "mouse left"};
    std::size_t i = 0;
    std::uint64_t before = Allocations();
    for (auto _ : state) SendString(window.first->source, texts[++i & 1]);
    CountAllocations(state, before);
}

// Row 1 with a full log of range(0) lines in the test program's line format.
void BM_TraceWithLog(benchmark::State& state) {
    TestProgramWindow window(static_cast<std::int32_t>(state.range(0)));
    std::int32_t i = 0;
    std::uint64_t before = Allocations();
    for (auto _ : state) SendInteger(window.first->source, ++i);
    CountAllocations(state, before);
}

// Row 1, each trace also written as a JSON line to a file.
void BM_TraceWithLines(benchmark::State& state) {
    std::string file = (std::filesystem::temp_directory_path() / "zelmo-bench-trace-lines.jsonl").string();
    std::filesystem::remove(file);
    if (!SetTraceDestination(file.c_str())) state.SkipWithError("cannot write the trace lines");
    {
        TestProgramWindow window;
        std::int32_t i = 0;
        std::uint64_t before = Allocations();
        for (auto _ : state) SendInteger(window.first->source, ++i);
        CountAllocations(state, before);
    }
    SetTraceDestination(nullptr);
    std::filesystem::remove(file);
}

// Row 1, the window's events handled after every trace, as when each
// value comes from an event of its own; counts the list's repaints.
void BM_TraceAndEvents(benchmark::State& state) {
    TestProgramWindow window;
    Settle(std::chrono::milliseconds(50));
    ListPaints paints;
    std::int32_t i = 0;
    for (auto _ : state) {
        SendInteger(window.first->source, ++i);
        Application->ProcessMessages();
    }
    state.counters["paints_per_trace"] = static_cast<double>(paints.count) / static_cast<double>(state.iterations());
}

void BM_LoadPosition(benchmark::State& state) {
    TestProgramWindow window;
    DebugWindow.SavePosition();
    for (auto _ : state) DebugWindow.LoadPosition();
}

void BM_SavePosition(benchmark::State& state) {
    TestProgramWindow window;
    for (auto _ : state) DebugWindow.SavePosition();
}

// ---- On an X display ----------------------------------------------------------

// Values that come slower than the screen refreshes: each trace is timed
// with the list's repaint that it causes (wall time, the X server's share
// of the drawing not included), the window idle for a frame before it.
void BM_TraceWithItsRepaintOnX(benchmark::State& state) {
    TestProgramWindow window;
    Settle(std::chrono::milliseconds(300));
    ListPaints paints;
    std::int32_t i = 0;
    double seconds = 0;
    std::uint64_t repainted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Settle(std::chrono::milliseconds(20));
        state.ResumeTiming();
        auto start = Clock::now();
        std::uint64_t before = paints.count;
        SendInteger(window.first->source, ++i);
        AwaitRepaint(paints, before);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        repainted += paints.count > before;
    }
    state.counters["us_per_trace"] = seconds * 1e6 / static_cast<double>(state.iterations());
    state.counters["repainted"] = static_cast<double>(repainted) / static_cast<double>(state.iterations());
}

constexpr int BurstLength = 10000;
// The X cases' names as the library reports them, with their fixed iterations.
constexpr char XRepaintCase[] = "BM_TraceWithItsRepaintOnX/iterations:100";
constexpr char XBurstCase[] = "BM_TraceBurstOnX/iterations:3";

// A burst of traces on row 1, the window's events handled after each, up
// to the first repaint after the last one, which shows the last values.
void BM_TraceBurstOnX(benchmark::State& state) {
    TestProgramWindow window;
    Settle(std::chrono::milliseconds(300));
    ListPaints paints;
    std::int32_t i = 0;
    double seconds = 0;
    std::uint64_t repaints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Settle(std::chrono::milliseconds(40));
        state.ResumeTiming();
        std::uint64_t before = paints.count;
        auto start = Clock::now();
        for (int n = 1; n < BurstLength; ++n) {
            SendInteger(window.first->source, ++i);
            Application->ProcessMessages();
        }
        SendInteger(window.first->source, ++i);
        AwaitRepaint(paints, paints.count);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        repaints += paints.count - before;
    }
    double bursts = static_cast<double>(state.iterations());
    state.counters["us_per_trace"] = seconds * 1e6 / (bursts * BurstLength);
    state.counters["repaints_per_burst"] = static_cast<double>(repaints) / bursts;
    state.counters["ms_per_burst"] = seconds * 1e3 / bursts;
}

// ---- Summaries -------------------------------------------------------------------

void PrintOffscreen(const ResultCollector& results) {
    std::printf("\nTrace through one element, the test program's window open, offscreen (median CPU time):\n");
    const struct {
        const char* name;
        const char* what;
    } cases[] = {
        {"BM_TraceRow/1", "row 1"},
        {"BM_TraceRow/3", "row 3"},
        {"BM_TraceString", "row 1, strings"},
        {"BM_TraceWithLog/10", "row 1, 10-line log"},
        {"BM_TraceWithLog/100", "row 1, 100-line log"},
        {"BM_TraceWithLog/100000", "row 1, 100,000-line log"},
        {"BM_TraceWithLines", "row 1, JSON lines to a file"},
        {"BM_TraceAndEvents", "row 1, events handled"},
    };
    for (const auto& c : cases) {
        double ns = results.Cpu(c.name);
        if (ns <= 0) continue;
        std::printf("  %-30s %8.2f us  %s", c.what, ns / 1000, ns < 3000 ? "under 3 us" : "over 3 us");
        if (double allocs = results.Counter(c.name, "allocs_per_op"); allocs > 0)
            std::printf("  (%.1f allocations)", allocs);
        if (std::strcmp(c.name, "BM_TraceAndEvents") == 0)
            std::printf("  (%.5f list repaints per trace)", results.Counter(c.name, "paints_per_trace"));
        std::printf("\n");
    }
    double row1 = results.Cpu("BM_TraceRow/1"), row3 = results.Cpu("BM_TraceRow/3");
    if (row1 > 0 && row3 > 0) std::printf("Row 1 against row 3: %.2fx\n", row1 / row3);
    double small = results.Cpu("BM_TraceWithLog/10"), large = results.Cpu("BM_TraceWithLog/100000");
    if (small > 0 && large > 0)
        std::printf("A 100,000-line log against a 10-line log: %.2fx (goal at most 1.2x)\n", large / small);
    std::printf("Trace lines to a file add %.2f us to a trace (goal at most 2 us)\n",
                (results.Cpu("BM_TraceWithLines") - row1) / 1000);
    std::printf("Registry: load of the window's place %.1f us, save %.1f us\n", results.Cpu("BM_LoadPosition") / 1000,
                results.Cpu("BM_SavePosition") / 1000);
}

void PrintOnX(const ResultCollector& results) {
    std::printf("\nOn an X display (median wall time):\n");
    if (results.Ran(XRepaintCase))
        std::printf("  a trace with its repaint        %8.1f us  (repainted in %.0f%% of the traces)\n",
                    results.Counter(XRepaintCase, "us_per_trace"), 100 * results.Counter(XRepaintCase, "repainted"));
    if (results.Ran(XBurstCase)) {
        double us = results.Counter(XBurstCase, "us_per_trace");
        std::printf("  a burst of %d traces           %8.2f us a trace  %s  (%.0f ms, %.0f repaints)\n", BurstLength,
                    us, us < 20 ? "under 20 us" : "over 20 us", results.Counter(XBurstCase, "ms_per_burst"),
                    results.Counter(XBurstCase, "repaints_per_burst"));
    }
}

// Starts an Xvfb of our own; its display number, or -1 when it cannot be
// started. *server becomes its process.
int StartXvfb(pid_t* server) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        // It tries one display number after another and complains of each taken one.
        int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, STDERR_FILENO);
        std::string fd = std::to_string(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    if (pid < 0) {
        close(ready[0]);
        return -1;
    }
    char number[16] = {};
    ssize_t got = 0, n;
    while (got < static_cast<ssize_t>(sizeof number - 1) &&
           (n = read(ready[0], number + got, sizeof number - 1 - static_cast<std::size_t>(got))) > 0) {
        got += n;
        if (std::memchr(number, '\n', static_cast<std::size_t>(got))) break;
    }
    close(ready[0]);
    if (got <= 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    *server = pid;
    return std::atoi(number);
}

// Runs this program again with "--on-x" on the display; its exit code.
int RunOnX(char** argv, const std::string& display) {
    pid_t child = fork();
    if (child == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        std::vector<char*> args{argv[0], const_cast<char*>("--on-x")};
        for (char** arg = argv + 1; *arg; ++arg) args.push_back(*arg);
        args.push_back(nullptr);
        execv("/proc/self/exe", args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool onX = argc > 1 && std::strcmp(argv[1], "--on-x") == 0;
    std::vector<char*> own(argv, argv + argc);
    if (onX) own.erase(own.begin() + 1);
    own.push_back(nullptr);
    char** args = own.data();
    int count = static_cast<int>(own.size()) - 1;

    PlatformStartup(1, args);
    namespace fs = std::filesystem;
    std::string directory = (fs::temp_directory_path() / "zelmo-bench-trace-XXXXXX").string();
    if (!mkdtemp(directory.data())) return 1;
    setenv("ZELMO_REGISTRY", (directory + "/registry.sqlite3").c_str(), 1);

    if (onX) {
        benchmark::RegisterBenchmark("BM_TraceWithItsRepaintOnX", BM_TraceWithItsRepaintOnX)->Iterations(100);
        benchmark::RegisterBenchmark("BM_TraceBurstOnX", BM_TraceBurstOnX)->Iterations(3);
    } else {
        benchmark::RegisterBenchmark("BM_TraceRow", BM_TraceRow)->Arg(1)->Arg(3);
        benchmark::RegisterBenchmark("BM_TraceString", BM_TraceString);
        benchmark::RegisterBenchmark("BM_TraceWithLog", BM_TraceWithLog)->Arg(10)->Arg(100)->Arg(100000);
        benchmark::RegisterBenchmark("BM_TraceWithLines", BM_TraceWithLines);
        benchmark::RegisterBenchmark("BM_TraceAndEvents", BM_TraceAndEvents);
        benchmark::RegisterBenchmark("BM_LoadPosition", BM_LoadPosition)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_SavePosition", BM_SavePosition)->Unit(benchmark::kMicrosecond);
    }
    InitializeBenchmarks(count, args, "3");
    ResultCollector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    benchmark::Shutdown();
    std::error_code error;
    fs::remove_all(directory, error);
    if (onX) {
        PrintOnX(results);
        std::fflush(stdout);
        Halt(0);
    }
    PrintOffscreen(results);
    std::fflush(stdout);

    // The X cases run in a process of their own: a process has one window system.
    int exitCode = 0;
    if (const char* given = std::getenv("ZELMO_BENCH_DISPLAY"); given && *given) {
        exitCode = RunOnX(argv, given);
    } else {
        pid_t server = 0;
        int display = StartXvfb(&server);
        if (display < 0) {
            std::printf(
                "\nOn an X display: skipped, no Xvfb could be started (set ZELMO_BENCH_DISPLAY to use a "
                "display)\n");
        } else {
            std::string name = ":";
            name += std::to_string(display);
            exitCode = RunOnX(argv, name);
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }
    std::fflush(stdout);
    Halt(exitCode);
}
