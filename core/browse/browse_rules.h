#pragma once
// What the desktop window's folder and object operations share: the folders
// with a fixed role, the rights they ask for, and how they refuse.
#include <stdexcept>
#include <string>

namespace keyward {

// Folder 1 is the root of the tree: never deleted nor moved.
inline constexpr int kRootFolderId = 1;
// folder.type of the recycle bin, the folder deleted objects go to when the
// database parameter "recyclebin" is 1.
inline constexpr int kFolderTypeRecycleBin = 2;
inline constexpr char kRecycleBinName[] = "Recycle Bin";

// What an operation that needs a right returns when the record lacks it:
// nothing is written and nothing reported (the window says so itself).
inline constexpr int kRefusedRight = 3;

// Whether the rights record (NULL: none) allows what its index stands for.
inline bool Allows(const int* rights, int index) { return rights != nullptr && rights[index] != 0; }

// A request the file cannot serve (a folder or object it names is missing,
// an empty name): the text says why; the operation changes nothing.
class BrowseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A request the rules refuse (the root deleted, a folder moved below
// itself): the text says why; the operation changes nothing.
class RuleRefusal : public BrowseError {
 public:
  using BrowseError::BrowseError;
};

}  // namespace keyward
