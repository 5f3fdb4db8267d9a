// A console reporter that also keeps each benchmark's CPU time (in
// nanoseconds, whatever unit the console shows) and one counter, so that a
// benchmark program can print ratios after its runs.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>

class ResultCollector : public benchmark::ConsoleReporter {
public:
    explicit ResultCollector(std::string counter) : counter_(std::move(counter)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            cpu[run.benchmark_name()] =
                run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            auto it = run.counters.find(counter_);
            if (it != run.counters.end()) counters[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> cpu, counters;

private:
    std::string counter_;
};
