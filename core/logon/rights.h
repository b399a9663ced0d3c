#pragma once
// A user's rights: the "/"-separated string in user.custom_2 (under the data
// key) read into an 11-int record. Index 1 allows editing, 2 creating, 3
// deleting.
#include <string>

#include "core/frame/session.h"

namespace keyward {

inline constexpr int kRightEdit = 1;
inline constexpr int kRightCreate = 2;
inline constexpr int kRightDelete = 3;

// Message ids: the library shows the second.
inline constexpr int kMsgNoPrivilegesAdmin = 32995;
inline constexpr int kMsgNoPrivileges = 32996;

// Writes the numbers of the rights string into the record: empty pieces are
// skipped, one 0 follows the last number, at most 11 entries; indexes the
// parse does not reach keep their values.
void ParseRightsString(const std::string& text, int* record);

// The record of a user (unreached indexes 0).
RightsRecord LoadUserParam(int userId, const std::string& dbPath);

// Fills the caller's record (unreached indexes untouched).
void GetUserParamInfo(int userId, const std::string& dbPath, int* record);

}  // namespace keyward
