#pragma once
// For benchmarks that print ratios of their own: a console reporter that keeps each benchmark's
// time (the median with repetitions, its one run without), and a main that, unless told
// otherwise, runs every benchmark five times interleaved with the others, so that a busy machine
// moves both sides of a ratio alike.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class MedianReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string& args = r.run_name.args;
            const std::string name =
                args.empty() ? r.run_name.function_name : r.run_name.function_name + "/" + args;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians_[name] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration)
                single_[name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

  protected:
    // By benchmark name ("BM_Frame/1000", "BM_CombatFrame"), in the reporter's time unit.
    const std::map<std::string, double>& Times() const {
        return medians_.empty() ? single_ : medians_;
    }

  private:
    std::map<std::string, double> medians_, single_;
};

inline int RunWithRepetitions(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
    std::vector<char*> args(argv, argv + argc);
    bool own = false;
    for (int i = 1; i < argc; ++i)
        own = own || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (!own) args.insert(args.begin() + 1, {repetitions, interleave, aggregates});
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
