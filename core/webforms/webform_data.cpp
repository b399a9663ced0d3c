#include "core/webforms/webform_data.h"

#include <algorithm>
#include <ctime>
#include <unordered_map>

#include "core/db/keys.h"
#include "core/db/object_fields.h"
#include "core/db/objects.h"
#include "core/db/report.h"
#include "core/frame/constants.h"
#include "core/frame/session.h"
#include "core/totp/one_time_code.h"
#include "core/webforms/lookup.h"
#include "core/webforms/url_parts.h"
#include "core/webforms/webform_steps.h"
#include "platform/msgbox.h"
#include "platform/secure_memory.h"

namespace keyward {
namespace {

void MakeCurrent(const std::string& dbPath, const std::string& userKey) {
  Session& session = CurrentSession();
  session.databasePath = dbPath;
  session.userKey = userKey;
}

}  // namespace

namespace webforms {
namespace {

class CaptureVisitor : public FormVisitor {
 public:
  CaptureVisitor(std::vector<CapturedField>& fields, int step) : fields_(fields), step_(step) {}

  void Element(dom::IHTMLFormElement&, dom::IDomObject& element) override {
    std::string type, name, value;
    bool visible = true;
    if (dom::IHTMLInputElement* input = element.AsInputElement()) {
      input->get_visible(visible);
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
      select->get_visible(visible);
      if (!select->get_type(type) || IsSkippedType(type)) return;
      if (!select->get_name(name) || !select->get_value(value)) return;
    } else {
      return;
    }
    // What the user cannot see is no part of the step on screen (a later
    // step's input waiting, or a trap); it still counts in the naming rule.
    std::string stored = names_.Apply(name, type);
    if (!visible) {
      platform::WipeString(value);
      return;
    }
    fields_.push_back({std::move(stored), StepFieldType(type, step_), std::move(value)});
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
  int step_;
  NameList names_;
  FormInputs inputs_;
};

const char kFillStep[] = " in proc. FillWebFormField";

class FillVisitor : public FormVisitor {
 public:
  FillVisitor(int objectId, const std::string& dbPath, const std::string& userKey, bool submit)
      : objectId_(objectId), dbPath_(dbPath), keys_(userKey), submit_(submit) {}

  // Reads the object's address and its stored values in one go; false after
  // a database error, which is reported once (the walk then fills nothing
  // but still submits when asked).
  bool Load() {
    try {
      db::Database db = db::Database::Reused(dbPath_);
      // The address row (marked 1) first, then the values of custom fields
      // in field order: the first row of a name and type wins, as in a
      // lookup per element.
      db::Query q = db.ExecQuery(
          "SELECT 1, NULL, NULL, value FROM object_data WHERE field_id = 100 AND object_id = ?1 UNION ALL "
          "SELECT * FROM (SELECT 0, field.name, field.type, object_data.value FROM field, object_data ON "
          "field.field_id = object_data.field_id WHERE field.is_custom=1 AND object_data.object_id=?1 "
          "ORDER BY field.field_id);",
          {objectId_});
      for (; !q.Eof(); q.NextRow()) {
        if (q.GetInt(0) == 1) {
          address_ = keys_.Value(100, 0).Decrypt(q.GetString(3));
        } else if (q.GetText(2) == kFieldTypeOneTimeCode) {
          if (codeSecret_.empty()) codeSecret_ = q.GetString(3);
        } else {
          Keep(q.GetText(2), q.GetText(1), q.GetText(3));
          severalSteps_ = severalSteps_ || StepOfFieldType(q.GetText(2)) > 1;
        }
      }
      IndexRows();
      return true;
    } catch (const db::DbException& e) {
      ReportDbError(ReportForm::DatabaseError, e, kFillStep);
      return false;
    }
  }

  const std::string& address() const { return address_; }
  // The web form's last step, a one-time code's included.
  int LastStep() const {
    if (!stepsRead_) return codeSecret_.empty() ? 1 : 2;
    return std::max(steps_.LastStep(), steps_.CodeStep());
  }

  // Picks the step the page shows among those not done. Without one, a
  // login under way fills nothing; otherwise step 1 is filled by names, as a
  // web form of one step always was.
  void ChooseStep(dom::IWebBrowser2* browser, unsigned doneSteps) {
    // A web form of one step without a code has nothing to choose: the page
    // is not read twice for it.
    if (doneSteps == 0 && !severalSteps_ && codeSecret_.empty()) {
      choice_ = StepChoice{1};
      return;
    }
    ReadSteps();
    const std::vector<PageInput> inputs = ReadVisibleInputs(browser);
    std::vector<std::string> names;
    names.reserve(inputs.size());
    for (const PageInput& input : inputs) names.push_back(keys_.data().Encrypt(input.name));
    choice_ = webforms::ChooseStep(inputs, names, steps_, doneSteps);
    if (choice_.step == 0 && doneSteps == 0) choice_.step = 1;
  }
  const StepChoice& choice() const { return choice_; }

  void Element(dom::IHTMLFormElement&, dom::IDomObject& element) override {
    std::string name, type;
    bool visible = false;
    if (!ReadFillable(element, name, type, visible)) return;
    dom::IHTMLInputElement* input = element.AsInputElement();
    dom::IHTMLSelectElement* select = input ? nullptr : element.AsSelectElement();
    const std::string stored = names_.Apply(name, type);
    const int ordinal = visible ? visibleInputs_++ : -1;
    if (choice_.step == 0) return;
    std::string value;
    if (ordinal != -1 && ordinal == choice_.inputIndex) {
      if (!(choice_.code ? CurrentCode(value) : LookupLone(type, value))) return;
    } else if (choice_.code ||
               !Lookup(stored, choice_.step == 1 ? type : StepFieldType(type, choice_.step), value)) {
      return;
    }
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
    if (submit_ && choice_.step != 0) form.submit();
  }

 private:
  // The stored fields by step, from the rows read.
  void ReadSteps() {
    const std::string_view text = rows_;
    for (const RowSpan& span : spans_) {
      const std::string_view key = text.substr(span.start, span.keyEnd - span.start);
      const size_t zero = key.find('\0');
      steps_.Add(key.substr(0, zero), key.substr(zero + 1));
    }
    steps_.SetHasCode(!codeSecret_.empty());
    stepsRead_ = true;
  }

  // The value of the chosen step's one field of the lone input's role.
  bool LookupLone(const std::string& type, std::string& value) {
    const auto* field = steps_.LoneField(choice_.step, RoleOfType(type));
    if (field == nullptr) return false;
    return LookupStored(StepFieldType(field->first, choice_.step), field->second, value);
  }

  // The one-time code of the web form's secret now; a secret that cannot be
  // used is said and fills nothing.
  bool CurrentCode(std::string& code) {
    std::string secret = keys_.user().Decrypt(codeSecret_);
    try {
      code = ComputeOtpCode(ParseOtpSecret(secret), std::time(nullptr)).code;
    } catch (const OtpError& e) {
      ShowMessage(std::string("The one-time code secret of this web form cannot be used: ") + e.what());
      code.clear();
    }
    platform::WipeString(secret);
    return !code.empty();
  }

  // Keeps a row in the text of all rows; its key (type, zero byte, encrypted
  // name) is indexed once the rows are all read, as the text moves while it
  // grows.
  void Keep(std::string_view type, std::string_view encryptedName, std::string_view encryptedValue) {
    const size_t start = rows_.size();
    rows_ += type;
    rows_ += '\0';
    rows_ += encryptedName;
    const size_t keyEnd = rows_.size();
    rows_ += encryptedValue;
    spans_.push_back({start, keyEnd, rows_.size()});
  }

  void IndexRows() {
    stored_.reserve(spans_.size());
    const std::string_view text = rows_;
    for (const RowSpan& span : spans_) {
      // The first row of a key wins.
      stored_.try_emplace(text.substr(span.start, span.keyEnd - span.start),
                          text.substr(span.keyEnd, span.end - span.keyEnd));
    }
  }

  // The stored value of the field; false when the object has none.
  bool Lookup(const std::string& storedName, const std::string& type, std::string& value) {
    if (stored_.empty()) return false;
    return LookupStored(type, keys_.data().Encrypt(storedName), value);
  }

  bool LookupStored(const std::string& type, const std::string& encryptedName, std::string& value) {
    // One key buffer for every element: the probe is made once per element.
    probe_.assign(type);
    probe_ += '\0';
    probe_ += encryptedName;
    const auto it = stored_.find(std::string_view(probe_));
    if (it == stored_.end()) return false;
    value = keys_.user().Decrypt(it->second);
    return true;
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
  std::string address_;
  // Encrypted values by type and encrypted name (as the file holds them:
  // nothing to wipe).
  struct RowSpan {
    size_t start, keyEnd, end;
  };
  std::string rows_;
  std::vector<RowSpan> spans_;
  std::unordered_map<std::string_view, std::string_view> stored_;
  std::string probe_;
  NameList names_;
  FormInputs inputs_;
  bool severalSteps_ = false;
  bool stepsRead_ = false;
  StepIndex steps_;         // read when there is a step to choose
  std::string codeSecret_;  // encrypted, as stored
  StepChoice choice_{1};
  int visibleInputs_ = 0;
};

std::string HostOrAddress(const std::string& address) {
  const std::string host = HostOfAddress(address);
  if (!host.empty()) return host;
  return address.empty() ? std::string("an unknown address") : address;
}

}  // namespace

bool SiteAllowed(dom::IWebBrowser2& browser, const std::string& storedAddress, SiteCheck check) {
  if (check == SiteCheck::Skip) return true;
  std::string pageAddress;
  if (!browser.get_LocationURL(pageAddress)) pageAddress.clear();
  if (!pageAddress.empty() && WebFormMatcher(pageAddress).Matches(storedAddress)) return true;
  const std::string where = "this page is on " + HostOrAddress(pageAddress) +
                            ", but the web form was saved for " + HostOrAddress(storedAddress) + ".";
  if (check == SiteCheck::Refuse) {
    ShowMessage("Not filled: " + where);
    return false;
  }
  std::string question = where;
  question[0] = 'T';
  question += "\n\nFill in the stored values anyway?";
  return platform::MessageBox(question, kProductName,
                              platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2) ==
         platform::IDYES;
}

namespace {

// Stores the fields, reporting each failure as InsertCustomField does and
// going on with the next one.
void StoreReporting(int objectId, const std::vector<CapturedField>& fields, const std::string& dbPath,
                    const std::string& userKey) {
  const auto report = [](const db::DbException& e) {
    if (e.code() != SQLITE_CONSTRAINT)
      ReportDbError(ReportForm::DatabaseError, e, " in proc. InsertCustomField");
  };
  try {
    db::Database db(dbPath);
    db::Transaction transaction(db);
    db::WebFormFieldWriter writer(db, objectId, userKey);
    for (const auto& field : fields) {
      try {
        writer.Write(field);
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

WalkResult ReadWebFormFields(dom::IWebBrowser2* browser, std::vector<CapturedField>& fields, int step) {
  CaptureVisitor visitor(fields, step);
  return WalkForms(browser, visitor);
}

void WipeFields(std::vector<CapturedField>& fields) {
  for (auto& field : fields) platform::WipeString(field.value);
  fields.clear();
}

}  // namespace webforms

namespace db {

namespace {

std::string FieldKey(const std::string& type, const std::string& encryptedName) {
  std::string key = type;
  key += '\0';
  key += encryptedName;
  return key;
}

}  // namespace

WebFormFieldWriter::WebFormFieldWriter(Database& db, int objectId, const std::string& userKey)
    : db_(db),
      objectId_(objectId),
      keys_(userKey),
      update_(db, "UPDATE object_data SET value =? WHERE object_id =? AND field_id = ?"),
      insertField_(db,
                   "INSERT INTO field (name, type, is_custom,is_web,is_popupmenu)  VALUES ( ?,? , 1,1,0) ;"),
      insertValue_(db, "INSERT INTO object_data (field_id, object_id, value) VALUES ( ?,? ,? );") {
  {
    Query q = db.ExecQuery(
        "SELECT FIELD.field_id, FIELD.name, FIELD.type FROM FIELD, OBJECT_DATA ON FIELD.field_id = "
        "OBJECT_DATA.field_id WHERE FIELD.field_id = OBJECT_DATA.field_id AND FIELD.is_custom=1 AND "
        "OBJECT_DATA.object_id=? ORDER BY FIELD.field_id;",
        {objectId});
    for (; !q.Eof(); q.NextRow())
      objectFields_.try_emplace(FieldKey(q.GetString(2), q.GetString(1)), q.GetInt(0));
  }
  Query q = db.ExecQuery(
      "SELECT field_id, name, type FROM FIELD WHERE is_custom=1 AND is_web=1 ORDER BY field_id;");
  for (; !q.Eof(); q.NextRow())
    definitions_.try_emplace(FieldKey(q.GetString(2), q.GetString(1)), q.GetInt(0));
}

void WebFormFieldWriter::Write(const webforms::CapturedField& field) {
  const std::string name = keys_.data().Encrypt(field.name);
  std::string key = FieldKey(field.type, name);
  const auto own = objectFields_.find(key);
  if (own != objectFields_.end()) {
    update_.Execute({keys_.user().Encrypt(field.value), objectId_, own->second});
    return;
  }
  auto definition = definitions_.find(key);
  if (definition == definitions_.end()) {
    insertField_.Execute({name, field.type});
    definition = definitions_.emplace(key, static_cast<int>(db_.LastRowId())).first;
  }
  insertValue_.Execute({definition->second, objectId_, keys_.user().Encrypt(field.value)});
  objectFields_.emplace(std::move(key), definition->second);
}

void StoreWebFormFields(Database& db, int objectId, const std::vector<webforms::CapturedField>& fields,
                        const std::string& userKey) {
  WebFormFieldWriter writer(db, objectId, userKey);
  for (const auto& field : fields) writer.Write(field);
}

}  // namespace db

void GetWebFormData(dom::IWebBrowser2* browser, int objectId, int fill, const std::string& dbPath,
                    const std::string& userKey, int submit) {
  if (fill != 0) {
    FillWebForm(browser, objectId, dbPath, userKey, submit != 0, SiteCheck::Ask);
    return;
  }
  MakeCurrent(dbPath, userKey);
  std::vector<webforms::CapturedField> fields;
  const webforms::WalkResult result = webforms::ReadWebFormFields(browser, fields);
  if (result == webforms::WalkResult::Walked && !fields.empty()) {
    webforms::StoreReporting(objectId, fields, dbPath, userKey);
  }
  webforms::WipeFields(fields);
  webforms::ReportWalkFailure(result);
}

FillResult FillWebForm(dom::IWebBrowser2* browser, int objectId, const std::string& dbPath,
                       const std::string& userKey, bool submit, SiteCheck check) {
  StepFill filled;
  return FillWebFormStep(browser, objectId, dbPath, userKey, submit, check, 0, filled);
}

FillResult FillWebFormStep(dom::IWebBrowser2* browser, int objectId, const std::string& dbPath,
                           const std::string& userKey, bool submit, SiteCheck check, unsigned doneSteps,
                           StepFill& filled) {
  filled = StepFill{};
  MakeCurrent(dbPath, userKey);
  const webforms::WalkResult ready = webforms::CheckDocument(browser);
  if (ready != webforms::WalkResult::Walked) {
    webforms::ReportWalkFailure(ready);
    return FillResult::NotReached;
  }
  webforms::FillVisitor visitor(objectId, dbPath, userKey, submit);
  if (visitor.Load() && !webforms::SiteAllowed(*browser, visitor.address(), check))
    return FillResult::OtherSite;
  visitor.ChooseStep(browser, doneSteps);
  webforms::WalkForms(browser, visitor);
  filled.step = visitor.choice().step;
  filled.lastStep = visitor.LastStep();
  return FillResult::Filled;
}

}  // namespace keyward
