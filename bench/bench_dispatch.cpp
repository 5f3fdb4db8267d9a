// The cost of one hop through a chain of pass-through handlers: the runtime's
// dispatcher, a bare loop of indirect calls to handlers that only count (the
// floor), and Qt signals and slots (what a C++ programmer would otherwise
// use); and the cost of an integer pull beside a direct call of a getter.
// Heap allocations are counted in malloc and its relatives. Every benchmark
// runs five times unless --benchmark_repetitions says otherwise; the summary
// shows the medians.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/ResultCollector.h"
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

// Each element only counts the calls that reach it: the floor is the call
// itself, with nothing written into the value.
struct CountingElement {
    std::uint64_t Calls = 0;
};

void PlainCount(void* target, TData&, std::uint16_t) { ++static_cast<CountingElement*>(target)->Calls; }

// Volatile, so that every call is a real load and an indirect call the
// compiler cannot inline or hoist.
constexpr std::size_t MaxHops = 64;
THandlerProc volatile plainProcs[MaxHops];
void* volatile plainTargets[MaxHops];

void BM_PlainIndirectCalls(benchmark::State& state) {
    auto count = static_cast<std::size_t>(state.range(0));
    std::vector<CountingElement> elements(count);
    for (std::size_t i = 0; i < count; ++i) {
        plainProcs[i] = PlainCount;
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
    if (elements.back().Calls < static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("the calls did not reach the last element");
}

// ---- A direct call: what a pull stands beside -------------------------------------

// The reader calls the provider's getter through a pointer the compiler
// cannot see through, as code without links would.
std::int32_t GetValue(void* target) { return static_cast<ValueElement*>(target)->Value; }
std::int32_t (*volatile directGetter)(void*) = GetValue;
void* volatile directTarget = nullptr;

void BM_DirectCall(benchmark::State& state) {
    ValueElement provider;
    directTarget = &provider;
    if (directGetter(directTarget) != 42) {
        state.SkipWithError("the call did not reach the provider");
        return;
    }
    std::uint64_t before = Allocations();
    for (auto _ : state) benchmark::DoNotOptimize(directGetter(directTarget));
    ReportCounters(state, 1, Allocations() - before);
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
BENCHMARK(BM_DirectCall);

// ---- Summary ---------------------------------------------------------------------

// The median over the repetitions of one counter, or nothing when the
// benchmark did not run.
struct Figure {
    bool Ran = false;
    double Value = 0;
};

Figure Find(const ResultCollector& results, const std::string& name, const char* counter) {
    if (!results.Ran(name)) return {};
    return {true, results.Counter(name, counter)};
}

Figure NsPerHop(const ResultCollector& results, const std::string& name) {
    Figure f = Find(results, name, "per_hop");
    f.Value *= 1e9;
    return f;
}

std::string Nanoseconds(Figure f) {
    if (!f.Ran) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ns", f.Value);
    return text;
}

// a / b, marked with whether it meets the goal where there is one.
std::string Ratio(Figure a, Figure b, bool (*meets)(double) = nullptr) {
    if (!a.Ran || !b.Ran || b.Value <= 0) return "-";
    double ratio = a.Value / b.Value;
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx%s", ratio, !meets ? "" : meets(ratio) ? " met" : " missed");
    return text;
}

void PrintSummary(const ResultCollector& results) {
    std::size_t repetitions = results.Repetitions("BM_RuntimeChain_Integer/64");
    std::printf("\nSummary (CPU time per hop, median of %zu repetitions)\n", repetitions);
    std::printf("%9s %12s %12s %12s %12s %12s %16s %16s\n", "handlers", "runtime int", "runtime str", "plain call",
                "Qt int", "Qt str", "runtime/plain", "Qt/runtime");
    bool (*withinTwice)(double) = [](double ratio) { return ratio <= 2.0; };
    bool (*withinThrice)(double) = [](double ratio) { return ratio <= 3.0; };
    bool (*eightTimes)(double) = [](double ratio) { return ratio >= 8.0; };
    for (std::string count : {"1", "8", "64"}) {
        auto find = [&](const char* name) { return NsPerHop(results, std::string(name) + "/" + count); };
        Figure runtimeInt = find("BM_RuntimeChain_Integer");
        // The goals: a hop of the long chain, and a whole send of one hop.
        std::string hopRatio = Ratio(runtimeInt, find("BM_PlainIndirectCalls"),
                                     count == "64"  ? withinTwice
                                     : count == "1" ? withinThrice
                                                    : nullptr);
        std::string qtRatio = Ratio(find("BM_QtChain_Integer"), runtimeInt, count == "64" ? eightTimes : nullptr);
        std::printf("%9s %12s %12s %12s %12s %12s %16s %16s\n", count.c_str(), Nanoseconds(runtimeInt).c_str(),
                    Nanoseconds(find("BM_RuntimeChain_String")).c_str(),
                    Nanoseconds(find("BM_PlainIndirectCalls")).c_str(), Nanoseconds(find("BM_QtChain_Integer")).c_str(),
                    Nanoseconds(find("BM_QtChain_String")).c_str(), hopRatio.c_str(), qtRatio.c_str());
    }
    std::printf(
        "Goals: a hop of the 64-handler chain within 2x of a plain indirect call, and at least\n"
        "       8x faster than the Qt chain; one send of one hop within 3x of one plain call.\n"
        "The plain call's handler only counts; the ratios compare the integer chains.\n");

    Figure pullInteger = NsPerHop(results, "BM_RuntimePull_PullInteger");
    Figure pullLink = NsPerHop(results, "BM_RuntimePull_PullLinkInteger");
    Figure direct = NsPerHop(results, "BM_DirectCall");
    std::printf("\nPull of an integer through a link: PullInteger %s, PullLinkInteger %s; direct call of a getter %s\n",
                Nanoseconds(pullInteger).c_str(), Nanoseconds(pullLink).c_str(), Nanoseconds(direct).c_str());
    std::printf("  PullInteger/direct %s (goal <= 2x), PullLinkInteger/direct %s\n",
                Ratio(pullInteger, direct, withinTwice).c_str(), Ratio(pullLink, direct, withinTwice).c_str());

    std::printf("\nHeap allocations per event, every malloc counted (goal 0 for the runtime)\n");
    const char* names[][2] = {
        {"runtime SendInteger, 64 handlers", "BM_RuntimeChain_Integer/64"},
        {"runtime SendEvent (1000-byte string), 64 handlers", "BM_RuntimeChain_String/64"},
        {"runtime PullInteger", "BM_RuntimePull_PullInteger"},
        {"runtime PullLinkInteger", "BM_RuntimePull_PullLinkInteger"},
        {"Qt int signal, 64 handlers", "BM_QtChain_Integer/64"},
        {"Qt QByteArray signal, 64 handlers", "BM_QtChain_String/64"},
    };
    for (const auto& [label, key] : names) {
        Figure f = Find(results, key, "allocs_per_event");
        if (f.Ran)
            std::printf("  %-52s %g\n", label, f.Value);
        else
            std::printf("  %-52s -\n", label);
    }
}

}  // namespace

int main(int argc, char** argv) {
    EnableDispatch();
    std::vector<char*> rest = InitializeBenchmarks(argc, argv, "5");
    if (benchmark::ReportUnrecognizedArguments(static_cast<int>(rest.size()), rest.data())) return 1;
    ResultCollector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    benchmark::Shutdown();
    PrintSummary(results);
    return 0;
}

#include "bench_dispatch.moc"
