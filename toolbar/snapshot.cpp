#include "toolbar/snapshot.h"

#include <QJsonObject>

namespace keyward::formtab {
namespace {

using webforms::ElementState;
using webforms::PageChange;

std::string Text(const QJsonObject& object, const char* key) {
  return object.value(key).toString().toStdString();
}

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
  element.value = Text(json, "value");
  element.checked = json.value("checked").toBool(false);
  element.submitButton = json.value("submitButton").toBool(false);
  // An element the snapshot does not say is visible is taken for one that
  // is not: a fill never writes where the user cannot look.
  element.visible = json.value("visible").toBool(false);
  for (const QJsonValue& option : json.value("options").toArray()) {
    const QJsonObject o = option.toObject();
    element.options.push_back({Text(o, "value"), o.value("selected").toBool(false)});
  }
  return element;
}

}  // namespace

std::unique_ptr<webforms::MemoryPage> PageFromSnapshot(const QJsonValue& snapshot, const std::string& address,
                                                       const std::string& title) {
  if (!snapshot.isObject()) return nullptr;
  const QJsonObject json = snapshot.toObject();
  auto page = std::make_unique<webforms::MemoryPage>(address, title);
  for (const QJsonValue& form : json.value("forms").toArray()) {
    const int index = page->AddForm();
    for (const QJsonValue& element : form.toObject().value("elements").toArray()) {
      page->AddElement(index, ElementFromJson(element.toObject()));
    }
  }
  for (const QJsonValue& element : json.value("formless").toArray()) {
    page->AddElement(webforms::kFormless, ElementFromJson(element.toObject()));
  }
  return page;
}

QJsonArray ChangesToJson(const std::vector<PageChange>& changes) {
  QJsonArray list;
  for (const PageChange& change : changes) {
    switch (change.kind) {
      case PageChange::Kind::SetValue:
        list.append(QJsonObject{{"op", "value"},
                                {"form", change.form},
                                {"element", change.element},
                                {"value", QString::fromStdString(change.value)}});
        break;
      case PageChange::Kind::SetChecked:
        list.append(QJsonObject{{"op", "checked"},
                                {"form", change.form},
                                {"element", change.element},
                                {"checked", change.checked}});
        break;
      case PageChange::Kind::Submit:
        list.append(QJsonObject{{"op", "submit"}, {"form", change.form}});
        break;
      case PageChange::Kind::Press:
        list.append(QJsonObject{{"op", "press"}, {"element", change.element}});
        break;
    }
  }
  return list;
}

}  // namespace keyward::formtab
