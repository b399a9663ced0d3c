// The import of a browser's export of 10,000 logins against its floor,
// measured in the same run:
//   import: the file read and parsed, the duplicates looked for, and every
//           login written as an object of the login template in one
//           transaction, as KwImportLogins does;
//   floor:  the same values (name, user name, password, address, notes, the
//           template marker, who made it and when) encrypted under the same
//           keys and inserted directly, one prepared statement per table,
//           in one transaction.
// Each on a fresh copy of the database image, of encryption version 1
// (Import/1) and version 3 (Import/3: values sealed under a database key).
// After the run each figure is printed beside its floor and the goal of 5 s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/crypto/encryption.h"
#include "core/db/dates.h"
#include "core/db/field_ids.h"
#include "core/db/keys.h"
#include "core/db/objects.h"
#include "core/db/sqlite.h"
#include "core/db/template_ids.h"
#include "core/logon/encryption_upgrade.h"
#include "core/transfer/import_logins.h"
#include "core/transfer/login_file.h"

namespace {

constexpr int kRows = 10000;
constexpr int kVersions[] = {1, 3};
constexpr char kKey[] = "bench user key";

using kwbench::TempFolder;

struct Login {
  std::string name, url, userName, password, note;
};

std::vector<Login> Logins() {
  std::vector<Login> logins;
  for (int i = 0; i < kRows; ++i) {
    const std::string n = std::to_string(i);
    logins.push_back({"Site " + n, "https://login.site" + n + ".example.org/signin?next=%2Fhome",
                      "user" + n + "@mail.example", "Pw-" + n + "-x7!Lq9#Vr2",
                      i % 4 == 0 ? "Note " + n : ""});
  }
  return logins;
}

const std::string& ExportFile() {
  static const std::string path = [] {
    const std::string file = TempFolder() + "/logins.csv";
    std::ofstream out(file, std::ios::binary);
    out << "name,url,username,password,note\r\n";
    for (const Login& login : Logins())
      out << login.name << ',' << login.url << ',' << login.userName << ',' << login.password << ','
          << login.note << "\r\n";
    return file;
  }();
  return path;
}

// A database image of the version, with the key its values are under.
struct Image {
  std::string path, key;
};

const Image& ImageOf(int version) {
  static const Image images[] = {
      [] {
        const std::string path = TempFolder() + "/image1.zorvik";
        std::filesystem::copy_file(KW_IMAGE_FILE, path);
        return Image{path, kKey};
      }(),
      [] {
        const std::string path = TempFolder() + "/image3.zorvik";
        std::filesystem::copy_file(KW_IMAGE_FILE, path);
        keyward::db::Database db(path);
        return Image{path, keyward::UpgradeEncryption(db, {{1, ""}})};
      }(),
  };
  return images[version == 3 ? 1 : 0];
}

std::string FreshCopy(int version) {
  const std::string path = TempFolder() + "/import.zorvik";
  std::filesystem::copy_file(ImageOf(version).path, path, std::filesystem::copy_options::overwrite_existing);
  return path;
}

void Import(benchmark::State& state) {
  const int version = static_cast<int>(state.range(0));
  const std::string& key = ImageOf(version).key;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = FreshCopy(version);
    state.ResumeTiming();
    std::string text;
    keyward::ReadExportText(ExportFile(), text);
    keyward::LoginFile file = keyward::ReadLoginFile(text, keyward::LoginFormat::Unknown);
    keyward::db::Database db(path);
    const keyward::ImportResult result = keyward::db::ImportLogins(db, 1, key, file, "Imported");
    if (result.imported != kRows) state.SkipWithError("not every row was imported");
    keyward::WipeLogins(file);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(Import)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

void ImportFloor(benchmark::State& state) {
  const int version = static_cast<int>(state.range(0));
  const std::vector<Login> logins = Logins();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = FreshCopy(version);
    state.ResumeTiming();
    keyward::db::Database db(path);
    const keyward::ValueKeys keys(ImageOf(version).key);
    // The keys each field's value is under, looked up once.
    const int fields[] = {keyward::kFieldSubject, keyward::kFieldUserName, keyward::kFieldPassword,
                          keyward::kFieldUrl, keyward::kFieldComments};
    std::vector<const keyward::CEncryption*> fieldKeys;
    for (int field : fields)
      fieldKeys.push_back(&keys.Value(field, keyward::db::ReadFieldEncrypted(db, field)));
    const keyward::CEncryption& markerKey = keys.Value(keyward::kFieldTemplateMarker, 0);
    keyward::db::Transaction transaction(db);
    keyward::db::Statement object(
        db, "INSERT INTO object (folder_id,icon,color,custom_1) VALUES (1,25,16777215,0);");
    keyward::db::Statement value(db,
                                 "INSERT INTO object_data (field_id, object_id, value) VALUES (?, ?, ?);");
    for (const Login& login : logins) {
      object.Execute({});
      const int id = static_cast<int>(db.LastRowId());
      value.Execute({keyward::kFieldTemplateMarker, id, markerKey.EncryptStableInt(keyward::kTemplateLogin)});
      // Who made and changed it, and when.
      for (int field : {4, 6}) value.Execute({field, id, keys.user().EncryptInt(1)});
      for (int field : {3, 5}) value.Execute({field, id, keys.user().Encrypt(keyward::FormatStoredDate())});
      const std::string* texts[] = {&login.name, &login.userName, &login.password, &login.url, &login.note};
      for (size_t i = 0; i < std::size(fields); ++i)
        value.Execute({fields[i], id, texts[i]->empty() ? std::string() : fieldKeys[i]->Encrypt(*texts[i])});
    }
    transaction.Commit();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(ImportFloor)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ExportFile();  // made before the clock runs
  for (const int version : kVersions) ImageOf(version);
  kwbench::TimingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const int version : kVersions) {
    const std::string name = "Import/" + std::to_string(version) + "/iterations:3";
    const std::string floorName = "ImportFloor/" + std::to_string(version) + "/iterations:3";
    const auto measured = reporter.times.find(name), floor = reporter.times.find(floorName);
    if (measured == reporter.times.end() || floor == reporter.times.end()) continue;
    std::printf("Import/%d  %8.0f ms for %d rows   floor %8.0f ms   %.2fx (goal under 5000 ms)\n", version,
                measured->second, kRows, floor->second, measured->second / floor->second);
  }
  benchmark::Shutdown();
  return 0;
}
