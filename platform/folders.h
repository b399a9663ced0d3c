#pragma once
// Where things live on disk.
#include <string>

namespace platform {

// Shell special-folder ids that have a Linux meaning.
inline constexpr int kFolderLocalAppData = 28;  // the XDG config home
inline constexpr int kFolderDocuments = 5;      // the XDG documents folder

// Path of a special folder ending in "/", or "" for an id without one.
std::string SpecialFolderPath(int id);

// Folder of the loaded file (program or shared library) that holds the
// given address, ending in "/"; "" when it cannot be told.
std::string ModuleFolderOf(const void* address);

// The folder part of a path, with its final "/"; "" when it has none.
std::string FolderOfPath(const std::string& path);

// Writes the bytes to a file (made, or replaced in place) that only its
// owner may read and write (mode 0600). False on failure.
bool WriteOwnerOnlyFile(const std::string& path, const std::string& bytes);

}  // namespace platform
