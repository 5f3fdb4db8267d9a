// The compile time of a generated unit: a schema of 10 000 hubs in a chain
// (each firing the next and, on its second output, the first), its unit
// written in the statement form and in the table form, each compiled as a
// build compiles it (the compiler of this build, -O2, -c). The goal for the
// unit of a large schema is under 30 s. ZELMO_BENCH_SLOW=1 adds the
// statement form of 10,000 hubs, which takes many minutes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "bench/ResultCollector.h"
#include "schema/Generator.h"

namespace {

std::string HubChain(int hubs) {
    std::string text = "[program]\nname = \"Chain\"\n\n[[element]]\nname = \"MainForm\"\nclass = \"SimpleForm\"\n";
    for (int i = 0; i < hubs; ++i)
        text += "\n[[element]]\nname = \"Hub_" + std::to_string(i) + "\"\nclass = \"Hub\"\nOutCount = 2\n";
    for (int i = 1; i < hubs; ++i) {
        text += "\n[[link]]\nfrom = \"Hub_" + std::to_string(i - 1) + ".OnEvent[0]\"\nto = \"Hub_" + std::to_string(i) +
                ".Fire\"\n";
        text += "\n[[link]]\nfrom = \"Hub_" + std::to_string(i) + ".OnEvent[1]\"\nto = \"Hub_0.Fire\"\n";
    }
    return text;
}

void CompileUnit(benchmark::State& state, TUnitForm form) {
    const int hubs = static_cast<int>(state.range(0));
    TSchemaResult result = ReadSchema(HubChain(hubs), ".");
    if (!result.Errors.empty()) {
        state.SkipWithError("the schema has errors");
        return;
    }
    TGeneratedUnit unit = GenerateUnit(result.Schema, "unit", form);
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelmo-bench-unit-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "unit.h", std::ios::binary) << unit.Header;
    std::ofstream(dir / "unit.cpp", std::ios::binary) << unit.Source;
    const std::string command = std::string(ZELMO_CXX_COMPILER) + " -std=c++20 -O2 -I" + ZELMO_SOURCE_DIR + " -c " +
                                (dir / "unit.cpp").string() + " -o " + (dir / "unit.o").string();
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("the unit does not compile");
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The compiler's time is another process's: the wall clock measures it.
    state.counters["compile_s"] = seconds;
    state.counters["source_bytes"] = static_cast<double>(unit.Source.size());
    std::filesystem::remove_all(dir);
}

void BM_CompileStatementForm(benchmark::State& state) { CompileUnit(state, TUnitForm::Statements); }
void BM_CompileTableForm(benchmark::State& state) { CompileUnit(state, TUnitForm::Tables); }

// One compile each: a compile of seconds says enough once.
BENCHMARK(BM_CompileStatementForm)->Arg(200)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_CompileTableForm)->Arg(200)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    // The statement form of 10,000 hubs compiles for many minutes: only on
    // request.
    const bool slow = std::getenv("ZELMO_BENCH_SLOW") != nullptr;
    if (slow)
        benchmark::RegisterBenchmark("BM_CompileStatementForm", BM_CompileStatementForm)
            ->Arg(10000)
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    ResultCollector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    auto seconds = [&](const std::string& name) { return results.Counter(name, "compile_s"); };
    std::printf("\nCompiling the unit of 1,000 hubs at -O2: statements %.1f s, tables %.1f s\n",
                seconds("BM_CompileStatementForm/1000/iterations:1"), seconds("BM_CompileTableForm/1000/iterations:1"));
    std::printf("Compiling the unit of 10,000 hubs at -O2: tables %.1f s (goal < 30 s)",
                seconds("BM_CompileTableForm/10000/iterations:1"));
    if (slow) std::printf(", statements %.1f s", seconds("BM_CompileStatementForm/10000/iterations:1"));
    std::printf("\n");
    benchmark::Shutdown();
    return 0;
}
