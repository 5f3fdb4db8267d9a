// The cost of one hop through a chain of pass-through handlers: the runtime's
// dispatcher, a bare loop of indirect calls (the floor), and Qt signals and
// slots (what a C++ programmer would otherwise use). Heap allocations are
// counted by replacing the global operator new.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/AllocationCounter.h"
#include "runtime/Share.h"

// ---- Qt signals and slots ------------------------------------------------------

// At namespace scope, for moc's generated code. A hop re-emits what its slot receives; connections are direct.
class QtHop : public QObject {
    Q_OBJECT
public:
    void In(int value) { Q_EMIT Out(value); }
    void InBytes(const QByteArray& bytes) { Q_EMIT OutBytes(bytes); }

Q_SIGNALS:
    void Out(int value);
    void OutBytes(const QByteArray& bytes);
};

namespace {

constexpr std::size_t LongStringBytes = 1000;

void ReportCounters(benchmark::State& state, std::int64_t hopsPerEvent, std::uint64_t allocations) {
    state.counters["per_hop"] = benchmark::Counter(
        static_cast<double>(hopsPerEvent), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_event"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// ---- Runtime chain ---------------------------------------------------------

struct PassElement {
    TPointLink Out;
    void Pass(TData& data, std::uint16_t) { SetRedirect(data, Out); }
};

// Records what reached the end of a chain, so each benchmark can check once,
// before timing, that the chain is really walked.
struct SinkElement {
    int Calls = 0;
    TData Last;
    void Take(TData& data, std::uint16_t) {
        ++Calls;
        Last = data;
    }
};

struct RuntimeChain {
    TPointLink Source;  // the output of the element that fires
    std::vector<PassElement> Elements;

    explicit RuntimeChain(std::size_t count) : Elements(count) {
        MakeLink<&PassElement::Pass>(0, Source, &Elements[0]);
        for (std::size_t i = 1; i < count; ++i) MakeLink<&PassElement::Pass>(0, Elements[i - 1].Out, &Elements[i]);
    }

    // Fires once with a sink on the last output, then leaves it unconnected.
    template <class Fire>
    bool Reaches(Fire fire, SinkElement& sink) {
        MakeLink<&SinkElement::Take>(0, Elements.back().Out, &sink);
        fire();
        Elements.back().Out = TPointLink{};
        return sink.Calls == 1;
    }
};

void BM_RuntimeChain_Integer(benchmark::State& state) {
    RuntimeChain chain(static_cast<std::size_t>(state.range(0)));
    SinkElement sink;
    if (!chain.Reaches([&] { SendInteger(chain.Source, 7); }, sink) || sink.Last.Kind != dkInteger ||
        sink.Last.IntValue != 7) {
        state.SkipWithError("the event did not reach the end of the chain");
        return;
    }
    std::int32_t value = 0;
    std::uint64_t before = Allocations();
    for (auto _ : state) SendInteger(chain.Source, ++value);
    ReportCounters(state, state.range(0), Allocations() - before);
}

void BM_RuntimeChain_String(benchmark::State& state) {
    RuntimeChain chain(static_cast<std::size_t>(state.range(0)));
    TData value;
    SetString(value, AnsiString(std::string(LongStringBytes, 'x')));
    SinkElement sink;
    // Shared means the very buffer arrives, not a copy of it.
    if (!chain.Reaches([&] { SendEvent(chain.Source, value); }, sink) || sink.Last.Kind != dkString ||
        sink.Last.StrValue.c_str() != value.StrValue.c_str()) {
        state.SkipWithError("the string did not reach the end of the chain unshared");
        return;
    }
    sink.Last = TData{};
    std::uint64_t before = Allocations();
    for (auto _ : state) SendEvent(chain.Source, value);
    ReportCounters(state, state.range(0), Allocations() - before);
}

// ---- Runtime pull ------------------------------------------------------------

struct ValueElement {
    std::int32_t Value = 42;
    void Get(TData& data, std::uint16_t) { SetInteger(data, Value); }
};

struct ReaderElement {
    TPointLink Data;
};

template <bool ThroughPullInteger>
void BM_RuntimePull(benchmark::State& state) {
    ValueElement provider;
    ReaderElement reader;
    MakeLink<&ValueElement::Get>(0, reader.Data, &provider);
    TData delivered;
    auto pull = [&] {
        if constexpr (ThroughPullInteger)
            return PullInteger(delivered, reader.Data, 0);
        else
            return PullLinkInteger(reader.Data);
    };
    if (pull() != 42) {
        state.SkipWithError("the pull did not reach the provider");
        return;
    }
    std::uint64_t before = Allocations();
    for (auto _ : state) benchmark::DoNotOptimize(pull());
    ReportCounters(state, 1, Allocations() - before);
}

void BM_RuntimePull_PullInteger(benchmark::State& state) { BM_RuntimePull<true>(state); }
void BM_RuntimePull_PullLinkInteger(benchmark::State& state) { BM_RuntimePull<false>(state); }

// ---- The floor: a loop of indirect calls ------------------------------------------

// Each hop does what a pass-through handler does to the value (marks it with
// the element's output), without a dispatcher deciding where to go next.
void PlainPass(void* target, TData& data, std::uint16_t) {
    data.Kind = static_cast<std::uint8_t>(data.Kind | RedirectFlag);
    data.Redirect = &static_cast<PassElement*>(target)->Out;
}

// Volatile, so that every call is a real load and an indirect call the
// compiler cannot inline or hoist.
constexpr std::size_t MaxHops = 64;
THandlerProc volatile plainProcs[MaxHops];
void* volatile plainTargets[MaxHops];

void BM_PlainIndirectCalls(benchmark::State& state) {
    auto count = static_cast<std::size_t>(state.range(0));
    std::vector<PassElement> elements(count);
    for (std::size_t i = 0; i < count; ++i) {
        plainProcs[i] = PlainPass;
        plainTargets[i] = &elements[i];
    }
    std::int32_t value = 0;
    std::uint64_t before = Allocations();
    for (auto _ : state) {
        // Built per event, as SendInteger does.
        TData data;
        data.Kind = dkInteger;
        data.IntValue = ++value;
        for (std::size_t i = 0; i < count; ++i) plainProcs[i](plainTargets[i], data, 0);
        benchmark::DoNotOptimize(data);
    }
    ReportCounters(state, state.range(0), Allocations() - before);
}

// ---- Qt chain ----------------------------------------------------------------------

struct QtChain {
    QtHop Source;
    std::vector<std::unique_ptr<QtHop>> Hops;

    explicit QtChain(std::size_t count) {
        QtHop* previous = &Source;
        for (std::size_t i = 0; i < count; ++i) {
            Hops.push_back(std::make_unique<QtHop>());
            QtHop* hop = Hops.back().get();
            QObject::connect(previous, &QtHop::Out, hop, &QtHop::In, Qt::DirectConnection);
            QObject::connect(previous, &QtHop::OutBytes, hop, &QtHop::InBytes, Qt::DirectConnection);
            previous = hop;
        }
    }
};

// A separate chain with a sink on its end, so the measured chain ends
// unconnected, as the runtime's does.
bool QtChainReaches(std::size_t count, const QByteArray& bytes) {
    QtChain chain(count);
    int received = 0;
    bool shared = false;
    QObject::connect(chain.Hops.back().get(), &QtHop::Out, [&](int v) {
        if (v == 7) ++received;
    });
    QObject::connect(chain.Hops.back().get(), &QtHop::OutBytes,
                     [&](const QByteArray& b) { shared = b.constData() == bytes.constData(); });
    Q_EMIT chain.Source.Out(7);
    Q_EMIT chain.Source.OutBytes(bytes);
    return received == 1 && shared;
}

void BM_QtChain_Integer(benchmark::State& state) {
    auto count = static_cast<std::size_t>(state.range(0));
    if (!QtChainReaches(count, QByteArray(1, 'x'))) {
        state.SkipWithError("the signal did not reach the end of the chain");
        return;
    }
    QtChain chain(count);
    int value = 0;
    std::uint64_t before = Allocations();
    for (auto _ : state) Q_EMIT chain.Source.Out(++value);
    ReportCounters(state, state.range(0), Allocations() - before);
}

void BM_QtChain_String(benchmark::State& state) {
    auto count = static_cast<std::size_t>(state.range(0));
    QByteArray bytes(static_cast<qsizetype>(LongStringBytes), 'x');
    if (!QtChainReaches(count, bytes)) {
        state.SkipWithError("the signal did not reach the end of the chain");
        return;
    }
    QtChain chain(count);
    std::uint64_t before = Allocations();
    for (auto _ : state) Q_EMIT chain.Source.OutBytes(bytes);
    ReportCounters(state, state.range(0), Allocations() - before);
}

BENCHMARK(BM_RuntimeChain_Integer)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_RuntimeChain_String)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_PlainIndirectCalls)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_QtChain_Integer)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_QtChain_String)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_RuntimePull_PullInteger);
BENCHMARK(BM_RuntimePull_PullLinkInteger);

// ---- Summary ---------------------------------------------------------------------

struct Figures {
    double NsPerHop = 0;
    double AllocsPerEvent = 0;
};

// Prints the usual table and keeps the figures of every run for the summary.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // A reporter of our own does not get the library's colour choice.
    CollectingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            auto hop = run.counters.find("per_hop");
            auto allocs = run.counters.find("allocs_per_event");
            if (hop == run.counters.end() || allocs == run.counters.end()) continue;
            // Repetitions overwrite: the summary shows the last one.
            std::string key = run.run_name.function_name + "/" + run.run_name.args;
            results_[key] = Figures{hop->second.value * 1e9, allocs->second.value};
        }
        ConsoleReporter::ReportRuns(reports);
    }

    const Figures* Find(const std::string& key) const {
        auto it = results_.find(key);
        return it == results_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Figures> results_;
};

std::string Nanoseconds(const Figures* f) {
    if (!f) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ns", f->NsPerHop);
    return text;
}

// a / b, marked with whether it meets the goal.
std::string Ratio(const Figures* a, const Figures* b, bool (*meets)(double)) {
    if (!a || !b || b->NsPerHop <= 0) return "-";
    double ratio = a->NsPerHop / b->NsPerHop;
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx %s", ratio, meets(ratio) ? "met" : "missed");
    return text;
}

void PrintSummary(const CollectingReporter& reporter) {
    std::printf("\nSummary (CPU time per hop, from the runs above)\n");
    std::printf("%9s %12s %12s %12s %12s %12s %20s %20s\n", "handlers", "runtime int", "runtime str", "plain call",
                "Qt int", "Qt str", "runtime/plain <= 2", "Qt/runtime >= 8");
    auto withinTwice = [](double ratio) { return ratio <= 2.0; };
    auto eightTimes = [](double ratio) { return ratio >= 8.0; };
    for (const char* count : {"1", "8", "64"}) {
        auto find = [&](const char* name) { return reporter.Find(std::string(name) + "/" + count); };
        const Figures* runtimeInt = find("BM_RuntimeChain_Integer");
        const Figures* runtimeStr = find("BM_RuntimeChain_String");
        const Figures* plain = find("BM_PlainIndirectCalls");
        const Figures* qtInt = find("BM_QtChain_Integer");
        const Figures* qtStr = find("BM_QtChain_String");
        std::printf("%9s %12s %12s %12s %12s %12s %20s %20s\n", count, Nanoseconds(runtimeInt).c_str(),
                    Nanoseconds(runtimeStr).c_str(), Nanoseconds(plain).c_str(), Nanoseconds(qtInt).c_str(),
                    Nanoseconds(qtStr).c_str(), Ratio(runtimeInt, plain, withinTwice).c_str(),
                    Ratio(qtInt, runtimeInt, eightTimes).c_str());
    }
    std::printf(
        "Goals: runtime per hop within 2x of a plain indirect call (runtime/plain <= 2);\n"
        "       runtime at least 8x faster than the Qt chain (Qt/runtime >= 8).\n"
        "Both ratios compare the integer chains.\n");

    std::printf(
        "\nHeap allocations per event, counted in operator new (goal 0 for the runtime;\n"
        "Qt's own containers allocate with malloc, which is not counted)\n");
    const char* names[][2] = {
        {"runtime SendInteger, 64 handlers", "BM_RuntimeChain_Integer/64"},
        {"runtime SendEvent (1000-byte string), 64 handlers", "BM_RuntimeChain_String/64"},
        {"runtime PullInteger", "BM_RuntimePull_PullInteger/"},
        {"runtime PullLinkInteger", "BM_RuntimePull_PullLinkInteger/"},
        {"Qt int signal, 64 handlers", "BM_QtChain_Integer/64"},
        {"Qt QByteArray signal, 64 handlers", "BM_QtChain_String/64"},
    };
    for (const auto& [label, key] : names) {
        const Figures* f = reporter.Find(key);
        if (f)
            std::printf("  %-52s %g\n", label, f->AllocsPerEvent);
        else
            std::printf("  %-52s -\n", label);
    }
    std::printf("\nPull through a link (per pull): PullInteger %s, PullLinkInteger %s\n",
                Nanoseconds(reporter.Find("BM_RuntimePull_PullInteger/")).c_str(),
                Nanoseconds(reporter.Find("BM_RuntimePull_PullLinkInteger/")).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    EnableDispatch();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintSummary(reporter);
    return 0;
}

#include "bench_dispatch.moc"
