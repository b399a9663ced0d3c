// Put and Get of a 64 MiB attached file against the floor of the same work
// without a database (deflate into an archive in memory, then the encrypted
// text form; and back), for random and for half-compressible bytes. Each
// case runs in a child of its own: its wall time, and its peak memory over
// what it started with (ru_maxrss), relative to the file's size.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "core/crypto/file_text.h"
#include "core/db/objects.h"
#include "core/db/sqlite.h"
#include "core/editor/file_archive.h"
#include "core/editor/files_data.h"
#include "core/frame/session.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr size_t kFileSize = 64u << 20;
constexpr char kKey[] = "bench key";

long MaxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct Measure {
  double seconds;
  double peakKb;      // over the child's memory at its start
  double longestGap;  // the longest time without a progress call: how long Cancel may wait
};

// A progress function that keeps the longest gap between its calls, from
// the start to the end of the work.
class GapClock {
 public:
  keyward::FileProgressFn Function() {
    return [this](double) {
      Tick();
      return true;
    };
  }
  void Tick() {
    const auto now = std::chrono::steady_clock::now();
    longest_ = std::max(longest_, std::chrono::duration<double>(now - last_).count());
    last_ = now;
  }
  double Longest() const { return longest_; }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
  double longest_ = 0;
};

double& ChildGap() {
  static double gap = 0;
  return gap;
}

// Runs work in a child; the parent stays small, so the child starts small.
Measure InChild(const std::function<void()>& work) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) std::exit(1);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    const long before = MaxRssKb();
    const auto start = std::chrono::steady_clock::now();
    work();
    Measure m{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              static_cast<double>(MaxRssKb() - before), ChildGap()};
    if (write(pipeEnds[1], &m, sizeof m) != sizeof m) _exit(1);
    _exit(0);
  }
  close(pipeEnds[1]);
  Measure m{};
  const bool read_ = read(pipeEnds[0], &m, sizeof m) == sizeof m;
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!read_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "a case failed\n");
    std::exit(1);
  }
  return m;
}

// Writes the file piece by piece: random bytes, or every other 64 KB block
// of repeated text.
void WriteFile(const std::string& path, bool halfCompressible) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 random(42);
  std::string block(64 << 10, '\0');
  for (size_t done = 0, n = 0; done < kFileSize; done += block.size(), ++n) {
    if (halfCompressible && n % 2 == 1) {
      for (size_t i = 0; i < block.size(); ++i)
        block[i] = "the quick brown fox jumps over the lazy dog\n"[i % 44];
    } else {
      for (size_t i = 0; i < block.size(); i += 8) {
        const uint64_t r = random();
        memcpy(&block[i], &r, 8);
      }
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
}

// The floor of Put: the archive and its text form, with no database.
void FloorPut(const std::string& path, uint64_t* textSize) {
  std::ifstream in(path, std::ios::binary);
  keyward::MemoryBuffer archive;
  keyward::PackIntoArchive(
      "bench.bin", kFileSize, 0,
      [&](uint8_t* buffer, size_t size) {
        in.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
        return static_cast<size_t>(in.gcount());
      },
      archive, nullptr);
  uint64_t written = 0;
  keyward::FileTextEncoder encoder(kKey, [&](const uint8_t*, size_t n) { written += n; });
  encoder.Put(archive.data(), archive.size());
  encoder.Finish();
  *textSize = written;
}

// Time against the floor's; memory over the child's start, against the file.
void Report(const char* what, const Measure& m, const Measure& floor) {
  std::printf(
      "  %-5s %6.2f s (%.2fx the floor)  peak +%6.1f MiB = %.2fx the file  longest wait for Cancel %.2f s\n",
      what, m.seconds, m.seconds / floor.seconds, m.peakKb / 1024, m.peakKb * 1024 / kFileSize, m.longestGap);
}

}  // namespace

int main() {
  kwtest::TempDir dir;
  for (const bool halfCompressible : {false, true}) {
    const std::string source = dir.File("bench.bin");
    WriteFile(source, halfCompressible);
    const std::string db = dir.File(halfCompressible ? "half.zorvik" : "random.zorvik");
    std::filesystem::copy_file(KW_IMAGE_FILE, db, std::filesystem::copy_options::overwrite_existing);
    keyward::Session& session = keyward::CurrentSession();
    session.databasePath = db;
    session.userKey = kKey;
    session.userId = 1;
    const int object = keyward::CreateNewObject(5, 1);
    const std::string out = dir.File("out");
    std::filesystem::create_directories(out);

    std::printf("%s, 64 MiB:\n", halfCompressible ? "half-compressible bytes" : "random bytes");
    const Measure floorPut = InChild([&] {
      uint64_t textSize = 0;
      FloorPut(source, &textSize);
    });
    const Measure put = InChild([&] {
      keyward::db::Database database(db);
      GapClock clock;
      keyward::db::PutFile(database, object, source, kKey, clock.Function());
      clock.Tick();
      ChildGap() = clock.Longest();
    });
    // The floor of Get: the stored text back into the archive and the file,
    // with no database and nothing written.
    const Measure floorGet = InChild([&] {
      std::string text;
      {
        keyward::db::Database database(db);
        text = database.ExecQuery("SELECT value FROM files").GetString(0);
      }
      const auto start = std::chrono::steady_clock::now();
      keyward::MemoryBuffer archive;
      keyward::FileTextDecoder decoder(kKey,
                                       [&](const uint8_t* bytes, size_t n) { archive.Append(bytes, n); });
      decoder.Put(reinterpret_cast<const uint8_t*>(text.data()), text.size());
      decoder.Finish();
      uint64_t unpacked = 0;
      keyward::UnpackFromArchive(
          archive.data(), archive.size(), "bench.bin", [&](const uint8_t*, size_t n) { unpacked += n; },
          nullptr);
      if (unpacked != kFileSize) _exit(1);
      // Only the decoding is the floor; reading the text is not.
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::FILE* f = std::fopen((out + "/floor-seconds").c_str(), "w");
      std::fprintf(f, "%f", seconds);
      std::fclose(f);
    });
    Measure floorGetTimed = floorGet;
    if (std::FILE* f = std::fopen((out + "/floor-seconds").c_str(), "r")) {
      if (std::fscanf(f, "%lf", &floorGetTimed.seconds) != 1) return 1;
      std::fclose(f);
    }
    const Measure get = InChild([&] {
      keyward::db::Database database(db);
      const int fileId = database.ScalarInt("SELECT max(file_id) FROM files");
      GapClock clock;
      if (keyward::db::GetFile(database, fileId, out, kKey, nullptr, clock.Function()).empty()) _exit(1);
      clock.Tick();
      ChildGap() = clock.Longest();
    });
    Report("put", put, floorPut);
    std::printf("  floor %6.2f s\n", floorPut.seconds);
    Report("get", get, floorGetTimed);
    std::printf("  floor %6.2f s\n", floorGetTimed.seconds);
    std::filesystem::remove(out + "/bench.bin");
    std::filesystem::remove(db);
  }
  return 0;
}
