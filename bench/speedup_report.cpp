// The benchmark program's main: the usual console output, then a summary
// of how many times faster each routine is than its straight version in
// this same run, by processor time. A benchmark and its straight twin
// share a name but for "Reference" (or "reference" for "fast"), and the
// straight whole runs carry a fixed iteration count in their names; with
// repetitions the medians are compared.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The name of a benchmark with what tells the two versions apart removed.
std::string pair_key(std::string name, bool& straight) {
  straight = false;
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"Reference", ""}, {"/reference/", "/"}, {"/fast/", "/"}}) {
    const std::size_t at = name.find(from);
    if (at == std::string::npos) continue;
    straight = straight || from != "/fast/";
    name.replace(at, from.size(), to);
  }
  const std::size_t fixed = name.find("/iterations:");
  if (fixed != std::string::npos) {
    const std::size_t end = name.find('_', fixed);
    name.erase(fixed, end == std::string::npos ? std::string::npos : end - fixed);
  }
  return name;
}

class SpeedupReporter : public benchmark::ConsoleReporter {
 public:
  explicit SpeedupReporter(OutputOptions options) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // Single runs only without repetitions; medians with them.
      if (run.run_type == Run::RT_Aggregate ? run.aggregate_name != "median" : run.repetitions > 1) continue;
      bool straight = false;
      const std::string key = pair_key(run.benchmark_name(), straight);
      (straight ? straight_ : fast_)[key] =
          run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nTimes faster than the straight routines (processor time, this run):\n");
    for (const auto& [key, fast] : fast_) {
      const auto straight = straight_.find(key);
      if (straight == straight_.end() || fast <= 0.0) continue;
      std::printf("  %-52s %10.1fx\n", key.c_str(), straight->second / fast);
    }
  }

 private:
  std::map<std::string, double> fast_;      // processor seconds per iteration by key
  std::map<std::string, double> straight_;  // the same for the straight twins
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SpeedupReporter reporter(isatty(STDOUT_FILENO) != 0 ? benchmark::ConsoleReporter::OO_Defaults
                                                      : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
