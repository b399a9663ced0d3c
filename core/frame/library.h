#pragma once
#include <string>

namespace keyward {

// Folder of the core library's own file (or of the program it is linked
// into), ending in "/". Language files and help pages lie there.
std::string LibraryFolder();

}  // namespace keyward
