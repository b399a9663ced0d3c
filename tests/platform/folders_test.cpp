/*
 * Checks the folder helpers: known special folder ids give paths that end in a slash and unknown
 * ids give "", ModuleFolderOf finds the folder of the binary that holds an address, and
 * FolderOfPath keeps the final slash.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/folders.h"

namespace {

// This function's address lies inside the test binary, so ModuleFolderOf can find that binary's
// folder from it.
void Anchor() {}

TEST(SpecialFolderPath, KnownIdsEndInSlashUnknownAreEmpty) {
  // XDG_CONFIG_HOME must be set in the test environment, because building a std::string from a
  // null getenv result is not allowed.
  const std::string config = std::getenv("XDG_CONFIG_HOME");
  EXPECT_EQ(platform::SpecialFolderPath(platform::kFolderLocalAppData), config + "/");
  const std::string documents = platform::SpecialFolderPath(platform::kFolderDocuments);
  ASSERT_FALSE(documents.empty());
  EXPECT_EQ(documents.back(), '/');
  // These ids, including negative and very large ones, are not known ids, so each gives an empty
  // path.
  for (int id : {0, 26, 35, -1, 9999}) EXPECT_EQ(platform::SpecialFolderPath(id), "") << id;
}

TEST(ModuleFolderOf, FindsThisProgramsFolder) {
  const std::string folder = platform::ModuleFolderOf(reinterpret_cast<const void*>(&Anchor));
  EXPECT_EQ(folder, std::string(KW_BIN_DIR) + "/");
  EXPECT_EQ(platform::ModuleFolderOf(nullptr), "");
}

TEST(FolderOfPath, KeepsTheFinalSlash) {
  EXPECT_EQ(platform::FolderOfPath("/a/b/c.db"), "/a/b/");
  EXPECT_EQ(platform::FolderOfPath("c.db"), "");
  EXPECT_EQ(platform::FolderOfPath("/c.db"), "/");
}

}  // namespace
