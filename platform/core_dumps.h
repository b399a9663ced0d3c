#pragma once
// Keys and passwords pass through the memory of the host program and the
// browser part: neither may leave a core file behind, nor be read by another
// process of the same user through ptrace or /proc/PID/mem.

namespace platform {

// Makes this process non-dumpable (prctl PR_SET_DUMPABLE 0: no core file,
// no ptrace or /proc/PID/mem by the user's other processes) and sets its core
// size limit to 0, soft and hard, for it and what it starts. Called first
// thing in main. False when the system refused either.
bool ForbidCoreDumps();

}  // namespace platform
