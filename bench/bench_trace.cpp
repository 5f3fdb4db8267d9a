// Tracing: the cost of one value through a trace element with the debug
// window open (its row's cells updated), and of the window's place loaded
// from and saved to the registry. The registry is a store of its own in a
// temporary directory.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "app/MainBlock.h"
#include "bench/AllocationCounter.h"
#include "bench/ResultCollector.h"
#include "elements/trace/zeDebug.h"
#include "platform/System.h"

namespace {

// One trace element as the test program has it, fed through a link.
struct Traced {
    explicit Traced(std::int32_t logSize = 0) {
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

void CountAllocations(benchmark::State& state, std::uint64_t before) {
    state.counters["allocs_per_op"] =
        static_cast<double>(Allocations() - before) / static_cast<double>(state.iterations());
}

// A new value every time: the Value and Count cells change on each trace.
void BM_TraceInteger(benchmark::State& state) {
    Traced traced;
    std::int32_t i = 0;
    std::uint64_t before = Allocations();
    for (auto _ : state) SendInteger(traced.source, ++i);
    CountAllocations(state, before);
    Application->ProcessMessages();
}

void BM_TraceString(benchmark::State& state) {
    Traced traced;
    const AnsiString texts[] = {"mouse entered", "mouse left"};
    std::size_t i = 0;
    std::uint64_t before = Allocations();
    for (auto _ : state) SendString(traced.source, texts[++i & 1]);
    CountAllocations(state, before);
    Application->ProcessMessages();
}

// With a log of 100 lines in the test program's line format.
void BM_TraceIntegerWithLog(benchmark::State& state) {
    Traced traced(100);
    std::int32_t i = 0;
    std::uint64_t before = Allocations();
    for (auto _ : state) SendInteger(traced.source, ++i);
    CountAllocations(state, before);
    Application->ProcessMessages();
}

// The same, each trace also written as a JSON line to a file.
void BM_TraceIntegerWithLines(benchmark::State& state) {
    std::string file = (std::filesystem::temp_directory_path() / "zelmo-bench-trace-lines.jsonl").string();
    std::filesystem::remove(file);
    if (!SetTraceDestination(file.c_str())) state.SkipWithError("cannot write the trace lines");
    Traced traced;
    std::int32_t i = 0;
    std::uint64_t before = Allocations();
    for (auto _ : state) SendInteger(traced.source, ++i);
    CountAllocations(state, before);
    SetTraceDestination(nullptr);
    std::filesystem::remove(file);
    Application->ProcessMessages();
}

// The window repaints its list after every trace: the most a trace can
// cost, when values come slower than the screen refreshes.
void BM_TraceIntegerAndRepaint(benchmark::State& state) {
    Traced traced;
    std::int32_t i = 0;
    for (auto _ : state) {
        SendInteger(traced.source, ++i);
        Application->ProcessMessages();
    }
}

void BM_LoadPosition(benchmark::State& state) {
    DebugWindow.Open();
    DebugWindow.SavePosition();
    for (auto _ : state) DebugWindow.LoadPosition();
}

void BM_SavePosition(benchmark::State& state) {
    DebugWindow.Open();
    for (auto _ : state) DebugWindow.SavePosition();
}

BENCHMARK(BM_TraceInteger);
BENCHMARK(BM_TraceString);
BENCHMARK(BM_TraceIntegerWithLog);
BENCHMARK(BM_TraceIntegerWithLines);
BENCHMARK(BM_TraceIntegerAndRepaint);
BENCHMARK(BM_LoadPosition)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavePosition)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    PlatformStartup(1, argv);
    namespace fs = std::filesystem;
    std::string directory = (fs::temp_directory_path() / "zelmo-bench-trace-XXXXXX").string();
    if (!mkdtemp(directory.data())) return 1;
    setenv("ZELMO_REGISTRY", (directory + "/registry.sqlite3").c_str(), 1);

    benchmark::Initialize(&argc, argv);
    ResultCollector collector("allocs_per_op");
    benchmark::RunSpecifiedBenchmarks(&collector);
    auto ns = [&](const char* name) { return collector.cpu[name]; };
    std::printf("\nTrace through one element, window open (CPU time per trace; goal < 10 us):\n");
    for (const char* name : {"BM_TraceInteger", "BM_TraceString", "BM_TraceIntegerWithLog", "BM_TraceIntegerWithLines",
                             "BM_TraceIntegerAndRepaint"}) {
        double t = ns(name);
        if (t <= 0) continue;
        std::printf("  %-28s %8.2f us  %10.0f traces/s  %s", name + 3, t / 1000, 1e9 / t, t < 10000 ? "met" : "missed");
        if (collector.counters.count(name)) std::printf("  (%.1f allocations)", collector.counters[name]);
        std::printf("\n");
    }
    std::printf("Trace lines to a file add %.2f us to a trace (goal at most 2 us)\n",
                (ns("BM_TraceIntegerWithLines") - ns("BM_TraceInteger")) / 1000);
    std::printf("Registry: load of the window's place %.1f us, save %.1f us\n", ns("BM_LoadPosition") / 1000,
                ns("BM_SavePosition") / 1000);
    benchmark::Shutdown();
    std::error_code error;
    fs::remove_all(directory, error);
    Halt(0);
}
