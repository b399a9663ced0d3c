/*
 * Turns the page snapshot sent as JSON into a webforms::MemoryPage, plus tables mapping each
 * element's position to the reference the sender gave it, and turns the page changes made against
 * that page back into JSON operations on those references. A caller reads a snapshot with
 * ReadSnapshot, may narrow the changes with SubmitOnlyTheFilledForm, and then converts them with
 * ChangesToJson using the same snapshot. Form and element indexes in the changes address the page
 * and the SnapshotForm tables alike, so both must come from one ReadSnapshot call.
 */
#include "toolbar/snapshot.h"

#include <QJsonObject>
#include <map>

namespace keyward::formtab {
namespace {

using webforms::ElementState;
using webforms::PageChange;

// A missing or non-string value gives "".
std::string Text(const QJsonObject& object, const char* key) {
  return object.value(key).toString().toStdString();
}

// Any kind other than "input" or "select", including a missing one, becomes Other.
ElementState::Kind KindOf(const QString& kind) {
  if (kind == "input") return ElementState::Kind::Input;
  if (kind == "select") return ElementState::Kind::Select;
  return ElementState::Kind::Other;
}

ElementState ElementFromJson(const QJsonObject& json) {
  ElementState element;
  element.kind = KindOf(json.value("kind").toString());
  element.type = Text(json, "type");
  element.name = Text(json, "name");
  // A value too long to send comes as its length alone.
  element.value = Text(json, "value");
  element.checked = json.value("checked").toBool(false);
  element.submitButton = json.value("submitButton").toBool(false);
  // An element the snapshot does not say is visible is taken for one that
  // is not: a fill never writes where the user cannot look.
  element.visible = json.value("visible").toBool(false);
  element.autocomplete = Text(json, "autocomplete");
  element.inputMode = Text(json, "inputMode");
  // -1 when the snapshot gives no maxLength.
  element.maxLength = json.value("maxLength").toInt(-1);
  // Options keep the snapshot's order; a missing "options" array gives none.
  for (const QJsonValue& option : json.value("options").toArray()) {
    const QJsonObject o = option.toObject();
    element.options.push_back({Text(o, "value"), o.value("selected").toBool(false)});
  }
  return element;
}

// Each element's ref and formAction are pushed in step with its AddElement call, so position i in
// elementRefs and formActions belongs to element i of that form. A missing ref is stored as -1.
void AddElements(webforms::MemoryPage& page, int index, const QJsonArray& elements, SnapshotForm& form) {
  for (const QJsonValue& value : elements) {
    const QJsonObject element = value.toObject();
    page.AddElement(index, ElementFromJson(element));
    form.elementRefs.push_back(element.value("ref").toInt(-1));
    form.formActions.push_back(Text(element, "formAction"));
  }
}

// A negative or out-of-range element index gives -1 instead of reading outside the table.
int RefOf(const SnapshotForm& form, int element) {
  return element >= 0 && static_cast<size_t>(element) < form.elementRefs.size()
             ? form.elementRefs[static_cast<size_t>(element)]
             : -1;
}

}  // namespace

// kFormless selects the formless table; any other unknown index gets one shared empty form.
const SnapshotForm& PageSnapshot::Form(int index) const {
  static const SnapshotForm kNone;
  if (index == webforms::kFormless) return formless;
  return index >= 0 && static_cast<size_t>(index) < forms.size() ? forms[static_cast<size_t>(index)] : kNone;
}

// The first submit button's own formAction wins, else the form's action. Example: a button with
// formAction "/b" in a form with action "/a" gives "/b"; no submit button gives "/a"; formless
// elements give "".
std::string PageSnapshot::SubmitTarget(int index) const {
  if (page == nullptr || index == webforms::kFormless) return "";
  const SnapshotForm& form = Form(index);
  for (int i = 0; i < page->ElementCount(index); ++i) {
    if (!page->Element(index, i).submitButton) continue;
    const std::string& own = form.formActions[static_cast<size_t>(i)];
    return own.empty() ? form.action : own;
  }
  return form.action;
}

// A snapshot that is not an object leaves page null and both tables empty. One SnapshotForm is
// added per AddForm call in the same loop, which Form(index) relies on.
PageSnapshot ReadSnapshot(const QJsonValue& snapshot, const std::string& address, const std::string& title) {
  PageSnapshot read;
  if (!snapshot.isObject()) return read;
  const QJsonObject json = snapshot.toObject();
  read.page = std::make_unique<webforms::MemoryPage>(address, title);
  for (const QJsonValue& value : json.value("forms").toArray()) {
    const QJsonObject form = value.toObject();
    const int index = read.page->AddForm();
    SnapshotForm& refs = read.forms.emplace_back();
    refs.ref = form.value("ref").toInt(-1);
    refs.action = Text(form, "action");
    AddElements(*read.page, index, form.value("elements").toArray(), refs);
  }
  AddElements(*read.page, webforms::kFormless, json.value("formless").toArray(), read.formless);
  return read;
}

// Only SetValue and SetChecked changes count as filling. The first form given a password value is
// chosen; otherwise the form with the most filled fields. Because the map is ordered and the test
// is strictly greater, a tie goes to the lowest form index, e.g. {0: 2, 3: 2} picks 0. When
// nothing was filled, chosen stays -2.
std::vector<PageChange> SubmitOnlyTheFilledForm(std::vector<PageChange> changes,
                                                const webforms::MemoryPage& page) {
  std::map<int, int> filled;  // form -> fields filled
  int passwordForm = -2;      // -2: none (kFormless is -1)
  for (const PageChange& change : changes) {
    if (change.kind != PageChange::Kind::SetValue && change.kind != PageChange::Kind::SetChecked) continue;
    ++filled[change.form];
    if (passwordForm == -2 && change.kind == PageChange::Kind::SetValue &&
        page.Element(change.form, change.element).type == "password") {
      passwordForm = change.form;
    }
  }
  int chosen = passwordForm;
  if (chosen == -2) {
    int most = 0;
    for (const auto& [form, count] : filled) {
      if (count > most) {
        most = count;
        chosen = form;
      }
    }
  }
  // Value and checked changes are all kept; only Submit and Press outside the chosen form are
  // dropped, and with no form chosen every one of them is.
  std::erase_if(changes, [chosen](const PageChange& change) {
    const bool sends = change.kind == PageChange::Kind::Submit || change.kind == PageChange::Kind::Press;
    return sends && change.form != chosen;
  });
  return changes;
}

// Elements are sent by the ref taken from the snapshot, -1 when the index has none.
QJsonArray ChangesToJson(const std::vector<PageChange>& changes, const PageSnapshot& snapshot) {
  QJsonArray list;
  for (const PageChange& change : changes) {
    const SnapshotForm& form = snapshot.Form(change.form);
    switch (change.kind) {
      case PageChange::Kind::SetValue:
        list.append(QJsonObject{{"op", "value"},
                                {"ref", RefOf(form, change.element)},
                                {"value", QString::fromStdString(change.value)}});
        break;
      case PageChange::Kind::SetChecked:
        list.append(QJsonObject{
            {"op", "checked"}, {"ref", RefOf(form, change.element)}, {"checked", change.checked}});
        break;
      case PageChange::Kind::Submit: {
        QJsonObject submit{{"op", "submit"}, {"ref", form.ref}};
        // The button a user's Enter would submit with, so that the browser
        // sends the form where that button says.
        for (int i = 0; snapshot.page != nullptr && i < snapshot.page->ElementCount(change.form); ++i) {
          if (snapshot.page->Element(change.form, i).submitButton) {
            submit.insert("button", RefOf(form, i));
            break;
          }
        }
        list.append(submit);
        break;
      }
      case PageChange::Kind::Press:
        list.append(QJsonObject{{"op", "press"}, {"ref", RefOf(form, change.element)}});
        break;
    }
  }
  return list;
}

}  // namespace keyward::formtab
