#pragma once
// The page snapshot the extension sends, as the in-memory page the core's
// capture and fill work on, and the changes a fill made, as the list the
// extension applies to the tab's page.
#include <QJsonArray>
#include <QJsonValue>
#include <memory>
#include <string>
#include <vector>

#include "core/webforms/memory_page.h"

namespace keyward::formtab {

// What the in-memory page does not hold of a form (or of the formless
// group): the references the content script gave the form and its elements,
// by which it finds the very same ones again (-1: none given), and where
// the form and its buttons send what they hold.
struct SnapshotForm {
  int ref = -1;
  std::string action;                    // resolved; "" for the formless group
  std::vector<int> elementRefs;          // by element index
  std::vector<std::string> formActions;  // a button's own "formaction", resolved; else ""
};

struct PageSnapshot {
  std::unique_ptr<webforms::MemoryPage> page;  // null: no page to read or fill
  std::vector<SnapshotForm> forms;
  SnapshotForm formless;

  const SnapshotForm& Form(int index) const;
  // Where submitting form index sends its values: the action of the button
  // a browser submits with (the form's first submit button) when it has its
  // own, else the form's. "" for the formless group.
  std::string SubmitTarget(int index) const;
};

// The page of a snapshot ({"forms": [{"ref", "action", "elements": [...]},
// ...], "formless": [...]}) shown at address under title; its page is null
// when the snapshot is null or not an object (a page the extension does not
// read). Fields of the wrong kind read as their empty values; a value the
// extension left out for its length reads as empty.
PageSnapshot ReadSnapshot(const QJsonValue& snapshot, const std::string& address, const std::string& title);

// The changes of a fill with at most one form submitted: the one holding the
// password filled, else the one with the most fields filled; the submits of
// the other forms (the core submits every form it walks) are dropped, and
// all of them when nothing was filled.
std::vector<webforms::PageChange> SubmitOnlyTheFilledForm(std::vector<webforms::PageChange> changes,
                                                          const webforms::MemoryPage& page);

// The changes in the order made, each naming its element (or form) by the
// content script's reference: {"op":"value"|"checked","ref","value"|"checked"},
// {"op":"submit","ref","button"?}, {"op":"press","ref"}.
QJsonArray ChangesToJson(const std::vector<webforms::PageChange>& changes, const PageSnapshot& snapshot);

}  // namespace keyward::formtab
