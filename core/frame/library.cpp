/*
 * Finds the module folder from the address of one of its own functions.
 */
#include "core/frame/library.h"

#include "platform/folders.h"

namespace keyward {

std::string LibraryFolder() {
  return platform::ModuleFolderOf(reinterpret_cast<const void*>(&LibraryFolder));
}

}  // namespace keyward
