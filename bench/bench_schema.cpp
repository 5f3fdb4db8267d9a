// Schema files at scale and the graphs they build: checking a generated
// schema of points feeding a chain of hubs, loading it (checking, then
// building every element and link), the memory that stays in use per
// element, and the cost of one event hop through a hub chain built from a
// schema beside the same chain built as a generated container builds it.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/MainBlock.h"
#include "bench/ResultCollector.h"
#include "elements/draw/zeHub.h"
#include "schema/Runner.h"

namespace {

// A program of `elements` elements and as many links: the main form, then
// points and hubs in turn. Each point's X pulls from the point before it,
// each hub fires the next one; the last few links fan out from the last hub.
std::string BigSchema(int elements) {
    std::string text = "[program]\nname = \"Big\"\n\n[[element]]\nname = \"MainForm\"\nclass = \"SimpleForm\"\n";
    int points = (elements - 1) / 2, hubs = elements - 1 - points;
    for (int i = 0; i < points; ++i)
        text += "\n[[element]]\nname = \"Point_" + std::to_string(i) +
                "\"\nclass = \"PointXY\"\nX = " + std::to_string(i % 640) + "\nY = " + std::to_string(i % 480) + "\n";
    for (int i = 0; i < hubs; ++i)
        text += "\n[[element]]\nname = \"Hub_" + std::to_string(i) + "\"\nclass = \"Hub\"\nOutCount = 3\n";
    auto link = [&](const std::string& from, const std::string& to) {
        text += "\n[[link]]\nfrom = \"" + from + "\"\nto = \"" + to + "\"\n";
    };
    int links = 0;
    for (int i = 1; i < points; ++i, ++links)
        link("Point_" + std::to_string(i) + ".X", "Point_" + std::to_string(i - 1) + ".Point");
    for (int i = 1; i < hubs; ++i, ++links)
        link("Hub_" + std::to_string(i - 1) + ".OnEvent[0]", "Hub_" + std::to_string(i) + ".Fire");
    for (int k = 1; links < elements && k < 3; ++k, ++links)
        link("Hub_" + std::to_string(hubs - 1) + ".OnEvent[" + std::to_string(k) + "]", "Hub_0.Fire");
    for (int i = 0; links < elements && i < points; ++i, ++links)
        link("Hub_" + std::to_string(i) + ".OnEvent[1]", "Hub_" + std::to_string(i) + ".Fire");
    return text;
}

const std::string& SchemaOf(int elements) {
    static std::map<int, std::string> texts;
    auto& text = texts[elements];
    if (text.empty()) text = BigSchema(elements);
    return text;
}

// Every container takes over the platform main form, which its main form
// element frees with it.
void NeedMainForm() {
    if (!AppMainForm) zeSimpleForm_Startup();
}

TSchemaResult Checked(const std::string& text) {
    TSchemaResult result = ReadSchema(text, ".");
    if (!result.Errors.empty()) {
        std::fprintf(stderr, "bench_schema: the generated schema has errors: %s\n",
                     FormatSchemaError("big.toml", result.Errors.front()).c_str());
        std::exit(1);
    }
    return result;
}

void BM_CheckSchema(benchmark::State& state) {
    const std::string& text = SchemaOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TSchemaResult result = Checked(text);
        benchmark::DoNotOptimize(result.Schema.Links.data());
    }
    state.counters["links"] = static_cast<double>(Checked(text).Schema.Links.size());
    state.counters["MB_text"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_CheckSchema)->Arg(1000)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Check, then build the graph; the graph is freed outside the timing.
void BM_LoadSchema(benchmark::State& state) {
    const std::string& text = SchemaOf(static_cast<int>(state.range(0)));
    double bytesPerElement = 0;
    for (auto _ : state) {
        std::size_t before = mallinfo2().uordblks;
        NeedMainForm();
        TSchemaResult result = Checked(text);
        auto* program = new TSchemaContainer(result.Schema);
        state.PauseTiming();
        // What stays in use while the program runs: its schema and its graph.
        bytesPerElement = static_cast<double>(mallinfo2().uordblks - before) / static_cast<double>(state.range(0));
        delete program;
        state.ResumeTiming();
    }
    state.counters["bytes_per_element"] = bytesPerElement;
}
BENCHMARK(BM_LoadSchema)->Arg(1000)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// ---- One event hop: a chain of hubs with one output each ---------------------------

constexpr int ChainHubs = 64;

struct TCountingEnd {
    std::int64_t Count = 0;
    void In(TData&, std::uint16_t) { ++Count; }
};

std::string ChainSchema() {
    std::string text = "[program]\nname = \"Chain\"\n\n[[element]]\nname = \"MainForm\"\nclass = \"SimpleForm\"\n";
    for (int i = 0; i < ChainHubs; ++i)
        text += "\n[[element]]\nname = \"Hub_" + std::to_string(i) + "\"\nclass = \"Hub\"\nOutCount = 1\n";
    for (int i = 1; i < ChainHubs; ++i)
        text += "\n[[link]]\nfrom = \"Hub_" + std::to_string(i - 1) + ".OnEvent[0]\"\nto = \"Hub_" + std::to_string(i) +
                ".Fire\"\n";
    return text;
}

void RunChain(benchmark::State& state, TZEHub* first, TZEHub* last) {
    TCountingEnd end;
    MakeLink<&TCountingEnd::In>(0, last->OnEvent[0], &end);
    TPointLink entry{};
    MakeLink<&TZEHub::Fire>(0, entry, first);
    SendNull(entry);
    if (end.Count != 1) state.SkipWithError("the chain is not walked");
    for (auto _ : state) SendNull(entry);
    state.counters["per_hop"] =
        benchmark::Counter(ChainHubs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_HopSchemaGraph(benchmark::State& state) {
    static TSchemaResult result = Checked(ChainSchema());
    NeedMainForm();
    TSchemaContainer program(result.Schema);
    EnableDispatch();
    RunChain(state, static_cast<TZEHub*>(program.Elements[1]), static_cast<TZEHub*>(program.Elements.back()));
}
BENCHMARK(BM_HopSchemaGraph);

// The same chain as a generated container fills it.
void BM_HopCompiledGraph(benchmark::State& state) {
    std::vector<TZEHub*> hubs;
    for (int i = 0; i < ChainHubs; ++i) {
        hubs.push_back(new TZEHub());
        hubs.back()->SetOutCount(1);
    }
    for (int i = 1; i < ChainHubs; ++i) FillLink<&TZEHub::Fire>(hubs[i - 1]->OnEvent[0], hubs[i]);
    EnableDispatch();
    RunChain(state, hubs.front(), hubs.back());
    for (auto e = hubs.rbegin(); e != hubs.rend(); ++e) delete *e;
}
BENCHMARK(BM_HopCompiledGraph);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char name[] = "bench_schema";
    char* programArgs[] = {name, nullptr};
    PlatformStartup(1, programArgs);
    WinVCL_Startup();
    zeSimpleForm_Startup();
    benchmark::Initialize(&argc, argv);
    ResultCollector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    auto ms = [&](const std::string& name) { return results.Cpu(name) / 1e6; };
    std::printf("\nChecking and loading 10,000 elements and 10,000 links: check %.1f ms, load %.1f ms (goal < 50 ms)\n",
                ms("BM_CheckSchema/10000"), ms("BM_LoadSchema/10000"));
    double schemaHop = results.Counter("BM_HopSchemaGraph", "per_hop"),
           compiledHop = results.Counter("BM_HopCompiledGraph", "per_hop");
    std::printf("One hop through a hub chain: schema-built %.2f ns, compiled %.2f ns (%.2fx)\n", schemaHop * 1e9,
                compiledHop * 1e9, schemaHop / compiledHop);
    benchmark::Shutdown();
    Halt(0);
}
