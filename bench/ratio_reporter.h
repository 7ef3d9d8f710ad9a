// ratio_reporter.h: Google Benchmark's console output, with each benchmark's
// time per iteration kept by name so that a suite can print its ratios from
// the same run.
#ifndef BENCH_RATIO_REPORTER_H
#define BENCH_RATIO_REPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanosPerIteration;

    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions, the median of the repetitions; otherwise the run.
        for (const Run& run : runs) {
            if (run.iterations <= 0 || run.error_occurred) continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            nanosPerIteration[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

#endif
