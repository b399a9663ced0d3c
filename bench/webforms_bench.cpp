// Web form lookup and fill against their floors, measured in the same run:
//   lookup: GetCurrentWebForms with an empty address over 10,000 web form
//           objects; floor: one prepared query over an open connection that
//           reads the name of every object with the web form marker and an
//           address, and the decryptions of the names;
//   fill:   GetWebFormData filling 20 pages of 500 elements each from a web form
//           holding all of them; floor: the least work that gives a page
//           with the same values: one prepared query over an open connection
//           reading the web form's fields, the decryption of each field's
//           name and value, and one write of the value into an element.
// Each on a file of encryption version 1 (Lookup/1, Fill/1) and version 3
// (Lookup/3, Fill/3: every value sealed under a database key).
//   capture and fill of pages of 1,000 and 40,000 inputs (text and password
//           inputs with repeated names, checkboxes and radio groups), each
//           capture into a new web form object; no floor.
// After the run each figure is printed beside its floor with the ratio, of
// real time and of CPU time (on a busy machine real time also counts the
// waits for a processor).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "bench/bench_support.h"
#include "core/crypto/encryption.h"
#include "core/db/keys.h"
#include "core/db/sqlite.h"
#include "core/frame/session.h"
#include "core/logon/encryption_upgrade.h"
#include "core/webforms/lookup.h"
#include "core/webforms/memory_page.h"
#include "core/webforms/save_webform.h"
#include "core/webforms/webform_data.h"

using keyward::CEncryption;

namespace {

using keyward::webforms::CapturedField;
using keyward::webforms::ElementState;
using keyward::webforms::MemoryPage;

constexpr char kKey[] = "bench user key";
constexpr int kVersions[] = {1, 3};
constexpr int kWebForms = 10000;
constexpr int kElements = 500;

using kwbench::TempFolder;

std::string CopyOfImage(const std::string& name) {
  const std::string path = TempFolder() + "/" + name;
  std::filesystem::copy_file(KW_IMAGE_FILE, path, std::filesystem::copy_options::overwrite_existing);
  return path;
}

// The elements of the fill page: text and password inputs over five forms,
// with repeated names, checkboxes and selects among them.
ElementState PageElement(int i) {
  ElementState s;
  s.kind = ElementState::Kind::Input;
  s.name = "field" + std::to_string(i % 400);  // 100 names repeat once
  s.type = i % 10 == 3 ? "password" : "text";
  if (i % 50 == 7) s.type = "checkbox";
  if (i % 50 == 9) {
    s.kind = ElementState::Kind::Select;
    s.type = "select-one";
    s.options = {{"a", true}, {"b", false}};
  }
  return s;
}

std::unique_ptr<MemoryPage> FillPage() {
  auto page = std::make_unique<MemoryPage>("https://www.example.com/", "bench");
  for (int f = 0; f < 5; ++f) page->AddForm();
  for (int i = 0; i < kElements; ++i) page->AddElement(i / 100, PageElement(i));
  return page;
}

// 10,000 web form objects (of them 500 on example.com), and one object
// captured from the fill page with a value for each element, in a file of
// the given encryption version.
struct Databases {
  explicit Databases(int version) {
    const std::string suffix = std::to_string(version) + ".zorvik";
    lookup = CopyOfImage("lookup" + suffix);
    fill = CopyOfImage("fill" + suffix);
    key = kKey;
    if (version == 3) {
      // Both files under one database key, as one database's would be.
      keyward::db::Database first(lookup);
      key = keyward::UpgradeEncryption(first, {{1, ""}});
      std::filesystem::copy_file(lookup, fill, std::filesystem::copy_options::overwrite_existing);
    }
    keyward::db::Database db(lookup);
    keyward::db::Transaction transaction(db);
    for (int i = 0; i < kWebForms; ++i) {
      const std::string host = i % 20 == 0 ? "www.example.com" : "site" + std::to_string(i) + ".example.org";
      keyward::db::InsertWebFormObject(db, "Web form " + std::to_string(i), "https://" + host + "/login", 1,
                                       1, key, {});
    }
    transaction.Commit();

    auto page = FillPage();
    for (int i = 0; i < kElements; ++i) {
      GiveValue(*page, i);
    }
    std::vector<CapturedField> fields;
    keyward::webforms::ReadWebFormFields(page.get(), fields);
    keyward::db::Database fdb(fill);
    keyward::db::Transaction t2(fdb);
    fillObject = keyward::db::InsertWebFormObject(fdb, "Fill", "https://www.example.com/", 1, 1, key, fields);
    t2.Commit();
  }

  // Gives element i a value to capture.
  static void GiveValue(MemoryPage& page, int i) {
    keyward::dom::IDomObject* document = nullptr;
    keyward::dom::IHTMLElementCollection* forms = nullptr;
    keyward::dom::IDomObject* form = nullptr;
    keyward::dom::IDomObject* element = nullptr;
    page.get_Document(document);
    document->AsHTMLDocument()->get_forms(forms);
    forms->item(i / 100, form);
    form->AsFormElement()->item(i % 100, element);
    if (auto* input = element->AsInputElement()) {
      input->put_value("value of element " + std::to_string(i));
      input->put_checked(i % 2 == 0);
    }
  }

  std::string lookup, fill, key;
  int fillObject = 0;
};

const Databases& Data(int version) {
  static const Databases first(1), sealed(3);
  return version == 3 ? sealed : first;
}

void Lookup(benchmark::State& state) {
  const Databases& d = Data(static_cast<int>(state.range(0)));
  keyward::CurrentSession().userKey = d.key;
  for (auto _ : state) {
    std::string names, ids;
    keyward::GetCurrentWebForms(names, ids, "", d.lookup);
    benchmark::DoNotOptimize(names);
  }
}
BENCHMARK(Lookup)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void LookupFloor(benchmark::State& state) {
  const Databases& d = Data(static_cast<int>(state.range(0)));
  keyward::db::Database db(d.lookup);
  const keyward::ValueKeys keys(d.key);
  const CEncryption& names = keys.Value(1, 0);
  const std::string marker = keyward::db::WebFormMarker();
  // Web form objects are those with the template marker and an address.
  const char sql[] =
      "SELECT m.object_id, n.value FROM object_data m JOIN object_data a ON a.field_id = 100 AND "
      "a.object_id = m.object_id JOIN object_data n ON n.field_id = 1 AND n.object_id = m.object_id "
      "WHERE m.field_id = 2 AND m.value = ?;";
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db.handle(), sql, -1, &stmt, nullptr);
  sqlite3_bind_text(stmt, 1, marker.data(), static_cast<int>(marker.size()), SQLITE_STATIC);
  for (auto _ : state) {
    std::string text, ids;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      ids += "," + std::to_string(sqlite3_column_int(stmt, 0));
      text += "\t\n\r" + names.Decrypt(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    }
    sqlite3_reset(stmt);
    benchmark::DoNotOptimize(text);
  }
  sqlite3_finalize(stmt);
}
BENCHMARK(LookupFloor)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// Pages are made with the clock stopped, a batch at a time: stopping it
// around every fill of half a millisecond would weigh more than the fill.
constexpr int kPagesPerBatch = 20;

std::vector<std::unique_ptr<MemoryPage>> FillPages() {
  std::vector<std::unique_ptr<MemoryPage>> pages;
  for (int i = 0; i < kPagesPerBatch; ++i) pages.push_back(FillPage());
  return pages;
}

void Fill(benchmark::State& state) {
  const Databases& d = Data(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto pages = FillPages();
    state.ResumeTiming();
    for (auto& page : pages) {
      keyward::GetWebFormData(page.get(), d.fillObject, 1, d.fill, d.key, 0);
      benchmark::DoNotOptimize(page->changes().size());
    }
  }
  state.SetItemsProcessed(state.iterations() * kPagesPerBatch);
}
BENCHMARK(Fill)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void FillFloor(benchmark::State& state) {
  const Databases& d = Data(static_cast<int>(state.range(0)));
  keyward::db::Database db(d.fill);
  // The query the fill runs: the object's values of custom fields, in field
  // order (the first of a name and type wins).
  const char sql[] =
      "SELECT 0, field.name, field.type, object_data.value FROM field, object_data ON field.field_id = "
      "object_data.field_id WHERE field.is_custom=1 AND object_data.object_id=? ORDER BY field.field_id;";
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db.handle(), sql, -1, &stmt, nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    auto pages = FillPages();
    state.ResumeTiming();
    for (auto& page : pages) {
      // The keys come as text with every fill, as they do to the library.
      const keyward::ValueKeys keys(d.key);
      keyward::dom::IDomObject* document = nullptr;
      keyward::dom::IHTMLElementCollection* forms = nullptr;
      page->get_Document(document);
      document->AsHTMLDocument()->get_forms(forms);
      // Each value into one element, in page order. The names are decrypted
      // as well: without them no value finds its element.
      int element = 0;
      sqlite3_bind_int(stmt, 1, d.fillObject);
      while (sqlite3_step(stmt) == SQLITE_ROW && element < kElements) {
        const std::string name =
            keys.data().Decrypt(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        const std::string value =
            keys.user().Decrypt(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
        benchmark::DoNotOptimize(name);
        keyward::dom::IDomObject* form = nullptr;
        keyward::dom::IDomObject* target = nullptr;
        forms->item(element / 100, form);
        form->AsFormElement()->item(element % 100, target);
        if (auto* input = target->AsInputElement()) input->put_value(value);
        if (auto* select = target->AsSelectElement()) select->put_value(value);
        ++element;
      }
      sqlite3_reset(stmt);
      benchmark::DoNotOptimize(page->changes().size());
    }
  }
  state.SetItemsProcessed(state.iterations() * kPagesPerBatch);
  sqlite3_finalize(stmt);
}
BENCHMARK(FillFloor)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// A page of count inputs in one form: every name used twice (the second
// gets "[1]"), every tenth input a password, every twentieth a checkbox,
// and radio groups of four.
std::unique_ptr<MemoryPage> InputsPage(int count) {
  auto page = std::make_unique<MemoryPage>("https://www.example.com/", "inputs");
  page->AddForm();
  for (int i = 0; i < count; ++i) {
    ElementState s;
    s.kind = ElementState::Kind::Input;
    s.name = "input" + std::to_string(i / 2);
    s.type = i % 10 == 3 ? "password" : "text";
    s.value = "value " + std::to_string(i);
    if (i % 20 == 7) s.type = "checkbox";
    if (i % 20 >= 16) {
      s.type = "radio";
      s.name = "group" + std::to_string(i / 20);
      s.value = "r" + std::to_string(i % 4);
      s.checked = i % 20 == 18;
    }
    page->AddElement(0, s);
  }
  return page;
}

const std::string& PagesDatabase() {
  static const std::string path = CopyOfImage("pages.zorvik");
  return path;
}

int NewPageObject(const std::string& name) {
  keyward::db::Database db(PagesDatabase());
  keyward::db::Transaction transaction(db);
  const int id = keyward::db::InsertWebFormObject(db, name, "https://www.example.com/", 1, 1, kKey, {});
  transaction.Commit();
  return id;
}

void CaptureInputs(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto page = InputsPage(count);
  for (auto _ : state) {
    state.PauseTiming();
    const int object = NewPageObject("capture");
    state.ResumeTiming();
    keyward::GetWebFormData(page.get(), object, 0, PagesDatabase(), kKey, 0);
  }
}
BENCHMARK(CaptureInputs)->Arg(1000)->Arg(40000)->Unit(benchmark::kMillisecond);

void FillInputs(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int object = NewPageObject("fill");
  {
    auto source = InputsPage(count);
    keyward::GetWebFormData(source.get(), object, 0, PagesDatabase(), kKey, 0);
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto page = InputsPage(count);
    state.ResumeTiming();
    keyward::GetWebFormData(page.get(), object, 1, PagesDatabase(), kKey, 0);
    benchmark::DoNotOptimize(page->changes().size());
  }
}
BENCHMARK(FillInputs)->Arg(1000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (const int version : kVersions) Data(version);  // made before the clock runs
  kwbench::TimingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::pair<const char*, double> pairs[] = {{"Lookup", 1.25}, {"Fill", 1.5}};
  for (const auto& [base, target] : pairs) {
    for (const int version : kVersions) {
      const std::string name = std::string(base) + "/" + std::to_string(version);
      const std::string floorName = std::string(base) + "Floor/" + std::to_string(version);
      const auto measured = reporter.times.find(name), floor = reporter.times.find(floorName);
      if (measured == reporter.times.end() || floor == reporter.times.end()) continue;
      const double cpuRatio = reporter.cpuTimes[name] / reporter.cpuTimes[floorName];
      std::printf("%-9s %8.2f ms   floor %8.2f ms   %.2fx, CPU time %.2fx (target within %.2fx)\n",
                  name.c_str(), measured->second, floor->second, measured->second / floor->second, cpuRatio,
                  target);
    }
  }
  benchmark::Shutdown();
  return 0;
}
