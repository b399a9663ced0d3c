// The search box's search over 10,000 objects of 10 values each, against its
// floor, measured in the same run:
//   Search:      the export's work (open the file, scan, lines) for a query
//                that finds about a hundred objects by their address, with
//                the values decrypted by earlier searches, as while typing;
//   SearchCold:  the same first search after the kept values were wiped;
//   SearchFloor: one prepared query over an open connection that reads the
//                values a search compares (every value of a field that is
//                neither secret nor filled in by the library, and the
//                template), and their decryptions.
// After the run Search is printed beside its floor with the ratio, of real
// time and of CPU time, and the cold search with its ratio.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "bench/bench_support.h"
#include "core/crypto/encryption.h"
#include "core/db/field_ids.h"
#include "core/db/keys.h"
#include "core/db/sqlite.h"
#include "core/db/template_ids.h"
#include "core/search/search.h"

namespace {

constexpr char kKey[] = "bench user key";
constexpr int kObjects = 10000;
constexpr int kUser = 1;
constexpr char kQuery[] = "site42";  // site42, site420 to 429, site4200 to 4299
constexpr int kMaxRows = 200;

using kwbench::TempFolder;

// 10,000 logins spread over the seven folders of a new file, each with ten
// values: name, template, created and modified with their users, comments,
// user name, password and address.
std::string MakeDatabase() {
  const std::string path = TempFolder() + "/search.zorvik";
  std::filesystem::copy_file(KW_IMAGE_FILE, path, std::filesystem::copy_options::overwrite_existing);
  keyward::db::Database db(path);
  const keyward::ValueKeys keys(kKey);
  keyward::db::Transaction transaction(db);
  keyward::db::Statement object(
      db,
      "INSERT INTO \"object\" (object_id, folder_id, icon, color, custom_1) VALUES (?, ?, 25, 16777215, 0);");
  keyward::db::Statement value(db, "INSERT INTO object_data (field_id, object_id, value) VALUES (?, ?, ?);");
  const std::string templateMarker = keys.data().EncryptInt(keyward::kTemplateLogin);
  const std::string date = keys.user().Encrypt("12/13/2026 07:30:00");
  const std::string author = keys.user().EncryptInt(kUser);
  for (int id = 1; id <= kObjects; ++id) {
    const std::string n = std::to_string(id);
    object.Execute({id, 1 + id % 7});
    const std::pair<int, std::string> values[] = {
        {keyward::kFieldSubject, keys.data().Encrypt("Account " + n)},
        {keyward::kFieldTemplateMarker, templateMarker},
        {keyward::kFieldCreated, date},
        {keyward::kFieldAuthor, author},
        {keyward::kFieldModified, date},
        {keyward::kFieldModifiedBy, author},
        {keyward::kFieldComments,
         keys.user().Encrypt("Opened for the project " + n + " at the branch office")},
        {keyward::kFieldUserName, keys.user().Encrypt("user" + n + "@mail.example")},
        {keyward::kFieldPassword, keys.user().Encrypt("pw-" + n + "-Xq7!zR")},
        {keyward::kFieldUrl, keys.user().Encrypt("https://www.site" + n + ".example.org/login")},
    };
    for (const auto& [fieldId, stored] : values) value.Execute({fieldId, id, stored});
  }
  transaction.Commit();
  return path;
}

const std::string& Database() {
  static const std::string path = MakeDatabase();
  return path;
}

void Search(benchmark::State& state) {
  keyward::SearchObjectLines(Database(), kKey, kUser, kQuery, kMaxRows);  // the values decrypted
  size_t lines = 0;
  for (auto _ : state) {
    const std::string found = keyward::SearchObjectLines(Database(), kKey, kUser, kQuery, kMaxRows);
    lines = static_cast<size_t>(std::count(found.begin(), found.end(), '\n'));
    benchmark::DoNotOptimize(found);
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(Search)->Unit(benchmark::kMillisecond);

void SearchCold(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    keyward::ForgetSearchCache();
    state.ResumeTiming();
    benchmark::DoNotOptimize(keyward::SearchObjectLines(Database(), kKey, kUser, kQuery, kMaxRows));
  }
}
BENCHMARK(SearchCold)->Unit(benchmark::kMillisecond);

void SearchFloor(benchmark::State& state) {
  keyward::db::Database db(Database());
  const keyward::ValueKeys keys(kKey);
  const char sql[] =
      "SELECT object_data.value, field.is_encrypted FROM object_data INNER JOIN field ON field.field_id = "
      "object_data.field_id WHERE field.type <> 'password' AND field.field_id NOT IN (3, 4, 5, 6);";
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db.handle(), sql, -1, &stmt, nullptr);
  size_t decrypted = 0;
  for (auto _ : state) {
    decrypted = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* stored = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      benchmark::DoNotOptimize(keys.For(sqlite3_column_int(stmt, 1)).Decrypt(stored ? stored : ""));
      ++decrypted;
    }
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  state.counters["values"] = static_cast<double>(decrypted);
}
BENCHMARK(SearchFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Database();  // made before the clock runs
  kwbench::TimingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto floor = reporter.times.find("SearchFloor");
  if (floor != reporter.times.end()) {
    for (const char* name : {"Search", "SearchCold"}) {
      const auto measured = reporter.times.find(name);
      if (measured == reporter.times.end()) continue;
      std::printf(
          "%-10s %8.2f ms   floor %8.2f ms   %.2fx, CPU time %.2fx (target: Search within 2x and "
          "100 ms)\n",
          name, measured->second, floor->second, measured->second / floor->second,
          reporter.cpuTimes[name] / reporter.cpuTimes["SearchFloor"]);
    }
  }
  benchmark::Shutdown();
  return 0;
}
