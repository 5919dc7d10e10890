/*
 * Turns a stream of benchmark results into one line per benchmark, plus one per failed repetition.
 * runBenchmarks puts its defaults ahead of the command line's options and runs the benchmarks with
 * the given reporter. Google Benchmark calls ReportRuns as results come in, which stores them and
 * prints nothing, then Finalize, which prints the sorted table; best and seconds read the stored
 * runs afterwards.
 */
#include "bench/best_of_repetitions.h"

#include <algorithm>
#include <tuple>

#include <unistd.h>

BestOfRepetitions::BestOfRepetitions() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

void BestOfRepetitions::ReportRuns(const std::vector<Run>& runs)
{
    // Aggregates (mean, median, ...) are for --benchmark_out's file alone.
    const Run* fastest = nullptr;
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration)
            continue;
        // A failed repetition has no usable time, so it never competes; each one is kept for a
        // line of its own.
        if (run.error_occurred)
            failed_.push_back(run);
        else if (fastest == nullptr || run.GetAdjustedRealTime() < fastest->GetAdjustedRealTime())
            fastest = &run;
    }
    if (fastest == nullptr)
        return;
    const std::string& arguments = fastest->run_name.args;
    // Only runs within one call are compared: a later call under the same key replaces the entry,
    // so all repetitions of a benchmark must arrive together. Arguments "64" make the key
    // "mixedRadixFft/64".
    best_.insert_or_assign(fastest->run_name.function_name + (arguments.empty() ? "" : "/" + arguments), *fastest);
}

void BestOfRepetitions::Finalize()
{
    std::vector<Run> runs = failed_;
    for (const auto& [name, run] : best_)
        runs.push_back(run);
    // best_ is ordered by name, which would put mixedRadixFft/1000 before mixedRadixFft/64.
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
        return std::tie(a.family_index, a.per_family_instance_index) <
               std::tie(b.family_index, b.per_family_instance_index);
    });
    ConsoleReporter::ReportRuns(runs);
}

const BestOfRepetitions::Run* BestOfRepetitions::best(const std::string& name) const
{
    const auto found = best_.find(name);
    return found == best_.end() ? nullptr : &found->second;
}

double BestOfRepetitions::seconds(const std::string& name) const
{
    const Run* run = best(name);
    if (run == nullptr)
        return 0;
    return run->real_accumulated_time / static_cast<double>(run->iterations);
}

bool runBenchmarks(int argc, char** argv, int repetitions, double minSeconds, BestOfRepetitions& reporter)
{
    // Defaults first, so that the command line's own options override them.
    std::string repetitionOption = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string minTimeOption = "--benchmark_min_time=" + std::to_string(minSeconds);
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments = {argv[0], repetitionOption.data(), minTimeOption.data(), interleaving.data()};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = static_cast<int>(arguments.size());
    // count is taken before the closing null is added, as argc leaves it out too.
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}
