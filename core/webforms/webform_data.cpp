#include "core/webforms/webform_data.h"

#include <optional>

#include "core/db/keys.h"
#include "core/db/objects.h"
#include "core/db/report.h"
#include "core/frame/session.h"
#include "platform/secure_memory.h"

namespace keyward {
namespace webforms {
namespace {

// Buttons and hidden inputs are never stored or filled.
bool IsSkippedType(const std::string& type) { return type == "submit" || type == "button" || type == "hidden"; }

class CaptureVisitor : public FormVisitor {
 public:
  explicit CaptureVisitor(std::vector<CapturedField>& fields) : fields_(fields) {}

  void Element(dom::IHTMLFormElement&, dom::IDomObject& element) override {
    std::string type, name, value;
    if (dom::IHTMLInputElement* input = element.AsInputElement()) {
      if (!input->get_type(type) || IsSkippedType(type)) return;
      if (type == "radio") {
        // A radio button stores the position of its group's checked button.
        if (!input->get_value(value) || value.empty() || !input->get_name(name)) return;
        value = RadioPosition(*input, name);
      } else if (type == "checkbox") {
        bool checked = false;
        if (!input->get_name(name) || !input->get_checked(checked)) return;
        value.assign(1, checked ? '1' : '0');
      } else if (!input->get_name(name) || !input->get_value(value)) {
        return;
      }
    } else if (dom::IHTMLSelectElement* select = element.AsSelectElement()) {
      if (!select->get_type(type) || IsSkippedType(type)) return;
      if (!select->get_name(name) || !select->get_value(value)) return;
    } else {
      return;
    }
    fields_.push_back({names_.Apply(name, type), type, std::move(value)});
  }

 private:
  // 1-based position, among the form's inputs of that name, of the first
  // checked one; "-1" when none is.
  std::string RadioPosition(dom::IHTMLInputElement& input, const std::string& name) {
    dom::IHTMLFormElement* form = nullptr;
    if (!input.get_form(form) || form == nullptr) return "-1";
    const auto& group = inputs_.Named(*form, name);
    for (size_t i = 0; i < group.size(); ++i) {
      bool checked = false;
      if (group[i]->get_checked(checked) && checked) return std::to_string(i + 1);
    }
    return "-1";
  }

  std::vector<CapturedField>& fields_;
  NameList names_;
  FormInputs inputs_;
};

const char kFillStep[] = " in proc. FillWebFormField";

class FillVisitor : public FormVisitor {
 public:
  FillVisitor(int objectId, const std::string& dbPath, const std::string& userKey, bool submit)
      : objectId_(objectId), dbPath_(dbPath), keys_(userKey), submit_(submit) {}

  void Element(dom::IHTMLFormElement&, dom::IDomObject& element) override {
    std::string name, type;
    dom::IHTMLInputElement* input = element.AsInputElement();
    dom::IHTMLSelectElement* select = input ? nullptr : element.AsSelectElement();
    if (input != nullptr) {
      if (!input->get_name(name) || !input->get_type(type) || IsSkippedType(type)) return;
    } else if (select != nullptr) {
      if (!select->get_name(name) || !select->get_type(type)) return;
    } else {
      return;
    }
    std::string value;
    if (!Lookup(names_.Apply(name, type), type, value)) return;
    if (input == nullptr) {
      select->put_value(value);
    } else if (type == "radio") {
      CheckRadio(*input, name, value);
    } else {
      // A checkbox takes the stored number as its state, and (like every
      // other input) the stored text as its value.
      if (type == "checkbox") input->put_checked(ParseLeadingInt(value) != 0);
      input->put_value(value);
    }
    platform::WipeString(value);
  }

  void FormEnd(dom::IHTMLFormElement& form) override {
    if (submit_) form.submit();
  }

 private:
  // The stored value of the field; false when the object has none.
  bool Lookup(const std::string& storedName, const std::string& type, std::string& value) {
    if (unavailable_) return false;
    try {
      if (!db_) db_.emplace(dbPath_);
      db::Query q = db_->ExecQuery(
          "SELECT FIELD.field_id, OBJECT_DATA.value FROM FIELD, OBJECT_DATA ON FIELD.field_id = "
          "OBJECT_DATA.field_id WHERE FIELD.field_id = OBJECT_DATA.field_id AND FIELD.name =? AND "
          "FIELD.is_custom=1 AND FIELD.type =? AND OBJECT_DATA.object_id=?;",
          {keys_.data().Encrypt(storedName), type, objectId_});
      if (q.Eof()) return false;
      value = keys_.user().Decrypt(q.GetString(1));
      return true;
    } catch (const db::DbException& e) {
      // A database that does not open is reported once, not per element.
      unavailable_ = !db_.has_value();
      ReportDbError(ReportForm::DatabaseError, e, kFillStep);
      return false;
    }
  }

  // Checks the n-th input of the form that bears the element's own name.
  void CheckRadio(dom::IHTMLInputElement& input, const std::string& name, const std::string& value) {
    if (value == "-1") return;
    dom::IHTMLFormElement* form = nullptr;
    if (!input.get_form(form) || form == nullptr) return;
    const auto& group = inputs_.Named(*form, name);
    const int position = ParseLeadingInt(value);
    if (position >= 1 && static_cast<size_t>(position) <= group.size()) {
      group[static_cast<size_t>(position - 1)]->put_checked(true);
    }
  }

  int objectId_;
  std::string dbPath_;
  ValueKeys keys_;
  bool submit_;
  std::optional<db::Database> db_;
  bool unavailable_ = false;
  NameList names_;
  FormInputs inputs_;
};

// Stores the fields, reporting each failure as InsertCustomField does and
// going on with the next one.
void StoreReporting(int objectId, const std::vector<CapturedField>& fields, const std::string& dbPath,
                    const std::string& userKey) {
  const auto report = [](const db::DbException& e) {
    if (e.code() != SQLITE_CONSTRAINT) ReportDbError(ReportForm::DatabaseError, e, " in proc. InsertCustomField");
  };
  try {
    db::Database db(dbPath);
    db::Transaction transaction(db);
    for (const auto& field : fields) {
      try {
        db::WriteCustomField(db, objectId, field.value, field.name, field.type, 1, 0, userKey);
      } catch (const db::DbException& e) {
        report(e);
      }
    }
    transaction.Commit();
  } catch (const db::DbException& e) {
    report(e);
  }
}

}  // namespace

WalkResult ReadWebFormFields(dom::IWebBrowser2* browser, std::vector<CapturedField>& fields) {
  CaptureVisitor visitor(fields);
  return WalkForms(browser, visitor);
}

void WipeFields(std::vector<CapturedField>& fields) {
  for (auto& field : fields) platform::WipeString(field.value);
  fields.clear();
}

}  // namespace webforms

namespace db {

void StoreWebFormFields(Database& db, int objectId, const std::vector<webforms::CapturedField>& fields,
                        const std::string& userKey) {
  for (const auto& field : fields) WriteCustomField(db, objectId, field.value, field.name, field.type, 1, 0, userKey);
}

}  // namespace db

void GetWebFormData(dom::IWebBrowser2* browser, int objectId, int fill, const std::string& dbPath,
                    const std::string& userKey, int submit) {
  Session& session = CurrentSession();
  session.databasePath = dbPath;
  session.userKey = userKey;

  webforms::WalkResult result;
  if (fill != 0) {
    webforms::FillVisitor visitor(objectId, dbPath, userKey, submit != 0);
    result = webforms::WalkForms(browser, visitor);
  } else {
    std::vector<webforms::CapturedField> fields;
    result = webforms::ReadWebFormFields(browser, fields);
    if (result == webforms::WalkResult::Walked && !fields.empty()) {
      webforms::StoreReporting(objectId, fields, dbPath, userKey);
    }
    webforms::WipeFields(fields);
  }
  webforms::ReportWalkFailure(result);
}

}  // namespace keyward
