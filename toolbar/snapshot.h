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

// The page of a snapshot ({"forms": [{"elements": [...]}, ...], "formless":
// [...]}) shown at address under title; null when the snapshot is null or
// not an object (a page the extension does not read). Fields of the wrong
// kind read as their empty values.
std::unique_ptr<webforms::MemoryPage> PageFromSnapshot(const QJsonValue& snapshot, const std::string& address,
                                                       const std::string& title);

// The changes in the order made: {"op":"value"|"checked"|"submit"|"press", ...}.
QJsonArray ChangesToJson(const std::vector<webforms::PageChange>& changes);

}  // namespace keyward::formtab
