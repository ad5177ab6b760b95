// The batch program as a process: minor page faults and time per run, from
// wait4's resource usage of the child, on a run of 3 objects, a run at the
// full capacity (500 x 20, 20 clusters) and a 10000 x 20 file; and the same
// for a static program that does nothing, the floor of any run. Page
// faults cost about 12 us each on a small virtual machine, more than the
// clustering of a short run; so do the run's file system calls. The 3-object
// run is also taken in alternation with the empty program, and the median
// of the pairs' differences reported. VARSCREEN_BENCH_PROGRAM=path runs
// another build of the batch program instead.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A scratch directory per data set, holding its CLUSDAT; left behind in
// the temporary directory only if the benchmark is killed.
class DataDirectory {
 public:
  DataDirectory(int nobj, int nvar, int ncl) {
    char name[] = "/tmp/varscreen-faults.XXXXXX";
    if (::mkdtemp(name) == nullptr) std::abort();
    path_ = name;
    std::ofstream out(path_ + "/CLUSDAT");
    out << nobj << ' ' << nvar << ' ' << ncl << '\n';
    std::uint64_t state = 2463534242u;
    char value[32];
    for (int i = 0; i < nobj; ++i) {
      for (int j = 0; j < nvar; ++j) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::snprintf(value, sizeof value, "%.17g", static_cast<double>(state >> 11) * 0x1.0p-53 * 100.0);
        out << value << (j + 1 < nvar ? ' ' : '\n');
      }
    }
  }
  ~DataDirectory() {
    (void)std::remove((path_ + "/SOLCLUS").c_str());
    (void)std::remove((path_ + "/CLUSDAT").c_str());
    (void)::rmdir(path_.c_str());
  }
  DataDirectory(const DataDirectory&) = delete;
  DataDirectory& operator=(const DataDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs `program` in `directory` with its output streams on /dev/null;
// returns the child's resource usage. posix_spawn, not fork: a forked copy
// of this process would take page faults of its own before the exec, and
// they would count as the child's.
rusage run_child(const char* program, const std::string& directory) {
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0 ||
      ::posix_spawn_file_actions_addchdir_np(&actions, directory.c_str()) != 0 ||
      ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) != 0 ||
      ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) != 0) {
    std::abort();
  }
  char* const argv[] = {const_cast<char*>(program), nullptr};
  char* const envp[] = {nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, program, &actions, nullptr, argv, envp) != 0) std::abort();
  (void)::posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::abort();
  }
  return usage;
}

void process_runs(benchmark::State& state, const char* program, int nobj, int nvar, int ncl) {
  const DataDirectory data(nobj, nvar, ncl);
  double faults = 0.0;
  double cpu_seconds = 0.0;
  for (auto _ : state) {
    const rusage usage = run_child(program, data.path());
    faults += static_cast<double>(usage.ru_minflt);
    cpu_seconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  }
  state.counters["minor_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
  state.counters["child_cpu_ms"] = benchmark::Counter(cpu_seconds * 1e3, benchmark::Counter::kAvgIterations);
}

// The batch program built here, or another build of it named by
// VARSCREEN_BENCH_PROGRAM (to compare two versions on the same machine).
const char* batch_program() {
  const char* other = std::getenv("VARSCREEN_BENCH_PROGRAM");
  return other != nullptr ? other : VARSCREEN_PROGRAM;
}

void BM_ProcessEmptyStaticProgram(benchmark::State& state) {
  process_runs(state, VARSCREEN_EMPTY_PROGRAM, 3, 2, 2);
}
void BM_ProcessThreeObjects(benchmark::State& state) {
  process_runs(state, batch_program(), 3, 2, 2);
}
void BM_ProcessFullCapacity(benchmark::State& state) {
  process_runs(state, batch_program(), 500, 20, 20);
}
void BM_ProcessTenThousandObjects(benchmark::State& state) {
  process_runs(state, batch_program(), 10000, 20, 20);
}

// The 3-object run against the empty program, run alternately so that both
// see the same load on a shared machine: the median of the pairs'
// differences in wall time (over_empty_ms) is the run's own start-up cost,
// steadier than the difference of two benchmarks taken one after the other.
void BM_ProcessThreeObjectsOverEmpty(benchmark::State& state) {
  const DataDirectory data(3, 2, 2);
  std::vector<double> extra_ms;
  double faults = 0.0;
  double empty_faults = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const rusage empty = run_child(VARSCREEN_EMPTY_PROGRAM, data.path());
    const auto middle = std::chrono::steady_clock::now();
    const rusage run = run_child(batch_program(), data.path());
    const auto end = std::chrono::steady_clock::now();
    extra_ms.push_back(std::chrono::duration<double, std::milli>((end - middle) - (middle - start)).count());
    faults += static_cast<double>(run.ru_minflt);
    empty_faults += static_cast<double>(empty.ru_minflt);
  }
  std::sort(extra_ms.begin(), extra_ms.end());
  state.counters["over_empty_ms"] = extra_ms.empty() ? 0.0 : extra_ms[extra_ms.size() / 2];
  state.counters["minor_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
  state.counters["empty_faults"] = benchmark::Counter(empty_faults, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_ProcessEmptyStaticProgram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProcessThreeObjects)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProcessThreeObjectsOverEmpty)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProcessFullCapacity)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProcessTenThousandObjects)->Unit(benchmark::kMillisecond)->UseRealTime();
