// Google Benchmark as the micro-benchmarks run it: repetitions interleaved
// in random order, and at the end one console line per benchmark, in the
// order they were registered: its fastest repetition, which a busy machine
// disturbs least. The fastest runs are kept for the summary a benchmark
// prints after them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class BestOfRepetitions : public benchmark::ConsoleReporter {
public:
    BestOfRepetitions();
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    // The fastest repetition of the benchmark named name with its arguments
    // ("mixedRadixFft/64"), or null when it did not run.
    const Run* best(const std::string& name) const;
    // Its seconds per iteration (wall clock); 0 when it did not run.
    double seconds(const std::string& name) const;

private:
    std::map<std::string, Run> best_;
    std::vector<Run> failed_;
};

// Runs the registered benchmarks, `repetitions` interleaved repetitions of at
// least minSeconds each unless the command line says otherwise; other Google
// Benchmark options pass through. False when the command line holds
// something else.
bool runBenchmarks(int argc, char** argv, int repetitions, double minSeconds, BestOfRepetitions& reporter);
