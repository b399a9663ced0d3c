// The version note of the file this is linked into (see version_note.h).
// Compiled into each deliverable itself, never taken from a static library:
// the linker keeps it because the object file is part of the target.
#include "core/frame/version_note.h"

#include "keyward_version.h"

namespace {

struct VersionNote {
  std::uint32_t nameSize;
  std::uint32_t descriptorSize;
  std::uint32_t type;
  char name[sizeof keyward::kVersionNoteOwner];
  std::uint16_t version[4];
};
static_assert(sizeof keyward::kVersionNoteOwner % 4 == 0, "the descriptor must start 4-aligned");
static_assert(sizeof(VersionNote) == 12 + 8 + 8);

[[gnu::section(".note.keyward.version"), gnu::used, gnu::aligned(4)]] const VersionNote kVersionNote = {
    sizeof keyward::kVersionNoteOwner,
    sizeof(VersionNote::version),
    keyward::kVersionNoteType,
    "Keyward",
    {KW_VERSION_MAJOR, KW_VERSION_MINOR, KW_VERSION_THIRD, KW_VERSION_FOURTH},
};

}  // namespace
