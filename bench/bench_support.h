#pragma once
// What the benchmarks share: a scratch folder and a reporter that keeps the
// times for the summary against the floor.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kwbench {

// A folder of the bench's own, removed when the program ends.
inline std::string TempFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kwbench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] { std::filesystem::remove_all(TempFolder()); });
    return pattern;
  }();
  return folder;
}

// A console reporter that also keeps each benchmark's time per iteration.
// With --benchmark_repetitions the median stands for the benchmark.
class TimingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Iteration) {
        times.emplace(name, run.GetAdjustedRealTime());
        cpuTimes.emplace(name, run.GetAdjustedCPUTime());
      } else if (run.aggregate_name == "median") {
        times[name] = run.GetAdjustedRealTime();
        cpuTimes[name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;     // real time
  std::map<std::string, double> cpuTimes;  // CPU time
};

}  // namespace kwbench
