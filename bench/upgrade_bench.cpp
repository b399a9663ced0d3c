// Upgrading a version 1 database (10,000 objects, 50 folders, 5 users) to
// the current version: the chain as it runs (one transaction per step)
// against the floor of the same statements in autocommit mode on a copy.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "core/db/schema.h"
#include "core/db/upgrade.h"
#include "tests/support/old_database.h"
#include "tests/support/temp_dir.h"

namespace {

// Wall time of work on the steady clock, in seconds, so a change of the system clock during the
// run cannot skew it.
double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs each upgrade step from 2 through the current version in order on the file at path; a failed
// step exits with status 1, so no figures are printed for a half-upgraded file.
void RunChain(const std::string& path, const std::string& key, keyward::db::StepMode mode) {
  for (int step = 2; step <= keyward::schema::kCurrentVersion; ++step) {
    if (!keyward::db::RunUpgradeStep(step, path, key, mode)) std::exit(1);
  }
}

}  // namespace

int main() {
  kwtest::TempDir dir;
  const kwtest::OldDatabaseContent content{
      .users = 5, .folders = 50, .objectsPerTemplate = 2000, .webForms = 0};
  const std::string chain = dir.File("chain.zorvik"), autocommit = dir.File("autocommit.zorvik");
  kwtest::MakeOldDatabase(chain, 1, content);
  // The copy is made before any step runs, so both chains start from the same version 1 bytes.
  std::filesystem::copy_file(chain, autocommit);
  std::printf("version 1 database: %d objects, %d folders, %d users, %.1f MB\n",
              5 * content.objectsPerTemplate, content.folders, content.users,
              std::filesystem::file_size(chain) / 1e6);

  const double ours = Seconds([&] { RunChain(chain, content.userKey, keyward::db::StepMode::Transaction); });
  const double floor =
      Seconds([&] { RunChain(autocommit, content.userKey, keyward::db::StepMode::Autocommit); });
  // ru_maxrss is the process's peak, so it covers both chains together.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("chain, one transaction per step: %8.3f s\n", ours);
  std::printf("same statements in autocommit:   %8.3f s\n", floor);
  std::printf("autocommit / chain:              %8.1fx (must stay >= 20x)\n", floor / ours);
  std::printf("peak memory:                     %8.1f MB\n", usage.ru_maxrss / 1024.0);
  // The exit status carries the check: 40 s of autocommit against 2.5 s of chain is 16x and
  // returns 1.
  return floor / ours >= 20 ? 0 : 1;
}
