// Cost of wiping a file, one pass: the wipe routine (1024-byte blocks, one
// fsync per pass) against the floor of one large write and one fsync of the
// same bytes, and against writing through every block (O_SYNC), the literal
// "write-through" the routine avoids.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/tools/wipe.h"

namespace {

// A scratch folder on the temp file system, removed at exit.
struct ScratchFolder {
  ScratchFolder() {
    path = (std::filesystem::temp_directory_path() / "kwbench-XXXXXX").string();
    if (mkdtemp(path.data()) == nullptr) std::abort();
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

const std::string& Folder() {
  static const ScratchFolder folder;
  return folder.path;
}

std::string MakeFile(int64_t size) {
  const std::string path = Folder() + "/victim";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char> bytes(static_cast<size_t>(size), '\xFF');
  if (::write(fd, bytes.data(), bytes.size()) != size) std::abort();
  ::fsync(fd);
  ::close(fd);
  return path;
}

void WipeRoutine(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = MakeFile(state.range(0));
    state.ResumeTiming();
    if (!keyward::WipeAndDeleteFile(path, 1)) state.SkipWithError("wipe failed");
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WipeRoutine)->Arg(64 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

void FloorOneWriteOneSync(benchmark::State& state) {
  const std::vector<char> bytes(static_cast<size_t>(state.range(0)), '\x11');
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = MakeFile(state.range(0));
    state.ResumeTiming();
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (::pwrite(fd, bytes.data(), bytes.size(), 0) != state.range(0)) state.SkipWithError("write failed");
    ::fsync(fd);
    ::close(fd);
    ::unlink(path.c_str());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FloorOneWriteOneSync)->Arg(64 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

void SyncEveryBlock(benchmark::State& state) {
  const std::vector<char> block(keyward::kWipeBlockSize, '\x11');
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = MakeFile(state.range(0));
    state.ResumeTiming();
    const int fd = ::open(path.c_str(), O_WRONLY | O_SYNC);
    for (int64_t off = 0; off < state.range(0); off += keyward::kWipeBlockSize) {
      if (::pwrite(fd, block.data(), block.size(), off) < 0) state.SkipWithError("write failed");
    }
    ::close(fd);
    ::unlink(path.c_str());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SyncEveryBlock)->Arg(64 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
