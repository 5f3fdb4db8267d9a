// A console reporter that also keeps each benchmark's CPU time (in
// nanoseconds, whatever unit the console shows) and its counters, so that a
// benchmark program can print ratios after its runs. Where a benchmark is
// repeated (--benchmark_repetitions), every figure kept is the median of the
// repetitions: the last one alone is as noisy as a single run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

class ResultCollector : public benchmark::ConsoleReporter {
public:
    // A reporter of our own does not get the library's colour choice:
    // colour only on a terminal.
    ResultCollector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            std::string name = run.benchmark_name();
            double time = run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate) {
                // The library's own aggregates stay under their names
                // (NAME_median, NAME_mean, ...).
                cpu_[name] = time;
                for (const auto& [counter, value] : run.counters) counterAggregates_[name][counter] = value.value;
                continue;
            }
            Samples& samples = samples_[name];
            samples.Cpu.push_back(time);
            for (const auto& [counter, value] : run.counters) samples.Counters[counter].push_back(value.value);
            cpu_[name] = Median(samples.Cpu);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median of one counter of a benchmark over its repetitions; 0 when
    // the benchmark did not run or has no such counter. With only the
    // aggregates reported (--benchmark_report_aggregates_only), the
    // library's median stands in.
    double Counter(const std::string& name, const std::string& counter) const {
        if (auto run = samples_.find(name); run != samples_.end()) {
            auto values = run->second.Counters.find(counter);
            return values == run->second.Counters.end() ? 0.0 : Median(values->second);
        }
        if (auto aggregate = counterAggregates_.find(name + "_median"); aggregate != counterAggregates_.end()) {
            auto value = aggregate->second.find(counter);
            return value == aggregate->second.end() ? 0.0 : value->second;
        }
        return 0.0;
    }

    // The median CPU time of a benchmark in nanoseconds, 0 when it did not run.
    double Cpu(const std::string& name) const {
        if (auto it = cpu_.find(name); it != cpu_.end()) return it->second;
        if (auto it = cpu_.find(name + "_median"); it != cpu_.end()) return it->second;
        return 0.0;
    }

    bool Ran(const std::string& name) const { return Cpu(name) > 0; }

    // How many repetitions a benchmark ran (0 when it did not run).
    std::size_t Repetitions(const std::string& name) const {
        auto it = samples_.find(name);
        return it == samples_.end() ? 0 : it->second.Cpu.size();
    }

private:
    struct Samples {
        std::vector<double> Cpu;
        std::map<std::string, std::vector<double>> Counters;
    };

    static double Median(std::vector<double> values) {
        if (values.empty()) return 0.0;
        std::sort(values.begin(), values.end());
        std::size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

    // Per benchmark name (and per aggregate name): median CPU time in ns.
    std::map<std::string, double> cpu_;
    std::map<std::string, Samples> samples_;
    std::map<std::string, std::map<std::string, double>> counterAggregates_;
};

// Hands the program's arguments to the benchmark library, with
// --benchmark_repetitions=N added unless the caller gave a repetition count:
// a summary's median needs repetitions. Returns the arguments the library
// did not take, the program's name first; the strings live as long as argv
// and the static text.
inline std::vector<char*> InitializeBenchmarks(int argc, char** argv, const char* defaultRepetitions) {
    static std::string option;
    std::vector<char*> args(argv, argv + argc);
    bool given = std::any_of(args.begin(), args.end(),
                             [](const char* arg) { return std::strncmp(arg, "--benchmark_repetitions", 23) == 0; });
    if (!given) {
        option = std::string("--benchmark_repetitions=") + defaultRepetitions;
        args.insert(args.begin() + std::min<std::ptrdiff_t>(1, argc), option.data());
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    args.resize(static_cast<std::size_t>(count));
    return args;
}
